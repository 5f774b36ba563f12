/*
 * Holds one account's tokens as an immutable shared snapshot and keeps a TokenStore in step with
 * it. Requests come in through accessToken or renewAfterUnauthorized; when a renewal is needed
 * they meet in startOrJoinRenewal, where one coroutine calls the refresher, stores the answer and
 * then resumes the waiters. Other calls can run during a co_await, so doRefresh and expire compare
 * snapshot pointers before they change anything. The coroutines of SessionTokens hold a shared_ptr
 * to it, so it lives until they end.
 */
#include "core/auth/session_tokens.h"

#include "core/models/json_utils.h"

#include <QLoggingCategory>

#include <coroutine>
#include <stdexcept>
#include <vector>

Q_LOGGING_CATEGORY(lcSessionTokens, "velmoranthix.auth.tokens")

namespace {

// What a failure says, for debug lines: never the tokens, which stores do
// not put into their failures.
QString sessionFailureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &api) {
        return api.toString();
    } catch (const ModelError &model) {
        return model.message();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unbekannter Fehler");
    }
}

// Kept out of the coroutines: the logging macro's locals must not live in a frame.
void logStoreFailure(const QString &what, std::exception_ptr error)
{
    qCDebug(lcSessionTokens).noquote() << what + sessionFailureText(error);
}

QDateTime systemNow()
{
    return QDateTime::currentDateTimeUtc();
}

} // namespace

StoredTokens StoredTokens::fromJson(const Json &json)
{
    StoredTokens out;
    out.accessToken = readString(field(json, "accessToken"));
    out.accessExpiresAt = parseTimestampOrNull(field(json, "accessExpiresAt"));
    out.refreshToken = readStringOrNull(field(json, "refreshToken"));
    out.refreshExpiresAt = parseTimestampOrNull(field(json, "refreshExpiresAt"));
    return out;
}

StoredTokens StoredTokens::fromAuthResponse(const AuthResponse &answer)
{
    return StoredTokens{answer.accessToken, answer.expiresAt, answer.refreshToken, answer.refreshExpiresAt};
}

Json StoredTokens::toJson() const
{
    Json out = Json::object();
    out["accessToken"] = toStd(accessToken);
    out["accessExpiresAt"] = timestampToJsonOrNull(accessExpiresAt);
    out["refreshToken"] = toJsonValue(refreshToken);
    out["refreshExpiresAt"] = timestampToJsonOrNull(refreshExpiresAt);
    return out;
}

bool StoredTokens::isAccessExpired(const QDateTime &now) const
{
    // The exact moment counts as expired: a token ending at 12:00:00 is no longer valid when now
    // is 12:00:00.
    return accessExpiresAt && !(*accessExpiresAt > now);
}

bool StoredTokens::accessExpiresWithin(const QDateTime &now) const
{
    // With the margin of 120 seconds, at 12:00:00 a token ending at 12:02:00 is due for renewal
    // and one ending at 12:02:01 is not. Without an expiry the result is false, so accessToken
    // starts no renewal for it.
    return accessExpiresAt && !(*accessExpiresAt > now.addSecs(kRenewalMargin.count()));
}

QCoro::Task<std::optional<StoredTokens>> InMemoryTokenStore::read()
{
    co_return m_tokens;
}

QCoro::Task<void> InMemoryTokenStore::write(StoredTokens tokens)
{
    m_tokens = std::move(tokens);
    co_return;
}

QCoro::Task<void> InMemoryTokenStore::clear()
{
    m_tokens.reset();
    co_return;
}

// The renewal under way; every waiter is resumed with its result.
struct SessionTokens::Renewal {
    bool done = false;
    std::optional<QString> token;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
};

// Holds a plain pointer: the caller keeps the renewal alive in its frame.
struct SessionTokens::RenewalAwaiter {
    Renewal *renewal;

    // A renewal can finish before anyone waits for it. Its waiters have then been resumed already,
    // so a handle added now would stay suspended forever.
    [[nodiscard]] bool await_ready() const noexcept { return renewal->done; }
    void await_suspend(std::coroutine_handle<> handle) { renewal->waiters.push_back(handle); }
    std::optional<QString> await_resume() const
    {
        if (renewal->error)
            std::rethrow_exception(renewal->error);
        return renewal->token;
    }
};

