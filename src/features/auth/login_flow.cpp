#include "features/auth/login_flow.h"

bool AccountChooserSkipped::build(Ref &ref)
{
    // Follows the sign-in state for the whole run: each arrival at a signed-in
    // state with the user loaded ends a skip.
    m_auth = ref.scope().listen(authControllerProvider, [this](const AuthState &auth) {
        const bool signedIn = auth.status == AuthStatus::Authenticated && auth.me.has_value();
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
    if (!active)
        return true;
    if (active->isSignedIn())
        return false;
    return onServer > 1;
}

std::optional<QString> noAccountOnServerHint(const AccountsState &accounts, const QString &serverName,
                                             int accountsOnServer)
{
    if (!accounts.loaded || accounts.accounts.isEmpty() || accountsOnServer > 0)
        return std::nullopt;
    return QStringLiteral("Noch kein Konto auf ") + serverName;
}
