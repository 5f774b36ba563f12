/*
 * Turns account operations into single JSON requests and decodes each reply that carries data into
 * a typed model. Requests that work without a signed-in session go through one shared helper,
 * while those about the signed-in user call the API client directly with its default options. The
 * class keeps nothing from the answers, so storing tokens or updating the state is left to the
 * caller. No exception is caught here, so a failed request or a decoding error surfaces where the
 * caller awaits the task.
 */
#include "core/auth/auth_repository.h"

#include "core/models/json_utils.h"

namespace {

// The sign-in endpoints: no token, no gate, no renewal.
QCoro::Task<Json> postSignIn(std::shared_ptr<ApiClient> client, QString path, Json body)
{
    // The final false sets these requests apart from the direct client calls further down, which
    // leave that argument at its default. The client is taken by value, so the coroutine frame
    // keeps it alive while the request is pending.
    Json reply = co_await client->post(std::move(path), std::move(body), {}, false);
    co_return reply;
}

} // namespace

QCoro::Task<AuthResponse> AuthRepository::login(QString email, QString password) const
{
    Json body = Json::object();
    body["email"] = toStd(email);
    body["password"] = toStd(password);
    const Json reply = co_await postSignIn(m_client, QStringLiteral("/auth/login"), std::move(body));
    co_return AuthResponse::fromJson(asJsonMap(reply));
}

// The refresh token travels in the body because the helper attaches no token of its own. The
// answer is a full AuthResponse, as after a login.
QCoro::Task<AuthResponse> AuthRepository::refresh(QString refreshToken) const
{
    Json body = Json::object();
    body["refreshToken"] = toStd(refreshToken);
    const Json reply = co_await postSignIn(m_client, QStringLiteral("/auth/refresh"), std::move(body));
    co_return AuthResponse::fromJson(asJsonMap(reply));
}

// The session is named by the token passed in, so the account signed out need not be the active
// one. The reply is dropped, but a failed request still throws.
QCoro::Task<void> AuthRepository::logout(QString refreshToken) const
{
    Json body = Json::object();
    body["refreshToken"] = toStd(refreshToken);
    (void)co_await postSignIn(m_client, QStringLiteral("/auth/logout"), std::move(body));
}

QCoro::Task<RegisterResponse> AuthRepository::registerAccount(QString email, QString firstName, QString lastName,
                                                              QString password) const
{
    Json body = Json::object();
    body["email"] = toStd(email);
    body["password"] = toStd(password);
    body["firstName"] = toStd(firstName);
    body["lastName"] = toStd(lastName);
    const Json reply = co_await postSignIn(m_client, QStringLiteral("/auth/register"), std::move(body));
    co_return RegisterResponse::fromJson(asJsonMap(reply));
}

// Code comes before email here, and both are QString, so swapped arguments would compile
// unnoticed.
QCoro::Task<AuthResponse> AuthRepository::verify(QString code, QString email) const
{
    Json body = Json::object();
    body["email"] = toStd(email);
    body["code"] = toStd(code);
    const Json reply = co_await postSignIn(m_client, QStringLiteral("/auth/verify"), std::move(body));
    co_return AuthResponse::fromJson(asJsonMap(reply));
}

QCoro::Task<ResendResponse> AuthRepository::resendCode(QString email) const
{
    Json body = Json::object();
    body["email"] = toStd(email);
    const Json reply = co_await postSignIn(m_client, QStringLiteral("/auth/resend"), std::move(body));
    // A JSON null counts as success without details and gives a default ResendResponse instead of
    // being decoded as an object.
    if (reply.is_null())
        co_return ResendResponse{};
    co_return ResendResponse::fromJson(asJsonMap(reply));
}

QCoro::Task<MagicLinkStartResponse> AuthRepository::startMagicLink(QString email) const
{
    Json body = Json::object();
    body["email"] = toStd(email);
    const Json reply = co_await postSignIn(m_client, QStringLiteral("/auth/magic-link"), std::move(body));
    co_return MagicLinkStartResponse::fromJson(asJsonMap(reply));
}

// Asks once and returns; repeating the poll is up to the caller.
QCoro::Task<MagicLinkPollResponse> AuthRepository::pollMagicLink(QString pollToken, QString requestId) const
{
    Json body = Json::object();
    body["requestId"] = toStd(requestId);
    body["pollToken"] = toStd(pollToken);
    const Json reply = co_await postSignIn(m_client, QStringLiteral("/auth/magic-link/poll"), std::move(body));
    co_return MagicLinkPollResponse::fromJson(asJsonMap(reply));
}

