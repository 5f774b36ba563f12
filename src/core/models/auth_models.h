#pragma once

// Answers of the sign-in endpoints. Tokens and the e-mail sign-in's poll token
// are secrets: the text forms and debug output of these records show "***".

#include "core/models/auth_enums.h"
#include "core/models/common_models.h"
#include "core/models/json_fwd.h"

#include <QDateTime>
#include <QString>

#include <optional>

class QDebug;

// A successful sign-in, token renewal or verification.
struct AuthResponse {
    QString accessToken;
    QString tokenType = QStringLiteral("Bearer");
    QDateTime expiresAt;
    std::optional<QString> refreshToken;
    std::optional<QDateTime> refreshExpiresAt;
    UserDto user;

    [[nodiscard]] static AuthResponse fromJson(const Json &json);
    // Holds the tokens in clear: for the wire and secure storage only.
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct RegisterResponse {
    qint64 userId = 0;
    QString email;
    bool verificationRequired = true;
    std::optional<QString> devVerificationCode; // development servers only

    [[nodiscard]] static RegisterResponse fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

struct ResendResponse {
    std::optional<QString> devVerificationCode;

    [[nodiscard]] static ResendResponse fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

// The start of an e-mail sign-in; the poll token asks whether it was confirmed.
struct MagicLinkStartResponse {
    QString requestId;
    QString pollToken;
    QDateTime expiresAt;
    QString sentTo;
    std::optional<QString> devLink;
    std::optional<QString> devCode;

    [[nodiscard]] static MagicLinkStartResponse fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

struct MagicLinkPollResponse {
    MagicLinkStatus status = MagicLinkStatus::Pending;
    std::optional<AuthResponse> auth;

    [[nodiscard]] static MagicLinkPollResponse fromJson(const Json &json);
    // Leaves out "auth" when there is none.
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;
};

// An administrator sent a sign-in link to a member.
struct LoginLinkResponse {
    QString sentTo;
    std::optional<QString> devLink;
    std::optional<QString> devCode;

    [[nodiscard]] static LoginLinkResponse fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
};

QDebug operator<<(QDebug debug, const AuthResponse &response);
QDebug operator<<(QDebug debug, const MagicLinkStartResponse &response);
QDebug operator<<(QDebug debug, const MagicLinkPollResponse &response);
