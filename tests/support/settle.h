#pragma once

// The wait of a test that checks that something did NOT happen: it cannot
// wait for the thing itself, so it waits until the program has finished
// what it started. settle() runs the events posted by now (zero-time timers,
// queued calls, deferred deletes) until a few rounds pass without a request
// of the HTTP client under way; after it, the loopback server's log holds
// every request the program had sent, and a screen shows what it decided.

class ProviderScope;
class HttpClient;

namespace testing_support {

// Without an HTTP client only the events are run. False when a request is
// still under way after timeoutMs.
[[nodiscard]] bool settle(const HttpClient *http = nullptr, int timeoutMs = 5000);
// With the HTTP client of the scope's API client (settle_scope.cpp: for tests that link core_auth).
[[nodiscard]] bool settle(ProviderScope &scope, int timeoutMs = 5000);

} // namespace testing_support
