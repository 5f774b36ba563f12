/*
 * Converts the activity feed between JSON and the model structs, from a page down through its
 * items to the people, values, references and swap details inside them. The fromJson() methods use
 * the strict read helpers, while the fromJsonLenient() and most fromJsonOrNull() methods drop or
 * replace what they cannot use. ActivityItem keeps type and category as received texts and works
 * out the enums on demand. The toJson() methods write the same keys back, though alternative
 * spellings and value shapes are normalised on the way.
 */
#include "core/models/activity_models.h"

#include "core/models/json_utils.h"

#include <algorithm>

namespace {

// Converts from the UTF-16 of QString to the UTF-8 that the JSON library stores.
Json activityText(const QString &text)
{
    return Json(text.toStdString());
}

// Only an absent text becomes null; a text that is present but empty is written as "".
Json activityTextOrNull(const std::optional<QString> &text)
{
    return text ? activityText(*text) : Json(nullptr);
}

// Works for any record type with a toJson() method, which lets optional people, values and swap
// details share it.
template<typename T>
Json activityRecordOrNull(const std::optional<T> &record)
{
    return record ? record->toJson() : Json(nullptr);
}

// "start", else "startTime" when "start" is absent or null; a time only when
// it is a non-empty text that LocalTime::parse accepts.
std::optional<LocalTime> activityValueTime(const Json &object, std::string_view key, std::string_view alternative)
{
    // A pointer, because the choice may move on to the second key and a reference cannot be
    // rebound. The alternative is tried only when the first key is null: with "start" as "" and
    // "startTime" as "08:00" the result is absent, not 08:00.
    const Json *value = &field(object, key);
    if (value->is_null())
        value = &field(object, alternative);
    if (!value->is_string() || value->get_ref<const std::string &>().empty())
        return std::nullopt;
    try {
        return LocalTime::parse(QString::fromStdString(value->get_ref<const std::string &>()));
    } catch (const ModelError &) {
        // A malformed time costs only this one field; the shift's code, name and other time are
        // still read.
        return std::nullopt;
    }
}

// Same order of preference as activityValueTime(): the second key counts only when the first is
// null. An empty first text therefore wins over a filled alternative.
std::optional<QString> activityTextOr(const Json &object, std::string_view key, std::string_view alternative)
{
    const Json &value = field(object, key);
    return readStringOrNull(value.is_null() ? field(object, alternative) : value);
}

// Does not trim, so a text made of spaces counts as non-empty here.
bool activityNonEmpty(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

} // namespace

// The strict reader, used for the subject of a feed entry. The id has to be readable as an
// integer, whereas a missing name becomes an empty text.
ActivityPerson ActivityPerson::fromJson(const Json &json)
{
    ActivityPerson person;
    person.id = readInt(field(json, "id"));
    person.displayName = readStringOr(field(json, "displayName"), QString());
    return person;
}

std::optional<ActivityPerson> ActivityPerson::fromJsonOrNull(const Json &json)
{
    const auto id = lenientInt(lenientField(json, "id"));
    if (!id)
        return std::nullopt;
    // Aggregate initialisation, so the values must stay in the order in which the struct declares
    // its fields.
    return ActivityPerson{*id, lenientString(lenientField(json, "displayName")).value_or(QString())};
}

Json ActivityPerson::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["displayName"] = activityText(displayName);
    return out;
}

ActivityStation ActivityStation::fromJson(const Json &json)
{
    ActivityStation station;
    station.id = readInt(field(json, "id"));
    station.name = readStringOr(field(json, "name"), QString());
    return station;
}

// Follows the same pattern as ActivityPerson::fromJsonOrNull(): the id decides whether there is a
// station at all, and the name is optional.
std::optional<ActivityStation> ActivityStation::fromJsonOrNull(const Json &json)
{
    const auto id = lenientInt(lenientField(json, "id"));
    if (!id)
        return std::nullopt;
    return ActivityStation{*id, lenientString(lenientField(json, "name")).value_or(QString())};
}

Json ActivityStation::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["name"] = activityText(name);
    return out;
}

// Unlike a person, an actor may have no id, so that one is read as optional. An unlisted role
// becomes Employee.
ActivityActor ActivityActor::fromJson(const Json &json)
{
    ActivityActor actor;
    actor.id = readIntOrNull(field(json, "id"));
    actor.displayName = readStringOr(field(json, "displayName"), QString());
    actor.role = enumFromJson<ActivityActorRole>(readableMembers<ActivityActorRole>(), field(json, "role"),
                                                 ActivityActorRole::Employee);
    return actor;
}

