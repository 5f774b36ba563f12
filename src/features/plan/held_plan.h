#pragma once

// The plan held for a key, for panels that show it and follow its changes
// (the weeks sheet): null while none is held, that is while the first load
// runs or after it failed; a reload keeps showing the held plan.
//
//   watchProvider(this, scope, heldPlanProvider(key), [this](const MonthPlanPtr &plan) { show(plan); });

#include "core/models/plan_models.h"
#include "core/state/provider.h"
#include "features/roster/plan_keys.h"

[[nodiscard]] MonthPlanPtr buildHeldPlan(Ref &ref, PlanKey key);

extern const ProviderFamily<MonthPlanPtr, PlanKey> heldPlanProvider;
