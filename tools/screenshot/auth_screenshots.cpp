#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "core/auth/server_profiles.h"
#include "core/state/provider.h"
#include "features/auth/server_switcher.h"
#include "support/app_fixture.h"
#include "support/widget_helpers.h"

#include <QCommandLineParser>

void registerAuthScreenshots(FeatureRegistry &registry)
{
    // The states "servers", "servers-add" and "servers-insecure": the switcher over the sign-in page.
    registry.add(QStringLiteral("server-switcher"), ScreenshotStep{ScreenshotStage::AfterStart, [](ScreenshotRun &run) {
                     if (!run.state.startsWith(QStringLiteral("servers")))
                         return true;
                     // A second server remembered by its own name; it does not answer from here.
                     run.app.scope()
                         .controller(serverProfilesProvider)
                         .rename(QStringLiteral("https://dienstplan.klinikum-sued.example/api"),
                                 QStringLiteral("Klinikum Süd"));
                     // "servers-insecure": one remembered from before on plain http, shown with the reason.
                     if (run.state == QStringLiteral("servers-insecure"))
                         run.app.scope()
                             .controller(serverProfilesProvider)
                             .rename(QStringLiteral("http://dienstplan.lkh-west.example/api"), QStringLiteral("LKH West"));
                     // Over the sign-in page, or on the page given (e.g. the server page "/server").
                     if (!run.options.isSet(QStringLiteral("location")))
                         showServerSwitcher(run.app.window(), run.app.scope());
                     if (run.state == QStringLiteral("servers-add")) {
                         (void)testing_support::clickText(run.app.window(), QStringLiteral("Anderen Server hinzufügen"));
                         (void)testing_support::typeIntoNamed(run.app.window(), QStringLiteral("serverAddressField"),
                                                              QStringLiteral("https://dienstplan.lkh-nord.example/api"));
                     }
                     screenshotSettle(1500);
                     return true;
                 }});
}
