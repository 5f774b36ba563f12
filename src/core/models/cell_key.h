#pragma once

// The key of one cell of a month plan: one person on one calendar day.
// Its text form (42|2025-03-03) is for diagnostics only; lookups hash the
// two values directly.

#include <QDate>
#include <QHashFunctions>
#include <QString>

struct CellKey {
    qint64 personId = 0;
    QDate date;

    [[nodiscard]] QString toString() const { return QString::number(personId) + u'|' + date.toString(Qt::ISODate); }
    friend bool operator==(const CellKey &, const CellKey &) = default;
};

[[nodiscard]] inline size_t qHash(const CellKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.personId, key.date.toJulianDay());
}
