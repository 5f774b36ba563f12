/*
 * Fills one slot of the quick actions and one of the shift openers with the same call, so both
 * ways in lead to the same sick-report screen.
 */
#include "features/feature_list.h"

#include "core/shell/feature_registry.h"
#include "features/my_shifts/my_shift_openers.h"
#include "features/quick_actions/quick_action.h"
#include "features/sick/sick_report_screen.h"

void registerSickFeature(FeatureRegistry &registry)
{
    registry.fill(&QuickActionTargets::openSickReport, [](QWidget *context, ProviderScope &scope) -> QCoro::Task<void> {
        openSickReport(context, scope);
        // This slot wants a task, so the lambda is a coroutine that ends once the call has
        // returned.
        co_return;
    });
    registry.fill(&MyShiftOpeners::openSickReport,
                  [](QWidget *context, ProviderScope &scope) { openSickReport(context, scope); });
}
