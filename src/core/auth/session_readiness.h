#pragma once

// Which account's session the sign-in state has confirmed. Until the
// account that just became active is confirmed, its client lets only the
// request that confirms it (GET /me) through; every other request fails at
// once with ACCOUNT_CHANGED, which screens answer by reloading quietly.
//
//   scope.controller(sessionReadinessProvider).set(accountId);   // after GET /me succeeded
//   const bool open = scope.read(sessionReadinessProvider).allows(accountId);

#include "core/api/api_client.h"
#include "core/state/provider.h"

#include <QString>

#include <memory>
#include <optional>

class SessionTokens;

struct SessionReadiness {
    // False until the sign-in state has published for the first time.
    bool published = false;
    std::optional<QString> readyAccountId;

    // Everything is allowed before the first publication.
    [[nodiscard]] bool allows(const QString &accountId) const { return !published || readyAccountId == accountId; }

    friend bool operator==(const SessionReadiness &, const SessionReadiness &) = default;
};

class SessionReadinessController final : public Controller<SessionReadiness> {
public:
    SessionReadiness build(Ref &ref) override;
    // Publishing the id that is already published changes nothing and tells nobody.
    void set(std::optional<QString> accountId);
};

extern const ControllerProvider<SessionReadinessController> sessionReadinessProvider;

// The account-change gate of the active account's client: none when no
// account is active or its session is confirmed. Otherwise a request passes
// only while the holder holds no tokens, or when it is GET "/me".
[[nodiscard]] ApiClient::SendGate accountChangeGate(const SessionReadiness &readiness,
                                                    const std::optional<QString> &activeAccountId,
                                                    std::shared_ptr<SessionTokens> tokens);
