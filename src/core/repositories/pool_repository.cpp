/*
 * Reads a station's pool people and writes the pool duties of a plan. Both writes start from
 * dutiesPath and return the server's change response, deletion included, so callers can work from
 * the reply. The client is copied before each await, which keeps it alive for the running call.
 */
#include "core/repositories/pool_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

using namespace repository_detail;

QString PoolRepository::dutiesPath(qint64 planId)
{
    return QStringLiteral("/plans/") + seg(planId) + QStringLiteral("/pool-duties");
}

QCoro::Task<QList<PoolPersonDto>> PoolRepository::getPeople(qint64 stationId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(QStringLiteral("/stations/") + seg(stationId) + QStringLiteral("/pool-people"));
    co_return decodeRecords<PoolPersonDto>(reply);
}

// Creating and changing share this one PUT on the collection path; what tells them apart can only
// be in the body.
QCoro::Task<PoolDutyChangeResponse> PoolRepository::upsertDuty(qint64 planId, PoolDutyUpsert upsert) const
{
    const auto client = m_client;
    const Json reply = co_await client->put(dutiesPath(planId), upsert.toJson());
    co_return decodeObject<PoolDutyChangeResponse>(reply);
}

QCoro::Task<PoolDutyChangeResponse> PoolRepository::deleteDuty(qint64 planId, qint64 dutyId) const
{
    const auto client = m_client;
    // Adds the duty's own segment to the collection path, so planId and dutyId must not be
    // swapped.
    const Json reply = co_await client->del(dutiesPath(planId) + u'/' + seg(dutyId));
    co_return decodeObject<PoolDutyChangeResponse>(reply);
}

const Provider<std::shared_ptr<PoolRepository>> poolRepositoryProvider(
    QStringLiteral("poolRepository"),
    [](Ref &ref) { return std::make_shared<PoolRepository>(ref.watch(apiClientProvider)); });
