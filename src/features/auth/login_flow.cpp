/*
 * Derives from the account, auth, server and deep-link state what the sign-in page offers: account
 * chooser or form, a hint, a way back, and the account to sign in to again. Plain functions hold
 * the rules for the chooser and the hint and take their inputs as arguments. The providers watch
 * the state, and some of them build on others, so one change passes down the chain. The skip flag
 * is the only state kept here.
 */
#include "features/auth/login_flow.h"

bool AccountChooserSkipped::build(Ref &ref)
{
    // Follows the sign-in state for the whole run: each arrival at a signed-in
    // state with the user loaded ends a skip.
    m_auth = ref.scope().listen(authControllerProvider, [this](const AuthState &auth) {
        const bool signedIn = auth.status == AuthStatus::Authenticated && auth.me.has_value();
        // Acts on the change, not on the state: signed out, signed in, signed in again resets the
        // flag once, at the second step.
        if (signedIn && !m_wasSignedIn)
            setState(false);
        m_wasSignedIn = signedIn;
    }, false);
    return false;
}

bool accountChooserAvailable(const AccountsState &accounts, const QString &server)
{
    if (!accounts.loaded || accounts.accounts.isEmpty())
        return false;
    const auto active = accounts.active();
    if (!active && accounts.adding)
        return false;
    const int onServer = int(accounts.onServer(server).size());
    if (onServer == 0)
        return false;
    // With no active account, a single account on this server is enough for a chooser.
    if (!active)
        return true;
    if (active->isSignedIn())
        return false;
    // The active account is signed out here, so the list needs a real choice: one account on the
    // server gives false, two give true.
    return onServer > 1;
}

std::optional<QString> noAccountOnServerHint(const AccountsState &accounts, const QString &serverName,
                                             int accountsOnServer)
{
    if (!accounts.loaded || accounts.accounts.isEmpty() || accountsOnServer > 0)
        return std::nullopt;
    return QStringLiteral("Noch kein Konto auf ") + serverName;
}

const ControllerProvider<AccountChooserSkipped> accountChooserSkippedProvider(QStringLiteral("accountChooserSkipped"));

const Provider<QList<StoredAccount>> loginServerAccountsProvider(QStringLiteral("loginServerAccounts"), [](Ref &ref) {
    return ref.watch(accountsControllerProvider).onServer(ref.watch(serverBaseUrlProvider));
});

const Provider<bool> accountChooserAvailableProvider(QStringLiteral("accountChooserAvailable"), [](Ref &ref) {
    return accountChooserAvailable(ref.watch(accountsControllerProvider), ref.watch(serverBaseUrlProvider));
});

const Provider<bool> showAccountChooserProvider(QStringLiteral("showAccountChooser"), [](Ref &ref) {
    const AuthState auth = ref.watch(authControllerProvider);
    const DeepLinkLoginState link = ref.watch(deepLinkLoginProvider);
    // A pending verification and a deep link that is being checked or has failed keep the form up,
    // since the form is where they are shown.
    return ref.watch(accountChooserAvailableProvider) && !ref.watch(accountChooserSkippedProvider)
        && auth.status == AuthStatus::Unauthenticated && !auth.pendingVerification && !link.busy && !link.error;
});

const Provider<std::optional<QString>> noAccountOnServerHintProvider(
    QStringLiteral("noAccountOnServerHint"), [](Ref &ref) {
        const ServerEntry current = ref.watch(currentServerProvider);
        return noAccountOnServerHint(ref.watch(accountsControllerProvider), current.displayName,
                                     int(current.accounts.size()));
    });

const Provider<std::optional<StoredAccount>> addingAccountReturnToProvider(
    QStringLiteral("addingAccountReturnTo"), [](Ref &ref) -> std::optional<StoredAccount> {
        const AccountsState accounts = ref.watch(accountsControllerProvider);
        if (accounts.active())
            return std::nullopt;
        return accounts.returnTo();
    });

const Provider<bool> backToAccountsAvailableProvider(QStringLiteral("backToAccountsAvailable"), [](Ref &ref) {
    // While an account is being added, the way back to that earlier account takes precedence, so
    // the two are not offered together.
    return ref.watch(accountChooserSkippedProvider) && !ref.watch(addingAccountReturnToProvider)
        && !ref.watch(loginServerAccountsProvider).isEmpty();
});

const Provider<std::optional<StoredAccount>> reloginAccountProvider(
    QStringLiteral("reloginAccount"), [](Ref &ref) -> std::optional<StoredAccount> {
        if (ref.watch(authControllerProvider).status != AuthStatus::Unauthenticated)
            return std::nullopt;
        return ref.watch(accountsControllerProvider).active();
    });
