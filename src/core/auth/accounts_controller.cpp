/*
 * Keeps the accounts and the choice of the active one in memory, and the account store in step
 * with both. One shared load fills the state, taking over an older single sign-in when nothing is
 * stored. A change then sets the state first and queues a write behind the one before it, and that
 * write merges in what another copy of the program has stored meanwhile. Controller coroutines
 * that go on after a wait ask a ControllerToken: exists() before touching members, alive() before
 * using the state. Store failures are logged, not thrown, so memory may be ahead of the store.
 */
#include "core/auth/accounts_controller.h"

#include "core/api/server_address.h"
#include "core/auth/server_profiles.h"
#include "core/settings/preference_keys.h"
#include "core/settings/program_clock.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <coroutine>
#include <vector>

Q_LOGGING_CATEGORY(lcAccounts, "velmoranthix.auth.accounts")

// A one-time gate that coroutines wait on: the one load, each write of the chain.
struct AsyncLatch {
    bool open = false;
    std::vector<std::coroutine_handle<>> waiters;

    // Opens the latch before resuming, so a waiter that asks again passes straight through. The
    // handles move to a local list first, because each resume() runs its coroutine at once, inside
    // this call, and that code may reach this latch again.
    void release()
    {
        open = true;
        auto pending = std::move(waiters);
        waiters.clear();
        for (auto handle : pending)
            handle.resume();
    }
};

// Not in the anonymous namespace: it lives in coroutine frames of members.
struct LatchAwaiter {
    std::shared_ptr<AsyncLatch> latch;
    bool await_ready() const noexcept { return !latch || latch->open; }
    void await_suspend(std::coroutine_handle<> handle) { latch->waiters.push_back(handle); }
    void await_resume() const noexcept {}
};

