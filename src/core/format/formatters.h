#pragma once

// Every number, duration, date and time the user sees, in Austrian German, and
// the two parsers of duration and decimal fields. The month and weekday names
// are our own tables, not the platform's locale data, so that the output is the
// same on every machine ("Jänner", "Do").
//
//   formatMinutes(-90)                              // "-1:30"
//   formatMinutes(90, {.signedValue = true})        // "+1:30"
//   formatMinutes(605, {.withUnit = true})          // "10:05 h"
//   formatDateWithWeekday(QDate(2026, 3, 5))        // "Do, 05.03.2026"
//   parseDurationInput(u"−2,5"_s)                   // -150

#include "core/models/calendar_types.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

struct MinutesFormat {
    bool signedValue = false;  // "+" before positive values (zero never gets a sign)
    bool withUnit = false;     // " h" after the value
};

// Sign, hours (neither zero-filled nor grouped), ":", two-digit minutes.
[[nodiscard]] QString formatMinutes(qint64 minutes, MinutesFormat format = {});
// Whole hours as "8 h" (sign kept, "-2 h"); anything else as formatMinutes with
// the unit ("7:30 h").
[[nodiscard]] QString formatHoursShort(qint64 minutes);
// Hours rounded to whole minutes, half away from zero, with the unit.
[[nodiscard]] QString formatDecimalHours(double hours);
// Exactly digits decimals with a comma, no grouping; never "-0,00".
[[nodiscard]] QString formatDecimal(double value, int digits);
// formatDecimal with maxDigits, trailing zeros after the comma dropped (and the comma with them).
[[nodiscard]] QString formatDecimalCompact(double value, int maxDigits = 3);
// Full-time equivalents: two decimals and " VZÄ".
[[nodiscard]] QString formatFte(double fullTimeEquivalents);
// Digits grouped by three with the no-break space, "-" before negative values.
[[nodiscard]] QString formatCount(qint64 value);

// Calendar dates are shown as they are (no time-zone conversion).
[[nodiscard]] QString formatDate(const QDate &date);               // "05.03.2026"
[[nodiscard]] QString formatDayMonth(const QDate &date);           // "05.03."
[[nodiscard]] QString formatWeekdayDayMonth(const QDate &date);    // "Do 05.03."
[[nodiscard]] QString formatDateWithWeekday(const QDate &date);    // "Do, 05.03.2026"
[[nodiscard]] QString formatWeekdayLong(const QDate &date);        // "Donnerstag"
// "Mo" … "So" and "Montag" … "Sonntag" for ISO weekdays 1 … 7; empty outside.
[[nodiscard]] QString weekdayShortName(int isoWeekday);
[[nodiscard]] QString weekdayLongName(int isoWeekday);
// Month 1 is "Jänner"; numbers outside 1–12 carry into the neighbouring years.
[[nodiscard]] QString monthName(int month);
[[nodiscard]] QString formatMonthYear(int year, int month);        // "Jänner 2026"
[[nodiscard]] QString formatYearMonth(const YearMonth &month);
// "Donnerstag, 5. März"
[[nodiscard]] QString formatLongDay(const QDate &date);
// The text between the German low opening and high closing marks: „…“.
[[nodiscard]] QString germanQuoted(const QString &text);
// The first word of a trimmed name; a blank name comes back unchanged.
[[nodiscard]] QString firstNameOf(const QString &name);

// Instants are converted to local time first.
[[nodiscard]] QString formatClock(const QDateTime &instant);       // "07:30"
[[nodiscard]] QString formatTimestamp(const QDateTime &instant);   // "05.03.2026, 07:30"
// "gerade eben", "vor 5 Min.", "vor 3 Std.", else the moment's date.
[[nodiscard]] QString formatAgo(const QDateTime &moment, const QDateTime &now);

// "07:00–15:30" (en dash); empty when either end is missing.
[[nodiscard]] QString formatTimeRange(const std::optional<LocalTime> &start, const std::optional<LocalTime> &end);
// formatTimeRange with " (+1)" when the end is not after the start.
[[nodiscard]] QString formatShiftTimes(const std::optional<LocalTime> &start, const std::optional<LocalTime> &end);

// value rounded to digits decimals, halves away from zero; a nudge of 1e-7
// takes values like 100.4999999… (that stand for 100.5) upward.
[[nodiscard]] double roundHalfUp(double value, int digits);
// ISO 8601 week number, 1–53.
[[nodiscard]] int isoWeekNumber(const QDate &date);

// Signed whole minutes from "1:30", "1:30 h", "-2,5", "−2,5" (U+2212), "+8", "8h",
// "7.25"; none for anything else, and for values beyond the range of int.
[[nodiscard]] std::optional<int> parseDurationInput(const std::optional<QString> &text);
// A decimal with comma or point and an optional leading "-": "1,5", "-,5", "3.",
// "1 000,5"; none for anything else ("1.000,5", ".", "-", "").
[[nodiscard]] std::optional<double> parseDecimalInput(const QString &text);

// Makes de-AT the default locale of the process. The names above come from our
// own tables, so nothing needs loading; call once at start before the first screen.
void initializeFormatting();
