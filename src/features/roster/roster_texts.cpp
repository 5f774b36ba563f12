/*
 * Words plan data in German for the roster and derives the small states shown beside it, such as
 * row tags, balance tones and status moves. The functions keep no state between calls: they read
 * their arguments and return new values. Larger texts are put together from smaller ones, so
 * describeNeighbourCell extends describeCell, which in turn uses timeOffMarkerLine. Data that may
 * be absent arrives as a null pointer or an empty optional and mostly just drops its part of the
 * text.
 */
#include "features/roster/roster_texts.h"

#include "features/roster/staffing_rules.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/plan_models.h"
#include "core/widgets/avatar_initials.h"
#include "core/widgets/icons.h"
#include "features/roster/roster_layout.h"

#include <QStringList>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

const QString kRosterTextSep = QStringLiteral(" · ");

QString rosterCellHeading(const PlanEmployeeDto &employee, const CalendarDayDto &day)
{
    QString out = employee.displayName + kRosterTextSep + formatDateWithWeekday(day.date);
    if (day.holiday)
        out += QStringLiteral(" (") + *day.holiday + u')';
    return out;
}

} // namespace

// Builds the text from top to bottom: heading, duty, note, time off, findings. A null assignment
// means no duty, a null shiftType drops the shift's name and a null timeOff drops that line.
QString describeCell(const PlanEmployeeDto &employee, const CalendarDayDto &day, const AssignmentDto *assignment,
                     const ShiftTypeDto *shiftType, const QList<Finding> &findings, bool sick,
                     const TimeOffMarkerDto *timeOff)
{
    QString out = rosterCellHeading(employee, day);
    if (!assignment) {
        out += sick ? QStringLiteral("\nKein Dienst · krank gemeldet") : QStringLiteral("\nKein Dienst");
    } else {
        const QString times = formatShiftTimes(assignment->startTime, assignment->endTime);
        // Own times show no label or shift name. If no times can be shown either, "Eigene Zeit"
        // keeps the line from being blank.
        if (assignment->custom) {
            out += u'\n' + (times.isEmpty() ? QStringLiteral("Eigene Zeit") : times);
        } else {
            out += u'\n' + assignment->label();
            if (shiftType)
                out += u' ' + shiftType->name;
            if (!times.isEmpty())
                out += u' ' + times;
        }
        // A sick person's duty shows no hours, and neither does a duty of zero minutes.
        if (assignment->workMinutes > 0 && !sick)
            out += kRosterTextSep + formatMinutes(assignment->workMinutes, {.withUnit = true});
        if (sick)
            out += QStringLiteral(" · krank gemeldet");
        if (assignment->additional)
            out += QStringLiteral(" · Zusatzdienst");
        if (assignment->outOfTurn)
            out += QStringLiteral(" · außerhalb der Reihenfolge");
        if (assignment->changedAfterRelease)
            out += QStringLiteral(" · nach der Freigabe geändert");
        if (assignment->note && !assignment->note->isEmpty())
            out += QStringLiteral("\nNotiz: ") + *assignment->note;
    }
    // Outside the branch above, because a day without a duty can have time off and findings too.
    if (timeOff)
        out += u'\n' + timeOffMarkerLine(*timeOff);
    // Findings appear in the order given; nothing sorts them by severity here.
    for (const auto &finding : findings)
        out += u'\n' + enumLabel(finding.severity) + QStringLiteral(": ") + finding.ruleId + u' ' + finding.title;
    return out;
}

QString describeNeighbourCell(const PlanEmployeeDto &employee, const RosterDay &day, const AssignmentDto *assignment,
                              const ShiftTypeDto *shiftType, const QList<Finding> &findings, bool sick,
                              const TimeOffMarkerDto *timeOff)
{
    const QString month = formatYearMonth(YearMonth::fromDate(day.day.date));
    // Returns before describeCell, so without a plan the assignment, findings, sick flag and time
    // off are ignored.
    if (day.missingPlan)
        return employee.displayName + kRosterTextSep + formatDateWithWeekday(day.day.date)
            + QStringLiteral("\nKein Plan für ") + month;
    return describeCell(employee, day.day, assignment, shiftType, findings, sick, timeOff) + u'\n' + month
        + QStringLiteral(" – hier nur Ansicht");
}

// The first match wins: an open turn, then an unclear finding, then the recorded turn. An unclear
// finding therefore hides "done" and "skipped", and it shows in every plan status.
RowTag rowTagOf(const MonthPlanDto &plan, qint64 userId)
{
    if (plan.hasOpenTurn(userId))
        return RowTag::Writing;
    // Kept in a local so that cbegin and cend below belong to the same list.
    const QList<Finding> rowFindings = plan.validation().rowFindings(userId);
    if (std::any_of(rowFindings.cbegin(), rowFindings.cend(),
                    [](const Finding &finding) { return finding.severity == Severity::Unclear; }))
        return RowTag::Unclear;
    // Recorded turns count only during the writing phase; afterwards a completed or skipped turn
    // leaves no tag.
    if (plan.status() != PlanStatus::Writing)
        return RowTag::None;
    const WritingTurnDto *turn = plan.turnOf(userId);
    if (!turn)
        return RowTag::None;
    // Tested before completedAt, so a turn that is both skipped and completed reads as skipped.
    if (turn->skipped)
        return RowTag::Skipped;
    return turn->completedAt ? RowTag::Done : RowTag::None;
}

