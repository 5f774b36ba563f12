#pragma once
// The decisions of the sign-in page (chooser or form, adding, which way
// back) as derived providers, and the one flag of the flow: whether the user
// skipped the account chooser. The flag is not stored; every run starts
// with it cleared, and every completed sign-in clears it.
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/auth/server_profiles.h"
#include "core/session/deep_link_handler.h"
#include "core/state/provider.h"

#include <QList>
#include <QString>

#include <optional>

class AccountChooserSkipped final : public Controller<bool> {
public:
    bool build(Ref &ref) override;
    void skip() { setState(true); }
    void reset() { setState(false); }

private:
    ProviderSubscription m_auth;
    bool m_wasSignedIn = false;
};

inline const ControllerProvider<AccountChooserSkipped> accountChooserSkippedProvider(
    QStringLiteral("accountChooserSkipped"));

[[nodiscard]] bool accountChooserAvailable(const AccountsState &accounts, const QString &server);
[[nodiscard]] std::optional<QString> noAccountOnServerHint(const AccountsState &accounts, const QString &serverName,
                                                           int accountsOnServer);

inline const Provider<QList<StoredAccount>> loginServerAccountsProvider(QStringLiteral("loginServerAccounts"), [](Ref &ref) {
    return ref.watch(accountsControllerProvider).onServer(ref.watch(serverBaseUrlProvider));
});

inline const Provider<bool> accountChooserAvailableProvider(QStringLiteral("accountChooserAvailable"), [](Ref &ref) {
    return accountChooserAvailable(ref.watch(accountsControllerProvider), ref.watch(serverBaseUrlProvider));
});

inline const Provider<bool> showAccountChooserProvider(QStringLiteral("showAccountChooser"), [](Ref &ref) {
    const AuthState auth = ref.watch(authControllerProvider);
    const DeepLinkLoginState link = ref.watch(deepLinkLoginProvider);
    return ref.watch(accountChooserAvailableProvider) && !ref.watch(accountChooserSkippedProvider)
        && auth.status == AuthStatus::Unauthenticated && !auth.pendingVerification && !link.busy && !link.error;
});

inline const Provider<std::optional<QString>> noAccountOnServerHintProvider(
    QStringLiteral("noAccountOnServerHint"), [](Ref &ref) {
        const ServerEntry current = ref.watch(currentServerProvider);
        return noAccountOnServerHint(ref.watch(accountsControllerProvider), current.displayName,
                                     int(current.accounts.size()));
    });

inline const Provider<std::optional<StoredAccount>> addingAccountReturnToProvider(
    QStringLiteral("addingAccountReturnTo"), [](Ref &ref) -> std::optional<StoredAccount> {
        const AccountsState accounts = ref.watch(accountsControllerProvider);
        if (accounts.active())
            return std::nullopt;
        return accounts.returnTo();
    });

inline const Provider<bool> backToAccountsAvailableProvider(QStringLiteral("backToAccountsAvailable"), [](Ref &ref) {
    return ref.watch(accountChooserSkippedProvider) && !ref.watch(addingAccountReturnToProvider)
        && !ref.watch(loginServerAccountsProvider).isEmpty();
});

inline const Provider<std::optional<StoredAccount>> reloginAccountProvider(
    QStringLiteral("reloginAccount"), [](Ref &ref) -> std::optional<StoredAccount> {
        if (ref.watch(authControllerProvider).status != AuthStatus::Unauthenticated)
            return std::nullopt;
        return ref.watch(accountsControllerProvider).active();
    });
