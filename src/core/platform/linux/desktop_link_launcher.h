#pragma once

#include "core/platform/link_launcher.h"

// QDesktopServices, which asks the desktop's URL handlers (xdg-open).
class DesktopLinkLauncher final : public LinkLauncher {
public:
    bool openExternally(const QUrl &url) override;
};