ActivityActor ActivityActor::fromJsonLenient(const Json &json)
{
    // The two defaults differ on purpose of meaning: no object at all yields System without id or
    // name, while an object with an unusable role is still a person and yields Employee.
    if (!json.is_object())
        return ActivityActor{std::nullopt, QString(), ActivityActorRole::System};
    ActivityActor actor;
    actor.id = lenientInt(lenientField(json, "id"));
    actor.displayName = lenientString(lenientField(json, "displayName")).value_or(QString());
    actor.role = findWireMember<ActivityActorRole>(lenientField(json, "role")).value_or(ActivityActorRole::Employee);
    return actor;
}

Json ActivityActor::toJson() const
{
    Json out = Json::object();
    out["id"] = toJsonValue(id);
    out["displayName"] = activityText(displayName);
    out["role"] = enumToJson(role);
    return out;
}

// The key names are kept here and in writeTo() only, and the caller supplies the way of reading. A
// key added here needs its counterpart in writeTo(), or it is lost when the record is written.
// Year and month get no range check.
PlanRecordRefs PlanRecordRefs::read(const std::function<std::optional<qint64>(std::string_view)> &intAt)
{
    PlanRecordRefs refs;
    refs.planId = intAt("planId");
    refs.year = intAt("year");
    refs.month = intAt("month");
    refs.swapId = intAt("swapId");
    refs.timeOffRequestId = intAt("timeOffRequestId");
    refs.sickReportId = intAt("sickReportId");
    return refs;
}

// Adds to the given object instead of creating one, so that ActivityRefs::toJson() can put its own
// keys beside these.
void PlanRecordRefs::writeTo(Json &out) const
{
    out["planId"] = toJsonValue(planId);
    out["year"] = toJsonValue(year);
    out["month"] = toJsonValue(month);
    out["swapId"] = toJsonValue(swapId);
    out["timeOffRequestId"] = toJsonValue(timeOffRequestId);
    out["sickReportId"] = toJsonValue(sickReportId);
}

ActivityRefs ActivityRefs::fromJson(const Json &json)
{
    ActivityRefs refs;
    // The cast assigns just the base part of refs; the fields that ActivityRefs adds are filled
    // afterwards. The lambda captures json by reference, which is fine because read() calls it
    // only before returning.
    static_cast<PlanRecordRefs &>(refs) =
        PlanRecordRefs::read([&json](std::string_view key) { return readIntOrNull(field(json, key)); });
    refs.coverRequestId = readIntOrNull(field(json, "coverRequestId"));
    refs.accountTypeCode = readStringOrNull(field(json, "accountTypeCode"));
    refs.accountTypeId = readIntOrNull(field(json, "accountTypeId"));
    return refs;
}

Json ActivityRefs::toJson() const
{
    Json out = Json::object();
    writeTo(out);
    out["coverRequestId"] = toJsonValue(coverRequestId);
    out["accountTypeCode"] = activityTextOrNull(accountTypeCode);
    // Differs from the other references, which are written as null when absent; here the key
    // itself is left out.
    if (accountTypeId)
        out["accountTypeId"] = *accountTypeId;
    return out;
}

// Reduces three JSON shapes to one struct. A text or number fills only the text field, and an
// object can fill all fields. The result is absent when nothing would identify the content.
std::optional<ActivityValue> ActivityValue::fromJsonOrNull(const Json &json)
{
    if (json.is_null())
        return std::nullopt;
    if (json.is_string()) {
        const QString trimmed = QString::fromStdString(json.get_ref<const std::string &>()).trimmed();
        if (trimmed.isEmpty())
            return std::nullopt;
        ActivityValue value;
        value.text = trimmed;
        return value;
    }
    if (json.is_number()) {
        ActivityValue value;
        // Keeps the number as its JSON text, so 7 becomes "7". toJson() then writes it as a text,
        // not as a number.
        value.text = QString::fromStdString(json.dump());
        return value;
    }
    const Json &object = asJsonMap(json);
    ActivityValue value;
    value.code = readStringOrNull(field(object, "code"));
    value.text = activityTextOr(object, "text", "value");
    value.name = activityTextOr(object, "name", "label");
    // Colour and times alone do not make a value: {"color": "red", "start": "08:00"} is absent.
    // The check comes before those fields are read, so they play no part in it.
    if (!activityNonEmpty(value.code) && !activityNonEmpty(value.text) && !activityNonEmpty(value.name))
        return std::nullopt;
    // toJson() tests whether a code is set, not whether it is empty. With the reset, {"code": "",
    // "text": "Frei"} holds only a text and is written as plain "Frei" instead of an object.
    if (value.code && value.code->isEmpty())
        value.code.reset();
    value.color = readStringOrNull(field(object, "color"));
    value.start = activityValueTime(object, "start", "startTime");
    value.end = activityValueTime(object, "end", "endTime");
    return value;
}

