#pragma once

// The part of the session that the header controls show, in one value so
// that they rebuild only when it changes, and the two choices they make.

#include "core/models/common_enums.h"
#include "core/models/organization_enums.h"
#include "core/state/provider.h"

#include <QList>
#include <QString>

#include <optional>

struct ShellStationEntry {
    qint64 id = 0;
    QString name;
    std::optional<StationRole> role;
    friend bool operator==(const ShellStationEntry &, const ShellStationEntry &) = default;
};

struct ShellOrganizationEntry {
    qint64 id = 0;
    QString name;
    OrgRole role = OrgRole::Member;
    friend bool operator==(const ShellOrganizationEntry &, const ShellOrganizationEntry &) = default;
};

struct ShellSession {
    bool hasUser = false;                  // a user record is loaded
    bool hasSession = false;               // sessionProvider holds a session
    QString displayName;
    std::optional<Gender> gender;
    QList<ShellOrganizationEntry> organizations; // the active memberships
    std::optional<qint64> organizationId;        // the current one
    QList<ShellStationEntry> stations;           // the available stations
    std::optional<ShellStationEntry> station;    // the current one
    QString roleLabel;                           // sessionRoleLabel of the session
    bool isOrgAdmin = false;
    friend bool operator==(const ShellSession &, const ShellSession &) = default;
};

[[nodiscard]] ShellSession buildShellSession(Ref &ref);
extern const Provider<ShellSession> shellSessionProvider;

// The number of stored accounts, observed by the user badge through the count only.
[[nodiscard]] int buildStoredAccountCount(Ref &ref);
extern const Provider<int> storedAccountCountProvider;

void selectShellOrganization(ProviderScope &scope, qint64 organizationId);
void selectShellStation(ProviderScope &scope, qint64 stationId);

// The user's role in a station as the switcher and the badge name it: women
// read "Mitarbeiterin" for every role other than station administrator.
[[nodiscard]] QString stationRoleLabelFor(StationRole role, std::optional<Gender> gender);

// First match wins: station admin of the current station, organisation admin,
// the role in the current station, the role in the organisation, "Mitglied".
[[nodiscard]] QString sessionRoleLabel(std::optional<StationRole> currentStationRole, bool isOrgAdmin,
                                       std::optional<OrgRole> organizationRole, std::optional<Gender> gender);
