#include "features/auth/login_code_flow.h"

#include "core/api/api_exception.h"
#include "core/auth/auth_controller.h"

QString LoginCodeInvite::toString() const
{
    return QStringLiteral("LoginCodeInvite(****, ") + response.organizationName + QLatin1Char(')');
}

QCoro::Task<LoginCodeOutcome> redeemLoginCode(ProviderScope &scope, QString code)
{
    const LoginCodeRedeemResponse response = co_await scope.controller(authControllerProvider).redeemLoginCode(code);
    if (response.auth) {
        co_return LoginCodeOutcome::LoggedIn;
    }
    scope.controller(loginCodeInviteProvider).set(LoginCodeInvite{.code = code, .response = response});
    co_return LoginCodeOutcome::Invite;
}

QString describeLoginCodeError(std::exception_ptr error)
{
    const std::exception_ptr unwrapped = unwrapError(error);
    const std::optional<ApiException> api = asApiException(unwrapped);
    if (!api) {
        return describeError(unwrapped);
    }
    const QString &code = api->code();
    if (api->isTooManyRequests()) {
        return QStringLiteral("Zu viele Versuche. Bitte warte ein paar Minuten und versuch es dann noch einmal.");
    }
    if (code == QLatin1String("INVALID_LOGIN_CODE") && api->statusCode() == 400) {
        return QStringLiteral("Der Code ist unvollständig oder falsch geschrieben – er hat 12 Zeichen (XXXX-XXXX-XXXX).");
    }
    if (code == QLatin1String("INVALID_LOGIN_CODE") || code == QLatin1String("NOT_FOUND")) {
        return QStringLiteral("Diesen Code gibt es nicht. Bitte prüfe die 12 Zeichen – oder frag deine Stationsleitung nach einem neuen Code.");
    }
    if (code == QLatin1String("LOGIN_CODE_EXPIRED")) {
        return QStringLiteral("Dieser Code ist abgelaufen. Bitte frag deine Stationsleitung nach einem neuen.");
    }
    if (code == QLatin1String("LOGIN_CODE_REVOKED")) {
        return QStringLiteral("Dieser Code wurde widerrufen oder durch einen neuen ersetzt – er gilt nicht mehr. Bitte frag deine Stationsleitung nach dem aktuellen Code.");
    }
    if (code == QLatin1String("LOGIN_CODE_USED")) {
        return QStringLiteral("Dieser Code wurde schon verwendet – jeder Code gilt nur einmal. Melde dich mit deinem Konto an oder frag nach einem neuen Code.");
    }
    if (code == QLatin1String("EMAIL_TAKEN")) {
        return QStringLiteral("Diese E-Mail-Adresse gehört schon zu einem Konto. Melde dich damit an und tritt mit dem Stations-Code bei – oder lass das Feld leer.");
    }
    return api->message();
}

const ControllerProvider<LoginCodeInviteController> loginCodeInviteProvider(QStringLiteral("loginCodeInvite"));
