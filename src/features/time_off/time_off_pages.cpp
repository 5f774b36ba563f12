/*
 * Binds the MyTimeOff route to a new MyTimeOffScreen, handing over the page's request id and
 * account type.
 */
#include "features/time_off/time_off_pages.h"

#include "core/router/route_pages.h"
#include "features/time_off/my_time_off_screen.h"

void registerTimeOffPages(RoutePages &pages)
{
    pages.set(RouteId::MyTimeOff, [](const RoutePage &page, ProviderScope &scope) -> QWidget * {
        return new MyTimeOffScreen(scope, page.requestId, page.accountTypeId);
    });
}
