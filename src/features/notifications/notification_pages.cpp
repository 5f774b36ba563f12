#include "features/notifications/notification_pages.h"

#include "core/router/route_pages.h"
#include "features/notifications/notification_settings_screen.h"

void registerNotificationPages(RoutePages &pages)
{
    pages.set(RouteId::NotificationSettings,
              [](const RoutePage &, ProviderScope &scope) -> QWidget * { return new NotificationSettingsScreen(scope); });
}
