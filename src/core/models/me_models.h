#pragma once

// The signed-in user with their memberships, and the user's own duties.

#include "core/models/calendar_types.h"
#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"
#include "core/models/organization_enums.h"
#include "core/models/plan_enums.h"
#include "core/models/plan_models.h"
#include "core/models/validation_models.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// A station of a membership and the user's role in it.
struct StationRoleRef {
    qint64 stationId = 0;
    QString stationName;
    StationRole role = StationRole::Employee;

    [[nodiscard]] static StationRoleRef fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// An open request to join a station of the organisation.
struct JoinRequestDto {
    std::optional<qint64> stationId;
    std::optional<QString> stationName;
    JoinVia via = JoinVia::Code;
    QDateTime requestedAt;

    [[nodiscard]] static JoinRequestDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct MeOrganization {
    qint64 organizationId = 0;
    QString organizationName;
    OrgRole role = OrgRole::Member;
    MembershipStatus status = MembershipStatus::Pending;
    QList<StationRoleRef> stations;
    std::optional<JoinRequestDto> joinRequest;

    [[nodiscard]] static MeOrganization fromJson(const Json &json);
    // Leaves out "joinRequest" when there is none.
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] bool isOrgAdmin() const;
    // Looks at the stations only, not at the membership's status.
    [[nodiscard]] bool isAnyStationAdmin() const;
    [[nodiscard]] const StationRoleRef *stationById(qint64 stationId) const;
};

// The answer to GET /me.
struct MeDto {
    UserDto user;
    QList<MeOrganization> organizations;

    [[nodiscard]] static MeDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QList<MeOrganization> activeOrganizations() const;
    [[nodiscard]] QList<MeOrganization> pendingOrganizations() const;
    [[nodiscard]] bool hasActiveOrganization() const;
    // The same memberships with a changed user.
    [[nodiscard]] MeDto copyWith(UserDto newUser) const;
};

// The staffing of the shift of one of the user's duties.
struct MyShiftStaffingDto {
    std::optional<QString> shiftCode;
    qint64 required = 0;
    qint64 actual = 0;
    bool ok = true;
    QList<StaffingStatusDto> rules;

    [[nodiscard]] static MyShiftStaffingDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// A colleague on duty on the day of one of the user's duties.
struct ColleagueDto {
    qint64 userId = 0;
    QString displayName;
    std::optional<Gender> gender;
    std::optional<Qualification> qualification;
    QDate date;
    std::optional<qint64> shiftTypeId;
    std::optional<QString> shiftCode;
    QString label;
    ShiftCategory category = ShiftCategory::Unknown;
    std::optional<LocalTime> start;
    std::optional<LocalTime> end;
    ColleagueRelation relation = ColleagueRelation::Overlap;
    std::optional<LocalTime> overlapFrom;
    std::optional<LocalTime> overlapUntil;
    qint64 overlapMinutes = 0;

    [[nodiscard]] static ColleagueDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// One of the user's duties, in any station (an element of GET /me/shifts).
struct MyShiftDto {
    qint64 planId = 0;
    qint64 stationId = 0;
    QString stationName;
    QDate date;
    std::optional<qint64> shiftTypeId;
    std::optional<QString> code;
    bool custom = true;
    std::optional<QString> storedLabel; // the key "label" as read
    QString name;
    ShiftCategory category = ShiftCategory::Unknown;
    QString color;
    std::optional<LocalTime> start;
    std::optional<LocalTime> end;
    qint64 workMinutes = 0;
    bool additional = false;
    PlanStatus planStatus = PlanStatus::Writing;
    QList<Finding> findings;
    std::optional<TimeOffMarkerDto> timeOff;
    QList<ColleagueDto> colleagues;
    std::optional<MyShiftStaffingDto> staffing;
    std::optional<SickMarkDto> sick;

    [[nodiscard]] static MyShiftDto fromJson(const Json &json);
    // Writes label() under "label".
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString label() const;
};
