/*
 * Hooks a provider scope up to objects that one environment owns, so that a widget under test
 * resolves its API client, session, clock, platform registry and router to them. The constructor
 * installs these overrides before it shows the window, so a widget handed over through place()
 * finds them in force. Its requests reach the server that server() exposes, where a test sets the
 * replies. The two builders at the end supply findings and cover requests as input.
 */
#pragma once

// A window against the loopback server for the sick-report widget tests: the
// API client on the server, a session set by hand, a fixed clock, a router,
// and a home widget that only counts.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/cover_models.h"
#include "core/models/sick_models.h"
#include "core/platform/platform_registry.h"
#include "core/router/app_router.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"

#include "support/fake_platform.h"
#include "support/http_test_server.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "sick_samples.h"

#include <QDateTime>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <optional>

namespace sick_samples {

class SickUiEnv final {
public:
    SickUiEnv(std::optional<Session> session, QDateTime now, QSize size = QSize(900, 760))
    {
        using testing_support::testSessionProvider;
        m_adapter = std::make_shared<testing_support::FakeHomeWidgetAdapter>();
        m_registry.add<HomeWidgetAdapter>(m_adapter);
        ProviderScope &s = scope();
        s.overrideWithValue(platformRegistryProvider, &m_registry);
        s.overrideWithValue(apiClientProvider,
                            std::make_shared<ApiClient>(m_server.url(QStringLiteral("/api")), makeHttpClient()));
        // Watching, rather than reading once, lets a later setSession() reach whatever depends on
        // sessionProvider.
        s.overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
        s.controller(testSessionProvider).set(std::move(session));
        s.overrideWithValue(clockProvider, ProgramClock([now] { return now; }));
        m_router = std::make_shared<AppRouter>();
        s.overrideWithValue(appRouterProvider, m_router);
        m_window = std::make_unique<QWidget>();
        m_window->resize(size);
        m_layout = new QVBoxLayout(m_window.get());
        m_window->show();
    }
    ~SickUiEnv()
    {
        // The window goes first, while the scope its widgets may use still exists. The scope goes
        // next because it holds a raw pointer to m_registry; left to member order, m_registry
        // would be destroyed before m_env.
        m_window.reset();
        m_env.reset();
    }

    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    [[nodiscard]] HttpTestServer &server() { return m_server; }
    [[nodiscard]] QWidget *window() { return m_window.get(); }
    [[nodiscard]] AppRouter &router() { return *m_router; }
    void setSession(std::optional<Session> session)
    {
        scope().controller(testing_support::testSessionProvider).set(std::move(session));
    }
    // Puts a widget into the window, stretched.
    template<typename W>
    W *place(W *widget)
    {
        // The layout reparents the widget to the window, which then deletes it, so pass a heap
        // object. The window is already visible, and a child added to a visible parent stays
        // hidden until show().
        m_layout->addWidget(widget, 1);
        widget->show();
        return widget;
    }

private:
    HttpTestServer m_server;
    std::unique_ptr<testing_support::TestScope> m_env = std::make_unique<testing_support::TestScope>();
    PlatformRegistry m_registry;
    std::shared_ptr<testing_support::FakeHomeWidgetAdapter> m_adapter;
    std::shared_ptr<AppRouter> m_router;
    std::unique_ptr<QWidget> m_window;
    QVBoxLayout *m_layout = nullptr;
};

// The title doubles as the rule id, so two findings with the same title also share their ruleId.
inline Finding finding(Severity severity, const QString &title)
{
    Finding f;
    f.ruleId = title;
    f.severity = severity;
    f.title = title;
    f.message = title + QStringLiteral(" – Details");
    return f;
}

// Requests built here differ in id and findings alone; a test that needs another date or status
// changes the returned value.
inline CoverRequestDto coverRequest(qint64 id, QList<Finding> findings = {})
{
    CoverRequestDto r;
    r.id = id;
    r.sickReportId = 5;
    r.stationId = kStation;
    r.stationName = QStringLiteral("Chirurgie 2");
    r.date = QDate(2025, 3, 12);
    r.shift.code = QStringLiteral("T");
    r.shift.label = QStringLiteral("Tagdienst");
    r.shift.description = QStringLiteral("Tagdienst 07:00–19:00");
    r.shift.color = QStringLiteral("#1E7FE6");
    r.status = CoverRequestStatus::Pending;
    r.user.id = kMe;
    r.user.displayName = QStringLiteral("Anna Huber");
    UserRef lead;
    lead.id = 9;
    lead.displayName = QStringLiteral("Petra Leitner");
    r.requestedBy = lead;
    r.findings = std::move(findings);
    r.canRespond = true;
    return r;
}

} // namespace sick_samples
