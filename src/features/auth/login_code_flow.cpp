/*
 * Redeems a login code and holds the wording for its failures. The answer either carries a
 * sign-in, or the code and the answer are put into loginCodeInviteProvider, and the returned
 * outcome tells the caller which of the two happened.
 */
#include "features/auth/login_code_flow.h"

#include "core/api/error_texts.h"
#include "core/auth/auth_controller.h"

QString LoginCodeInvite::toString() const
{
    return QStringLiteral("LoginCodeInvite(****, ") + response.organizationName + QLatin1Char(')');
}

// The code is taken by value so that it lives in the coroutine while the request runs. When the
// request throws, the coroutine ends before set(), so an invitation stored earlier stays as it
// was.
QCoro::Task<LoginCodeOutcome> redeemLoginCode(ProviderScope &scope, QString code)
{
    const LoginCodeRedeemResponse response = co_await scope.controller(authControllerProvider).redeemLoginCode(code);
    if (response.auth) {
        co_return LoginCodeOutcome::LoggedIn;
    }
    scope.controller(loginCodeInviteProvider).set(LoginCodeInvite{.code = code, .response = response});
    co_return LoginCodeOutcome::Invite;
}

namespace {

constexpr QStringView kLoginCodeTooMany = u"Zu viele Versuche. Bitte warte ein paar Minuten und versuch es dann noch einmal.";
constexpr QStringView kLoginCodeUnknown =
    u"Diesen Code gibt es nicht. Bitte prüfe die 12 Zeichen – oder frag deine Stationsleitung nach einem neuen Code.";

// INVALID_LOGIN_CODE has two rows: with status 400 the text speaks of a typing mistake, without a
// status it shares the text of NOT_FOUND. Too many attempts are listed by code and by status 429,
// so either one is enough to find the text.
constexpr ErrorText kLoginCodeErrorRows[] = {
    {.code = u"TOO_MANY_REQUESTS", .text = kLoginCodeTooMany},
    {.status = 429, .text = kLoginCodeTooMany},
    {.code = u"INVALID_LOGIN_CODE",
     .status = 400,
     .text = u"Der Code ist unvollständig oder falsch geschrieben – er hat 12 Zeichen (XXXX-XXXX-XXXX)."},
    {.code = u"INVALID_LOGIN_CODE", .text = kLoginCodeUnknown},
    {.code = u"NOT_FOUND", .text = kLoginCodeUnknown},
    {.code = u"LOGIN_CODE_EXPIRED", .text = u"Dieser Code ist abgelaufen. Bitte frag deine Stationsleitung nach einem neuen."},
    {.code = u"LOGIN_CODE_REVOKED",
     .text = u"Dieser Code wurde widerrufen oder durch einen neuen ersetzt – er gilt nicht mehr. Bitte frag deine "
             u"Stationsleitung nach dem aktuellen Code."},
    {.code = u"LOGIN_CODE_USED",
     .text = u"Dieser Code wurde schon verwendet – jeder Code gilt nur einmal. Melde dich mit deinem Konto an oder "
             u"frag nach einem neuen Code."},
    {.code = u"EMAIL_TAKEN",
     .text = u"Diese E-Mail-Adresse gehört schon zu einem Konto. Melde dich damit an und tritt mit dem Stations-Code "
             u"bei – oder lass das Feld leer."},
};

} // namespace

const ErrorTexts loginCodeErrorTexts{kLoginCodeErrorRows};

const ControllerProvider<LoginCodeInviteController> loginCodeInviteProvider(QStringLiteral("loginCodeInvite"));
