#pragma once

// A provider scope with the overrides every test of the client needs:
// secure storage in memory, preferences in a temporary folder, and short
// retry delays (1 ms, 2 ms) with the program's retry policy.
//
//   testing_support::TestScope env;
//   env.secureStorage().write(...);                  // before the first use
//   auto &auth = env.scope().controller(authControllerProvider);
//   env.restart();                                   // a new run on the same storage
//
// Header-only: a test that includes it links core_auth (and so core_settings).

#include "core/api/api_exception.h"
#include "core/auth/stored_accounts.h"
#include "core/platform/secure_storage.h"
#include "core/settings/preferences_store.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"

#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <memory>

namespace testing_support {

struct TestScopeOptions {
    // The program clock. Hook for the fixed, steppable test clock: pass its
    // function here; empty keeps the system clock.
    ProgramClock clock;
};

class TestScope final {
public:
    explicit TestScope(TestScopeOptions options = {})
        : m_options(std::move(options)), m_secure(std::make_shared<InMemorySecureStorage>())
    {
        m_preferencesPath = QDir(m_dir.path()).filePath(QStringLiteral("preferences.ini"));
        restart();
    }

    [[nodiscard]] ProviderScope &scope() { return *m_scope; }
    [[nodiscard]] InMemorySecureStorage &secureStorage() { return *m_secure; }
    [[nodiscard]] const std::shared_ptr<PreferencesStore> &preferences() { return m_preferences; }
    [[nodiscard]] const QString &preferencesPath() const { return m_preferencesPath; }

    // Ends the run and starts a new one on the same secure storage and the
    // same preferences file (opened anew, so only what was written survives).
    void restart()
    {
        m_scope.reset();
        m_preferences.reset();
        m_preferences = PreferencesStore::openAt(m_preferencesPath);
        m_scope = std::make_unique<ProviderScope>();
        m_scope->overrideWithValue(secureStorageProvider, std::shared_ptr<SecureStorage>(m_secure));
        m_scope->overrideWithValue(sharedPreferencesProvider, m_preferences);
        if (m_options.clock)
            m_scope->overrideWithValue(clockProvider, m_options.clock);
        m_scope->setRetryPolicy(apiRetryPolicy);
        m_scope->setRetryDelays({std::chrono::milliseconds(1), std::chrono::milliseconds(2)});
    }

private:
    TestScopeOptions m_options;
    QTemporaryDir m_dir;
    QString m_preferencesPath;
    std::shared_ptr<InMemorySecureStorage> m_secure;
    std::shared_ptr<PreferencesStore> m_preferences;
    std::unique_ptr<ProviderScope> m_scope;
};

} // namespace testing_support
