/*
 * Feeds the plan-change log in two layers: coroutines fetch a month's changes from the repository,
 * and plain functions narrow, count and group a list already fetched. The loaders and controllers
 * tie themselves to shared state by watching providers, often discarding the value because only
 * the dependency matters. The filter lives in a controller whose setters each derive a new value
 * from the current one and publish it whole. Filtering and counting share one predicate, so a list
 * and its figures follow the same conditions.
 */
#include "features/activity/log_providers.h"

#include "core/auth/accounts_controller.h"
#include "core/notifications/notifications_revision.h"
#include "core/repositories/plan_change_repository.h"
#include "core/session/app_resume_tick.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"

#include <QHash>

#include <algorithm>

namespace {

// News, a return to the program and an account switch refetch the month.
void watchRefreshTriggers(Ref &ref)
{
    (void)ref.watch(notificationsRevisionProvider);
    (void)ref.watch(appResumeTickProvider);
    (void)ref.watch(activeAccountIdProvider);
}

// The conditions are joined by "and"; an unset person or kind lets every change through.
bool passes(const PlanChange &change, const LogStationFilter &filter)
{
    if (filter.personId && change.user.id != *filter.personId)
        return false;
    // A change without a class yields none here, which differs from any chosen kind, so a plan
    // release disappears as soon as a class is selected.
    if (filter.kind && LogKindFilter::of(change.kind) != filter.kind)
        return false;
    return !filter.afterReleaseOnly || change.afterRelease;
}

} // namespace

std::optional<LogKindFilter> LogKindFilter::of(PlanChangeKind kind)
{
    // There is no default label, so compilers that check enum switches can report a newly added
    // kind. A value outside the enum ends up at none too.
    switch (kind) {
    case PlanChangeKind::Entered:
    case PlanChangeKind::Cover:
        return Entered;
    case PlanChangeKind::Extended:
        return Extended;
    case PlanChangeKind::Shortened:
        return Shortened;
    case PlanChangeKind::Deleted:
        return Deleted;
    case PlanChangeKind::Changed:
        return Changed;
    case PlanChangeKind::Swapped:
        return Swapped;
    case PlanChangeKind::TimeOff:
    case PlanChangeKind::Vacation:
    case PlanChangeKind::TimeOffRevoked:
    case PlanChangeKind::Sick:
    case PlanChangeKind::SickEnded:
        return Absence;
    case PlanChangeKind::PlanReleased:
    case PlanChangeKind::Unknown:
        break;
    }
    return std::nullopt;
}

const QList<LogKindFilter> &LogKindFilter::values()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QList<LogKindFilter> all{Entered, Extended, Shortened, Deleted, Changed, Swapped, Absence};
    return all;
}

QString LogKindFilter::label() const
{
    switch (m_value) {
    case Entered:
        return QStringLiteral("Eingetragen");
    case Extended:
        return QStringLiteral("Verlängert");
    case Shortened:
        return QStringLiteral("Verkürzt");
    case Deleted:
        return QStringLiteral("Gelöscht");
    case Changed:
        return QStringLiteral("Geändert");
    case Swapped:
        return QStringLiteral("Getauscht");
    case Absence:
        return QStringLiteral("NG / Urlaub / Krank");
    }
    return {};
}

const LogStationFilter &LogStationFilter::empty()
{
    static const LogStationFilter filter;
    return filter;
}

LogStationFilter LogStationFilter::copyWith(const LogStationFilterChange &change) const
{
    // Example: person 7 with Swapped, given a person producer that yields none, becomes no person
    // with Swapped.
    LogStationFilter out = *this;
    if (change.personId)
        out.personId = change.personId();
    if (change.kind)
        out.kind = change.kind();
    // A plain optional is enough here: a bool has no "none" to set, so an empty optional can only
    // mean "keep".
    if (change.afterReleaseOnly)
        out.afterReleaseOnly = *change.afterReleaseOnly;
    return out;
}

int LogKindCounts::count(std::optional<LogKindFilter> kind) const
{
    // Uses find because operator[] would insert a missing class and is not available on a const
    // map.
    const auto it = m_counts.find(kind);
    return it == m_counts.end() ? 0 : it->second;
}

QList<PlanChange> filterLogChanges(const QList<PlanChange> &changes, const LogStationFilter &filter)
{
    QList<PlanChange> out;
    for (const PlanChange &change : changes) {
        if (passes(change, filter))
            out.push_back(change);
    }
    return out;
}

