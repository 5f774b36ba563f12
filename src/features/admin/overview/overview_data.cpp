/*
 * Loads a station's plan list and the plans of three consecutive months, and derives from them the
 * day's duties, writing progress, staffing per day and the German texts that go with them. Data
 * runs from overviewPlanListProvider through loadOverviewPlans, which matches summaries to months
 * and has loadMonth attach the full plan. The functions after the loaders are plain calculations
 * on a plan, a list or a date that is passed in, so they touch neither providers nor the clock.
 * Labels and shift codes meet through matchKey, and a plan pointer may be null wherever a month
 * has no plan or its load failed.
 */
#include "features/admin/overview/overview_data.h"

#include "core/format/formatters.h"
#include "core/repositories/plan_repository.h"
#include "core/settings/program_clock.h"
#include "features/plan/plan_controller.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Lines without a shift type sort after every typed line.
constexpr qint64 kUntypedSortOrder = 1048576;
// Today counts as the first day, so the window ends 13 days later. It touches at most two calendar
// months and so stays within the three that overviewMonths returns.
constexpr int kStaffingDays = 14;
constexpr int kListedDays = 3;

// Two missing summaries count as equal, a missing and a present one do not. After that guard both
// can be dereferenced.
bool sameSummary(const std::optional<PlanSummaryDto> &a, const std::optional<PlanSummaryDto> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->id == b->id && a->year == b->year && a->month == b->month && a->status == b->status
        && a->violations == b->violations && a->warnings == b->warnings;
}

// Makes " n" and "N" the same key, so spacing at the ends and letter case don't separate a duty
// from its shift type or staffing status.
QString matchKey(const QString &label)
{
    return label.trimmed().toUpper();
}

// The first type in the plan's order wins if two codes give the same key; null means that the
// label is free text without a type.
const ShiftTypeDto *shiftTypeForLabel(const MonthPlanDto &plan, const QString &label)
{
    const QString key = matchKey(label);
    for (const ShiftTypeDto &type : plan.shiftTypes()) {
        if (matchKey(type.code) == key)
            return &type;
    }
    return nullptr;
}

// An id the plan doesn't list as an employee still yields an entry, "?", so the number of names
// stays equal to the number of duties.
QString personName(const MonthPlanDto &plan, qint64 userId)
{
    const PlanEmployeeDto *employee = plan.employeeById(userId);
    return employee ? overviewShortName(employee->displayName) : u"?"_s;
}

// The assignment's category, else its shift type's; none when neither tells.
std::optional<ShiftCategory> dutyCategory(const MonthPlanDto &plan, const AssignmentDto &assignment)
{
    if (const auto category = assignment.effectiveCategory())
        return category;
    if (const ShiftTypeDto *type = plan.shiftTypeById(assignment.shiftTypeId))
        return type->category;
    return std::nullopt;
}

// A day without a summary gives an empty list. todayOnDuty then builds its lines from the duties
// alone, and staffingDays finds no deviation for that day.
QList<StaffingStatusDto> staffingOn(const MonthPlanDto &plan, const QDate &date)
{
    const DaySummaryDto *summary = plan.validation().daySummaryFor(date);
    return summary ? summary->staffing : QList<StaffingStatusDto>();
}

qint64 sortOrderOf(const DutyLine &line)
{
    return line.shiftType ? line.shiftType->sortOrder : kUntypedSortOrder;
}

// Takes its arguments by value because the coroutine lives on past the loop iteration that started
// it. Apart from a stale ref, a failed plan load ends in a month with a summary and a null plan,
// so one failing month doesn't take the others down.
QCoro::Task<OverviewPlanMonth> loadMonth(Ref ref, qint64 stationId, YearMonth month, std::optional<PlanSummaryDto> summary)
{
    OverviewPlanMonth result{month, summary, nullptr};
    // Without a summary the month has no plan in the list, so none is requested and the plan
    // provider isn't watched.
    if (!summary)
        co_return result;
    const auto &member = planControllerProvider(PlanKey(stationId, month));
    try {
        result.plan = co_await ref.future(member);
    } catch (const StaleRefError &) {
        // A stale ref means that this computation has been superseded. It must not be swallowed by
        // the handler below, which would go on to use the ref and return a month as if only the
        // plan had failed.
        throw;
    } catch (...) {
        // The month keeps its summary; the cards say the plan could not be loaded.
    }
    // From now on every change of the plan (a saved cell, a reload) computes the months again.
    (void)ref.watch(member);
    co_return result;
}

