/*
 * Converts time-off requests, the results of creating them and the counts of open approvals
 * between JSON and typed records. A request is decoded from the inside out: its station, account,
 * shift and permissions each have their own fromJson, and toJson writes them back under the same
 * keys. On top of the decoded data sit a few lookups, for a balance that is too low, the minutes
 * of a result and the open requests of one station. These work on the stored fields alone, so the
 * defaults chosen while reading decide what they return.
 */
#include "core/models/time_off_models.h"

#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

TimeOffStationRef TimeOffStationRef::fromJson(const Json &json)
{
    // The values are matched to the members by position, so this order must follow the struct: the
    // id first, then the name.
    return {readInt(field(json, "id")), readStringOr(field(json, "name"), {})};
}

Json TimeOffStationRef::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["name"] = toJsonValue(name);
    return out;
}

TimeOffAccountRef TimeOffAccountRef::fromJson(const Json &json)
{
    TimeOffAccountRef out;
    out.id = readInt(field(json, "id"));
    // Kept as an optional until the label is set, because code itself turns a missing value into
    // an empty text and could no longer tell the two apart.
    const auto code = readStringOrNull(field(json, "code"));
    out.code = code.value_or(QString());
    // Three steps: a sent label is used as it is, otherwise the code, otherwise "NG". With no
    // label and the code "X" the label is "X"; with neither it is "NG".
    out.label = readStringOr(field(json, "label"), code.value_or(QStringLiteral("NG")));
    out.name = readStringOr(field(json, "name"), {});
    return out;
}

Json TimeOffAccountRef::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["code"] = toJsonValue(code);
    out["label"] = toJsonValue(label);
    out["name"] = toJsonValue(name);
    return out;
}

TimeOffShiftDto TimeOffShiftDto::fromJson(const Json &json)
{
    TimeOffShiftDto out;
    out.shiftTypeId = readIntOrNull(field(json, "shiftTypeId"));
    out.code = readStringOrNull(field(json, "code"));
    // Falls back on out.code, so the code has to be read first. If both are missing the label is
    // empty, without the fixed text that accounts use.
    out.label = readStringOr(field(json, "label"), out.code.value_or(QString()));
    out.category = enumFromJsonOrNull<ShiftCategory>(field(json, "category"));
    out.start = LocalTime::fromJsonOrNull(field(json, "start"));
    out.end = LocalTime::fromJsonOrNull(field(json, "end"));
    // A missing value stays absent here instead of becoming 0, unlike the work minutes of
    // SwapShiftDto.
    out.workMinutes = readIntOrNull(field(json, "workMinutes"));
    return out;
}

Json TimeOffShiftDto::toJson() const
{
    Json out = Json::object();
    out["shiftTypeId"] = toJsonValue(shiftTypeId);
    out["code"] = toJsonValue(code);
    out["label"] = toJsonValue(label);
    out["category"] = record_json::enumOrNull(category);
    out["start"] = toJsonValue(start);
    out["end"] = toJsonValue(end);
    out["workMinutes"] = toJsonValue(workMinutes);
    return out;
}

// Returns one shared record, built on the first call; C++ makes that initialization thread-safe.
// It lives until the program ends, so the reference may be kept.
const TimeOffPermissionsDto &TimeOffPermissionsDto::none()
{
    static const TimeOffPermissionsDto kNoTimeOffPermissions;
    return kNoTimeOffPermissions;
}

// Each right must be granted explicitly; a missing key reads as false.
TimeOffPermissionsDto TimeOffPermissionsDto::fromJson(const Json &json)
{
    TimeOffPermissionsDto out;
    out.approve = readBoolOr(field(json, "approve"), false);
    out.reject = readBoolOr(field(json, "reject"), false);
    out.revoke = readBoolOr(field(json, "revoke"), false);
    out.withdraw = readBoolOr(field(json, "withdraw"), false);
    return out;
}

Json TimeOffPermissionsDto::toJson() const
{
    Json out = Json::object();
    out["approve"] = approve;
    out["reject"] = reject;
    out["revoke"] = revoke;
    out["withdraw"] = withdraw;
    return out;
}

