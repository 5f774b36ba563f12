/*
 * Maps the organisation's operations to requests below /organizations, with orgPath building every
 * path but the one for founding, which has no id yet. Bodies are built key by key, and replies are
 * decoded into a single DTO, a list, or a checked download link. The removing calls drop the reply
 * and only signal completion. Each request method copies the shared client first and uses no
 * member after the await, so the repository may be released while a call runs.
 */
#include "core/repositories/organization_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

using namespace repository_detail;

namespace {

// An absent role becomes an explicit JSON null, so the key stays in the body instead of being left
// out. Used by approveMember and createInvitation.
Json stationRoleOrNull(const std::optional<StationRole> &role)
{
    return role ? enumToJson(*role) : Json(nullptr);
}

} // namespace

// rest follows the id directly and needs its own leading slash; left empty, the path addresses the
// organisation itself, as reading, renaming and deleting do.
QString OrganizationRepository::orgPath(qint64 orgId, const QString &rest)
{
    return QStringLiteral("/organizations/") + seg(orgId) + rest;
}

QCoro::Task<OrganizationDto> OrganizationRepository::getOrganization(qint64 orgId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(orgPath(orgId));
    co_return decodeObject<OrganizationDto>(reply);
}

QCoro::Task<OrganizationDto> OrganizationRepository::createOrganization(QString name) const
{
    const auto client = m_client;
    Json body = Json::object();
    body["name"] = toStd(name);
    const Json reply = co_await client->post(QStringLiteral("/organizations"), std::move(body));
    co_return decodeObject<OrganizationDto>(reply);
}

QCoro::Task<OrganizationDto> OrganizationRepository::updateOrganization(qint64 orgId, QString name) const
{
    const auto client = m_client;
    Json body = Json::object();
    body["name"] = toStd(name);
    const Json reply = co_await client->put(orgPath(orgId), std::move(body));
    co_return decodeObject<OrganizationDto>(reply);
}

// The name is sent as given, neither trimmed nor compared here, so a mismatch can only be noticed
// by the server.
QCoro::Task<void> OrganizationRepository::deleteOrganization(qint64 orgId, QString name) const
{
    const auto client = m_client;
    Json body = Json::object();
    body["name"] = toStd(name);
    (void)co_await client->del(orgPath(orgId), std::move(body));
}

QCoro::Task<QUrl> OrganizationRepository::exportLink(qint64 orgId) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(orgPath(orgId, QStringLiteral("/export-link")));
    // The local client is used again after the await: its base URL decides which link schemes are
    // accepted. Reading m_client here instead would need the repository to be still alive.
    co_return readDownloadLink(reply, client->baseUrl());
}

QCoro::Task<QList<MemberDto>> OrganizationRepository::getMembers(qint64 orgId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(orgPath(orgId, QStringLiteral("/members")));
    co_return decodeRecords<MemberDto>(reply);
}

// The role is the only key in the body; the member is named by the path alone. orgId and userId
// share a type, so swapping them compiles and addresses another member.
QCoro::Task<MemberDto> OrganizationRepository::updateMemberRole(qint64 orgId, qint64 userId, OrgRole role) const
{
    const auto client = m_client;
    Json body = Json::object();
    body["role"] = enumToJson(role);
    const Json reply = co_await client->put(orgPath(orgId, QStringLiteral("/members/") + seg(userId)), std::move(body));
    co_return decodeObject<MemberDto>(reply);
}

QCoro::Task<void> OrganizationRepository::removeMember(qint64 orgId, qint64 userId) const
{
    const auto client = m_client;
    (void)co_await client->del(orgPath(orgId, QStringLiteral("/members/") + seg(userId)));
}

QCoro::Task<MemberDto> OrganizationRepository::approveMember(qint64 orgId, qint64 userId, std::optional<qint64> stationId,
                                                             std::optional<StationRole> stationRole) const
{
    const auto client = m_client;
    Json body = Json::object();
    // Station and role are passed on independently: a role without a station, or a station without
    // a role, is sent like that and not rejected here.
    body["stationId"] = toJsonValue(stationId);
    body["stationRole"] = stationRoleOrNull(stationRole);
    const Json reply = co_await client->post(orgPath(orgId, QStringLiteral("/members/") + seg(userId) + QStringLiteral("/approve")),
                                             std::move(body));
    co_return decodeObject<MemberDto>(reply);
}

QCoro::Task<QList<InvitationDto>> OrganizationRepository::getInvitations(qint64 orgId) const
{
    const auto client = m_client;
    const Json reply = co_await client->get(orgPath(orgId, QStringLiteral("/invitations")));
    co_return decodeRecords<InvitationDto>(reply);
}

// The organisation role is required, while station and station role are optional. All four keys
// are set on every call, so an invitation without a station role still carries stationRole as
// null.
QCoro::Task<InvitationDto> OrganizationRepository::createInvitation(qint64 orgId, QString email, OrgRole role,
                                                                    std::optional<qint64> stationId,
                                                                    std::optional<StationRole> stationRole) const
{
    const auto client = m_client;
    Json body = Json::object();
    body["email"] = toStd(email);
    body["role"] = enumToJson(role);
    body["stationId"] = toJsonValue(stationId);
    body["stationRole"] = stationRoleOrNull(stationRole);
    const Json reply = co_await client->post(orgPath(orgId, QStringLiteral("/invitations")), std::move(body));
    co_return decodeObject<InvitationDto>(reply);
}

// Takes no user id: the path ends in /membership, unlike removeMember, which names the member to
// remove.
QCoro::Task<void> OrganizationRepository::withdrawMembership(qint64 orgId) const
{
    const auto client = m_client;
    (void)co_await client->del(orgPath(orgId, QStringLiteral("/membership")));
}

const Provider<std::shared_ptr<OrganizationRepository>> organizationRepositoryProvider(
    QStringLiteral("organizationRepository"),
    [](Ref &ref) { return std::make_shared<OrganizationRepository>(ref.watch(apiClientProvider)); });