// A count of 2 with sign "−" and code "N" gives "−2 N"; with an empty code, as for time windows,
// it gives "−2".
QString signedCount(const QString &sign, qint64 count, const QString &code)
{
    QString text = sign + QString::number(count);
    if (!code.isEmpty())
        text += u' ' + code;
    return text;
}

// Five days give the first three, separated by commas, and then " …"; exactly three are listed
// without the ellipsis.
QString dayList(const QList<QDate> &days)
{
    QStringList parts;
    for (qsizetype i = 0; i < days.size() && i < kListedDays; ++i)
        parts << weekdayShortName(days.at(i).dayOfWeek()) + u' ' + formatDayMonth(days.at(i));
    QString text = parts.join(u", "_s);
    if (days.size() > kListedDays)
        text += u" …"_s;
    return text;
}

// Starts in lower case because the phrase can also follow a semicolon; staffingSentence
// capitalises the start of the finished text.
QString dayCountPhrase(qsizetype count)
{
    return count == 1 ? u"an 1 Tag"_s : u"an %1 Tagen"_s.arg(count);
}

QString daysWithoutPlan(qsizetype count)
{
    return count == 1 ? u"1 Tag"_s : u"%1 Tage"_s.arg(count);
}

} // namespace

// The loaded plan takes precedence over the list's summary; nothing is returned when the month has
// neither.
std::optional<PlanStatus> OverviewPlanMonth::status() const
{
    if (plan)
        return plan->status();
    if (summary)
        return summary->status;
    return std::nullopt;
}

// Plans are compared as pointers, not by content, so a month with a newly loaded plan object
// counts as changed.
bool operator==(const OverviewPlanMonth &a, const OverviewPlanMonth &b)
{
    return a.month == b.month && sameSummary(a.summary, b.summary) && a.plan == b.plan;
}

// Watching the repository ties the list to it: when the provider hands out another one, the list
// is loaded again.
QCoro::Task<QList<PlanSummaryDto>> loadOverviewPlanList(Ref ref, qint64 stationId)
{
    const auto repository = ref.watch(planRepositoryProvider);
    co_return co_await repository->getPlans(stationId);
}

QCoro::Task<QList<OverviewPlanMonth>> loadOverviewPlans(Ref ref, qint64 stationId)
{
    const ProgramClock clock = ref.watch(clockProvider);
    // An unset clock falls back to the system time. The date is taken once, before the first wait,
    // so all three months derive from the same day.
    const QDate today = (clock ? clock() : QDateTime::currentDateTime()).date();
    const QList<PlanSummaryDto> plans = co_await ref.future(overviewPlanListProvider(stationId));
    // The wait for the list may outlast this computation. If it has been superseded, no plan loads
    // are started from the outdated list.
    if (!ref.isCurrent())
        co_return {};
    // All three start before the first is awaited; the result keeps month order.
    std::vector<QCoro::Task<OverviewPlanMonth>> loads;
    for (const YearMonth &month : overviewMonths(today)) {
        std::optional<PlanSummaryDto> summary;
        for (const PlanSummaryDto &plan : plans) {
            if (plan.yearMonth() == month) {
                summary = plan;
                break;
            }
        }
        // A QCoro task runs up to its first suspension as soon as it is called, so the plan loads
        // overlap instead of queueing.
        loads.push_back(loadMonth(ref, stationId, month, summary));
    }
    QList<OverviewPlanMonth> months;
    for (auto &load : loads)
        months << co_await std::move(load);
    co_return months;
}

void reloadOverviewPlans(ProviderScope &scope, qint64 stationId)
{
    // The months follow the list they were built from.
    scope.invalidate(overviewPlanListProvider(stationId));
}

// Starting on 31 January, the 14 staffing days end on 13 February, so the current and the next
// month already cover them; the third month is there for the plan cards.
QList<YearMonth> overviewMonths(const QDate &today)
{
    const YearMonth first = YearMonth::fromDate(today);
    return {first, first.next(), first.addMonths(2)};
}

