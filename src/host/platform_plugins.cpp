#include "host/platform_plugins.h"

#include "core/platform/incoming_links.h"
#include "core/platform/linux/desktop_link_launcher.h"
#include "core/platform/linux/keychain_secure_storage.h"
#include "core/platform/linux/qt_pdf_documents.h"
#include "core/platform/platform_registry.h"

void registerPlatformPlugins(PlatformRegistry &registry)
{
    // The order the application expects: links, file dialogs, the two
    // Bluetooth plug-ins, secure storage, PDF output, the link launcher.
    // File dialogs are Qt's own on Linux, and there is no Bluetooth plug-in
    // to register.
    registry.add<IncomingLinkSource>(std::make_shared<EmptyIncomingLinkSource>());
    registry.add<SecureStorage>(std::make_shared<KeychainSecureStorage>());
    registry.add<PdfDocuments>(std::make_shared<QtPdfDocuments>());
    registry.add<LinkLauncher>(std::make_shared<DesktopLinkLauncher>());
}
