// Apart from test_support.cpp: only the tests that call it link core_auth.
#include "core/auth/session_providers.h"
#include "support/settle.h"

namespace testing_support {

bool settle(ProviderScope &scope, int timeoutMs)
{
    // The client the scope's repositories use: a test's own or the run's.
    const std::shared_ptr<ApiClient> client = scope.read(apiClientProvider);
    return settle(client ? client->httpClient().get() : nullptr, timeoutMs);
}

} // namespace testing_support
