#pragma once

// The screenshot tool's parts, by feature: each feature's file
// (<feature>_screenshots.cpp) adds its --open values and the steps of a run
// (screenshot_registry.h). A new feature's pictures are its file, its line
// in CMakeLists.txt and a line here plus its call in registerScreenshots().

class FeatureRegistry;

void registerShellScreenshots(FeatureRegistry &registry);
void registerAuthScreenshots(FeatureRegistry &registry);
void registerOnboardingScreenshots(FeatureRegistry &registry);
void registerPlanScreenshots(FeatureRegistry &registry);
void registerAdminScreenshots(FeatureRegistry &registry);
void registerStationAccountsScreenshots(FeatureRegistry &registry);
void registerAccountTypesScreenshots(FeatureRegistry &registry);
void registerMyShiftsScreenshots(FeatureRegistry &registry);
void registerSwapsScreenshots(FeatureRegistry &registry);
void registerNotificationsScreenshots(FeatureRegistry &registry);
void registerActivityScreenshots(FeatureRegistry &registry);
void registerSettingsScreenshots(FeatureRegistry &registry);
void registerTimeOffScreenshots(FeatureRegistry &registry);
void registerAccountsScreenshots(FeatureRegistry &registry);
void registerMarketScreenshots(FeatureRegistry &registry);
void registerSickScreenshots(FeatureRegistry &registry);
void registerUpdatesScreenshots(FeatureRegistry &registry);

// Every part above. The order is the order of the steps within a stage (the
// server answers with the route registered last).
void registerScreenshots(FeatureRegistry &registry);