// "Anna Maria Berg" becomes "Anna B."; middle names are dropped, and a single word is returned
// trimmed but otherwise unchanged.
QString overviewShortName(const QString &name)
{
    static const QRegularExpression blanks(u"\\s+"_s);
    const QString trimmed = name.trimmed();
    const QStringList parts = trimmed.split(blanks);
    if (parts.size() >= 2 && !parts.last().isEmpty())
        return parts.first() + u' ' + parts.last().left(1) + u'.';
    return trimmed;
}

// Staffing lines take their counts from the plan's validation and their names from the
// assignments, so the two can differ. Sick people appear only in the separate sick list.
TodayOnDuty todayOnDuty(const MonthPlanDto &plan, const QDate &today)
{
    // 1. The duties of the day, without the sick and without free days and absences.
    QList<const AssignmentDto *> duties;
    for (const AssignmentDto &assignment : plan.assignments()) {
        if (assignment.date != today || plan.sickReportIdFor(assignment.userId, today))
            continue;
        const auto category = dutyCategory(plan, assignment);
        // An assignment whose category can't be determined is left out as well, just like free
        // days and absences.
        if (!category || *category == ShiftCategory::Absence || *category == ShiftCategory::Free)
            continue;
        duties << &assignment;
    }

    // 2. The staffing statuses: time windows at once, the rest grouped by code.
    QList<DutyLine> windows;
    QStringList groupKeys;
    QHash<QString, QList<StaffingStatusDto>> groups;
    for (const StaffingStatusDto &status : staffingOn(plan, today)) {
        // A status without a shift code is a time window. It can't be matched to duties by label,
        // so its line carries no names.
        if (!status.shiftCode) {
            windows << DutyLine{status.label, std::nullopt, {}, status.actual, status.required, status.maximum, status.ok};
            continue;
        }
        const QString key = matchKey(*status.shiftCode);
        // QHash has no dependable order; groupKeys records the first appearance of each code so
        // that the lines come out the same way each time.
        if (!groups.contains(key))
            groupKeys << key;
        groups[key] << status;
    }

    // 3. One line per group, its counts from the first status that is not ok.
    QList<DutyLine> lines;
    for (const QString &key : groupKeys) {
        const QList<StaffingStatusDto> &statuses = groups[key];
        const auto notOk = std::find_if(statuses.begin(), statuses.end(), [](const auto &s) { return !s.ok; });
        // With one status that is ok and a second at 1 of 2 that is not, the line shows 1 of 2 and
        // is marked not ok. Dereferencing shiftCode below is valid because only statuses with a
        // code are grouped.
        const StaffingStatusDto &deciding = notOk != statuses.end() ? *notOk : statuses.first();
        DutyLine line;
        line.label = deciding.shiftCode->trimmed();
        if (const ShiftTypeDto *type = shiftTypeForLabel(plan, line.label))
            line.shiftType = *type;
        for (const AssignmentDto *duty : duties) {
            if (matchKey(duty->label()) == key)
                line.names << personName(plan, duty->userId);
        }
        line.actual = deciding.actual;
        line.required = deciding.required;
        line.maximum = deciding.maximum;
        line.ok = notOk == statuses.end();
        lines << line;
    }

    // 4. The other duties under their label as written, counted by their people.
    QStringList otherLabels;
    // Keyed by the label as written, so "x" and "X" form two lines here, unlike in the groups
    // above.
    QHash<QString, QStringList> otherNames;
    for (const AssignmentDto *duty : duties) {
        const QString label = duty->label();
        // These duties already stand in a staffing line; without the skip they would be listed
        // twice.
        if (groups.contains(matchKey(label)))
            continue;
        if (!otherNames.contains(label))
            otherLabels << label;
        otherNames[label] << personName(plan, duty->userId);
    }
    for (const QString &label : otherLabels) {
        DutyLine line;
        line.label = label;
        if (const ShiftTypeDto *type = shiftTypeForLabel(plan, label))
            line.shiftType = *type;
        line.names = otherNames.value(label);
        // No staffing status covers this label, so only the actual count is set and the limits
        // keep their defaults.
        line.actual = line.names.size();
        lines << line;
    }

    // 5. By the shift types' order, stable; the time windows last.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const DutyLine &a, const DutyLine &b) { return sortOrderOf(a) < sortOrderOf(b); });
    TodayOnDuty result;
    result.lines = lines + windows;

    // 6. The sick, in the plan's order, with the duty they had.
    for (const PlanEmployeeDto &employee : plan.employees()) {
        if (!plan.sickReportIdFor(employee.userId, today))
            continue;
        QString entry = overviewShortName(employee.displayName);
        // The person's assignment was filtered out of the duties above, so it is looked up again
        // here to show which shift is affected.
        if (const AssignmentDto *assignment = plan.assignmentFor(employee.userId, today)) {
            const QString label = assignment->label();
            if (!label.isEmpty())
                entry += u" ("_s + label + u')';
        }
        result.sick << entry;
    }
    return result;
}

