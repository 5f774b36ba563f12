/*
 * Turns calls on a station's rotation into HTTP requests and their JSON replies into typed
 * records. Each method builds its path with rotationPath, awaits the ApiClient and passes the
 * reply to decodeObject or decodeRecords, which log a refused record and rethrow the ModelError to
 * whoever awaits the task. The client is copied into the coroutine first, so nothing after a
 * suspension reads the repository itself.
 */
#include "core/repositories/rotation_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

using namespace repository_detail;

// Station 7 with the rest "/preview" gives "/stations/7/rotation/preview"; an empty rest addresses
// the rotation itself.
QString RotationRepository::rotationPath(qint64 stationId, const QString &rest)
{
    return QStringLiteral("/stations/") + seg(stationId) + QStringLiteral("/rotation") + rest;
}

QCoro::Task<RotationDto> RotationRepository::getRotation(qint64 stationId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(rotationPath(stationId));
    co_return decodeObject<RotationDto>(reply);
}

QCoro::Task<QList<RotationMonthDto>> RotationRepository::getRotationPreview(qint64 stationId, int fromYear, int fromMonth,
                                                                            int months) const
{
    const auto client = m_client;
    ApiQuery query;
    query.push_back({QStringLiteral("fromYear"), fromYear});
    query.push_back({QStringLiteral("fromMonth"), fromMonth});
    query.push_back({QStringLiteral("months"), months});
    const Json reply = co_await client->get(rotationPath(stationId, QStringLiteral("/preview")), std::move(query));
    co_return decodeRecords<RotationMonthDto>(reply);
}

QCoro::Task<RotationDto> RotationRepository::updateRotation(qint64 stationId, int anchorYear, int anchorMonth,
                                                            QList<qint64> userIds, bool groupsEnabled,
                                                            std::optional<QList<QList<Qualification>>> groups,
                                                            std::optional<YearMonth> applyFrom) const
{
    const auto client = m_client;
    // An explicit array, so that an empty userIds is sent as [] and not as null. The order of the
    // ids is kept.
    Json ids = Json::array();
    for (const qint64 id : userIds)
        ids.push_back(id);
    Json body = Json::object();
    body["anchorYear"] = anchorYear;
    body["anchorMonth"] = anchorMonth;
    body["userIds"] = std::move(ids);
    body["groupsEnabled"] = groupsEnabled;
    // An absent value sends no "groups" key, while a present but empty list sends []. The outer
    // array holds one inner array per group, in the given order.
    if (groups) {
        Json list = Json::array();
        for (const auto &group : *groups) {
            Json qualifications = Json::array();
            for (const Qualification qualification : group)
                qualifications.push_back(enumToJson(qualification));
            list.push_back(std::move(qualifications));
        }
        body["groups"] = std::move(list);
    }
    // Year and month go out as a pair: both keys or neither.
    if (applyFrom) {
        body["applyFromYear"] = applyFrom->year();
        body["applyFromMonth"] = applyFrom->month();
    }
    const Json reply = co_await client->put(rotationPath(stationId), std::move(body));
    co_return decodeObject<RotationDto>(reply);
}

const Provider<std::shared_ptr<RotationRepository>> rotationRepositoryProvider(
    QStringLiteral("rotationRepository"),
    [](Ref &ref) { return std::make_shared<RotationRepository>(ref.watch(apiClientProvider)); });
