/*
 * Converts the replies of registration and sign-in between JSON and structs, and renders those
 * with secrets as text for debugging. fromJson() reads required fields strictly and leaves
 * optional ones absent, and toJson() writes the fields back with their real contents. toString()
 * covers tokens, links and codes with a mask, and the QDebug operators print only through it. A
 * new secret field must therefore be masked in toString() before it is shown there.
 */
#include "core/models/auth_models.h"

#include "core/models/json_utils.h"

#include <QDebug>

namespace {

// One fixed text for all secrets, so the output does not reveal their length either.
const QString kAuthSecretMask = QStringLiteral("***");

// Shows an absent time as the word null, which keeps the field visible in the debug text.
QString authTimestampText(const std::optional<QDateTime> &timestamp)
{
    return timestamp ? timestampToJson(*timestamp) : QStringLiteral("null");
}

} // namespace

// The access token, its expiry and the user belong to a complete answer and are not optional. The
// refresh token and its expiry may be missing, independently of each other, and a missing token
// type is taken as "Bearer".
AuthResponse AuthResponse::fromJson(const Json &json)
{
    AuthResponse out;
    out.accessToken = readString(field(json, "accessToken"));
    out.tokenType = readStringOr(field(json, "tokenType"), QStringLiteral("Bearer"));
    out.expiresAt = readTimestamp(field(json, "expiresAt"));
    out.refreshToken = readStringOrNull(field(json, "refreshToken"));
    out.refreshExpiresAt = parseTimestampOrNull(field(json, "refreshExpiresAt"));
    out.user = UserDto::fromJson(asJsonMap(field(json, "user")));
    return out;
}

// Contains both tokens in plain text, so the result is not suited for logging; toString() is meant
// for that.
Json AuthResponse::toJson() const
{
    Json out = Json::object();
    out["accessToken"] = toJsonValue(accessToken);
    out["tokenType"] = toJsonValue(tokenType);
    out["expiresAt"] = toJsonValue(timestampToJson(expiresAt));
    out["refreshToken"] = toJsonValue(refreshToken);
    out["refreshExpiresAt"] = timestampToJsonOrNull(refreshExpiresAt);
    out["user"] = user.toJson();
    return out;
}

// Masks a refresh token that is present and prints null for one that is not, so the text still
// tells which case applies. Of the user, only the id appears.
QString AuthResponse::toString() const
{
    return QStringLiteral("AuthResponse(accessToken: ") + kAuthSecretMask + QStringLiteral(", tokenType: ")
        + tokenType + QStringLiteral(", expiresAt: ") + timestampToJson(expiresAt)
        + QStringLiteral(", refreshToken: ") + (refreshToken ? kAuthSecretMask : QStringLiteral("null"))
        + QStringLiteral(", refreshExpiresAt: ") + authTimestampText(refreshExpiresAt) + QStringLiteral(", userId: ")
        + QString::number(user.id) + u')';
}

RegisterResponse RegisterResponse::fromJson(const Json &json)
{
    RegisterResponse out;
    out.userId = readInt(field(json, "userId"));
    out.email = readString(field(json, "email"));
    // When the server does not say, verification counts as required.
    out.verificationRequired = readBoolOr(field(json, "verificationRequired"), true);
    out.devVerificationCode = readStringOrNull(field(json, "devVerificationCode"));
    return out;
}

Json RegisterResponse::toJson() const
{
    Json out = Json::object();
    out["userId"] = userId;
    out["email"] = toJsonValue(email);
    out["verificationRequired"] = verificationRequired;
    out["devVerificationCode"] = toJsonValue(devVerificationCode);
    return out;
}

ResendResponse ResendResponse::fromJson(const Json &json)
{
    // Fills the struct's field by position through the braces, so the order matters if more fields
    // are added.
    return {readStringOrNull(field(json, "devVerificationCode"))};
}

Json ResendResponse::toJson() const
{
    Json out = Json::object();
    out["devVerificationCode"] = toJsonValue(devVerificationCode);
    return out;
}

