/*
 * Adds two steps for the pictures of the account pages. The first installs the sample replies
 * before the start, the second holds the picture back until no loading placeholder is visible. At
 * other locations both return true without doing anything.
 */
#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "core/widgets/skeletons.h"
#include "screenshot/account_replies.h"
#include "support/app_fixture.h"
#include "support/wait.h"

#include <QWidget>

namespace {

// The slash at the end of the prefix matters: "/accounts/entries/2" matches, "/accounts/entries"
// does not.
bool atAccounts(const QString &location)
{
    return location == QStringLiteral("/accounts") || location.startsWith(QStringLiteral("/accounts/entries/"));
}

} // namespace

void registerAccountsScreenshots(FeatureRegistry &registry)
{
    // The member's accounts and an account's page.
    registry.add(QStringLiteral("accounts"), ScreenshotStep{ScreenshotStage::BeforeStart, [](ScreenshotRun &run) {
                     if (atAccounts(run.location))
                         serveAccountReplies(run.app);
                     return true;
                 }});
    // The bookings come after the balances: the picture waits for them.
    registry.add(QStringLiteral("accounts-bookings"), ScreenshotStep{ScreenshotStage::AtLocation, [](ScreenshotRun &run) {
                     if (!run.settled || !atAccounts(run.location))
                         return true;
                     // The result of the wait is dropped on purpose: after 5 seconds the step goes
                     // on and still succeeds. Placeholders that exist but are hidden do not hold
                     // it up.
                     QWidget *window = run.app.window();
                     (void)testing_support::waitUntil(
                         [window] {
                             for (const SkeletonRows *rows : window->findChildren<SkeletonRows *>()) {
                                 if (rows->isVisible())
                                     return false;
                             }
                             return true;
                         },
                         5000);
                     screenshotSettle(300);
                     return true;
                 }});
}
