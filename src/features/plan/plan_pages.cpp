/*
 * Maps the plan's two routes to factories that create a new screen on each call.
 */
#include "features/plan/plan_pages.h"

#include "core/router/route_pages.h"
#include "features/plan/history/plan_history_screen.h"
#include "features/plan/plan_screen.h"

void registerPlanPages(RoutePages &pages)
{
    pages.set(RouteId::Plan, [](const RoutePage &, ProviderScope &scope) -> QWidget * { return new PlanScreen(scope); });
    pages.set(RouteId::PlanHistory, [](const RoutePage &page, ProviderScope &scope) -> QWidget * {
        // The history route must carry station id, year and month; all three form the key.
        return new PlanHistoryScreen(scope, PlanKey(*page.stationId, YearMonth(*page.year, *page.month)));
    });
}
