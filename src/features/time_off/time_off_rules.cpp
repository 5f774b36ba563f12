/*
 * Works out time-off choices and amounts from the values passed in, without any state, counting in
 * whole minutes. The options for a cell build on the category test and on the daily target. The
 * early-end check first turns clock times into a distance from the duty's start, then rejects step
 * by step, so that its final calculation sees only an end inside the duty.
 */
#include "features/time_off/time_off_rules.h"

#include "core/models/account_models.h"
#include "core/models/calendar_models.h"
#include "core/models/custom_time.h"
#include "core/models/plan_models.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMinutesPerDay = 1440;
// An early end must leave at least this much of the duty.
constexpr qint64 kMinimumEarlierMinutes = 15;
// Up to six hours of work keep no break.
constexpr qint64 kBreakFreeSpan = 360;

} // namespace

// An absent category equals none of the three, so it counts as no work.
bool isTimeOffWorkCategory(std::optional<ShiftCategory> category)
{
    return category == ShiftCategory::Day || category == ShiftCategory::Night || category == ShiftCategory::Training;
}

QList<TimeOffCellOption> timeOffOptionsFor(const AssignmentDto *assignment, std::optional<ShiftCategory> category,
                                           const CalendarDayDto &day, std::optional<qint64> weeklyMinutes)
{
    if (assignment && assignment->startTime && assignment->endTime && isTimeOffWorkCategory(category))
        return {TimeOffCellOption::EarlyEnd, TimeOffCellOption::FullDay};
    // An assignment that is neither timed work nor free gets no option, even on a day with a
    // target.
    if ((!assignment || category == ShiftCategory::Free) && dailyTargetMinutes(day, weeklyMinutes))
        return {TimeOffCellOption::FreeDay};
    return {};
}

std::optional<qint64> dailyTargetMinutes(const CalendarDayDto &day, std::optional<qint64> weeklyMinutes)
{
    if (!weeklyMinutes || *weeklyMinutes <= 0 || day.weekend || day.holiday || day.weekday < 1 || day.weekday > 5)
        return std::nullopt;
    // Integer division drops the remainder: 2310 and 2312 weekly minutes both give 462.
    return *weeklyMinutes / 5;
}

qint64 balanceOnDate(const AccountBalanceDto &balance, const QDate &date)
{
    qint64 minutes = balance.projectedMinutes;
    for (const ExpiringCreditDto &credit : balance.expiring) {
        // With 600 projected minutes and 120 expiring on the 3rd, the 3rd still shows 600 and the
        // 4th 480. The result is not limited at zero.
        if (credit.expiresOn < date)
            minutes -= credit.minutes;
    }
    return minutes;
}

EarlyEndCheck checkEarlyEnd(LocalTime start, LocalTime end, qint64 breakMinutes, qint64 workMinutes, LocalTime newEnd)
{
    const qint64 length = CustomTime::durationMinutes(start, end);
    qint64 span = newEnd.minutesSinceMidnight() - start.minutesSinceMidnight();
    // Past midnight the difference is negative: from 20:00 to 02:00 it is 120 - 1200 = -1080,
    // which becomes 360.
    if (span < 0)
        span += kMinutesPerDay;
    if (span == 0)
        return {u"Das neue Ende muss nach dem Dienstbeginn ("_s + start.toString() + u") liegen."_s, std::nullopt};
    // This also catches a time before the start: for 08:00 to 16:00, a new end of 07:00 wraps to
    // 1380 minutes, more than the 480 of the duty.
    if (span >= length)
        return {u"Das neue Ende muss innerhalb des Dienstes liegen ("_s + CustomTime::label(start, end) + u")."_s,
                std::nullopt};
    if (span > length - kMinimumEarlierMinutes)
        return {u"Bitte mindestens "_s + QString::number(kMinimumEarlierMinutes) + u" Minuten vor dem geplanten Ende ("_s
                    + end.toString() + u") gehen."_s,
                std::nullopt};
    // The break is kept whole or dropped whole: 360 minutes drop it, 361 keep all of it.
    const qint64 remainingBreak = span <= kBreakFreeSpan ? 0 : breakMinutes;
    const qint64 credit = workMinutes + remainingBreak - span;
    // A duty from 08:00 to 14:30 with 30 minutes of break has 360 of work; leaving at 14:00 still
    // works 360, so the credit is 0.
    if (credit <= 0)
        return {u"So früher zu gehen spart nur die Pause – bitte ein früheres Ende wählen."_s, std::nullopt};
    // A new end at exactly midnight already counts as the next day.
    return {std::nullopt, EarlyEndPreview{.creditMinutes = credit,
                                          .workedMinutes = span - remainingBreak,
                                          .breakMinutes = remainingBreak,
                                          .nextDay = start.minutesSinceMidnight() + span >= kMinutesPerDay}};
}

LocalTime earlyEndSuggestion(LocalTime end, int hours)
{
    return LocalTime::fromMinutes(end.minutesSinceMidnight() - qint64(hours) * 60);
}