TimeOffRequestDto TimeOffRequestDto::fromJson(const Json &json)
{
    TimeOffRequestDto out;
    out.id = readInt(field(json, "id"));
    out.groupId = readStringOrNull(field(json, "groupId"));
    out.kind = enumFromJson<TimeOffKind>(field(json, "kind"));
    out.date = parseDate(readString(field(json, "date")));
    out.user = UserRef::fromJson(asJsonMap(field(json, "user")));
    out.station = TimeOffStationRef::fromJson(asJsonMap(field(json, "station")));
    out.accountType = TimeOffAccountRef::fromJson(asJsonMap(field(json, "accountType")));
    // Missing minutes count as 0, which feeds into both balanceInsufficient() and totalMinutes().
    out.minutes = readIntOr(field(json, "minutes"), 0);
    out.originalShift = decodeOptional<TimeOffShiftDto>(field(json, "originalShift"), TimeOffShiftDto::fromJson);
    out.newEnd = LocalTime::fromJsonOrNull(field(json, "newEnd"));
    out.status = enumFromJson<TimeOffStatus>(field(json, "status"));
    out.comment = readStringOrNull(field(json, "comment"));
    out.decisionComment = readStringOrNull(field(json, "decisionComment"));
    out.decidedBy = decodeOptional<UserRef>(field(json, "decidedBy"), UserRef::fromJson);
    out.decidedAt = parseTimestampOrNull(field(json, "decidedAt"));
    out.selfApproved = readBoolOr(field(json, "selfApproved"), false);
    out.revokedBy = decodeOptional<UserRef>(field(json, "revokedBy"), UserRef::fromJson);
    out.revokedAt = parseTimestampOrNull(field(json, "revokedAt"));
    out.revokeReason = readStringOrNull(field(json, "revokeReason"));
    out.createdBy = decodeOptional<UserRef>(field(json, "createdBy"), UserRef::fromJson);
    out.createdAt = readTimestamp(field(json, "createdAt"));
    // Stays absent when not sent. A default of 0 would make balanceInsufficient() report a
    // shortfall for each request with positive minutes.
    out.balanceBeforeMinutes = readIntOrNull(field(json, "balanceBeforeMinutes"));
    out.findings = decodeList<Finding>(field(json, "findings"), Finding::fromJson);
    // value_or copies the shared record, so changing the permissions of one request does not
    // affect others.
    out.permissions = decodeOptional<TimeOffPermissionsDto>(field(json, "permissions"), TimeOffPermissionsDto::fromJson)
                          .value_or(TimeOffPermissionsDto::none());
    return out;
}

Json TimeOffRequestDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["groupId"] = toJsonValue(groupId);
    out["kind"] = enumToJson(kind);
    out["date"] = toJsonValue(dateToJson(date));
    out["user"] = user.toJson();
    out["station"] = station.toJson();
    out["accountType"] = accountType.toJson();
    out["minutes"] = minutes;
    out["originalShift"] = record_json::recordOrNull(originalShift);
    out["newEnd"] = toJsonValue(newEnd);
    out["status"] = enumToJson(status);
    out["comment"] = toJsonValue(comment);
    out["decisionComment"] = toJsonValue(decisionComment);
    out["decidedBy"] = record_json::recordOrNull(decidedBy);
    out["decidedAt"] = timestampToJsonOrNull(decidedAt);
    out["selfApproved"] = selfApproved;
    out["revokedBy"] = record_json::recordOrNull(revokedBy);
    out["revokedAt"] = timestampToJsonOrNull(revokedAt);
    out["revokeReason"] = toJsonValue(revokeReason);
    out["createdBy"] = record_json::recordOrNull(createdBy);
    out["createdAt"] = toJsonValue(timestampToJson(createdAt));
    out["balanceBeforeMinutes"] = toJsonValue(balanceBeforeMinutes);
    out["findings"] = record_json::listToJson(findings);
    out["permissions"] = permissions.toJson();
    return out;
}

// A finding with the rule "P04" settles it at once, whatever the numbers say. Otherwise the
// balance before the request must be known and strictly smaller than the minutes: 300 against 480
// gives true, 480 against 480 false. Without a balance and without that finding the answer is
// false.
bool TimeOffRequestDto::balanceInsufficient() const
{
    for (const Finding &finding : findings) {
        if (finding.ruleId == QLatin1String("P04"))
            return true;
    }
    return balanceBeforeMinutes && *balanceBeforeMinutes < minutes;
}

