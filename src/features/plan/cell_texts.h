#pragma once

// Texts that name one roster cell.

#include <QDate>
#include <QString>

// "Anna Huber · Do 05.03."
[[nodiscard]] QString cellTitle(const QString &name, const QDate &date);
