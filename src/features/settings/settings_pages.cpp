/*
 * Binds three routes to functions that build their screens. Each function ignores the route data,
 * passes on the scope and returns a new widget without a parent, so placing it is up to the
 * caller.
 */
#include "features/settings/settings_pages.h"

#include "core/router/route_pages.h"
#include "features/settings/app_settings_screen.h"
#include "features/settings/server_settings.h"
#include "features/settings/settings_screen.h"

void registerSettingsPages(RoutePages &pages)
{
    pages.set(RouteId::Settings, [](const RoutePage &, ProviderScope &scope) -> QWidget * {
        return new SettingsScreen(scope);
    });
    pages.set(RouteId::AppSettings, [](const RoutePage &, ProviderScope &scope) -> QWidget * {
        return new AppSettingsScreen(scope);
    });
    pages.set(RouteId::Server, [](const RoutePage &, ProviderScope &scope) -> QWidget * {
        return new ServerSettingsScreen(scope);
    });
}
