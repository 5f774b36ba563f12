/*
 * Builds the query for possible swaps and converts the answer, which nests from the month plan
 * down to colleagues, their options and the shifts on both sides. The preview of one chosen swap
 * is converted here too, reusing the item and finding types of a real swap request. Flags and
 * reasons are carried as the server sends them; nothing is worked out again from the dates. Absent
 * values matter in two places: the request leaves their keys out, and an option without findings
 * stays distinct from one with an empty list.
 */
#include "core/models/swap_option_models.h"

#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

// A key appears only for a value that is set: with just targetUserId 12 the body is
// {"targetUserId": 12}, and with nothing set it is {}, not null.
Json SwapOptionsRequest::toJson() const
{
    Json out = Json::object();
    if (myDate)
        out["myDate"] = toJsonValue(dateToJson(*myDate));
    if (theirDate)
        out["theirDate"] = toJsonValue(dateToJson(*theirDate));
    if (targetUserId)
        out["targetUserId"] = *targetUserId;
    return out;
}

SwapOptionDto SwapOptionDto::fromJson(const Json &json)
{
    SwapOptionDto out;
    const QStringList dates = decodeStringList(field(json, "dates"));
    out.dates.reserve(dates.size());
    for (const QString &text : dates)
        out.dates.push_back(parseDate(text));
    out.myDate = parseDate(readString(field(json, "myDate")));
    out.theirDate = parseDate(readString(field(json, "theirDate")));
    // Taken from the reply and not compared with myDate and theirDate, so the three can disagree
    // if the server's data does.
    out.sameDay = readBoolOr(field(json, "sameDay"), false);
    out.myShift = decodeOptional<SwapShiftDto>(field(json, "myShift"), SwapShiftDto::fromJson);
    out.theirShift = decodeOptional<SwapShiftDto>(field(json, "theirShift"), SwapShiftDto::fromJson);
    // Null must leave the optional unset, because decoding it into a list would lose the
    // difference between "not given" and "none found". An empty array yields a set, empty list.
    if (const Json &findings = field(json, "findings"); !findings.is_null())
        out.findings = decodeList<Finding>(findings, Finding::fromJson);
    return out;
}

Json SwapOptionDto::toJson() const
{
    Json out = Json::object();
    Json dateTexts = Json::array();
    for (const QDate &date : dates)
        dateTexts.push_back(toJsonValue(dateToJson(date)));
    out["dates"] = std::move(dateTexts);
    out["myDate"] = toJsonValue(dateToJson(myDate));
    out["theirDate"] = toJsonValue(dateToJson(theirDate));
    out["sameDay"] = sameDay;
    out["myShift"] = record_json::recordOrNull(myShift);
    out["theirShift"] = record_json::recordOrNull(theirShift);
    // Mirrors the reader: an unset optional becomes null, an empty list becomes [].
    out["findings"] = findings ? record_json::listToJson(*findings) : Json(nullptr);
    return out;
}

SwapColleagueOptionsDto SwapColleagueOptionsDto::fromJson(const Json &json)
{
    SwapColleagueOptionsDto out;
    out.user = UserRef::fromJson(asJsonMap(field(json, "user")));
    out.options = decodeList<SwapOptionDto>(field(json, "options"), SwapOptionDto::fromJson);
    // Read independently of options; no check here ties a reason to an empty option list.
    out.reason = readStringOrNull(field(json, "reason"));
    return out;
}

Json SwapColleagueOptionsDto::toJson() const
{
    Json out = Json::object();
    out["user"] = user.toJson();
    out["options"] = record_json::listToJson(options);
    out["reason"] = toJsonValue(reason);
    return out;
}

SwapOptionsDto SwapOptionsDto::fromJson(const Json &json)
{
    SwapOptionsDto out;
    // The dates are optional at this level, whereas each SwapOptionDto reads its own pair as
    // required.
    out.myDate = parseDateOrNull(field(json, "myDate"));
    out.theirDate = parseDateOrNull(field(json, "theirDate"));
    out.colleagues = decodeList<SwapColleagueOptionsDto>(field(json, "colleagues"), SwapColleagueOptionsDto::fromJson);
    return out;
}

Json SwapOptionsDto::toJson() const
{
    Json out = Json::object();
    out["myDate"] = dateToJsonOrNull(myDate);
    out["theirDate"] = dateToJsonOrNull(theirDate);
    out["colleagues"] = record_json::listToJson(colleagues);
    return out;
}

// Scans the list in order and returns a copy, so changing the result does not alter colleagues.
std::optional<SwapColleagueOptionsDto> SwapOptionsDto::colleague(qint64 userId) const
{
    for (const SwapColleagueOptionsDto &entry : colleagues) {
        if (entry.user.id == userId)
            return entry;
    }
    return std::nullopt;
}

SwapPreviewDto SwapPreviewDto::fromJson(const Json &json)
{
    SwapPreviewDto out;
    out.type = enumFromJson<SwapType>(field(json, "type"));
    out.requiresApproval = readBoolOr(field(json, "requiresApproval"), false);
    out.items = decodeList<SwapItemDto>(field(json, "items"), SwapItemDto::fromJson);
    out.previewFindings = decodeList<Finding>(field(json, "previewFindings"), Finding::fromJson);
    return out;
}

Json SwapPreviewDto::toJson() const
{
    Json out = Json::object();
    out["type"] = enumToJson(type);
    out["requiresApproval"] = requiresApproval;
    out["items"] = record_json::listToJson(items);
    out["previewFindings"] = record_json::listToJson(previewFindings);
    return out;
}