Json ActivityValue::toJson() const
{
    // The test leaves text out, as it is the one field the plain form can carry. A value with no
    // field set is written as "", which fromJsonOrNull() reads back as absent.
    if (!code && !name && !color && !start && !end)
        return activityText(text.value_or(QString()));
    Json out = Json::object();
    out["code"] = activityTextOrNull(code);
    out["name"] = activityTextOrNull(name);
    out["color"] = activityTextOrNull(color);
    out["start"] = start ? start->toJson() : Json(nullptr);
    out["end"] = end ? end->toJson() : Json(nullptr);
    out["text"] = activityTextOrNull(text);
    return out;
}

// An unusable date discards the day, since the list of days is sorted by it. The two values are
// less forgiving: a boolean or an array in "before" or "after" still fails as described for
// ActivityValue.
std::optional<ActivitySwapDay> ActivitySwapDay::fromJsonOrNull(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto date = lenientDate(field(json, "date"));
    if (!date)
        return std::nullopt;
    ActivitySwapDay day;
    day.date = *date;
    day.before = ActivityValue::fromJsonOrNull(field(json, "before"));
    day.after = ActivityValue::fromJsonOrNull(field(json, "after"));
    // Only a real JSON boolean is taken. Anything else leaves the field unset, which stays
    // distinct from false and is not written by toJson().
    if (const Json &v = field(json, "beforeDuty"); v.is_boolean())
        day.beforeDuty = v.get<bool>();
    if (const Json &v = field(json, "afterDuty"); v.is_boolean())
        day.afterDuty = v.get<bool>();
    return day;
}

Json ActivitySwapDay::toJson() const
{
    Json out = Json::object();
    out["date"] = activityText(dateToJson(date));
    out["before"] = activityRecordOrNull(before);
    out["after"] = activityRecordOrNull(after);
    if (beforeDuty)
        out["beforeDuty"] = *beforeDuty;
    if (afterDuty)
        out["afterDuty"] = *afterDuty;
    return out;
}

// An object is enough to give a result, even an empty one, which then has no counterpart, both
// flags false and no days.
std::optional<ActivitySwapInfo> ActivitySwapInfo::fromJsonOrNull(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    ActivitySwapInfo info;
    info.counterpart = ActivityPerson::fromJsonOrNull(field(json, "counterpart"));
    if (const Json &status = field(json, "status"); status.is_string() && !status.get_ref<const std::string &>().empty())
        info.status = QString::fromStdString(status.get_ref<const std::string &>());
    // Compares with the JSON value true, so a missing key, null, 1 or the text "true" all give
    // false and none of them raises an error.
    info.requiresApproval = field(json, "requiresApproval") == Json(true);
    info.sentByMe = field(json, "sentByMe") == Json(true);
    if (const Json &days = field(json, "days"); days.is_array()) {
        // Elements that are no usable day are skipped, so the list can be shorter than the array
        // received.
        for (const Json &element : days) {
            if (auto day = ActivitySwapDay::fromJsonOrNull(element))
                info.days.push_back(std::move(*day));
        }
        // The stable sort keeps the received order among days with equal dates: the 12th, the 3rd
        // and a second 12th become the 3rd, then both 12ths as they came.
        std::stable_sort(info.days.begin(), info.days.end(),
                         [](const ActivitySwapDay &a, const ActivitySwapDay &b) { return a.date < b.date; });
    }
    if (const Json &comment = field(json, "comment"); comment.is_string()) {
        const QString trimmed = QString::fromStdString(comment.get_ref<const std::string &>()).trimmed();
        if (!trimmed.isEmpty())
            info.comment = trimmed;
    }
    return info;
}

Json ActivitySwapInfo::toJson() const
{
    Json out = Json::object();
    out["counterpart"] = activityRecordOrNull(counterpart);
    out["status"] = activityTextOrNull(status);
    out["requiresApproval"] = requiresApproval;
    out["sentByMe"] = sentByMe;
    // Named with an underscore because days is the member being read. Without any days an empty
    // array is written, not null.
    Json days_ = Json::array();
    for (const ActivitySwapDay &day : days)
        days_.push_back(day.toJson());
    out["days"] = std::move(days_);
    out["comment"] = activityTextOrNull(comment);
    return out;
}

