/*
 * Manages an organisation's login codes and redeems them. The administrative calls go through
 * codesPath, while the PDF, redeem and complete calls use fixed paths without an organisation id.
 * Most replies are decoded from JSON; the PDF comes back as raw bytes. Redeeming and completing
 * both return the same response type, and both send the code itself, so complete does not depend
 * on anything kept from an earlier redeem.
 */
#include "core/repositories/login_code_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

using namespace repository_detail;

// The rest is appended unchanged and needs its leading slash; with the default empty rest the path
// is that of the collection, used for listing and creating.
QString LoginCodeRepository::codesPath(qint64 orgId, const QString &rest)
{
    return QStringLiteral("/organizations/") + seg(orgId) + QStringLiteral("/login-codes") + rest;
}

QCoro::Task<QList<LoginCodeDto>> LoginCodeRepository::list(qint64 orgId, std::optional<LoginCodeStatus> status,
                                                           std::optional<qint64> userId, std::optional<qint64> stationId) const
{
    const auto client = m_client;
    ApiQuery query;
    // All three filters are always put into the query, an unset one without a value. Both branches
    // name QueryValue so that the conditional has a single type, and status is dereferenced only
    // when it is set.
    query.push_back({QStringLiteral("status"), status ? QueryValue(wireValue(*status)) : QueryValue(std::nullopt)});
    query.push_back({QStringLiteral("stationId"), stationId});
    query.push_back({QStringLiteral("userId"), userId});
    const Json reply = co_await client->get(codesPath(orgId), std::move(query));
    co_return decodeRecords<LoginCodeDto>(reply);
}

QCoro::Task<LoginCodeCreatedDto> LoginCodeRepository::create(qint64 orgId, LoginCodeCreateRequest request) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(codesPath(orgId), request.toJson());
    co_return decodeObject<LoginCodeCreatedDto>(reply);
}

// All codes of a batch get the same station and the fixed validity of kBatchValidDays, 30 days,
// whereas create takes its settings from the request. With no user ids the body still holds an
// empty array.
QCoro::Task<QList<LoginCodeCreatedDto>> LoginCodeRepository::createBatch(qint64 orgId, qint64 stationId, QList<qint64> userIds) const
{
    const auto client = m_client;
    Json ids = Json::array();
    for (const qint64 id : userIds)
        ids.push_back(id);
    Json body = Json::object();
    body["userIds"] = std::move(ids);
    body["stationId"] = stationId;
    body["validDays"] = kBatchValidDays;
    const Json reply = co_await client->post(codesPath(orgId, QStringLiteral("/batch")), std::move(body));
    co_return decodeRecords<LoginCodeCreatedDto>(reply);
}

// The code's id and the action go into the path, so the post has no body. The reply is the code's
// record after the call.
QCoro::Task<LoginCodeDto> LoginCodeRepository::revoke(qint64 orgId, qint64 codeId) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(codesPath(orgId, u'/' + seg(codeId) + QStringLiteral("/revoke")));
    co_return decodeObject<LoginCodeDto>(reply);
}

// The caller must still have the secret and pass it in; it is not looked up here from the code's
// id.
QCoro::Task<LoginCodeDto> LoginCodeRepository::sendEmail(qint64 orgId, qint64 codeId, QString email, QString secret) const
{
    const auto client = m_client;
    Json body = Json::object();
    body["email"] = toStd(email);
    body["secret"] = toStd(secret);
    const Json reply = co_await client->post(codesPath(orgId, u'/' + seg(codeId) + QStringLiteral("/email")), std::move(body));
    co_return decodeObject<LoginCodeDto>(reply);
}

// The items alone determine the sheet's content, since neither an organisation nor a code id is
// part of the path. The layout is fixed.
QCoro::Task<QByteArray> LoginCodeRepository::pdf(QList<LoginCodePdfItem> items) const
{
    const auto client = m_client;
    Json list = Json::array();
    for (const LoginCodePdfItem &item : items)
        list.push_back(item.toJson());
    Json body = Json::object();
    body["items"] = std::move(list);
    body["layout"] = "LETTER";
    QByteArray bytes = co_await client->postForBytes(QStringLiteral("/login-codes/pdf"), std::move(body));
    co_return bytes;
}

QCoro::Task<LoginCodeRedeemResponse> LoginCodeRepository::redeem(QString code, QString deviceName) const
{
    const auto client = m_client;
    Json body = Json::object();
    body["code"] = toStd(code);
    body["deviceName"] = toStd(deviceName);
    // The trailing false, also passed in complete but in no other call here, belongs to the calls
    // made without a token.
    const Json reply = co_await client->post(QStringLiteral("/auth/login-code"), std::move(body), {}, false);
    co_return decodeObject<LoginCodeRedeemResponse>(reply);
}

QCoro::Task<LoginCodeRedeemResponse> LoginCodeRepository::complete(QString code, QString deviceName, QString firstName,
                                                                   QString lastName, std::optional<Gender> gender,
                                                                   std::optional<QString> email) const
{
    const auto client = m_client;
    Json body = Json::object();
    body["code"] = toStd(code);
    body["firstName"] = toStd(firstName);
    body["lastName"] = toStd(lastName);
    // An absent gender or email leaves its key out of the body instead of sending null. An email
    // that is set but empty is still sent, as an empty string.
    if (gender)
        body["gender"] = enumToJson(*gender);
    if (email)
        body["email"] = toStd(*email);
    body["deviceName"] = toStd(deviceName);
    const Json reply = co_await client->post(QStringLiteral("/auth/login-code/complete"), std::move(body), {}, false);
    co_return decodeObject<LoginCodeRedeemResponse>(reply);
}

const Provider<std::shared_ptr<LoginCodeRepository>> loginCodeRepositoryProvider(
    QStringLiteral("loginCodeRepository"),
    [](Ref &ref) { return std::make_shared<LoginCodeRepository>(ref.watch(apiClientProvider)); });
