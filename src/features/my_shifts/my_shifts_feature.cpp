/*
 * Hooks the own-shift pages and values into the application's registry. Pages and the openers'
 * provider are registered directly, while the quick actions get functions that read the session
 * and the shown month from the scope at each call. Nothing is read during registration itself, so
 * a later login or change of month needs no new registration.
 */
#include "features/feature_list.h"

#include "core/home_widget/home_widget_sync.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "core/shell/feature_registry.h"
#include "features/my_shifts/my_shift_openers.h"
#include "features/my_shifts/my_shifts_pages.h"
#include "features/quick_actions/quick_action.h"

void registerMyShiftsFeature(FeatureRegistry &registry)
{
    registerMyShiftsPages(registry.pages());
    registry.serve<MyShiftOpeners>(myShiftOpenersProvider);
    // The quick actions start from the session and the month my shifts show.
    registry.fill(&QuickActionTargets::session, [](ProviderScope &scope) -> std::optional<QuickActionSessionView> {
        const std::optional<Session> session = scope.read(sessionProvider);
        if (!session)
            return std::nullopt;
        QuickActionSessionView view;
        view.userId = session->user.id;
        // The flag tells whether the member has a role at the selected station. The organization's
        // stations below are entered with true throughout. Without a station, selected keeps its
        // default.
        if (session->station)
            view.selected = QuickActionStationChoice{session->station->id, session->station->role.has_value()};
        if (session->organization) {
            for (const StationRoleRef &station : session->organization->stations)
                view.available.append(QuickActionStationChoice{station.stationId, true});
        }
        return view;
    });
    registry.fill(&QuickActionTargets::myShiftsMonth,
                  [](ProviderScope &scope) -> YearMonth { return scope.read(myShiftsMonthProvider); });
    // The home-screen widget shows the member's own shifts.
    registry.keepAlive(QStringLiteral("home-widget"), homeWidgetSyncHandlerProvider);
}