DifferenceTone differenceToneOf(const MonthPlanDto &plan, qint64 userId)
{
    const EmployeeSummaryDto *summary = plan.validation().summaryFor(userId);
    if (!summary)
        return DifferenceTone::Plain;
    // Comes before the findings: at −90 minutes with an unfinished turn the tone is Pending even
    // if R10 reports a violation. A person without any turn counts as unfinished too, while a
    // completed or skipped turn lets the findings decide.
    if (plan.status() == PlanStatus::Writing && summary->differenceMinutes < 0) {
        const WritingTurnDto *turn = plan.turnOf(userId);
        if (!turn || (!turn->completedAt && !turn->skipped))
            return DifferenceTone::Pending;
    }
    QList<Severity> hoursSeverities;
    for (const auto &finding : plan.validation().rowFindings(userId)) {
        if (finding.ruleId == u"R10" || finding.ruleId == u"R66")
            hoursSeverities.push_back(finding.severity);
    }
    // Without an R10 or R66 finding the value falls back to Info, which ends as Plain, just as
    // Unclear does.
    switch (worstOf(hoursSeverities).value_or(Severity::Info)) {
    case Severity::Violation:
        return DifferenceTone::Violation;
    case Severity::Warning:
        return DifferenceTone::Warning;
    case Severity::Unclear:
    case Severity::Info:
        break;
    }
    return DifferenceTone::Plain;
}

QString formatDifference(qint64 minutes)
{
    // formatMinutes writes the sign as a hyphen, which is then swapped in place: −90 gives "-1:30"
    // and then "−1:30". Text without a hyphen passes through unchanged.
    QString out = formatMinutes(minutes, {.signedValue = true});
    const qsizetype hyphen = out.indexOf(u'-');
    if (hyphen >= 0)
        out[hyphen] = QChar(0x2212);
    return out;
}

QString formatShortHours(qint64 minutes)
{
    // The remainder is 0 for negative whole hours too, so 120 gives "2h", -120 gives "-2h" and 0
    // gives "0h", while 90 goes to formatMinutes.
    if (minutes % 60 == 0)
        return QString::number(minutes / 60) + u'h';
    return formatMinutes(minutes);
}

QString timeOffMarkerWhat(const TimeOffMarkerDto &marker)
{
    // newEnd is tested before it is dereferenced; the "bis" wording needs both the early-end kind
    // and a time.
    const QString what = marker.kind == TimeOffKind::EarlyEnd && marker.newEnd
        ? u"früher gehen bis "_s + marker.newEnd->toString()
        : u"ganzer Tag"_s;
    return what + u", "_s + formatMinutes(marker.minutes, {.withUnit = true});
}

QString timeOffMarkerLine(const TimeOffMarkerDto &marker)
{
    // An open request names who has to act next; the other states are worded by their enum label.
    if (marker.status == TimeOffStatus::Requested)
        return marker.label + u" beantragt ("_s + timeOffMarkerWhat(marker) + u") – wartet auf Stationsleitung"_s;
    return marker.label + u' ' + enumLabel(marker.status) + u" ("_s + timeOffMarkerWhat(marker) + u')';
}

QString describePoolDuty(const PoolDutyDto &duty)
{
    const QString times = CustomTime::label(duty.startTime, duty.endTime);
    // Own times stand alone, while other duties put their label in front. An empty part is not
    // added to the list, so the join never leaves two separators in a row.
    QString dutyPart = times;
    if (!duty.custom) {
        dutyPart = duty.label();
        if (!times.isEmpty())
            dutyPart += u' ' + times;
    }
    QStringList parts{duty.displayName};
    if (!dutyPart.isEmpty())
        parts.push_back(dutyPart);
    if (duty.workMinutes > 0)
        parts.push_back(formatMinutes(duty.workMinutes, {.withUnit = true}));
    return parts.join(kRosterTextSep);
}

QString poolShortName(const PoolPersonRow &person)
{
    // Trimmed first, so a name made of blanks counts as missing in the tests below.
    const QString first = person.firstName.trimmed();
    const QString last = person.lastName.trimmed();
    if (last.isEmpty())
        return shortNameOf(person.displayName);
    if (first.isEmpty())
        return last;
    // Cuts after the first grapheme, not the first QChar, so a letter with a combining accent or
    // one stored as a surrogate pair stays whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, first);
    const qsizetype end = graphemes.toNextBoundary();
    return last + u' ' + first.left(end > 0 ? end : first.size()) + u'.';
}

PoolDutyChip PoolDutyChip::of(const PoolDutyDto &duty, bool dense)
{
    PoolDutyChip chip;
    chip.ownTime = duty.custom;
    chip.dense = dense;
    // Own times have no label to show, so the start time stands in for it.
    if (duty.custom)
        chip.text = duty.startTime ? duty.startTime->toString() : QStringLiteral("?");
    else
        chip.text = duty.label();
    return chip;
}