QCoro::Task<AuthResponse> AuthRepository::exchangeMagicLinkCode(QString code, QString email) const
{
    Json body = Json::object();
    body["email"] = toStd(email);
    body["code"] = toStd(code);
    const Json reply = co_await postSignIn(m_client, QStringLiteral("/auth/magic-link/exchange"), std::move(body));
    co_return AuthResponse::fromJson(asJsonMap(reply));
}

// Posts to the same path as the code exchange; the body tells them apart, with token alone here
// and email plus code there.
QCoro::Task<AuthResponse> AuthRepository::exchangeMagicLinkToken(QString token) const
{
    Json body = Json::object();
    body["token"] = toStd(token);
    const Json reply = co_await postSignIn(m_client, QStringLiteral("/auth/magic-link/exchange"), std::move(body));
    co_return AuthResponse::fromJson(asJsonMap(reply));
}

QCoro::Task<MeDto> AuthRepository::getMe() const
{
    // A coroutine member holds only the this pointer, so the local copy keeps the client alive if
    // the repository is destroyed while the request is pending.
    const auto client = m_client;
    const Json reply = co_await client->get(QStringLiteral("/me"));
    co_return MeDto::fromJson(asJsonMap(reply));
}

QCoro::Task<UserDto> AuthRepository::updateMe(QString firstName, std::optional<Gender> gender, QString lastName) const
{
    const auto client = m_client;
    Json body = Json::object();
    body["firstName"] = toStd(firstName);
    body["lastName"] = toStd(lastName);
    // An unset gender is sent as an explicit null; the key is never left out.
    body["gender"] = gender ? enumToJson(*gender) : Json(nullptr);
    const Json reply = co_await client->put(QStringLiteral("/me"), std::move(body));
    co_return UserDto::fromJson(asJsonMap(reply));
}

QCoro::Task<UserDto> AuthRepository::updateMyEmail(QString email) const
{
    const auto client = m_client;
    Json body = Json::object();
    body["email"] = toStd(email);
    const Json reply = co_await client->put(QStringLiteral("/me/email"), std::move(body));
    co_return UserDto::fromJson(asJsonMap(reply));
}

QCoro::Task<UserDto> AuthRepository::updateMyPhone(std::optional<QString> phone) const
{
    const auto client = m_client;
    Json body = Json::object();
    body["phone"] = toJsonValue(phone);
    const Json reply = co_await client->put(QStringLiteral("/me/phone"), std::move(body));
    co_return UserDto::fromJson(asJsonMap(reply));
}

QCoro::Task<void> AuthRepository::changePassword(std::optional<QString> currentPassword, QString newPassword) const
{
    const auto client = m_client;
    Json body = Json::object();
    // Without a current password the key is omitted, so the body holds newPassword alone. An empty
    // but present string would still be sent.
    if (currentPassword)
        body["currentPassword"] = toStd(*currentPassword);
    body["newPassword"] = toStd(newPassword);
    (void)co_await client->post(QStringLiteral("/me/password"), std::move(body));
}

QCoro::Task<void> AuthRepository::deleteMe() const
{
    const auto client = m_client;
    Json body = Json::object();
    // The confirmation word is fixed, so asking the user has to happen before this call. JSON text
    // is UTF-8, so the literal must be compiled as such: Ö has to be the bytes C3 96, not the
    // single D6 of Windows-1252.
    body["confirm"] = "LÖSCHEN";
    (void)co_await client->del(QStringLiteral("/me"), std::move(body));
}

// Only queries; deleteMe does not call it, so a caller who wants the check must run it first.
QCoro::Task<AccountDeletionCheckDto> AuthRepository::getDeletionCheck() const
{
    const auto client = m_client;
    const Json reply = co_await client->get(QStringLiteral("/me/deletion-check"));
    co_return AccountDeletionCheckDto::fromJson(asJsonMap(reply));
}

QCoro::Task<QList<MyShiftDto>> AuthRepository::getMyShifts(QDate from, QDate to) const
{
    const auto client = m_client;
    ApiQuery query;
    query.push_back({QStringLiteral("from"), dateToJson(from)});
    query.push_back({QStringLiteral("to"), dateToJson(to)});
    const Json reply = co_await client->get(QStringLiteral("/me/shifts"), std::move(query));
    // The reply goes to the decoder whole, without asJsonMap, because the shifts are decoded as a
    // list and not as an object.
    co_return decodeList<MyShiftDto>(reply, MyShiftDto::fromJson);
}
