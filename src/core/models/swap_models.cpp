/*
 * Converts swap records between server JSON and typed structs, and answers two small questions
 * about them: whether a swap concerns a person on a day, and how a shift is labelled. Each
 * fromJson fills a default-built struct field by field, and nested records are decoded by their
 * own fromJson, so a swap request pulls in its items, and each item its two shifts. The toJson
 * methods use the same keys in the other direction. Plain read calls supply no default here, while
 * the Or and OrNull variants show which fields may be left out. SwapCreate goes one way only, as a
 * request body.
 */
#include "core/models/swap_models.h"

#include "core/models/custom_time.h"
#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

#include <algorithm>

using namespace record_json;

namespace {
Json swapDatesToJson(const QList<QDate> &dates)
{
    // Starting from an explicit array makes an empty list come out as [], since a default-built
    // Json would be null.
    Json out = Json::array();
    for (const QDate &date : dates)
        out.push_back(toStd(dateToJson(date)));
    return out;
}
} // namespace

OpenSwapDto OpenSwapDto::fromJson(const Json &json)
{
    OpenSwapDto s;
    s.id = readInt(field(json, "id"));
    s.status = enumFromJson<SwapStatus>(field(json, "status"));
    s.requesterId = readInt(field(json, "requesterId"));
    s.targetId = readInt(field(json, "targetId"));
    // The days arrive as texts, so they are decoded as a string list first and parsed one by one;
    // order and duplicates are kept.
    const QStringList dates = decodeStringList(field(json, "dates"));
    s.dates.reserve(dates.size());
    for (const QString &date : dates)
        s.dates.push_back(parseDate(date));
    return s;
}

Json OpenSwapDto::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["status"] = enumToJson(status);
    j["requesterId"] = requesterId;
    j["targetId"] = targetId;
    j["dates"] = swapDatesToJson(dates);
    return j;
}

// Both conditions must hold. With requester 7, target 9 and the days 3 and 5 May, user 7 on 5 May
// gives true, user 8 on 5 May false, and user 7 on 4 May false. A swap without dates touches no
// one.
bool OpenSwapDto::touches(qint64 userId, const QDate &day) const
{
    if (userId != requesterId && userId != targetId)
        return false;
    return std::any_of(dates.cbegin(), dates.cend(), [&](const QDate &date) { return isSameDay(date, day); });
}

SwapShiftDto SwapShiftDto::fromJson(const Json &json)
{
    SwapShiftDto s;
    s.shiftTypeId = readIntOrNull(field(json, "shiftTypeId"));
    s.code = readStringOrNull(field(json, "code"));
    // Takes the whole object rather than one field. It has to run before the name is set, as do
    // the two time reads, because the name is built from all three.
    s.custom = readCustom(json);
    s.startTime = LocalTime::fromJsonOrNull(field(json, "startTime"));
    s.endTime = LocalTime::fromJsonOrNull(field(json, "endTime"));
    // An own time is named by its times; a name the server sends for it is not used.
    s.name = s.custom ? CustomTime::entryName(s.startTime, s.endTime) : readStringOr(field(json, "name"), QString());
    // The same colour is the member default in the header; change both together, or a decoded
    // shift without a colour will differ from a default-built one.
    s.color = readStringOr(field(json, "color"), QStringLiteral("#7C8FA3"));
    s.category = enumFromJson<ShiftCategory>(field(json, "category"));
    s.workMinutes = readIntOr(field(json, "workMinutes"), 0);
    return s;
}

Json SwapShiftDto::toJson() const
{
    Json j = Json::object();
    j["shiftTypeId"] = toJsonValue(shiftTypeId);
    j["code"] = toJsonValue(code);
    j["custom"] = custom;
    // For a custom shift this writes the name built from the times, so a name the server sent is
    // not carried through a read and write.
    j["name"] = toStd(name);
    j["startTime"] = timeOrNull(startTime);
    j["endTime"] = timeOrNull(endTime);
    j["color"] = toStd(color);
    j["category"] = enumToJson(category);
    j["workMinutes"] = workMinutes;
    return j;
}

// The code wins only for a shift that is not custom: custom false with code "F" gives "F", while
// custom true with the same code gives the label made from the times. A regular shift without a
// code also takes the time label.
QString SwapShiftDto::label() const
{
    if (!custom && code)
        return *code;
    return CustomTime::label(startTime, endTime);
}

SwapItemDto SwapItemDto::fromJson(const Json &json)
{
    SwapItemDto i;
    i.date = parseDate(readString(field(json, "date")));
    // Either side may be absent, which is kept as an empty optional and written back as null by
    // recordOrNull.
    i.requesterShift = decodeOptional<SwapShiftDto>(field(json, "requesterShift"), SwapShiftDto::fromJson);
    i.targetShift = decodeOptional<SwapShiftDto>(field(json, "targetShift"), SwapShiftDto::fromJson);
    return i;
}

