/*
 * Condenses the signed-in user, the current organisation and the station into one comparable
 * value, and passes the user's choices back to the session controller. Building runs one way: the
 * user record first, then the session's current organisation and station, and last the role label,
 * which needs all of them. The select functions don't touch that value; it follows through the
 * providers it watches.
 */
#include "core/shell/shell_session.h"

#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/session/session_controller.h"
#include "core/settings/preferences_store.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShellSession, "velmoranthix.shell.session")

QString stationRoleLabelFor(StationRole role, std::optional<Gender> gender)
{
    // An unknown gender is an empty optional and compares unequal to Female, so it falls through
    // to the role's own label.
    if (role != StationRole::StationAdmin && gender == Gender::Female)
        return QStringLiteral("Mitarbeiterin");
    return enumLabel(role);
}

QString sessionRoleLabel(std::optional<StationRole> currentStationRole, bool isOrgAdmin,
                         std::optional<OrgRole> organizationRole, std::optional<Gender> gender)
{
    // The role's own label, as the menus and the team lists name it.
    if (currentStationRole == StationRole::StationAdmin)
        return enumLabel(StationRole::StationAdmin);
    // Tested before the ordinary station role: a woman who administers the organisation but has a
    // plain role in the station reads "Organisationsadmin", not "Mitarbeiterin".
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
    // Without a user record everything keeps its defaults, and hasSession stays false even if
    // sessionProvider holds a session, because that provider is not watched on this path.
    if (!me)
        return shell;
    shell.hasUser = true;
    shell.displayName = me->user.displayName;
    shell.gender = me->user.gender;
    for (const MeOrganization &organization : me->organizations) {
        // Memberships with another status are left out of this list, but the current organisation
        // below comes from its own provider and is not checked against it.
        if (organization.status == MembershipStatus::Active)
            shell.organizations.append({organization.organizationId, organization.organizationName, organization.role});
    }
    // The session decides which organisation and station are current: the
    // stored choice of the account, else its fall-backs.
    const auto session = ref.watch(sessionProvider);
    shell.hasSession = session.has_value();
    const auto organization = ref.watch(currentOrganizationProvider);
    std::optional<OrgRole> organizationRole;
    if (organization) {
        shell.organizationId = organization->organizationId;
        shell.isOrgAdmin = organization->isOrgAdmin();
        organizationRole = organization->role;
    }
    for (const StationChoice &choice : ref.watch(availableStationsProvider))
        shell.stations.append({choice.id, choice.name, choice.role});
    if (const auto station = ref.watch(currentStationProvider))
        shell.station = ShellStationEntry{station->id, station->name, station->role};
    // Must follow the station, admin flag and gender set above. No current station and a station
    // without a role both arrive as an empty optional, so the label then falls back to the
    // organisation.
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
    // Only a PreferencesError is swallowed and logged; any other exception reaches the caller.
    try {
        scope.controller(sessionControllerProvider).selectOrganization(organizationId);
    } catch (const PreferencesError &error) {
        // The choice holds for this run; only keeping it failed.
        qCWarning(lcShellSession) << "Die Organisation konnte nicht gespeichert werden:" << error.what();
    }
}

void selectShellStation(ProviderScope &scope, qint64 stationId)
{
    try {
        scope.controller(sessionControllerProvider).selectStation(stationId);
    } catch (const PreferencesError &error) {
        qCWarning(lcShellSession) << "Die Station konnte nicht gespeichert werden:" << error.what();
    }
}

const Provider<ShellSession> shellSessionProvider(QStringLiteral("shellSession"), buildShellSession,
                                                  ProviderBase::Lifetime::AutoDispose);

const Provider<int> storedAccountCountProvider(QStringLiteral("storedAccountCount"), buildStoredAccountCount,
                                               ProviderBase::Lifetime::AutoDispose);
