#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "screenshot/update_states.h"

void registerUpdatesScreenshots(FeatureRegistry &registry)
{
    // --update PHASE itself is an option of the tool (main.cpp).
    for (const QString &name : updateOpenings()) {
        registry.add(name, ScreenshotOpening{.open = [](ScreenshotRun &run) { return openUpdateView(run.app, run.open); }});
    }
}
