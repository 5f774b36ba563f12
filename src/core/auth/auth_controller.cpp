/*
 * Drives the sign-in state of the app: it restores the active stored account at start, signs users
 * in, switches accounts and servers, and ends sessions. The account list, the token holders and
 * the server settings live in providers reached through m_scope, which build() sets; the code here
 * orders the changes among them and publishes the resulting AuthState. Sign-ins meet in
 * acceptAuthResponse(), which stores the account, gives the tokens to its holder and lets loadMe()
 * confirm them. Flows that touch the state after a co_await take a token first and check it
 * afterwards: alive() for the controller itself, isCurrent() for a run that may have been
 * overtaken.
 */
#include "core/auth/auth_controller.h"

#include "core/api/api_client.h"
#include "core/api/server_address.h"
#include "core/auth/auth_repository.h"
#include "core/auth/server_profiles.h"
#include "core/auth/session_providers.h"
#include "core/auth/session_readiness.h"
#include "core/models/json_utils.h"
#include "core/settings/settings_controller.h"

#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcAuth, "velmoranthix.auth")

namespace {
void warnAuth(const QString &text)
{
    qCWarning(lcAuth).noquote() << text;
}

// Removes white space inside the text as well, which trimmed() would leave: a code typed as "123
// 456" becomes "123456".
QString withoutWhitespace(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

// Ends a removed account's session on its server; the device never waits for it.
QCoro::Task<void> endServerSession(std::shared_ptr<SessionTokens> holder, StoredAccount account,
                                   std::shared_ptr<HttpClient> http)
{
    // The caller drops the task, so an exception leaving this coroutine would reach nobody; it
    // ends in the log instead. The parameters are taken by value because the coroutine outlives
    // the call that started it.
    try {
        // The holder is asked first because the account is a copy taken earlier; the copy's
        // refresh token only fills in when the holder returns none or an empty one.
        std::optional<QString> refreshToken = co_await holder->endForLogout();
        if (!refreshToken || refreshToken->isEmpty())
            refreshToken = account.tokens ? account.tokens->refreshToken : std::nullopt;
        // A server reached over plain http gets no token: the device forgets it only.
        if (!refreshToken || refreshToken->isEmpty() || isInsecureServer(account.serverBaseUrl))
            co_return;
        // Built for the removed account's own address: serverBaseUrlProvider may already name the
        // server of the account that became active after it.
        const AuthRepository repository(makePlainClient(account.serverBaseUrl, std::move(http)));
        co_await repository.logout(*refreshToken);
    } catch (...) {
        warnAuth(QStringLiteral("Abmelden am Server fehlgeschlagen: ") + describeStorageFailure(std::current_exception()));
    }
}

// Ends the holder and drops the refresh token it returns, so no logout request follows.
QCoro::Task<void> forgetTokens(std::shared_ptr<SessionTokens> holder)
{
    (void)co_await holder->endForLogout();
}

// Holds the shared pointer by value, so the holder lives until clear() has finished even though
// handleUnauthorized() does not wait for it.
QCoro::Task<void> clearHolder(std::shared_ptr<SessionTokens> holder)
{
    co_await holder->clear();
}
} // namespace

// Starts from a default AuthState, so no profile, account id or error of an earlier session is
// carried over. sessionExpired separates a session that ran out from an ordinary signed-out state.
AuthState AuthState::unauthenticated(bool sessionExpired, std::optional<PendingVerification> pending)
{
    AuthState out;
    out.status = AuthStatus::Unauthenticated;
    out.sessionExpired = sessionExpired;
    out.pendingVerification = std::move(pending);
    return out;
}

// Sets profile and account id together: publish() opens the client for this id only when the
// profile is present too.
AuthState AuthState::authenticated(MeDto me, QString accountId)
{
    AuthState out;
    out.status = AuthStatus::Authenticated;
    out.me = std::move(me);
    out.accountId = std::move(accountId);
    return out;
}

// Leaves profile and account id unset, so publishing this state also withdraws the readiness of
// the client until a retry has loaded the profile.
AuthState AuthState::unreachable(ApiException error)
{
    AuthState out;
    out.status = AuthStatus::Unreachable;
    out.error = std::move(error);
    return out;
}

AuthController::AuthController() = default;

AuthController::~AuthController() = default;

// Returns the initializing state at once and leaves the restore to the event loop, so that
// publishReadiness() and restore() run after build() has returned.
AuthState AuthController::build(Ref &ref)
{
    m_scope = &ref.scope();
    // With m_scope as context object Qt drops the timer when the scope is destroyed; the life
    // token covers a controller that ended before its scope.
    QTimer::singleShot(0, m_scope, [this, life = token()] {
        if (!life.alive())
            return;
        publishReadiness();
        // Not awaited: a QCoro task starts running at the call and carries on after its Task
        // object is gone.
        auto restoring = restore();
        Q_UNUSED(restoring);
    });
    return AuthState::initializing();
}

AccountsController &AuthController::accounts() const
{
    return m_scope->controller(accountsControllerProvider);
}

// Returns a copy of the list at this moment. After a co_await it has to be read again, unless the
// caller wants the list as it was before, as logoutAll() does.
AccountsState AuthController::accountsState() const
{
    return m_scope->read(accountsControllerProvider);
}

std::shared_ptr<AuthRepository> AuthController::authRepository() const
{
    // Passwords, codes and tokens never go over plain http to another computer.
    requireSecureServer(signInServer());
    return m_scope->read(authRepositoryProvider);
}

// While an account is active this is that account's server, otherwise the saved sign-in server.
// The result can therefore change when the active account is dropped.
QString AuthController::signInServer() const
{
    return m_scope->read(serverBaseUrlProvider);
}

void AuthController::publish(AuthState next)
{
    // A confirmed session opens its client before anyone hears of the state:
    // the pages that state brings up build once, on the open client, not once
    // on the closed one and again when it opens.
    if (next.status == AuthStatus::Authenticated && next.me)
        m_scope->controller(sessionReadinessProvider).set(next.accountId);
    setState(std::move(next));
    // For a confirmed session this repeats the value set above. For other states it withdraws the
    // readiness, and does so only after the new state is in place.
    publishReadiness();
}

// Derives the readiness from the state alone: the account id when Authenticated with a profile,
// otherwise none.
void AuthController::publishReadiness()
{
    const AuthState &current = state();
    const bool confirmed = current.status == AuthStatus::Authenticated && current.me.has_value();
    m_scope->controller(sessionReadinessProvider).set(confirmed ? current.accountId : std::nullopt);
}

// ---------------------------------------------------------------------------
// Restore and confirmation

QCoro::Task<void> AuthController::restoreSession()
{
    co_await restore();
}

// Turns the active stored account into a state. Without an account or tokens it ends signed out;
// with tokens loadMe() decides. The run begun here is checked after the waits, so a restore that
// was overtaken stops without publishing.
QCoro::Task<void> AuthController::restore()
{
    const ControllerToken run = beginRun();
    co_await accounts().ensureLoaded();
    if (!run.isCurrent())
        co_return;
    const auto active = accountsState().active();
    if (!active || !active->isSignedIn()) {
        // Passes on the stored expired mark, so a session that ran out still shows as expired
        // after a restart. No active account counts as not expired.
        publish(AuthState::unauthenticated(active ? active->sessionExpired : false));
        co_return;
    }
    // An account stored from before on a plain-http server elsewhere: its
    // tokens stay unsent; the sign-in and the server switcher say why.
    if (isInsecureServer(active->serverBaseUrl)) {
        publish(AuthState::unauthenticated());
        co_return;
    }
    // Stored tokens are fetched only when the holder has none, so tokens it already keeps are not
    // replaced by a stored copy.
    const auto holder = m_scope->read(accountSessionsProvider)->of(active->id);
    if (!holder->hasTokens())
        (void)co_await holder->restore();
    if (!run.isCurrent())
        co_return;
    // Asked again because restore() may have found nothing; a profile request without tokens could
    // not confirm the session.
    if (!holder->hasTokens()) {
        publish(AuthState::unauthenticated());
        co_return;
    }
    co_await loadMe(run, active->id);
}

// Confirms the session by loading the profile. A profile gives Authenticated, a 401 clears the
// tokens and gives an expired sign-out, and other failures, a 503 for instance, give Unreachable
// with the tokens kept. The run comes from the caller, so confirming belongs to the same run as
// the step before it.
QCoro::Task<void> AuthController::loadMe(ControllerToken run, QString accountId)
{
    // The outcome is carried out of the try block because C++ forbids co_await inside a catch
    // handler, and the 401 branch has to await clear().
    std::optional<MeDto> me;
    std::optional<ApiException> failure;
    try {
        const auto repository = authRepository();
        me = co_await repository->getMe();
    } catch (const ApiException &e) {
        failure = e;
    } catch (...) {
        // An unreadable record would otherwise leave the state where it was
        // (initializing for ever after a start): the server is not usable.
        failure = ApiException::invalidResponse(200, QString(), std::current_exception());
    }
    // An overtaken run drops its result, failures included: a late error of the old account must
    // not replace the state of the new one.
    if (!run.isCurrent())
        co_return;
    if (me) {
        // The profile copy in the account list is written in the background; the state does not
        // wait for the storage.
        auto copying = accounts().updateProfile(accountId, *me);
        Q_UNUSED(copying);
        publish(AuthState::authenticated(*me, accountId));
        co_return;
    }
    // Without a profile one of the handlers above has set failure, so it can be dereferenced here.
    if (failure->statusCode() == 401) {
        const auto holder = m_scope->read(accountSessionsProvider)->of(accountId);
        co_await holder->clear();
        // Asked again because clear() was awaited; a new sign-in begun meanwhile must not be
        // marked as expired.
        if (run.isCurrent())
            publish(AuthState::unauthenticated(true));
        co_return;
    }
    // The tokens stay: a retry may succeed without signing in again.
    publish(AuthState::unreachable(*failure));
}

// Common last step of the sign-ins. The order matters: signIn() finds or creates the account, its
// id selects the token holder, and the profile request of loadMe() needs the tokens that holder
// has just accepted.
QCoro::Task<void> AuthController::acceptAuthResponse(AuthResponse answer, QString serverBaseUrl)
{
    const ControllerToken run = beginRun();
    const StoredAccount account = co_await accounts().signIn(answer, serverBaseUrl);
    // Asks alive() and not isCurrent(): the account is in the list by now, so its holder gets the
    // tokens even when a newer run has taken over. Only the confirmation below is left to the
    // current run.
    if (!run.alive())
        co_return;
    const auto holder = m_scope->read(accountSessionsProvider)->of(account.id);
    co_await holder->accept(answer);
    if (run.isCurrent())
        co_await loadMe(run, account.id);
}

// Reloads the profile without beginning a run. The account id noted before the request guards the
// result: if A was active then and B is now, A's profile is returned to the caller but neither
// stored nor published. A failed request throws and leaves the state as it was.
QCoro::Task<MeDto> AuthController::refreshMe()
{
    const ControllerToken life = token();
    const std::optional<QString> accountId = accountsState().activeId;
    const auto repository = authRepository();
    const MeDto me = co_await repository->getMe();
    if (life.alive() && accountId && accountsState().activeId == accountId) {
        auto copying = accounts().updateProfile(*accountId, me);
        Q_UNUSED(copying);
        publish(AuthState::authenticated(me, *accountId));
    }
    co_return me;
}

// ---------------------------------------------------------------------------
// Ending a session in the state

void AuthController::handleUnauthorized(const QString &accountId)
{
    if (!token().alive())
        return;
    // The tokens of the named account go even when it is not the active one;
    // handleSessionExpired() then changes the state only if it is.
    auto clearing = clearHolder(m_scope->read(accountSessionsProvider)->of(accountId));
    Q_UNUSED(clearing);
    handleSessionExpired(accountId);
}

void AuthController::handleSessionExpired(const QString &accountId)
{
    // A request of an account left earlier can still report its end; that must not sign out the
    // account active now.
    if (!token().alive() || accountsState().activeId != accountId)
        return;
    const AuthStatus status = state().status;
    // Only these two states have a session to lose. While initializing, the running restore
    // publishes its own result, and when already signed out a new state would wipe a pending
    // verification.
    if (status != AuthStatus::Authenticated && status != AuthStatus::Unreachable)
        return;
    // Ends the runs first, so a loadMe() still waiting for its answer cannot publish Authenticated
    // over the sign-out.
    endRuns();
    publish(AuthState::unauthenticated(true));
}

// Changes the state only: the accounts stay in the list until removeAccount() takes them out.
void AuthController::leave()
{
    endRuns();
    publish(AuthState::unauthenticated());
}

void AuthController::syncLoginServer(const QString &address)
{
    // Compares with the saved sign-in server and not with signInServer(), which would name the
    // active account's server instead. An equal address is not written again.
    if (!token().alive() || sameServer(m_scope->read(loginServerBaseUrlProvider), address))
        return;
    // A failed save is logged and goes no further, so the switch or logout that called this still
    // completes.
    try {
        m_scope->controller(settingsControllerProvider).setServerBaseUrl(address);
    } catch (...) {
        qCWarning(lcAuth).noquote() << QStringLiteral("Server konnte nicht gespeichert werden: ")
                + describeStorageFailure(std::current_exception());
    }
}

void AuthController::recordServerUse(const QString &address)
{
    // Remembering the use of a server is a side matter: a failure here must not break the server
    // change around it.
    try {
        m_scope->controller(serverProfilesProvider).recordUse(address);
    } catch (...) {
        qCWarning(lcAuth).noquote() << QStringLiteral("Server-Nutzung nicht gespeichert: ")
                + describeStorageFailure(std::current_exception());
    }
}

// ---------------------------------------------------------------------------
// Accounts and servers

QCoro::Task<void> AuthController::switchAccount(QString accountId)
{
    const ControllerToken life = token();
    (void)co_await accounts().ensureLoaded();
    if (!life.alive())
        co_return;
    const auto account = accountsState().byId(accountId);
    // An unknown id leaves the current session untouched, because nothing has been ended yet.
    if (!account)
        co_return;
    // Only a confirmed session makes the switch needless. Choosing the active account again while
    // it is unreachable or signed out goes on and tries the restore once more.
    if (accountsState().activeId == accountId && state().status == AuthStatus::Authenticated && state().me)
        co_return;
    // The old session leaves the state before the list names the new account, so the old profile
    // is not shown while the new account is already active.
    endRuns();
    publish(AuthState::initializing());
    co_await accounts().activateLoaded(accountId);
    if (!life.alive())
        co_return;
    // Moves the sign-in server along with the account, so a later sign-in without an active
    // account starts at the same server.
    syncLoginServer(account->serverBaseUrl);
    if (life.alive())
        co_await restore();
}

QCoro::Task<void> AuthController::addAccount(std::optional<QString> onServer)
{
    endRuns();
    // Read before startAdding(), which leaves no account active: afterwards signInServer() would
    // give the saved server instead of the one the user was on.
    const QString server = onServer ? *onServer : signInServer();
    publish(AuthState::unauthenticated());
    syncLoginServer(server);
    co_await accounts().startAdding(true);
}

QCoro::Task<void> AuthController::cancelAddAccount()
{
    const ControllerToken life = token();
    co_await accounts().ensureLoaded();
    if (!life.alive())
        co_return;
    // Without an account to return to, nothing happens and the sign-in stays open.
    if (const auto back = accountsState().returnTo())
        co_await switchAccount(back->id);
}

// Like addAccount(), this leaves no account active, but it keeps the saved sign-in server and does
// not set the adding mark.
QCoro::Task<void> AuthController::showServerAccounts()
{
    endRuns();
    publish(AuthState::unauthenticated());
    co_await accounts().startAdding(false);
}

QCoro::Task<void> AuthController::useLoginServer(QString address)
{
    const ControllerToken life = token();
    // Normalized once at the start, so the check, the comparison and the saved value use the same
    // form of the address.
    const QString normalized = ApiClient::normalizeBaseUrl(address);
    // Before anything is saved or the session left: nothing could be sent there.
    requireSecureServer(normalized);
    co_await accounts().ensureLoaded();
    if (!life.alive())
        co_return;
    const auto active = accountsState().active();
    // Saving is enough when nobody is active or the active account is already on this server; the
    // session then stays. With an active account on another server, saving alone would change
    // nothing, since signInServer() prefers that account's server, so addAccount() leaves it
    // first.
    if (!active || sameServer(active->serverBaseUrl, normalized))
        syncLoginServer(normalized);
    else
        co_await addAccount(normalized);
    if (life.alive())
        recordServerUse(normalized);
}

QCoro::Task<ServerSwitchOutcome> AuthController::switchServer(QString address)
{
    const ControllerToken life = token();
    const QString normalized = ApiClient::normalizeBaseUrl(address);
    co_await accounts().ensureLoaded();
    // An ended controller reports Login, as no account was switched to.
    if (!life.alive())
        co_return ServerSwitchOutcome::Login;
    const auto profile = m_scope->read(serverProfilesProvider).of(normalized);
    // The account last active on this server is handed over as a hint; a server without a profile
    // gives none.
    const auto preferred = accountsState().preferredOn(normalized, profile ? profile->lastActiveAccountId : std::nullopt);
    if (preferred) {
        co_await switchAccount(preferred->id);
        // Switched says that an account was chosen, not that its session is confirmed: the restore
        // inside switchAccount() may still end signed out or unreachable.
        co_return ServerSwitchOutcome::Switched;
    }
    endRuns();
    publish(AuthState::unauthenticated());
    recordServerUse(normalized);
    syncLoginServer(normalized);
    co_await accounts().startAdding(false);
    co_return ServerSwitchOutcome::Login;
}

// Ends the active account and moves on to another signed-in one if there is any. With endSession
// false the account is removed on the device without a logout request.
QCoro::Task<void> AuthController::logout(bool endSession)
{
    const ControllerToken life = token();
    co_await accounts().ensureLoaded();
    if (!life.alive())
        co_return;
    const AccountsState current = accountsState();
    const auto active = current.active();
    const QString server = active ? active->serverBaseUrl : signInServer();
    // Stays on the same server if possible: with A active on server 1, B used on Monday on server
    // 1 and C used on Tuesday on server 2, B comes next although C was used later.
    const auto next = current.mostRecentSignedIn(active ? std::optional<QString>(active->id) : std::nullopt, server);
    if (!next) {
        // The state is left before the removal, so the sign-in does not have to wait for the
        // storage.
        leave();
        if (active) {
            co_await removeAccount(*active, endSession);
            // The sign-in screen then offers the server of the account just left.
            if (life.alive())
                syncLoginServer(active->serverBaseUrl);
        }
        co_return;
    }
    // The successor is activated first; the removal after it then concerns an account that is no
    // longer active.
    co_await switchAccount(next->id);
    if (active && life.alive())
        co_await removeAccount(*active, endSession);
}

QCoro::Task<void> AuthController::logoutAccount(QString accountId)
{
    const ControllerToken life = token();
    co_await accounts().ensureLoaded();
    if (!life.alive())
        co_return;
    // Only the active account needs a successor, which logout() picks. Another account is removed
    // without touching the state.
    if (accountsState().activeId == accountId) {
        co_await logout();
        co_return;
    }
    if (const auto account = accountsState().byId(accountId))
        co_await removeAccount(*account);
}

QCoro::Task<void> AuthController::logoutAll()
{
    const ControllerToken life = token();
    (void)co_await accounts().ensureLoaded();
    if (!life.alive())
        co_return;
    // A copy, because the removals below change the list while the loop runs.
    const QList<StoredAccount> all = accountsState().accounts;
    leave();
    for (const StoredAccount &account : all) {
        if (!life.alive())
            co_return;
        co_await removeAccount(account);
    }
}

QCoro::Task<void> AuthController::logoutServer(QString address)
{
    const ControllerToken life = token();
    co_await accounts().ensureLoaded();
    if (!life.alive())
        co_return;
    // Taken before the switch below: both the accounts to remove and the successor come from this
    // one list.
    const AccountsState current = accountsState();
    const QList<StoredAccount> onThatServer = current.onServer(address);
    const auto active = current.active();
    if (active && sameServer(active->serverBaseUrl, address)) {
        std::optional<StoredAccount> elsewhere;
        // The list is newest first, so the first match is the most recently used account
        // elsewhere. mostRecentSignedIn() would not do: it leaves out one account, not a whole
        // server.
        for (const StoredAccount &account : current.byRecentUse()) {
            if (account.isSignedIn() && !sameServer(account.serverBaseUrl, address)) {
                elsewhere = account;
                break;
            }
        }
        if (elsewhere) {
            co_await switchAccount(elsewhere->id);
        } else {
            // No account is left to switch to, so the sign-in opens for the server just signed out
            // of.
            leave();
            syncLoginServer(address);
        }
    }
    for (const StoredAccount &account : onThatServer) {
        if (!life.alive())
            co_return;
        co_await removeAccount(account);
    }
}

QCoro::Task<void> AuthController::forgetAccount(QString accountId)
{
    const ControllerToken life = token();
    co_await accounts().ensureLoaded();
    if (!life.alive())
        co_return;
    const AccountsState current = accountsState();
    const auto account = current.byId(accountId);
    if (!account)
        co_return;
    const bool wasActive = current.activeId == accountId;
    // A signed-in active account goes through logout(), which picks a successor. An active one
    // without a session is just removed, and no other account takes its place.
    if (wasActive && account->isSignedIn()) {
        co_await logout();
        co_return;
    }
    co_await removeAccount(*account);
    // With its account gone, signInServer() falls back to the saved server; this sets that to the
    // server of the forgotten account.
    if (wasActive && life.alive())
        syncLoginServer(account->serverBaseUrl);
}

QCoro::Task<void> AuthController::removeAccount(StoredAccount account, bool endSession)
{
    const auto sessions = m_scope->read(accountSessionsProvider);
    const auto holder = sessions->of(account.id);
    // The holder was fetched before this because ending the session still needs it after
    // accountSessionsProvider has let go of the account.
    sessions->forget(account.id);
    // Read before the wait: the lines after the next co_await use locals only, so they need no
    // check whether the controller still lives.
    const auto http = m_scope->read(httpClientProvider);
    (void)co_await accounts().remove(account.id);
    if (endSession) {
        // Runs in the background: an unreachable server cannot hold up the logout on the device.
        auto ending = endServerSession(holder, account, http);
        Q_UNUSED(ending);
    } else {
        auto forgetting = forgetTokens(holder);
        Q_UNUSED(forgetting);
    }
}

// ---------------------------------------------------------------------------
// The ways to sign in

QCoro::Task<void> AuthController::login(QString email, QString password)
{
    const ControllerToken life = token();
    const QString trimmed = email.trimmed();
    // Noted before the request, so the answer is stored for the server it came from even if the
    // selection changes while waiting.
    const QString server = signInServer();
    const auto repository = authRepository();
    std::optional<AuthResponse> answer;
    std::optional<ApiException> failure;
    try {
        answer = co_await repository->login(trimmed, password);
    } catch (const ApiException &e) {
        failure = e;
    }
    // An unverified address is published as a pending verification, but the error is still thrown
    // so the caller learns that the sign-in failed. Other failures leave the state alone.
    if (failure) {
        if (failure->code() == u"EMAIL_NOT_VERIFIED" && life.alive())
            publish(AuthState::unauthenticated(false, PendingVerification{trimmed, std::nullopt}));
        throw *failure;
    }
    if (life.alive())
        co_await acceptAuthResponse(*answer, server);
}

// Changes no state; the answer carries the poll token and request id that pollMagicLink() needs.
QCoro::Task<MagicLinkStartResponse> AuthController::startMagicLink(QString email)
{
    const auto repository = authRepository();
    co_return co_await repository->startMagicLink(email.trimmed());
}

// Asks once per call. False means not signed in by this poll, so repeating is up to the caller;
// true means the answer was accepted, even if loading the profile then failed.
QCoro::Task<bool> AuthController::pollMagicLink(MagicLinkStartResponse start)
{
    const ControllerToken life = token();
    const QString server = signInServer();
    const auto repository = authRepository();
    const MagicLinkPollResponse poll = co_await repository->pollMagicLink(start.pollToken, start.requestId);
    // A sign-in confirmed for a server the user has left meanwhile is dropped.
    if (poll.status != MagicLinkStatus::Confirmed || !poll.auth || !life.alive() || !sameServer(signInServer(), server))
        co_return false;
    co_await acceptAuthResponse(*poll.auth, server);
    co_return true;
}

QCoro::Task<void> AuthController::loginWithMagicCode(QString code, QString email)
{
    const ControllerToken life = token();
    const QString server = signInServer();
    const auto repository = authRepository();
    const AuthResponse answer = co_await repository->exchangeMagicLinkCode(withoutWhitespace(code), email.trimmed());
    if (life.alive())
        co_await acceptAuthResponse(answer, server);
}

QCoro::Task<void> AuthController::loginWithMagicToken(QString token)
{
    const ControllerToken life = this->token(); // the parameter hides the member
    const QString server = signInServer();
    const auto repository = authRepository();
    const AuthResponse answer = co_await repository->exchangeMagicLinkToken(token.trimmed());
    if (life.alive())
        co_await acceptAuthResponse(answer, server);
}

// Confirms the user who is already signed in and refuses a token of somebody else. With user 7 in
// the state, an answer for user 9 returns false and stores nothing; otherwise a foreign link would
// exchange the account without notice.
QCoro::Task<bool> AuthController::confirmWithMagicToken(QString token)
{
    const ControllerToken life = this->token(); // the parameter hides the member
    // Account and user are noted before the request, so a switch during the wait is noticed too.
    const std::optional<QString> activeId = accountsState().activeId;
    const std::optional<qint64> userId = state().me ? std::optional<qint64>(state().me->user.id) : std::nullopt;
    const QString server = signInServer();
    const auto repository = authRepository();
    const AuthResponse answer = co_await repository->exchangeMagicLinkToken(token.trimmed());
    if (!life.alive() || !activeId || accountsState().activeId != activeId || !userId || answer.user.id != *userId)
        co_return false;
    co_await acceptAuthResponse(answer, server);
    co_return true;
}

QCoro::Task<RegisterResponse> AuthController::registerAccount(QString email, QString firstName, QString lastName,
                                                              QString password)
{
    const ControllerToken life = token();
    const auto repository = authRepository();
    const RegisterResponse answer
        = co_await repository->registerAccount(email.trimmed(), firstName.trimmed(), lastName.trimmed(), password);
    // Registering does not sign in: the state only waits for the code that verify() takes, with
    // the address as the server returned it.
    if (life.alive())
        publish(AuthState::unauthenticated(false, PendingVerification{answer.email, answer.devVerificationCode}));
    co_return answer;
}

// An accepted code is itself a sign-in. A refused one throws and leaves the pending verification
// in the state, so another code can be entered.
QCoro::Task<void> AuthController::verify(QString code, QString email)
{
    const ControllerToken life = token();
    const QString server = signInServer();
    const auto repository = authRepository();
    const AuthResponse answer = co_await repository->verify(code.trimmed(), email.trimmed());
    if (life.alive())
        co_await acceptAuthResponse(answer, server);
}

QCoro::Task<std::optional<QString>> AuthController::resendCode(QString email)
{
    const ControllerToken life = token();
    const QString trimmed = email.trimmed();
    const auto repository = authRepository();
    const ResendResponse answer = co_await repository->resendCode(trimmed);
    // Only while still signed out: a sign-in completed during the request must not be replaced by
    // a pending verification.
    if (life.alive() && state().status == AuthStatus::Unauthenticated)
        publish(AuthState::unauthenticated(false, PendingVerification{trimmed, answer.devVerificationCode}));
    co_return answer.devVerificationCode;
}

// Publishes a fresh signed-out state, which also resets the expired mark. Other states are left
// alone, because this would sign them out.
void AuthController::clearPendingVerification()
{
    if (state().status == AuthStatus::Unauthenticated)
        publish(AuthState::unauthenticated());
}

QCoro::Task<LoginCodeRedeemResponse> AuthController::postLoginCode(QString path, Json body)
{
    // This path uses the client directly and not authRepository(), so it has to make the same
    // check itself.
    requireSecureServer(signInServer());
    const auto client = m_scope->read(apiClientProvider);
    const Json reply = co_await client->post(path, body, {}, false);
    co_return LoginCodeRedeemResponse::fromJson(asJsonMap(reply));
}

// An answer without auth is no error here: nobody is signed in yet, and the caller gets the answer
// to decide on the next step, such as completeLoginCode().
QCoro::Task<LoginCodeRedeemResponse> AuthController::redeemLoginCode(QString code)
{
    const ControllerToken life = token();
    const QString server = signInServer();
    Json body = Json::object();
    body["code"] = toStd(code);
    body["deviceName"] = kDeviceName;
    const LoginCodeRedeemResponse answer = co_await postLoginCode(QStringLiteral("/auth/login-code"), std::move(body));
    if (answer.auth && life.alive())
        co_await acceptAuthResponse(*answer.auth, server);
    co_return answer;
}

QCoro::Task<void> AuthController::completeLoginCode(QString code, QString email, QString firstName,
                                                    std::optional<Gender> gender, QString lastName)
{
    const ControllerToken life = token();
    const QString trimmedEmail = email.trimmed();
    const QString server = signInServer();
    Json body = Json::object();
    body["code"] = toStd(code);
    body["firstName"] = toStd(firstName.trimmed());
    body["lastName"] = toStd(lastName.trimmed());
    // Gender and email are optional: when missing they are left out of the request instead of
    // being sent empty.
    if (gender)
        body["gender"] = toStd(wireValue(*gender));
    if (!trimmedEmail.isEmpty())
        body["email"] = toStd(trimmedEmail);
    body["deviceName"] = kDeviceName;
    const LoginCodeRedeemResponse answer = co_await postLoginCode(QStringLiteral("/auth/login-code/complete"), std::move(body));
    // Unlike in redeemLoginCode(), no further step could follow, so an answer without auth counts
    // as a failure. The status is 200 because the request itself went through.
    if (!answer.auth)
        throw ApiException(200, QStringLiteral("INVALID_RESPONSE"), QStringLiteral("Unerwartete Antwort vom Server."), {},
                           QString());
    if (life.alive())
        co_await acceptAuthResponse(*answer.auth, server);
}

// ---------------------------------------------------------------------------
// Changes of the signed-in user

QCoro::Task<void> AuthController::changePassword(std::optional<QString> currentPassword, QString newPassword)
{
    const ControllerToken life = token();
    const auto repository = authRepository();
    co_await repository->changePassword(currentPassword, newPassword);
    if (!life.alive())
        co_return;
    // Copied before the tokens are cleared, since the state may lose its profile during the wait
    // and the address is needed for the new sign-in.
    const std::optional<QString> email = state().me ? state().me->user.email : std::nullopt;
    // The server has ended the old session.
    const auto holder = m_scope->read(sessionTokensProvider);
    co_await holder->clear();
    if (!life.alive())
        co_return;
    // Without an address no new sign-in is possible, so the user ends signed out with the expired
    // mark.
    if (!email || email->isEmpty()) {
        publish(AuthState::unauthenticated(true));
        co_return;
    }
    const QString server = signInServer();
    const auto signInRepository = authRepository();
    std::optional<AuthResponse> answer;
    // The password is already changed at this point, so a refused sign-in is logged and not
    // thrown: the caller would otherwise take the change itself for failed.
    try {
        answer = co_await signInRepository->login(*email, newPassword);
    } catch (const ApiException &e) {
        warnAuth(QStringLiteral("Neuanmeldung nach Passwortänderung fehlgeschlagen: ") + e.message());
    }
    if (!life.alive())
        co_return;
    if (!answer) {
        publish(AuthState::unauthenticated(true));
        co_return;
    }
    co_await acceptAuthResponse(*answer, server);
}

// Puts the changed user into the loaded profile, keeping its other parts, then stores and
// publishes it. The account id was noted before the request: a change sent for A is not applied
// once B is active.
void AuthController::applyUserChange(const std::optional<QString> &accountId, const UserDto &user)
{
    if (!token().alive() || !state().me || !accountId || accountsState().activeId != accountId)
        return;
    const MeDto me = state().me->copyWith(user);
    auto copying = accounts().updateProfile(*accountId, me);
    Q_UNUSED(copying);
    publish(AuthState::authenticated(me, *accountId));
}

QCoro::Task<UserDto> AuthController::updateOwnEmail(QString email)
{
    const ControllerToken life = token();
    const std::optional<QString> accountId = accountsState().activeId;
    const auto repository = authRepository();
    const UserDto user = co_await repository->updateMyEmail(email.trimmed());
    if (life.alive())
        applyUserChange(accountId, user);
    co_return user;
}

QCoro::Task<UserDto> AuthController::updatePhone(std::optional<QString> phone)
{
    const ControllerToken life = token();
    const std::optional<QString> accountId = accountsState().activeId;
    // No number, an empty one and one of blanks end alike, as no value in the request; " 0123 " is
    // sent as "0123".
    const QString trimmed = phone.value_or(QString()).trimmed();
    const auto repository = authRepository();
    // Named first: a temporary built inside the co_await would be destroyed twice (GCC 12).
    const std::optional<QString> phoneToSend = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    const UserDto user = co_await repository->updateMyPhone(phoneToSend);
    if (life.alive())
        applyUserChange(accountId, user);
    co_return user;
}

// Changes the user on the server; the method of the same name in AccountsController only updates
// the copy in the account list, which applyUserChange() takes care of.
QCoro::Task<void> AuthController::updateProfile(QString firstName, std::optional<Gender> gender, QString lastName)
{
    const ControllerToken life = token();
    const std::optional<QString> accountId = accountsState().activeId;
    const auto repository = authRepository();
    const UserDto user = co_await repository->updateMe(firstName.trimmed(), gender, lastName.trimmed());
    if (life.alive())
        applyUserChange(accountId, user);
}

QCoro::Task<void> AuthController::deleteAccount()
{
    const ControllerToken life = token();
    const auto repository = authRepository();
    // If the server refuses, this throws before anything on the device has changed.
    co_await repository->deleteMe();
    // The server has deleted the account: no logout request.
    if (life.alive())
        co_await logout(false);
}

const ControllerProvider<AuthController> authControllerProvider(QStringLiteral("authController"));

// Empty in the signed-out and unreachable states too, as their factories leave me unset: a value
// here means a confirmed session.
const Provider<std::optional<MeDto>> meProvider(QStringLiteral("me"), [](Ref &ref) {
    return ref.watch(authControllerProvider).me;
});

const Provider<std::optional<UserDto>> currentUserProvider(QStringLiteral("currentUser"), [](Ref &ref) {
    const auto me = ref.watch(meProvider);
    return me ? std::optional<UserDto>(me->user) : std::nullopt;
});