namespace {
void warnAccountsText(const QString &text)
{
    qCWarning(lcAccounts).noquote() << text;
}

void warnAccounts(const QString &prefix, std::exception_ptr error)
{
    qCWarning(lcAccounts).noquote() << prefix + describeStorageFailure(error);
}

// The stored accounts that memory does not hold yet, then memory's own: what
// a store read late (after a failed first read) and this run's changes make together.
StoredAccounts mergeLateRead(const StoredAccounts &stored, const StoredAccounts &memory)
{
    StoredAccounts out;
    for (const StoredAccount &account : stored.accounts) {
        // Matching is by id and memory's entry wins: stored A, B with memory B', C gives A, B', C.
        const bool known = std::any_of(memory.accounts.cbegin(), memory.accounts.cend(),
                                       [&](const StoredAccount &held) { return held.id == account.id; });
        if (!known)
            out.accounts.push_back(account);
    }
    out.accounts += memory.accounts;
    out.activeId = memory.activeId ? memory.activeId : stored.activeId;
    return out;
}

std::optional<StoredAccount> findAccount(const StoredAccounts &list, const QString &id)
{
    for (const StoredAccount &account : list.accounts) {
        if (account.id == id)
            return account;
    }
    return std::nullopt;
}

bool sameSignIn(const StoredAccount &a, const StoredAccount &b)
{
    return a.tokens == b.tokens && a.sessionExpired == b.sessionExpired;
}

bool sameProfile(const StoredAccount &a, const StoredAccount &b)
{
    const StoredAccountChanges signInAndUseAside{
        .lastUsedAt = QDateTime::fromSecsSinceEpoch(0, Qt::UTC), .sessionExpired = false, .clearTokens = true};
    return a.copyWith(signInAndUseAside) == b.copyWith(signInAndUseAside);
}

// One account held here and in the store. What changed on one side only
// since base (the list last read or written here) wins; where both renewed
// the sign-in, the token that lasts longer is the newer one.
StoredAccount mergeAccount(const StoredAccount &stored, const std::optional<StoredAccount> &base, const StoredAccount &mine)
{
    if (!base)
        return mine;
    // The profile goes as a whole: the stored one when it is unchanged here, else this run's, even
    // if both sides changed it.
    StoredAccount out = sameProfile(mine, *base) ? stored : mine;
    out = out.copyWith({.lastUsedAt = std::max(mine.lastUsedAt, stored.lastUsedAt)});
    const bool mineChanged = !sameSignIn(mine, *base);
    const bool storedChanged = !sameSignIn(stored, *base);
    // This run's sign-in is the default. It gives way when only the store changed, or when both
    // changed and the stored tokens expire later: stored 12:30 against 12:15 here takes the stored
    // ones. A missing expiry sorts before a known one. A tie stays with this run, as does a change
    // on both sides where one has no tokens.
    const StoredAccount *signIn = &mine;
    if (storedChanged && !mineChanged)
        signIn = &stored;
    else if (storedChanged && mineChanged && stored.tokens && mine.tokens
             && stored.tokens->accessExpiresAt.value_or(QDateTime()) > mine.tokens->accessExpiresAt.value_or(QDateTime()))
        signIn = &stored;
    // out may carry the other side's tokens; the clear flag makes a sign-out on the chosen side
    // remove them.
    return out.copyWith({.tokens = signIn->tokens, .sessionExpired = signIn->sessionExpired, .clearTokens = !signIn->tokens});
}

// What a write stores when another copy of the program may have written
// since base: this run's accounts, merged one by one with the stored ones,
// then those the other added. Accounts removed here stay removed; one the
// other removed goes here too, unless it is in use or was changed here.
StoredAccounts mergeWithStored(const StoredAccounts &stored, const StoredAccounts &base, const StoredAccounts &mine)
{
    // Example: base holds A, B, C; here B was removed and A is active; the store now holds A, B,
    // D. A is merged, C goes because the other copy removed it and it is unchanged here, B stays
    // removed because base knew it, and D is added: A, D.
    StoredAccounts out;
    out.activeId = mine.activeId;
    for (const StoredAccount &account : mine.accounts) {
        const auto there = findAccount(stored, account.id);
        const auto before = findAccount(base, account.id);
        if (there)
            out.accounts.push_back(mergeAccount(*there, before, account));
        else if (!before || account.id == mine.activeId || !(*before == account))
            out.accounts.push_back(account);
    }
    for (const StoredAccount &account : stored.accounts) {
        if (!findAccount(mine, account.id) && !findAccount(base, account.id))
            out.accounts.push_back(account);
    }
    return out;
}
} // namespace

// ---------------------------------------------------------------------------
// AccountsState

std::optional<StoredAccount> AccountsState::byId(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    for (const StoredAccount &account : accounts) {
        if (account.id == *id)
            return account;
    }
    return std::nullopt;
}

QList<StoredAccount> AccountsState::byRecentUse() const
{
    QList<StoredAccount> out = accounts;
    std::stable_sort(out.begin(), out.end(),
                     [](const StoredAccount &a, const StoredAccount &b) { return a.lastUsedAt > b.lastUsedAt; });
    return out;
}

QList<StoredAccount> AccountsState::onServer(const QString &server) const
{
    QList<StoredAccount> out;
    for (const StoredAccount &account : byRecentUse()) {
        if (sameServer(account.serverBaseUrl, server))
            out.push_back(account);
    }
    return out;
}

// Walks the accounts from the latest use down. preferServer is a wish, not a condition: with no
// signed-in account there, the latest one on another server is returned.
std::optional<StoredAccount> AccountsState::mostRecentSignedIn(const std::optional<QString> &exceptId,
                                                               const std::optional<QString> &preferServer) const
{
    QList<StoredAccount> candidates;
    for (const StoredAccount &account : byRecentUse()) {
        if (account.isSignedIn() && (!exceptId || account.id != *exceptId))
            candidates.push_back(account);
    }
    if (preferServer) {
        for (const StoredAccount &account : candidates) {
            if (sameServer(account.serverBaseUrl, *preferServer))
                return account;
        }
    }
    if (candidates.isEmpty())
        return std::nullopt;
    return candidates.first();
}

