/*
 * Ties the two notification routes to their screens: each lambda builds a new widget from the
 * scope it is given, without a parent, and returns it to the caller.
 */
#include "features/notifications/notification_pages.h"

#include "core/router/route_pages.h"
#include "features/notifications/notification_center_screen.h"
#include "features/notifications/notification_settings_screen.h"

void registerNotificationPages(RoutePages &pages)
{
    pages.set(RouteId::Notifications,
              [](const RoutePage &, ProviderScope &scope) -> QWidget * { return new NotificationCenterScreen(scope); });
    pages.set(RouteId::NotificationSettings,
              [](const RoutePage &, ProviderScope &scope) -> QWidget * { return new NotificationSettingsScreen(scope); });
}
