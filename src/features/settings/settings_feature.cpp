/*
 * Hooks the settings into the app by registering their pages and serving SettingsServices through
 * its provider.
 */
#include "features/feature_list.h"

#include "core/shell/feature_registry.h"
#include "features/settings/settings_pages.h"
#include "features/settings/settings_services.h"

void registerSettingsFeature(FeatureRegistry &registry)
{
    registerSettingsPages(registry.pages());
    registry.serve<SettingsServices>(settingsServicesProvider);
}
