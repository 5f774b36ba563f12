/*
 * Sends the requests around shift swaps and decodes the replies. A new swap runs over plan paths
 * (options, preview, create), while an existing one is addressed by its own id alone. The four
 * answers that may carry a comment share action(), which posts to a path ending in the verb;
 * cancel() posts on its own. As the methods are coroutines, they hold a copy of the client pointer
 * so it outlives a pending request.
 */
#include "core/repositories/swap_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

using namespace repository_detail;

QString SwapRepository::swapPath(qint64 swapId, const QString &rest)
{
    return QStringLiteral("/swaps/") + seg(swapId) + rest;
}

// Plan 3 with "/preview" gives "/plans/3/swaps/preview"; with an empty rest it is the collection
// that create() posts to.
QString SwapRepository::planSwapsPath(qint64 planId, const QString &rest)
{
    return QStringLiteral("/plans/") + seg(planId) + QStringLiteral("/swaps") + rest;
}

QCoro::Task<QList<SwapRequestDto>> SwapRepository::getMySwaps(SwapBox box, SwapState state) const
{
    const auto client = m_client;
    ApiQuery query;
    query.push_back({QStringLiteral("box"), wireValue(box)});
    query.push_back({QStringLiteral("state"), wireValue(state)});
    const Json reply = co_await client->get(QStringLiteral("/me/swaps"), std::move(query));
    co_return decodeRecords<SwapRequestDto>(reply);
}

QCoro::Task<QList<SwapRequestDto>> SwapRepository::getStationSwaps(qint64 stationId) const
{
    const auto client = m_client;
    ApiQuery query;
    // The state is sent explicitly, so the list does not hang on whatever the server assumes
    // without it.
    query.push_back({QStringLiteral("state"), wireValue(SwapState::All)});
    const Json reply = co_await client->get(QStringLiteral("/stations/") + seg(stationId) + QStringLiteral("/swaps"),
                                            std::move(query));
    co_return decodeRecords<SwapRequestDto>(reply);
}

QCoro::Task<SwapRequestDto> SwapRepository::getSwap(qint64 swapId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(swapPath(swapId));
    co_return decodeObject<SwapRequestDto>(reply);
}

QCoro::Task<SwapOptionsDto> SwapRepository::options(qint64 planId, SwapOptionsRequest request) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(planSwapsPath(planId, QStringLiteral("/options")), request.toJson());
    co_return decodeObject<SwapOptionsDto>(reply);
}

QCoro::Task<SwapPreviewDto> SwapRepository::preview(qint64 planId, SwapCreate request) const
{
    // Takes the same SwapCreate as create() and differs only in the path and the reply type, so
    // one request object can be previewed and then submitted.
    const auto client = m_client;
    const Json reply = co_await client->post(planSwapsPath(planId, QStringLiteral("/preview")), request.toJson());
    co_return decodeObject<SwapPreviewDto>(reply);
}

QCoro::Task<SwapRequestDto> SwapRepository::create(qint64 planId, SwapCreate request) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(planSwapsPath(planId), request.toJson());
    co_return decodeObject<SwapRequestDto>(reply);
}

// The verb becomes the last path segment as it is, without seg(): swap 12 with "accept" posts to
// "/swaps/12/accept". Callers therefore pass fixed literals only. Inside the body the parameter
// hides the method of the same name.
QCoro::Task<SwapRequestDto> SwapRepository::action(qint64 swapId, QString action, std::optional<QString> comment) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(swapPath(swapId, u'/' + action), commentBody(comment));
    co_return decodeObject<SwapRequestDto>(reply);
}

// Not a coroutine itself: it hands on the task of action(), whose frame owns the moved comment and
// the client copy. The other three answers work the same way.
QCoro::Task<SwapRequestDto> SwapRepository::accept(qint64 swapId, std::optional<QString> comment) const
{
    return action(swapId, QStringLiteral("accept"), std::move(comment));
}

QCoro::Task<SwapRequestDto> SwapRepository::decline(qint64 swapId, std::optional<QString> comment) const
{
    return action(swapId, QStringLiteral("decline"), std::move(comment));
}

QCoro::Task<SwapRequestDto> SwapRepository::approve(qint64 swapId, std::optional<QString> comment) const
{
    return action(swapId, QStringLiteral("approve"), std::move(comment));
}

QCoro::Task<SwapRequestDto> SwapRepository::reject(qint64 swapId, std::optional<QString> comment) const
{
    return action(swapId, QStringLiteral("reject"), std::move(comment));
}

QCoro::Task<SwapRequestDto> SwapRepository::cancel(qint64 swapId) const
{
    const auto client = m_client;
    // Posts without a body, so it cannot go through action(), which sends a comment body even when
    // there is no comment.
    const Json reply = co_await client->post(swapPath(swapId, QStringLiteral("/cancel")));
    co_return decodeObject<SwapRequestDto>(reply);
}

const Provider<std::shared_ptr<SwapRepository>> swapRepositoryProvider(
    QStringLiteral("swapRepository"),
    [](Ref &ref) { return std::make_shared<SwapRepository>(ref.watch(apiClientProvider)); });