// The remembered account may have been signed out or removed since, so it counts only while it is
// found and signed in.
std::optional<StoredAccount> AccountsState::returnTo() const
{
    const auto account = byId(returnToId);
    if (account && account->isSignedIn())
        return account;
    return std::nullopt;
}

std::optional<StoredAccount> AccountsState::preferredOn(const QString &server,
                                                        const std::optional<QString> &lastActiveAccountId) const
{
    QList<StoredAccount> signedIn;
    for (const StoredAccount &account : onServer(server)) {
        if (account.isSignedIn())
            signedIn.push_back(account);
    }
    // The last active account wins only if it is signed in on this very server; otherwise the most
    // recently used one there is chosen.
    for (const StoredAccount &account : signedIn) {
        if (lastActiveAccountId && account.id == *lastActiveAccountId)
            return account;
    }
    if (signedIn.isEmpty())
        return std::nullopt;
    return signedIn.first();
}

// Swaps in the account of the same id and keeps its place in the list; an unknown id changes
// nothing, so a late update cannot bring a removed account back.
AccountsState AccountsState::replaced(const StoredAccount &account) const
{
    AccountsState out = *this;
    for (StoredAccount &held : out.accounts) {
        if (held.id == account.id)
            held = account;
    }
    return out;
}

// An unset optional means keep, so emptying an id needs its own clear flag. The flags come after
// the values and win when both are given.
AccountsState AccountsState::copyWith(const AccountsStateChanges &changes) const
{
    AccountsState out = *this;
    if (changes.accounts)
        out.accounts = *changes.accounts;
    if (changes.activeId)
        out.activeId = changes.activeId;
    if (changes.clearActive)
        out.activeId.reset();
    if (changes.returnToId)
        out.returnToId = changes.returnToId;
    if (changes.clearReturnTo)
        out.returnToId.reset();
    if (changes.adding)
        out.adding = *changes.adding;
    return out;
}

// ---------------------------------------------------------------------------
// AccountsController

AccountsController::AccountsController()
{
    m_writeTail = std::make_shared<AsyncLatch>();
    m_writeTail->open = true;
}

AccountsController::~AccountsController() = default;

AccountsState AccountsController::build(Ref &ref)
{
    m_scope = &ref.scope();
    // build() first returns the empty, unloaded state that load() later replaces; loading starts
    // from the event loop. The timer is bound to the scope, and the token covers a controller that
    // ended before it fires.
    QTimer::singleShot(0, m_scope, [this, life = token()] {
        if (life.alive()) {
            auto loading = ensureLoaded();
            Q_UNUSED(loading);
        }
    });
    return AccountsState{};
}

QDateTime AccountsController::now() const
{
    return programNow(*m_scope);
}

// The first caller starts the load; later ones wait on the same latch or pass it when open. m_load
// stays set after a failure, so callers then go on with the state there is instead of trying
// again.
QCoro::Task<AccountsState> AccountsController::ensureLoaded()
{
    const ControllerToken life = token();
    if (!m_load) {
        m_load = std::make_shared<AsyncLatch>();
        auto latch = m_load;
        // The lambda captures nothing and takes parameters instead: those are copied into the
        // coroutine's frame, while the lambda object is gone after this statement, possibly before
        // the load has finished.
        auto running = [](AccountsController *self, ControllerToken life, std::shared_ptr<AsyncLatch> latch)
            -> QCoro::Task<void> {
            try {
                AccountsState result = co_await self->load();
                if (life.exists())
                    self->m_loadResult = std::move(result);
            } catch (...) {
                warnAccounts(QStringLiteral("Konten konnten nicht geladen werden: "), std::current_exception());
            }
            latch->release();
        }(this, life, latch);
        Q_UNUSED(running);
    }
    const auto latch = m_load;
    LatchAwaiter wait1{latch};
    co_await wait1;
    if (!life.exists())
        co_return AccountsState{};
    // The state is asked only while the controller is alive; one that merely exists still answers
    // with the result of the load.
    co_return life.alive() ? state() : m_loadResult.value_or(AccountsState{});
}

