/*
 * Runs the session layer in a scope against a local HTTP server and checks which organisation,
 * station and rights result. init() builds both anew for each test; the routes answer from
 * m_memberships and m_stations at the time of the request. A test therefore sets m_stations first
 * and then calls signIn(), which stores the memberships, logs in through the auth controller and
 * waits for the status Authenticated. Results are read back through the providers and the stored
 * preference keys. The month cursors take the date from m_now, while canSeePlanHistory is checked
 * as a plain function on hand-built sessions.
 */
#include "core/session/app_resume_tick.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"

#include "core/auth/auth_controller.h"
#include "core/settings/preference_keys.h"

#include "core/api/task_runner.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"

#include <QGuiApplication>
#include <QTest>

namespace session_controller_test {

using testing_support::TestScope;
using Reply = HttpTestServer::Reply;

namespace {

Json userJson(qint64 id)
{
    return Json{{"id", id}, {"email", toStd(QStringLiteral("user%1@lk.at").arg(id))}, {"firstName", "Anna"},
                {"lastName", "Berger"}, {"displayName", "Anna Berger"}, {"createdAt", "2025-01-01T00:00:00Z"}};
}

// Role and status are the words of the server's JSON, such as "ORG_ADMIN" and "PENDING". Without
// the last argument the member has no role at any station.
Json membership(qint64 orgId, const char *role, const char *status, Json stations = Json::array())
{
    return Json{{"organizationId", orgId}, {"organizationName", toStd(QStringLiteral("Org %1").arg(orgId))},
                {"role", role}, {"status", status}, {"stations", std::move(stations)}};
}

// An entry of a membership's station list. Its keys are stationId and stationName, unlike the
// plain id and name in stationJson().
Json stationRole(qint64 id, const char *role)
{
    return Json{{"stationId", id}, {"stationName", toStd(QStringLiteral("Station %1").arg(id))}, {"role", role}};
}

// An entry of the organisation's station list. It carries no role, so a role for such a station
// can only come from the membership.
Json stationJson(qint64 id, qint64 orgId)
{
    return Json{{"id", id}, {"organizationId", orgId}, {"name", toStd(QStringLiteral("Station %1").arg(id))}};
}

// A session of user 1 in organisation 3, whose membership lists these stations.
Session sessionWith(OrgRole role, MembershipStatus status, QList<StationRoleRef> stations, std::optional<StationChoice> current)
{
    // The current station is not checked against the list. That allows a session whose selected
    // station the membership lacks, or lists with another role.
    MeOrganization organization;
    organization.organizationId = 3;
    organization.role = role;
    organization.status = status;
    organization.stations = std::move(stations);
    UserDto user;
    user.id = 1;
    return Session{user, organization, std::move(current)};
}

} // namespace

// Qt Test runs the private slots as tests in the order of their declaration. init() and cleanup()
// frame each run, and a slot ending in _data supplies the rows of its namesake.
class SessionControllerTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void staleOrganizationFallsBackToTheFirst();
    void selectingAnOrganization();
    void stationFallsBackToTheFirstWithARole();
    void loadedStationListOffersEveryStation();
    void pendingMembershipGivesNoRights();
    void selectionIsKeptPerAccount();
    void monthCursorArithmetic();
    void monthCursorFollowsTheAccount();
    void resumesRaiseTheTick();
    void canSeePlanHistory_data();
    void canSeePlanHistory();

private:
    // Signs user `id` in with these memberships; stations answers the list.
    void signIn(qint64 id, Json organizations);
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    // Looked up on each call instead of being kept, so that after an invalidation or a change of
    // account a test works on the controller the scope then holds.
    [[nodiscard]] SessionController &selection() { return scope().controller(sessionControllerProvider); }
    [[nodiscard]] std::optional<Session> session() { return scope().read(sessionProvider); }

    // Declared before m_env: members are destroyed in reverse order, so the scope goes before the
    // server, as in cleanup().
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    QDateTime m_now{QDate(2026, 1, 31), QTime(23, 59)};
    // Answered for whichever organisation is asked for; the route does not look at the id in the
    // path.
    Json m_stations = Json::array();
    // Keyed by user id. A user without an entry gets an empty list of organisations.
    QHash<qint64, Json> m_memberships;
};

void SessionControllerTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    // Set again although the member has an initialiser: one object serves all the tests, and
    // monthCursorArithmetic() moves the clock.
    m_now = QDateTime(QDate(2026, 1, 31), QTime(23, 59));
    testing_support::TestScopeOptions options;
    // Reads m_now at each call, so assigning the field takes effect without building a new scope.
    options.clock = [this] { return m_now; };
    m_env = std::make_unique<TestScope>(options);
    // The sign-in address comes from this preference, so it has to be stored before a test signs
    // in. It ends in /api, which the routes below spell out.
    m_env->preferences()->setString(PreferenceKeys::serverBaseUrl(), m_server->url("/api"));
    m_stations = Json::array();
    m_memberships.clear();
    m_server->on("POST", "/api/auth/login", [](const HttpTestServer::Request &request) {
        const qint64 id = request.json()["email"] == "user1@lk.at" ? 1 : 2;
        return Reply::json(Json{{"accessToken", toStd(QStringLiteral("tok-%1").arg(id))}, {"expiresAt", "2099-01-01T00:00:00Z"},
                                {"refreshToken", "r"}, {"user", userJson(id)}});
    });
    m_server->on("GET", "/api/me", [this](const HttpTestServer::Request &request) {
        const qint64 id = request.header("Authorization") == "Bearer tok-1" ? 1 : 2;
        return Reply::json(Json{{"user", userJson(id)}, {"organizations", m_memberships.value(id, Json::array())}});
    });
    m_server->on("GET", "/api/organizations/:id/stations", [this](const HttpTestServer::Request &) { return Reply::json(m_stations); });
    m_server->on("POST", "/api/auth/logout", Reply::empty(204));
}

void SessionControllerTest::cleanup()
{
    // The scope goes first, while the server it was pointed at still exists.
    m_env.reset();
    m_server.reset();
}

void SessionControllerTest::signIn(qint64 id, Json organizations)
{
    // Must precede the login, because /api/me answers from this hash. Signing in the same id again
    // replaces its memberships.
    m_memberships.insert(id, std::move(organizations));
    auto &auth = scope().controller(authControllerProvider);
    const auto outcome = task_runner::run(auth.login(QStringLiteral("user%1@lk.at").arg(id), QStringLiteral("pw")));
    QVERIFY2(outcome.ok(), qPrintable(describeError(outcome.error)));
    // Keeps the event loop running until the status has changed, so that callers can read the
    // session right afterwards.
    QTRY_VERIFY(scope().read(authControllerProvider).status == AuthStatus::Authenticated);
}

void SessionControllerTest::staleOrganizationFallsBackToTheFirst()
{
    signIn(1, Json::array({membership(3, "MEMBER", "ACTIVE"), membership(9, "MEMBER", "ACTIVE")}));
    const auto accountId = scope().read(activeAccountIdProvider);
    // Organisation 7 is in neither membership. It is written past the controller, which has to be
    // invalidated to read the store again.
    m_env->preferences()->setInt(PreferenceKeys::selectedOrganizationIdFor(accountId), 7);
    scope().invalidate(sessionControllerProvider);
    // The controller keeps the raw choice, 7. Only currentOrganizationProvider resolves it against
    // the memberships and arrives at 3, the first one.
    QCOMPARE(selection().state().organizationId, std::optional<qint64>(7));
    QCOMPARE(scope().read(currentOrganizationProvider)->organizationId, qint64(3));
    // The fall-back does not rewrite what is stored.
    QCOMPARE(m_env->preferences()->getInt(PreferenceKeys::selectedOrganizationIdFor(accountId)), std::optional<qint64>(7));
}

