/*
 * Adds the sick openings by name. The preparation needs no name, while openSick() gets run.open
 * and refuses a name it does not know.
 */
#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "screenshot/sick_cards_open.h"

void registerSickScreenshots(FeatureRegistry &registry)
{
    for (const QString &name : sickOpenings()) {
        registry.add(name, ScreenshotOpening{.prepare = [](ScreenshotRun &run) { prepareSickOpening(run.app); },
                                             .open = [](ScreenshotRun &run) { return openSick(run.app, run.open); }});
    }
}