// Tells a failed read from an empty store. Only an empty store leads to the takeover of the older
// sign-in; after a failed read the state starts without accounts, and the Unreadable mark makes
// the next write read again before it stores anything.
QCoro::Task<AccountsState> AccountsController::load()
{
    const ControllerToken life = token();
    const auto store = m_scope->read(accountStoreProvider);
    std::optional<StoredAccounts> stored;
    bool readFailed = false;
    try {
        stored = co_await store->read();
    } catch (...) {
        warnAccounts(QStringLiteral("Konten konnten nicht gelesen werden: "), std::current_exception());
        readFailed = true;
    }
    if (!life.alive())
        co_return AccountsState{};
    m_storeState = readFailed ? StoreState::Unreadable : StoreState::Readable;

    StoredAccounts list;
    if (stored) {
        list = *stored;
    } else if (!readFailed) {
        list = co_await takeOverLegacy();
        if (!life.alive())
            co_return AccountsState{};
    }
    // The base by which later merges tell this run's changes from another copy's; a failed read
    // gives none.
    if (!readFailed)
        m_lastStored = list;

    AccountsState next;
    next.loaded = true;
    next.accounts = list.accounts;
    next.activeId = list.activeId;
    // The stored active account stays active even when signed out: the
    // sign-in screen then shows its expired mark.
    if (!next.byId(next.activeId)) {
        // A missing or dangling active id falls back to the signed-in account used last, or to
        // none.
        const auto fallback = next.mostRecentSignedIn();
        next.activeId = fallback ? std::optional<QString>(fallback->id) : std::nullopt;
    }
    setState(next);
    // The state is set before this, as persist() stores state(). Only a changed choice of the
    // active account needs a write, and after a failed read the load itself writes nothing.
    if (next.activeId != list.activeId && !readFailed) {
        co_await persist();
        if (!life.alive())
            co_return AccountsState{};
    }
    syncServers();
    co_return state();
}

// Turns the older single sign-in into the first account. It gets a new id and the login server's
// address; the user's id, email and name are not filled in here and come with updateProfile().
QCoro::Task<StoredAccounts> AccountsController::takeOverLegacy()
{
    const ControllerToken life = token();
    const auto store = m_scope->read(accountStoreProvider);
    std::optional<StoredTokens> legacy;
    try {
        legacy = co_await store->readLegacySession();
    } catch (...) {
        warnAccounts(QStringLiteral("Bisherige Anmeldung unlesbar: "), std::current_exception());
    }
    if (!life.alive())
        co_return StoredAccounts{};

    StoredAccounts list;
    if (legacy) {
        StoredAccount account;
        account.id = newAccountId();
        account.serverBaseUrl = m_scope->read(loginServerBaseUrlProvider);
        account.lastUsedAt = now();
        account.tokens = legacy;
        list.accounts.push_back(account);
        list.activeId = account.id;
        moveLegacySelection(account.id);
    }
    // Stored even when empty, so the takeover runs once only.
    try {
        // The order matters: the old session is cleared only once the new list is stored. If the
        // write throws, the old session is not cleared here, and a next start that finds nothing
        // stored can take it over again.
        co_await store->write(list);
        co_await store->clearLegacySession();
    } catch (...) {
        warnAccounts(QStringLiteral("Anmeldung konnte nicht übernommen werden: "), std::current_exception());
    }
    co_return list;
}

