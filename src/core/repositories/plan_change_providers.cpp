/*
 * Loads plan changes for the month and station keys by taking the watched repository before the
 * first await and passing the key's parts to the matching read.
 */
#include "core/repositories/plan_change_providers.h"

#include "core/repositories/plan_change_repository.h"

QCoro::Task<PlanChanges> loadMyPlanChanges(Ref ref, YearMonth month)
{
    const auto repository = ref.watch(planChangeRepositoryProvider);
    co_return co_await repository->getMine(month);
}

QCoro::Task<PlanChanges> loadStationPlanChanges(Ref ref, StationPlanChangesKey key)
{
    const auto repository = ref.watch(planChangeRepositoryProvider);
    co_return co_await repository->getStation(key.stationId, key.month);
}
