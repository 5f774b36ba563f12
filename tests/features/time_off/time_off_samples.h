/*
 * Builds small DTOs and a session from fixed ids, so that a test names only the fields it cares
 * about. The ids tie the builders together: the default owner of a request is the user the session
 * signs in, and the request's station is the one that session has selected. Each builder returns a
 * fresh value and keeps no state, so they can be called in any order.
 */
#pragma once

// Small time-off records and sessions for the time-off tests: request days,
// results, balances and a session whose role a test picks.

#include "core/models/account_models.h"
#include "core/models/me_models.h"
#include "core/models/time_off_models.h"
#include "core/session/session_controller.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace time_off_samples {

inline constexpr qint64 kStation = 7;
inline constexpr qint64 kOrganization = 3;
inline constexpr qint64 kMe = 100;

inline UserRef person(qint64 id, const QString &name)
{
    UserRef ref;
    ref.id = id;
    ref.displayName = name;
    return ref;
}

// Callers name fields as in day({.id = 90, .date = ..., .groupId = ...}), and C++ accepts such
// initializers only in declaration order, so reordering the fields breaks those calls.
struct DayOptions {
    qint64 id = 1;
    QDate date = QDate(2025, 3, 10);
    std::optional<QString> groupId = std::nullopt;
    TimeOffStatus status = TimeOffStatus::Requested;
    qint64 minutes = 480;
    TimeOffKind kind = TimeOffKind::FullDay;
    std::optional<LocalTime> newEnd = std::nullopt;
    qint64 userId = kMe;
    QString label = QStringLiteral("NG");
};

inline TimeOffRequestDto day(DayOptions options = {})
{
    TimeOffRequestDto request;
    request.id = options.id;
    request.groupId = options.groupId;
    request.kind = options.kind;
    request.date = options.date;
    // The display name stays the same whatever userId is, so a test must tell people apart by id.
    request.user = person(options.userId, QStringLiteral("Anna Huber"));
    request.station = TimeOffStationRef{kStation, QStringLiteral("Chirurgie 2")};
    request.accountType = TimeOffAccountRef{5, QStringLiteral("NACHT_GUT"), options.label, QStringLiteral("Nachtgutstunden")};
    request.minutes = options.minutes;
    request.newEnd = options.newEnd;
    request.status = options.status;
    request.createdAt = QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
    return request;
}

// The server's permissions for the current user, flag by flag.
inline TimeOffPermissionsDto permissions(bool approve, bool reject, bool revoke, bool withdraw)
{
    TimeOffPermissionsDto p;
    p.approve = approve;
    p.reject = reject;
    p.revoke = revoke;
    p.withdraw = withdraw;
    return p;
}

inline AccountBalanceDto balance(const QString &code, bool timeOffUsable, bool active, qint64 projected = 600)
{
    AccountBalanceDto b;
    // The id is the length of the code: ZA gets 2 and URLAUB gets 6. Codes of equal length share
    // an id.
    b.accountType.id = code.size();
    b.accountType.code = code;
    b.accountType.name = code;
    b.accountType.timeOffUsable = timeOffUsable;
    b.accountType.active = active;
    b.projectedMinutes = projected;
    return b;
}

enum class Role { None, Member, StationAdmin, OrgAdmin };

// A signed-in user with an active organisation and the station selected.
inline std::optional<Session> session(Role role)
{
    if (role == Role::None)
        return std::nullopt;
    Session s;
    s.user.id = kMe;
    s.user.displayName = QStringLiteral("Anna Huber");
    MeOrganization organization;
    organization.organizationId = kOrganization;
    organization.status = MembershipStatus::Active;
    // The two levels are separate: a StationAdmin is a plain Member of the organisation, and an
    // OrgAdmin is an Employee at the station.
    organization.role = role == Role::OrgAdmin ? OrgRole::OrgAdmin : OrgRole::Member;
    const StationRole stationRole = role == Role::StationAdmin ? StationRole::StationAdmin : StationRole::Employee;
    StationRoleRef membership;
    membership.stationId = kStation;
    membership.role = stationRole;
    organization.stations = {membership};
    s.organization = organization;
    s.station = StationChoice{kStation, QStringLiteral("Chirurgie 2"), stationRole};
    return s;
}

} // namespace time_off_samples