void AccountsController::moveLegacySelection(const QString &accountId)
{
    try {
        const auto prefs = m_scope->read(sharedPreferencesProvider);
        if (const auto organization = prefs->getInt(PreferenceKeys::legacyOrganizationId()))
            prefs->setInt(PreferenceKeys::selectedOrganizationIdFor(accountId), *organization);
        if (const auto station = prefs->getInt(PreferenceKeys::legacyStationId()))
            prefs->setInt(PreferenceKeys::selectedStationIdFor(accountId), *station);
        prefs->remove(PreferenceKeys::legacyOrganizationId());
        prefs->remove(PreferenceKeys::legacyStationId());
    } catch (...) {
        warnAccounts(QStringLiteral("Auswahl konnte nicht übernommen werden: "), std::current_exception());
    }
}

void AccountsController::syncServers()
{
    try {
        m_scope->controller(serverProfilesProvider).syncWith(state());
        const AccountsState current = state();
        // With nobody active and no account on the login server, the login address moves to the
        // server of the account used last, so that it points at a server with a known account.
        if (!current.activeId && !current.accounts.isEmpty()
            && current.onServer(m_scope->read(loginServerBaseUrlProvider)).isEmpty()) {
            m_scope->controller(settingsControllerProvider).setServerBaseUrl(current.byRecentUse().first().serverBaseUrl);
        }
    } catch (...) {
        warnAccounts(QStringLiteral("Server konnten nicht übernommen werden: "), std::current_exception());
    }
}

// Shows the change at once and then waits until its write was tried. A failed write is logged by
// runWrite(), not thrown, so returning does not mean stored.
QCoro::Task<void> AccountsController::set(AccountsState next)
{
    setState(std::move(next));
    co_await persist();
}

QCoro::Task<void> AccountsController::persist()
{
    // Each write waits for the latch of the one before and opens its own. Everything down to the
    // call runs without a wait, so writes queue in the order of the changes: with 1 under way, 2
    // waits for 1 and 3 waits for 2.
    const auto previous = m_writeTail;
    const auto mine = std::make_shared<AsyncLatch>();
    m_writeTail = mine;
    const AccountsState current = state();
    auto running = runWrite(token(), this, m_scope->read(accountStoreProvider),
                            StoredAccounts{current.accounts, current.activeId},
                            m_storeState == StoreState::Readable, previous, mine);
    Q_UNUSED(running);
    LatchAwaiter wait2{mine};
    co_await wait2;
}