// Moves that take the plan back come first and are not primary; the one that takes it forward is.
// A closed plan has no forward move, so its list is empty unless allowReopen is set.
QList<StatusTransition> availableTransitions(PlanStatus current, bool allowReopen)
{
    switch (current) {
    case PlanStatus::Writing:
        return {{PlanStatus::InReview, QStringLiteral("Zur Prüfung übergeben"), Icon::RateReview, true,
                 QStringLiteral("Der Plan geht in die Prüfung durch die Stationsleitung.")}};
    case PlanStatus::InReview:
        return {{PlanStatus::Writing, QStringLiteral("Zurück in Schreibphase"), Icon::Undo, false,
                 QStringLiteral("Der Plan geht zurück in die Schreibphase.")},
                {PlanStatus::Released, QStringLiteral("Freigeben"), Icon::Verified, true,
                 QStringLiteral("Der Plan wird freigegeben und damit bekanntgegeben. Spätere Änderungen bleiben "
                                "möglich, werden aber als „nach Freigabe“ protokolliert (R49).")}};
    case PlanStatus::Released:
        return {{PlanStatus::InReview, QStringLiteral("Freigabe zurücknehmen"), Icon::Undo, false,
                 QStringLiteral("Der Plan geht zurück in die Prüfung.")},
                {PlanStatus::Closed, QStringLiteral("Monat abschließen"), Icon::Lock, true,
                 QStringLiteral("Beim Monatsabschluss werden Nachtdienst-Gutschriften und Abwesenheiten "
                                "automatisch auf die Stundenkonten gebucht.")}};
    case PlanStatus::Closed:
        if (!allowReopen)
            return {};
        return {{PlanStatus::Released, QStringLiteral("Abschluss zurücknehmen"), Icon::LockOpen, false,
                 QStringLiteral("Die Abschlussbuchungen auf den Stundenkonten werden storniert.")}};
    }
    // Each case above returns, so this is reached only with a status that the switch does not
    // list.
    return {};
}

QString violationAckTitle(qint64 violationCount)
{
    // Only exactly 1 takes the singular; 0 would read "0 Verstöße".
    return QStringLiteral("Plan enthält ") + QString::number(violationCount) + u' '
        + (violationCount == 1 ? QStringLiteral("Verstoß") : QStringLiteral("Verstöße"))
        + QStringLiteral(" – trotzdem freigeben?");
}

// Expects at least one finding, because the counts are all that follows the dash.
QString savedWithFindingsTitle(const QList<Finding> &findings, bool deleted)
{
    static constexpr std::array kWorstFirst{Severity::Violation, Severity::Warning, Severity::Unclear, Severity::Info};
    QStringList counts;
    // The array fixes the order of the counts, whatever the order of the findings. Severities
    // without a finding are left out: two warnings and one violation give "1 Verstoß, 2
    // Warnungen".
    for (const Severity severity : kWorstFirst) {
        const auto count = std::count_if(findings.cbegin(), findings.cend(),
                                         [severity](const Finding &finding) { return finding.severity == severity; });
        if (count > 0)
            counts.push_back(QString::number(count) + u' '
                             + (count == 1 ? enumLabel(severity) : severityPluralLabel(severity)));
    }
    return (deleted ? QStringLiteral("Gelöscht") : QStringLiteral("Gespeichert")) + QStringLiteral(" – ")
        + counts.join(QStringLiteral(", "));
}

QString neighbourDayNote(const QDate &date)
{
    return formatMonthYear(date.year(), date.month()) + QStringLiteral(" – hier nur Ansicht. Bearbeiten im ")
        + monthName(date.month()) + u'.';
}

std::optional<QString> deadlineTooltip(const MonthPlanDto &plan)
{
    if (!plan.deadline())
        return std::nullopt;
    return QStringLiteral("Planungsfrist (R09): Freigabe bis ") + formatDate(*plan.deadline());
}

QString openMonthLabel(const QDate &date)
{
    return QStringLiteral("Im ") + monthName(date.month()) + QStringLiteral(" öffnen");
}

std::optional<StaffingBadge> StaffingBadge::of(const MonthPlanDto &plan)
{
    bool checked = false;
    StaffingBadge badge;
    // Days without a summary or without staffing lines are skipped and do not count as checked.
    // This keeps "nothing to check" (no badge) apart from "everything staffed" (a badge of 0).
    for (const auto &day : plan.days()) {
        const DaySummaryDto *summary = plan.validation().daySummaryFor(day.date);
        if (!summary || summary->staffing.isEmpty())
            continue;
        checked = true;
        // Counts days, not gaps: a day with two understaffed shifts adds 1, and a day that merely
        // has too many people adds nothing.
        if (std::any_of(summary->staffing.cbegin(), summary->staffing.cend(), isUnderstaffed))
            ++badge.understaffedDays;
    }
    if (!checked)
        return std::nullopt;
    return badge;
}
