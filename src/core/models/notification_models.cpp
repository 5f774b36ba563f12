/*
 * Reads and writes the JSON of notifications, their pages, the unread count and the delivery
 * settings, and builds changed copies of them. A record's fromJson goes key by key through the
 * shared JSON helpers and hands nested objects and lists to the fromJson of their own types;
 * toJson takes the same path back. Where push or priority is missing, two rules keyed by the raw
 * type text supply it. The methods that change something edit a copy and leave their own object as
 * it was.
 */
#include "core/models/notification_models.h"

#include "core/models/json_utils.h"

#include <algorithm>
#include <limits>

namespace {

// toStdString encodes as UTF-8, the encoding JSON text uses, so umlauts in titles and labels
// survive.
Json notificationText(const QString &text)
{
    return Json(text.toStdString());
}

// Cover requests that were closed elsewhere are news, not an alert.
bool notificationDefaultPush(const std::optional<QString> &typeWire)
{
    // An empty optional is unequal to any text, so a notification without a type still pushes.
    return typeWire != QStringLiteral("COVER_CLOSED");
}

// Without a type the comparison is false and the priority is Normal.
NotificationPriority notificationDefaultPriority(const std::optional<QString> &typeWire)
{
    return typeWire == QStringLiteral("TIME_OFF_REVOKED") ? NotificationPriority::High : NotificationPriority::Normal;
}

} // namespace

NotificationType notificationTypeFromWire(const QString &wire)
{
    // Wrapping the text as a JSON string lets the lookup run through the same enum decoding as
    // values read from a server answer.
    return enumFromJson<NotificationType>(notificationText(wire));
}

NotificationData NotificationData::fromJson(const Json &json)
{
    NotificationData data;
    data.stationId = readIntOrNull(field(json, "stationId"));
    data.planId = readIntOrNull(field(json, "planId"));
    data.year = readIntOrNull(field(json, "year"));
    data.month = readIntOrNull(field(json, "month"));
    data.date = parseDateOrNull(field(json, "date"));
    data.swapId = readIntOrNull(field(json, "swapId"));
    data.accountTypeId = readIntOrNull(field(json, "accountTypeId"));
    data.organizationId = readIntOrNull(field(json, "organizationId"));
    data.userId = readIntOrNull(field(json, "userId"));
    data.timeOffRequestId = readIntOrNull(field(json, "timeOffRequestId"));
    data.sickReportId = readIntOrNull(field(json, "sickReportId"));
    data.coverRequestId = readIntOrNull(field(json, "coverRequestId"));
    data.marketOfferId = readIntOrNull(field(json, "marketOfferId"));
    return data;
}

Json NotificationData::toJson() const
{
    // All keys are written, also for fields that hold no value, so the object has the same shape
    // for each notification.
    Json out = Json::object();
    out["stationId"] = toJsonValue(stationId);
    out["planId"] = toJsonValue(planId);
    out["year"] = toJsonValue(year);
    out["month"] = toJsonValue(month);
    out["date"] = dateToJsonOrNull(date);
    out["swapId"] = toJsonValue(swapId);
    out["accountTypeId"] = toJsonValue(accountTypeId);
    out["organizationId"] = toJsonValue(organizationId);
    out["userId"] = toJsonValue(userId);
    out["timeOffRequestId"] = toJsonValue(timeOffRequestId);
    out["sickReportId"] = toJsonValue(sickReportId);
    out["coverRequestId"] = toJsonValue(coverRequestId);
    out["marketOfferId"] = toJsonValue(marketOfferId);
    return out;
}

// The fields are 64 bits wide, so the range is checked before the casts to int. Unchecked, a year
// of 4294969321 would be cut down to 2025 and look plausible.
std::optional<YearMonth> NotificationData::yearMonth() const
{
    // The year must also fit the month key; a wild one falls back to the date.
    if (year && month && *month >= 1 && *month <= 12 && *year >= std::numeric_limits<int>::min()
        && *year <= std::numeric_limits<int>::max())
        return YearMonth(int(*year), int(*month));
    // Also reached when year and month are present but out of range: month 13 with the date
    // 2025-04-30 gives April 2025.
    if (date)
        return YearMonth::fromDate(*date);
    return std::nullopt;
}

