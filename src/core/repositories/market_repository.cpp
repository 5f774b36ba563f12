/*
 * Turns calls about market offers into HTTP requests and the JSON replies into DTOs. Listing and
 * creating go through the station's market path, while steps on an existing offer post to the
 * offer's own path with the action as its suffix. Each request method is a coroutine that copies
 * the shared client before its first await and touches no member afterwards, so a call in flight
 * does not need the repository to stay alive.
 */
#include "core/repositories/market_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

using namespace repository_detail;

// rest is appended as it stands, so it has to bring its own leading slash.
QString MarketRepository::offerPath(qint64 offerId, const QString &rest)
{
    return QStringLiteral("/market/") + seg(offerId) + rest;
}

QString MarketRepository::stationMarketPath(qint64 stationId)
{
    return QStringLiteral("/stations/") + seg(stationId) + QStringLiteral("/market");
}

QCoro::Task<QList<MarketOfferDto>> MarketRepository::getOffers(qint64 stationId, bool includeClosed) const
{
    const auto client = m_client;
    ApiQuery query;
    // Never "false": the flag is only sent to ask for more.
    query.push_back({QStringLiteral("includeClosed"), includeClosed ? QueryValue(true) : QueryValue(std::nullopt)});
    const Json reply = co_await client->get(stationMarketPath(stationId), std::move(query));
    co_return decodeRecords<MarketOfferDto>(reply);
}

QCoro::Task<MarketOfferDto> MarketRepository::create(qint64 stationId, MarketOfferCreate offer) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(stationMarketPath(stationId), offer.toJson());
    co_return decodeObject<MarketOfferDto>(reply);
}

QCoro::Task<MarketOfferDto> MarketRepository::apply(qint64 offerId, QString comment) const
{
    const auto client = m_client;
    const QString trimmed = comment.trimmed();
    // A comment of blanks only trims to empty and becomes nullopt, while "  ok " goes out as "ok".
    // The explicit optional gives both branches of the conditional a common type.
    const Json body = commentBody(trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed));
    const Json reply = co_await client->post(offerPath(offerId, QStringLiteral("/apply")), body);
    co_return decodeObject<MarketOfferDto>(reply);
}

QCoro::Task<MarketOfferDto> MarketRepository::withdraw(qint64 offerId) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(offerPath(offerId, QStringLiteral("/withdraw")));
    co_return decodeObject<MarketOfferDto>(reply);
}

QCoro::Task<MarketOfferDto> MarketRepository::cancel(qint64 offerId) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(offerPath(offerId, QStringLiteral("/cancel")));
    co_return decodeObject<MarketOfferDto>(reply);
}

QCoro::Task<MarketOfferDto> MarketRepository::assign(qint64 offerId, qint64 userId) const
{
    const auto client = m_client;
    Json body = Json::object();
    body["userId"] = userId;
    const Json reply = co_await client->post(offerPath(offerId, QStringLiteral("/assign")), std::move(body));
    co_return decodeObject<MarketOfferDto>(reply);
}

// The repository keeps the client it was built with; a call already running holds its own
// reference to that client.
const Provider<std::shared_ptr<MarketRepository>> marketRepositoryProvider(
    QStringLiteral("marketRepository"),
    [](Ref &ref) { return std::make_shared<MarketRepository>(ref.watch(apiClientProvider)); });