void SessionControllerTest::selectingAnOrganization()
{
    signIn(1, Json::array({membership(3, "MEMBER", "ACTIVE", Json::array({stationRole(1, "EMPLOYEE"), stationRole(2, "EMPLOYEE")})),
                           membership(9, "MEMBER", "ACTIVE", Json::array({stationRole(5, "EMPLOYEE")}))}));
    const auto accountId = scope().read(activeAccountIdProvider);
    const QString orgKey = PreferenceKeys::selectedOrganizationIdFor(accountId);
    const QString stationKey = PreferenceKeys::selectedStationIdFor(accountId);
    selection().selectOrganization(3);
    selection().selectStation(2);
    QCOMPARE(scope().read(currentStationProvider)->id, qint64(2));

    selection().selectOrganization(3); // the same: the station stays
    QCOMPARE(selection().state().stationId, std::optional<qint64>(2));
    QCOMPARE(m_env->preferences()->getInt(stationKey), std::optional<qint64>(2));

    // A real change drops the station, since station 2 belongs to organisation 3. Its key is
    // removed, not overwritten with a blank value.
    selection().selectOrganization(9);
    QCOMPARE(selection().state(), (SessionSelection{9, std::nullopt}));
    QCOMPARE(m_env->preferences()->getInt(orgKey), std::optional<qint64>(9));
    QVERIFY(!m_env->preferences()->containsKey(stationKey));
    // With nothing chosen, the first station with a role applies. Station 5 can only come from the
    // membership, as m_stations is empty here.
    QTRY_COMPARE(scope().read(currentStationProvider)->id, qint64(5));

    selection().clear();
    QCOMPARE(selection().state(), SessionSelection{});
    QVERIFY(!m_env->preferences()->containsKey(orgKey));
}

void SessionControllerTest::stationFallsBackToTheFirstWithARole()
{
    // The list request fails: the choices come from the membership.
    m_server->on("GET", "/api/organizations/:id/stations", Reply::json(500, Json{{"code", "INTERNAL"}}));
    signIn(1, Json::array({membership(3, "MEMBER", "ACTIVE", Json::array({stationRole(1, "EMPLOYEE"), stationRole(2, "STATION_ADMIN")}))}));
    // Wait for the failure before reading the session, so that the choices are those after the
    // error and not those during loading.
    QTRY_VERIFY(scope().read(organizationStationsProvider).hasError());
    const auto current = session();
    QVERIFY(current);
    // Station 1 comes first, with the role EMPLOYEE. The admin role at station 2 still opens the
    // administration, but gives no right over the selected station.
    QCOMPARE(current->station->id, qint64(1));
    QVERIFY(!current->canAdministerStation());
    QVERIFY(current->isStationAdminAnywhere());
    QVERIFY(current->canAccessAdministration());
    QVERIFY(!current->isOrgAdmin());
    // 1 is the signed-in user's own id, 8 is somebody else's.
    QVERIFY(current->canEditRow(1));
    QVERIFY(!current->canEditRow(8));
}

void SessionControllerTest::loadedStationListOffersEveryStation()
{
    // Station 4 comes first on purpose: the membership has no role there, and the order is not
    // that of the ids.
    m_stations = Json::array({stationJson(4, 3), stationJson(1, 3), stationJson(2, 3)});
    signIn(1, Json::array({membership(3, "MEMBER", "ACTIVE", Json::array({stationRole(1, "EMPLOYEE"), stationRole(2, "STATION_ADMIN")}))}));
    QTRY_VERIFY(scope().read(organizationStationsProvider).hasData());
    const QList<StationChoice> choices = scope().read(availableStationsProvider);
    QCOMPARE(choices.size(), 3);
    // The choices keep the order of the server's list, 4, 1, 2, and take their roles from the
    // membership. Station 4 has none.
    QCOMPARE(choices[0], (StationChoice{4, QStringLiteral("Station 4"), std::nullopt}));
    QCOMPARE(choices[1].role, std::optional<StationRole>(StationRole::Employee));
    QCOMPARE(choices[2].role, std::optional<StationRole>(StationRole::StationAdmin));
    // The fall-back passes over station 4, although it is first, because it has no role.
    QCOMPARE(scope().read(currentStationProvider)->id, qint64(1));
    QCOMPARE(m_server->count("GET", "/api/organizations/:id/stations"), 1);

    selection().selectStation(4); // no role there: only an organisation admin may administer it
    QVERIFY(!session()->canAdministerStation());
    selection().selectStation(2);
    QVERIFY(session()->canAdministerStation());
    // Choosing a station changes no organisation id: the list is not fetched again.
    QCOMPARE(m_server->count("GET", "/api/organizations/:id/stations"), 1);
}

