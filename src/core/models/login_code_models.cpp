/*
 * Turns login codes, their prefill data and the answers to creating and redeeming them from JSON
 * into records and back. Parsing starts from a default record and fills it key by key; nested
 * records go through their own fromJson by way of decodeOptional or asJsonMap. Writing takes the
 * reverse path, but request bodies and prefills leave empty parts out, whereas the full records
 * send null. The debug operators print what toString() returns, so the masking of a secret has to
 * be kept in toString() alone.
 */
#include "core/models/login_code_models.h"

#include "core/models/json_utils.h"
#include "core/models/record_json_p.h"

#include <QDebug>
#include <QStringList>

namespace {

// A name that holds more than white space, trimmed.
std::optional<QString> prefillTrimmedName(const std::optional<QString> &name)
{
    // An absent name and one of blanks both end as nullopt, so callers need a single test. "  Ann
    // " becomes "Ann", "   " becomes nullopt.
    if (!name)
        return std::nullopt;
    const QString trimmed = name->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

} // namespace

// Names are kept as received, without trimming; toJson() and displayName() trim when they are
// called. Code that compares firstName or lastName directly therefore sees the surrounding blanks.
LoginCodePrefill LoginCodePrefill::fromJson(const Json &json)
{
    LoginCodePrefill out;
    out.firstName = readStringOrNull(field(json, "firstName"));
    out.lastName = readStringOrNull(field(json, "lastName"));
    out.gender = enumFromJsonOrNull<Gender>(field(json, "gender"));
    out.qualification = enumFromJsonOrNull<Qualification>(field(json, "qualification"));
    out.weeklyMinutes = readIntOrNull(field(json, "weeklyMinutes"));
    return out;
}

// Starting from an object matters: a prefill that holds nothing comes out as {} and not as null. A
// name of blanks is treated like an absent one and gets no key.
Json LoginCodePrefill::toJson() const
{
    Json out = Json::object();
    if (const auto first = prefillTrimmedName(firstName))
        out["firstName"] = toJsonValue(*first);
    if (const auto last = prefillTrimmedName(lastName))
        out["lastName"] = toJsonValue(*last);
    if (gender)
        out["gender"] = enumToJson(*gender);
    // Unknown goes out as "UNKNOWN": the prefill keeps no raw text.
    if (qualification)
        out["qualification"] = enumToJson(*qualification);
    // The test asks whether a value is present, not whether it is nonzero, so a stored 0 is still
    // written.
    if (weeklyMinutes)
        out["weeklyMinutes"] = *weeklyMinutes;
    return out;
}

// Blank names never enter the list, so the join adds no stray blank: " Ann " and "Lee" give "Ann
// Lee", while an absent first name and "Lee" give just "Lee".
std::optional<QString> LoginCodePrefill::displayName() const
{
    QStringList parts;
    if (const auto first = prefillTrimmedName(firstName))
        parts.push_back(*first);
    if (const auto last = prefillTrimmedName(lastName))
        parts.push_back(*last);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u' ');
}

// True exactly when toJson() would write no key, because displayName() applies the same trimming
// to both names. LoginCodeCreateRequest::toJson() relies on this match, so a field added to the
// prefill belongs in both methods. A weeklyMinutes of 0 counts as content.
bool LoginCodePrefill::isEmpty() const
{
    return !displayName() && !gender && !qualification && !weeklyMinutes;
}

