/*
 * Has the router build an ActivityScreen on the given scope for the log route.
 */
#include "features/activity/activity_pages.h"

#include "core/router/route_pages.h"
#include "features/activity/activity_screen.h"

void registerActivityPages(RoutePages &pages)
{
    pages.set(RouteId::Log, [](const RoutePage &, ProviderScope &scope) -> QWidget * { return new ActivityScreen(scope); });
}
