/*
 * Connects the swap feature to the shell: its pages, the count of open incoming requests and the
 * quick action that opens the wizard.
 */
#include "features/feature_list.h"

#include "core/shell/feature_registry.h"
#include "core/shell/shell_services.h"
#include "features/roster/plan_keys.h"
#include "features/quick_actions/quick_action.h"
#include "features/swaps/swap_pages.h"
#include "features/swaps/swap_providers.h"
#include "features/swaps/swap_wizard.h"

void registerSwapsFeature(FeatureRegistry &registry)
{
    registerSwapPages(registry.pages());
    // The Forum's incoming requests.
    registry.fill(&ShellServices::incomingOpenSwapCount, [](Ref &ref) { return ref.watch(incomingOpenSwapCountProvider); });
    // Only the plan key is passed on; days and colleague keep their empty defaults, so the wizard
    // starts without a preselection.
    registry.fill(&QuickActionTargets::openSwapWizard, [](QWidget *context, ProviderScope &scope, QuickActionPlanKey key) {
        return openSwapWizard(context, scope, PlanKey(key.stationId, key.month));
    });
}
