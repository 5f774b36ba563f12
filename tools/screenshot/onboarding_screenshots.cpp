/*
 * Drives the registration and founding forms as a user would, finding the controls by widget name.
 * The verify step fills in and submits the registration form and waits for the code field; the
 * found-org opening clicks whichever founding control can be clicked.
 */
#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "core/router/app_router.h"
#include "support/app_fixture.h"
#include "support/widget_helpers.h"

void registerOnboardingScreenshots(FeatureRegistry &registry)
{
    // The state "verify": registers through the form, which then shows "/verify".
    registry.add(QStringLiteral("verify"), ScreenshotStep{ScreenshotStage::AfterStart, [](ScreenshotRun &run) {
                     // Returns true without doing anything, so runs in another state carry on as
                     // usual and the form is not touched before the app has settled.
                     if (!run.settled || run.state != QStringLiteral("verify"))
                         return true;
                     QWidget *window = run.app.window();
                     // The first field is awaited before typing, because the page has yet to
                     // appear after the change of route. Both password fields get the same text.
                     run.app.router().go(QStringLiteral("/register"));
                     (void)testing_support::waitForWidget(window, QStringLiteral("register-first-name"), 5000);
                     (void)testing_support::typeIntoNamed(window, QStringLiteral("register-first-name"),
                                                          QStringLiteral("Nora"));
                     (void)testing_support::typeIntoNamed(window, QStringLiteral("register-last-name"),
                                                          QStringLiteral("Neu"));
                     (void)testing_support::typeIntoNamed(window, QStringLiteral("register-email"),
                                                          QStringLiteral("nora.neu@klinikum-nord.at"));
                     (void)testing_support::typeIntoNamed(window, QStringLiteral("register-password"),
                                                          QStringLiteral("geheim123"));
                     (void)testing_support::typeIntoNamed(window, QStringLiteral("register-password-repeat"),
                                                          QStringLiteral("geheim123"));
                     (void)testing_support::clickNamed(window, QStringLiteral("register-submit"));
                     (void)testing_support::waitForWidget(window, QStringLiteral("verify-code"), 5000);
                     // The results of the typing, the click and the waits are dropped, so they do
                     // not decide the outcome.
                     return true;
                 }});
    // The founding form on "/onboarding": the toggle on wide windows, the sheet on narrow ones.
    registry.add(QStringLiteral("found-org"), ScreenshotOpening{.open = [](ScreenshotRun &run) {
                     // The sheet's button is tried only when the toggle could not be clicked; the
                     // opening fails when neither could.
                     if (!testing_support::clickNamed(run.app.window(), QStringLiteral("onboarding-found-toggle"))
                         && !testing_support::clickNamed(run.app.window(), QStringLiteral("onboarding-found-sheet")))
                         return false;
                     screenshotSettle(600);
                     return true;
                 }});
}
