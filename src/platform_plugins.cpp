#include "platform_plugins.h"

#include "core/platform/app_lifecycle.h"
#include "core/platform/home_widget_adapter.h"
#include "core/platform/incoming_links.h"
#include "core/platform/linux/freedesktop_notifications.h"
#include "core/platform/linux/desktop_link_launcher.h"
#include "core/platform/linux/window_app_lifecycle.h"
#include "core/platform/pdf_documents.h"
#include "core/platform/platform_registry.h"
#include "core/platform/secure_storage.h"
#include "core/stacks_loader/stacks_loader.h"

void registerPlatformPlugins(PlatformRegistry &registry, QWidget *mainWindow)
{
    // The order the application expects: links, file dialogs, the two
    // Bluetooth plug-ins, secure storage, PDF output, the link launcher.
    // File dialogs are Qt's own on Linux, and there is no Bluetooth plug-in
    // to register.
    registry.add<IncomingLinkSource>(std::make_shared<EmptyIncomingLinkSource>());
    // The keyring and PDF output are in the library loaded after the first frame.
    registry.add<SecureStorage>(makeLateSecureStorage());
    registry.add<PdfDocuments>(makeLatePdfDocuments());
    registry.add<LinkLauncher>(std::make_shared<DesktopLinkLauncher>());
    // Notifications go to the desktop's service on the session bus, connected
    // when the first one is due, not at start; without a bus the
    // initialisation fails and nothing shows. The switch-off marker keeps the
    // program off the bus altogether.
    if (!systemServicesSwitchedOff())
        registry.add<SystemNotificationService>(std::make_shared<FreedesktopNotificationService>());
    registry.add<AppLifecycle>(std::make_shared<WindowAppLifecycle>(mainWindow));
    // No home-screen widget on this desktop: the disabled bridge, so nothing
    // is loaded or stored for one.
    registry.add<HomeWidgetAdapter>(std::make_shared<UnsupportedHomeWidgetAdapter>());
}
