#pragma once

// An organisation, its members as the administration sees them, and the
// invitations into it. The organisation's invite code is a secret: the text
// form and debug output show "***".

#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"
#include "core/models/me_models.h"
#include "core/models/organization_enums.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class QDebug;

struct OrganizationDto {
    qint64 id = 0;
    QString name;
    std::optional<QString> inviteCode;
    qint64 memberCount = 0;
    qint64 stationCount = 0;
    QDateTime createdAt;

    [[nodiscard]] static OrganizationDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct MemberDto {
    qint64 membershipId = 0;
    qint64 userId = 0;
    std::optional<QString> email;
    QString displayName;
    OrgRole role = OrgRole::Member;
    MembershipStatus status = MembershipStatus::Pending;
    QDateTime joinedAt;
    QList<StationRoleRef> stations;
    std::optional<Gender> gender;
    std::optional<JoinRequestDto> joinRequest;

    [[nodiscard]] static MemberDto fromJson(const Json &json);
    // Leaves out "joinRequest" when there is none.
    [[nodiscard]] Json toJson() const;
    // A pending membership or an open join request: the administration lists it as a request.
    [[nodiscard]] bool hasOpenRequest() const;
};

struct InvitationDto {
    qint64 id = 0;
    QString email;
    OrgRole role = OrgRole::Member;
    std::optional<qint64> stationId;
    std::optional<StationRole> stationRole;
    InvitationStatus status = InvitationStatus::Open;
    QDateTime createdAt;
    std::optional<UserRef> createdBy;

    [[nodiscard]] static InvitationDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

QDebug operator<<(QDebug debug, const OrganizationDto &organization);