// The id and createdAt are read without a fallback value; the other fields have one or may stay
// empty.
NotificationDto NotificationDto::fromJson(const Json &json)
{
    NotificationDto n;
    n.id = readInt(field(json, "id"));
    const std::optional<QString> type = readStringOrNull(field(json, "type"));
    // The text is stored as sent, not as an enum value, so a type missing from the table is
    // written back unchanged by toJson. Only an absent type becomes "UNKNOWN".
    n.typeWire = type.value_or(QStringLiteral("UNKNOWN"));
    n.title = readStringOr(field(json, "title"), QString());
    n.body = readStringOr(field(json, "body"), QString());
    n.createdAt = readTimestamp(field(json, "createdAt"));
    n.readAt = parseTimestampOrNull(field(json, "readAt"));
    // Missing data becomes a record with all fields empty, so callers need no check before they
    // read an id from it.
    n.data = decodeOptional<NotificationData>(field(json, "data"), NotificationData::fromJson)
                 .value_or(NotificationData());
    const Json &priority = field(json, "priority");
    // A priority in the JSON wins over the one derived from the type. TIME_OFF_REVOKED without a
    // priority becomes High; with one, the given value is decoded instead.
    n.priority = priority.is_null() ? notificationDefaultPriority(type) : enumFromJson<NotificationPriority>(priority);
    n.push = readBoolOr(field(json, "push"), notificationDefaultPush(type));
    return n;
}

Json NotificationDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["type"] = notificationText(typeWire);
    out["title"] = notificationText(title);
    out["body"] = notificationText(body);
    out["createdAt"] = notificationText(timestampToJson(createdAt));
    out["readAt"] = timestampToJsonOrNull(readAt);
    out["data"] = data.toJson();
    // Priority and push are written even if they came from the type's defaults. Reading the
    // payload back then takes these values and derives nothing anew, which keeps the two records
    // equal.
    out["priority"] = enumToJson(priority);
    out["push"] = push;
    return out;
}

NotificationDto NotificationDto::markedRead(const QDateTime &at) const
{
    NotificationDto copy = *this;
    // Marked at 09:00 and again at 10:00, the copy still says 09:00.
    if (!copy.readAt)
        copy.readAt = at;
    return copy;
}

NotificationPageDto NotificationPageDto::fromJson(const Json &json)
{
    NotificationPageDto page;
    page.items = decodeList<NotificationDto>(field(json, "items"), NotificationDto::fromJson);
    // The unread count and the total are taken from the answer and not counted from the items.
    page.unreadCount = readIntOr(field(json, "unreadCount"), 0);
    page.page = readIntOr(field(json, "page"), 0);
    page.size = readIntOr(field(json, "size"), 0);
    page.total = readIntOr(field(json, "total"), 0);
    return page;
}

Json NotificationPageDto::toJson() const
{
    Json out = Json::object();
    // The trailing underscore keeps the local array apart from the member it is filled from.
    Json items_ = Json::array();
    for (const NotificationDto &item : items)
        items_.push_back(item.toJson());
    out["items"] = std::move(items_);
    out["unreadCount"] = unreadCount;
    out["page"] = page;
    out["size"] = size;
    out["total"] = total;
    return out;
}

UnreadCountDto UnreadCountDto::fromJson(const Json &json)
{
    UnreadCountDto count;
    count.unreadCount = readIntOr(field(json, "unreadCount"), 0);
    // Stays empty without an id, so a missing notification is not mistaken for one with id 0.
    count.latestId = readIntOrNull(field(json, "latestId"));
    return count;
}

Json UnreadCountDto::toJson() const
{
    Json out = Json::object();
    out["unreadCount"] = unreadCount;
    out["latestId"] = toJsonValue(latestId);
    return out;
}

