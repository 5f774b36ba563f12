/*
 * Fetches plan changes for a month; both public reads only choose a path and leave query, request
 * and decoding to fetch.
 */
#include "core/repositories/plan_change_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

using namespace repository_detail;

// path and month are taken by value because the coroutine outlives the caller's temporaries. month
// is needed twice: for the query, and after the await to build the result.
QCoro::Task<PlanChanges> PlanChangeRepository::fetch(QString path, YearMonth month) const
{
    const auto client = m_client;
    ApiQuery query;
    query.push_back({QStringLiteral("year"), month.year()});
    query.push_back({QStringLiteral("month"), month.month()});
    const Json reply = co_await client->get(std::move(path), std::move(query));
    co_return PlanChanges::fromJson(asJsonMap(reply), month);
}

// Not a coroutine itself: it returns fetch's task directly, without a frame of its own.
QCoro::Task<PlanChanges> PlanChangeRepository::getStation(qint64 stationId, YearMonth month) const
{
    return fetch(QStringLiteral("/stations/") + seg(stationId) + QStringLiteral("/plan-changes"), month);
}

QCoro::Task<PlanChanges> PlanChangeRepository::getMine(YearMonth month) const
{
    return fetch(QStringLiteral("/me/plan-changes"), month);
}

const Provider<std::shared_ptr<PlanChangeRepository>> planChangeRepositoryProvider(
    QStringLiteral("planChangeRepository"),
    [](Ref &ref) { return std::make_shared<PlanChangeRepository>(ref.watch(apiClientProvider)); });
