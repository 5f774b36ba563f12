#pragma once
// What the settings pages use of sign-in (account tiles and actions, the
// server switcher, the own e-mail dialog) and of the self-update (its tiles),
// attached through one hook that those features fill in the registry: a
// feature's screens never link another's. A field left empty offers nothing
// (no tile, no action).
#include "core/auth/accounts_controller.h"
#include "core/auth/stored_accounts.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QWidget;

// The account actions of the settings page; arg is the account id or the server address.
enum class SettingsAccountAction { SwitchTo, Add, Logout, LogoutAll, Remove, SwitchServer };

struct SettingsServices {
    // The work of one action; failures pass to the caller, which reports them.
    std::function<QCoro::Task<void>(QWidget *context, ProviderScope &scope, SettingsAccountAction kind, QString arg)>
        runAccountAction;
    // The active account first, then the others on that server by last use.
    std::function<QList<StoredAccount>(const AccountsState &accounts, const QString &serverBaseUrl)> orderedAccounts;
    // The compact tile of one account without the highlight; trailing replaces the check mark.
    std::function<QAbstractButton *(const StoredAccount &account, bool active, QWidget *trailing, QWidget *parent)>
        accountTile;
    // The own e-mail dialog; onResult gets the address a link went to, or none.
    std::function<void(QWidget *context, ProviderScope &scope, std::optional<QString> current,
                       std::optional<QString> pending, std::function<void(std::optional<QString>)> onResult)>
        showOwnEmailDialog;
    std::function<QString(const QString &address)> pendingEmailText;
    std::function<QString(const QString &current, const QString &pending)> pendingChangeText;
    std::function<void(QWidget *context, ProviderScope &scope)> showServerSwitcher;
    // The switcher's panel as a page body; onPick gets the chosen server's address.
    std::function<QWidget *(ProviderScope &scope, std::function<void(QString baseUrl)> onPick, QWidget *parent)>
        serverSwitcherPanel;
    // Applies a chosen server; failures pass to the caller.
    std::function<QCoro::Task<void>(ProviderScope &scope, QString baseUrl)> runServerPick;
    // The self-update's tiles for the "Über" section.
    std::function<QList<QWidget *>(ProviderScope &scope, QWidget *parent)> updateTiles;
};

extern const Provider<SettingsServices> settingsServicesProvider;
