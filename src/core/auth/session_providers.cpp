/*
 * Wires the signed-in account to the network. accountSessionsProvider makes the token session of
 * an account, sessionTokensProvider picks that of the active account, and apiClientProvider builds
 * the client that sends with it. When the account, its readiness or the server changes, a new
 * client replaces the old one. A renewal takes another way, through a plain client to the
 * account's own server. Expired sessions and unauthorized replies end at the auth controller.
 */
#include "core/auth/session_providers.h"

#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/auth/server_profiles.h"
#include "core/auth/session_readiness.h"
#include "core/settings/program_clock.h"

#include <QPointer>

// Passes no options, so the client has neither authenticator nor gate. A renewal needs that, since
// it must not depend on the session it is renewing.
std::shared_ptr<ApiClient> makePlainClient(const QString &baseUrl, std::shared_ptr<HttpClient> http)
{
    return std::make_shared<ApiClient>(baseUrl, std::move(http));
}

namespace {
// The renewal always goes to the account's own server, whatever server is active.
QCoro::Task<AuthResponse> refreshOnAccountServer(QPointer<ProviderScope> scope, QString accountId,
                                                 std::optional<QString> server, QString refreshToken)
{
    // An account removed in the meantime fails with 401 before anything is sent. The parameters
    // are taken by value because a coroutine may outlive its caller's variables.
    if (!scope || !server || !scope->controller(accountsControllerProvider).state().byId(accountId))
        throw ApiException(401, QStringLiteral("INVALID_REFRESH_TOKEN"),
                           QStringLiteral("Dieses Konto ist nicht mehr auf dem Gerät gespeichert."));
    // Checked before the refresh token is handed to a client, so it does not go out to a server
    // that is refused.
    requireSecureServer(*server);
    // Lives in the coroutine's frame and so lasts until the reply has arrived.
    const AuthRepository repository(makePlainClient(*server, scope->read(httpClientProvider)));
    co_return co_await repository.refresh(refreshToken);
}
} // namespace

// Watches nothing, so switching the account or server does not rebuild the sessions. The factory
// looks up the account when it is called.
std::shared_ptr<AccountSessions> buildAccountSessions(Ref &ref)
{
    // The callbacks below can be called after the scope is gone; the QPointer then turns null, and
    // they check it.
    const QPointer<ProviderScope> scope = &ref.scope();
    return std::make_shared<AccountSessions>([scope](const QString &accountId) -> std::shared_ptr<SessionTokens> {
        if (!scope)
            return SessionTokens::detached();
        auto &accounts = scope->controller(accountsControllerProvider);
        const auto account = accounts.state().byId(accountId);
        const std::optional<QString> server = account ? std::optional<QString>(account->serverBaseUrl) : std::nullopt;
        const ProgramClock programClock = scope->read(clockProvider);
        // An empty program clock means real time.
        SessionTokens::Clock clock = programClock ? SessionTokens::Clock(programClock)
                                                  : SessionTokens::Clock([] { return QDateTime::currentDateTime(); });
        // The server is fixed when the session is made, so a renewal does not follow a later
        // switch to another server.
        auto refresher = [scope, accountId, server](QString refreshToken) {
            return refreshOnAccountServer(scope, accountId, server, std::move(refreshToken));
        };
        auto onExpired = [scope, accountId] {
            if (scope)
                scope->controller(authControllerProvider).handleSessionExpired(accountId);
        };
        return std::make_shared<SessionTokens>(std::make_shared<AccountTokenStore>(accountId, scope), std::move(refresher),
                                               std::move(clock), std::move(onExpired), accounts.tokensOf(accountId));
    });
}

// Signed out, callers get a detached session instead of a null pointer.
std::shared_ptr<SessionTokens> buildSessionTokens(Ref &ref)
{
    const std::optional<QString> active = ref.watch(activeAccountIdProvider);
    if (!active)
        return SessionTokens::detached();
    return ref.watch(accountSessionsProvider)->of(*active);
}

std::shared_ptr<ApiClient> buildApiClient(Ref &ref)
{
    const std::optional<QString> active = ref.watch(activeAccountIdProvider);
    const std::shared_ptr<SessionTokens> tokens = ref.watch(sessionTokensProvider);
    // Readiness is watched only while an account is active; signed out, the default value is
    // enough because the gate is closed anyway.
    const SessionReadiness readiness = active ? ref.watch(sessionReadinessProvider) : SessionReadiness{};
    auto http = ref.watch(httpClientProvider);
    const QString server = ref.watch(serverBaseUrlProvider);

    // A client that has been replaced reports nothing any more.
    auto current = std::make_shared<bool>(true);
    // The flag is shared with the callback below, so a late 401 from a client already replaced
    // cannot act on the session that followed it.
    ref.onDispose([current] { *current = false; });
    const QPointer<ProviderScope> scope = &ref.scope();

    ApiClient::Options options;
    options.authenticator = tokens;
    // Signed out: a request of the account just left is dropped as an account
    // change (quietly) instead of being refused with "Bitte erneut anmelden.".
    // A plain-http server elsewhere gets no token, whatever asks.
    if (active && !isInsecureServer(server))
        options.canSend = accountChangeGate(readiness, active, tokens);
    else
        options.canSend = [](const QString &, const QString &) { return false; };
    // Reports the account this client was built for, not whichever is active when the reply
    // arrives.
    options.onUnauthorized = [current, scope, active] {
        if (!*current || !scope || !active)
            return;
        scope->controller(authControllerProvider).handleUnauthorized(*active);
    };
    return std::make_shared<ApiClient>(server, std::move(http), std::move(options));
}

const Provider<std::shared_ptr<AccountSessions>> accountSessionsProvider(QStringLiteral("accountSessions"),
                                                                         buildAccountSessions);

const Provider<std::shared_ptr<SessionTokens>> sessionTokensProvider(QStringLiteral("sessionTokens"),
                                                                     buildSessionTokens);

const Provider<std::shared_ptr<ApiClient>> apiClientProvider(QStringLiteral("apiClient"), buildApiClient);

// Follows the client: a new one brings a new repository, so callers should not hold on to an old
// one across an account change.
const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider(
    QStringLiteral("authRepository"),
    [](Ref &ref) { return std::make_shared<AuthRepository>(ref.watch(apiClientProvider)); });