void SessionControllerTest::pendingMembershipGivesNoRights()
{
    // Both roles are the highest ones, so only the status PENDING can take the rights away.
    signIn(1, Json::array({membership(3, "ORG_ADMIN", "PENDING", Json::array({stationRole(1, "STATION_ADMIN")}))}));
    const auto current = session();
    // There is a session, since the user is signed in, but it holds neither organisation nor
    // station. What remains is the right to the user's own row.
    QVERIFY(current);
    QVERIFY(!current->organization);
    QVERIFY(!current->station);
    QVERIFY(scope().read(availableStationsProvider).isEmpty());
    QVERIFY(!current->isOrgAdmin());
    QVERIFY(!current->isStationAdminAnywhere());
    QVERIFY(!current->canAccessAdministration());
    QVERIFY(!current->canAdministerStation());
    QVERIFY(current->canEditRow(1));
    QVERIFY(!current->canEditRow(2));
}

void SessionControllerTest::selectionIsKeptPerAccount()
{
    // Without an account the legacy keys hold the selection.
    selection().selectOrganization(5);
    // The key is spelled out here instead of taken from PreferenceKeys, so a renamed key, which
    // would lose stored choices, fails the test.
    QCOMPARE(m_env->preferences()->getInt(QStringLiteral("session.organizationId")), std::optional<qint64>(5));
    selection().selectStation(6);
    QCOMPARE(m_env->preferences()->getInt(QStringLiteral("session.stationId")), std::optional<qint64>(6));

    // Both accounts get the same list, so a different selection can only come from the account.
    const Json twoOrgs = Json::array({membership(3, "MEMBER", "ACTIVE"), membership(9, "ORG_ADMIN", "ACTIVE")});
    signIn(1, twoOrgs);
    const auto first = scope().read(activeAccountIdProvider);
    QVERIFY(first);
    selection().selectOrganization(9);
    QVERIFY(session()->isOrgAdmin());

    // Has to come before the second sign-in. The first account stays known, which the switch back
    // further down relies on.
    QVERIFY(task_runner::run(scope().controller(authControllerProvider).addAccount()).ok());
    signIn(2, twoOrgs);
    const auto second = scope().read(activeAccountIdProvider);
    QVERIFY(second && second != first);
    // Nothing is stored for the second account: neither the 9 of the first nor the 5 under the
    // legacy key carries over, and the first organisation applies.
    QCOMPARE(selection().state().organizationId, std::nullopt);
    QCOMPARE(scope().read(currentOrganizationProvider)->organizationId, qint64(3));

    QVERIFY(task_runner::run(scope().controller(authControllerProvider).switchAccount(*first)).ok());
    QTRY_COMPARE(scope().read(activeAccountIdProvider), first);
    QCOMPARE(selection().state().organizationId, std::optional<qint64>(9));
}

void SessionControllerTest::monthCursorArithmetic()
{
    auto &cursor = scope().controller(planMonthProvider);
    QCOMPARE(scope().read(planMonthProvider), YearMonth(2026, 1)); // 31 January 23:59
    // Steps across the turn of the year in both directions: December 2025 to January 2026 and
    // back. next() and previous() move the cursor and return the new month.
    cursor.set(YearMonth(2025, 12));
    QCOMPARE(cursor.next(), YearMonth(2026, 1));
    QCOMPARE(cursor.previous(), YearMonth(2025, 12));
    cursor.set(YearMonth(2026, 1));
    QCOMPARE(cursor.previous(), YearMonth(2025, 12));
    // The first minute of March. showToday() asks the clock again instead of using the month the
    // cursor began with.
    m_now = QDateTime(QDate(2026, 3, 1), QTime(0, 0));
    QCOMPARE(cursor.showToday(), YearMonth(2026, 3));
    QCOMPARE(scope().read(planMonthProvider), YearMonth(2026, 3));

    // A cursor built with a month starts there, whatever the clock says; it stands at March 2026
    // by now.
    ControllerProvider<MonthCursor> fixed(QStringLiteral("fixedMonth"), ProviderBase::Lifetime::KeepAlive,
                                          [] { return std::make_unique<MonthCursor>(YearMonth(2024, 2)); });
    QCOMPARE(scope().read(fixed), YearMonth(2024, 2));
}

