/*
 * Loads one month plan, sends changes to it through the repositories and merges or swaps in the
 * replies, so the state moves when an answer arrives and not before. Writers take the held plan, a
 * scope pointer and a run token before suspending; afterwards the token decides whether this
 * controller may still be touched, and the scope pointer whether dependent providers can be
 * invalidated. A floor version and per-cell versions, shared by loads and cell writes, sort out
 * late replies. Newer activity by others triggers a reload. The free functions load a station's
 * plan list and the neighbouring months and keep a plan loaded.
 */
#include "features/plan/plan_controller.h"

#include "core/auth/auth_controller.h"
#include "core/repositories/account_providers.h"
#include "features/activity/activity_providers.h"
#include "core/repositories/my_shifts_providers.h"
#include "core/repositories/plan_repository.h"
#include "core/repositories/pool_repository.h"
#include "features/activity/log_providers.h"
#include "features/plan/plan_providers.h"

#include <QPointer>
#include <QSet>

namespace {

using NewestActivity = AsyncValue<std::optional<QDateTime>>;

// Whether a newly settled newest activity by others asks for a reload: only
// against an earlier settled value of a fetched feed, and only when it is
// newer ("no such activity" counts as a value).
bool activityCallsForReload(const std::optional<NewestActivity> &baseline, const NewestActivity &next)
{
    if (!baseline || !baseline->hasData() || !next.hasData())
        return false;
    const std::optional<QDateTime> &nextTime = next.value();
    // A feed that has settled on no activity gives nothing to fetch, even if the baseline had a
    // time.
    if (!nextTime)
        return false;
    const std::optional<QDateTime> &previousTime = baseline->value();
    // With a baseline of 10:00, 10:05 asks for a reload and 10:00 does not; a baseline settled on
    // no activity lets any time through.
    return !previousTime || *nextTime > *previousTime;
}

// The feed is read only for a signed-in user; before that its empty list
// reads the same as "no activity" and is no baseline.
std::optional<NewestActivity> activityBaseline(ProviderScope &scope, const NewestActivity &value)
{
    if (!value.hasData() || !scope.read(currentUserProvider))
        return std::nullopt;
    return value;
}

// Takes the scope instead of a controller, so it also works after the controller that sent the
// write has been released. The history is addressed by plan id; the other three are dropped as
// whole families, whatever their keys.
void invalidatePlanDependents(ProviderScope &scope, qint64 planId)
{
    scope.invalidate(planHistoryProvider(planId));
    scope.invalidateFamily(myShiftsProvider);
    scope.invalidateFamily(myPlanChangesProvider);
    scope.invalidateFamily(stationPlanChangesProvider);
}

// The roster shows one day of each neighbour month, so an edge day changed
// here is also shown there.
void refreshNeighbourMonth(ProviderScope &scope, const PlanKey &key, const QDate &date)
{
    // For March, the 1st invalidates February's plan and the 31st April's; a date in between
    // touches neither.
    if (date == key.month.firstDay())
        scope.invalidate(planControllerProvider(PlanKey(key.stationId, key.month.previous())));
    else if (date == key.month.lastDay())
        scope.invalidate(planControllerProvider(PlanKey(key.stationId, key.month.next())));
}

// A neighbour is optional: an unlisted month or a failed load gives a null plan instead of an
// error, so one broken month does not spoil the other.
QCoro::Task<MonthPlanPtr> neighbourPlan(Ref ref, PlanKey key, bool listed)
{
    if (!listed)
        co_return MonthPlanPtr();
    try {
        co_return co_await ref.future(planControllerProvider(key));
    } catch (const StaleRefError &) {
        // Must stand before the catch-all, which would otherwise turn an outdated run into an
        // ordinary missing plan.
        throw;
    } catch (...) {
        co_return MonthPlanPtr();
    }
}

// The subscription is a parameter, so the coroutine itself holds it during the load. On failure
// the exception passes on and the subscription goes with the coroutine.
QCoro::Task<std::shared_ptr<void>> keepWhenLoaded(QCoro::Task<MonthPlanPtr> loaded, std::shared_ptr<ProviderSubscription> held)
{
    (void)co_await std::move(loaded);
    co_return held;
}

} // namespace

PlanNotLoadedError::PlanNotLoadedError() : UserFacingError("Der Plan ist noch nicht geladen.") {}