// Fields declared optional are read with the OrNull readers or decodeOptional, which keeps "not
// given" apart from a real value such as 0 or an empty text. The others use the plain readers.
LoginCodeDto LoginCodeDto::fromJson(const Json &json)
{
    LoginCodeDto out;
    out.id = readInt(field(json, "id"));
    out.kind = enumFromJson<LoginCodeKind>(field(json, "kind"));
    out.status = enumFromJson<LoginCodeStatus>(field(json, "status"));
    out.organizationId = readInt(field(json, "organizationId"));
    out.stationId = readIntOrNull(field(json, "stationId"));
    out.stationName = readStringOrNull(field(json, "stationName"));
    out.user = decodeOptional<UserRef>(field(json, "user"), UserRef::fromJson);
    out.prefill = decodeOptional<LoginCodePrefill>(field(json, "prefill"), LoginCodePrefill::fromJson);
    out.displayName = readStringOrNull(field(json, "displayName"));
    out.expiresAt = readTimestamp(field(json, "expiresAt"));
    out.createdBy = decodeOptional<UserRef>(field(json, "createdBy"), UserRef::fromJson);
    out.createdAt = parseTimestampOrNull(field(json, "createdAt"));
    out.redeemedAt = parseTimestampOrNull(field(json, "redeemedAt"));
    out.redeemedDevice = readStringOrNull(field(json, "redeemedDevice"));
    out.revokedBy = decodeOptional<UserRef>(field(json, "revokedBy"), UserRef::fromJson);
    out.revokedAt = parseTimestampOrNull(field(json, "revokedAt"));
    out.sentToEmail = readStringOrNull(field(json, "sentToEmail"));
    out.sentAt = parseTimestampOrNull(field(json, "sentAt"));
    return out;
}

// Uses the same keys as fromJson(), so a key renamed or added in one must follow in the other.
// Absent values are still written as keys; only the nested prefill drops its own empty keys.
Json LoginCodeDto::toJson() const
{
    Json out = Json::object();
    out["id"] = id;
    out["kind"] = enumToJson(kind);
    out["status"] = enumToJson(status);
    out["organizationId"] = organizationId;
    out["stationId"] = toJsonValue(stationId);
    out["stationName"] = toJsonValue(stationName);
    out["user"] = record_json::recordOrNull(user);
    out["prefill"] = record_json::recordOrNull(prefill);
    out["displayName"] = toJsonValue(displayName);
    out["expiresAt"] = toJsonValue(timestampToJson(expiresAt));
    out["createdBy"] = record_json::recordOrNull(createdBy);
    out["createdAt"] = timestampToJsonOrNull(createdAt);
    out["redeemedAt"] = timestampToJsonOrNull(redeemedAt);
    out["redeemedDevice"] = toJsonValue(redeemedDevice);
    out["revokedBy"] = record_json::recordOrNull(revokedBy);
    out["revokedAt"] = timestampToJsonOrNull(revokedAt);
    out["sentToEmail"] = toJsonValue(sentToEmail);
    out["sentAt"] = timestampToJsonOrNull(sentAt);
    return out;
}

LoginCodeSummary LoginCodeSummary::fromJson(const Json &json)
{
    LoginCodeSummary out;
    out.status = enumFromJson<LoginCodeStatus>(field(json, "status"));
    // Optional here, while LoginCodeDto holds a plain expiresAt: a summary can state a status
    // without any expiry.
    out.expiresAt = parseTimestampOrNull(field(json, "expiresAt"));
    out.redeemedAt = parseTimestampOrNull(field(json, "redeemedAt"));
    return out;
}

Json LoginCodeSummary::toJson() const
{
    Json out = Json::object();
    out["status"] = enumToJson(status);
    out["expiresAt"] = timestampToJsonOrNull(expiresAt);
    out["redeemedAt"] = timestampToJsonOrNull(redeemedAt);
    return out;
}

// The kind, station and validity are sent in every case; the member and the prefill only when
// there is something to say. Values go out as the caller set them, so the kind and userId have to
// be matched beforehand.
Json LoginCodeCreateRequest::toJson() const
{
    Json out = Json::object();
    out["kind"] = enumToJson(kind);
    if (userId)
        out["userId"] = *userId;
    out["stationId"] = stationId;
    // Asking isEmpty() as well keeps a bare {} out of the body: a prefill whose only content is
    // the first name "  " is dropped whole, one with weeklyMinutes 0 is sent.
    if (prefill && !prefill->isEmpty())
        out["prefill"] = prefill->toJson();
    out["validDays"] = validDays;
    return out;
}

