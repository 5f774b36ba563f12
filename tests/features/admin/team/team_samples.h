/*
 * Builds the members, accounts, JSON replies and session that tests of the station team start
 * from. The functions build on each other: an account is a station member with account fields on
 * top, and a list of either goes through listJson to become a server reply. The session uses the
 * same organisation and station constants, so replies and session fit together.
 */
#pragma once

// Station members, organisation members and sessions of the station team's
// tests: organisation 3, station 7, the signed-in user 9.

#include "core/models/organization_models.h"
#include "core/models/station_models.h"
#include "core/session/session_controller.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace team_samples {

inline constexpr qint64 kOrg = 3;
inline constexpr qint64 kStation = 7;

// The position in the rotation follows from the id: 20 gives 0 and 23 gives 3, while an id below
// 20 gives a negative position. The 2400 weekly minutes are 40 hours.
inline StationMemberDto stationMember(qint64 userId, const QString &name, StationRole role = StationRole::Employee)
{
    StationMemberDto m;
    m.userId = userId;
    m.displayName = name;
    m.role = role;
    m.weeklyMinutes = 2400;
    m.qualification = Qualification::Dgkp;
    m.qualificationWire = QStringLiteral("DGKP");
    m.employmentLaw = EmploymentLaw::WBedG;
    m.rotationPosition = userId - 20;
    return m;
}

// An employee account of the station, as the server reports one.
inline StationMemberDto account(qint64 userId, AccountStatus status, std::optional<QString> email,
                                bool emailEditable = false)
{
    StationMemberDto m = stationMember(userId, QStringLiteral("Eva Maria Berger"));
    m.accountStatus = status;
    m.email = std::move(email);
    m.emailEditable = emailEditable;
    return m;
}

inline Json listJson(const QList<StationMemberDto> &members)
{
    Json list = Json::array();
    for (const StationMemberDto &m : members)
        list.push_back(m.toJson());
    return list;
}

// The membership id is derived from the user id, so user 30 gets 130. Without an email the key is
// left out altogether instead of being written as null.
inline Json orgMemberJson(qint64 userId, const char *name, const char *status = "ACTIVE",
                          const char *email = nullptr)
{
    Json json = {{"membershipId", 100 + userId}, {"userId", userId}, {"displayName", name}, {"role", "MEMBER"},
                 {"status", status}, {"joinedAt", "2025-01-10T08:00:00Z"}, {"stations", Json::array()}};
    if (email)
        json["email"] = email;
    return json;
}

// The station role is set both in the organisation's station list and in the chosen station, so
// the two cannot disagree.
inline Session sessionAs(OrgRole role, StationRole here)
{
    Session session;
    session.user.id = 9;
    MeOrganization organization;
    organization.organizationId = kOrg;
    organization.organizationName = QStringLiteral("Klinikum Nord");
    organization.status = MembershipStatus::Active;
    organization.role = role;
    organization.stations = {StationRoleRef{kStation, QStringLiteral("Chirurgie"), here}};
    session.organization = organization;
    session.station = StationChoice{kStation, QStringLiteral("Chirurgie"), here};
    return session;
}

} // namespace team_samples