Json SwapItemDto::toJson() const
{
    Json j = Json::object();
    j["date"] = toStd(dateToJson(date));
    j["requesterShift"] = recordOrNull(requesterShift);
    j["targetShift"] = recordOrNull(targetShift);
    return j;
}

// A right that is not sent is read as false, so a missing key can only withhold an action and not
// offer one.
SwapPermissionsDto SwapPermissionsDto::fromJson(const Json &json)
{
    SwapPermissionsDto p;
    p.accept = readBoolOr(field(json, "accept"), false);
    p.decline = readBoolOr(field(json, "decline"), false);
    p.cancel = readBoolOr(field(json, "cancel"), false);
    p.approve = readBoolOr(field(json, "approve"), false);
    p.reject = readBoolOr(field(json, "reject"), false);
    return p;
}

Json SwapPermissionsDto::toJson() const
{
    Json j = Json::object();
    j["accept"] = accept;
    j["decline"] = decline;
    j["cancel"] = cancel;
    j["approve"] = approve;
    j["reject"] = reject;
    return j;
}

SwapRequestDto SwapRequestDto::fromJson(const Json &json)
{
    SwapRequestDto s;
    s.id = readInt(field(json, "id"));
    s.planId = readInt(field(json, "planId"));
    s.stationId = readInt(field(json, "stationId"));
    s.stationName = readStringOr(field(json, "stationName"), QString());
    s.year = readInt(field(json, "year"));
    s.month = readInt(field(json, "month"));
    s.type = enumFromJson<SwapType>(field(json, "type"));
    s.status = enumFromJson<SwapStatus>(field(json, "status"));
    // Both parties are read as required objects, whereas decidedBy below is optional because a
    // swap need not have been decided yet.
    s.requester = UserRef::fromJson(asJsonMap(field(json, "requester")));
    s.target = UserRef::fromJson(asJsonMap(field(json, "target")));
    s.items = decodeList<SwapItemDto>(field(json, "items"), SwapItemDto::fromJson);
    s.message = readStringOrNull(field(json, "message"));
    s.requiresApproval = readBoolOr(field(json, "requiresApproval"), false);
    s.previewFindings = decodeList<Finding>(field(json, "previewFindings"), Finding::fromJson);
    s.createdAt = readTimestamp(field(json, "createdAt"));
    s.respondedAt = parseTimestampOrNull(field(json, "respondedAt"));
    s.responseComment = readStringOrNull(field(json, "responseComment"));
    s.decidedBy = decodeOptional<UserRef>(field(json, "decidedBy"), UserRef::fromJson);
    s.decidedAt = parseTimestampOrNull(field(json, "decidedAt"));
    s.decisionComment = readStringOrNull(field(json, "decisionComment"));
    s.appliedAt = parseTimestampOrNull(field(json, "appliedAt"));
    // Without a permissions object the default record applies, in which all five rights are false.
    // As the member is not optional, toJson writes a full object even if none was received.
    s.permissions = decodeOptional<SwapPermissionsDto>(field(json, "permissions"), SwapPermissionsDto::fromJson)
                        .value_or(SwapPermissionsDto{});
    return s;
}

Json SwapRequestDto::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["planId"] = planId;
    j["stationId"] = stationId;
    j["stationName"] = toStd(stationName);
    j["year"] = year;
    j["month"] = month;
    j["type"] = enumToJson(type);
    j["status"] = enumToJson(status);
    j["requester"] = requester.toJson();
    j["target"] = target.toJson();
    j["items"] = listToJson(items);
    j["message"] = toJsonValue(message);
    j["requiresApproval"] = requiresApproval;
    j["previewFindings"] = listToJson(previewFindings);
    j["createdAt"] = toStd(timestampToJson(createdAt));
    j["respondedAt"] = timestampToJsonOrNull(respondedAt);
    j["responseComment"] = toJsonValue(responseComment);
    j["decidedBy"] = recordOrNull(decidedBy);
    j["decidedAt"] = timestampToJsonOrNull(decidedAt);
    j["decisionComment"] = toJsonValue(decisionComment);
    j["appliedAt"] = timestampToJsonOrNull(appliedAt);
    j["permissions"] = permissions.toJson();
    return j;
}

// The message key is set even when there is no message, unlike SwapOptionsRequest, which drops
// keys for absent values.
Json SwapCreate::toJson() const
{
    Json j = Json::object();
    j["targetUserId"] = targetUserId;
    j["dates"] = swapDatesToJson(dates);
    j["message"] = toJsonValue(message);
    return j;
}
