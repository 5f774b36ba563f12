#include "core/shell/shell_session.h"

#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"

namespace {

const MeOrganization *firstActiveMembership(const MeDto &me)
{
    for (const MeOrganization &organization : me.organizations) {
        if (organization.status == MembershipStatus::Active)
            return &organization;
    }
    return nullptr;
}

} // namespace

QString stationRoleLabelFor(StationRole role, std::optional<Gender> gender)
{
    if (role != StationRole::StationAdmin && gender == Gender::Female)
        return QStringLiteral("Mitarbeiterin");
    return enumLabel(role);
}

QString sessionRoleLabel(std::optional<StationRole> currentStationRole, bool isOrgAdmin,
                         std::optional<OrgRole> organizationRole, std::optional<Gender> gender)
{
    if (currentStationRole == StationRole::StationAdmin)
        return QStringLiteral("Stationsadmin");
    if (isOrgAdmin)
        return QStringLiteral("Organisationsadmin");
    if (currentStationRole)
        return stationRoleLabelFor(*currentStationRole, gender);
    if (organizationRole)
        return enumLabel(*organizationRole);
    return QStringLiteral("Mitglied");
}

ShellSession buildShellSession(Ref &ref)
{
    ShellSession shell;
    const auto me = ref.watch(meProvider);
    if (!me)
        return shell;
    shell.hasUser = true;
    shell.hasSession = true;
    shell.displayName = me->user.displayName;
    shell.gender = me->user.gender;
    for (const MeOrganization &organization : me->organizations) {
        if (organization.status == MembershipStatus::Active)
            shell.organizations.append({organization.organizationId, organization.organizationName, organization.role});
    }
    const MeOrganization *current = firstActiveMembership(*me);
    std::optional<OrgRole> organizationRole;
    if (current) {
        shell.organizationId = current->organizationId;
        shell.isOrgAdmin = current->isOrgAdmin();
        organizationRole = current->role;
        for (const StationRoleRef &station : current->stations)
            shell.stations.append({station.stationId, station.stationName, station.role});
        if (!shell.stations.isEmpty())
            shell.station = shell.stations.constFirst();
    }
    shell.roleLabel = sessionRoleLabel(shell.station ? shell.station->role : std::nullopt, shell.isOrgAdmin,
                                       organizationRole, shell.gender);
    return shell;
}

int buildStoredAccountCount(Ref &ref)
{
    return int(ref.watch(accountsControllerProvider).accounts.size());
}

void selectShellOrganization(ProviderScope &scope, qint64 organizationId)
{
    Q_UNUSED(scope);
    Q_UNUSED(organizationId);
}

void selectShellStation(ProviderScope &scope, qint64 stationId)
{
    Q_UNUSED(scope);
    Q_UNUSED(stationId);
}
