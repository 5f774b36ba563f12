#pragma once

// The one place that names every feature: the entries the application
// walks at start. Each entry is defined in its feature's folder
// (<feature>_feature.cpp) and adds what that feature gives the others (see
// core/shell/feature_registry.h). A new feature is its folder, its
// add_subdirectory() line and one line here plus its call in
// registerFeatures().

class FeatureRegistry;

void registerAuthFeature(FeatureRegistry &registry);
void registerOnboardingFeature(FeatureRegistry &registry);
void registerNotificationsFeature(FeatureRegistry &registry);
void registerPlanFeature(FeatureRegistry &registry);
void registerAdminFeature(FeatureRegistry &registry);
void registerMyShiftsFeature(FeatureRegistry &registry);
void registerSettingsFeature(FeatureRegistry &registry);
void registerActivityFeature(FeatureRegistry &registry);
void registerSwapsFeature(FeatureRegistry &registry);
void registerMarketFeature(FeatureRegistry &registry);
void registerTimeOffFeature(FeatureRegistry &registry);
void registerAccountsFeature(FeatureRegistry &registry);
void registerSickFeature(FeatureRegistry &registry);
void registerUpdatesFeature(FeatureRegistry &registry);
void registerQuickActionsFeature(FeatureRegistry &registry);

// Runs every entry above into the registry. The order is the order in which
// the root starts the services the features keep alive.
void registerFeatures(FeatureRegistry &registry);
