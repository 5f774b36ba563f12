/*
 * Builds an application scope whose API client talks to a local HTTP server, so tests run
 * providers and widgets against canned replies. A test calls setRole before it creates widgets or
 * loads plans, registers replies with servePlan or on the server itself, and keeps a plan loaded
 * through holdPlan. Afterwards count and bodies read the recorded requests back, while
 * overlayContent and snackText look at what the window shows. Widgets, subscriptions, scope and
 * server depend on one another, so the destructor takes them down in a fixed order.
 */
#pragma once

// The loopback server, scope, session and window that the status flow and
// header tests share: a small fixture plan of station 7 in March 2025, the
// clock on 10 March 2025, and a session whose role the test picks first.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/activity_models.h"
#include "core/models/me_models.h"
#include "core/models/plan_change_models.h"
#include "core/models/plan_models.h"
#include "core/session/session_controller.h"
#include "core/shell/shell_session.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/skeletons.h"
#include "core/widgets/snack_bar.h"
#include "features/plan/plan_controller.h"
#include "support/http_test_server.h"
#include "support/roster_fixture.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QTest>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <memory>

namespace plan_flow {

using Reply = HttpTestServer::Reply;

enum class Role { Member, StationAdmin, OrgAdmin };

inline const PlanKey kKey(kRosterFixtureStation, YearMonth(2025, 3));
inline constexpr qint64 kMe = kRosterFixtureFirstUser;

// Four people, no groups and no pool people; two calls with different statuses give the plan
// before and after a status move.
inline MonthPlanPtr smallPlan(PlanStatus status = PlanStatus::Writing, bool staffing = true)
{
    return rosterFixturePlan({.people = 4, .groups = 0, .poolPeople = 0, .staffing = staffing, .status = status});
}

// The plan with its summary counting that many violations.
inline MonthPlanPtr withViolations(const MonthPlanPtr &plan, qint64 violations)
{
    ValidationSummaryDto summary = plan->validation().summary();
    // Only this count changes. The findings, both summaries lists and the version are carried
    // over, so the total need not match the findings.
    summary.violations = violations;
    const ValidationDto &v = plan->validation();
    return std::make_shared<const MonthPlanDto>(plan->copyWith(
        ValidationDto(summary, v.findings(), v.employeeSummaries(), v.daySummaries()), plan->version()));
}

// The content of the open overlay of that name in root's window, or null.
inline QWidget *overlayContent(QWidget *root, const QString &name)
{
    for (ModalOverlay *overlay : ModalOverlay::openOverlays(root)) {
        // Skipping finished overlays makes a closed dialog count as gone even while it is still
        // listed.
        if (!overlay->isFinished() && overlay->content() && overlay->content()->objectName() == name)
            return overlay->content();
    }
    return nullptr;
}

class Fixture {
public:
    static void initTheme()
    {
        loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
        ReducedMotion::setRequested(true);
        // One minute, so a message is still up when a slow test gets to snackText.
        SnackBar::setDisplayTime(std::chrono::milliseconds(60000));
    }

    Fixture()
        : server(std::make_unique<HttpTestServer>()),
          env(std::make_unique<testing_support::TestScope>(testing_support::TestScopeOptions{
              .clock = [] { return QDateTime(QDate(2025, 3, 10), QTime(9, 0)); }}))
    {
        scope().overrideWithValue(apiClientProvider,
                                  std::make_shared<ApiClient>(server->url(QStringLiteral("/api")), makeHttpClient()));
        // Empty answers for the side requests of the widgets; a test that needs content registers
        // its own route, as the reload test does for the plan list.
        server->on("GET", QStringLiteral("/api/me/activity"), Reply::json(ActivityPage{}.toJson()));
        server->on("GET", QStringLiteral("/api/plans/:id/history"), Reply::json(Json::array()));
        server->on("GET", QStringLiteral("/api/me/shifts"), Reply::json(Json::array()));
        server->on("GET", QStringLiteral("/api/me/plan-changes"), Reply::json(PlanChanges{}.toJson()));
        server->on("GET", QStringLiteral("/api/stations/:id/plan-changes"), Reply::json(PlanChanges{}.toJson()));
        server->on("GET", QStringLiteral("/api/stations/:id/plans"), Reply::json(Json::array()));
        window = std::make_unique<QWidget>();
        window->resize(1280, 820);
        // Shown at once, because a child's isVisible is true only when its ancestors are shown.
        window->show();
    }

