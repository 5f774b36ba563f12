#pragma once

// The rights the router asks about: the admin flag that the redirect and the
// shell follow, and who may open a station's plan history.

#include "core/state/provider.h"

#include <QtGlobal>

// isOrgAdmin or isStationAdminAnywhere of the current session; false without one.
// Only a change of the flag itself reaches its watchers.
[[nodiscard]] bool buildRouterAdminFlag(Ref &ref);
extern const Provider<bool> routerAdminFlagProvider;

// Read, not watched: the history guard of the router.
[[nodiscard]] bool canSeePlanHistoryNow(ProviderScope &scope, qint64 stationId);
