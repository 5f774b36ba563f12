#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "support/app_fixture.h"

#include <QMetaObject>
#include <QWidget>

namespace {

// Clicks the visible control of that name; its popup lies under it in the picture.
bool openShellControl(ScreenshotRun &run, const QString &name)
{
    QWidget *control = nullptr;
    for (QWidget *widget : run.app.window()->findChildren<QWidget *>(name)) {
        if (widget->isVisible())
            control = widget;
    }
    if (!control)
        return false;
    run.popupOpener = control;
    QMetaObject::invokeMethod(control, "click");
    screenshotSettle(400);
    return true;
}

} // namespace

void registerShellScreenshots(FeatureRegistry &registry)
{
    registry.add(QStringLiteral("station-menu"), ScreenshotOpening{.open = [](ScreenshotRun &run) {
                     return openShellControl(run, QStringLiteral("station-switcher"));
                 }});
    // The panel of the user badge, also for any value no other opening takes.
    registry.add(QStringLiteral("account-panel"), ScreenshotOpening{.open = [](ScreenshotRun &run) {
                     return openShellControl(run, QStringLiteral("user-badge"));
                 }});
    registry.add(QString(), ScreenshotOpening{.open = [](ScreenshotRun &run) {
                     return openShellControl(run, QStringLiteral("user-badge"));
                 }});
}