    ~Fixture()
    {
        // Widgets are built on the scope and the subscriptions come from it, so both go before
        // env. The server goes last because the scope's client points at its address.
        window.reset();
        held.clear();
        env.reset();
        server.reset();
    }

    ProviderScope &scope() { return env->scope(); }

    // Before anything reads the session.
    void setRole(Role role, bool stationMember = true, qint64 userId = kMe)
    {
        Session session;
        session.user.id = userId;
        session.user.displayName = QStringLiteral("Anna Huber");
        MeOrganization organization;
        organization.organizationId = 3;
        // The tags are part of the name, so a label that interpreted them as rich text would show
        // something else.
        organization.organizationName = QStringLiteral("Klinikum <b>Nord</b>");
        organization.status = MembershipStatus::Active;
        organization.role = role == Role::OrgAdmin ? OrgRole::OrgAdmin : OrgRole::Member;
        session.organization = organization;
        // Stays empty for a user outside the station. Role::OrgAdmin with stationMember true gives
        // OrgRole::OrgAdmin plus StationRole::Employee; with false, the organisation role stands
        // alone.
        std::optional<StationRole> stationRole;
        if (stationMember)
            stationRole = role == Role::StationAdmin ? StationRole::StationAdmin : StationRole::Employee;
        session.station = StationChoice{kRosterFixtureStation, QStringLiteral("Chirurgie 2"), stationRole};
        scope().overrideWithValue(sessionProvider, std::optional<Session>(session));
        scope().overrideWithValue(currentOrganizationProvider, std::optional<MeOrganization>(organization));
        // Filled from the same values as the session above, so both providers describe one user
        // with one station role.
        ShellSession shell;
        shell.hasUser = true;
        shell.hasSession = true;
        shell.displayName = session.user.displayName;
        shell.organizationId = organization.organizationId;
        shell.station = ShellStationEntry{kRosterFixtureStation, session.station->name, stationRole};
        shell.stations = {*shell.station};
        scope().overrideWithValue(shellSessionProvider, shell);
    }

    // The path comes from key and the body from plan, with no check that they agree: kKey gives
    // /api/stations/7/plans/2025/3. The body is serialised during this call.
    void servePlan(const MonthPlanPtr &plan, const PlanKey &key = kKey)
    {
        server->on("GET",
                   QStringLiteral("/api/stations/%1/plans/%2/%3")
                       .arg(key.stationId)
                       .arg(key.month.year())
                       .arg(key.month.month()),
                   Reply::json(plan->toJson()));
    }

    // Keeps the plan of key loaded, as the plan screen does, and waits for it.
    MonthPlanPtr holdPlan(const PlanKey &key = kKey)
    {
        // Stored in held, the subscription outlives this call and lasts until the destructor. The
        // plan's reply has to be registered before this point.
        held.push_back(std::make_shared<ProviderSubscription>(
            scope().listen(planControllerProvider(key), [](const AsyncValue<MonthPlanPtr> &) {})));
        const bool loaded = testing_support::waitUntil([&] { return scope().read(planControllerProvider(key)).hasData(); });
        // Null when no data arrived within the wait.
        return loaded ? scope().read(planControllerProvider(key)).value() : MonthPlanPtr();
    }

    [[nodiscard]] int count(const QByteArray &method, const QString &path) const
    {
        int n = 0;
        for (const auto &request : server->requests())
            n += request.method == method && request.path == path;
        return n;
    }

    [[nodiscard]] QList<Json> bodies(const QByteArray &method, const QString &path) const
    {
        QList<Json> found;
        for (const auto &request : server->requests()) {
            if (request.method == method && request.path == path)
                found.push_back(request.json());
        }
        return found;
    }

    [[nodiscard]] QString snackText() const
    {
        SnackBar *bar = SnackBar::current(window.get());
        return bar ? bar->text() : QString();
    }

    // Held by pointer so that the destructor can choose the order; plain reverse declaration order
    // would drop held before window.
    std::unique_ptr<HttpTestServer> server;
    std::unique_ptr<testing_support::TestScope> env;
    std::unique_ptr<QWidget> window;
    QList<std::shared_ptr<ProviderSubscription>> held;
};

} // namespace plan_flow
