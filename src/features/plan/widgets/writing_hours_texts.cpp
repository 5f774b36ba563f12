/*
 * Turns the summaries of a person and of a week into states, fractions and German texts. The
 * functions keep no state and build on each other: hoursStateOf chooses the headline, which the
 * accessible text reuses, and weekNote is the first part of weekFootnote. The widgets in
 * writing_hours take their wording and bar values from here.
 */
#include "features/plan/widgets/writing_hours_texts.h"

#include "core/format/formatters.h"
#include "core/models/validation_models.h"

#include <QStringList>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kHoursEnDash = u"\u2013"_s;

QString hoursWithUnit(qint64 minutes)
{
    return formatMinutes(minutes, {.withUnit = true});
}

} // namespace

QString toString(HoursState state)
{
    switch (state) {
    case HoursState::Remaining:
        return u"HoursState.remaining"_s;
    case HoursState::Reached:
        return u"HoursState.reached"_s;
    case HoursState::Over:
        return u"HoursState.over"_s;
    }
    return {};
}

// The summary's own over and remaining figures decide; they are not worked out from target and
// counted minutes. With both below one minute the target counts as reached.
HoursState hoursStateOf(const EmployeeSummaryDto &summary)
{
    if (summary.overMinutes >= 1)
        return HoursState::Over;
    if (summary.remainingMinutes >= 1)
        return HoursState::Remaining;
    return HoursState::Reached;
}

qint64 countedMinutes(const EmployeeSummaryDto &summary)
{
    return summary.plannedWorkMinutes + summary.absenceCreditMinutes;
}

double hoursProgress(const EmployeeSummaryDto &summary)
{
    // This also keeps the division below from a target of 0. With 7680 of 9600 minutes the result
    // is 0.8, and 10560 of 9600 is held at 1.
    if (summary.targetMinutes < 1)
        return 0.0;
    return std::clamp(double(countedMinutes(summary)) / double(summary.targetMinutes), 0.0, 1.0);
}

QString hoursProgressText(const EmployeeSummaryDto &summary)
{
    return formatMinutes(countedMinutes(summary)) + u" von "_s + hoursWithUnit(summary.targetMinutes);
}

QString hoursHeadline(const EmployeeSummaryDto &summary)
{
    switch (hoursStateOf(summary)) {
    case HoursState::Over:
        return u"+"_s + hoursWithUnit(summary.overMinutes) + u" über Soll"_s;
    case HoursState::Reached:
        return u"Soll erreicht"_s;
    case HoursState::Remaining:
        break;
    }
    return u"Noch "_s + hoursWithUnit(summary.remainingMinutes) + u" einzutragen"_s;
}

std::optional<WeekSummaryDto> criticalWeek(const EmployeeSummaryDto &summary)
{
    // The whole list is searched for Over before Near is tried, so in a month of Ok, Near, Over
    // the third week is returned, not the second. The result is a copy and does not depend on the
    // summary's lifetime.
    for (const WeekStatus status : {WeekStatus::Over, WeekStatus::Near}) {
        const auto week = std::ranges::find(summary.weeks, status, &WeekSummaryDto::status);
        if (week != summary.weeks.end())
            return *week;
    }
    return std::nullopt;
}

QString hoursAccessibleText(const EmployeeSummaryDto &summary)
{
    return hoursHeadline(summary) + u", "_s + hoursProgressText(summary) + u". Wochen anzeigen"_s;
}

QString weekLabel(const WeekSummaryDto &week)
{
    return u"KW "_s + QString::number(week.isoWeek) + u" · "_s + formatDayMonth(week.from) + kHoursEnDash
        + formatDayMonth(week.to);
}

std::optional<double> weekProgress(const WeekSummaryDto &week)
{
    if (!week.maxMinutes)
        return std::nullopt;
    // A maximum of 0 would divide by zero, so the bar is full here even for a week without work.
    if (*week.maxMinutes <= 0)
        return 1.0;
    return std::clamp(double(week.workMinutes) / double(*week.maxMinutes), 0.0, 1.0);
}

std::optional<QString> weekNote(const WeekSummaryDto &week)
{
    // With 3000 minutes against 2880 the excess is 120, shown as "+2:00 h". A week that is Over
    // but has no maximum has no excess to name and gets no note.
    if (week.status == WeekStatus::Over && week.maxMinutes)
        return u"+"_s + hoursWithUnit(week.workMinutes - *week.maxMinutes) + u" über dem Höchstmaß"_s;
    if (week.status == WeekStatus::Near)
        return u"fast erreicht"_s;
    return std::nullopt;
}

QString weekFootnote(const WeekSummaryDto &week)
{
    QStringList parts;
    if (const std::optional<QString> note = weekNote(week))
        parts.append(*note);
    if (week.partial)
        parts.append(u"Nachbarmonat noch offen "_s + kHoursEnDash + u" kann noch steigen"_s);
    // The join sets the dot only between two parts, so a single part stands alone and an empty
    // list gives an empty string, which WeekRow takes as no footnote.
    return parts.join(u" · "_s);
}

QString weekPillTooltip(const WeekSummaryDto &week)
{
    return u"KW "_s + QString::number(week.isoWeek) + u": "_s + hoursWithUnit(week.workMinutes) + u" "_s
        + kHoursEnDash + u" Wochenhöchstarbeitszeit "_s + enumLabel(week.status);
}
