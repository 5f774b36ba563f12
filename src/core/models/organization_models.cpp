/*
 * Converts organisations, members and invitations between JSON and their structs, field by field.
 * Each fromJson fills a default-constructed record through the shared read helpers, and the
 * matching toJson writes the same keys back, so a new field has to be added in both. Nested
 * records go through their own fromJson, handed to decodeList or decodeOptional. The organisation
 * also has a text form for logs, which its debug operator reuses.
 */
#include "core/models/organization_models.h"

#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

#include <QDebug>

OrganizationDto OrganizationDto::fromJson(const Json &json)
{
    OrganizationDto out;
    out.id = readInt(field(json, "id"));
    out.name = readString(field(json, "name"));
    out.inviteCode = readStringOrNull(field(json, "inviteCode"));
    // The two counts have a default of 0, whereas id, name and createdAt are read without one.
    out.memberCount = readIntOr(field(json, "memberCount"), 0);
    out.stationCount = readIntOr(field(json, "stationCount"), 0);
    out.createdAt = readTimestamp(field(json, "createdAt"));
    return out;
}

Json OrganizationDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["name"] = toJsonValue(name);
    // The real code is written here, unlike in toString(), so this JSON is not a form to log.
    out["inviteCode"] = toJsonValue(inviteCode);
    out["memberCount"] = memberCount;
    out["stationCount"] = stationCount;
    out["createdAt"] = toJsonValue(timestampToJson(createdAt));
    return out;
}

QString OrganizationDto::toString() const
{
    // Only the presence of a code is tested, so an empty one shows as "***" too. Id 7, name "Nord"
    // and a set code give "OrganizationDto(7, Nord, inviteCode: ***)".
    return QStringLiteral("OrganizationDto(") + QString::number(id) + QStringLiteral(", ") + name
        + QStringLiteral(", inviteCode: ") + (inviteCode ? QStringLiteral("***") : QStringLiteral("null")) + u')';
}

MemberDto MemberDto::fromJson(const Json &json)
{
    MemberDto out;
    out.membershipId = readInt(field(json, "membershipId"));
    out.userId = readInt(field(json, "userId"));
    out.email = readStringOrNull(field(json, "email"));
    out.displayName = readString(field(json, "displayName"));
    out.role = enumFromJson<OrgRole>(field(json, "role"));
    out.status = enumFromJson<MembershipStatus>(field(json, "status"));
    out.joinedAt = readTimestamp(field(json, "joinedAt"));
    out.stations = decodeList<StationRoleRef>(field(json, "stations"), StationRoleRef::fromJson);
    out.gender = enumFromJsonOrNull<Gender>(field(json, "gender"));
    out.joinRequest = decodeOptional<JoinRequestDto>(field(json, "joinRequest"), JoinRequestDto::fromJson);
    return out;
}

Json MemberDto::toJson() const
{
    Json out = Json::object();
    out["membershipId"] = membershipId;
    out["userId"] = userId;
    out["email"] = toJsonValue(email);
    out["displayName"] = toJsonValue(displayName);
    out["role"] = enumToJson(role);
    out["status"] = enumToJson(status);
    out["joinedAt"] = toJsonValue(timestampToJson(joinedAt));
    out["stations"] = record_json::listToJson(stations);
    // An absent gender is still written as a key, while an absent joinRequest below leaves no key
    // at all.
    out["gender"] = record_json::enumOrNull(gender);
    if (joinRequest)
        out["joinRequest"] = joinRequest->toJson();
    return out;
}

bool MemberDto::hasOpenRequest() const
{
    // Either sign is enough: an Active member with a join request counts, and so does a Pending
    // one without.
    return status == MembershipStatus::Pending || joinRequest.has_value();
}

InvitationDto InvitationDto::fromJson(const Json &json)
{
    InvitationDto out;
    out.id = readInt(field(json, "id"));
    out.email = readString(field(json, "email"));
    out.role = enumFromJson<OrgRole>(field(json, "role"));
    out.stationId = readIntOrNull(field(json, "stationId"));
    out.stationRole = enumFromJsonOrNull<StationRole>(field(json, "stationRole"));
    out.status = enumFromJson<InvitationStatus>(field(json, "status"));
    out.createdAt = readTimestamp(field(json, "createdAt"));
    out.createdBy = decodeOptional<UserRef>(field(json, "createdBy"), UserRef::fromJson);
    return out;
}

Json InvitationDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["email"] = toJsonValue(email);
    out["role"] = enumToJson(role);
    out["stationId"] = toJsonValue(stationId);
    out["stationRole"] = record_json::enumOrNull(stationRole);
    out["status"] = enumToJson(status);
    out["createdAt"] = toJsonValue(timestampToJson(createdAt));
    out["createdBy"] = record_json::recordOrNull(createdBy);
    return out;
}

QDebug operator<<(QDebug debug, const OrganizationDto &organization)
{
    // noquote() changes the stream's settings, and the saver restores them on return, so later
    // output of the caller keeps its quoting. Going through toString() keeps the invite code
    // masked here as well.
    QDebugStateSaver saver(debug);
    debug.noquote() << organization.toString();
    return debug;
}