// The deadline day itself still counts as in time: a deadline of 10 June is overdue from 11 June.
// Plans without a deadline or in another status are never overdue.
bool deadlineOverdue(const MonthPlanDto &plan, const QDate &today)
{
    const bool open = plan.status() == PlanStatus::Writing || plan.status() == PlanStatus::InReview;
    return open && plan.deadline() && *plan.deadline() < today;
}

// Returns one entry per writing group, or a single entry for the whole plan when there are no
// groups. A position of 0 means that nobody is writing at the moment.
QList<WritingProgress> writingProgressOf(const MonthPlanDto &plan)
{
    const auto finished = [](const QList<WritingTurnDto> &turns) {
        return int(std::count_if(turns.begin(), turns.end(), [](const WritingTurnDto &t) { return t.isFinished(); }));
    };
    const QList<WritingGroupTurns> groups = plan.writingGroups();
    QList<WritingProgress> result;
    if (!groups.isEmpty()) {
        for (const WritingGroupTurns &group : groups) {
            WritingProgress progress;
            progress.group = group.group;
            progress.groupName = group.name;
            progress.current = group.current;
            progress.done = finished(group.turns);
            progress.total = int(group.turns.size());
            progress.position = group.current ? group.positionOf(group.current->userId) : 0;
            result << progress;
        }
        return result;
    }
    QList<WritingTurnDto> turns = plan.writingOrder();
    // The writer's place is read from the index, so the turns must be sorted first. With positions
    // 10, 20 and 30 the writer at 20 is reported as number 2.
    std::stable_sort(turns.begin(), turns.end(),
                     [](const WritingTurnDto &a, const WritingTurnDto &b) { return a.position < b.position; });
    WritingProgress progress;
    progress.current = plan.currentWriter();
    progress.done = finished(turns);
    progress.total = int(turns.size());
    if (progress.current) {
        const auto it = std::find_if(turns.begin(), turns.end(),
                                     [&](const WritingTurnDto &t) { return t.userId == progress.current->userId; });
        // A current writer who isn't among the turns gets 0 instead of a place past the end.
        progress.position = it == turns.end() ? 0 : int(it - turns.begin()) + 1;
    }
    result << progress;
    return result;
}

// Returns one entry for each of the 14 days, in date order. A month that is missing from the hash
// and one stored with a null plan are treated alike, as having no plan.
QList<DayStaffing> staffingDays(const QDate &today, const QHash<YearMonth, MonthPlanPtr> &plans)
{
    QList<DayStaffing> days;
    for (int offset = 0; offset < kStaffingDays; ++offset) {
        DayStaffing day;
        day.date = today.addDays(offset);
        const MonthPlanPtr plan = plans.value(YearMonth::fromDate(day.date));
        if (!plan) {
            day.state = DayStaffingState::NoPlan;
            day.label = u"–"_s;
            days << day;
            continue;
        }
        struct Deviation {
            qint64 count;
            QString code;
        };
        QList<Deviation> shorts;
        QList<Deviation> overs;
        for (const StaffingStatusDto &status : staffingOn(*plan, day.date)) {
            const QString code = status.shiftCode ? status.shiftCode->trimmed() : QString();
            // Exceeding the maximum is tested first and regardless of ok, so a status counts
            // either as over or as short. A maximum of 2 with 3 assigned gives +1.
            if (status.maximum && *status.maximum < status.actual) {
                overs << Deviation{status.actual - *status.maximum, code};
            } else if (!status.ok) {
                // When a qualification is asked for, only the qualified people count: 2 required,
                // 3 assigned but 1 qualified gives −1.
                const qint64 compared = status.qualification ? status.qualifiedActual : status.actual;
                // At least 1 is reported, since a status can fail although the numbers suffice,
                // and "−0" would hide that.
                shorts << Deviation{std::max<qint64>(1, status.required - compared), code};
            }
        }
        for (const Deviation &d : shorts)
            day.details << signedCount(u"−"_s, d.count, d.code);
        for (const Deviation &d : overs)
            day.details << signedCount(u"+"_s, d.count, d.code);
        // The largest deviation names the day; the first wins among equals.
        const auto largest = [](const QList<Deviation> &list) {
            // Needs a non-empty list, because the end iterator must not be dereferenced; both
            // calls come after a check for that.
            return *std::max_element(list.begin(), list.end(),
                                     [](const Deviation &a, const Deviation &b) { return a.count < b.count; });
        };
        // A shortage outranks any surplus: with −1 N and +3 T the day is short and labelled "−1
        // N", while the details keep both.
        if (!shorts.isEmpty()) {
            const Deviation worst = largest(shorts);
            day.state = DayStaffingState::Short;
            day.label = signedCount(u"−"_s, worst.count, worst.code);
        } else if (overs.isEmpty()) {
            day.state = DayStaffingState::Ok;
            day.label = u"✓"_s;
            day.details.clear();
        } else {
            const Deviation worst = largest(overs);
            day.state = DayStaffingState::Over;
            day.label = signedCount(u"+"_s, worst.count, worst.code);
        }
        days << day;
    }
    return days;
}