// Reads the nested records with their strict readers, unlike the swap details, which tolerate most
// wrong kinds.
ActivityItem ActivityItem::fromJson(const Json &json)
{
    ActivityItem item;
    item.id = jsonValueAsText(field(json, "id"));
    item.at = readTimestamp(field(json, "at"));
    // Has to be read before the category, because item.type() below works from this text.
    item.typeWire = readStringOr(field(json, "type"), QStringLiteral("UNKNOWN"));
    const Json &category = field(json, "category");
    // Without a category, the wire text of the type's category is stored: type "SWAP_SENT" gives
    // "SWAP". toJson() then writes that text, although it was not in the input.
    item.categoryWire = category.is_null() ? enumWire(activityTypeCategory(item.type())) : readString(category);
    item.title = readStringOr(field(json, "title"), QString());
    item.detail = readStringOrNull(field(json, "detail"));
    item.actor = decodeOptional<ActivityActor>(field(json, "actor"), ActivityActor::fromJson);
    item.subject = decodeOptional<ActivityPerson>(field(json, "subject"), ActivityPerson::fromJson);
    item.station = decodeOptional<ActivityStation>(field(json, "station"), ActivityStation::fromJson);
    item.date = parseDateOrNull(field(json, "date"));
    item.before = ActivityValue::fromJsonOrNull(field(json, "before"));
    item.after = ActivityValue::fromJsonOrNull(field(json, "after"));
    item.amountMinutes = readIntOrNull(field(json, "amountMinutes"));
    // Missing references become an empty record, so refs needs no presence check and toJson()
    // writes an object for it in either case.
    item.refs = decodeOptional<ActivityRefs>(field(json, "refs"), ActivityRefs::fromJson).value_or(ActivityRefs());
    item.swap = ActivitySwapInfo::fromJsonOrNull(field(json, "swap"));
    return item;
}

Json ActivityItem::toJson() const
{
    Json out = Json::object();
    out["id"] = activityText(id);
    out["at"] = activityText(timestampToJson(at));
    out["category"] = activityText(categoryWire);
    out["type"] = activityText(typeWire);
    out["title"] = activityText(title);
    out["detail"] = activityTextOrNull(detail);
    out["actor"] = activityRecordOrNull(actor);
    out["subject"] = activityRecordOrNull(subject);
    out["station"] = activityRecordOrNull(station);
    out["date"] = dateToJsonOrNull(date);
    out["before"] = activityRecordOrNull(before);
    out["after"] = activityRecordOrNull(after);
    out["amountMinutes"] = toJsonValue(amountMinutes);
    out["refs"] = refs.toJson();
    out["swap"] = activityRecordOrNull(swap);
    return out;
}

// Decodes the stored text on each call. An unlisted type gives Unknown here while typeWire keeps
// the original text.
ActivityType ActivityItem::type() const
{
    return enumFromJson<ActivityType>(readableMembers<ActivityType>(), activityText(typeWire), ActivityType::Unknown);
}

ActivityCategory ActivityItem::category() const
{
    const ActivityCategory listed = enumFromJson<ActivityCategory>(readableMembers<ActivityCategory>(),
                                                                   activityText(categoryWire), ActivityCategory::Unknown);
    // This also applies when the server itself sent "UNKNOWN": with type "SICK_ENDED" the result
    // is Sick. If the type is unknown too, the result remains Unknown.
    return listed == ActivityCategory::Unknown ? activityTypeCategory(type()) : listed;
}

ActivityPage ActivityPage::fromJson(const Json &json)
{
    ActivityPage page;
    page.items = decodeList<ActivityItem>(field(json, "items"), ActivityItem::fromJson);
    // Null and empty cursors both end up as absent, so a cursor set by this method is never an
    // empty text.
    if (const Json &cursor = field(json, "nextCursor"); !cursor.is_null()) {
        const QString text = jsonValueAsText(cursor);
        if (!text.isEmpty())
            page.nextCursor = text;
    }
    return page;
}

// Writes "nextCursor" even when there is none, as null, and an empty page as an empty array.
Json ActivityPage::toJson() const
{
    Json out = Json::object();
    Json items_ = Json::array();
    for (const ActivityItem &item : items)
        items_.push_back(item.toJson());
    out["items"] = std::move(items_);
    out["nextCursor"] = activityTextOrNull(nextCursor);
    return out;
}