SessionTokens::SessionTokens(std::shared_ptr<TokenStore> store, Refresher refresher, Clock clock,
                             std::function<void()> onExpired, std::optional<StoredTokens> tokens)
    : m_store(std::move(store)), m_refresher(std::move(refresher)),
      m_clock(clock ? std::move(clock) : Clock(systemNow)), m_onExpired(std::move(onExpired))
{
    if (tokens)
        m_tokens = std::make_shared<const StoredTokens>(std::move(*tokens));
}

SessionTokens::~SessionTokens() = default;

std::shared_ptr<SessionTokens> SessionTokens::detached()
{
    return std::make_shared<SessionTokens>(
        std::make_shared<InMemoryTokenStore>(), [](QString) -> QCoro::Task<AuthResponse> {
            // The co_return below is never reached, but it makes the lambda a coroutine, so the
            // exception arrives where the task is awaited.
            throw std::logic_error("Kein aktives Konto");
            co_return AuthResponse{};
        });
}

std::optional<StoredTokens> SessionTokens::tokens() const
{
    if (!m_tokens)
        return std::nullopt;
    return *m_tokens;
}

bool SessionTokens::endsSession(const ApiException &error)
{
    return error.code() == QLatin1String("INVALID_REFRESH_TOKEN") || error.statusCode() == 401;
}

std::shared_ptr<SessionTokens::Renewal> SessionTokens::startOrJoinRenewal()
{
    if (m_renewal)
        return m_renewal;
    auto renewal = std::make_shared<Renewal>();
    // Set before the coroutine starts: runRenewal runs inside this call up to its first real
    // suspension and may even finish here, and it must find itself in m_renewal to clear it.
    m_renewal = renewal;
    // Runs on by itself; the renewal record carries its result.
    auto running = runRenewal(shared_from_this(), renewal);
    Q_UNUSED(running);
    return renewal;
}

QCoro::Task<void> SessionTokens::runRenewal(std::shared_ptr<SessionTokens> self, std::shared_ptr<Renewal> renewal)
{
    try {
        renewal->token = co_await self->doRefresh();
    } catch (...) {
        renewal->error = std::current_exception();
    }
    // done is set and m_renewal cleared before the waiters go on. resume() runs their code right
    // here, and one that needs another renewal must be able to start it instead of joining the
    // finished one.
    renewal->done = true;
    if (self->m_renewal == renewal)
        self->m_renewal.reset();
    const auto waiters = std::exchange(renewal->waiters, {});
    for (const auto handle : waiters)
        handle.resume();
}

QCoro::Task<std::optional<QString>> SessionTokens::doRefresh()
{
    const auto self = shared_from_this();
    // The pointer identifies this state: set makes a new object each time, so the comparison after
    // the refresh notices even a write of equal tokens.
    const TokensPtr snapshot = m_tokens;
    if (!snapshot)
        co_return std::nullopt;
    if (!snapshot->canRefresh())
        co_return snapshot->accessToken;

    std::optional<AuthResponse> answer;
    // C++ allows no co_await inside a catch block, so the failure is kept and expire is awaited
    // further down.
    std::exception_ptr failure;
    bool ended = false;
    try {
        answer = co_await m_refresher(*snapshot->refreshToken);
    } catch (const ApiException &error) {
        failure = std::current_exception();
        ended = endsSession(error);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (ended)
            co_await expire(snapshot);
        std::rethrow_exception(failure);
    }
    // A sign-in, a sign-out or another write replaced the tokens meanwhile.
    if (m_tokens != snapshot)
        co_return m_tokens ? std::optional<QString>(m_tokens->accessToken) : std::nullopt;
    const QString token = answer->accessToken;
    co_await set(StoredTokens::fromAuthResponse(*answer));
    co_return token;
}

QCoro::Task<std::optional<QString>> SessionTokens::accessToken()
{
    const auto self = shared_from_this();
    const TokensPtr held = m_tokens;
    if (!held)
        co_return std::nullopt;
    // The held token goes out at once if no renewal is running and it cannot be renewed or is not
    // yet due. While a renewal runs, callers wait for it even if the held token is still valid.
    if (!m_renewal && (!held->canRefresh() || !held->accessExpiresWithin(m_clock())))
        co_return held->accessToken;

    std::exception_ptr failure;
    // Kept in the frame until the renewal has resumed us.
    const auto renewal = startOrJoinRenewal();
    std::optional<QString> renewed;
    try {
        renewed = co_await RenewalAwaiter{renewal.get()};
    } catch (const ApiException &error) {
        // doRefresh has already passed the tokens to expire, so the old one is not handed out even
        // if its time is not up.
        if (endsSession(error))
            throw;
        failure = std::current_exception();
    }
    if (!failure)
        co_return renewed;
    // The renewal failed without ending the session: the old token serves
    // for as long as it is valid.
    if (held->isAccessExpired(m_clock()))
        std::rethrow_exception(failure);
    // Example: the token ends at 12:00:00 and a renewal at 11:58:30 fails without ending the
    // session. The caller still gets the old token; from 12:00:00 on it gets the failure.
    co_return held->accessToken;
}

