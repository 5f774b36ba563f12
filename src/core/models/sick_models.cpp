/*
 * Turns sick-report records into JSON and back, and answers a few questions about a decoded
 * report. Decoding runs from the outside in: a result decodes its report, the report its stations,
 * days and permissions, and a day its staffing and cover requests; writing walks the same tree.
 * The body of a new report is only written. The queries read the decoded members and change
 * nothing, so their order does not matter. A field needs the same key in fromJson and toJson, or
 * its value is lost between writing and reading.
 */
#include "core/models/sick_models.h"

#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

#include <QMap>

#include <algorithm>

// The two timestamps and the comment stay optional, so a request without an answer keeps them
// absent instead of taking an invented value.
CoverRequestBriefDto CoverRequestBriefDto::fromJson(const Json &json)
{
    CoverRequestBriefDto out;
    out.id = readInt(field(json, "id"));
    out.user = UserRef::fromJson(asJsonMap(field(json, "user")));
    out.status = enumFromJson<CoverRequestStatus>(field(json, "status"));
    out.createdAt = parseTimestampOrNull(field(json, "createdAt"));
    out.respondedAt = parseTimestampOrNull(field(json, "respondedAt"));
    out.responseComment = readStringOrNull(field(json, "responseComment"));
    return out;
}

Json CoverRequestBriefDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["user"] = user.toJson();
    out["status"] = enumToJson(status);
    out["createdAt"] = timestampToJsonOrNull(createdAt);
    out["respondedAt"] = timestampToJsonOrNull(respondedAt);
    out["responseComment"] = toJsonValue(responseComment);
    return out;
}

StaffingInfoDto StaffingInfoDto::fromJson(const Json &json)
{
    StaffingInfoDto out;
    // A missing flag counts as adequately staffed. CalculatorCheckDto takes the opposite default,
    // so the two must not be treated alike.
    out.ok = readBoolOr(field(json, "ok"), true);
    out.text = readStringOr(field(json, "text"), {});
    // Both numbers stay absent when they were not sent, which keeps "no figure" apart from a real
    // 0.
    out.required = readIntOrNull(field(json, "required"));
    out.actual = readIntOrNull(field(json, "actual"));
    out.statuses = decodeList<StaffingStatusDto>(field(json, "statuses"), StaffingStatusDto::fromJson);
    return out;
}

Json StaffingInfoDto::toJson() const
{
    Json out = Json::object();
    out["ok"] = ok;
    out["text"] = toJsonValue(text);
    out["required"] = toJsonValue(required);
    out["actual"] = toJsonValue(actual);
    out["statuses"] = record_json::listToJson(statuses);
    return out;
}

// Id, date, station id and state are read without a fallback. The original* members are each
// optional on their own, so a day can carry a code without a colour or a label without a category.
SickDayDto SickDayDto::fromJson(const Json &json)
{
    SickDayDto out;
    out.id = readInt(field(json, "id"));
    out.date = parseDate(readString(field(json, "date")));
    out.stationId = readInt(field(json, "stationId"));
    out.stationName = readStringOr(field(json, "stationName"), {});
    out.planId = readIntOrNull(field(json, "planId"));
    out.state = enumFromJson<SickDayState>(field(json, "state"));
    out.originalShiftTypeId = readIntOrNull(field(json, "originalShiftTypeId"));
    out.originalCode = readStringOrNull(field(json, "originalCode"));
    out.originalLabel = readStringOrNull(field(json, "originalLabel"));
    out.originalDescription = readStringOrNull(field(json, "originalDescription"));
    out.originalColor = readStringOrNull(field(json, "originalColor"));
    out.originalCategory = enumFromJsonOrNull<ShiftCategory>(field(json, "originalCategory"));
    out.start = LocalTime::fromJsonOrNull(field(json, "start"));
    out.end = LocalTime::fromJsonOrNull(field(json, "end"));
    out.workMinutes = readIntOr(field(json, "workMinutes"), 0);
    // An absent person leaves coveredBy empty, and that emptiness is what isOpen() tests.
    out.coveredBy = decodeOptional<UserRef>(field(json, "coveredBy"), UserRef::fromJson);
    out.staffing = decodeOptional<StaffingInfoDto>(field(json, "staffing"), StaffingInfoDto::fromJson);
    // Only a non-null value fills the optional. Null leaves it unset, while [] gives a set but
    // empty list; decoding without this test would turn the first case into the second.
    if (const Json &requests = field(json, "coverRequests"); !requests.is_null())
        out.coverRequests = decodeList<CoverRequestBriefDto>(requests, CoverRequestBriefDto::fromJson);
    return out;
}

