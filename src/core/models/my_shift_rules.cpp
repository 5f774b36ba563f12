/*
 * Turns a duty's calendar date and wall-clock times into moments, and answers from them whether it
 * runs or is over. Both checks go through shiftEndsAt, so a duty over midnight is treated alike in
 * each.
 */
#include "core/models/my_shift_rules.h"

namespace {

// Without a zone argument QDateTime takes local time.
QDateTime atTime(const QDate &date, const LocalTime &time)
{
    return QDateTime(date, QTime(time.hour(), time.minute()));
}

} // namespace

std::optional<QDateTime> shiftStartsAt(const MyShiftDto &shift)
{
    if (!shift.start || !shift.date.isValid())
        return std::nullopt;
    return atTime(shift.date, *shift.start);
}

std::optional<QDateTime> shiftEndsAt(const MyShiftDto &shift)
{
    if (!shift.start || !shift.end || !shift.date.isValid())
        return std::nullopt;
    // For 22:00–06:00 this compares 360 > 1320, which is false, so the end moves to the next day.
    const bool sameDay = shift.end->minutesSinceMidnight() > shift.start->minutesSinceMidnight();
    // Calendar days, never 24 h: a night across a clock change still ends at its end time.
    return atTime(sameDay ? shift.date : shift.date.addDays(1), *shift.end);
}

bool isRunningShift(const MyShiftDto &shift, const QDateTime &now)
{
    const auto start = shiftStartsAt(shift);
    const auto end = shiftEndsAt(shift);
    return start && end && *start <= now && now < *end;
}

// An end equal to now is past already, the moment from which isRunningShift is false.
bool isPastShift(const MyShiftDto &shift, const QDateTime &now)
{
    if (const auto end = shiftEndsAt(shift))
        return *end <= now;
    return shift.date < now.date();
}

bool isDuty(const MyShiftDto &shift)
{
    return shift.category != ShiftCategory::Absence && shift.category != ShiftCategory::Free;
}

QList<ColleagueDto> workingAlongside(const MyShiftDto &shift)
{
    QList<ColleagueDto> out;
    for (const ColleagueDto &colleague : shift.colleagues) {
        if (colleague.relation != ColleagueRelation::Handover)
            out.append(colleague);
    }
    return out;
}
