/*
 * Wires the plan into the registry: its pages are registered, and slots declared by quick actions
 * and my shifts are filled with lambdas that forward to the plan's own functions.
 */
#include "features/feature_list.h"

#include "core/shell/feature_registry.h"
#include "features/my_shifts/my_shift_openers.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_pages.h"
#include "features/plan/widgets/plan_sheets.h"
#include "features/quick_actions/quick_action.h"

void registerPlanFeature(FeatureRegistry &registry)
{
    registerPlanPages(registry.pages());
    // The quick action has its own key type, so a PlanKey is built from its station id and month.
    registry.fill(&QuickActionTargets::holdPlan, [](ProviderScope &scope, QuickActionPlanKey key) {
        return holdPlanLoaded(scope, PlanKey(key.stationId, key.month));
    });
    // The day actions of my shifts open the own cell as the roster would, and its history.
    registry.fill(&MyShiftOpeners::openCellEditor, [](QWidget *context, ProviderScope &scope, PlanKey key, CellRef cell) {
        openOwnCell(context, scope, key, cell);
    });
    registry.fill(&MyShiftOpeners::openCellHistory, [](QWidget *context, ProviderScope &scope, PlanKey key, CellRef cell) {
        (void)openCellHistory(context, scope, key, cell);
    });
}
