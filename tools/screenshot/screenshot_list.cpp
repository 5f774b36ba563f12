/*
 * Gives the registry a name and a registration function for each feature of the screenshot tool.
 * These functions add the openings and stage steps, which findScreenshotOpening() and
 * runScreenshotStage() read back in the order of the registry's entries.
 */
#include "screenshot/screenshot_list.h"

#include "core/shell/feature_registry.h"

// The order can matter for openings too: of two equal names, or two names ending in ':' that fit
// the same value, findScreenshotOpening() takes the first it meets, while of two empty names the
// last one wins.
void registerScreenshots(FeatureRegistry &registry)
{
    registry.registerFeature(QStringLiteral("shell"), registerShellScreenshots);
    registry.registerFeature(QStringLiteral("auth"), registerAuthScreenshots);
    registry.registerFeature(QStringLiteral("onboarding"), registerOnboardingScreenshots);
    registry.registerFeature(QStringLiteral("plan"), registerPlanScreenshots);
    registry.registerFeature(QStringLiteral("admin"), registerAdminScreenshots);
    registry.registerFeature(QStringLiteral("my_shifts"), registerMyShiftsScreenshots);
    registry.registerFeature(QStringLiteral("swaps"), registerSwapsScreenshots);
    registry.registerFeature(QStringLiteral("notifications"), registerNotificationsScreenshots);
    registry.registerFeature(QStringLiteral("activity"), registerActivityScreenshots);
    registry.registerFeature(QStringLiteral("settings"), registerSettingsScreenshots);
    registry.registerFeature(QStringLiteral("time_off"), registerTimeOffScreenshots);
    registry.registerFeature(QStringLiteral("accounts"), registerAccountsScreenshots);
    registry.registerFeature(QStringLiteral("market"), registerMarketScreenshots);
    registry.registerFeature(QStringLiteral("sick"), registerSickScreenshots);
    registry.registerFeature(QStringLiteral("updates"), registerUpdatesScreenshots);
    registry.registerFeature(QStringLiteral("station_accounts"), registerStationAccountsScreenshots);
    registry.registerFeature(QStringLiteral("account_types"), registerAccountTypesScreenshots);
}