QCoro::Task<MonthPlanPtr> PlanController::build(Ref ref)
{
    // Subscribed before the fetch, so that a change by others during the
    // first load is seen against the value it started from.
    m_activity = ref.scope().listen(activityNewestByOthersProvider,
                                    [this](const NewestActivity &next) { onNewestActivity(next); });
    // This baseline may be empty, for instance while the feed is still loading; the first settled
    // value then becomes the baseline without causing a reload.
    m_lastActivity = activityBaseline(ref.scope(), ref.scope().read(activityNewestByOthersProvider));
    // The listener captures this, so the subscription has to end with the run that made it.
    ref.onDispose([this] { m_activity.reset(); });

    const auto repository = ref.watch(planRepositoryProvider);
    const PlanKey key = m_key;
    MonthPlanPtr plan = co_await repository->getMonthPlan(key.stationId, key.month.year(), key.month.month());
    // A run overtaken during the fetch must not reset the versions that belong to its successor.
    if (ref.isCurrent()) {
        m_floorVersion = plan->version();
        m_cellVersions.clear();
    }
    co_return plan;
}

// Gives null where plan() throws, for code that runs after a reply or in the background and can
// simply stop.
MonthPlanPtr PlanController::heldPlan() const
{
    const AsyncValue<MonthPlanPtr> &current = state();
    return current.hasValue() ? current.value() : nullptr;
}

MonthPlanPtr PlanController::plan() const
{
    MonthPlanPtr held = heldPlan();
    if (!held)
        throw PlanNotLoadedError();
    return held;
}

// Moves the baseline forward with each settled value and reloads when that value is newer than the
// one before.
void PlanController::onNewestActivity(const NewestActivity &next)
{
    // A refetch under way (or failed) keeps the last settled value as the baseline.
    if (next.isLoading() || next.hasError())
        return;
    // The exchange stores the new baseline before the comparison, so the same activity time
    // reported twice triggers one reload at most.
    const std::optional<NewestActivity> previous = std::exchange(m_lastActivity, activityBaseline(ref().scope(), next));
    if (activityCallsForReload(previous, next)) {
        // Nobody awaits this task; reload() swallows a failed fetch itself, and the held plan
        // stays.
        auto running = reload();
        Q_UNUSED(running);
    }
}

QCoro::Task<AssignmentChangeResponse> PlanController::saveAssignment(AssignmentUpsert upsert)
{
    // Both are copied out first, because the order in which call arguments are evaluated is not
    // fixed and upsert is moved in the same call.
    const qint64 userId = upsert.userId;
    const QDate date = upsert.date;
    return writeCell(userId, date, std::move(upsert));
}

QCoro::Task<AssignmentChangeResponse> PlanController::clearAssignment(qint64 userId, QDate date)
{
    return writeCell(userId, date, std::nullopt);
}

// Shared path of saving and clearing: a present upsert is sent as such, an empty one deletes the
// assignment of that user and day.
QCoro::Task<AssignmentChangeResponse> PlanController::writeCell(qint64 userId, QDate date,
                                                                std::optional<AssignmentUpsert> upsert)
{
    // Throws before anything is sent when no plan is held.
    const MonthPlanPtr held = plan();
    const auto repository = ref().read(planRepositoryProvider);
    // Scope, token, key and plan id are taken now because the controller may be gone once the
    // request returns; the code after the await reaches members only behind the token check.
    const QPointer<ProviderScope> scope(&ref().scope());
    const ControllerToken run = token();
    const PlanKey key = m_key;
    const qint64 planId = held->id();
    QCoro::Task<AssignmentChangeResponse> request = upsert ? repository->upsertAssignment(planId, *upsert)
                                                           : repository->deleteAssignment(planId, date, userId);
    const AssignmentChangeResponse reply = co_await std::move(request);
    if (run.isCurrent())
        applyCellChange(userId, date, reply);
    // The server took the write: what shows it must reload, whether or not this controller still does.
    if (scope) {
        invalidatePlanDependents(*scope, planId);
        refreshNeighbourMonth(*scope, key, date);
    }
    co_return reply;
}

