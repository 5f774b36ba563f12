/*
 * Translates shift types, staffing requirements and staffing settings between JSON and their
 * structs. Reading looks each key up by name and gives many optional keys a default; writing
 * builds a new object from the members. Most enumeration fields travel as a pair of member and raw
 * text: reading fills both from the same JSON value, and writing passes both to a helper, so code
 * that changes one has to look after the other. Requirements have a full written form and a
 * trimmed one for sending, which is derived from the full one.
 */
#include "core/models/shift_type_models.h"

#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

using namespace record_json;

ShiftTypeDto ShiftTypeDto::fromJson(const Json &json)
{
    ShiftTypeDto t;
    t.id = readInt(field(json, "id"));
    t.stationId = readInt(field(json, "stationId"));
    t.code = readString(field(json, "code"));
    t.name = readString(field(json, "name"));
    const Json &category = field(json, "category");
    t.category = enumFromJson<ShiftCategory>(category);
    t.categoryWire = rawWire(category);
    t.startTime = LocalTime::fromJsonOrNull(field(json, "startTime"));
    t.endTime = LocalTime::fromJsonOrNull(field(json, "endTime"));
    t.breakMinutes = readIntOr(field(json, "breakMinutes"), 0);
    t.color = readString(field(json, "color"));
    const Json &absenceKind = field(json, "absenceKind");
    t.absenceKind = enumFromJsonOrNull<AbsenceKind>(absenceKind);
    t.absenceKindWire = rawWire(absenceKind);
    t.accountTypeId = readIntOrNull(field(json, "accountTypeId"));
    const Json &creditMode = field(json, "creditMode");
    t.creditMode = enumFromJson<CreditMode>(creditMode);
    t.creditModeWire = rawWire(creditMode);
    const Json &qualification = field(json, "requiredQualification");
    t.requiredQualification = enumFromJsonOrNull<Qualification>(qualification);
    t.requiredQualificationWire = rawWire(qualification);
    t.sortOrder = readIntOr(field(json, "sortOrder"), 0);
    // Without this key the type counts as active, the same as the member's initial value.
    t.active = readBoolOr(field(json, "active"), true);
    t.durationMinutes = readIntOr(field(json, "durationMinutes"), 0);
    t.workMinutes = readIntOr(field(json, "workMinutes"), 0);
    t.catalogWarnings = decodeStringList(field(json, "catalogWarnings"));
    // Training is entered with a note and free times but without a break.
    const bool training = t.category == ShiftCategory::Training;
    // These three defaults depend on the category, so it has to be read first. A training type
    // without the keys gets breakEntry false, noteEntry true and freeTimes true; another category
    // gets the opposite. A value given in the JSON wins over the default.
    t.breakEntry = readBoolOr(field(json, "breakEntry"), !training);
    t.noteEntry = readBoolOr(field(json, "noteEntry"), training);
    t.freeTimes = readBoolOr(field(json, "freeTimes"), training);
    return t;
}

// Writes each key that fromJson reads, including the computed durations and the catalog warnings.
Json ShiftTypeDto::toJson() const
{
    Json j = Json::object();
    j["id"] = id;
    j["stationId"] = stationId;
    j["code"] = toStd(code);
    j["name"] = toStd(name);
    j["category"] = toStd(wireValue(category, categoryWire));
    j["startTime"] = timeOrNull(startTime);
    j["endTime"] = timeOrNull(endTime);
    j["breakMinutes"] = breakMinutes;
    j["color"] = toStd(color);
    j["absenceKind"] = wireOrRawOrNull(absenceKind, absenceKindWire);
    j["accountTypeId"] = toJsonValue(accountTypeId);
    j["creditMode"] = wireOrRaw(creditMode, creditModeWire);
    j["requiredQualification"] = wireOrNull(requiredQualification, requiredQualificationWire);
    j["sortOrder"] = sortOrder;
    j["active"] = active;
    j["durationMinutes"] = durationMinutes;
    j["workMinutes"] = workMinutes;
    j["catalogWarnings"] = toJsonValue(catalogWarnings);
    j["breakEntry"] = breakEntry;
    j["noteEntry"] = noteEntry;
    j["freeTimes"] = freeTimes;
    return j;
}

// Uses the same keys and helpers as ShiftTypeDto::toJson but has no id, station, durations or
// catalog warnings. A new editable field has to be added in both methods.
Json ShiftTypeUpsert::toJson() const
{
    Json j = Json::object();
    j["code"] = toStd(code);
    j["name"] = toStd(name);
    j["category"] = toStd(wireValue(category, categoryWire));
    j["startTime"] = timeOrNull(startTime);
    j["endTime"] = timeOrNull(endTime);
    j["breakMinutes"] = breakMinutes;
    j["color"] = toStd(color);
    j["absenceKind"] = wireOrRawOrNull(absenceKind, absenceKindWire);
    j["accountTypeId"] = toJsonValue(accountTypeId);
    j["creditMode"] = wireOrRaw(creditMode, creditModeWire);
    j["requiredQualification"] = wireOrNull(requiredQualification, requiredQualificationWire);
    j["sortOrder"] = sortOrder;
    j["active"] = active;
    j["breakEntry"] = breakEntry;
    j["noteEntry"] = noteEntry;
    j["freeTimes"] = freeTimes;
    return j;
}

