#pragma once

// The loopback server, scope and window of the swap widget tests: the
// session follows swap_samples::testSessionProvider, and the reads that a
// swap write reloads are answered (empty), so only the routes under test
// need a reply.
//
//   SwapTestEnv::prepareLook();          // once, in initTestCase
//   m_env = std::make_unique<SwapTestEnv>();
//   m_env->server().on("POST", u"/api/swaps/42/accept"_s, Reply::json(...));

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/activity_models.h"
#include "core/models/plan_change_models.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/snack_bar.h"

#include "support/http_test_server.h"
#include "support/test_scope.h"
#include "swap_samples.h"

#include <QVBoxLayout>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>

class SwapTestEnv final {
public:
    SwapTestEnv() : m_server(std::make_unique<HttpTestServer>()), m_env(std::make_unique<testing_support::TestScope>())
    {
        using Reply = HttpTestServer::Reply;
        ProviderScope &s = scope();
        s.overrideWithValue(apiClientProvider,
                            std::make_shared<ApiClient>(m_server->url(QStringLiteral("/api")), makeHttpClient()));
        s.overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(swap_samples::testSessionProvider); });
        m_server->on("GET", QStringLiteral("/api/me/swaps"), Reply::json(Json::array()));
        m_server->on("GET", QStringLiteral("/api/stations/:id/swaps"), Reply::json(Json::array()));
        m_server->on("GET", QStringLiteral("/api/me/shifts"), Reply::json(Json::array()));
        m_server->on("GET", QStringLiteral("/api/me/plan-changes"), Reply::json(PlanChanges{}.toJson()));
        m_server->on("GET", QStringLiteral("/api/stations/:id/plan-changes"), Reply::json(PlanChanges{}.toJson()));
        m_server->on("GET", QStringLiteral("/api/me/activity"), Reply::json(ActivityPage{}.toJson()));
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 900);
        new QVBoxLayout(m_window.get());
        m_window->show();
    }
    ~SwapTestEnv()
    {
        m_window.reset();
        m_env.reset();
        m_server.reset();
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
    void setViewer(std::optional<Session> session) { scope().controller(swap_samples::testSessionProvider).set(std::move(session)); }
    // Puts widget into the window's column and shows it.
    template<typename W>
    W *show(W *widget)
    {
        m_window->layout()->addWidget(widget);
        widget->show();
        return widget;
    }

private:
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
};
