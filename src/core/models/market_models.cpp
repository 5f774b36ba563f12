/*
 * Turns the offers of a station's market, with their duty, applicants and check results, from JSON
 * into records and back, and answers simple questions about an offer. An offer is parsed from the
 * top down: its shift, applicants and the user's own part each parse themselves, and the last two
 * may carry a check. Some shift texts are worked out while parsing, so later code reads finished
 * fields. The questions use only the parsed state and never recompute what the server decided.
 */
#include "core/models/market_models.h"

#include "core/models/custom_time.h"
#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

// Apart from the result, single values have a fallback. A missing qualificationOk counts as true,
// so that silence is not shown as a lacking qualification, and the minutes fall back to 0. The
// difference is taken as sent, not derived from planned and target minutes.
MarketCheckDto MarketCheckDto::fromJson(const Json &json)
{
    MarketCheckDto out;
    out.result = enumFromJson<MarketCheckResult>(field(json, "result"));
    out.summary = readStringOr(field(json, "summary"), {});
    out.blockers = decodeStringList(field(json, "blockers"));
    out.findings = decodeList<Finding>(field(json, "findings"), Finding::fromJson);
    out.qualificationOk = readBoolOr(field(json, "qualificationOk"), true);
    out.plannedMinutes = readIntOr(field(json, "plannedMinutes"), 0);
    out.targetMinutes = readIntOr(field(json, "targetMinutes"), 0);
    out.differenceMinutes = readIntOr(field(json, "differenceMinutes"), 0);
    return out;
}

Json MarketCheckDto::toJson() const
{
    Json out = Json::object();
    out["result"] = enumToJson(result);
    out["summary"] = toJsonValue(summary);
    out["blockers"] = toJsonValue(blockers);
    out["findings"] = record_json::listToJson(findings);
    out["qualificationOk"] = qualificationOk;
    out["plannedMinutes"] = plannedMinutes;
    out["targetMinutes"] = targetMinutes;
    out["differenceMinutes"] = differenceMinutes;
    return out;
}

// The order of reading matters: custom, start and end have to be known before the name is chosen,
// and the code before the label falls back on it.
MarketShiftDto MarketShiftDto::fromJson(const Json &json)
{
    MarketShiftDto out;
    out.shiftTypeId = readIntOrNull(field(json, "shiftTypeId"));
    out.code = readStringOrNull(field(json, "code"));
    out.custom = record_json::readCustom(json);
    out.start = LocalTime::fromJsonOrNull(field(json, "start"));
    out.end = LocalTime::fromJsonOrNull(field(json, "end"));
    // Kept as an optional because it serves three fields below, and each has to tell an absent
    // label from a given one.
    const auto label = readStringOrNull(field(json, "label"));
    // An own time is named by its times alone; "name" and "label" play no part.
    if (out.custom)
        out.name = CustomTime::entryName(out.start, out.end);
    else
        out.name = readStringOr(field(json, "name"), label.value_or(QString()));
    // The label falls back on the code and then on an empty text. With code "F" and neither
    // "label" nor "name" sent, the label is "F" but the name stays empty, since the name's
    // fallback is the sent label and not the code.
    out.label = label ? *label : out.code.value_or(QString());
    // The description falls back on the sent label, not on the code. Both the sent text and the
    // fallback pass through withoutName(), for shift types as well as own times.
    out.description = CustomTime::withoutName(readStringOr(field(json, "description"), label.value_or(QString())));
    out.color = readStringOrNull(field(json, "color"));
    out.category = enumFromJsonOrNull<ShiftCategory>(field(json, "category"));
    out.breakMinutes = readIntOr(field(json, "breakMinutes"), 0);
    out.workMinutes = readIntOr(field(json, "workMinutes"), 0);
    out.requiredQualification = enumFromJsonOrNull<Qualification>(field(json, "requiredQualification"));
    return out;
}

// Writes the resolved name, label and description, not the keys as they were received. A shift
// read with code "F" and no label goes out with label "F", so reading it again no longer shows
// that the label was absent.
Json MarketShiftDto::toJson() const
{
    Json out = Json::object();
    out["shiftTypeId"] = toJsonValue(shiftTypeId);
    out["code"] = toJsonValue(code);
    out["name"] = toJsonValue(name);
    out["label"] = toJsonValue(label);
    out["description"] = toJsonValue(description);
    out["color"] = toJsonValue(color);
    out["category"] = record_json::enumOrNull(category);
    out["custom"] = custom;
    out["start"] = toJsonValue(start);
    out["end"] = toJsonValue(end);
    out["breakMinutes"] = breakMinutes;
    out["workMinutes"] = workMinutes;
    out["requiredQualification"] = record_json::enumOrNull(requiredQualification);
    return out;
}

MarketApplicantDto MarketApplicantDto::fromJson(const Json &json)
{
    MarketApplicantDto out;
    out.applicationId = readInt(field(json, "applicationId"));
    out.user = UserRef::fromJson(asJsonMap(field(json, "user")));
    out.status = enumFromJson<MarketApplicationStatus>(field(json, "status"));
    out.appliedAt = parseTimestampOrNull(field(json, "appliedAt"));
    out.comment = readStringOrNull(field(json, "comment"));
    out.qualification = enumFromJsonOrNull<Qualification>(field(json, "qualification"));
    // Stays absent when there is no check. A default MarketCheckDto would not do in its place, as
    // its result is Warning and would look like a real finding.
    out.check = decodeOptional<MarketCheckDto>(field(json, "check"), MarketCheckDto::fromJson);
    return out;
}

