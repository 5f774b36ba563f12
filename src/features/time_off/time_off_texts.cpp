#include "features/time_off/time_off_texts.h"

#include "core/format/formatters.h"
#include "core/models/plan_models.h"

QString formatShortHours(qint64 minutes)
{
    if (minutes % 60 == 0)
        return QString::number(minutes / 60) + u'h';
    return formatMinutes(minutes);
}

QString timeOffMarkerWhat(const TimeOffMarkerDto &marker)
{
    const QString what = marker.kind == TimeOffKind::EarlyEnd && marker.newEnd
        ? QStringLiteral("früher gehen bis ") + marker.newEnd->toString()
        : QStringLiteral("ganzer Tag");
    return what + QStringLiteral(", ") + formatMinutes(marker.minutes, {.withUnit = true});
}

QString timeOffMarkerLine(const TimeOffMarkerDto &marker)
{
    if (marker.status == TimeOffStatus::Requested)
        return marker.label + QStringLiteral(" beantragt (") + timeOffMarkerWhat(marker)
            + QStringLiteral(") – wartet auf Stationsleitung");
    return marker.label + u' ' + enumLabel(marker.status) + QStringLiteral(" (") + timeOffMarkerWhat(marker)
        + u')';
}

QList<TimeOffCellOption> timeOffOptionsFor(const AssignmentDto *assignment, std::optional<ShiftCategory> category,
                                           const CalendarDayDto &day, std::optional<qint64> weeklyMinutes)
{
    const bool timedWork = assignment && assignment->startTime && assignment->endTime
                           && (category == ShiftCategory::Day || category == ShiftCategory::Night
                               || category == ShiftCategory::Training);
    if (timedWork)
        return {TimeOffCellOption::EarlyEnd, TimeOffCellOption::FullDay};
    const bool freeDay = !assignment || category == ShiftCategory::Free;
    const bool dailyTarget = weeklyMinutes.value_or(0) > 0 && !day.weekend && !day.holiday
                             && day.date.isValid() && day.date.dayOfWeek() <= 5;
    if (freeDay && dailyTarget)
        return {TimeOffCellOption::FreeDay};
    return {};
}
