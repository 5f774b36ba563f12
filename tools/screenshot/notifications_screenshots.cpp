#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "screenshot/notification_centre_replies.h"
#include "screenshot/notification_replies.h"

#include <QCommandLineParser>
#include <QDate>

void registerNotificationsScreenshots(FeatureRegistry &registry)
{
    // The notification settings (--no-email: of an account without an e-mail address) and the bell's count.
    registry.add(QStringLiteral("notification-settings"), ScreenshotStep{ScreenshotStage::Replies, [](ScreenshotRun &run) {
                     serveNotificationReplies(run.app, !run.options.isSet(QStringLiteral("no-email")));
                     return true;
                 }});
    // The centre's list of today, yesterday and earlier; --no-news leaves it empty.
    registry.add(QStringLiteral("notification-centre"), ScreenshotStep{ScreenshotStage::BeforeStart, [](ScreenshotRun &run) {
                     const QDate today = run.options.isSet(QStringLiteral("today"))
                                             ? QDate::fromString(run.options.value(QStringLiteral("today")), Qt::ISODate)
                                             : QDate::currentDate();
                     serveNotificationCentre(run.app, today, run.options.isSet(QStringLiteral("no-news")));
                     return true;
                 }});
}
