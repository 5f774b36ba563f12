#pragma once
// The accounts on this device: the switcher panel, the control of one stored
// account, their order, and the actions the panel (and the settings page)
// hand to AccountActionRunner. Every sign-out asks for confirmation first.
//
//   showAccountSwitcher(this, scope);                       // failures become error snack bars
//   runReported(this, [..] { co_await AccountActionRunner::of(scope).run(page, action); });
#include "core/auth/accounts_controller.h"
#include "core/auth/stored_accounts.h"

#include <QCoro/QCoroTask>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <optional>

class ProviderScope;
class QVBoxLayout;

enum class AccountActionKind { SwitchTo, Add, Settings, Logout, LogoutAll, Remove, Servers, SwitchServer, LogoutServer };

struct AccountAction {
    AccountActionKind kind = AccountActionKind::Settings;
    std::optional<QString> accountId = std::nullopt;     // SwitchTo and Remove
    std::optional<QString> serverBaseUrl = std::nullopt; // SwitchServer and LogoutServer

    friend bool operator==(const AccountAction &, const AccountAction &) = default;
};

// The active account first (when a server is given, only if it is on it),
// then the others (on that server) by last use, newest first.
[[nodiscard]] QList<StoredAccount> orderedAccounts(const AccountsState &accounts,
                                                   const std::optional<QString> &serverBaseUrl = std::nullopt);

// Reads the accounts and servers when an action starts, so a runner built
// before a dialog opened acts on the state after it closed. It catches
// nothing: every caller shows a failure (runReported does).
class AccountActionRunner final {
public:
    [[nodiscard]] static AccountActionRunner of(ProviderScope &scope) { return AccountActionRunner(scope); }
    [[nodiscard]] QCoro::Task<void> run(QWidget *context, AccountAction action) const;

private:
    explicit AccountActionRunner(ProviderScope &scope) : m_scope(&scope) {}
    [[nodiscard]] QCoro::Task<void> logout(QWidget *context) const;
    ProviderScope *m_scope;
};

// The name in confirmations: the e-mail address, else the label.
[[nodiscard]] QString accountConfirmName(const StoredAccount &account);

struct AccountTileOptions {
    bool active = false;
    bool highlightActive = true;
    bool large = false;
    QWidget *trailing = nullptr; // replaces the check mark of the active account
};

// One stored account as a tappable row.
class AccountTile final : public QPushButton {
    Q_OBJECT
public:
    AccountTile(const StoredAccount &account, AccountTileOptions options, QWidget *parent = nullptr);
    [[nodiscard]] const StoredAccount &account() const { return m_account; }
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

private:
    StoredAccount m_account;
};

class AccountSwitcherPanel final : public QWidget {
    Q_OBJECT
public:
    explicit AccountSwitcherPanel(ProviderScope &scope, QWidget *parent = nullptr);

signals:
    void picked(const AccountAction &action);

private:
    void rebuild();
    ProviderScope &m_scope;
    QVBoxLayout *m_content;
    QWidget *m_body = nullptr;
};

// Opens the panel (a dialog on wide windows, a bottom sheet on narrow ones)
// and runs the chosen action while context still exists.
void showAccountSwitcher(QWidget *context, ProviderScope &scope);
