/*
 * Answers each question from the scope it is handed, out of the update state or the settings hook,
 * and keeps nothing between calls.
 */
#include "features/settings/settings_update_seam.h"

#include "core/updates/update_controller.h"
#include "features/settings/settings_services.h"

bool settingsShowsUpdateTiles(ProviderScope &scope)
{
    return scope.read(updateControllerProvider).supported;
}

std::optional<QString> installedVersionText(ProviderScope &scope)
{
    const UpdateState &state = scope.read(updateControllerProvider);
    if (!state.installed)
        return std::nullopt;
    return state.installed->version.displayWithBuild();
}

QList<QWidget *> settingsUpdateTiles(ProviderScope &scope, QWidget *parent)
{
    const SettingsServices services = scope.read(settingsServicesProvider);
    // Calling an empty std::function throws, so an unfilled hook gives an empty list.
    return services.updateTiles ? services.updateTiles(scope, parent) : QList<QWidget *>{};
}
