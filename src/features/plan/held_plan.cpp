#include "features/plan/held_plan.h"

#include "features/plan/plan_controller.h"

MonthPlanPtr buildHeldPlan(Ref &ref, PlanKey key)
{
    // The controller's value: a reload or a failed reload keeps the plan it held.
    const auto plan = ref.watch(planControllerProvider(key));
    return plan.hasValue() ? plan.value() : nullptr;
}

const ProviderFamily<MonthPlanPtr, PlanKey> heldPlanProvider(QStringLiteral("heldPlan"), buildHeldPlan);
