/*
 * Registers one opening for each settings name. They share the same two callbacks, which read the
 * chosen name from run.open instead of capturing it.
 */
#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "screenshot/settings_open.h"

void registerSettingsScreenshots(FeatureRegistry &registry)
{
    for (const QString &name : settingsOpenings()) {
        registry.add(name, ScreenshotOpening{.prepare = [](ScreenshotRun &run) { prepareSettingsOpening(run.app, run.open); },
                                             .open = [](ScreenshotRun &run) { return openSettingsPart(run.app, run.open); }});
    }
}
