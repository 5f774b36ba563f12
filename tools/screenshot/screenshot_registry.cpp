#include "screenshot/screenshot_registry.h"

#include "support/wait.h"

#include <QTextStream>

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
