/*
 * Reads time-off requests and sends the decisions on them. The two personal lists use fixed "/me"
 * paths; everything else hangs below base() for one station, either on a single request id or on a
 * group id. Decisions are POSTs whose last path segment names the step. Single decisions yield the
 * request from the reply, while create and the group decisions yield a TimeOffResultDto. Each
 * coroutine copies the client pointer first, so a pending request survives the repository.
 */
#include "core/repositories/time_off_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

#include <QStringList>

using namespace repository_detail;

// Station 4 gives "/stations/4/time-off-requests". There is no trailing slash, so callers add
// their own before an id.
QString TimeOffRepository::base(qint64 stationId)
{
    return QStringLiteral("/stations/") + seg(stationId) + QStringLiteral("/time-off-requests");
}

QCoro::Task<QList<TimeOffRequestDto>> TimeOffRepository::getMyRequests() const
{
    const auto client = m_client;
    const Json reply = co_await client->get(QStringLiteral("/me/time-off-requests"));
    co_return decodeRecords<TimeOffRequestDto>(reply);
}

QCoro::Task<PendingApprovalsDto> TimeOffRepository::getMyApprovals() const
{
    const auto client = m_client;
    const Json reply = co_await client->get(QStringLiteral("/me/time-off-approvals"));
    co_return decodeObject<PendingApprovalsDto>(reply);
}

QCoro::Task<QList<TimeOffRequestDto>> TimeOffRepository::getStationRequests(qint64 stationId, QList<TimeOffStatus> statuses,
                                                                            std::optional<QDate> from) const
{
    const auto client = m_client;
    // Several statuses share one query parameter: two of them with wire values A and B become
    // "A,B", not two "status" entries.
    QStringList wire;
    for (const TimeOffStatus status : statuses)
        wire.push_back(wireValue(status));
    ApiQuery query;
    // An empty list has to become an absent value, as joining it would give an empty string, which
    // is a different filter. Both arms are wrapped in QueryValue because std::nullopt and a
    // QString have no common type for the conditional.
    query.push_back({QStringLiteral("status"), wire.isEmpty() ? QueryValue(std::nullopt) : QueryValue(wire.join(u','))});
    query.push_back({QStringLiteral("from"), from ? QueryValue(dateToJson(*from)) : QueryValue(std::nullopt)});
    const Json reply = co_await client->get(base(stationId), std::move(query));
    co_return decodeRecords<TimeOffRequestDto>(reply);
}

QCoro::Task<TimeOffRequestDto> TimeOffRepository::getRequest(qint64 stationId, qint64 requestId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(base(stationId) + u'/' + seg(requestId));
    co_return decodeObject<TimeOffRequestDto>(reply);
}

QCoro::Task<TimeOffResultDto> TimeOffRepository::create(qint64 stationId, TimeOffCreate request) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(base(stationId), request.toJson());
    co_return decodeObject<TimeOffResultDto>(reply);
}

QCoro::Task<TimeOffRequestDto> TimeOffRepository::withdraw(qint64 stationId, qint64 requestId) const
{
    const auto client = m_client;
    // Request 9 of station 4 goes to "/stations/4/time-off-requests/9/withdraw". It is posted
    // without a body, whereas approve and reject send one.
    const Json reply = co_await client->post(base(stationId) + u'/' + seg(requestId) + QStringLiteral("/withdraw"));
    co_return decodeObject<TimeOffRequestDto>(reply);
}

QCoro::Task<TimeOffRequestDto> TimeOffRepository::approve(qint64 stationId, qint64 requestId) const
{
    const auto client = m_client;
    // Approving offers the caller no comment, yet the body has the same form as for a rejection,
    // built from an absent comment.
    const Json reply = co_await client->post(base(stationId) + u'/' + seg(requestId) + QStringLiteral("/approve"),
                                             commentBody(std::nullopt));
    co_return decodeObject<TimeOffRequestDto>(reply);
}

// The comment is a plain QString, so the signature makes every caller supply one, though an empty
// text is not refused here.
QCoro::Task<TimeOffRequestDto> TimeOffRepository::reject(qint64 stationId, qint64 requestId, QString comment) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(base(stationId) + u'/' + seg(requestId) + QStringLiteral("/reject"),
                                             commentBody(comment));
    co_return decodeObject<TimeOffRequestDto>(reply);
}

QCoro::Task<TimeOffRequestDto> TimeOffRepository::revoke(qint64 stationId, qint64 requestId, QString reason,
                                                         std::optional<qint64> replacementShiftTypeId) const
{
    const auto client = m_client;
    // Uses its own body instead of commentBody(), because the text goes under "reason" and a
    // second value comes with it. The replacement key is written even without a shift type.
    Json body = Json::object();
    body["reason"] = toStd(reason);
    body["replacementShiftTypeId"] = toJsonValue(replacementShiftTypeId);
    const Json reply = co_await client->post(base(stationId) + u'/' + seg(requestId) + QStringLiteral("/revoke"),
                                             std::move(body));
    co_return decodeObject<TimeOffRequestDto>(reply);
}

// Group ids are text from the server: encoded as one segment like every id,
// so that no id can reach another resource.
QCoro::Task<TimeOffResultDto> TimeOffRepository::approveGroup(qint64 stationId, QString groupId) const
{
    const auto client = m_client;
    const QString path = base(stationId) + QStringLiteral("/groups/") + seg(groupId) + QStringLiteral("/approve");
    const Json reply = co_await client->post(path, commentBody(std::nullopt));
    co_return decodeObject<TimeOffResultDto>(reply);
}

// One call decides the whole group, so callers need not loop over its requests; the result type is
// the one create() yields.
QCoro::Task<TimeOffResultDto> TimeOffRepository::rejectGroup(qint64 stationId, QString groupId, QString comment) const
{
    const auto client = m_client;
    const QString path = base(stationId) + QStringLiteral("/groups/") + seg(groupId) + QStringLiteral("/reject");
    const Json reply = co_await client->post(path, commentBody(comment));
    co_return decodeObject<TimeOffResultDto>(reply);
}

// Builds the repository around the client from apiClientProvider, so it shares the client with
// whatever else reads that provider.
const Provider<std::shared_ptr<TimeOffRepository>> timeOffRepositoryProvider(
    QStringLiteral("timeOffRepository"),
    [](Ref &ref) { return std::make_shared<TimeOffRepository>(ref.watch(apiClientProvider)); });
