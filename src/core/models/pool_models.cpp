/*
 * Reads pool people and their duties from JSON and writes them back, and also writes the request
 * records that name them. Reading fills a record field by field, with fallbacks for values that
 * may be null; writing builds a fresh object under the same keys. A change response nests the
 * duty, the person and the validation result and hands each to its own reader or writer. The
 * functions share no state, so each record can be converted on its own.
 */
#include "core/models/pool_models.h"

#include "core/models/custom_time.h"
#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

using namespace record_json;

namespace {
// A displayName that is given is used as it stands, and only null leads to the joined names.
// Trimming removes the joining space when one name is missing: "Anna" and "" give "Anna", and two
// empty names give an empty text.
QString poolDefaultDisplayName(const Json &json, const QString &firstName, const QString &lastName)
{
    const Json &given = field(json, "displayName");
    if (!given.is_null())
        return readString(given);
    return (firstName + u' ' + lastName).trimmed();
}

// A note made of blanks counts as no note: "  " is written as null, " late " as "late".
Json poolTrimmedNoteOrNull(const std::optional<QString> &note)
{
    if (!note)
        return nullptr;
    const QString trimmed = note->trimmed();
    return trimmed.isEmpty() ? Json(nullptr) : Json(toStd(trimmed));
}
} // namespace

PoolDutyDto PoolDutyDto::fromJson(const Json &json)
{
    PoolDutyDto d;
    d.id = readInt(field(json, "id"));
    d.poolPersonId = readInt(field(json, "poolPersonId"));
    d.firstName = readStringOr(field(json, "firstName"), QString());
    d.lastName = readStringOr(field(json, "lastName"), QString());
    // Has to follow the two name fields, because the fallback is built from them.
    d.displayName = poolDefaultDisplayName(json, d.firstName, d.lastName);
    d.qualification = enumFromJson<Qualification>(field(json, "qualification"));
    d.date = parseDate(readString(field(json, "date")));
    d.shiftTypeId = readIntOrNull(field(json, "shiftTypeId"));
    d.code = readStringOrNull(field(json, "code"));
    // Takes the whole object because a missing flag is derived from shiftTypeId: with a shift type
    // the duty is not custom, without one it is.
    d.custom = readCustom(json);
    // Stored apart from the text label() computes, which may prefer the code.
    d.rawLabel = readStringOrNull(field(json, "label"));
    d.category = enumFromJsonOrNull<ShiftCategory>(field(json, "category"));
    d.startTime = LocalTime::fromJsonOrNull(field(json, "startTime"));
    d.endTime = LocalTime::fromJsonOrNull(field(json, "endTime"));
    d.workMinutes = readIntOr(field(json, "workMinutes"), 0);
    d.note = readStringOrNull(field(json, "note"));
    d.updatedBy = decodeOptional<UserRef>(field(json, "updatedBy"), UserRef::fromJson);
    d.updatedAt = parseTimestampOrNull(field(json, "updatedAt"));
    return d;
}

Json PoolDutyDto::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["poolPersonId"] = poolPersonId;
    j["firstName"] = toStd(firstName);
    j["lastName"] = toStd(lastName);
    j["displayName"] = toStd(displayName);
    j["qualification"] = enumToJson(qualification);
    j["date"] = toStd(dateToJson(date));
    j["shiftTypeId"] = toJsonValue(shiftTypeId);
    j["code"] = toJsonValue(code);
    j["custom"] = custom;
    // Writes the computed text, so it can differ from the label that was read: a non-custom duty
    // with code "N" and label "X" goes out with "N".
    j["label"] = toStd(label());
    j["category"] = enumOrNull(category);
    j["startTime"] = timeOrNull(startTime);
    j["endTime"] = timeOrNull(endTime);
    j["workMinutes"] = workMinutes;
    j["note"] = toJsonValue(note);
    j["updatedBy"] = recordOrNull(updatedBy);
    j["updatedAt"] = timestampToJsonOrNull(updatedAt);
    return j;
}

