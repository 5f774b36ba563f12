// The application library's entry point, called by the host program once its
// window exists. The command-line arguments arrive but are not used.

#include "app.h"

#include "core/platform/app_launch.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int velmoranthix_app_main(const AppLaunch *launch)
{
    if (!launch)
        return 1;
    return runApplication(*launch);
}
