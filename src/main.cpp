// The application library's entry point, called by the host program once its
// window exists. The command-line arguments arrive but are not used.
//
// The platform's adapters (secure storage, PDF, notifications, ...) are
// registered here rather than by the host: the host links only what it needs
// to map its window, and the stacks behind them load with this library.

#include "app.h"
#include "platform_plugins.h"

#include "core/platform/app_launch.h"
#include "core/platform/platform_registry.h"
#include "core/platform/start_trace.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int velmoranthix_app_main(const AppLaunch *launch)
{
    if (!launch || !launch->window)
        return 1;
    // Lives until exit, like the library, which is never unloaded.
    static PlatformRegistry registry;
    startTrace("library entry");
    registerPlatformPlugins(registry, launch->window);
    startTrace("platform");
    return runApplication(*launch, &registry);
}
