/*
 * Registers the market with the screenshot tool: the replies are set up before the start and only
 * for locations beginning with /market, and each opening name leads to openMarketView, which gets
 * the chosen one from run.open.
 */
#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "screenshot/market_replies.h"

void registerMarketScreenshots(FeatureRegistry &registry)
{
    registry.add(QStringLiteral("market"), ScreenshotStep{ScreenshotStage::BeforeStart, [](ScreenshotRun &run) {
                     if (run.location.startsWith(QStringLiteral("/market")))
                         serveMarketReplies(run.app, run.state);
                     return true;
                 }});
    for (const QString &name : marketOpenings()) {
        registry.add(name, ScreenshotOpening{.open = [](ScreenshotRun &run) { return openMarketView(run.app, run.open); }});
    }
}