Json SickDayDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["date"] = toJsonValue(dateToJson(date));
    out["stationId"] = stationId;
    out["stationName"] = toJsonValue(stationName);
    out["planId"] = toJsonValue(planId);
    out["state"] = enumToJson(state);
    out["originalShiftTypeId"] = toJsonValue(originalShiftTypeId);
    out["originalCode"] = toJsonValue(originalCode);
    out["originalLabel"] = toJsonValue(originalLabel);
    out["originalDescription"] = toJsonValue(originalDescription);
    out["originalColor"] = toJsonValue(originalColor);
    out["originalCategory"] = record_json::enumOrNull(originalCategory);
    out["start"] = toJsonValue(start);
    out["end"] = toJsonValue(end);
    out["workMinutes"] = workMinutes;
    out["coveredBy"] = record_json::recordOrNull(coveredBy);
    out["staffing"] = record_json::recordOrNull(staffing);
    // Mirror of the null test in fromJson: an unset list is written as null and an empty one as
    // []. Both branches have to be of type Json for the conditional to compile, hence the explicit
    // Json(nullptr).
    out["coverRequests"] = coverRequests ? record_json::listToJson(*coverRequests) : Json(nullptr);
    return out;
}

// A kept or skipped day is not open even when coveredBy is empty. Cover requests play no part
// here: a marked day with a pending request still counts as open until coveredBy is set.
bool SickDayDto::isOpen() const
{
    return state == SickDayState::Marked && !coveredBy;
}

// Returns copies in list order. An unset list and a list without pending entries both give an
// empty result, so a caller who needs the difference must look at coverRequests itself.
QList<CoverRequestBriefDto> SickDayDto::pendingRequests() const
{
    QList<CoverRequestBriefDto> out;
    if (!coverRequests)
        return out;
    for (const CoverRequestBriefDto &request : *coverRequests) {
        if (request.status == CoverRequestStatus::Pending)
            out.push_back(request);
    }
    return out;
}

SickAttachmentDto SickAttachmentDto::fromJson(const Json &json)
{
    SickAttachmentDto out;
    out.id = readInt(field(json, "id"));
    out.sickReportId = readInt(field(json, "sickReportId"));
    out.fileName = readStringOr(field(json, "fileName"), {});
    // The same generic type as the member's default. It matches neither isDisplayableImage() nor
    // isPdf(), so an attachment without a type is treated as neither.
    out.contentType = readStringOr(field(json, "contentType"), QStringLiteral("application/octet-stream"));
    out.size = readIntOr(field(json, "size"), 0);
    out.uploadedAt = parseTimestampOrNull(field(json, "uploadedAt"));
    out.uploadedBy = decodeOptional<UserRef>(field(json, "uploadedBy"), UserRef::fromJson);
    out.deletable = readBoolOr(field(json, "deletable"), false);
    return out;
}

Json SickAttachmentDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["sickReportId"] = sickReportId;
    out["fileName"] = toJsonValue(fileName);
    out["contentType"] = toJsonValue(contentType);
    out["size"] = size;
    out["uploadedAt"] = timestampToJsonOrNull(uploadedAt);
    out["uploadedBy"] = record_json::recordOrNull(uploadedBy);
    out["deletable"] = deletable;
    return out;
}

