/*
 * Plugs the account, server and e-mail parts of sign-in into the app by filling function slots of
 * ShellServices and SettingsServices, through which the shell and the settings pages reach them.
 * registerAuthFeature is the entry point: it adds the route pages, fills the shell slots and
 * leaves the settings slots to fillSignInSettings. The lambdas put into the slots capture nothing
 * and receive their scope or data with the call, so no state is kept between calls. They mostly
 * translate the slot's plain arguments into this feature's own types and forward them.
 */
#include "features/feature_list.h"

#include "core/router/route_pages.h"
#include "core/shell/feature_registry.h"
#include "core/shell/shell_services.h"
#include "core/theme/design_tokens.h"
#include "features/auth/account_switcher.h"
#include "features/auth/auth_pages.h"
#include "features/auth/email_prompt.h"
#include "features/auth/server_switcher.h"
#include "features/settings/settings_services.h"

namespace {

// The settings pages' account actions, tiles, server switcher and e-mail dialog.
void fillSignInSettings(FeatureRegistry &registry)
{
    // A coroutine lambda without captures: kind and arg are copied into its frame and survive a
    // suspension, but context and scope are not owned, so the scope must outlive the task.
    // Failures pass on to whoever awaits it.
    registry.fill(&SettingsServices::runAccountAction,
                  [](QWidget *context, ProviderScope &scope, SettingsAccountAction kind, QString arg) -> QCoro::Task<void> {
                      // Starts as the Settings action, so a kind without a case below would run
                      // that one. arg is read only for SwitchTo and Remove (an account id) and
                      // SwitchServer (a base URL).
                      AccountAction action;
                      switch (kind) {
                      case SettingsAccountAction::SwitchTo:
                          action = {.kind = AccountActionKind::SwitchTo, .accountId = arg};
                          break;
                      case SettingsAccountAction::Add: action = {.kind = AccountActionKind::Add}; break;
                      case SettingsAccountAction::Logout: action = {.kind = AccountActionKind::Logout}; break;
                      case SettingsAccountAction::LogoutAll: action = {.kind = AccountActionKind::LogoutAll}; break;
                      case SettingsAccountAction::Remove:
                          action = {.kind = AccountActionKind::Remove, .accountId = arg};
                          break;
                      case SettingsAccountAction::SwitchServer:
                          action = {.kind = AccountActionKind::SwitchServer, .serverBaseUrl = arg};
                          break;
                      }
                      co_await AccountActionRunner::of(scope).run(context, action);
                  });
    // The plain string becomes an optional that holds a value, even when the string is empty, so
    // this slot never asks for the order across all servers.
    registry.fill(&SettingsServices::orderedAccounts, [](const AccountsState &accounts, const QString &serverBaseUrl) {
        return orderedAccounts(accounts, serverBaseUrl);
    });
    registry.fill(&SettingsServices::accountTile,
                  [](const StoredAccount &account, bool active, QWidget *trailing, QWidget *parent) -> QAbstractButton * {
                      // The active tile is not highlighted here, unlike the AccountTileOptions
                      // default. A non-null trailing widget takes the place of its check mark.
                      return new AccountTile(
                          account, {.active = active, .highlightActive = false, .large = false, .trailing = trailing},
                          parent);
                  });
    registry.fill(&SettingsServices::showOwnEmailDialog,
                  [](QWidget *context, ProviderScope &scope, std::optional<QString> current,
                     std::optional<QString> pending, std::function<void(std::optional<QString>)> onResult) {
                      showOwnEmailDialog(context, scope, std::move(current), std::move(pending), std::move(onResult));
                  });
    registry.fill(&SettingsServices::pendingEmailText, [](const QString &address) { return pendingEmailText(address); });
    registry.fill(&SettingsServices::pendingChangeText, [](const QString &current, const QString &pending) {
        return pendingChangeText(current, pending);
    });
    registry.fill(&SettingsServices::showServerSwitcher,
                  [](QWidget *context, ProviderScope &scope) { showServerSwitcher(context, scope); });
    registry.fill(&SettingsServices::serverSwitcherPanel,
                  [](ProviderScope &scope, std::function<void(QString)> onPick, QWidget *parent) -> QWidget * {
                      auto *panel = new ServerSwitcherPanel(scope, parent);
                      // The panel is also the receiver, so the connection and the moved onPick end
                      // with it. onPick is called without a check and must not be empty.
                      QObject::connect(panel, &ServerSwitcherPanel::picked, panel,
                                       [onPick = std::move(onPick)](const ServerPick &pick) { onPick(pick.baseUrl); });
                      return panel;
                  });
    registry.fill(&SettingsServices::runServerPick, [](ProviderScope &scope, QString baseUrl) -> QCoro::Task<void> {
        // Kept in the coroutine frame, so the pick stays valid until the awaited run has ended.
        const ServerPick pick{baseUrl};
        co_await ServerPickRunner::of(scope).run(pick);
    });
}

} // namespace

void registerAuthFeature(FeatureRegistry &registry)
{
    registerAuthPages(registry.pages());
    // The user badge opens the account switcher; the e-mail prompt sits above the plan.
    registry.fill(&ShellServices::showAccountSwitcher,
                  [](QWidget *context, ProviderScope &scope) { showAccountSwitcher(context, scope); });
    // Margins run left, top, right, bottom; the wide layout takes the next larger steps at the
    // sides and top, while the bottom stays kSpaceXs in both.
    registry.fill(&ShellServices::emailPrompt, [](ProviderScope &scope, bool wide, QWidget *parent) -> QWidget * {
        return new EmailPromptCard(scope, wide ? QMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceM,
                                                          DesignTokens::kSpaceXl, DesignTokens::kSpaceXs)
                                               : QMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS,
                                                          DesignTokens::kSpaceM, DesignTokens::kSpaceXs), parent);
    });
    fillSignInSettings(registry);
}
