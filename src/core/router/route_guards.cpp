#include "core/router/route_guards.h"

#include "core/session/session_controller.h"

bool buildRouterAdminFlag(Ref &ref)
{
    // The organisation the session picked; its station list is not needed for the flag.
    const auto organization = ref.watch(currentOrganizationProvider);
    return organization && (organization->isOrgAdmin() || organization->isAnyStationAdmin());
}

bool canSeePlanHistoryNow(ProviderScope &scope, qint64 stationId)
{
    return canSeePlanHistory(scope.read(sessionProvider), stationId);
}

const Provider<bool> routerAdminFlagProvider(QStringLiteral("routerAdminFlag"), buildRouterAdminFlag);
