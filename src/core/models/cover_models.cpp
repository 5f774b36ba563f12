/*
 * Reads and writes the records for covering a sick person's shift: the shift itself, a request to
 * one person, and the suggestions with their candidates. Decoding runs from the outside in:
 * suggestions decode their shift, staffing and candidates, and each candidate decodes its user and
 * findings; a request embeds the same shift and finding records. The writers follow the same
 * nesting through toJson() and the record_json helpers, which turn absent values into null.
 * Identifiers and dates of requests and suggestions are read without a default, while texts,
 * minutes and flags mostly have one.
 */
#include "core/models/cover_models.h"

#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

// ---------------------------------------------------------------------------
// Check results

CoverResult coverResultFromJson(const Json &raw)
{
    // Only two texts are tested. Whatever matches neither, an unfamiliar word included, reads as
    // Ok, so this reader has no error result of its own.
    if (wire_enum_detail::wireMatches(raw, "VIOLATION"))
        return CoverResult::Violation;
    if (wire_enum_detail::wireMatches(raw, "WARNING"))
        return CoverResult::Warning;
    return CoverResult::Ok;
}

QString coverResultName(CoverResult value)
{
    // There is no default branch, so compilers that check switches over enums can point out a new
    // enumerator. The return after the switch serves only a value outside the enum.
    switch (value) {
    case CoverResult::Ok: return QStringLiteral("OK");
    case CoverResult::Warning: return QStringLiteral("WARNING");
    case CoverResult::Violation: return QStringLiteral("VIOLATION");
    }
    return QStringLiteral("OK");
}

CoverShiftDto CoverShiftDto::fromJson(const Json &json)
{
    CoverShiftDto out;
    out.shiftTypeId = readIntOrNull(field(json, "shiftTypeId"));
    out.code = readStringOrNull(field(json, "code"));
    out.label = readStringOr(field(json, "label"), {});
    // Falls back to the label, so the label has to be read first. With the label "Nacht" and no
    // description, both fields hold "Nacht"; with neither, both are empty.
    out.description = readStringOr(field(json, "description"), out.label);
    out.color = readStringOrNull(field(json, "color"));
    out.category = enumFromJsonOrNull<ShiftCategory>(field(json, "category"));
    // A null time leaves the field empty, but a text without a colon makes LocalTime::parse()
    // throw, which ends the decoding of the whole shift.
    out.start = LocalTime::fromJsonOrNull(field(json, "start"));
    out.end = LocalTime::fromJsonOrNull(field(json, "end"));
    out.workMinutes = readIntOr(field(json, "workMinutes"), 0);
    return out;
}

Json CoverShiftDto::toJson() const
{
    Json out = Json::object();
    out["shiftTypeId"] = toJsonValue(shiftTypeId);
    out["code"] = toJsonValue(code);
    // Label and description are plain strings, so a description that was filled in from the label
    // is written out as if it had been sent.
    out["label"] = toJsonValue(label);
    out["description"] = toJsonValue(description);
    out["color"] = toJsonValue(color);
    out["category"] = record_json::enumOrNull(category);
    out["start"] = toJsonValue(start);
    out["end"] = toJsonValue(end);
    out["workMinutes"] = workMinutes;
    return out;
}

CoverRequestDto CoverRequestDto::fromJson(const Json &json)
{
    CoverRequestDto out;
    out.id = readInt(field(json, "id"));
    out.sickReportId = readInt(field(json, "sickReportId"));
    out.stationId = readInt(field(json, "stationId"));
    out.stationName = readStringOr(field(json, "stationName"), {});
    out.date = parseDate(readString(field(json, "date")));
    // The shift and the asked person are part of each request and are decoded directly. The
    // requester and the sick person below go through decodeOptional() and may be absent.
    out.shift = CoverShiftDto::fromJson(asJsonMap(field(json, "shift")));
    out.status = enumFromJson<CoverRequestStatus>(field(json, "status"));
    out.user = UserRef::fromJson(asJsonMap(field(json, "user")));
    out.requestedBy = decodeOptional<UserRef>(field(json, "requestedBy"), UserRef::fromJson);
    out.sickUser = decodeOptional<UserRef>(field(json, "sickUser"), UserRef::fromJson);
    out.message = readStringOrNull(field(json, "message"));
    // Both timestamps are optional.
    out.createdAt = parseTimestampOrNull(field(json, "createdAt"));
    out.respondedAt = parseTimestampOrNull(field(json, "respondedAt"));
    out.responseComment = readStringOrNull(field(json, "responseComment"));
    out.findings = decodeList<Finding>(field(json, "findings"), Finding::fromJson);
    // Without a value the request counts as one that cannot be answered.
    out.canRespond = readBoolOr(field(json, "canRespond"), false);
    return out;
}

