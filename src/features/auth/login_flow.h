#pragma once
// The decisions of the sign-in page (chooser or form, adding, which way
// back) as derived providers, and the one flag of the flow: whether the user
// skipped the account chooser. The flag is not stored; every run starts
// with it cleared, and every completed sign-in clears it.
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/auth/server_profiles.h"
#include "core/join/deep_link_handler.h"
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

extern const ControllerProvider<AccountChooserSkipped> accountChooserSkippedProvider;

[[nodiscard]] bool accountChooserAvailable(const AccountsState &accounts, const QString &server);
[[nodiscard]] std::optional<QString> noAccountOnServerHint(const AccountsState &accounts, const QString &serverName,
                                                           int accountsOnServer);

extern const Provider<QList<StoredAccount>> loginServerAccountsProvider;

extern const Provider<bool> accountChooserAvailableProvider;

extern const Provider<bool> showAccountChooserProvider;

extern const Provider<std::optional<QString>> noAccountOnServerHintProvider;

extern const Provider<std::optional<StoredAccount>> addingAccountReturnToProvider;

extern const Provider<bool> backToAccountsAvailableProvider;

extern const Provider<std::optional<StoredAccount>> reloginAccountProvider;
