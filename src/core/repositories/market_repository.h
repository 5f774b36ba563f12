#pragma once

// The market of offered duties of a station. Offers come in the server's
// order; the caller's provider sorts them.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/market_models.h"
#include "core/state/provider.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

class MarketRepository final {
public:
    explicit MarketRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    [[nodiscard]] QCoro::Task<QList<MarketOfferDto>> getOffers(qint64 stationId, bool includeClosed = false) const;
    [[nodiscard]] QCoro::Task<MarketOfferDto> create(qint64 stationId, MarketOfferCreate offer) const;
    // The comment is trimmed; nothing left sends null.
    [[nodiscard]] QCoro::Task<MarketOfferDto> apply(qint64 offerId, QString comment) const;
    [[nodiscard]] QCoro::Task<MarketOfferDto> withdraw(qint64 offerId) const;
    [[nodiscard]] QCoro::Task<MarketOfferDto> cancel(qint64 offerId) const;
    [[nodiscard]] QCoro::Task<MarketOfferDto> assign(qint64 offerId, qint64 userId) const;

private:
    [[nodiscard]] static QString offerPath(qint64 offerId, const QString &rest);
    [[nodiscard]] static QString stationMarketPath(qint64 stationId);

    std::shared_ptr<ApiClient> m_client;
};

extern const Provider<std::shared_ptr<MarketRepository>> marketRepositoryProvider;
