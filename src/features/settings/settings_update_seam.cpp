#include "features/settings/settings_update_seam.h"

// No update controller yet: no tiles, the version of this build.
bool settingsShowsUpdateTiles(ProviderScope &)
{
    return false;
}

// Unknown until the installed application is read.
std::optional<QString> installedVersionText(ProviderScope &)
{
    return std::nullopt;
}

// None while the tiles are not shown.
QList<QWidget *> settingsUpdateTiles(ProviderScope &, QWidget *)
{
    return {};
}
