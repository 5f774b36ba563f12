#pragma once

// Hands an address to the system, which opens it in an external application
// (the default browser for web addresses, the dialler for "tel:").

#include <QUrl>

class LinkLauncher {
public:
    static constexpr auto kPlatformKey = "link-launcher";
    virtual ~LinkLauncher() = default;

    // True when an application took the address; never opens it inside the program.
    [[nodiscard]] virtual bool openExternally(const QUrl &url) = 0;
};
