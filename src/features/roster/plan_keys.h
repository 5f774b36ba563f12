#pragma once

// The value keys of the roster: one station's month plan, one cell, and the
// focus with which other screens open the roster at a day and person.

#include "core/models/calendar_types.h"
#include "core/models/cell_key.h"

#include <QDate>
#include <QHashFunctions>
#include <QString>

#include <memory>
#include <optional>

class QDateTime;

struct PlanKey {
    PlanKey(qint64 stationId, YearMonth month) : stationId(stationId), month(month) {}

    qint64 stationId;
    YearMonth month;

    [[nodiscard]] QString toString() const;
    friend bool operator==(const PlanKey &, const PlanKey &) = default;
};

[[nodiscard]] inline size_t qHash(const PlanKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.stationId, key.month);
}

// A date without time of day; equal when person and calendar day agree.
struct CellRef {
    qint64 userId = 0;
    QDate date;

    CellRef() = default;
    CellRef(qint64 userId, QDate date) : userId(userId), date(date) {}
    // The local calendar day of the moment.
    CellRef(qint64 userId, const QDateTime &moment);

    [[nodiscard]] CellKey cellKey() const { return {userId, date}; }
    [[nodiscard]] QString toString() const;
    friend bool operator==(const CellRef &, const CellRef &) = default;
};

[[nodiscard]] inline size_t qHash(const CellRef &ref, size_t seed = 0) noexcept
{
    return qHashMulti(seed, ref.userId, ref.date.year(), ref.date.month(), ref.date.day());
}

// Identity only: two foci are the same when they are the same object, so a
// screen can tell whether the focus it took has been replaced meanwhile.
class PlanFocus final {
public:
    PlanFocus(QDate day, std::optional<qint64> userId) : m_day(day), m_userId(userId) {}
    PlanFocus(const PlanFocus &) = delete;
    PlanFocus &operator=(const PlanFocus &) = delete;

    [[nodiscard]] QDate day() const { return m_day; }
    [[nodiscard]] std::optional<qint64> userId() const { return m_userId; }
    [[nodiscard]] YearMonth month() const { return YearMonth(m_day.year(), m_day.month()); }
    [[nodiscard]] QString toString() const;

private:
    QDate m_day;
    std::optional<qint64> m_userId;
};

using PlanFocusPtr = std::shared_ptr<const PlanFocus>;
