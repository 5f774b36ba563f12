#include "features/plan/plan_pages.h"

#include "core/router/route_pages.h"
#include "features/plan/plan_screen.h"

void registerPlanPages(RoutePages &pages)
{
    pages.set(RouteId::Plan, [](const RoutePage &, ProviderScope &scope) -> QWidget * { return new PlanScreen(scope); });
}
