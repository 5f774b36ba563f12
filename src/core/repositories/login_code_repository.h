#pragma once

// The login codes of an organisation (list, create one or a batch, revoke,
// send by e-mail, the PDF sheet) and the two calls without token that redeem
// a code and complete the account behind it.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/auth_enums.h"
#include "core/models/common_enums.h"
#include "core/models/login_code_models.h"
#include "core/state/provider.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class LoginCodeRepository final {
public:
    static constexpr qint64 kBatchValidDays = 30;

    explicit LoginCodeRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<QList<LoginCodeDto>> list(qint64 orgId, std::optional<LoginCodeStatus> status = std::nullopt,
                                                        std::optional<qint64> userId = std::nullopt,
                                                        std::optional<qint64> stationId = std::nullopt) const;
    [[nodiscard]] QCoro::Task<LoginCodeCreatedDto> create(qint64 orgId, LoginCodeCreateRequest request) const;
    [[nodiscard]] QCoro::Task<QList<LoginCodeCreatedDto>> createBatch(qint64 orgId, qint64 stationId, QList<qint64> userIds) const;
    [[nodiscard]] QCoro::Task<LoginCodeDto> revoke(qint64 orgId, qint64 codeId) const;
    [[nodiscard]] QCoro::Task<LoginCodeDto> sendEmail(qint64 orgId, qint64 codeId, QString email, QString secret) const;
    // An empty reply is an INVALID_RESPONSE.
    [[nodiscard]] QCoro::Task<QByteArray> pdf(QList<LoginCodePdfItem> items) const;
    [[nodiscard]] QCoro::Task<LoginCodeRedeemResponse> redeem(QString code, QString deviceName) const;
    // gender and email only when given.
    [[nodiscard]] QCoro::Task<LoginCodeRedeemResponse> complete(QString code, QString deviceName, QString firstName,
                                                                QString lastName, std::optional<Gender> gender,
                                                                std::optional<QString> email) const;

private:
    [[nodiscard]] static QString codesPath(qint64 orgId, const QString &rest = {});

    std::shared_ptr<ApiClient> m_client;
};

extern const Provider<std::shared_ptr<LoginCodeRepository>> loginCodeRepositoryProvider;
