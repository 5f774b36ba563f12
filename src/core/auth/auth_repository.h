#pragma once

// The sign-in endpoints under "/auth" and the signed-in user's own
// endpoints under "/me". The sign-in endpoints go without token and without
// the account-change gate; the others carry the account's token.
// Failures reach the caller as the client made them.

#include "core/api/api_client.h"
#include "core/models/auth_models.h"
#include "core/models/common_enums.h"
#include "core/models/common_models.h"
#include "core/models/deletion_models.h"
#include "core/models/me_models.h"

#include <QDate>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AuthRepository final {
public:
    explicit AuthRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<AuthResponse> login(QString email, QString password) const;
    [[nodiscard]] QCoro::Task<AuthResponse> refresh(QString refreshToken) const;
    [[nodiscard]] QCoro::Task<void> logout(QString refreshToken) const;
    [[nodiscard]] QCoro::Task<RegisterResponse> registerAccount(QString email, QString firstName, QString lastName,
                                                                QString password) const;
    [[nodiscard]] QCoro::Task<AuthResponse> verify(QString code, QString email) const;
    // An empty reply is an answer without code.
    [[nodiscard]] QCoro::Task<ResendResponse> resendCode(QString email) const;
    [[nodiscard]] QCoro::Task<MagicLinkStartResponse> startMagicLink(QString email) const;
    [[nodiscard]] QCoro::Task<MagicLinkPollResponse> pollMagicLink(QString pollToken, QString requestId) const;
    [[nodiscard]] QCoro::Task<AuthResponse> exchangeMagicLinkCode(QString code, QString email) const;
    [[nodiscard]] QCoro::Task<AuthResponse> exchangeMagicLinkToken(QString token) const;

    [[nodiscard]] QCoro::Task<MeDto> getMe() const;
    [[nodiscard]] QCoro::Task<UserDto> updateMe(QString firstName, std::optional<Gender> gender, QString lastName) const;
    [[nodiscard]] QCoro::Task<UserDto> updateMyEmail(QString email) const;
    [[nodiscard]] QCoro::Task<UserDto> updateMyPhone(std::optional<QString> phone) const;
    // Without a current password only the new one is sent.
    [[nodiscard]] QCoro::Task<void> changePassword(std::optional<QString> currentPassword, QString newPassword) const;
    [[nodiscard]] QCoro::Task<void> deleteMe() const;
    [[nodiscard]] QCoro::Task<AccountDeletionCheckDto> getDeletionCheck() const;
    // The user's duties from..to in the server's order.
    [[nodiscard]] QCoro::Task<QList<MyShiftDto>> getMyShifts(QDate from, QDate to) const;

private:
    std::shared_ptr<ApiClient> m_client;
};
