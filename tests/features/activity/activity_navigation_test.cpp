/*
 * Checks where an activity item leads: open requests and plan changes are turned into targets, and
 * opening a target moves the session, the plan's month and focus, and the router. Tests that
 * navigate run against a loopback server with stubbed login and profile; signIn() goes first and
 * settles on organisation 3, station 7 and /my-shifts, so that each later move can be seen. The
 * mapping and equality tests work on plain values. The last test makes the session controller fail
 * and checks that month, focus and location stay as they were.
 */
#include "features/activity/activity_navigation.h"

#include "core/api/api_exception.h"
#include "core/api/task_runner.h"
#include "core/auth/auth_controller.h"
#include "core/models/json_utils.h"
#include "core/router/app_router.h"
#include "core/router/route_guards.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "core/settings/preference_keys.h"
#include "features/plan/plan_providers.h"

#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"

#include <QTest>

#include <nlohmann/json.hpp>

namespace activity_navigation_test {

using testing_support::TestScope;
using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;

namespace {

// The texts go through toStd() because the JSON library takes standard strings, not QString.
Json stationRole(qint64 id)
{
    return Json{{"stationId", id}, {"stationName", toStd(u"Station %1"_s.arg(id))}, {"role", "EMPLOYEE"}};
}

// Active unless told otherwise; the pending case is needed for a station the user is linked to but
// may not yet switch to.
Json membership(qint64 orgId, Json stations, const char *status = "ACTIVE")
{
    return Json{{"organizationId", orgId}, {"organizationName", toStd(u"Org %1"_s.arg(orgId))},
                {"role", "MEMBER"}, {"status", status}, {"stations", std::move(stations)}};
}

// Used for the login reply as well as the profile, so both describe the same user.
Json userJson()
{
    return Json{{"id", 4}, {"email", "anna@lk.at"}, {"firstName", "Anna"}, {"lastName", "Huber"},
                {"displayName", "Anna Huber"}, {"createdAt", "2025-01-01T00:00:00Z"}};
}

// A change on 17 April, a month later than the test clock, so a move of the plan's month is
// visible. Without an id the change has no station at all.
PlanChange changeOn(std::optional<qint64> stationId)
{
    PlanChange c;
    c.id = u"c1"_s;
    c.date = QDate(2025, 4, 17);
    c.user = ActivityPerson{20, u"Jonas Maier"_s};
    if (stationId)
        c.station = ActivityStation{*stationId, u"Station"_s};
    return c;
}

} // namespace

// Server and scope are made anew for each test function and data row, so session, month, focus and
// location always start fresh. The small helpers read the current state from the scope on each
// call and keep nothing.
class ActivityNavigationTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void targetsOfOpenRequests_data();
    void targetsOfOpenRequests();
    void targetEquality_data();
    void targetEquality();
    void changeOnAnotherOrganisation();
    void stationOutsideTheOrganisations_data();
    void stationOutsideTheOrganisations();
    void routeTargetTouchesOnlyTheRouter();
    void failingSelectionKeepsMonthAndFocus();

private:
    void signIn();
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    [[nodiscard]] SessionSelection selection() { return scope().read(sessionControllerProvider); }
    [[nodiscard]] QString location() { return scope().read(appRouterProvider)->location(); }
    // Runs the navigator's task to its end and reports the error text if it fails. A test that
    // expects a failure has to run the task itself.
    void open(const ActivityTarget &target)
    {
        const auto outcome = task_runner::run(scope().read(activityNavigatorProvider)->openTarget(target));
        QVERIFY2(outcome.ok(), qPrintable(describeError(outcome.error)));
    }

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
};

void ActivityNavigationTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    testing_support::TestScopeOptions options;
    // Fixes today at 10 March 2025, which makes March the plan's starting month; the tests rely on
    // it to tell a moved month from an untouched one.
    options.clock = [] { return QDateTime(QDate(2025, 3, 10), QTime(9, 0)); };
    m_env = std::make_unique<TestScope>(options);
    // The server address comes from the preferences here, so it has to be stored before anything
    // in the scope makes a request.
    m_env->preferences()->setString(PreferenceKeys::serverBaseUrl(), m_server->url(u"/api"_s));
    // The token expires far in the future, so no test runs into a renewal.
    m_server->on("POST", u"/api/auth/login"_s,
                 Reply::json(Json{{"accessToken", "tok-1"}, {"expiresAt", "2099-01-01T00:00:00Z"},
                                  {"refreshToken", "r"}, {"user", userJson()}}));
    // Organisation 3 with station 7, organisation 5 with station 12; station 30 awaits approval.
    m_server->on("GET", u"/api/me"_s,
                 Reply::json(Json{{"user", userJson()},
                                  {"organizations",
                                   Json::array({membership(3, Json::array({stationRole(7)})),
                                                membership(5, Json::array({stationRole(12)})),
                                                membership(8, Json::array({stationRole(30)}), "PENDING")})}}));
    // The pattern covers each organisation id with an empty list, so the stations in these tests
    // come from the profile alone.
    m_server->on("GET", u"/api/organizations/:id/stations"_s, Reply::json(Json::array()));
}

// The scope goes first, as its providers may still be using the server.
void ActivityNavigationTest::cleanup()
{
    m_env.reset();
    m_server.reset();
}

// Logs in through the real auth controller and brings the session to a known start. The order
// matters: login, then the profile, then the organisation, then the station.
void ActivityNavigationTest::signIn()
{
    auto &auth = scope().controller(authControllerProvider);
    const auto outcome = task_runner::run(auth.login(u"anna@lk.at"_s, u"pw"_s));
    QVERIFY2(outcome.ok(), qPrintable(describeError(outcome.error)));
    // Login state and profile may arrive after the task has finished, so both are waited for; the
    // selection below builds on the memberships in the profile.
    QTRY_VERIFY(scope().read(authControllerProvider).status == AuthStatus::Authenticated);
    QTRY_VERIFY(scope().read(meProvider).has_value());
    auto &session = scope().controller(sessionControllerProvider);
    // Before the station, because choosing an organisation clears the station.
    session.selectOrganization(3);
    session.selectStation(7);
    // Starts away from /plan, or a later move there would not show.
    scope().read(appRouterProvider)->go(u"/my-shifts"_s);
    QCOMPARE(location(), u"/my-shifts"_s);
}

// An id leads to the single request, a missing id to the list that would contain it.
void ActivityNavigationTest::targetsOfOpenRequests_data()
{
    QTest::addColumn<PlanOpenRequest>("request");
    QTest::addColumn<QString>("route");
    PlanOpenRequest swap;
    swap.type = PlanOpenRequestType::Swap;
    swap.swap = PlanOpenSwap{};
    swap.swap->swapId = 17;
    // A copy, so clearing its id leaves the first swap with 17.
    PlanOpenRequest swapWithoutId = swap;
    swapWithoutId.swap->swapId.reset();
    PlanOpenRequest timeOff;
    timeOff.type = PlanOpenRequestType::TimeOff;
    timeOff.timeOff = PlanChangeTimeOff{};
    timeOff.timeOff->requestId = 5;
    // The type is unknown but the time-off part is filled in; the route must then follow the
    // content and not the type.
    PlanOpenRequest unknownWithRequest = timeOff;
    unknownWithRequest.type = PlanOpenRequestType::Unknown;
    PlanOpenRequest timeOffWithoutId;
    timeOffWithoutId.type = PlanOpenRequestType::TimeOff;
    QTest::newRow("swap") << swap << u"/my-shifts/swaps/17"_s;
    QTest::newRow("swap without id") << swapWithoutId << u"/my-shifts?tab=swaps"_s;
    QTest::newRow("time off") << timeOff << u"/accounts/time-off?request=5"_s;
    QTest::newRow("unknown with a time-off id") << unknownWithRequest << u"/accounts/time-off?request=5"_s;
    QTest::newRow("time off without id") << timeOffWithoutId << u"/accounts/time-off"_s;
}