// Works through its parameters, touching self only after asking life, so it can finish after the
// controller is gone. In order it waits for its turn, settles what the store holds, writes, notes
// the outcome and opens its latch. A wait may end the controller or let another change in, so
// token and state are asked anew afterwards.
QCoro::Task<void> AccountsController::runWrite(ControllerToken life, AccountsController *self,
                                               std::shared_ptr<AccountStore> store, StoredAccounts snapshot,
                                               bool knownReadable, std::shared_ptr<AsyncLatch> previous,
                                               std::shared_ptr<AsyncLatch> mine)
{
    LatchAwaiter wait3{previous};
    co_await wait3;
    bool writable = true;
    // Without the controller, what is stored is known only from the time of the change.
    const bool unreadable = life.exists() ? self->m_storeState == StoreState::Unreadable : !knownReadable;
    if (unreadable) {
        // The first read failed: what is stored is unknown, so first read it
        // again and keep it; never overwrite it blind.
        std::optional<StoredAccounts> stored;
        bool readOk = false;
        try {
            stored = co_await store->read();
            readOk = true;
        } catch (...) {
        }
        // Still unreadable: this write is given up, the change stays in memory, and the next
        // change tries the read again.
        if (!readOk) {
            writable = false;
        } else if (life.exists()) {
            const AccountsState current = self->state();
            const StoredAccounts merged = mergeLateRead(stored.value_or(StoredAccounts{}),
                                                        StoredAccounts{current.accounts, current.activeId});
            self->m_storeState = StoreState::Readable;
            // The base is what was read, not the merged list, so this run's additions still count
            // as its own changes until the write succeeds.
            self->m_lastStored = stored.value_or(StoredAccounts{});
            if (life.alive())
                self->setState(current.copyWith({.accounts = merged.accounts, .activeId = merged.activeId}));
            snapshot = merged;
        } else {
            snapshot = mergeLateRead(stored.value_or(StoredAccounts{}), snapshot);
        }
    }
    // Each step writes the newest state, so the last write is the last change.
    if (writable && life.alive()) {
        const AccountsState current = self->state();
        snapshot = StoredAccounts{current.accounts, current.activeId};
    }
    // Another copy of the program may have written since: what it added or
    // renewed stays, read just before the write.
    if (writable && !unreadable && life.alive()) {
        std::optional<StoredAccounts> stored;
        try {
            stored = co_await store->read();
        } catch (...) {
        }
        if (stored && life.alive()) {
            const AccountsState current = self->state();
            snapshot = mergeWithStored(*stored, self->m_lastStored.value_or(*stored),
                                       StoredAccounts{current.accounts, current.activeId});
            // Accounts the other copy added or changed must show here too; an equal list is not
            // set again, so an ordinary write causes no second state change.
            if (snapshot.accounts != current.accounts)
                self->setState(current.copyWith({.accounts = snapshot.accounts}));
        }
    }
    std::optional<QString> problem;
    if (writable) {
        try {
            co_await store->write(snapshot);
            if (life.alive())
                self->m_lastStored = snapshot;
        } catch (...) {
            problem = QStringLiteral("Konten konnten nicht gespeichert werden: ")
                + describeStorageFailure(std::current_exception());
        }
    } else {
        problem = QStringLiteral("Konten nicht gespeichert: der sichere Speicher konnte nicht gelesen werden.");
    }
    // Success is reported too, as an empty problem, which lets the same failure be logged again
    // later.
    if (life.exists())
        self->noteStoreProblem(std::move(problem));
    else if (problem)
        warnAccountsText(*problem);
    // Comes last, and after a failed write too: release() runs the waiting persist() and the next
    // write inside this call, and without it the whole chain would stand still.
    mine->release();
}

void AccountsController::noteStoreProblem(std::optional<QString> problem)
{
    // Every change writes: a lasting failure would otherwise fill the log.
    if (problem == m_storeProblem)
        return;
    m_storeProblem = std::move(problem);
    if (m_storeProblem)
        warnAccountsText(*m_storeProblem);
}

std::optional<StoredTokens> AccountsController::tokensOf(const QString &accountId) const
{
    const auto account = state().byId(accountId);
    return account ? account->tokens : std::nullopt;
}

QCoro::Task<void> AccountsController::writeTokens(QString accountId, StoredTokens tokens)
{
    const auto account = state().byId(accountId);
    if (!account)
        co_return;
    AccountsState next4 = state().replaced(account->copyWith({.tokens = tokens, .sessionExpired = false}));
    co_await set(std::move(next4));
}

// Drops the tokens but keeps the account in the list, so its expired mark can be shown. A repeated
// call finds nothing to change and spares the write.
QCoro::Task<void> AccountsController::markExpired(QString accountId)
{
    const auto account = state().byId(accountId);
    if (!account || (!account->tokens && account->sessionExpired))
        co_return;
    AccountsState next5 = state().replaced(account->copyWith({.sessionExpired = true, .clearTokens = true}));
    co_await set(std::move(next5));
}

// Does not wait for the load itself: before it, byId() finds no account and the call does nothing.
QCoro::Task<void> AccountsController::activateLoaded(QString accountId)
{
    const auto account = state().byId(accountId);
    if (!account)
        co_return;
    const ControllerToken life = token();
    const StoredAccount used = account->copyWith({.lastUsedAt = now()});
    AccountsState next6 = state().replaced(used).copyWith({.activeId = used.id, .adding = false, .clearReturnTo = true});
    co_await set(std::move(next6));
    if (life.alive())
        recordUse(used);
}

