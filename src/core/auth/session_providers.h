#pragma once

// Where the token holders, the active account's client and its sign-in
// repository sit in the provider scope.
//
// apiClientProvider yields a new client exactly when the active account,
// its token holder, its readiness (while an account is active) or the
// server address changes; renewed tokens do not count. Every repository
// watches it and is rebuilt with it.

#include "core/api/api_client.h"
#include "core/auth/auth_repository.h"
#include "core/auth/session_tokens.h"
#include "core/state/provider.h"

#include <memory>

class HttpClient;

[[nodiscard]] std::shared_ptr<AccountSessions> buildAccountSessions(Ref &ref);
[[nodiscard]] std::shared_ptr<SessionTokens> buildSessionTokens(Ref &ref);
[[nodiscard]] std::shared_ptr<ApiClient> buildApiClient(Ref &ref);

// One token holder per stored account for the whole run.
extern const Provider<std::shared_ptr<AccountSessions>> accountSessionsProvider;
// The holder of the active account; without one a holder that never holds tokens.
extern const Provider<std::shared_ptr<SessionTokens>> sessionTokensProvider;
extern const Provider<std::shared_ptr<ApiClient>> apiClientProvider;

extern const Provider<std::shared_ptr<AuthRepository>> authRepositoryProvider;

// A client for one server without token, gate or session reports: token
// renewal, the logout of a removed account, connection tests.
[[nodiscard]] std::shared_ptr<ApiClient> makePlainClient(const QString &baseUrl,
                                                         std::shared_ptr<HttpClient> http);