// All seven keys are set whether or not they have a value. A single date and a from/to range can
// both be present, as nothing here checks the combination; the caller has to fill in the right
// ones.
Json TimeOffCreate::toJson() const
{
    Json out = Json::object();
    out["kind"] = enumToJson(kind);
    out["date"] = dateToJsonOrNull(date);
    out["from"] = dateToJsonOrNull(from);
    out["to"] = dateToJsonOrNull(to);
    out["newEnd"] = toJsonValue(newEnd);
    out["accountTypeCode"] = toJsonValue(accountTypeCode);
    out["comment"] = toJsonValue(comment);
    out["userId"] = toJsonValue(userId);
    return out;
}

TimeOffSkippedDayDto TimeOffSkippedDayDto::fromJson(const Json &json)
{
    // Filled by position like TimeOffStationRef: the date is required, the reason defaults to an
    // empty text.
    return {parseDate(readString(field(json, "date"))), readStringOr(field(json, "reason"), {})};
}

Json TimeOffSkippedDayDto::toJson() const
{
    Json out = Json::object();
    out["date"] = toJsonValue(dateToJson(date));
    out["reason"] = toJsonValue(reason);
    return out;
}

TimeOffResultDto TimeOffResultDto::fromJson(const Json &json)
{
    TimeOffResultDto out;
    out.requests = decodeList<TimeOffRequestDto>(field(json, "requests"), TimeOffRequestDto::fromJson);
    out.skipped = decodeList<TimeOffSkippedDayDto>(field(json, "skipped"), TimeOffSkippedDayDto::fromJson);
    // Findings for the result as a whole, held apart from the findings that each request carries
    // itself.
    out.findings = decodeList<Finding>(field(json, "findings"), Finding::fromJson);
    return out;
}

Json TimeOffResultDto::toJson() const
{
    Json out = Json::object();
    out["requests"] = record_json::listToJson(requests);
    out["skipped"] = record_json::listToJson(skipped);
    out["findings"] = record_json::listToJson(findings);
    return out;
}

// Adds up the created requests only; skipped days contribute nothing. Two requests of 480 and 240
// minutes give 720, and an empty result gives 0.
qint64 TimeOffResultDto::totalMinutes() const
{
    qint64 total = 0;
    for (const TimeOffRequestDto &request : requests)
        total += request.minutes;
    return total;
}

StationPendingTimeOffDto StationPendingTimeOffDto::fromJson(const Json &json)
{
    StationPendingTimeOffDto out;
    out.stationId = readInt(field(json, "stationId"));
    out.stationName = readStringOr(field(json, "stationName"), {});
    out.openTimeOffRequests = readIntOr(field(json, "openTimeOffRequests"), 0);
    return out;
}

Json StationPendingTimeOffDto::toJson() const
{
    Json out = Json::object();
    out["stationId"] = stationId;
    out["stationName"] = toJsonValue(stationName);
    out["openTimeOffRequests"] = openTimeOffRequests;
    return out;
}

PendingApprovalsDto PendingApprovalsDto::fromJson(const Json &json)
{
    PendingApprovalsDto out;
    // The overall count comes from the server and is not summed from the stations, so the two need
    // not match.
    out.openTimeOffRequests = readIntOr(field(json, "openTimeOffRequests"), 0);
    out.stations = decodeList<StationPendingTimeOffDto>(field(json, "stations"), StationPendingTimeOffDto::fromJson);
    return out;
}

Json PendingApprovalsDto::toJson() const
{
    Json out = Json::object();
    out["openTimeOffRequests"] = openTimeOffRequests;
    out["stations"] = record_json::listToJson(stations);
    return out;
}

// The first entry for the station decides. A station that is not listed gives 0, the same as a
// listed one with nothing open, so the result cannot tell these cases apart.
qint64 PendingApprovalsDto::openFor(qint64 stationId) const
{
    for (const StationPendingTimeOffDto &station : stations) {
        if (station.stationId == stationId)
            return station.openTimeOffRequests;
    }
    return 0;
}