// Request id, poll token and expiry are required. The address text falls back to empty, and the
// development link and code are absent unless the server sends them.
MagicLinkStartResponse MagicLinkStartResponse::fromJson(const Json &json)
{
    MagicLinkStartResponse out;
    out.requestId = readString(field(json, "requestId"));
    out.pollToken = readString(field(json, "pollToken"));
    out.expiresAt = readTimestamp(field(json, "expiresAt"));
    out.sentTo = readStringOr(field(json, "sentTo"), {});
    out.devLink = readStringOrNull(field(json, "devLink"));
    out.devCode = readStringOrNull(field(json, "devCode"));
    return out;
}

// Absent development values are written as null, with their keys kept.
Json MagicLinkStartResponse::toJson() const
{
    Json out = Json::object();
    out["requestId"] = toJsonValue(requestId);
    out["pollToken"] = toJsonValue(pollToken);
    out["expiresAt"] = toJsonValue(timestampToJson(expiresAt));
    out["sentTo"] = toJsonValue(sentTo);
    out["devLink"] = toJsonValue(devLink);
    out["devCode"] = toJsonValue(devCode);
    return out;
}

QString MagicLinkStartResponse::toString() const
{
    // The development link and code sign in as well as the poll token does.
    return QStringLiteral("MagicLinkStartResponse(requestId: ") + requestId + QStringLiteral(", pollToken: ")
        + kAuthSecretMask + QStringLiteral(", expiresAt: ") + timestampToJson(expiresAt)
        + QStringLiteral(", sentTo: ") + sentTo + QStringLiteral(", devLink: ")
        + (devLink ? kAuthSecretMask : QStringLiteral("null")) + QStringLiteral(", devCode: ")
        + (devCode ? kAuthSecretMask : QStringLiteral("null")) + u')';
}

// Status and sign-in data are read independently, and nothing here ties Confirmed to a present
// auth. Callers should test auth itself before using it.
MagicLinkPollResponse MagicLinkPollResponse::fromJson(const Json &json)
{
    MagicLinkPollResponse out;
    out.status = enumFromJson<MagicLinkStatus>(field(json, "status"));
    out.auth = decodeOptional<AuthResponse>(field(json, "auth"), AuthResponse::fromJson);
    return out;
}

Json MagicLinkPollResponse::toJson() const
{
    Json out = Json::object();
    out["status"] = enumToJson(status);
    // While there is no sign-in data the key is left out altogether, unlike the optional texts in
    // this file, which are written as null.
    if (auth)
        out["auth"] = auth->toJson();
    return out;
}

// Nests the text of AuthResponse::toString(), so the tokens inside stay masked.
QString MagicLinkPollResponse::toString() const
{
    return QStringLiteral("MagicLinkPollResponse(status: ") + enumWire(status) + QStringLiteral(", auth: ")
        + (auth ? auth->toString() : QStringLiteral("null")) + u')';
}

// None of the fields is required: the address text defaults to empty and the other two may be
// absent.
LoginLinkResponse LoginLinkResponse::fromJson(const Json &json)
{
    LoginLinkResponse out;
    out.sentTo = readStringOr(field(json, "sentTo"), {});
    out.devLink = readStringOrNull(field(json, "devLink"));
    out.devCode = readStringOrNull(field(json, "devCode"));
    return out;
}

Json LoginLinkResponse::toJson() const
{
    Json out = Json::object();
    out["sentTo"] = toJsonValue(sentTo);
    out["devLink"] = toJsonValue(devLink);
    out["devCode"] = toJsonValue(devCode);
    return out;
}

QDebug operator<<(QDebug debug, const AuthResponse &response)
{
    // Copies of a QDebug share one stream, so noquote() would also affect what the caller prints
    // afterwards. The saver restores the settings on return.
    QDebugStateSaver saver(debug);
    debug.noquote() << response.toString();
    return debug;
}

// noquote() keeps QDebug from wrapping the text in quotation marks and escaping characters in it.
QDebug operator<<(QDebug debug, const MagicLinkStartResponse &response)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << response.toString();
    return debug;
}

// Goes through toString() like the two operators above, which keeps the nested tokens masked in
// debug output.
QDebug operator<<(QDebug debug, const MagicLinkPollResponse &response)
{
    QDebugStateSaver saver(debug);
    debug.noquote() << response.toString();
    return debug;
}
