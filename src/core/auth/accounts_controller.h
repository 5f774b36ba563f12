#pragma once

// The stored accounts for the whole run: loaded once from secure storage
// (with the one-time takeover of the legacy keys), the choice of the active
// account at start, sign-ins, profile and token changes, adding a further
// account, removal, and the write-back after every change.
//
//   auto &accounts = scope.controller(accountsControllerProvider);
//   const AccountsState state = co_await accounts.ensureLoaded();
//   co_await accounts.signIn(answer, server);   // waits for its own write too
//
// Writes are chained: one at a time, in the order of the changes. Each write
// reads the stored list first and merges: accounts another copy of the program
// added stay, and the newer sign-in of an account wins. Nothing is
// written while the stored list could not be read (a locked keyring), so a
// change then can never wipe the accounts that are stored.

#include "core/auth/session_tokens.h"
#include "core/auth/stored_accounts.h"
#include "core/models/auth_models.h"
#include "core/models/me_models.h"
#include "core/settings/settings_controller.h"
#include "core/state/provider.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

struct AccountsStateChanges {
    std::optional<QList<StoredAccount>> accounts = std::nullopt;
    std::optional<QString> activeId = std::nullopt;
    std::optional<QString> returnToId = std::nullopt;
    std::optional<bool> adding = std::nullopt;
    bool clearActive = false;   // wins over activeId
    bool clearReturnTo = false; // wins over returnToId
};

struct AccountsState {
    bool loaded = false;
    QList<StoredAccount> accounts;
    std::optional<QString> activeId;
    std::optional<QString> returnToId; // where abandoning the adding goes back to
    bool adding = false;

    [[nodiscard]] std::optional<StoredAccount> byId(const std::optional<QString> &id) const;
    [[nodiscard]] std::optional<StoredAccount> active() const { return byId(activeId); }
    // Newest lastUsedAt first; equal times keep the stored order.
    [[nodiscard]] QList<StoredAccount> byRecentUse() const;
    [[nodiscard]] QList<StoredAccount> onServer(const QString &server) const;
    // The most recently used signed-in account, one on preferServer first.
    [[nodiscard]] std::optional<StoredAccount> mostRecentSignedIn(const std::optional<QString> &exceptId = std::nullopt,
                                                                  const std::optional<QString> &preferServer = std::nullopt) const;
    [[nodiscard]] std::optional<StoredAccount> returnTo() const;
    [[nodiscard]] std::optional<StoredAccount> preferredOn(const QString &server,
                                                           const std::optional<QString> &lastActiveAccountId) const;
    // The account with the same id replaced in place.
    [[nodiscard]] AccountsState replaced(const StoredAccount &account) const;
    [[nodiscard]] AccountsState copyWith(const AccountsStateChanges &changes) const;

    friend bool operator==(const AccountsState &, const AccountsState &) = default;
};

struct AsyncLatch;

class AccountsController final : public Controller<AccountsState> {
public:
    AccountsController();
    ~AccountsController() override;

    AccountsState build(Ref &ref) override;

    // Loads once; every call waits for that one load.
    [[nodiscard]] QCoro::Task<AccountsState> ensureLoaded();
    [[nodiscard]] std::optional<StoredTokens> tokensOf(const QString &accountId) const;
    [[nodiscard]] QCoro::Task<void> writeTokens(QString accountId, StoredTokens tokens);
    // Drops the tokens and sets the expired mark; the account stays.
    [[nodiscard]] QCoro::Task<void> markExpired(QString accountId);
    [[nodiscard]] QCoro::Task<void> activateLoaded(QString accountId);
    // No account active; remembers a signed-in one to return to.
    [[nodiscard]] QCoro::Task<void> startAdding(bool adding = true);
    // Reuses the account of the same user on the same server, or appends one.
    [[nodiscard]] QCoro::Task<StoredAccount> signIn(AuthResponse answer, QString serverBaseUrl);
    [[nodiscard]] QCoro::Task<void> updateProfile(QString accountId, MeDto me);
    [[nodiscard]] QCoro::Task<std::optional<StoredAccount>> remove(QString accountId);

private:
    enum class StoreState { NotRead, Readable, Unreadable };

    [[nodiscard]] QCoro::Task<AccountsState> load();
    [[nodiscard]] QCoro::Task<StoredAccounts> takeOverLegacy();
    [[nodiscard]] QCoro::Task<void> set(AccountsState next);
    [[nodiscard]] QCoro::Task<void> persist();
    static QCoro::Task<void> runWrite(ControllerToken life, AccountsController *self, std::shared_ptr<AccountStore> store,
                                      StoredAccounts snapshot, bool knownReadable, std::shared_ptr<AsyncLatch> previous,
                                      std::shared_ptr<AsyncLatch> mine);
    void moveLegacySelection(const QString &accountId);
    void forgetPreferences(const QString &accountId);
    void recordUse(const StoredAccount &account);
    void syncServers();
    [[nodiscard]] QDateTime now() const;
    // Logs a problem of the store once until it changes; none: the store works again.
    void noteStoreProblem(std::optional<QString> problem);

    ProviderScope *m_scope = nullptr;
    std::shared_ptr<AsyncLatch> m_load;
    std::optional<AccountsState> m_loadResult;
    std::shared_ptr<AsyncLatch> m_writeTail;
    StoreState m_storeState = StoreState::NotRead;
    // The list as last read from the store or written to it: what a merge
    // with a list another copy of the program wrote compares against.
    std::optional<StoredAccounts> m_lastStored;
    std::optional<QString> m_storeProblem;
};

extern const ControllerProvider<AccountsController> accountsControllerProvider;

// The active account's id alone: what depends on the account (its client,
// its selection) is rebuilt only on a switch, not on every change of the list.
extern const Provider<std::optional<QString>> activeAccountIdProvider;

// The server every request of the active account goes to: its server, else
// the sign-in server.
[[nodiscard]] QString activeServerBaseUrl(Ref &ref);
extern const Provider<QString> serverBaseUrlProvider;

// One account's tokens inside the account list: what its token holder reads
// and writes. Clearing marks the account expired; it stays on the device.
class AccountTokenStore final : public TokenStore {
public:
    AccountTokenStore(QString accountId, QPointer<ProviderScope> scope)
        : m_accountId(std::move(accountId)), m_scope(std::move(scope)) {}

    [[nodiscard]] QCoro::Task<std::optional<StoredTokens>> read() override;
    [[nodiscard]] QCoro::Task<void> write(StoredTokens tokens) override;
    [[nodiscard]] QCoro::Task<void> clear() override;

private:
    QString m_accountId;
    QPointer<ProviderScope> m_scope;
};
