/*
 * Converts the shared person, account and finding records from and to JSON, field by field. The
 * readers mark how strict each key is: plain readers for needed values, "Or" readers with a
 * default, "OrNull" readers for optionals. The writers differ on absent optionals: most become an
 * explicit null, but three account keys are left out.
 */
#include "core/models/common_models.h"

#include "core/models/json_utils.h"

#include <QHashFunctions>

namespace {
// Keeps the "gender" key in the output with null when no gender is set; both person records write
// it through here.
Json genderToJson(const std::optional<Gender> &gender)
{
    return gender ? enumToJson(*gender) : Json(nullptr);
}
} // namespace

UserRef UserRef::fromJson(const Json &json)
{
    UserRef ref;
    ref.id = readInt(field(json, "id"));
    ref.displayName = readString(field(json, "displayName"));
    ref.gender = enumFromJsonOrNull<Gender>(field(json, "gender"));
    return ref;
}

Json UserRef::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["displayName"] = toStd(displayName);
    out["gender"] = genderToJson(gender);
    return out;
}

QString UserRef::toString() const
{
    return QStringLiteral("UserRef(") + QString::number(id) + QStringLiteral(", ") + displayName + u')';
}

// Hashes the same three fields that the defaulted == compares, so equal references get equal
// hashes. A missing gender counts as −1, which no enumerator has, as Female is 0 and Male is 1. A
// field added to UserRef may be left out here, but one dropped from the comparison must also go
// from the hash.
size_t qHash(const UserRef &ref, size_t seed) noexcept
{
    return qHashMulti(seed, ref.id, ref.displayName, ref.gender ? int(*ref.gender) : -1);
}

UserDto UserDto::fromJson(const Json &json)
{
    UserDto user;
    user.id = readInt(field(json, "id"));
    user.email = readStringOrNull(field(json, "email"));
    user.pendingEmail = readStringOrNull(field(json, "pendingEmail"));
    user.firstName = readString(field(json, "firstName"));
    user.lastName = readString(field(json, "lastName"));
    user.displayName = readString(field(json, "displayName"));
    user.emailVerified = readBoolOr(field(json, "emailVerified"), false);
    user.createdAt = readTimestamp(field(json, "createdAt"));
    // The two flags fall back in opposite directions: without a value the account counts as having
    // a password, but its e-mail address as not verified.
    user.hasPassword = readBoolOr(field(json, "hasPassword"), true);
    user.gender = enumFromJsonOrNull<Gender>(field(json, "gender"));
    user.phone = readStringOrNull(field(json, "phone"));
    user.phoneDisplay = readStringOrNull(field(json, "phoneDisplay"));
    return user;
}

Json UserDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["email"] = toJsonValue(email);
    out["firstName"] = toStd(firstName);
    out["lastName"] = toStd(lastName);
    out["displayName"] = toStd(displayName);
    out["emailVerified"] = emailVerified;
    out["createdAt"] = toStd(timestampToJson(createdAt));
    out["hasPassword"] = hasPassword;
    out["gender"] = genderToJson(gender);
    // These three keys appear only with a value, unlike "email", which is written as null when
    // absent.
    if (phone)
        out["phone"] = toStd(*phone);
    if (phoneDisplay)
        out["phoneDisplay"] = toStd(*phoneDisplay);
    if (pendingEmail)
        out["pendingEmail"] = toStd(*pendingEmail);
    return out;
}

Finding Finding::fromJson(const Json &json)
{
    Finding finding;
    finding.ruleId = readString(field(json, "ruleId"));
    // Severity has no fallback member and no default is passed here, whereas title and message
    // below fall back to empty text.
    finding.severity = enumFromJson<Severity>(field(json, "severity"));
    finding.userId = readIntOrNull(field(json, "userId"));
    finding.date = parseDateOrNull(field(json, "date"));
    finding.title = readStringOr(field(json, "title"), QString());
    finding.message = readStringOr(field(json, "message"), QString());
    finding.source = readStringOrNull(field(json, "source"));
    return finding;
}

Json Finding::toJson() const
{
    Json out = Json::object();
    out["ruleId"] = toStd(ruleId);
    out["severity"] = enumToJson(severity);
    // An absent person, day or source is written as null, so the set of keys stays the same for
    // each finding.
    out["userId"] = toJsonValue(userId);
    out["date"] = dateToJsonOrNull(date);
    out["title"] = toStd(title);
    out["message"] = toStd(message);
    out["source"] = toJsonValue(source);
    return out;
}
