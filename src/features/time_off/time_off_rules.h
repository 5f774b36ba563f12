#pragma once

// The client's rules of time off, pure: which requests a plan cell offers,
// what a whole free day is worth, the balance on a day, and whether an
// earlier end of a duty is acceptable and how much credit it uses. The
// server decides for good; these give the forms their choices and texts.
//
//   const EarlyEndCheck check = checkEarlyEnd(LocalTime(20, 0), LocalTime(6, 0), 30, 570, LocalTime(2, 0));
//   check.preview->creditMinutes   // 210

#include "core/models/calendar_types.h"
#include "core/models/common_enums.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

struct AccountBalanceDto;
struct AssignmentDto;
struct CalendarDayDto;

// Day, night and training: the duties that time off can replace.
[[nodiscard]] bool isTimeOffWorkCategory(std::optional<ShiftCategory> category);

enum class TimeOffCellOption {
    EarlyEnd, // leave a timed duty before its end
    FullDay,  // the whole day of a timed duty
    FreeDay,  // a day without duty, worth the daily target
};

// Early end and full day for a timed day, night or training duty; a free day
// when there is no duty (or a free one) and the day has a daily target; else none.
[[nodiscard]] QList<TimeOffCellOption> timeOffOptionsFor(const AssignmentDto *assignment,
                                                         std::optional<ShiftCategory> category,
                                                         const CalendarDayDto &day,
                                                         std::optional<qint64> weeklyMinutes);

// A fifth of the weekly target on a working weekday (Monday to Friday, not
// flagged as weekend, no holiday); none without a positive target.
[[nodiscard]] std::optional<qint64> dailyTargetMinutes(const CalendarDayDto &day, std::optional<qint64> weeklyMinutes);

// The forecast less the credits that expire before date; a credit that
// expires on date still counts.
[[nodiscard]] qint64 balanceOnDate(const AccountBalanceDto &balance, const QDate &date);

struct EarlyEndPreview {
    qint64 creditMinutes = 0; // at least 1
    qint64 workedMinutes = 0; // start to new end, less the break that remains
    qint64 breakMinutes = 0;  // 0 or the duty's whole break
    bool nextDay = false;     // the new end lies on the day after the start
    friend bool operator==(const EarlyEndPreview &, const EarlyEndPreview &) = default;
};

// Exactly one of the two is set.
struct EarlyEndCheck {
    std::optional<QString> error;
    std::optional<EarlyEndPreview> preview;
};

[[nodiscard]] EarlyEndCheck checkEarlyEnd(LocalTime start, LocalTime end, qint64 breakMinutes, qint64 workMinutes,
                                          LocalTime newEnd);

// end less hours, wrapped into the day: 01:00 and 2 hours give 23:00.
[[nodiscard]] LocalTime earlyEndSuggestion(LocalTime end, int hours);