LoginCodeCreatedDto LoginCodeCreatedDto::fromJson(const Json &json)
{
    LoginCodeCreatedDto out;
    out.code = LoginCodeDto::fromJson(asJsonMap(field(json, "code")));
    out.secret = readString(field(json, "secret"));
    out.displayCode = readString(field(json, "displayCode"));
    out.qrPayload = readString(field(json, "qrPayload"));
    out.webUrl = readStringOr(field(json, "webUrl"), {});
    // Has to run after the code record is parsed, since that record's expiry is the fallback when
    // the answer has none at its top level.
    out.expiresAt = parseTimestampOrNull(field(json, "expiresAt")).value_or(out.code.expiresAt);
    return out;
}

// Works on a copy, so the original stays as it was. Only the code record is replaced: expiresAt
// keeps the value from the creating answer, even if newCode carries another one.
LoginCodeCreatedDto LoginCodeCreatedDto::withCode(const LoginCodeDto &newCode) const
{
    LoginCodeCreatedDto out = *this;
    out.code = newCode;
    return out;
}

// The mask is fixed text, so not even the length of the secret shows. The display code, QR payload
// and web address are left out as well; keep it so when adding fields.
QString LoginCodeCreatedDto::toString() const
{
    return QStringLiteral("LoginCodeCreatedDto(") + QString::number(code.id) + QStringLiteral(", secret: ***)");
}

LoginCodeNeedsProfile LoginCodeNeedsProfile::fromJson(const Json &json)
{
    return {readBoolOr(field(json, "email"), false)};
}

Json LoginCodeNeedsProfile::toJson() const
{
    Json out = Json::object();
    out["email"] = email;
    return out;
}

// The sign-in and the missing-profile part are read independently of each other and of the kind.
// Callers have to test each optional before using it.
LoginCodeRedeemResponse LoginCodeRedeemResponse::fromJson(const Json &json)
{
    LoginCodeRedeemResponse out;
    out.kind = enumFromJson<LoginCodeKind>(field(json, "kind"));
    out.auth = decodeOptional<AuthResponse>(field(json, "auth"), AuthResponse::fromJson);
    out.needsProfile = decodeOptional<LoginCodeNeedsProfile>(field(json, "needsProfile"), LoginCodeNeedsProfile::fromJson);
    out.organizationName = readStringOr(field(json, "organizationName"), {});
    out.stationName = readStringOrNull(field(json, "stationName"));
    out.prefill = decodeOptional<LoginCodePrefill>(field(json, "prefill"), LoginCodePrefill::fromJson);
    return out;
}

Json LoginCodeRedeemResponse::toJson() const
{
    Json out = Json::object();
    out["kind"] = enumToJson(kind);
    out["auth"] = record_json::recordOrNull(auth);
    out["needsProfile"] = record_json::recordOrNull(needsProfile);
    out["organizationName"] = toJsonValue(organizationName);
    out["stationName"] = toJsonValue(stationName);
    out["prefill"] = record_json::recordOrNull(prefill);
    return out;
}

// The sign-in part is printed by AuthResponse::toString(), so what it reveals is decided there.
// The parentheses around the conditional are needed because + binds tighter than ?:. Without a
// sign-in the text reads "auth: null".
QString LoginCodeRedeemResponse::toString() const
{
    return QStringLiteral("LoginCodeRedeemResponse(kind: ") + enumWire(kind) + QStringLiteral(", auth: ")
        + (auth ? auth->toString() : QStringLiteral("null")) + QStringLiteral(", organizationName: ")
        + organizationName + u')';
}

// Here the secret goes out in full because the request body needs it; for log text use toString().
Json LoginCodePdfItem::toJson() const
{
    Json out = Json::object();
    out["codeId"] = codeId;
    out["secret"] = toJsonValue(secret);
    return out;
}

QString LoginCodePdfItem::toString() const
{
    return QStringLiteral("LoginCodePdfItem(") + QString::number(codeId) + QStringLiteral(", secret: ***)");
}

// The state saver puts the caller's stream settings back on return. Without it, noquote() would
// also apply to whatever the caller prints next. The two operators below work the same way.
QDebug operator<<(QDebug debug, const LoginCodeCreatedDto &created)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << created.toString();
    return debug;
}

QDebug operator<<(QDebug debug, const LoginCodePdfItem &item)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << item.toString();
    return debug;
}

QDebug operator<<(QDebug debug, const LoginCodeRedeemResponse &response)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << response.toString();
    return debug;
}
