#pragma once

// The token holder of one account: keeps the access and refresh token,
// persists them through a TokenStore, hands the access token to the
// ApiClient, renews it shortly before it expires and once after a refusal,
// and ends the session when the server refuses the renewal.
//
//   auto tokens = std::make_shared<SessionTokens>(store, refresher, clock, onExpired, storedTokens);
//   auto client = std::make_shared<ApiClient>(url, http, ApiClient::Options{.authenticator = tokens});
//
// At most one renewal runs per holder; every request that needs one waits
// for that one and shares its result. A renewal answer that arrives after
// the tokens were replaced (a new sign-in, a sign-out) is dropped.
// Holders are always owned by a std::shared_ptr.

#include "core/api/api_client.h"
#include "core/models/auth_models.h"
#include "core/models/json_fwd.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

struct StoredTokens {
    QString accessToken;
    std::optional<QDateTime> accessExpiresAt;
    std::optional<QString> refreshToken;
    std::optional<QDateTime> refreshExpiresAt;

    static constexpr std::chrono::seconds kRenewalMargin{120};

    [[nodiscard]] static StoredTokens fromJson(const Json &json);
    [[nodiscard]] static StoredTokens fromAuthResponse(const AuthResponse &answer);
    [[nodiscard]] Json toJson() const;

    [[nodiscard]] bool canRefresh() const { return refreshToken && !refreshToken->isEmpty(); }
    // An access token without expiry never counts as expired.
    [[nodiscard]] bool isAccessExpired(const QDateTime &now) const;
    [[nodiscard]] bool accessExpiresWithin(const QDateTime &now) const;

    friend bool operator==(const StoredTokens &, const StoredTokens &) = default;
};

// Where one holder persists its tokens. Failures are exceptions; the holder
// swallows them after a debug line.
class TokenStore {
public:
    virtual ~TokenStore() = default;
    [[nodiscard]] virtual QCoro::Task<std::optional<StoredTokens>> read() = 0;
    [[nodiscard]] virtual QCoro::Task<void> write(StoredTokens tokens) = 0;
    [[nodiscard]] virtual QCoro::Task<void> clear() = 0;
};

class InMemoryTokenStore final : public TokenStore {
public:
    explicit InMemoryTokenStore(std::optional<StoredTokens> tokens = std::nullopt) : m_tokens(std::move(tokens)) {}

    [[nodiscard]] QCoro::Task<std::optional<StoredTokens>> read() override;
    [[nodiscard]] QCoro::Task<void> write(StoredTokens tokens) override;
    [[nodiscard]] QCoro::Task<void> clear() override;

    [[nodiscard]] const std::optional<StoredTokens> &tokens() const { return m_tokens; }

private:
    std::optional<StoredTokens> m_tokens;
};

class SessionTokens final : public ApiAuthenticator, public std::enable_shared_from_this<SessionTokens> {
public:
    // Asks the account's server for new tokens with the refresh token.
    using Refresher = std::function<QCoro::Task<AuthResponse>(QString refreshToken)>;
    using Clock = std::function<QDateTime()>;

    SessionTokens(std::shared_ptr<TokenStore> store, Refresher refresher, Clock clock = {},
                  std::function<void()> onExpired = {}, std::optional<StoredTokens> tokens = std::nullopt);
    ~SessionTokens() override;

    // The holder used while no account is active: never holds tokens, and
    // its renewal fails with "Kein aktives Konto".
    [[nodiscard]] static std::shared_ptr<SessionTokens> detached();

    [[nodiscard]] QCoro::Task<std::optional<QString>> accessToken() override;
    [[nodiscard]] QCoro::Task<std::optional<QString>> renewAfterUnauthorized(QString refusedToken) override;

    // Takes the tokens from the store; none after a failed read.
    [[nodiscard]] QCoro::Task<std::optional<StoredTokens>> restore();
    // Holds and stores the tokens of a sign-in.
    [[nodiscard]] QCoro::Task<void> accept(AuthResponse answer);
    // Forgets the tokens and clears the store.
    [[nodiscard]] QCoro::Task<void> clear();
    // Forgets the tokens without touching the store; gives the refresh token
    // so that the caller can end the session on the server.
    [[nodiscard]] QCoro::Task<std::optional<QString>> endForLogout();

    [[nodiscard]] bool hasTokens() const { return m_tokens != nullptr; }
    [[nodiscard]] std::optional<StoredTokens> tokens() const;
    [[nodiscard]] bool isRenewing() const { return m_renewal != nullptr; }

    // A renewal refused this way ends the session; other failures keep it.
    [[nodiscard]] static bool endsSession(const ApiException &error);

private:
    struct Renewal;
    struct RenewalAwaiter;
    using TokensPtr = std::shared_ptr<const StoredTokens>;

    [[nodiscard]] std::shared_ptr<Renewal> startOrJoinRenewal();
    static QCoro::Task<void> runRenewal(std::shared_ptr<SessionTokens> self, std::shared_ptr<Renewal> renewal);
    [[nodiscard]] QCoro::Task<std::optional<QString>> doRefresh();
    [[nodiscard]] QCoro::Task<void> expire(TokensPtr snapshot);
    [[nodiscard]] QCoro::Task<void> set(StoredTokens tokens);

    std::shared_ptr<TokenStore> m_store;
    Refresher m_refresher;
    Clock m_clock;
    std::function<void()> m_onExpired;
    TokensPtr m_tokens;
    std::shared_ptr<Renewal> m_renewal;
};

// One token holder per account for the whole run, active or not.
class AccountSessions final {
public:
    using HolderFactory = std::function<std::shared_ptr<SessionTokens>(const QString &accountId)>;

    explicit AccountSessions(HolderFactory factory) : m_factory(std::move(factory)) {}

    // The holder of that account, made on first use.
    [[nodiscard]] std::shared_ptr<SessionTokens> of(const QString &accountId);
    void forget(const QString &accountId);
    [[nodiscard]] bool contains(const QString &accountId) const { return m_holders.contains(accountId); }

private:
    HolderFactory m_factory;
    QHash<QString, std::shared_ptr<SessionTokens>> m_holders;
};
