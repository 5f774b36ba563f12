#include "core/router/route_guards.h"

#include "core/auth/auth_controller.h"

namespace {

// The membership the session would pick: the first active one.
const MeOrganization *firstActiveMembership(const std::optional<MeDto> &me)
{
    if (!me)
        return nullptr;
    for (const MeOrganization &organization : me->organizations) {
        if (organization.status == MembershipStatus::Active)
            return &organization;
    }
    return nullptr;
}

} // namespace

bool buildRouterAdminFlag(Ref &ref)
{
    const auto me = ref.watch(meProvider);
    const MeOrganization *organization = firstActiveMembership(me);
    return organization && (organization->isOrgAdmin() || organization->isAnyStationAdmin());
}

bool canSeePlanHistoryNow(ProviderScope &scope, qint64 stationId)
{
    const auto me = scope.read(meProvider);
    const MeOrganization *organization = firstActiveMembership(me);
    if (!organization)
        return false;
    if (organization->isOrgAdmin())
        return true;
    const StationRoleRef *station = organization->stationById(stationId);
    return station && station->role == StationRole::StationAdmin;
}
