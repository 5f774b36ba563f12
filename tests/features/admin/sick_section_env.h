#pragma once

// The loopback server, scope and window of the sick-report section tests:
// a station lead of station 7 signed in, the program's look, and messages
// that stay until replaced.
//
//   SickSectionEnv::prepareLook();        // once, in initTestCase
//   m_env = std::make_unique<SickSectionEnv>();
//   m_env->server().on("GET", u"/api/stations/7/contacts"_s, Reply::json(...));

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/snack_bar.h"

#include "support/http_test_server.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "../sick/sick_samples.h"

#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <memory>

class SickSectionEnv final {
public:
    SickSectionEnv() : m_server(std::make_unique<HttpTestServer>()), m_env(std::make_unique<testing_support::TestScope>())
    {
        ProviderScope &s = scope();
        s.overrideWithValue(apiClientProvider,
                            std::make_shared<ApiClient>(m_server->url(QStringLiteral("/api")), makeHttpClient()));
        s.overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testing_support::testSessionProvider); });
        s.controller(testing_support::testSessionProvider)
            .set(sick_samples::session({.role = sick_samples::Role::StationAdmin}));
        m_window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_window->show();
    }
    ~SickSectionEnv()
    {
        m_window.reset();
        m_env.reset();
        m_server.reset();
    }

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
    // Puts the section into the window at that size and shows it.
    template<typename W>
    W *show(W *widget, QSize size)
    {
        m_window->resize(size);
        m_window->layout()->addWidget(widget);
        widget->show();
        return widget;
    }
    // The short message shown now; empty without one.
    [[nodiscard]] QString snackText() const
    {
        SnackBar *bar = SnackBar::current(m_window.get());
        return bar ? bar->text() : QString();
    }

private:
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
};