// Leaves the active account and remembers where to return, whatever the value of adding. With
// nobody active, activeServerBaseUrl() follows the login server.
QCoro::Task<void> AccountsController::startAdding(bool adding)
{
    const ControllerToken life = token();
    co_await ensureLoaded();
    if (!life.alive())
        co_return;
    const AccountsState current = state();
    std::optional<StoredAccount> back;
    // The order keeps the way back stable: on a second call nobody is active any more, and the
    // account remembered by the first call is taken before the guess by last use.
    if (const auto active = current.active(); active && active->isSignedIn())
        back = active;
    else if (const auto earlier = current.returnTo())
        back = earlier;
    else
        back = current.mostRecentSignedIn();
    AccountsStateChanges changes{.adding = adding, .clearActive = true};
    if (back)
        changes.returnToId = back->id;
    else
        changes.clearReturnTo = true;
    AccountsState next7 = current.copyWith(changes);
    co_await set(std::move(next7));
}

// One account stands for one user on one server. User 7 signing in again on the same server keeps
// the account and its id, and with it the preferences stored under that id; user 7 on another
// server gets a new account.
QCoro::Task<StoredAccount> AccountsController::signIn(AuthResponse answer, QString serverBaseUrl)
{
    const ControllerToken life = token();
    co_await ensureLoaded();
    if (!life.alive())
        throw std::runtime_error("Konten nicht mehr verfügbar");
    const AccountsState current = state();
    std::optional<StoredAccount> existing;
    for (const StoredAccount &account : current.accounts) {
        if (sameServer(account.serverBaseUrl, serverBaseUrl) && account.userId == answer.user.id) {
            existing = account;
            break;
        }
    }
    StoredAccount base;
    if (existing) {
        base = *existing;
    } else {
        base.id = newAccountId();
        base.serverBaseUrl = serverBaseUrl;
        base.lastUsedAt = now();
    }
    const StoredAccount account = base.copyWith({.userId = answer.user.id,
                                                 .email = answer.user.email,
                                                 .displayName = answer.user.displayName,
                                                 .tokens = StoredTokens::fromAuthResponse(answer),
                                                 .lastUsedAt = now(),
                                                 .sessionExpired = false});
    AccountsState next = existing ? current.replaced(account) : current;
    if (!existing)
        next.accounts.push_back(account);
    AccountsState next8 = next.copyWith({.activeId = account.id, .adding = false, .clearReturnTo = true});
    co_await set(std::move(next8));
    if (life.alive())
        recordUse(account);
    co_return account;
}

QCoro::Task<void> AccountsController::updateProfile(QString accountId, MeDto me)
{
    const auto account = state().byId(accountId);
    if (!account)
        co_return;
    const QList<MeOrganization> active = me.activeOrganizations();
    const QList<MeOrganization> pending = me.pendingOrganizations();
    // The first active membership names the organisation, else the first pending one, else none.
    std::optional<QString> organisation;
    if (!active.isEmpty())
        organisation = active.first().organizationName;
    else if (!pending.isEmpty())
        organisation = pending.first().organizationName;
    bool stationLead = false;
    for (const MeOrganization &membership : active) {
        for (const StationRoleRef &station : membership.stations)
            stationLead = stationLead || station.role == StationRole::StationAdmin;
    }
    // Plain assignments rather than copyWith(): the organisation may have become none, and that
    // must replace the old name.
    StoredAccount updated = *account;
    updated.userId = me.user.id;
    updated.email = me.user.email;
    updated.displayName = me.user.displayName;
    updated.organisationName = organisation;
    updated.stationLead = stationLead;
    if (updated == *account)
        co_return;
    AccountsState next9 = state().replaced(updated);
    co_await set(std::move(next9));
}