void PlanController::applyCellChange(qint64 userId, const QDate &date, const AssignmentChangeResponse &reply)
{
    const MonthPlanPtr held = heldPlan();
    if (!held)
        return;
    const CellKey cell{userId, date};
    // Example with floor 10 and this cell last written at 12: reply 11 is dropped, reply 12
    // passes. A cell without an entry falls back to the reply's own version, so there the floor
    // alone decides and 11 is applied.
    const qint64 version = reply.planVersion;
    // A reply older than the one that last wrote this cell, or than the last
    // full load, would bring back a superseded entry.
    if (version < m_floorVersion || version < m_cellVersions.value(cell, version))
        return;
    MonthPlanDto next = held->applyAssignmentChange(userId, date, reply);
    // If another cell has already brought the plan to 12, reply 11 still delivers its own entry,
    // but validation and version stay those of 12. Otherwise the plan would seem older than it is,
    // and reload() could accept an outdated answer.
    if (version < held->version())
        next = next.copyWith(held->validation(), held->version());
    m_cellVersions.insert(cell, version);
    setData(std::make_shared<const MonthPlanDto>(std::move(next)));
}

QCoro::Task<MonthPlanPtr> PlanController::changeStatus(PlanStatus target, std::optional<QString> comment,
                                                       bool acknowledgeViolations)
{
    // An unset flag is passed as absent, not as false.
    const std::optional<bool> acknowledgement = acknowledgeViolations ? std::optional<bool>(true) : std::nullopt;
    return writeWholePlan(
        [target, comment, acknowledgement](const PlanRepository &repository, qint64 planId) {
            return repository.changeStatus(planId, target, comment, acknowledgement);
        },
        target);
}

QCoro::Task<MonthPlanPtr> PlanController::completeWriting()
{
    return writeWholePlan([](const PlanRepository &repository, qint64 planId) { return repository.completeWriting(planId); },
                          std::nullopt);
}

QCoro::Task<MonthPlanPtr> PlanController::skipWriting(std::optional<qint64> userId)
{
    return writeWholePlan(
        [userId](const PlanRepository &repository, qint64 planId) { return repository.skipWriting(planId, userId); },
        std::nullopt);
}

// Common path of status and writing-turn changes, whose reply is a whole plan. The caller supplies
// the request as a function; target is empty when no status is being set, which also leaves the
// time accounts alone.
QCoro::Task<MonthPlanPtr> PlanController::writeWholePlan(SendPlanWrite send, std::optional<PlanStatus> target)
{
    const MonthPlanPtr held = plan();
    // Remembered before the request, since reopening is recognised by the status the plan had, not
    // by its target.
    const PlanStatus former = held->status();
    const auto repository = ref().read(planRepositoryProvider);
    const QPointer<ProviderScope> scope(&ref().scope());
    const ControllerToken run = token();
    QCoro::Task<MonthPlanPtr> request = send(*repository, held->id());
    const MonthPlanPtr reply = co_await std::move(request);
    // Closing a month books night credits and absences to the time accounts; reopening cancels them.
    if (scope && target && (*target == PlanStatus::Closed || former == PlanStatus::Closed))
        scope->invalidateFamily(userAccountsProvider);
    if (run.isCurrent())
        replacePlan(reply);
    if (scope)
        invalidatePlanDependents(*scope, reply->id());
    co_return reply;
}

// Makes the new plan's version the floor, which stands in for the cleared cell entries: after a
// plan at 15, a late cell reply at 14 is dropped.
void PlanController::replacePlan(MonthPlanPtr plan)
{
    m_floorVersion = plan->version();
    m_cellVersions.clear();
    setData(std::move(plan));
}

QCoro::Task<PoolDutyChangeResponse> PlanController::savePoolDuty(PoolDutyUpsert upsert)
{
    return writePoolDuty(std::move(upsert), std::nullopt);
}

QCoro::Task<PoolDutyChangeResponse> PlanController::deletePoolDuty(qint64 dutyId)
{
    return writePoolDuty(std::nullopt, dutyId);
}

// The two callers fill exactly one of the arguments. Without an upsert the duty id is
// dereferenced, so it must be set.
QCoro::Task<PoolDutyChangeResponse> PlanController::writePoolDuty(std::optional<PoolDutyUpsert> upsert,
                                                                  std::optional<qint64> dutyId)
{
    const MonthPlanPtr held = plan();
    const auto repository = ref().read(poolRepositoryProvider);
    const QPointer<ProviderScope> scope(&ref().scope());
    const ControllerToken run = token();
    const qint64 planId = held->id();
    // A saved duty replaces the one it names; none for a new duty.
    const std::optional<qint64> removedId = upsert ? upsert->id : dutyId;
    QCoro::Task<PoolDutyChangeResponse> request = upsert ? repository->upsertDuty(planId, *upsert)
                                                         : repository->deleteDuty(planId, *dutyId);
    const PoolDutyChangeResponse reply = co_await std::move(request);
    if (run.isCurrent())
        applyPoolChange(reply, removedId);
    if (scope)
        scope->invalidate(planHistoryProvider(planId));
    co_return reply;
}