void ActivityNavigationTest::targetsOfOpenRequests()
{
    QFETCH(PlanOpenRequest, request);
    QFETCH(QString, route);
    QCOMPARE(activityTargetOf(request), ActivityRouteTarget{route});
}

// Starts from one plan target and alters a single field per row, so a field left out of the
// comparison makes exactly its own row fail.
void ActivityNavigationTest::targetEquality_data()
{
    QTest::addColumn<ActivityTarget>("a");
    QTest::addColumn<ActivityTarget>("b");
    QTest::addColumn<bool>("equal");
    const ActivityPlanTarget plan{qint64(7), QDate(2025, 3, 5), YearMonth(2025, 3), 12};
    // Captures the plan by value and changes a copy, so no row affects another. With an empty
    // change it yields an equal but separate target.
    auto with = [plan](auto change) {
        ActivityPlanTarget copy = plan;
        change(copy);
        return ActivityTarget(copy);
    };
    QTest::newRow("same plan target") << ActivityTarget(plan) << with([](auto &) {}) << true;
    QTest::newRow("other person") << ActivityTarget(plan) << with([](auto &p) { p.userId = 13; }) << false;
    QTest::newRow("other day") << ActivityTarget(plan) << with([](auto &p) { p.date = QDate(2025, 3, 6); }) << false;
    QTest::newRow("other month") << ActivityTarget(plan) << with([](auto &p) { p.month = YearMonth(2025, 4); }) << false;
    QTest::newRow("no station") << ActivityTarget(plan) << with([](auto &p) { p.stationId.reset(); }) << false;
    QTest::newRow("same route") << ActivityTarget(ActivityRouteTarget{u"/a"_s}) << ActivityTarget(ActivityRouteTarget{u"/a"_s})
                                << true;
    QTest::newRow("other route") << ActivityTarget(ActivityRouteTarget{u"/a"_s})
                                 << ActivityTarget(ActivityRouteTarget{u"/b"_s}) << false;
}