NotificationTypeSettingDto NotificationTypeSettingDto::fromJson(const Json &json)
{
    NotificationTypeSettingDto setting;
    // The type has no fallback here, unlike in a notification, because a setting is found again by
    // this text.
    setting.typeWire = readString(field(json, "type"));
    setting.label = readStringOr(field(json, "label"), QString());
    setting.email = readBoolOr(field(json, "email"), false);
    setting.push = readBoolOr(field(json, "push"), notificationDefaultPush(setting.typeWire));
    // Must come after email is read, since that value is the fallback. With email true and no
    // emailDefault, the default is true as well and the switch counts as recommended.
    setting.emailDefault = readBoolOr(field(json, "emailDefault"), setting.email);
    // Falls back to the rule for the type, not to the push value just read. SWAP_REQUESTED with
    // push false and no pushDefault gets the default true, so it differs from the recommendation.
    setting.pushDefault = readBoolOr(field(json, "pushDefault"), notificationDefaultPush(setting.typeWire));
    return setting;
}

Json NotificationTypeSettingDto::toJson() const
{
    Json out = Json::object();
    out["type"] = notificationText(typeWire);
    out["label"] = notificationText(label);
    out["email"] = email;
    out["push"] = push;
    out["emailDefault"] = emailDefault;
    out["pushDefault"] = pushDefault;
    return out;
}

NotificationSettingsDto NotificationSettingsDto::fromJson(const Json &json)
{
    NotificationSettingsDto settings;
    // A missing flag counts as off, for the main switch as well as for the address.
    settings.emailEnabled = readBoolOr(field(json, "emailEnabled"), false);
    settings.hasEmail = readBoolOr(field(json, "hasEmail"), false);
    settings.types = decodeList<NotificationTypeSettingDto>(field(json, "types"), NotificationTypeSettingDto::fromJson);
    return settings;
}

Json NotificationSettingsDto::toJson() const
{
    Json out = Json::object();
    out["emailEnabled"] = emailEnabled;
    out["hasEmail"] = hasEmail;
    Json types_ = Json::array();
    for (const NotificationTypeSettingDto &setting : types)
        types_.push_back(setting.toJson());
    out["types"] = std::move(types_);
    return out;
}

// Compares the switches of the types only; emailEnabled does not affect the answer.
bool NotificationSettingsDto::isRecommended() const
{
    return std::all_of(types.begin(), types.end(), [](const NotificationTypeSettingDto &t) {
        return t.email == t.emailDefault && t.push == t.pushDefault;
    });
}

// Resets the switches of each type but leaves emailEnabled alone. The result satisfies
// isRecommended, whatever the settings were before.
NotificationSettingsDto NotificationSettingsDto::recommended() const
{
    NotificationSettingsDto copy = *this;
    for (NotificationTypeSettingDto &setting : copy.types) {
        setting.email = setting.emailDefault;
        setting.push = setting.pushDefault;
    }
    return copy;
}

NotificationSettingsDto NotificationSettingsDto::withTypePush(const QString &typeWire, bool push) const
{
    NotificationSettingsDto copy = *this;
    for (NotificationTypeSettingDto &setting : copy.types) {
        // Compares the raw text, not type(): all unlisted types map to Unknown and would otherwise
        // be switched together. A text that matches no setting gives an equal copy.
        if (setting.typeWire == typeWire)
            setting.push = push;
    }
    return copy;
}

// The counterpart for e-mail; emailEnabled stays as it is, even when a type is switched on.
NotificationSettingsDto NotificationSettingsDto::withTypeEmail(const QString &typeWire, bool email) const
{
    NotificationSettingsDto copy = *this;
    for (NotificationTypeSettingDto &setting : copy.types) {
        if (setting.typeWire == typeWire)
            setting.email = email;
    }
    return copy;
}

// An empty optional means "keep". An optional that holds an empty list is a value and clears the
// types.
NotificationSettingsDto NotificationSettingsDto::copyWith(std::optional<bool> newEmailEnabled,
                                                          std::optional<QList<NotificationTypeSettingDto>> newTypes) const
{
    NotificationSettingsDto copy = *this;
    if (newEmailEnabled)
        copy.emailEnabled = *newEmailEnabled;
    if (newTypes)
        copy.types = std::move(*newTypes);
    return copy;
}