// A custom duty ignores its code and shows its own label, or a text made from its times when it
// has none. Other duties prefer the code and fall back to the label; with neither, the text is
// empty.
QString PoolDutyDto::label() const
{
    if (custom)
        return rawLabel ? *rawLabel : CustomTime::label(startTime, endTime);
    if (code)
        return *code;
    return rawLabel.value_or(QString());
}

PoolPersonDto PoolPersonDto::fromJson(const Json &json)
{
    PoolPersonDto p;
    p.id = readInt(field(json, "id"));
    p.firstName = readStringOr(field(json, "firstName"), QString());
    p.lastName = readStringOr(field(json, "lastName"), QString());
    p.displayName = poolDefaultDisplayName(json, p.firstName, p.lastName);
    p.qualification = enumFromJson<Qualification>(field(json, "qualification"));
    p.dutiesHere = readIntOr(field(json, "dutiesHere"), 0);
    p.lastUsedHere = parseDateOrNull(field(json, "lastUsedHere"));
    // A person counts as active unless the JSON says otherwise.
    p.active = readBoolOr(field(json, "active"), true);
    p.createdAt = parseTimestampOrNull(field(json, "createdAt"));
    p.createdBy = decodeOptional<UserRef>(field(json, "createdBy"), UserRef::fromJson);
    return p;
}

Json PoolPersonDto::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["firstName"] = toStd(firstName);
    j["lastName"] = toStd(lastName);
    j["displayName"] = toStd(displayName);
    j["qualification"] = enumToJson(qualification);
    j["dutiesHere"] = dutiesHere;
    j["lastUsedHere"] = dateToJsonOrNull(lastUsedHere);
    j["active"] = active;
    j["createdAt"] = timestampToJsonOrNull(createdAt);
    j["createdBy"] = recordOrNull(createdBy);
    return j;
}

// Trims on writing only, so the record itself keeps the names as they were set.
Json PoolPersonCreate::toJson() const
{
    Json j = Json::object();
    j["firstName"] = toStd(firstName.trimmed());
    j["lastName"] = toStd(lastName.trimmed());
    j["qualification"] = enumToJson(qualification);
    return j;
}

// Writes every key on each call, with null for an empty optional. The choice between person id and
// new person, and between shift type and times, is not checked here, so the caller has to fill the
// record accordingly.
Json PoolDutyUpsert::toJson() const
{
    Json j = Json::object();
    j["id"] = toJsonValue(id);
    j["poolPersonId"] = toJsonValue(poolPersonId);
    j["newPerson"] = recordOrNull(newPerson);
    j["date"] = toStd(dateToJson(date));
    j["shiftTypeId"] = toJsonValue(shiftTypeId);
    j["startTime"] = timeOrNull(startTime);
    j["endTime"] = timeOrNull(endTime);
    j["note"] = poolTrimmedNoteOrNull(note);
    return j;
}

PoolDutyChangeResponse PoolDutyChangeResponse::fromJson(const Json &json)
{
    PoolDutyChangeResponse r;
    // Either record may be null and then stays empty; planVersion has no fallback.
    r.poolDuty = decodeOptional<PoolDutyDto>(field(json, "poolDuty"), PoolDutyDto::fromJson);
    r.poolPerson = decodeOptional<PoolPersonDto>(field(json, "poolPerson"), PoolPersonDto::fromJson);
    r.planVersion = readInt(field(json, "planVersion"));
    r.validation = ValidationDto::fromJson(asJsonMap(field(json, "validation")));
    return r;
}

Json PoolDutyChangeResponse::toJson() const
{
    Json j = Json::object();
    j["poolDuty"] = recordOrNull(poolDuty);
    j["poolPerson"] = recordOrNull(poolPerson);
    j["planVersion"] = planVersion;
    j["validation"] = validation.toJson();
    return j;
}
