// The application library's entry point, called by the host program once its
// window exists. The command-line arguments arrive but are not used.
//
// The platform's adapters (secure storage, PDF, notifications, ...) are
// registered here rather than by the host: the host links only what it needs
// to map its window. The keyring and PDF output, like the QR codes and SVG
// drawings, are in data/libapp_stacks.so, loaded after the first frame.

#include "app.h"
#include "platform_plugins.h"

#include "core/platform/app_launch.h"
#include "core/platform/first_frame.h"
#include "core/platform/platform_registry.h"
#include "core/platform/start_trace.h"
#include "core/stacks_loader/stacks_loader.h"

#include <QTimer>
#include <QtGlobal>

namespace {
// Should the window never report its first frame (an expose that does not
// come), what waits for it goes on after this long.
constexpr int kFirstFrameWaitLimitMs = 1000;
} // namespace

extern "C" Q_DECL_EXPORT int velmoranthix_app_main(const AppLaunch *launch)
{
    if (!launch || !launch->window)
        return 1;
    // Lives until exit, like the library, which is never unloaded.
    static PlatformRegistry registry;
    startTrace("library entry");
    setAppStacksDir(QString::fromStdString(launch->moduleDir));
    // The keyring, the session bus and the libraries behind them wait for the first frame.
    if (launch->afterFirstFrame)
        holdUntilFirstFrame();
    registerPlatformPlugins(registry, launch->window);
    startTrace("platform");
    const int result = runApplication(*launch, &registry);
    if (launch->afterFirstFrame) {
        // After the application's own steps (the fonts): the page that the
        // session's restore leads to is then measured once.
        launch->afterFirstFrame([] {
            releaseAfterFirstFrame();
            startTrace("released");
        });
        QTimer::singleShot(kFirstFrameWaitLimitMs, [] { releaseAfterFirstFrame(); });
    }
    return result;
}
