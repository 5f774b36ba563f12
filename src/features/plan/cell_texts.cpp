/*
 * Composes the one-line German texts for a roster cell from an assignment and, if known, its shift
 * type. Parts without content are left out before joining, so no separator is left over.
 */
#include "features/plan/cell_texts.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/plan_models.h"
#include "core/models/shift_type_models.h"

#include <QStringList>

QString cellTitle(const QString &name, const QDate &date)
{
    return name + QStringLiteral(" · ") + formatWeekdayDayMonth(date);
}

QString describeDuty(const AssignmentDto &assignment, const ShiftTypeDto *type, bool withTime)
{
    QStringList parts;
    // Zero or negative minutes leave this empty, and the isEmpty checks below then drop the part.
    const QString work = assignment.workMinutes > 0 ? formatMinutes(assignment.workMinutes, {.withUnit = true}) : QString();
    if (assignment.custom) {
        if (withTime || assignment.workMinutes <= 0)
            parts.append(CustomTime::entryName(assignment.startTime, assignment.endTime));
        if (!work.isEmpty())
            parts.append(work);
        return parts.join(QStringLiteral(" · "));
    }
    const QString name = type && !type->name.isEmpty() ? type->name : assignment.label();
    // Returns before range and work time are read, so a free type never shows them, even if the
    // assignment carries them.
    if (type && type->category == ShiftCategory::Free)
        return name + QStringLiteral(" · kein Dienst");
    const QString range = CustomTime::label(assignment.startTime, assignment.endTime);
    parts.append(range.isEmpty() ? name : name + QLatin1Char(' ') + range);
    if (!work.isEmpty())
        parts.append(work);
    return parts.join(QStringLiteral(" · "));
}
