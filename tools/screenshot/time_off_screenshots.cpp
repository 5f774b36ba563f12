/*
 * Registers the member's time off replies and two families of openings, the request sheets and the
 * cell editor. Both families follow one pattern: prepare sets up the replies, and open gets the
 * registered name through run.open.
 */
#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "screenshot/my_time_off_replies.h"
#include "screenshot/time_off_cell_open.h"
#include "screenshot/time_off_open.h"

void registerTimeOffScreenshots(FeatureRegistry &registry)
{
    // The member's own requests.
    registry.add(QStringLiteral("my-time-off"), ScreenshotStep{ScreenshotStage::BeforeStart, [](ScreenshotRun &run) {
                     // Served only under this path; elsewhere the step changes nothing and returns
                     // true.
                     if (run.location.startsWith(QStringLiteral("/accounts/time-off")))
                         serveMyTimeOffReplies(run.app);
                     return true;
                 }});
    for (const QString &name : timeOffOpenings()) {
        registry.add(name, ScreenshotOpening{.prepare = [](ScreenshotRun &run) { prepareTimeOffOpening(run.app); },
                                             .open = [](ScreenshotRun &run) { return openTimeOff(run.app, run.open); }});
    }
    // Apart from the sheets above because these openings show a colleague's request, with replies
    // of their own.
    for (const QString &name : timeOffCellOpenings()) {
        registry.add(name, ScreenshotOpening{.prepare = [](ScreenshotRun &run) { prepareTimeOffCellOpening(run.app); },
                                             .open = [](ScreenshotRun &run) { return openTimeOffCell(run.app, run.open); }});
    }
}
