#include "features/plan/held_plan.h"

#include "core/repositories/plan_repository.h"

namespace {

// Stand-in until the plan controller lands: fetches the month plan itself.
// Then buildHeldPlan watches planControllerProvider(key) instead and this goes.
const FutureProviderFamily<MonthPlanPtr, PlanKey> heldPlanSourceProvider(
    QStringLiteral("heldPlanSource"), [](Ref ref, PlanKey key) -> QCoro::Task<MonthPlanPtr> {
        const auto repository = ref.watch(planRepositoryProvider);
        co_return co_await repository->getMonthPlan(key.stationId, key.month.year(), key.month.month());
    });

} // namespace

MonthPlanPtr buildHeldPlan(Ref &ref, PlanKey key)
{
    const AsyncValue<MonthPlanPtr> plan = ref.watch(heldPlanSourceProvider(key));
    return plan.hasValue() ? plan.value() : nullptr;
}
