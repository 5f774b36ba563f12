/*
 * Builds the hook's default value, in which each std::function is empty.
 */
#include "features/settings/settings_services.h"

const Provider<SettingsServices> settingsServicesProvider(QStringLiteral("settingsServices"),
                                                          [](Ref &) { return SettingsServices{}; });