// Example: with person 7 and Swapped selected, a swap and a plan release by 7 plus a swap by 9
// give 2 under none and 1 under Swapped.
LogKindCounts logKindCounts(const QList<PlanChange> &changes, const LogStationFilter &filter)
{
    // The producer has to be present and yield none; an absent one would keep the selected kind.
    const LogStationFilter anyKind = filter.copyWith({.kind = [] { return std::optional<LogKindFilter>(); }});
    LogKindCounts counts;
    for (const PlanChange &change : changes) {
        if (!passes(change, anyKind))
            continue;
        // Counted before classification, so the total can exceed the sum of the classes.
        counts.add(std::nullopt);
        if (const auto kind = LogKindFilter::of(change.kind))
            counts.add(kind);
    }
    return counts;
}

QList<std::pair<ActivityPerson, int>> logPeople(const QList<PlanChange> &changes)
{
    QList<std::pair<ActivityPerson, int>> people;
    // Maps a user id to its position in people. Positions stay valid while the loop only appends.
    QHash<qint64, qsizetype> index;
    for (const PlanChange &change : changes) {
        const auto it = index.constFind(change.user.id);
        if (it == index.constEnd()) {
            index.insert(change.user.id, people.size());
            people.push_back({change.user, 1});
        } else {
            auto &entry = people[*it];
            entry.first = change.user;
            ++entry.second;
        }
    }
    // Sorting must wait until the loop is done, since it makes the stored positions stale. Equal
    // names keep the order of first appearance. The comparison goes by character code, not by
    // language rules, so "ärmel" comes after "zoe".
    std::stable_sort(people.begin(), people.end(), [](const auto &a, const auto &b) {
        return a.first.displayName.toLower() < b.first.displayName.toLower();
    });
    return people;
}

// Ref and month are taken by value so that the coroutine owns its copies while it is suspended.
QCoro::Task<PlanChanges> loadMyPlanChanges(Ref ref, YearMonth month)
{
    // The triggers are registered before the first suspension, so they are already in place while
    // the request runs.
    watchRefreshTriggers(ref);
    const auto repository = ref.watch(planChangeRepositoryProvider);
    co_return co_await repository->getMine(month);
}

QCoro::Task<PlanChanges> loadStationPlanChanges(Ref ref, StationPlanChangesKey key)
{
    watchRefreshTriggers(ref);
    const auto repository = ref.watch(planChangeRepositoryProvider);
    co_return co_await repository->getStation(key.stationId, key.month);
}

std::optional<LogScope> LogScopeController::build(Ref &ref)
{
    (void)ref.watch(activeAccountIdProvider);
    // Each rebuild drops the earlier choice, leaving the default page to whoever reads the none.
    return std::nullopt;
}

LogScope LogScopeController::select(LogScope scope)
{
    setState(scope);
    return scope;
}

bool buildLogIsLead(Ref &ref)
{
    const std::optional<Session> session = ref.watch(sessionProvider);
    return session && session->canAdministerStation();
}

LogStationFilter LogStationFilterController::build(Ref &ref)
{
    (void)ref.watch(activeAccountIdProvider);
    (void)ref.watch(currentStationIdProvider);
    (void)ref.watch(logMonthProvider);
    // Without the three watches above, a person picked at one station would go on filtering the
    // next station's list.
    return LogStationFilter::empty();
}

// The setters and reset all publish through here and hand back the value they set.
LogStationFilter LogStationFilterController::apply(LogStationFilter filter)
{
    setState(filter);
    return filter;
}

LogStationFilter LogStationFilterController::setPerson(std::optional<qint64> personId)
{
    // The id is wrapped in a producer even when it is none, so passing none clears the person
    // instead of leaving it unchanged.
    return apply(state().copyWith({.personId = [personId] { return personId; }}));
}

LogStationFilter LogStationFilterController::setKind(std::optional<LogKindFilter> kind)
{
    return apply(state().copyWith({.kind = [kind] { return kind; }}));
}

LogStationFilter LogStationFilterController::setAfterReleaseOnly(bool value)
{
    return apply(state().copyWith({.afterReleaseOnly = value}));
}

LogStationFilter LogStationFilterController::reset()
{
    return apply(LogStationFilter::empty());
}

const FutureProviderFamily<PlanChanges, YearMonth> myPlanChangesProvider(QStringLiteral("myPlanChanges"),
                                                                         loadMyPlanChanges);

// The key holds month and station together, so the same month of two stations gives two separate
// entries.
const FutureProviderFamily<PlanChanges, StationPlanChangesKey> stationPlanChangesProvider(
    QStringLiteral("stationPlanChanges"), loadStationPlanChanges);

const ControllerProvider<LogScopeController> logScopeProvider(QStringLiteral("logScope"));

const Provider<bool> logIsLeadProvider(QStringLiteral("logIsLead"), buildLogIsLead);

const ControllerProvider<LogStationFilterController> logStationFilterProvider(QStringLiteral("logStationFilter"));
