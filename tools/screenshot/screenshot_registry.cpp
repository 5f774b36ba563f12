/*
 * Turns the registered entries into a run: one walk picks the opening for an --open value, another
 * runs the steps of a given stage. The settle functions give the page its time, first by watching
 * the loading widgets and then by comparing grabbed images.
 */
#include "screenshot/screenshot_registry.h"

#include "core/widgets/skeletons.h"
#include "core/widgets/state_views.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QImage>
#include <QTextStream>
#include <QWidget>

#include <algorithm>

// An exact name ends the search at once, so it beats a family or the fallback wherever it stands.
// "accounts-person:101" has no entry of its own and ends up at "accounts-person:", while
// "accounts-person" without the colon does not fit that family and goes to the empty name.
const FeatureEntry<ScreenshotOpening> *findScreenshotOpening(const FeatureRegistry &registry, const QString &open)
{
    if (open.isEmpty())
        return nullptr;
    const FeatureEntry<ScreenshotOpening> *fallback = nullptr;
    const FeatureEntry<ScreenshotOpening> *family = nullptr;
    for (const FeatureEntry<ScreenshotOpening> &opening : registry.entries<ScreenshotOpening>()) {
        if (opening.name == open)
            return &opening;
        if (opening.name.isEmpty())
            fallback = &opening;
        else if (opening.name.endsWith(QLatin1Char(':')) && open.startsWith(opening.name) && !family)
            family = &opening;
    }
    return family ? family : fallback;
}

// The first step that returns false stops the walk, so later steps of the stage do not run. A
// stage without steps succeeds.
bool runScreenshotStage(const FeatureRegistry &registry, ScreenshotStage stage, ScreenshotRun &run)
{
    for (const FeatureEntry<ScreenshotStep> &step : registry.entries<ScreenshotStep>()) {
        if (step.value.stage == stage && !step.value.run(run))
            return false;
    }
    return true;
}

QTextStream &screenshotErrors()
{
    static QTextStream stream(stderr);
    return stream;
}

void screenshotSettle(int milliseconds)
{
    (void)testing_support::waitUntil([] { return false; }, milliseconds);
}

bool screenshotSettleWindow(QWidget *window, int timeoutMs)
{
    // A loading view may show nothing at first, before its placeholders.
    const auto loading = [window] {
        // Looked up afresh on each check, because a page may replace its widgets while it loads.
        const QList<SkeletonPulse *> pulses = window->findChildren<SkeletonPulse *>();
        const QList<AsyncValueViewBase *> views = window->findChildren<AsyncValueViewBase *>();
        return std::any_of(pulses.cbegin(), pulses.cend(), [](const SkeletonPulse *pulse) { return pulse->isVisible(); })
            || std::any_of(views.cbegin(), views.cend(), [](const AsyncValueViewBase *view) {
                   return view->isVisible()
                       && (view->shown() == AsyncValueViewBase::Shown::Nothing
                           || view->shown() == AsyncValueViewBase::Shown::Loading);
               });
    };
    if (!testing_support::waitUntil([&] { return !loading(); }, timeoutMs))
        return false;
    // A page that keeps moving (a download's bar, a pulse) gets a few seconds, not the whole wait.
    QElapsedTimer clock;
    clock.start();
    QImage before = window->grab().toImage();
    while (clock.elapsed() < 5000) {
        screenshotSettle(200);
        QImage now = window->grab().toImage();
        // Two equal images are not enough: a view that shows nothing yet also holds still, so
        // loading is asked again.
        if (now == before && !loading())
            return true;
        before = std::move(now);
    }
    return false;
}