Json MarketApplicantDto::toJson() const
{
    Json out = Json::object();
    out["applicationId"] = applicationId;
    out["user"] = user.toJson();
    out["status"] = enumToJson(status);
    out["appliedAt"] = timestampToJsonOrNull(appliedAt);
    out["comment"] = toJsonValue(comment);
    out["qualification"] = record_json::enumOrNull(qualification);
    out["check"] = record_json::recordOrNull(check);
    return out;
}

// An absent status means that the user has not applied, which MarketOfferDto::canApplyNow()
// depends on. Permission is denied unless given: without "canApply" the user may not apply.
MarketMineDto MarketMineDto::fromJson(const Json &json)
{
    MarketMineDto out;
    out.status = enumFromJsonOrNull<MarketApplicationStatus>(field(json, "status"));
    out.appliedAt = parseTimestampOrNull(field(json, "appliedAt"));
    out.comment = readStringOrNull(field(json, "comment"));
    out.canApply = readBoolOr(field(json, "canApply"), false);
    out.reason = readStringOrNull(field(json, "reason"));
    out.check = decodeOptional<MarketCheckDto>(field(json, "check"), MarketCheckDto::fromJson);
    return out;
}

Json MarketMineDto::toJson() const
{
    Json out = Json::object();
    out["status"] = record_json::enumOrNull(status);
    out["appliedAt"] = timestampToJsonOrNull(appliedAt);
    out["comment"] = toJsonValue(comment);
    out["canApply"] = canApply;
    out["reason"] = toJsonValue(reason);
    out["check"] = record_json::recordOrNull(check);
    return out;
}

// The shift is a fixed part of an offer and is parsed directly, while people, times and the user's
// own part may be absent. Like canApply, canManage falls back to false, so a lead's rights have to
// be stated by the server.
MarketOfferDto MarketOfferDto::fromJson(const Json &json)
{
    MarketOfferDto out;
    out.id = readInt(field(json, "id"));
    out.stationId = readInt(field(json, "stationId"));
    out.stationName = readStringOr(field(json, "stationName"), {});
    out.date = parseDate(readString(field(json, "date")));
    out.status = enumFromJson<MarketOfferStatus>(field(json, "status"));
    out.shift = MarketShiftDto::fromJson(asJsonMap(field(json, "shift")));
    out.note = readStringOrNull(field(json, "note"));
    out.createdBy = decodeOptional<UserRef>(field(json, "createdBy"), UserRef::fromJson);
    out.createdAt = parseTimestampOrNull(field(json, "createdAt"));
    out.assignedTo = decodeOptional<UserRef>(field(json, "assignedTo"), UserRef::fromJson);
    out.decidedBy = decodeOptional<UserRef>(field(json, "decidedBy"), UserRef::fromJson);
    out.decidedAt = parseTimestampOrNull(field(json, "decidedAt"));
    out.applicants = decodeList<MarketApplicantDto>(field(json, "applicants"), MarketApplicantDto::fromJson);
    out.canManage = readBoolOr(field(json, "canManage"), false);
    out.mine = decodeOptional<MarketMineDto>(field(json, "mine"), MarketMineDto::fromJson);
    return out;
}

// Mirrors the keys of fromJson(). The date passes through dateToJson() and the optional times
// through timestampToJsonOrNull(), matching the separate parsers for days and points in time.
Json MarketOfferDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["stationId"] = stationId;
    out["stationName"] = toJsonValue(stationName);
    out["date"] = toJsonValue(dateToJson(date));
    out["status"] = enumToJson(status);
    out["shift"] = shift.toJson();
    out["note"] = toJsonValue(note);
    out["createdBy"] = record_json::recordOrNull(createdBy);
    out["createdAt"] = timestampToJsonOrNull(createdAt);
    out["assignedTo"] = record_json::recordOrNull(assignedTo);
    out["decidedBy"] = record_json::recordOrNull(decidedBy);
    out["decidedAt"] = timestampToJsonOrNull(decidedAt);
    out["applicants"] = record_json::listToJson(applicants);
    out["canManage"] = canManage;
    out["mine"] = record_json::recordOrNull(mine);
    return out;
}

// A default-constructed offer is not open, because its status starts as Cancelled.
bool MarketOfferDto::isOpen() const
{
    return status == MarketOfferStatus::Open;
}

bool MarketOfferDto::canApplyNow() const
{
    // The test for mine has to stand before the access to its canApply, since an offer may come
    // without the user's part.
    if (!isOpen() || !mine || !mine->canApply)
        return false;
    // An empty optional compares unequal to any value, so a user without an application gets true
    // here. Pending gives false; an earlier application that is Closed gives true again, as long
    // as the server still sets canApply.
    return mine->status != MarketApplicationStatus::Pending;
}

// Returns copies in the order of the applicants list, so changing them leaves the offer untouched.
// The list is empty when nobody is waiting.
QList<MarketApplicantDto> MarketOfferDto::pendingApplicants() const
{
    QList<MarketApplicantDto> out;
    for (const MarketApplicantDto &applicant : applicants) {
        if (applicant.status == MarketApplicationStatus::Pending)
            out.push_back(applicant);
    }
    return out;
}

// Every key is written, with absent values passed to toJsonValue() as they are. Nothing here
// chooses between a shift type and own times; the caller fills in one or the other.
Json MarketOfferCreate::toJson() const
{
    Json out = Json::object();
    out["date"] = toJsonValue(dateToJson(date));
    out["shiftTypeId"] = toJsonValue(shiftTypeId);
    out["startTime"] = toJsonValue(startTime);
    out["endTime"] = toJsonValue(endTime);
    out["breakMinutes"] = toJsonValue(breakMinutes);
    // An absent note and one of blanks both become an empty text here and are sent as null; "
    // early bus " is sent as "early bus".
    const QString trimmed = note.value_or(QString()).trimmed();
    out["note"] = trimmed.isEmpty() ? Json(nullptr) : toJsonValue(trimmed);
    return out;
}
