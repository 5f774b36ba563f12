/*
 * Hooks the update widgets into the shell and the settings page without either including them. The
 * registry receives factories, so a banner or a set of tiles is built when its slot is called,
 * with the scope and parent given then.
 */
#include "features/feature_list.h"

#include "core/shell/feature_registry.h"
#include "core/shell/shell_services.h"
#include "core/updates/update_controller.h"
#include "features/settings/settings_services.h"
#include "features/updates/update_banner.h"
#include "features/updates/update_tiles.h"

void registerUpdatesFeature(FeatureRegistry &registry)
{
    registry.fill(&ShellServices::updateBanner, [](ProviderScope &scope, bool wide, QWidget *parent) -> QWidget * {
        return new UpdateBanner(scope, wide, parent);
    });
    registry.fill(&SettingsServices::updateTiles,
                  [](ProviderScope &scope, QWidget *parent) { return updateSettingsTiles(scope, parent); });
    // The update controller, observed through its fixed "supported" flag only.
    registry.keepAlive(QStringLiteral("updates"), updateSupportedProvider);
}
