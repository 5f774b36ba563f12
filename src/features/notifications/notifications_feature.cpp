/*
 * Plugs the notifications into the app's registry: their pages, the unread count for the shell,
 * the target that opens one notification by its id, and the services that are kept alive.
 */
#include "features/feature_list.h"

#include "core/notifications/notification_poller.h"
#include "core/notifications/system_notifier.h"
#include "core/join/deep_link_handler.h"
#include "core/shell/feature_registry.h"
#include "core/shell/shell_services.h"
#include "features/notifications/notification_navigation.h"
#include "features/notifications/notification_pages.h"

void registerNotificationsFeature(FeatureRegistry &registry)
{
    registerNotificationPages(registry.pages());
    // Watched rather than read once, so the shell's number follows the provider when it changes.
    registry.fill(&ShellServices::unreadNotifications, [](Ref &ref) { return ref.watch(unreadNotificationsProvider); });
    registry.fill(&DeepLinkTargets::openNotificationById,
                  [](Ref ref, qint64 id) { runNotificationOpening(openNotificationById(std::move(ref), id)); });
    // The poller, the tap handler of system notifications and the push hook (none on this platform).
    registry.keepAlive(QStringLiteral("notification-poller"), notificationPollerProvider);
    // Each kept-alive provider is registered under its own key.
    registry.keepAlive(QStringLiteral("notification-taps"), systemNotificationTapHandlerProvider);
    registry.keepAlive(QStringLiteral("push"), iosPushProvider);
}