StaffingRequirementDto StaffingRequirementDto::fromJson(const Json &json)
{
    StaffingRequirementDto r;
    r.id = readIntOrNull(field(json, "id"));
    r.shiftTypeId = readIntOrNull(field(json, "shiftTypeId"));
    r.shiftCode = readStringOrNull(field(json, "shiftCode"));
    // Unlike qualification and countCategory, the day type has no raw text stored beside it.
    r.dayType = enumFromJsonOrNull<DayType>(field(json, "dayType")); // strict for present texts
    r.minCount = readIntOr(field(json, "minCount"), 0);
    const Json &qualification = field(json, "qualification");
    r.qualification = enumFromJsonOrNull<Qualification>(qualification);
    r.qualificationWire = rawWire(qualification);
    r.label = readStringOr(field(json, "label"), QString());
    r.windowStart = LocalTime::fromJsonOrNull(field(json, "windowStart"));
    r.windowEnd = LocalTime::fromJsonOrNull(field(json, "windowEnd"));
    // Null leaves the optional unset, while an empty list sets it. The difference matters in
    // toUpsertJson, where a set list removes the day type even if it holds no days.
    if (const Json &weekdays = field(json, "weekdays"); !weekdays.is_null())
        r.weekdays = decodeStringList(weekdays);
    r.monthDays = readStringOrNull(field(json, "monthDays"));
    r.holidays = readStringOrNull(field(json, "holidays"));
    const Json &countCategory = field(json, "countCategory");
    r.countCategory = enumFromJsonOrNull<ShiftCategory>(countCategory);
    r.countCategoryWire = rawWire(countCategory);
    r.maxCount = readIntOrNull(field(json, "maxCount"));
    r.whenShiftTypeId = readIntOrNull(field(json, "whenShiftTypeId"));
    r.whenShiftCode = readStringOrNull(field(json, "whenShiftCode"));
    r.whenCount = readIntOrNull(field(json, "whenCount"));
    r.active = readBoolOr(field(json, "active"), true);
    r.blocking = readBoolOr(field(json, "blocking"), false);
    return r;
}

// The keys up to label are written in every case, with null for an unset optional. From
// windowStart on, a key appears only when its value is set or differs from its default.
Json StaffingRequirementDto::toJson() const
{
    Json j = Json::object();
    j["id"] = toJsonValue(id);
    j["shiftTypeId"] = toJsonValue(shiftTypeId);
    j["shiftCode"] = toJsonValue(shiftCode);
    j["dayType"] = enumOrNull(dayType);
    j["minCount"] = minCount;
    j["qualification"] = wireOrNull(qualification, qualificationWire);
    j["label"] = toStd(label);
    if (windowStart)
        j["windowStart"] = windowStart->toJson();
    if (windowEnd)
        j["windowEnd"] = windowEnd->toJson();
    if (weekdays)
        j["weekdays"] = toJsonValue(*weekdays);
    if (monthDays)
        j["monthDays"] = toStd(*monthDays);
    if (holidays)
        j["holidays"] = toStd(*holidays);
    // The member decides whether the key is written; a raw text without a member is not sent.
    if (countCategory)
        j["countCategory"] = toStd(wireValue(*countCategory, countCategoryWire));
    if (maxCount)
        j["maxCount"] = *maxCount;
    if (whenShiftTypeId)
        j["whenShiftTypeId"] = *whenShiftTypeId;
    if (whenShiftCode)
        j["whenShiftCode"] = toStd(*whenShiftCode);
    if (whenCount)
        j["whenCount"] = *whenCount;
    // Both flags are written only when they differ from the defaults in fromJson. An active,
    // non-blocking requirement therefore carries neither key and still reads back as active and
    // non-blocking.
    if (!active)
        j["active"] = false;
    if (blocking)
        j["blocking"] = true;
    return j;
}

// Starts from the full form and removes keys, so a field added to toJson is also sent here unless
// it is erased.
Json StaffingRequirementDto::toUpsertJson() const
{
    Json j = toJson();
    j.erase("id");
    j.erase("whenShiftCode");
    // The full form writes an unset code as null; here the key is left out instead. Other unset
    // values, such as shiftTypeId, stay as null.
    if (!shiftCode)
        j.erase("shiftCode");
    // The finer day filter replaces the coarse day type.
    if (weekdays || monthDays || holidays)
        j.erase("dayType");
    // With monthDays set and dayType Weekday, the result holds monthDays and no dayType. Without a
    // day filter, dayType stays, as null when unset.
    return j;
}

// One window bound alone is enough to make this false. A shift type id has no influence on the
// result.
bool StaffingRequirementDto::isCategory() const
{
    return countCategory.has_value() && !windowStart && !windowEnd;
}

// The minutes and their switch are read independently, so a stored minimum can exist while it is
// switched off.
StaffingSettingsDto StaffingSettingsDto::fromJson(const Json &json)
{
    StaffingSettingsDto s;
    s.minDutyMinutes = readIntOrNull(field(json, "minDutyMinutes"));
    s.minDutyActive = readBoolOr(field(json, "minDutyActive"), false);
    s.maxWishFreePerMonth = readIntOrNull(field(json, "maxWishFreePerMonth"));
    return s;
}

// All three keys are written each time; an unset number becomes null, which fromJson reads back as
// unset.
Json StaffingSettingsDto::toJson() const
{
    Json j = Json::object();
    j["minDutyMinutes"] = toJsonValue(minDutyMinutes);
    j["minDutyActive"] = minDutyActive;
    j["maxWishFreePerMonth"] = toJsonValue(maxWishFreePerMonth);
    return j;
}