// The comparison is exact and case-sensitive: "image/png" matches, "image/PNG" does not.
bool SickAttachmentDto::isDisplayableImage() const
{
    return contentType == QLatin1String("image/jpeg") || contentType == QLatin1String("image/png")
        || contentType == QLatin1String("image/webp");
}

// Exact as well, so "application/pdf; name=x" is not recognised as a PDF.
bool SickAttachmentDto::isPdf() const
{
    return contentType == QLatin1String("application/pdf");
}

// The local static is built once, on the first call, and lives until the program ends, so the
// returned reference stays valid. The flags are false through the member initialisers in the
// struct; a new flag needs one too.
const SickPermissionsDto &SickPermissionsDto::none()
{
    static const SickPermissionsDto kNoSickPermissions;
    return kNoSickPermissions;
}

// Each flag falls back to false on its own, so a partly filled object grants just what it names.
// With only {"end": true}, end is allowed and the other six are not.
SickPermissionsDto SickPermissionsDto::fromJson(const Json &json)
{
    SickPermissionsDto out;
    out.extend = readBoolOr(field(json, "extend"), false);
    out.end = readBoolOr(field(json, "end"), false);
    out.withdraw = readBoolOr(field(json, "withdraw"), false);
    out.acknowledge = readBoolOr(field(json, "acknowledge"), false);
    out.confirmReceipt = readBoolOr(field(json, "confirmReceipt"), false);
    out.uploadAttachment = readBoolOr(field(json, "uploadAttachment"), false);
    out.requestCover = readBoolOr(field(json, "requestCover"), false);
    return out;
}

Json SickPermissionsDto::toJson() const
{
    Json out = Json::object();
    out["extend"] = extend;
    out["end"] = end;
    out["withdraw"] = withdraw;
    out["acknowledge"] = acknowledge;
    out["confirmReceipt"] = confirmReceipt;
    out["uploadAttachment"] = uploadAttachment;
    out["requestCover"] = requestCover;
    return out;
}

SickStationRef SickStationRef::fromJson(const Json &json)
{
    // The braces fill the members by position, so the order here must follow the declaration: id
    // first, then name.
    return {readInt(field(json, "id")), readStringOr(field(json, "name"), {})};
}

Json SickStationRef::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["name"] = toJsonValue(name);
    return out;
}

// Decodes the whole report tree. The order of the lines matters in one place only: openEnded takes
// its fallback from until, which has to be read before it.
SickReportDto SickReportDto::fromJson(const Json &json)
{
    SickReportDto out;
    out.id = readInt(field(json, "id"));
    out.organizationId = readIntOrNull(field(json, "organizationId"));
    out.user = UserRef::fromJson(asJsonMap(field(json, "user")));
    out.userPhone = readStringOrNull(field(json, "userPhone"));
    out.userPhoneDisplay = readStringOrNull(field(json, "userPhoneDisplay"));
    out.stations = decodeList<SickStationRef>(field(json, "stations"), SickStationRef::fromJson);
    out.from = parseDate(readString(field(json, "from")));
    out.until = parseDateOrNull(field(json, "until"));
    // Without an explicit flag the end date decides: no until gives true, an until of the 10th
    // gives false. An explicit flag wins even when it disagrees with until.
    out.openEnded = readBoolOr(field(json, "openEnded"), !out.until.has_value());
    out.markedUntil = parseDateOrNull(field(json, "markedUntil"));
    out.lastSickDay = parseDateOrNull(field(json, "lastSickDay"));
    out.status = enumFromJson<SickReportStatus>(field(json, "status"));
    out.message = readStringOrNull(field(json, "message"));
    out.createdAt = parseTimestampOrNull(field(json, "createdAt"));
    out.createdBy = decodeOptional<UserRef>(field(json, "createdBy"), UserRef::fromJson);
    out.reportedByAdmin = readBoolOr(field(json, "reportedByAdmin"), false);
    out.acknowledgedAt = parseTimestampOrNull(field(json, "acknowledgedAt"));
    out.acknowledgedBy = decodeOptional<UserRef>(field(json, "acknowledgedBy"), UserRef::fromJson);
    out.endedAt = parseTimestampOrNull(field(json, "endedAt"));
    out.endedBy = decodeOptional<UserRef>(field(json, "endedBy"), UserRef::fromJson);
    out.confirmationReceivedAt = parseTimestampOrNull(field(json, "confirmationReceivedAt"));
    out.confirmationReceivedBy = decodeOptional<UserRef>(field(json, "confirmationReceivedBy"), UserRef::fromJson);
    // The four counts are taken as sent and are not derived from days. openShifts and
    // openDays().size() are therefore separate numbers and may differ.
    out.attachmentCount = readIntOr(field(json, "attachmentCount"), 0);
    out.affectedShifts = readIntOr(field(json, "affectedShifts"), 0);
    out.openShifts = readIntOr(field(json, "openShifts"), 0);
    out.understaffedShifts = readIntOr(field(json, "understaffedShifts"), 0);
    out.days = decodeList<SickDayDto>(field(json, "days"), SickDayDto::fromJson);
    // Missing permissions become a copy of none(), which denies everything. canExtend() can still
    // return true for such a report through its date rule.
    out.permissions = decodeOptional<SickPermissionsDto>(field(json, "permissions"), SickPermissionsDto::fromJson)
                          .value_or(SickPermissionsDto::none());
    return out;
}