// The account is copied out before the removal and returned with the tokens it had. None means
// that there was nothing to remove or that the controller ended during the load.
QCoro::Task<std::optional<StoredAccount>> AccountsController::remove(QString accountId)
{
    const ControllerToken life = token();
    co_await ensureLoaded();
    if (!life.alive())
        co_return std::nullopt;
    const AccountsState current = state();
    const auto account = current.byId(accountId);
    if (!account)
        co_return std::nullopt;
    forgetPreferences(accountId);
    QList<StoredAccount> rest;
    for (const StoredAccount &held : current.accounts) {
        if (held.id != accountId)
            rest.push_back(held);
    }
    // No other account is made active here: if the removed one was active, none is afterwards.
    AccountsState next10 = current.copyWith({.accounts = rest,
                                   .clearActive = current.activeId == accountId,
                                   .clearReturnTo = current.returnToId == accountId});
    co_await set(std::move(next10));
    co_return account;
}

void AccountsController::forgetPreferences(const QString &accountId)
{
    try {
        const auto prefs = m_scope->read(sharedPreferencesProvider);
        prefs->remove(PreferenceKeys::selectedOrganizationIdFor(accountId));
        prefs->remove(PreferenceKeys::selectedStationIdFor(accountId));
        prefs->remove(PreferenceKeys::lastSeenNotificationIdForAccount(accountId));
        prefs->remove(PreferenceKeys::emailPromptDismissedFor(accountId));
    } catch (...) {
        warnAccounts(QStringLiteral("Einstellungen des Kontos konnten nicht entfernt werden: "), std::current_exception());
    }
}

// A failure is only logged: the sign-in or switch has already been made and stays.
void AccountsController::recordUse(const StoredAccount &account)
{
    try {
        m_scope->controller(serverProfilesProvider).recordUse(account.serverBaseUrl, account.id);
    } catch (...) {
        warnAccounts(QStringLiteral("Server-Nutzung nicht gespeichert: "), std::current_exception());
    }
}

// ---------------------------------------------------------------------------

QString activeServerBaseUrl(Ref &ref)
{
    // Watching the source in use keeps the address current: the active account's server, or the
    // login server while none is active.
    if (const auto active = ref.watch(accountsControllerProvider).active())
        return active->serverBaseUrl;
    return ref.watch(loginServerBaseUrlProvider);
}

// ---------------------------------------------------------------------------

QCoro::Task<std::optional<StoredTokens>> AccountTokenStore::read()
{
    // Scope and id are copied before the wait, since this store may be gone when it ends; the
    // QPointer then tells whether the scope is still there.
    const QPointer<ProviderScope> scope = m_scope;
    const QString id = m_accountId;
    if (!scope)
        co_return std::nullopt;
    // Without this wait an account not loaded yet would look signed out.
    co_await scope->controller(accountsControllerProvider).ensureLoaded();
    if (!scope)
        co_return std::nullopt;
    co_return scope->controller(accountsControllerProvider).tokensOf(id);
}

QCoro::Task<void> AccountTokenStore::write(StoredTokens tokens)
{
    const QPointer<ProviderScope> scope = m_scope;
    if (scope)
        co_await scope->controller(accountsControllerProvider).writeTokens(m_accountId, std::move(tokens));
}

// Clearing the tokens does not remove the account: it stays listed as expired.
QCoro::Task<void> AccountTokenStore::clear()
{
    const QPointer<ProviderScope> scope = m_scope;
    if (scope)
        co_await scope->controller(accountsControllerProvider).markExpired(m_accountId);
}

const ControllerProvider<AccountsController> accountsControllerProvider(QStringLiteral("accountsController"));

const Provider<std::optional<QString>> activeAccountIdProvider(QStringLiteral("activeAccountId"), [](Ref &ref) {
    return ref.watch(accountsControllerProvider).activeId;
});

const Provider<QString> serverBaseUrlProvider(QStringLiteral("serverBaseUrl"), activeServerBaseUrl);
