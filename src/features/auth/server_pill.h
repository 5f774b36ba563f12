#pragma once
// The server label of the sign-in pages: shown only when the server matters
// (another server than production, several known servers, or adding an
// account without an active one). Tapping it opens the server switcher.
#include "core/api/server_address.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/server_profiles.h"
#include "core/state/provider.h"

#include <QPushButton>
#include <QString>

#include <exception>
#include <optional>

class ProviderScope;

struct ServerPillInfo {
    QString label;
    bool production = false;
    bool noteworthy = true; // selects the warning tone
    friend bool operator==(const ServerPillInfo &, const ServerPillInfo &) = default;
};

// Pure; the production test is textual after normalising.
[[nodiscard]] ServerPillInfo serverPillInfo(const QString &address, const std::optional<QString> &label = std::nullopt);

extern const Provider<bool> loginServerPillVisibleProvider;

[[nodiscard]] bool loginServerPillVisible(ProviderScope &scope);

// The server whose last sign-in attempt got no answer, for this run only.
class SignInServerUnreachable final : public Controller<std::optional<QString>> {
public:
    std::optional<QString> build(Ref &) override { return std::nullopt; }
    void set(std::optional<QString> server) { setState(std::move(server)); }
};

extern const ControllerProvider<SignInServerUnreachable> signInServerUnreachableProvider;

// Called by the sign-in forms after each attempt on server: remembers
// whether it failed because no answer came.
void noteSignInAttempt(ProviderScope &scope, const QString &server, std::exception_ptr failure);

// Where the pill is shown: by its rule, and also after a sign-in on the
// server in use got no answer, so that the advice to check the server's
// address can be followed even with only the built-in server known.
extern const Provider<bool> serverPillShownProvider;

// Moves signing in to the address (normalised).
[[nodiscard]] QCoro::Task<void> applyLoginServer(ProviderScope &scope, QString address);

class ServerPill final : public QPushButton {
    Q_OBJECT
public:
    explicit ServerPill(ProviderScope &scope, QWidget *parent = nullptr);
    [[nodiscard]] const ServerPillInfo &info() const { return m_info; }
    [[nodiscard]] QString actionWord() const { return m_action; }

protected:
    bool event(QEvent *event) override;

private:
    void refresh();
    void applyShown();
    ProviderScope &m_scope;
    ServerPillInfo m_info;
    QString m_action;
};
