#pragma once

// The loopback server, scope and window of the time-off widget tests: the
// session follows testSessionProvider (a member at first), and the own lists
// that a time-off write reloads are answered, so only the routes under test
// need a reply.
//
//   TimeOffTestEnv::prepareLook();                   // once, in initTestCase
//   m_env = std::make_unique<TimeOffTestEnv>(clock);
//   m_env->server().on("POST", …, Reply::json(…));

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/activity_models.h"
#include "core/models/plan_change_models.h"
#include "core/platform/platform_registry.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/snack_bar.h"

#include "support/fake_platform.h"
#include "support/http_test_server.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "time_off_samples.h"

#include <QVBoxLayout>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

class TimeOffTestEnv final {
public:
    explicit TimeOffTestEnv(ProgramClock clock = {})
        : m_server(std::make_unique<HttpTestServer>()),
          m_env(std::make_unique<testing_support::TestScope>(testing_support::TestScopeOptions{std::move(clock)})),
          m_registry(std::make_unique<PlatformRegistry>())
    {
        using Reply = HttpTestServer::Reply;
        ProviderScope &s = scope();
        m_registry->add<HomeWidgetAdapter>(std::make_shared<testing_support::FakeHomeWidgetAdapter>());
        s.overrideWithValue(platformRegistryProvider, m_registry.get());
        s.overrideWithValue(apiClientProvider,
                            std::make_shared<ApiClient>(m_server->url(QStringLiteral("/api")), makeHttpClient()));
        s.overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testing_support::testSessionProvider); });
        setViewer(time_off_samples::Role::Member);
        m_server->on("GET", QStringLiteral("/api/me/time-off-requests"), Reply::json(Json::array()));
        m_server->on("GET", QStringLiteral("/api/me/time-off-approvals"), Reply::json(PendingApprovalsDto{}.toJson()));
        m_server->on("GET", QStringLiteral("/api/me/shifts"), Reply::json(Json::array()));
        m_server->on("GET", QStringLiteral("/api/me/plan-changes"), Reply::json(PlanChanges{}.toJson()));
        m_server->on("GET", QStringLiteral("/api/me/activity"), Reply::json(ActivityPage{}.toJson()));
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 800);
        new QVBoxLayout(m_window.get());
        m_window->show();
    }

    ~TimeOffTestEnv()
    {
        m_window.reset();
        m_env.reset();
        m_server.reset();
        m_registry.reset();
    }

    // The program's theme, and messages that stay until replaced.
    static void prepareLook()
    {
        loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
        SnackBar::setDisplayTime(std::chrono::milliseconds(60000));
    }

    [[nodiscard]] HttpTestServer &server() { return *m_server; }
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    [[nodiscard]] QWidget *window() { return m_window.get(); }
    void setViewer(time_off_samples::Role role)
    {
        scope().controller(testing_support::testSessionProvider).set(time_off_samples::session(role));
    }
    // The text of the window's snack bar; empty without one.
    [[nodiscard]] QString snackText() const
    {
        SnackBar *bar = SnackBar::current(m_window.get());
        return bar ? bar->text() : QString();
    }
    // The paths of the POST requests so far, in order.
    [[nodiscard]] QStringList posts() const
    {
        QStringList paths;
        for (const auto &request : m_server->requests()) {
            if (request.method == "POST")
                paths.append(request.path);
        }
        return paths;
    }

private:
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
    std::unique_ptr<PlatformRegistry> m_registry;
    std::unique_ptr<QWidget> m_window;
};