// Equal targets must also have equal hashes, or hashed containers would miss them. Nothing is
// asked of unequal ones, since different values may share a hash.
void ActivityNavigationTest::targetEquality()
{
    QFETCH(ActivityTarget, a);
    QFETCH(ActivityTarget, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    if (equal) {
        // Hashes whichever of the two kinds the variant holds.
        const auto hashOf = [](const ActivityTarget &target) {
            return std::visit([](const auto &t) { return qHash(t); }, target);
        };
        QCOMPARE(hashOf(a), hashOf(b));
    }
}

// The full path: from station 7 in organisation 3 to a change on station 12 in organisation 5. It
// checks the end state and also the steps in between, through listeners attached after signIn() so
// that its own moves are not recorded.
void ActivityNavigationTest::changeOnAnotherOrganisation()
{
    signIn();
    QCOMPARE(ActivityRouteTarget{u"/my-shifts/swaps/17"_s}.toString(), u"ActivityRouteTarget(/my-shifts/swaps/17)"_s);
    const ActivityPlanTarget target = activityTargetOf(changeOn(12));
    // The parts are station, day, month and person; the month is taken from the day of the change.
    QCOMPARE(target.toString(), u"ActivityPlanTarget(12, 2025-04-17, 2025-04, 20)"_s);
    QList<SessionSelection> selections;
    const auto spy = scope().listen(sessionControllerProvider,
                                    [&selections](const SessionSelection &s) { selections << s; });
    QStringList locations;
    QObject::connect(scope().read(appRouterProvider).get(), &AppRouter::changed, m_server.get(), [this, &locations] {
        locations << location();
    });
    open(target);
    // Organisation first (which drops the station), then the station, then the plan.
    QCOMPARE(selections, (QList<SessionSelection>{{qint64(5), std::nullopt}, {qint64(5), qint64(12)}}));
    // The station that other providers see must match the last recorded selection.
    QCOMPARE(scope().read(currentStationIdProvider), std::optional<qint64>(12));
    // Exactly one location change: the router must not pass through any other page on the way to
    // the plan.
    QCOMPARE(locations, QStringList{u"/plan"_s});
    QCOMPARE(YearMonth(scope().read(planMonthProvider)), YearMonth(2025, 4));
    const PlanFocusPtr focus = scope().read(planFocusProvider);
    QVERIFY(focus);
    QCOMPARE(focus->day(), QDate(2025, 4, 17));
    QCOMPARE(focus->userId(), std::optional<qint64>(20));
}

// Three reasons for not switching: 99 is in no membership, 30 belongs only to organisation 8,
// which is still pending, and the last change names no station.
void ActivityNavigationTest::stationOutsideTheOrganisations_data()
{
    QTest::addColumn<std::optional<qint64>>("stationId");
    QTest::newRow("unknown station") << std::optional<qint64>(99);
    QTest::newRow("station of a pending membership") << std::optional<qint64>(30);
    QTest::newRow("no station") << std::optional<qint64>();
}

// The session stays on organisation 3 and station 7, but the plan still opens on the month and day
// of the change.
void ActivityNavigationTest::stationOutsideTheOrganisations()
{
    QFETCH(std::optional<qint64>, stationId);
    signIn();
    open(activityTargetOf(changeOn(stationId)));
    QCOMPARE(selection(), (SessionSelection{qint64(3), qint64(7)}));
    QCOMPARE(location(), u"/plan"_s);
    QCOMPARE(YearMonth(scope().read(planMonthProvider)), YearMonth(2025, 4));
    QCOMPARE(scope().read(planFocusProvider)->day(), QDate(2025, 4, 17));
}

// The counterpart to the plan targets: the query is kept in the location, while the session
// reports no change, the month stays at the clock's March and no focus is set.
void ActivityNavigationTest::routeTargetTouchesOnlyTheRouter()
{
    signIn();
    int sessionChanges = 0;
    const auto spy = scope().listen(sessionControllerProvider, [&sessionChanges](const SessionSelection &) {
        ++sessionChanges;
    });
    open(ActivityRouteTarget{u"/accounts/time-off?request=5"_s});
    QCOMPARE(location(), u"/accounts/time-off?request=5"_s);
    QCOMPARE(sessionChanges, 0);
    QCOMPARE(YearMonth(scope().read(planMonthProvider)), YearMonth(2025, 3));
    QVERIFY(!scope().read(planFocusProvider));
}

// Works without signIn(): the profile is put in directly, with station 12 in organisation 5, so
// the target is found and the navigator gets as far as switching the session.
void ActivityNavigationTest::failingSelectionKeepsMonthAndFocus()
{
    // The session cannot be reached: its controller fails to come up.
    MeDto me = MeDto::fromJson(Json{{"user", userJson()}, {"organizations", Json::array({membership(5, Json::array({stationRole(12)}))})}});
    scope().overrideWithValue(meProvider, std::optional<MeDto>(me));
    scope().overrideWithValue(routerAdminFlagProvider, false);
    // Throws when the controller is created, so the failure comes at the first step of opening the
    // target.
    scope().overrideWith(sessionControllerProvider, []() -> std::unique_ptr<SessionController> {
        throw ApiException(0, u"NETWORK"_s, u"Keine Verbindung zum Server."_s);
    });
    // January is neither the clock's March nor the change's April, so both a reset and a move of
    // the month would be noticed.
    scope().controller(planMonthProvider).set(YearMonth(2025, 1));
    const QString before = location();
    // Run directly and not through open(), which would count the expected error as a test failure.
    const auto outcome = task_runner::run(scope().read(activityNavigatorProvider)->openTarget(activityTargetOf(changeOn(12))));
    QVERIFY(!outcome.ok());
    // The message of the thrown exception has to reach the caller, who can then show it.
    QCOMPARE(describeError(outcome.error), u"Keine Verbindung zum Server."_s);
    QCOMPARE(YearMonth(scope().read(planMonthProvider)), YearMonth(2025, 1));
    QVERIFY(!scope().read(planFocusProvider));
    QCOMPARE(location(), before);
}

VELMORANTHIX_TEST_MAIN(ActivityNavigationTest)

} // namespace activity_navigation_test
#include "activity_navigation_test.moc"
