#include "host/platform_plugins.h"

#include "core/platform/incoming_links.h"
#include "core/platform/platform_registry.h"

void registerPlatformPlugins(PlatformRegistry &registry)
{
    registry.add<IncomingLinkSource>(std::make_shared<EmptyIncomingLinkSource>());
}
