/*
 * Stores which account the sign-in state has confirmed, and turns that into the check that decides
 * whether a request of the active account may be sent.
 */
#include "core/auth/session_readiness.h"

#include "core/auth/session_tokens.h"

SessionReadiness SessionReadinessController::build(Ref &)
{
    return {};
}

void SessionReadinessController::set(std::optional<QString> accountId)
{
    const SessionReadiness &current = state();
    // published is tested as well, because a first set(nullopt) matches the default id and must
    // still switch published to true, which ends the phase where allows accepts every account.
    if (current.published && current.readyAccountId == accountId)
        return;
    setState(SessionReadiness{true, std::move(accountId)});
}

ApiClient::SendGate accountChangeGate(const SessionReadiness &readiness, const std::optional<QString> &activeAccountId,
                                      std::shared_ptr<SessionTokens> tokens)
{
    if (!activeAccountId || readiness.allows(*activeAccountId))
        return {};
    // Asked at the moment of each request: a sign-out meanwhile opens the gate.
    return [tokens = std::move(tokens)](const QString &method, const QString &path) {
        if (!tokens || !tokens->hasTokens())
            return true;
        return method == QLatin1String("GET") && path == QLatin1String("/me");
    };
}

const ControllerProvider<SessionReadinessController> sessionReadinessProvider(QStringLiteral("sessionReadiness"));
