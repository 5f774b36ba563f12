/*
 * Builds plain value records for the swap tests, and a session that a test can exchange while
 * providers run. Shift helpers feed the items, items and persons feed a request, and the fixed ids
 * tie them together: the request goes from kColleague to kMe, the same user the sample session
 * signs in. TestSession starts as a member at kStation; set() publishes a new state, which
 * providers watching testSessionProvider then see.
 */
#pragma once

// Small swap records and sessions for the swap tests: shifts of a type or
// with own times, items, requests and a session whose role a test picks.

#include "core/models/me_models.h"
#include "core/models/swap_models.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace swap_samples {

inline constexpr qint64 kStation = 7;
inline constexpr qint64 kMe = 100;
inline constexpr qint64 kColleague = 101;

// minutes is stored as given and not derived from the times: code N with 600 minutes still carries
// 07:00 to 14:30 (450 minutes) and category Day unless the caller passes others.
inline SwapShiftDto typeShift(const QString &code, qint64 minutes, ShiftCategory category = ShiftCategory::Day,
                              std::optional<LocalTime> start = LocalTime(7, 0), std::optional<LocalTime> end = LocalTime(14, 30))
{
    SwapShiftDto shift;
    shift.shiftTypeId = 1;
    shift.code = code;
    shift.custom = false;
    shift.name = code == u"N" ? QStringLiteral("Nacht") : QStringLiteral("Frühdienst");
    shift.startTime = start;
    shift.endTime = end;
    shift.color = QStringLiteral("#1E7FE6");
    shift.category = category;
    shift.workMinutes = minutes;
    return shift;
}

// An own time gets no code, name or shiftTypeId; custom marks it apart from a shift of a type.
inline SwapShiftDto ownTime(std::optional<LocalTime> start, std::optional<LocalTime> end, qint64 minutes = 0)
{
    SwapShiftDto shift;
    shift.custom = true;
    shift.startTime = start;
    shift.endTime = end;
    shift.color = QStringLiteral("#9E9E9E");
    shift.category = ShiftCategory::Day;
    shift.workMinutes = minutes;
    return shift;
}

inline SwapItemDto item(QDate date, std::optional<SwapShiftDto> requester, std::optional<SwapShiftDto> target)
{
    return SwapItemDto{date, std::move(requester), std::move(target)};
}

inline UserRef person(qint64 id, const QString &name)
{
    UserRef ref;
    ref.id = id;
    ref.displayName = name;
    return ref;
}

// The single item pairs F (450 minutes) of the requester with N (600) of the target on 12 March,
// so it is a swap within one day. Of the permissions, accept is the one set here.
inline SwapRequestDto swapRequest(qint64 id, SwapStatus status, QDateTime createdAt = QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC),
                                  bool mayAccept = false)
{
    SwapRequestDto swap;
    swap.id = id;
    swap.planId = 901;
    swap.stationId = kStation;
    swap.year = 2025;
    swap.month = 3;
    swap.status = status;
    swap.requester = person(kColleague, QStringLiteral("Bernd Maier"));
    swap.target = person(kMe, QStringLiteral("Anna Huber"));
    swap.items = {item(QDate(2025, 3, 12), typeShift(QStringLiteral("F"), 450), typeShift(QStringLiteral("N"), 600))};
    swap.createdAt = createdAt;
    swap.permissions.accept = mayAccept;
    return swap;
}

enum class Role { None, Member, StationAdmin, OrgAdmin };

// A signed-in user with an active organisation; station none leaves the station unselected.
inline std::optional<Session> session(Role role, std::optional<qint64> station = kStation)
{
    // No role means signed out: the optional is empty and station is ignored.
    if (role == Role::None)
        return std::nullopt;
    Session s;
    s.user.id = kMe;
    s.user.displayName = QStringLiteral("Anna Huber");
    MeOrganization organization;
    organization.organizationId = 3;
    organization.status = MembershipStatus::Active;
    organization.role = role == Role::OrgAdmin ? OrgRole::OrgAdmin : OrgRole::Member;
    s.organization = organization;
    if (station) {
        // The two roles are set apart from each other: an OrgAdmin gets Employee at the station,
        // and a StationAdmin is a plain Member of the organisation.
        const StationRole stationRole = role == Role::StationAdmin ? StationRole::StationAdmin : StationRole::Employee;
        s.station = StationChoice{*station, QStringLiteral("Chirurgie 2"), stationRole};
    }
    return s;
}

// The session a test sets and changes; sessionProvider is overridden to watch it.
class TestSession final : public Controller<std::optional<Session>> {
public:
    std::optional<Session> build(Ref &) override { return session(Role::Member); }
    void set(std::optional<Session> value) { setState(std::move(value)); }
};
inline const ControllerProvider<TestSession> testSessionProvider(QStringLiteral("testSession"));

} // namespace swap_samples