// Duties have no versions of their own, so a late reply is merged too: with the plan at 9, reply 8
// changes the duty while validation and version 9 remain.
void PlanController::applyPoolChange(const PoolDutyChangeResponse &reply, std::optional<qint64> removedId)
{
    const MonthPlanPtr held = heldPlan();
    if (!held)
        return;
    MonthPlanDto next = held->applyPoolDutyChange(reply, removedId);
    if (reply.planVersion < held->version())
        next = next.copyWith(held->validation(), held->version());
    setData(std::make_shared<const MonthPlanDto>(std::move(next)));
}

QCoro::Task<void> PlanController::reload()
{
    // Without a held plan there is nothing to refresh; the first load belongs to build().
    if (!heldPlan())
        co_return;
    const auto repository = ref().read(planRepositoryProvider);
    const ControllerToken run = token();
    const PlanKey key = m_key;
    MonthPlanPtr fetched;
    try {
        fetched = co_await repository->getMonthPlan(key.stationId, key.month.year(), key.month.month());
    } catch (...) {
        co_return;
    }
    if (!run.isCurrent())
        co_return;
    // Read again after the await, because a write may have been answered during the fetch. With 12
    // held, an answer at 11 is dropped, while one at 12 replaces the plan.
    const MonthPlanPtr held = heldPlan();
    // A save answered meanwhile holds a newer plan than this answer.
    if (held && fetched->version() < held->version())
        co_return;
    replacePlan(std::move(fetched));
}

QCoro::Task<QList<PlanSummaryDto>> loadStationPlanList(Ref ref, qint64 stationId)
{
    const auto repository = ref.watch(planRepositoryProvider);
    co_return co_await repository->getPlans(stationId);
}

// Uses the station's plan list to avoid requesting months that have no plan. A listed month whose
// load fails is still reported as existing, with a null plan.
QCoro::Task<PlanNeighbours> loadPlanNeighbours(Ref ref, PlanKey key)
{
    QSet<YearMonth> listed;
    try {
        const QList<PlanSummaryDto> plans = co_await ref.future(stationPlanListProvider(key.stationId));
        for (const PlanSummaryDto &summary : plans)
            listed.insert(summary.yearMonth());
    } catch (const StaleRefError &) {
        throw;
    } catch (...) {
        // An unreadable list must stay distinct from a list without these months, which would say
        // that no neighbour exists.
        co_return PlanNeighbours::unknown();
    }
    if (!ref.isCurrent())
        co_return PlanNeighbours::unknown();
    const PlanKey before(key.stationId, key.month.previous());
    const PlanKey after(key.stationId, key.month.next());
    PlanNeighbours neighbours;
    neighbours.previousExists = listed.contains(before.month);
    neighbours.nextExists = listed.contains(after.month);
    // Both start before either is awaited.
    QCoro::Task<MonthPlanPtr> previous = neighbourPlan(ref, before, neighbours.previousExists);
    // Started before the first await below, so the two loads overlap instead of running one after
    // the other.
    QCoro::Task<MonthPlanPtr> next = neighbourPlan(ref, after, neighbours.nextExists);
    neighbours.previous = co_await std::move(previous);
    neighbours.next = co_await std::move(next);
    co_return neighbours;
}

QCoro::Task<std::shared_ptr<void>> holdPlanLoaded(ProviderScope &scope, PlanKey key)
{
    const auto &member = planControllerProvider(key);
    // Subscribes before asking for the future, so the provider has a listener throughout the load.
    // The callback is empty because the subscription serves to hold the plan, not to report
    // changes.
    auto held = std::make_shared<ProviderSubscription>(scope.listen(member, [](const AsyncValue<MonthPlanPtr> &) {}));
    return keepWhenLoaded(scope.future(member), std::move(held));
}

const ControllerProviderFamily<PlanController, PlanKey> planControllerProvider(QStringLiteral("planController"));

const FutureProviderFamily<QList<PlanSummaryDto>, qint64> stationPlanListProvider(QStringLiteral("stationPlanList"),
                                                                                  loadStationPlanList,
                                                                                  ProviderBase::Lifetime::KeepAlive);

const FutureProviderFamily<PlanNeighbours, PlanKey> planNeighboursProvider(QStringLiteral("planNeighbours"),
                                                                           loadPlanNeighbours);