// Shortages come first, then surpluses, then days without a plan. Days that are fully staffed are
// mentioned only when there is no deviation at all.
QString staffingSentence(const QList<DayStaffing> &days)
{
    QList<QDate> shortDays;
    QList<QDate> overDays;
    QList<QDate> unplanned;
    for (const DayStaffing &day : days) {
        if (day.state == DayStaffingState::Short)
            shortDays << day.date;
        else if (day.state == DayStaffingState::Over)
            overDays << day.date;
        else if (day.state == DayStaffingState::NoPlan)
            unplanned << day.date;
    }
    if (!shortDays.isEmpty() || !overDays.isEmpty()) {
        QStringList clauses;
        if (!shortDays.isEmpty())
            clauses << dayCountPhrase(shortDays.size()) + u" fehlt Personal ("_s + dayList(shortDays) + u')';
        if (!overDays.isEmpty())
            clauses << dayCountPhrase(overDays.size()) + u" sind zu viele eingeteilt ("_s + dayList(overDays) + u')';
        if (!unplanned.isEmpty())
            clauses << u"für "_s + daysWithoutPlan(unplanned.size()) + u" gibt es noch keinen Plan"_s;
        QString text = clauses.join(u"; "_s);
        // At least one clause exists here, so the text has a first character; each clause begins
        // in lower case and only the sentence start is raised.
        text[0] = text.at(0).toUpper();
        return text + u'.';
    }
    if (unplanned.isEmpty())
        return u"Alle %1 Tage sind ausreichend besetzt."_s.arg(days.size());
    // Comes before the mixed case, which would otherwise speak of planned days although there are
    // none.
    if (unplanned.size() == days.size())
        return u"Für diese Tage gibt es noch keinen Plan."_s;
    return u"Jeder geplante Tag ist ausreichend besetzt – für "_s + daysWithoutPlan(unplanned.size())
        + u" gibt es noch keinen Plan."_s;
}

// Collects active members who lack weekly minutes or a qualification, in the given order; inactive
// ones are ignored however incomplete they are.
TeamOverview teamOverview(const QList<StationMemberDto> &members)
{
    TeamOverview overview;
    for (const StationMemberDto &member : members) {
        if (member.active && (!member.weeklyMinutes || !member.qualification))
            overview.incomplete << member;
    }
    return overview;
}

// Morning runs from midnight to 10:59, day from 11:00 to 16:59 and evening from 17:00 on, so 00:30
// is greeted with "Guten Morgen".
QString overviewGreeting(const QDateTime &now)
{
    const int hour = now.time().hour();
    if (hour < 11)
        return u"Guten Morgen"_s;
    if (hour > 16)
        return u"Guten Abend"_s;
    return u"Guten Tag"_s;
}

// Kept apart from the months so that a changed plan recomputes them without invalidating this
// list.
const FutureProviderFamily<QList<PlanSummaryDto>, qint64> overviewPlanListProvider(
    QStringLiteral("overviewPlanList"), loadOverviewPlanList);

const FutureProviderFamily<QList<OverviewPlanMonth>, qint64> overviewPlansProvider(
    QStringLiteral("overviewPlans"), loadOverviewPlans, ProviderBase::Lifetime::KeepAlive);
