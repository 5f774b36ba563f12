/*
 * Adds the activity log's three entries to the registry: a step that serves the log's replies, a
 * step that turns the log page to the month of those replies, and an opening that shows one
 * change. The opening reports a missing change by returning false.
 */
#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "screenshot/activity_log_replies.h"

#include "support/app_fixture.h"

void registerActivityScreenshots(FeatureRegistry &registry)
{
    registry.add(QStringLiteral("log"), ScreenshotStep{ScreenshotStage::Replies, [](ScreenshotRun &run) {
                     serveActivityLogReplies(run.app);
                     return true;
                 }});
    // The log ("/log") shows the month of its replies.
    registry.add(QStringLiteral("log-month"), ScreenshotStep{ScreenshotStage::AtLocation, [](ScreenshotRun &run) {
                     // Elsewhere, or before the page has settled, the month stays as it is, and
                     // the step still returns true.
                     if (run.settled && run.app.location() == QStringLiteral("/log"))
                         showActivityLogMonth(run.app);
                     return true;
                 }});
    registry.add(QStringLiteral("log-change"), ScreenshotOpening{.open = [](ScreenshotRun &run) {
                                                                     if (!openActivityLogChange(run.app))
                                                                         return false;
                                                                     // Gives the opened dialog or sheet time to finish
                                                                     // before the picture.
                                                                     screenshotSettle(600);
                                                                     return true;
                                                                 },
                                                                 .failure = QStringLiteral("Keine Änderung zum Öffnen gefunden.")});
}