QCoro::Task<std::optional<QString>> SessionTokens::renewAfterUnauthorized(QString refusedToken)
{
    const auto self = shared_from_this();
    const TokensPtr held = m_tokens;
    if (!held)
        co_return std::nullopt;
    // Another request has renewed the token already.
    if (!m_renewal && held->accessToken != refusedToken)
        co_return held->accessToken;
    // Without a refresh token nothing can replace the refused token, so the session ends and the
    // caller gets none.
    if (!m_renewal && !held->canRefresh()) {
        co_await expire(held);
        co_return std::nullopt;
    }
    const auto renewal = startOrJoinRenewal();
    std::optional<QString> renewed;
    try {
        renewed = co_await RenewalAwaiter{renewal.get()};
    } catch (const ApiException &error) {
        // A session end is reported as an empty result, other failures as exceptions.
        if (!endsSession(error))
            throw;
    }
    co_return renewed;
}

QCoro::Task<void> SessionTokens::expire(TokensPtr snapshot)
{
    const auto self = shared_from_this();
    // A sign-in may have replaced the tokens while the renewal was under way; the refusal of the
    // old ones must not wipe the new ones.
    if (m_tokens != snapshot)
        co_return;
    co_await clear();
    if (m_onExpired)
        m_onExpired();
}

QCoro::Task<void> SessionTokens::set(StoredTokens tokens)
{
    const auto self = shared_from_this();
    // Memory changes before the write is awaited, so requests made meanwhile already use the new
    // token. If the write fails, the session goes on from memory.
    m_tokens = std::make_shared<const StoredTokens>(tokens);
    std::exception_ptr failure;
    try {
        co_await m_store->write(std::move(tokens));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logStoreFailure(QStringLiteral("Anmeldung konnte nicht gespeichert werden: "), failure);
}

QCoro::Task<void> SessionTokens::clear()
{
    const auto self = shared_from_this();
    m_tokens.reset();
    std::exception_ptr failure;
    try {
        co_await m_store->clear();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        logStoreFailure(QStringLiteral("Anmeldung konnte nicht gelöscht werden: "), failure);
}

QCoro::Task<std::optional<StoredTokens>> SessionTokens::restore()
{
    const auto self = shared_from_this();
    std::optional<StoredTokens> read;
    std::exception_ptr failure;
    try {
        read = co_await m_store->read();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logStoreFailure(QStringLiteral("Anmeldung konnte nicht gelesen werden: "), failure);
        m_tokens.reset();
        co_return std::nullopt;
    }
    m_tokens = read ? std::make_shared<const StoredTokens>(*read) : nullptr;
    co_return read;
}

QCoro::Task<void> SessionTokens::accept(AuthResponse answer)
{
    const auto self = shared_from_this();
    co_await set(StoredTokens::fromAuthResponse(answer));
}

QCoro::Task<std::optional<QString>> SessionTokens::endForLogout()
{
    const auto self = shared_from_this();
    // The renewal may bring a new refresh token, so it is awaited first and the caller gets the
    // one held afterwards. Its failure does not matter here; if it ended the session, there is
    // usually no token left to return.
    if (const auto renewal = m_renewal) {
        try {
            (void)co_await RenewalAwaiter{renewal.get()};
        } catch (...) {
        }
    }
    std::optional<QString> refreshToken = m_tokens ? m_tokens->refreshToken : std::nullopt;
    m_tokens.reset();
    co_return refreshToken;
}

std::shared_ptr<SessionTokens> AccountSessions::of(const QString &accountId)
{
    auto it = m_holders.find(accountId);
    // The factory runs only for an unknown id. Repeated calls share one holder, which keeps an
    // account to one renewal at a time.
    if (it == m_holders.end())
        it = m_holders.insert(accountId, m_factory(accountId));
    return *it;
}

void AccountSessions::forget(const QString &accountId)
{
    // Only the map's reference goes. A holder still used by a client or a suspended coroutine
    // lives on, while a later call of of() makes a new one.
    m_holders.remove(accountId);
}