Json SickReportDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["organizationId"] = toJsonValue(organizationId);
    out["user"] = user.toJson();
    out["userPhone"] = toJsonValue(userPhone);
    out["userPhoneDisplay"] = toJsonValue(userPhoneDisplay);
    out["stations"] = record_json::listToJson(stations);
    out["from"] = toJsonValue(dateToJson(from));
    out["until"] = dateToJsonOrNull(until);
    out["openEnded"] = openEnded;
    out["markedUntil"] = dateToJsonOrNull(markedUntil);
    out["lastSickDay"] = dateToJsonOrNull(lastSickDay);
    out["status"] = enumToJson(status);
    out["message"] = toJsonValue(message);
    out["createdAt"] = timestampToJsonOrNull(createdAt);
    out["createdBy"] = record_json::recordOrNull(createdBy);
    out["reportedByAdmin"] = reportedByAdmin;
    out["acknowledgedAt"] = timestampToJsonOrNull(acknowledgedAt);
    out["acknowledgedBy"] = record_json::recordOrNull(acknowledgedBy);
    out["endedAt"] = timestampToJsonOrNull(endedAt);
    out["endedBy"] = record_json::recordOrNull(endedBy);
    out["confirmationReceivedAt"] = timestampToJsonOrNull(confirmationReceivedAt);
    out["confirmationReceivedBy"] = record_json::recordOrNull(confirmationReceivedBy);
    out["attachmentCount"] = attachmentCount;
    out["affectedShifts"] = affectedShifts;
    out["openShifts"] = openShifts;
    out["understaffedShifts"] = understaffedShifts;
    out["days"] = record_json::listToJson(days);
    // Written as a full object in every case, so a report read without permissions comes out with
    // seven false flags instead of a missing value.
    out["permissions"] = permissions.toJson();
    return out;
}

// Trimming serves the test only; the number is returned with its blanks. userPhoneDisplay is no
// fallback, so a report holding just the display form returns nothing.
std::optional<QString> SickReportDto::phoneToCall() const
{
    if (userPhone && !userPhone->trimmed().isEmpty())
        return userPhone;
    return std::nullopt;
}

QList<SickDayDto> SickReportDto::affectedDays() const
{
    QList<SickDayDto> out;
    for (const SickDayDto &day : days) {
        // Kept days count here but not in openDays(), which accepts marked days only. Skipped days
        // are in neither list.
        if (day.state == SickDayState::Marked || day.state == SickDayState::Kept)
            out.push_back(day);
    }
    return out;
}

