/*
 * Forwards the address to Qt and returns its answer unchanged.
 */
#include "core/platform/linux/desktop_link_launcher.h"

#include <QDesktopServices>

bool DesktopLinkLauncher::openExternally(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
