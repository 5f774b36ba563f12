#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "screenshot/account_replies.h"

void registerAccountsScreenshots(FeatureRegistry &registry)
{
    // The member's accounts and an account's page.
    registry.add(QStringLiteral("accounts"), ScreenshotStep{ScreenshotStage::BeforeStart, [](ScreenshotRun &run) {
                     if (run.location == QStringLiteral("/accounts")
                         || run.location.startsWith(QStringLiteral("/accounts/entries/")))
                         serveAccountReplies(run.app);
                     return true;
                 }});
}