QList<SickDayDto> SickReportDto::openDays() const
{
    QList<SickDayDto> out;
    for (const SickDayDto &day : days) {
        if (day.isOpen())
            out.push_back(day);
    }
    return out;
}

// A report has one entry per day and station, so a date can occur several times. The map holds the
// index of the best entry for each date, and copies are made only at the end. With the 5th
// skipped, the 5th marked and the 4th marked at indexes 0, 1 and 2, the map ends as 4th to 2 and
// 5th to 1, giving the 4th and then the 5th, both marked.
QList<SickDayDto> SickReportDto::sickDays() const
{
    // Keyed by the date itself: sorting by key is sorting by date.
    QMap<QDate, qsizetype> byDate;
    for (qsizetype i = 0; i < days.size(); ++i) {
        const SickDayDto &day = days[i];
        // Kept days and any other state drop out here, so a date with only such entries is missing
        // from the result.
        if (day.state != SickDayState::Marked && day.state != SickDayState::Skipped)
            continue;
        const auto it = byDate.find(day.date);
        if (it == byDate.end())
            byDate.insert(day.date, i);
        else if (days[*it].state == SickDayState::Skipped && day.state == SickDayState::Marked)
            *it = i;
    }
    QList<SickDayDto> out;
    out.reserve(byDate.size());
    // QMap iterates in ascending key order, which gives the sorting by date. The const view keeps
    // the loop on const iterators.
    for (const qsizetype index : std::as_const(byDate))
        out.push_back(days[index]);
    return out;
}

// The permission flag is enough by itself. Otherwise the report must be ended and have a last sick
// day; the second test also guards the dereference below.
bool SickReportDto::canExtend(const QDateTime &now) const
{
    if (permissions.extend)
        return true;
    if (status != SickReportStatus::Ended || !lastSickDay)
        return false;
    // The conversion to local time comes before the date is taken. At 22:30 UTC on the 10th in a
    // zone two hours ahead it is already the 11th, so a last sick day of the 10th no longer
    // qualifies. The last day itself still does.
    return *lastSickDay >= now.toLocalTime().date();
}

// Unset values are written in two ways: until and message appear as null, while userId and
// organizationId leave out their keys altogether. A message of blanks alone trims to nothing and
// is sent as null.
Json SickReportCreate::toJson() const
{
    const QString trimmedMessage = message.trimmed();
    Json out = Json::object();
    out["from"] = toJsonValue(dateToJson(from));
    out["until"] = dateToJsonOrNull(until);
    out["message"] = trimmedMessage.isEmpty() ? Json(nullptr) : toJsonValue(trimmedMessage);
    // Tests whether an id is set, not its value, so a set 0 would be written too.
    if (userId)
        out["userId"] = *userId;
    if (organizationId)
        out["organizationId"] = *organizationId;
    return out;
}

// The four day lists are decoded on their own and are not matched against report.days. A day found
// in both places is two independent copies, and changing one leaves the other as it was.
SickReportResultDto SickReportResultDto::fromJson(const Json &json)
{
    SickReportResultDto out;
    out.report = SickReportDto::fromJson(asJsonMap(field(json, "report")));
    out.affected = decodeList<SickDayDto>(field(json, "affected"), SickDayDto::fromJson);
    out.freeDays = decodeList<SickDayDto>(field(json, "freeDays"), SickDayDto::fromJson);
    out.restored = decodeList<SickDayDto>(field(json, "restored"), SickDayDto::fromJson);
    out.kept = decodeList<SickDayDto>(field(json, "kept"), SickDayDto::fromJson);
    out.findings = decodeList<Finding>(field(json, "findings"), Finding::fromJson);
    return out;
}

Json SickReportResultDto::toJson() const
{
    Json out = Json::object();
    out["report"] = report.toJson();
    out["affected"] = record_json::listToJson(affected);
    out["freeDays"] = record_json::listToJson(freeDays);
    out["restored"] = record_json::listToJson(restored);
    out["kept"] = record_json::listToJson(kept);
    out["findings"] = record_json::listToJson(findings);
    return out;
}
