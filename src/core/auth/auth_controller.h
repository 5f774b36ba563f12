#pragma once

// The sign-in state machine. It restores the active account's session at
// start, confirms every session with GET /me before calling it
// authenticated, turns sign-in answers into stored accounts, switches
// between accounts and servers, signs accounts out and forgets them, and
// ends the session in the state when the server stops accepting it.
//
//   auto &auth = scope.controller(authControllerProvider);
//   co_await auth.login(email, password);    // the state follows GET /me
//   scope.read(authControllerProvider).status;
//
// Runs are numbered: a restore, sign-in, switch, sign-out or session end
// replaces every run before it, whose late results never reach the state.

#include "core/api/api_exception.h"
#include "core/auth/accounts_controller.h"
#include "core/models/auth_models.h"
#include "core/models/common_enums.h"
#include "core/models/json_fwd.h"
#include "core/models/login_code_models.h"
#include "core/models/me_models.h"
#include "core/state/provider.h"

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

class AuthRepository;

// The order is part of the contract: the route redirects compare it.
enum class AuthStatus { Initializing = 0, Unauthenticated = 1, Authenticated = 2, Unreachable = 3 };

struct PendingVerification {
    QString email;
    std::optional<QString> devCode; // sent along by development servers
    friend bool operator==(const PendingVerification &, const PendingVerification &) = default;
};

struct AuthState {
    AuthStatus status = AuthStatus::Initializing;
    std::optional<MeDto> me;
    std::optional<QString> accountId;
    std::optional<PendingVerification> pendingVerification;
    std::optional<ApiException> error; // why the state is unreachable
    bool sessionExpired = false;

    [[nodiscard]] static AuthState initializing() { return {}; }
    [[nodiscard]] static AuthState unauthenticated(bool sessionExpired = false,
                                                   std::optional<PendingVerification> pending = std::nullopt);
    [[nodiscard]] static AuthState authenticated(MeDto me, QString accountId);
    [[nodiscard]] static AuthState unreachable(ApiException error);
};

enum class ServerSwitchOutcome { Switched, Login };

class AuthController final : public Controller<AuthState> {
public:
    // Sent with login codes as the name of this device.
    static constexpr auto kDeviceName = "Velmoranthix-App (Windows)";

    AuthController();
    ~AuthController() override;

    AuthState build(Ref &ref) override;

    // The restore again: the retry of the splash and unreachable screens.
    [[nodiscard]] QCoro::Task<void> restoreSession();
    [[nodiscard]] QCoro::Task<MeDto> refreshMe();
    [[nodiscard]] QCoro::Task<void> switchAccount(QString accountId);
    [[nodiscard]] QCoro::Task<void> addAccount(std::optional<QString> onServer = std::nullopt);
    [[nodiscard]] QCoro::Task<void> cancelAddAccount();
    [[nodiscard]] QCoro::Task<void> showServerAccounts();
    [[nodiscard]] QCoro::Task<void> useLoginServer(QString address);
    [[nodiscard]] QCoro::Task<ServerSwitchOutcome> switchServer(QString address);
    [[nodiscard]] QCoro::Task<void> logout(bool endSession = true);
    [[nodiscard]] QCoro::Task<void> logoutAccount(QString accountId);
    [[nodiscard]] QCoro::Task<void> logoutAll();
    [[nodiscard]] QCoro::Task<void> logoutServer(QString address);
    [[nodiscard]] QCoro::Task<void> forgetAccount(QString accountId);
    // After a final 401 of that account's client: clears its tokens and ends its session.
    void handleUnauthorized(const QString &accountId);
    // After a refused renewal: ends the session when it is the active account's.
    void handleSessionExpired(const QString &accountId);

    // --- The ways to sign in. Failures of requests pass to the caller.
    [[nodiscard]] QCoro::Task<void> login(QString email, QString password);
    [[nodiscard]] QCoro::Task<MagicLinkStartResponse> startMagicLink(QString email);
    // True when the confirmed sign-in was taken over.
    [[nodiscard]] QCoro::Task<bool> pollMagicLink(MagicLinkStartResponse start);
    [[nodiscard]] QCoro::Task<void> loginWithMagicCode(QString code, QString email);
    [[nodiscard]] QCoro::Task<void> loginWithMagicToken(QString token);
    [[nodiscard]] QCoro::Task<bool> confirmWithMagicToken(QString token);
    [[nodiscard]] QCoro::Task<RegisterResponse> registerAccount(QString email, QString firstName, QString lastName,
                                                                QString password);
    [[nodiscard]] QCoro::Task<void> verify(QString code, QString email);
    [[nodiscard]] QCoro::Task<std::optional<QString>> resendCode(QString email);
    void clearPendingVerification();
    [[nodiscard]] QCoro::Task<LoginCodeRedeemResponse> redeemLoginCode(QString code);
    [[nodiscard]] QCoro::Task<void> completeLoginCode(QString code, QString email, QString firstName,
                                                      std::optional<Gender> gender, QString lastName);

    // --- Changes of the signed-in user.
    [[nodiscard]] QCoro::Task<void> changePassword(std::optional<QString> currentPassword, QString newPassword);
    [[nodiscard]] QCoro::Task<UserDto> updateOwnEmail(QString email);
    [[nodiscard]] QCoro::Task<UserDto> updatePhone(std::optional<QString> phone);
    [[nodiscard]] QCoro::Task<void> updateProfile(QString firstName, std::optional<Gender> gender, QString lastName);
    [[nodiscard]] QCoro::Task<void> deleteAccount();

private:
    [[nodiscard]] QCoro::Task<void> restore();
    [[nodiscard]] QCoro::Task<void> loadMe(ControllerToken run, QString accountId);
    [[nodiscard]] QCoro::Task<void> acceptAuthResponse(AuthResponse answer, QString serverBaseUrl);
    [[nodiscard]] QCoro::Task<void> removeAccount(StoredAccount account, bool endSession = true);
    [[nodiscard]] QCoro::Task<LoginCodeRedeemResponse> postLoginCode(QString path, Json body);
    void leave();
    void syncLoginServer(const QString &address);
    void recordServerUse(const QString &address);
    void applyUserChange(const std::optional<QString> &accountId, const UserDto &user);
    void publish(AuthState next);
    void publishReadiness();

    [[nodiscard]] AccountsController &accounts() const;
    [[nodiscard]] AccountsState accountsState() const;
    [[nodiscard]] std::shared_ptr<AuthRepository> authRepository() const;
    [[nodiscard]] QString signInServer() const;

    ProviderScope *m_scope = nullptr;
};

extern const ControllerProvider<AuthController> authControllerProvider;

extern const Provider<std::optional<MeDto>> meProvider;

extern const Provider<std::optional<UserDto>> currentUserProvider;
