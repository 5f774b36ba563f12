#pragma once

// One-time login codes an administrator issues for one person of a station:
// a personal login for an existing member or a personal invitation with
// prefilled profile data. The secret reaches the client only in the answer
// that creates a code; the text forms and debug output never show it.

#include "core/models/auth_enums.h"
#include "core/models/auth_models.h"
#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <optional>

class QDebug;

// Profile data of a personal invitation.
struct LoginCodePrefill {
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<Gender> gender;
    std::optional<Qualification> qualification;
    std::optional<qint64> weeklyMinutes;

    [[nodiscard]] static LoginCodePrefill fromJson(const Json &json);
    // Only the keys that hold something; names trimmed.
    [[nodiscard]] Json toJson() const;
    // The trimmed first and last name joined by a blank; absent when both are blank.
    [[nodiscard]] std::optional<QString> displayName() const;
    [[nodiscard]] bool isEmpty() const;
};

// An issued login code as the administration lists it.
struct LoginCodeDto {
    qint64 id = 0;
    LoginCodeKind kind = LoginCodeKind::PersonalLogin;
    LoginCodeStatus status = LoginCodeStatus::Expired;
    qint64 organizationId = 0;
    std::optional<qint64> stationId;
    std::optional<QString> stationName;
    std::optional<UserRef> user;
    std::optional<LoginCodePrefill> prefill;
    std::optional<QString> displayName;
    QDateTime expiresAt;
    std::optional<UserRef> createdBy;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> redeemedAt;
    std::optional<QString> redeemedDevice;
    std::optional<UserRef> revokedBy;
    std::optional<QDateTime> revokedAt;
    std::optional<QString> sentToEmail;
    std::optional<QDateTime> sentAt;

    [[nodiscard]] static LoginCodeDto fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// The state of a member's current login code.
struct LoginCodeSummary {
    LoginCodeStatus status = LoginCodeStatus::Expired;
    std::optional<QDateTime> expiresAt;
    std::optional<QDateTime> redeemedAt;

    [[nodiscard]] static LoginCodeSummary fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// Body creating one login code.
struct LoginCodeCreateRequest {
    LoginCodeKind kind = LoginCodeKind::PersonalLogin;
    std::optional<qint64> userId; // personal login codes name the member
    qint64 stationId = 0;
    std::optional<LoginCodePrefill> prefill;
    qint64 validDays = 0;

    [[nodiscard]] Json toJson() const;
};

// A freshly created code with its secret. Read only: it is never written back,
// so the secret cannot end up in a stored or logged body by way of toJson().
struct LoginCodeCreatedDto {
    LoginCodeDto code;
    QString secret;
    QString displayCode; // the form people read and type
    QString qrPayload;
    QString webUrl;
    QDateTime expiresAt;

    [[nodiscard]] static LoginCodeCreatedDto fromJson(const Json &json);
    // The same secret and codes with another code record (after mailing it).
    [[nodiscard]] LoginCodeCreatedDto withCode(const LoginCodeDto &newCode) const;
    // "LoginCodeCreatedDto(7, secret: ***)".
    [[nodiscard]] QString toString() const;
};

struct LoginCodeNeedsProfile {
    bool email = false; // the server still needs an e-mail address

    [[nodiscard]] static LoginCodeNeedsProfile fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// The answer to redeeming or completing a login code: a sign-in, or the
// data of an invitation that still needs the person's profile.
struct LoginCodeRedeemResponse {
    LoginCodeKind kind = LoginCodeKind::PersonalLogin;
    std::optional<AuthResponse> auth;
    std::optional<LoginCodeNeedsProfile> needsProfile;
    QString organizationName;
    std::optional<QString> stationName;
    std::optional<LoginCodePrefill> prefill;

    [[nodiscard]] static LoginCodeRedeemResponse fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

// One code on the printed sheet.
struct LoginCodePdfItem {
    qint64 codeId = 0;
    QString secret;

    [[nodiscard]] Json toJson() const;
    // "LoginCodePdfItem(7, secret: ***)".
    [[nodiscard]] QString toString() const;
};

QDebug operator<<(QDebug debug, const LoginCodeCreatedDto &created);
QDebug operator<<(QDebug debug, const LoginCodePdfItem &item);
QDebug operator<<(QDebug debug, const LoginCodeRedeemResponse &response);