void SessionControllerTest::monthCursorFollowsTheAccount()
{
    signIn(1, Json::array());
    const auto first = scope().read(activeAccountIdProvider);
    // Two different months, neither of them the current one, show that each cursor goes back to
    // January 2026 under the other account.
    scope().controller(planMonthProvider).set(YearMonth(2025, 6));
    scope().controller(myShiftsMonthProvider).set(YearMonth(2025, 7));
    QVERIFY(task_runner::run(scope().controller(authControllerProvider).addAccount()).ok());
    signIn(2, Json::array());
    QVERIFY(scope().read(activeAccountIdProvider) != first);
    QCOMPARE(scope().read(planMonthProvider), YearMonth(2026, 1));
    QCOMPARE(scope().read(myShiftsMonthProvider), YearMonth(2026, 1));
}

void SessionControllerTest::resumesRaiseTheTick()
{
    int rebuilds = 0;
    // Watching the tick makes this provider depend on it, so the counter shows how often a resume
    // reaches a dependent.
    Provider<int> watcher(QStringLiteral("tickWatcher"), [&rebuilds](Ref &ref) {
        ++rebuilds;
        return ref.watch(appResumeTickProvider);
    });
    const auto subscription = scope().listen(watcher, [](int) {});
    QCOMPARE(scope().read(appResumeTickProvider), 0);
    QCOMPARE(rebuilds, 1);
    auto *app = qGuiApp;
    Q_EMIT app->applicationStateChanged(Qt::ApplicationActive); // already active: no return
    QCOMPARE(scope().read(appResumeTickProvider), 0);
    // Only the step from another state back to active counts, so two rounds of leaving and
    // returning raise the tick from 0 to 2.
    for (int i = 0; i < 2; ++i) {
        Q_EMIT app->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT app->applicationStateChanged(Qt::ApplicationActive);
    }
    QCOMPARE(scope().read(appResumeTickProvider), 2);
    QCOMPARE(scope().read(watcher), 2);
    // One build at the start and one for each of the two ticks.
    QCOMPARE(rebuilds, 3);
}

void SessionControllerTest::canSeePlanHistory_data()
{
    QTest::addColumn<std::optional<Session>>("session");
    QTest::addColumn<qint64>("stationId");
    QTest::addColumn<bool>("allowed");
    const QList<StationRoleRef> leadOf3{{3, QStringLiteral("Station 3"), StationRole::StationAdmin},
                                        {5, QStringLiteral("Station 5"), StationRole::Employee}};
    const StationChoice current5{5, QStringLiteral("Station 5"), StationRole::Employee};
    const auto member = [&](std::optional<StationChoice> current) {
        return std::optional<Session>(sessionWith(OrgRole::Member, MembershipStatus::Active, leadOf3, std::move(current)));
    };
    QTest::newRow("no session") << std::optional<Session>() << qint64(3) << false;
    QTest::newRow("lead of another station than the selected one") << member(current5) << qint64(3) << true;
    QTest::newRow("member of the selected station") << member(current5) << qint64(5) << false;
    // The membership makes the user lead of station 3, but the selected station's entry says
    // employee, and that one decides.
    QTest::newRow("the selected station's role wins over the membership")
        << member(StationChoice{3, QStringLiteral("Station 3"), StationRole::Employee}) << qint64(3) << false;
    QTest::newRow("selected station led, without a membership entry")
        << member(StationChoice{8, QStringLiteral("Station 8"), StationRole::StationAdmin}) << qint64(8) << true;
    QTest::newRow("a station the membership does not list") << member(current5) << qint64(9) << false;
    QTest::newRow("organisation administrator") << std::optional<Session>(sessionWith(OrgRole::OrgAdmin, MembershipStatus::Active, {}, std::nullopt))
                                                << qint64(9) << true;
    // Differs from the row above only in the status, which turns the result round.
    QTest::newRow("pending organisation administrator")
        << std::optional<Session>(sessionWith(OrgRole::OrgAdmin, MembershipStatus::Pending, {}, std::nullopt)) << qint64(9)
        << false;
}

void SessionControllerTest::canSeePlanHistory()
{
    QFETCH(std::optional<Session>, session);
    QFETCH(qint64, stationId);
    QFETCH(bool, allowed);
    // The leading :: is needed: inside the class the plain name means this slot, not the function
    // under test.
    QCOMPARE(::canSeePlanHistory(session, stationId), allowed);
}

// Needs a main with a GUI application, because resumesRaiseTheTick() uses qGuiApp.
VELMORANTHIX_TEST_MAIN(SessionControllerTest)

} // namespace session_controller_test
#include "session_controller_test.moc"
