/*
 * Connects time off to the rest of the app: its pages, two quick actions and the opener behind the
 * request buttons of plan cells. Registration only stores functions; the forms open later, when
 * one of them is called with a widget and a scope.
 */
#include "features/feature_list.h"

#include "core/shell/feature_registry.h"
#include "core/shell/shell_services.h"
#include "core/widgets/widget_tasks.h"
#include "features/quick_actions/quick_action.h"
#include "features/time_off/time_off_cell_section.h"
#include "features/time_off/time_off_pages.h"
#include "features/time_off/time_off_providers.h"
#include "features/time_off/time_off_request_form.h"

#include <QPointer>

void registerTimeOffFeature(FeatureRegistry &registry)
{
    registerTimeOffPages(registry.pages());
    // Quick actions have a key type of their own, so station and month are repacked into a
    // PlanKey, user and day into a CellRef.
    registry.fill(&QuickActionTargets::openVacationRequest,
                  [](QWidget *context, ProviderScope &scope, QuickActionPlanKey key, qint64 user, QDate day) {
                      return openVacationRequest(context, scope, PlanKey(key.stationId, key.month), CellRef(user, day));
                  });
    registry.fill(&QuickActionTargets::openTimeOffRequest,
                  [](QWidget *context, ProviderScope &scope, QuickActionPlanKey key, qint64 user, QDate day) {
                      return openTimeOffRequest(context, scope, PlanKey(key.stationId, key.month), CellRef(user, day));
                  });
    // The cell sections' request buttons open the form, a screen of this library.
    registry.addScopeSetup([](ProviderScope &appScope, const FeatureRegistry &) {
        // Replaces the provider's value for the app scope, so that the cell section can start the
        // form without depending on it.
        appScope.overrideWith(timeOffRequestOpenerProvider, [](Ref &) -> TimeOffRequestOpener {
            return [](QWidget *context, ProviderScope &scope, PlanKey key, CellRef cell, TimeOffCellOption option) {
                // The opener returns void, so the coroutine is handed to runReported. Widget and
                // scope are captured as QPointers and checked before use, because either may be
                // gone when the body runs; the rest is copied.
                runReported(context, [context = QPointer<QWidget>(context), scope = QPointer<ProviderScope>(&scope), key,
                                      cell, option]() -> QCoro::Task<void> {
                    if (context && scope)
                        co_await openTimeOffRequest(context, *scope, key, cell, option);
                });
            };
        });
    });
}
