/*
 * Registers the swap pictures' server replies and wizard openings under the names they are asked
 * for. The two steps act on the replies alone, while each wizard opening pairs a prepare with an
 * open function.
 */
#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "screenshot/swap_replies.h"
#include "screenshot/swap_wizard_open.h"

#include "core/models/json_utils.h"
#include "support/app_fixture.h"

void registerSwapsScreenshots(FeatureRegistry &registry)
{
    // No swap requests: the Forum and administration badges stay empty.
    registry.add(QStringLiteral("no-swaps"), ScreenshotStep{ScreenshotStage::Replies, [](ScreenshotRun &run) {
                     run.app.server().on("GET", QStringLiteral("/api/me/swaps"), HttpTestServer::Reply::json(Json::array()));
                     return true;
                 }});
    // The swap requests, only on the swap pages so the other pictures keep their badges.
    registry.add(QStringLiteral("swaps"), ScreenshotStep{ScreenshotStage::BeforeStart, [](ScreenshotRun &run) {
                     // On other pages nothing is served, and the step still returns true.
                     if (run.location.startsWith(QStringLiteral("/my-shifts")))
                         serveSwapReplies(run.app, run.state);
                     return true;
                 }});
    // One pair of functions serves all the names. The lambdas capture nothing; the step to reach
    // comes from run.open at run time.
    for (const QString &name : swapWizardOpenings()) {
        registry.add(name, ScreenshotOpening{.prepare = [](ScreenshotRun &run) { prepareSwapWizardOpening(run.app); },
                                             .open = [](ScreenshotRun &run) {
                                                 return openSwapWizardStep(run.app, run.open);
                                             }});
    }
}
