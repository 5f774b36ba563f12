/*
 * Builds sick reports, sessions and station contacts in memory, so a test states just the values
 * that matter to it. Callers pass an options struct, mostly with designated initializers, and the
 * builder fills in the rest and derives the fields that depend on others. The shared constants tie
 * the results together: a default report belongs to the same user and station as a default
 * session. The builders keep no state, so two calls with equal options give equal values.
 */
#pragma once

// Small sick-report records and sessions for the sick-report tests.

#include "core/models/me_models.h"
#include "core/models/sick_models.h"
#include "core/models/station_contact_models.h"
#include "core/session/session_controller.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace sick_samples {

inline constexpr qint64 kStation = 7;
inline constexpr qint64 kOrganization = 3;
inline constexpr qint64 kMe = 100;

struct ReportOptions {
    qint64 id = 5;
    SickReportStatus status = SickReportStatus::Active;
    QDate from = QDate(2025, 2, 3);
    std::optional<QDate> until = std::nullopt;
    std::optional<QDate> markedUntil = std::nullopt;
    std::optional<QDate> lastSickDay = std::nullopt;
    // Days as (date, state).
    QList<std::pair<QDate, SickDayState>> days = {};
    bool acknowledged = false;
};

inline SickReportDto report(ReportOptions options = {})
{
    SickReportDto r;
    r.id = options.id;
    r.user.id = kMe;
    r.user.displayName = QStringLiteral("Anna Huber");
    r.stations = {SickStationRef{kStation, QStringLiteral("Chirurgie 2")}};
    r.from = options.from;
    r.until = options.until;
    // Derived rather than offered as an option, so a sample cannot contradict itself: without
    // until the report is open-ended, with one it is not.
    r.openEnded = !options.until;
    r.markedUntil = options.markedUntil;
    r.lastSickDay = options.lastSickDay;
    r.status = options.status;
    if (options.acknowledged)
        r.acknowledgedAt = QDateTime(options.from, QTime(9, 0), Qt::UTC);
    // Day ids start just above a hundredfold of the report id, so report 5 gets 501, 502 and so
    // on. Reports with neighbouring ids keep distinct day ids as long as none has more than 100
    // days.
    qint64 dayId = options.id * 100;
    for (const auto &[date, state] : options.days) {
        SickDayDto day;
        day.id = ++dayId;
        day.date = date;
        day.stationId = kStation;
        day.stationName = QStringLiteral("Chirurgie 2");
        day.state = state;
        r.days.append(day);
    }
    return r;
}

enum class Role { Member, StationAdmin, OrgAdmin };

struct SessionOptions {
    Role role = Role::Member;
    // The membership's stations; the selected one may be missing from it.
    QList<qint64> stations = {kStation};
    // Set this to nullopt for a session in which no station is chosen.
    std::optional<qint64> selected = kStation;
};

// The result holds a session on every call; the optional type lets it go straight to a provider
// whose value may also be signed out.
inline std::optional<Session> session(SessionOptions options = {})
{
    Session s;
    s.user.id = kMe;
    s.user.displayName = QStringLiteral("Anna Huber");
    MeOrganization organization;
    organization.organizationId = kOrganization;
    organization.status = MembershipStatus::Active;
    organization.role = options.role == Role::OrgAdmin ? OrgRole::OrgAdmin : OrgRole::Member;
    // One role serves every station in the list. An OrgAdmin is a plain Employee at station level,
    // so the two kinds of admin can be tested apart.
    const StationRole stationRole =
        options.role == Role::StationAdmin ? StationRole::StationAdmin : StationRole::Employee;
    for (const qint64 id : options.stations) {
        StationRoleRef membership;
        membership.stationId = id;
        membership.stationName = QStringLiteral("Station %1").arg(id);
        membership.role = stationRole;
        organization.stations.append(membership);
    }
    s.organization = organization;
    // The choice is not checked against the membership list and takes the same stationRole, even
    // for a station outside that list.
    if (options.selected)
        s.station = StationChoice{*options.selected, QStringLiteral("Station %1").arg(*options.selected), stationRole};
    return s;
}

inline StationContactDto contact(qint64 id, const QString &label, const QString &phone,
                                 const std::optional<QString> &availability = std::nullopt)
{
    StationContactDto c;
    c.id = id;
    c.label = label;
    c.phone = phone;
    c.phoneDisplay = phone;
    c.availability = availability;
    return c;
}

inline StationContactsDto contacts(qint64 stationId, const QString &name, QList<StationContactDto> list)
{
    StationContactsDto c;
    c.stationId = stationId;
    c.stationName = name;
    c.contacts = std::move(list);
    return c;
}

} // namespace sick_samples
