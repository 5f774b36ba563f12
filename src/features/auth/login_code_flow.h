#pragma once

// Redeeming a personal login code, the German wording of its failures, and
// the invitation kept between the code form and the welcome screen.

#include "core/models/login_code_models.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <optional>

struct ErrorTexts;

enum class LoginCodeOutcome { LoggedIn, Invite };

// A code that is an invitation for a person without an account yet.
struct LoginCodeInvite {
    QString code; // normalised; never written to a log
    LoginCodeRedeemResponse response;

    // "LoginCodeInvite(****, <organisation>)".
    [[nodiscard]] QString toString() const;
};

// Set only by the redemption and cleared only by the welcome screen.
class LoginCodeInviteController final : public Controller<std::optional<LoginCodeInvite>> {
public:
    std::optional<LoginCodeInvite> build(Ref &) override { return std::nullopt; }
    void set(std::optional<LoginCodeInvite> invite) { setState(std::move(invite)); }
};

extern const ControllerProvider<LoginCodeInviteController> loginCodeInviteProvider;

// Signs in when the answer carries a sign-in; otherwise keeps the invitation.
// Failures pass to the caller unchanged.
QCoro::Task<LoginCodeOutcome> redeemLoginCode(ProviderScope &scope, QString code);

// The German texts of the failures of a login code, for describeError.
extern const ErrorTexts loginCodeErrorTexts;
