/*
 * Hands the feature registry a fixed sequence of pairs, each a string key and the function that
 * sets up that feature.
 */
#include "features/feature_list.h"

#include "core/shell/feature_registry.h"

void registerFeatures(FeatureRegistry &registry)
{
    // The function itself is passed, not its result, so no feature code is called directly in this
    // body. Key and function are paired by hand: since the entries share one signature, a swapped
    // pair still compiles.
    registry.registerFeature(QStringLiteral("auth"), registerAuthFeature);
    registry.registerFeature(QStringLiteral("onboarding"), registerOnboardingFeature);
    registry.registerFeature(QStringLiteral("notifications"), registerNotificationsFeature);
    registry.registerFeature(QStringLiteral("plan"), registerPlanFeature);
    registry.registerFeature(QStringLiteral("admin"), registerAdminFeature);
    registry.registerFeature(QStringLiteral("my_shifts"), registerMyShiftsFeature);
    registry.registerFeature(QStringLiteral("settings"), registerSettingsFeature);
    registry.registerFeature(QStringLiteral("activity"), registerActivityFeature);
    registry.registerFeature(QStringLiteral("swaps"), registerSwapsFeature);
    registry.registerFeature(QStringLiteral("market"), registerMarketFeature);
    registry.registerFeature(QStringLiteral("time_off"), registerTimeOffFeature);
    registry.registerFeature(QStringLiteral("accounts"), registerAccountsFeature);
    registry.registerFeature(QStringLiteral("sick"), registerSickFeature);
    registry.registerFeature(QStringLiteral("updates"), registerUpdatesFeature);
    registry.registerFeature(QStringLiteral("quick_actions"), registerQuickActionsFeature);
}
