#pragma once

// Texts that name one roster cell and describe its duty.

#include <QDate>
#include <QString>

struct AssignmentDto;
struct ShiftTypeDto;

// "Anna Huber · Do 05.03."
[[nodiscard]] QString cellTitle(const QString &name, const QDate &date);

// One line about a present entry, its parts joined by " · ":
// "Frühdienst 06:45–13:15 · 6:00 h", "Urlaub · kein Dienst", own times "7:30 h"
// (their range only withTime or without work time). type is the entry's
// shift type, null when the plan does not list it.
[[nodiscard]] QString describeDuty(const AssignmentDto &assignment, const ShiftTypeDto *type, bool withTime = false);
