/*
 * Turns calls about stations and their members into HTTP requests and the JSON replies into DTOs.
 * Each method is a coroutine that first copies the client pointer, then builds a path through
 * stationPath(), memberPath() or the organisation prefix, awaits the client and decodes the reply
 * as a list or a single object. The repository holds no state besides the client, so calls do not
 * depend on one another, and nothing is cached here.
 */
#include "core/repositories/station_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

#include <stdexcept>

using namespace repository_detail;

namespace {

// Shared by create and update, so both send the same two keys. The description key is written even
// when the optional is empty, which leaves the absent value to toJsonValue().
Json stationBody(const QString &name, const std::optional<QString> &description)
{
    Json body = Json::object();
    body["name"] = toStd(name);
    body["description"] = toJsonValue(description);
    return body;
}

} // namespace

QString StationRepository::stationPath(qint64 stationId, const QString &rest)
{
    return QStringLiteral("/stations/") + seg(stationId) + rest;
}

// Builds on stationPath(), so the rest lands behind the member: station 4, user 7 and "/contact"
// give "/stations/4/members/7/contact". The rest must bring its own leading slash.
QString StationRepository::memberPath(qint64 stationId, qint64 userId, const QString &rest)
{
    return stationPath(stationId, QStringLiteral("/members/") + seg(userId) + rest);
}

QCoro::Task<QList<StationDto>> StationRepository::getStations(qint64 orgId) const
{
    // The local copy lives in the coroutine frame and keeps the client alive while the request is
    // pending, even if the repository is destroyed meanwhile. After the first suspension this must
    // not be touched, so the copy has to come first here and in the other coroutines.
    const auto client = m_client;
    const Json reply = co_await client->get(QStringLiteral("/organizations/") + seg(orgId) + QStringLiteral("/stations"));
    co_return decodeRecords<StationDto>(reply);
}

QCoro::Task<StationDto> StationRepository::createStation(qint64 orgId, QString name, std::optional<QString> description) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(QStringLiteral("/organizations/") + seg(orgId) + QStringLiteral("/stations"),
                                             stationBody(name, description));
    co_return decodeObject<StationDto>(reply);
}

QCoro::Task<StationDto> StationRepository::updateStation(qint64 stationId, QString name, std::optional<QString> description) const
{
    const auto client = m_client;
    const Json reply = co_await client->put(stationPath(stationId), stationBody(name, description));
    co_return decodeObject<StationDto>(reply);
}

// Yields no value: the reply is discarded, and the task only tells the caller that the request has
// ended.
QCoro::Task<void> StationRepository::deleteStation(qint64 stationId) const
{
    const auto client = m_client;
    (void)co_await client->del(stationPath(stationId));
}

QCoro::Task<QList<StationMemberDto>> StationRepository::getStationMembers(qint64 stationId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(stationPath(stationId, QStringLiteral("/members")));
    co_return decodeRecords<StationMemberDto>(reply);
}

QCoro::Task<StationMemberDto> StationRepository::addStationMember(qint64 stationId, StationMemberUpsert member) const
{
    const auto client = m_client;
    // Here the person is named only in the body, since the path ends at "/members";
    // updateStationMember() has the user id in its path and makes no such check. The exception is
    // stored in the task and surfaces when the caller awaits it.
    if (!member.userId)
        throw std::invalid_argument("member: userId is required");
    const Json reply = co_await client->post(stationPath(stationId, QStringLiteral("/members")), member.toJson());
    co_return decodeObject<StationMemberDto>(reply);
}

QCoro::Task<StationMemberDto> StationRepository::updateStationMember(qint64 stationId, qint64 userId,
                                                                     StationMemberUpsert member) const
{
    const auto client = m_client;
    const Json reply = co_await client->put(memberPath(stationId, userId), member.toJson());
    co_return decodeObject<StationMemberDto>(reply);
}

QCoro::Task<void> StationRepository::removeStationMember(qint64 stationId, qint64 userId) const
{
    const auto client = m_client;
    (void)co_await client->del(memberPath(stationId, userId));
}

QCoro::Task<StationMemberDto> StationRepository::createEmployee(qint64 stationId, EmployeeCreate employee) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(stationPath(stationId, QStringLiteral("/employees")), employee.toJson());
    co_return decodeObject<StationMemberDto>(reply);
}

QCoro::Task<StationMemberDto> StationRepository::updateContact(qint64 stationId, qint64 userId, ContactUpdate contact) const
{
    const auto client = m_client;
    const Json reply = co_await client->put(memberPath(stationId, userId, QStringLiteral("/contact")), contact.toJson());
    co_return decodeObject<StationMemberDto>(reply);
}

QCoro::Task<StationMemberDto> StationRepository::updateMemberPhone(qint64 stationId, qint64 userId,
                                                                   std::optional<QString> phone) const
{
    const auto client = m_client;
    Json body = Json::object();
    // The key is set for an absent phone too, so the body still names the field instead of being
    // an empty object.
    body["phone"] = toJsonValue(phone);
    const Json reply = co_await client->put(memberPath(stationId, userId, QStringLiteral("/phone")), std::move(body));
    co_return decodeObject<StationMemberDto>(reply);
}

QCoro::Task<LoginLinkResponse> StationRepository::sendLoginLink(qint64 stationId, qint64 userId) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(memberPath(stationId, userId, QStringLiteral("/login-link")));
    // Must come before the decoding, because a null reply holds no object to read; a
    // default-constructed response stands in for it.
    if (reply.is_null())
        co_return LoginLinkResponse{};
    co_return decodeObject<LoginLinkResponse>(reply);
}

const Provider<std::shared_ptr<StationRepository>> stationRepositoryProvider(
    QStringLiteral("stationRepository"),
    [](Ref &ref) { return std::make_shared<StationRepository>(ref.watch(apiClientProvider)); });