Json CoverRequestDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["sickReportId"] = sickReportId;
    out["stationId"] = stationId;
    out["stationName"] = toJsonValue(stationName);
    out["date"] = toJsonValue(dateToJson(date));
    out["shift"] = shift.toJson();
    out["status"] = enumToJson(status);
    out["user"] = user.toJson();
    // Absent people, like absent timestamps and comments, keep their key; the helpers write null
    // for them.
    out["requestedBy"] = record_json::recordOrNull(requestedBy);
    out["sickUser"] = record_json::recordOrNull(sickUser);
    out["message"] = toJsonValue(message);
    out["createdAt"] = timestampToJsonOrNull(createdAt);
    out["respondedAt"] = timestampToJsonOrNull(respondedAt);
    out["responseComment"] = toJsonValue(responseComment);
    out["findings"] = record_json::listToJson(findings);
    out["canRespond"] = canRespond;
    return out;
}

// Derived from the findings on each call and not stored, so it follows changes to the list.
// Findings of Info, Violation and Warning give Violation; no findings give an empty result, which
// differs from a list holding only Info.
std::optional<Severity> CoverRequestDto::worstSeverity() const
{
    QList<Severity> severities;
    severities.reserve(findings.size());
    for (const Finding &finding : findings)
        severities.push_back(finding.severity);
    return worstOf(severities);
}

CoverCandidateDto CoverCandidateDto::fromJson(const Json &json)
{
    CoverCandidateDto out;
    out.user = UserRef::fromJson(asJsonMap(field(json, "user")));
    out.qualification = enumFromJsonOrNull<Qualification>(field(json, "qualification"));
    // Falls back to true, so a candidate counts as qualified unless the data says otherwise;
    // "declined" below falls back to false in the same spirit.
    out.qualificationOk = readBoolOr(field(json, "qualificationOk"), true);
    out.currentLabel = readStringOrNull(field(json, "currentLabel"));
    out.result = coverResultFromJson(field(json, "result"));
    out.summary = readStringOr(field(json, "summary"), {});
    out.findings = decodeList<Finding>(field(json, "findings"), Finding::fromJson);
    out.plannedMinutes = readIntOr(field(json, "plannedMinutes"), 0);
    out.targetMinutes = readIntOr(field(json, "targetMinutes"), 0);
    // Taken as delivered and not worked out from planned and target minutes. Each of the three
    // falls back to 0 on its own, so code that changes one must update the others itself.
    out.differenceMinutes = readIntOr(field(json, "differenceMinutes"), 0);
    out.pendingRequestId = readIntOrNull(field(json, "pendingRequestId"));
    out.declined = readBoolOr(field(json, "declined"), false);
    return out;
}

Json CoverCandidateDto::toJson() const
{
    Json out = Json::object();
    out["user"] = user.toJson();
    out["qualification"] = record_json::enumOrNull(qualification);
    out["qualificationOk"] = qualificationOk;
    out["currentLabel"] = toJsonValue(currentLabel);
    // Written from the enum and not from the text once read: a result that was unfamiliar on
    // reading comes out as "OK".
    out["result"] = toJsonValue(coverResultName(result));
    out["summary"] = toJsonValue(summary);
    out["findings"] = record_json::listToJson(findings);
    out["plannedMinutes"] = plannedMinutes;
    out["targetMinutes"] = targetMinutes;
    out["differenceMinutes"] = differenceMinutes;
    out["pendingRequestId"] = toJsonValue(pendingRequestId);
    out["declined"] = declined;
    return out;
}

CoverSuggestionsDto CoverSuggestionsDto::fromJson(const Json &json)
{
    CoverSuggestionsDto out;
    out.sickReportId = readInt(field(json, "sickReportId"));
    out.date = parseDate(readString(field(json, "date")));
    out.stationId = readInt(field(json, "stationId"));
    out.shift = CoverShiftDto::fromJson(asJsonMap(field(json, "shift")));
    // Null means that no qualification is named; the field then stays empty instead of becoming
    // Unknown.
    out.requiredQualification = enumFromJsonOrNull<Qualification>(field(json, "requiredQualification"));
    // Staffing figures may be missing, and an empty optional keeps that apart from figures that
    // are all zero.
    out.staffing = decodeOptional<StaffingInfoDto>(field(json, "staffing"), StaffingInfoDto::fromJson);
    out.candidates = decodeList<CoverCandidateDto>(field(json, "candidates"), CoverCandidateDto::fromJson);
    return out;
}

Json CoverSuggestionsDto::toJson() const
{
    Json out = Json::object();
    out["sickReportId"] = sickReportId;
    out["date"] = toJsonValue(dateToJson(date));
    out["stationId"] = stationId;
    out["shift"] = shift.toJson();
    out["requiredQualification"] = record_json::enumOrNull(requiredQualification);
    out["staffing"] = record_json::recordOrNull(staffing);
    // Writes the candidates in list order, each through its own toJson(), which in turn writes its
    // user and findings.
    out["candidates"] = record_json::listToJson(candidates);
    return out;
}
