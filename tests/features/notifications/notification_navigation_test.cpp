// From a notification to its target, against the loopback server: the route
// table, and per type what the navigator selects, focuses, sets and reloads
// before it changes the route.

#include "features/notifications/notification_navigation.h"

#include "core/api/api_exception.h"
#include "core/api/task_runner.h"
#include "core/auth/auth_controller.h"
#include "core/models/json_utils.h"
#include "core/notifications/notification_poller.h"
#include "core/router/app_router.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "core/settings/preference_keys.h"
#include "features/admin/admin_providers.h"
#include "features/admin/join_requests/join_request_focus.h"
#include "features/admin/team/team_focus.h"
#include "features/market/market_providers.h"
#include "features/plan/plan_providers.h"
#include "features/sick/sick_providers.h"
#include "features/time_off/time_off_providers.h"

#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"

#include <QTest>

#include <nlohmann/json.hpp>

namespace notification_navigation_test {

using testing_support::TestScope;
using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;

namespace {

// The display name is derived from the id, so station 7 is called "Station 7". The role defaults
// to plain employee; a row that needs a leader passes STATION_ADMIN.
Json stationRole(qint64 id, const char *role = "EMPLOYEE")
{
    return Json{{"stationId", id}, {"stationName", toStd(u"Station %1"_s.arg(id))}, {"role", role}};
}

// Takes the station list by value and moves it into the result. Status defaults to ACTIVE, so only
// a membership meant to be unusable has to state it.
Json membership(qint64 orgId, const char *role, Json stations, const char *status = "ACTIVE")
{
    return Json{{"organizationId", orgId}, {"organizationName", toStd(u"Org %1"_s.arg(orgId))},
                {"role", role}, {"status", status}, {"stations", std::move(stations)}};
}

// Shared by the login reply and the profile. Id 4 is the user part of expectations such as
// focus=2025-04-02/4, where the notification itself carries no userId.
Json userJson()
{
    return Json{{"id", 4}, {"email", "anna@lk.at"}, {"firstName", "Anna"}, {"lastName", "Huber"},
                {"displayName", "Anna Huber"}, {"createdAt", "2025-01-01T00:00:00Z"}};
}

// Organisation 3: a member leading station 8 only; organisation 5: its
// administrator; organisation 9 awaits approval.
Json meJson()
{
    // Each station id occurs in one organisation only, so a stationId alone settles the
    // organisation: a notification with just stationId 12 is expected to end with org=5.
    return Json{{"user", userJson()},
                {"organizations",
                 Json::array({membership(3, "MEMBER",
                                         Json::array({stationRole(7), stationRole(8, "STATION_ADMIN"), stationRole(9)})),
                              membership(5, "ORG_ADMIN", Json::array({stationRole(12)})),
                              membership(9, "MEMBER", Json::array({stationRole(30)}), "PENDING")})}};
}

// Goes through fromJson so that the type arrives as wire text, as it would from the server.
// Passing {} for data gives a JSON null, not an empty object, so those rows also cover a
// notification without a payload.
NotificationDto notification(const char *type, Json data)
{
    return NotificationDto::fromJson(Json{{"id", 500}, {"type", type}, {"title", "T"}, {"body", ""},
                                          {"createdAt", "2025-03-10T08:00:00Z"}, {"data", std::move(data)}});
}

// A caller of the operations that take the caller's provider reference.
const Provider<std::shared_ptr<Ref>> callerProvider(u"testCaller"_s, [](Ref &ref) { return std::make_shared<Ref>(ref); });

} // namespace

class NotificationNavigationTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void routes_data();
    void routes();
    void preparesBeforeTheRoute_data();
    void preparesBeforeTheRoute();
    void goneNavigatorDoesNotRoute();
    void openById_data();
    void openById();

private:
    void signIn();
    // Dereferences m_env, so neither this nor location() or prepared() may be called once a test
    // has reset the environment.
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    [[nodiscard]] QString location() { return scope().read(appRouterProvider)->location(); }
    // What the target screens will find: selection, month, focus and the holders.
    [[nodiscard]] QString prepared();
    void hold(const QString &what);

    // Declaration order matters: members are destroyed in reverse, so subscriptions go before the
    // scope they belong to, and the scope before the server it talks to.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::vector<ProviderSubscription> m_held;
};

void NotificationNavigationTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    testing_support::TestScopeOptions options;
    // The fixed clock agrees with the month=2025-03 expected wherever a notification does not move
    // the plan month.
    options.clock = [] { return QDateTime(QDate(2025, 3, 10), QTime(9, 0)); };
    m_env = std::make_unique<TestScope>(options);
    // Has to be stored before signIn() sends its first request. The routes registered below carry
    // the same /api prefix.
    m_env->preferences()->setString(PreferenceKeys::serverBaseUrl(), m_server->url(u"/api"_s));
    m_server->on("POST", u"/api/auth/login"_s,
                 Reply::json(Json{{"accessToken", "tok-1"}, {"expiresAt", "2099-01-01T00:00:00Z"},
                                  {"refreshToken", "r"}, {"user", userJson()}}));
    m_server->on("GET", u"/api/me"_s, Reply::json(meJson()));
    // The :id patterns answer for whichever station or organisation is asked, while the tests
    // count requests by concrete path, such as /api/stations/8/time-off-requests. Empty lists are
    // enough because only the number of requests is checked, not the content.
    m_server->on("GET", u"/api/organizations/:id/stations"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/organizations/:id/members"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/stations/:id/members"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/stations/:id/time-off-requests"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/me/time-off-approvals"_s, Reply::json(Json::object()));
    m_server->on("GET", u"/api/me/time-off-requests"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/stations/:id/market"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/stations/:id/sick-reports"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/me/cover-requests"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/me/sick-reports"_s, Reply::json(Json::array()));
    // Base for three single-request replies: 60 belongs to a group, 61 does not, and 62 fails.
    // They steer the TIME_OFF_APPROVED rows to the request list, to the plan, and to the plan by
    // way of the payload alone.
    Json request{{"id", 60}, {"date", "2025-05-06"}, {"kind", "FULL_DAY"}, {"status", "APPROVED"}, {"groupId", "g1"},
                 {"user", {{"id", 4}, {"displayName", "Anna Huber"}}}, {"station", {{"id", 12}, {"name", "S"}}},
                 {"accountType", {{"id", 1}, {"code", "NG"}}}, {"createdAt", "2025-03-01T08:00:00Z"}};
    m_server->on("GET", u"/api/stations/12/time-off-requests/60"_s, Reply::json(request));
    // Must come after request 60 is registered, since the same object is reused. Without groupId,
    // request 61 counts as a single request and its notification leads to the plan.
    request.erase("groupId");
    request["id"] = 61;
    m_server->on("GET", u"/api/stations/12/time-off-requests/61"_s, Reply::json(request));
    m_server->on("GET", u"/api/stations/12/time-off-requests/62"_s,
                 Reply::json(500, Json{{"code", "BOOM"}, {"message", "kaputt"}}));
}

// Releases in dependency order: subscriptions, scope, server. It also runs after
// goneNavigatorDoesNotRoute, where m_env is already empty; resetting an empty unique_ptr does
// nothing.
void NotificationNavigationTest::cleanup()
{
    m_held.clear();
    m_env.reset();
    m_server.reset();
}

// Brings every server-backed test to the same start: signed in as user 4, organisation 3, station
// 7, at /my-shifts. The expected strings in the tables are written against this state.
void NotificationNavigationTest::signIn()
{
    auto &auth = scope().controller(authControllerProvider);
    const auto outcome = task_runner::run(auth.login(u"anna@lk.at"_s, u"pw"_s));
    QVERIFY2(outcome.ok(), qPrintable(describeError(outcome.error)));
    // A finished login does not yet mean that the profile has arrived, so this turns the event
    // loop until the memberships can be read.
    QTRY_VERIFY(scope().read(meProvider).has_value());
    auto &session = scope().controller(sessionControllerProvider);
    session.selectOrganization(3);
    session.selectStation(7);
    // A neutral starting place: no row expects exactly /my-shifts as its target, so opening a
    // notification has to change the location.
    scope().read(appRouterProvider)->go(u"/my-shifts"_s);
    QCOMPARE(location(), u"/my-shifts"_s);
}

// Flattens the state into one string so that a single comparison covers all of it. Organisation,
// station and month are always present; a focus adds its part only when set, in fixed order. A
// focus that should not be there therefore fails the comparison just as a missing one does.
QString NotificationNavigationTest::prepared()
{
    const SessionSelection selection = scope().read(sessionControllerProvider);
    // An empty optional becomes "-", which lets a row state that something is unset, as in
    // station=- for the grouped time off.
    auto id = [](std::optional<qint64> v) { return v ? QString::number(*v) : u"-"_s; };
    QStringList parts{u"org=%1 station=%2 month=%3"_s.arg(id(selection.organizationId), id(selection.stationId),
                                                            YearMonth(scope().read(planMonthProvider)).toString())};
    if (const PlanFocusPtr focus = scope().read(planFocusProvider))
        parts << u"focus=%1/%2"_s.arg(focus->day().toString(Qt::ISODate), id(focus->userId()));
    if (const auto join = scope().read(joinRequestFocusProvider))
        parts << u"join=%1/%2"_s.arg(id(join->organizationId), id(join->userId));
    if (const auto timeOff = scope().read(timeOffFocusProvider))
        parts << u"timeOff=%1/%2/%3"_s.arg(QString::number(timeOff->requestId), id(timeOff->stationId),
                                          timeOff->tab == TimeOffInboxTab::Open ? u"open"_s : u"done"_s);
    if (const auto sick = scope().read(sickReportFocusProvider))
        parts << u"sick=%1"_s.arg(*sick);
    if (const auto market = scope().read(marketFocusProvider))
        parts << u"market=%1"_s.arg(*market);
    if (const auto team = scope().read(teamMemberFocusProvider))
        parts << u"team=%1"_s.arg(team->userId);
    return parts.join(u' ');
}

// Keeps a list alive so that its invalidation shows as a second request.
void NotificationNavigationTest::hold(const QString &what)
{
    // A generic lambda, because each provider has its own type. The listener does nothing; holding
    // the subscription in m_held is what matters.
    auto keep = [this](const auto &provider) { m_held.push_back(scope().listen(provider, [](const auto &) {})); };
    // Maps a path from the table to the provider that loads it. An unlisted path is silently
    // ignored, and its row then fails waiting for the first request unless something else fetches
    // that path. A new path in the reloaded column therefore needs a branch here.
    if (what == u"/api/organizations/3/members")
        keep(orgMembersProvider(3));
    else if (what == u"/api/stations/8/time-off-requests")
        keep(stationTimeOffRequestsProvider(StationTimeOffKey{8, TimeOffInboxTab::Open}));
    else if (what == u"/api/me/time-off-approvals")
        keep(timeOffApprovalsProvider);
    else if (what == u"/api/me/time-off-requests")
        keep(myTimeOffRequestsProvider);
    else if (what == u"/api/stations/12/members")
        keep(stationMembersProvider(12));
    else if (what == u"/api/stations/12/market")
        keep(marketOffersProvider(MarketOffersKey{false, 12}));
    else if (what == u"/api/stations/7/sick-reports")
        keep(stationSickReportsProvider(7));
    else if (what == u"/api/me/cover-requests")
        keep(myCoverRequestsProvider);
}

// Checks the mapping from notification to route on its own. TIME_OFF_APPROVED is left to the other
// table, because its route depends on the request loaded from the server.
void NotificationNavigationTest::routes_data()
{
    QTest::addColumn<NotificationDto>("notification");
    QTest::addColumn<QString>("route");
    // A swapId takes precedence over the type: the same type without one leads to /plan in a later
    // row.
    QTest::newRow("swap id beats MARKET_ASSIGNED") << notification("MARKET_ASSIGNED", {{"swapId", 77}})
                                                   << u"/my-shifts/swaps/77"_s;
    QTest::newRow("join request") << notification("JOIN_REQUEST", {}) << u"/admin/requests"_s;
    QTest::newRow("login code") << notification("LOGIN_CODE_REDEEMED", {}) << u"/admin/team"_s;
    QTest::newRow("time off withdrawn") << notification("TIME_OFF_WITHDRAWN", {}) << u"/admin/time-off"_s;
    QTest::newRow("cover accepted") << notification("COVER_ACCEPTED", {}) << u"/admin/sick-reports"_s;
    QTest::newRow("cover closed") << notification("COVER_CLOSED", {}) << u"/my-shifts?tab=shifts"_s;
    QTest::newRow("market assigned") << notification("MARKET_ASSIGNED", {}) << u"/plan"_s;
    QTest::newRow("market applied") << notification("MARKET_APPLIED", {}) << u"/market"_s;
    QTest::newRow("time off revoked") << notification("TIME_OFF_REVOKED", {}) << u"/plan"_s;
    QTest::newRow("account expiring with type") << notification("ACCOUNT_EXPIRING", {{"accountTypeId", 3}})
                                                << u"/accounts/entries/3"_s;
    QTest::newRow("account expiring without type") << notification("ACCOUNT_EXPIRING", {}) << u"/accounts"_s;
    QTest::newRow("membership approved") << notification("MEMBERSHIP_APPROVED", {}) << u"/plan"_s;
    QTest::newRow("plan deadline") << notification("PLAN_DEADLINE", {}) << u"/plan"_s;
    QTest::newRow("swap stale") << notification("SWAP_STALE", {}) << u"/my-shifts?tab=swaps"_s;
    QTest::newRow("UNKNOWN") << notification("UNKNOWN", {}) << u"/notifications"_s;
    // Wire text the client does not recognise must end in the same place as the literal UNKNOWN,
    // so a new server type still opens the notification centre.
    QTest::newRow("unknown wire text") << notification("BRAND_NEW", {}) << u"/notifications"_s;
}

// Needs no sign-in, since notificationRoute works from the notification alone.
void NotificationNavigationTest::routes()
{
    QFETCH(NotificationDto, notification);
    QFETCH(QString, route);
    QCOMPARE(notificationRoute(notification), route);
}

// The reloaded column lists paths that must be fetched a second time. An empty list means that no
// reload is checked, not that none may happen.
void NotificationNavigationTest::preparesBeforeTheRoute_data()
{
    QTest::addColumn<NotificationDto>("notification");
    QTest::addColumn<QStringList>("reloaded");
    QTest::addColumn<QString>("prepared");
    QTest::addColumn<QString>("route");

    const QString start = u"org=3 station=7 month=2025-03"_s;
    // User 4 leads station 8, so the selection moves there from 7. The payload names no
    // organisation, yet the join focus carries 3.
    QTest::newRow("join request, led station")
        << notification("JOIN_REQUEST", {{"stationId", 8}, {"userId", 20}}) << QStringList{u"/api/organizations/3/members"_s}
        << u"org=3 station=8 month=2025-03 join=3/20"_s << u"/admin/requests"_s;
    // Station 9 is in organisation 3, but user 4 is only an employee there. The selection stays at
    // 7, while the join focus is still set.
    QTest::newRow("join request, station not led")
        << notification("JOIN_REQUEST", {{"stationId", 9}, {"userId", 21}}) << QStringList{}
        << start + u" join=3/21"_s << u"/admin/requests"_s;
    // The membership in organisation 9 is PENDING, so neither it nor station 30 is selected. The
    // focus keeps organisation 3, and its user is "-" because the payload has no userId.
    QTest::newRow("inactive membership selects nothing")
        << notification("JOIN_REQUEST", {{"organizationId", 9}, {"stationId", 30}}) << QStringList{}
        << start + u" join=3/-"_s << u"/admin/requests"_s;
    // A new request is looked up in the open tab, a withdrawn one, as in the next row, in the done
    // tab. Both the station's list and the approvals must be reloaded.
    QTest::newRow("time off requested")
        << notification("TIME_OFF_REQUESTED", {{"stationId", 8}, {"timeOffRequestId", 55}})
        << QStringList{u"/api/stations/8/time-off-requests"_s, u"/api/me/time-off-approvals"_s}
        << u"org=3 station=8 month=2025-03 timeOff=55/8/open"_s << u"/admin/time-off"_s;
    QTest::newRow("time off withdrawn")
        << notification("TIME_OFF_WITHDRAWN", {{"stationId", 7}, {"timeOffRequestId", 56}}) << QStringList{}
        << start + u" timeOff=56/7/done"_s << u"/admin/time-off"_s;
    // For a grouped request only the organisation is switched. The station becomes unset, and the
    // month stays at March although the date is in May, because the target is the request list and
    // not the plan.
    QTest::newRow("time off approved in a group")
        << notification("TIME_OFF_APPROVED", {{"stationId", 12}, {"timeOffRequestId", 60}, {"date", "2025-05-06"}})
        << QStringList{u"/api/me/time-off-requests"_s} << u"org=5 station=- month=2025-03"_s
        << u"/accounts/time-off?request=60"_s;
    QTest::newRow("time off approved alone")
        << notification("TIME_OFF_APPROVED", {{"stationId", 12}, {"timeOffRequestId", 61}, {"date", "2025-05-06"}})
        << QStringList{} << u"org=5 station=12 month=2025-05 focus=2025-05-06/4"_s << u"/plan"_s;
    // Request 62 answers 500, so day and user come from the payload: 2025-05-07 and 33. A failed
    // load must not keep the notification from opening.
    QTest::newRow("time off approved, load fails")
        << notification("TIME_OFF_APPROVED",
                        {{"stationId", 12}, {"timeOffRequestId", 62}, {"date", "2025-05-07"}, {"userId", 33}})
        << QStringList{} << u"org=5 station=12 month=2025-05 focus=2025-05-07/33"_s << u"/plan"_s;
    QTest::newRow("shift changed without user")
        << notification("SHIFT_CHANGED", {{"stationId", 7}, {"date", "2025-04-02"}}) << QStringList{}
        << u"org=3 station=7 month=2025-04 focus=2025-04-02/4"_s << u"/plan"_s;
    // Unlike a changed shift, a released plan does not fall back to the signed-in user: the focus
    // has a day but "-" as its user.
    QTest::newRow("plan released without user")
        << notification("PLAN_RELEASED", {{"stationId", 8}, {"year", 2025}, {"month", 6}, {"date", "2025-06-01"}})
        << QStringList{} << u"org=3 station=8 month=2025-06 focus=2025-06-01/-"_s << u"/plan"_s;
    // The swapId decides the route only. Station, month and day are still prepared as for an
    // assignment that leads to the plan.
    QTest::newRow("market assigned with a swap")
        << notification("MARKET_ASSIGNED", {{"swapId", 77}, {"stationId", 12}, {"date", "2025-04-09"}})
        << QStringList{} << u"org=5 station=12 month=2025-04 focus=2025-04-09/4"_s << u"/my-shifts/swaps/77"_s;
    QTest::newRow("market offer")
        << notification("MARKET_OFFER", {{"stationId", 12}, {"marketOfferId", 99}})
        << QStringList{u"/api/stations/12/market"_s} << u"org=5 station=12 month=2025-03 market=99"_s << u"/market"_s;
    QTest::newRow("sick report")
        << notification("SICK_REPORTED", {{"stationId", 7}, {"sickReportId", 41}})
        << QStringList{u"/api/stations/7/sick-reports"_s} << start + u" sick=41"_s << u"/admin/sick-reports"_s;
    QTest::newRow("cover request")
        << notification("COVER_REQUEST", {{"coverRequestId", 5}}) << QStringList{u"/api/me/cover-requests"_s} << start
        << u"/my-shifts?tab=shifts"_s;
    QTest::newRow("membership approved, profile reload fails")
        << notification("MEMBERSHIP_APPROVED", {{"organizationId", 5}, {"stationId", 12}}) << QStringList{}
        << u"org=5 station=12 month=2025-03"_s << u"/plan"_s;
    QTest::newRow("login code redeemed")
        << notification("LOGIN_CODE_REDEEMED", {{"organizationId", 5}, {"stationId", 12}, {"userId", 30}})
        << QStringList{u"/api/stations/12/members"_s} << u"org=5 station=12 month=2025-03 team=30"_s
        << u"/admin/team"_s;
}

// Checks two things about open(): the state is complete when the route changes, and the lists the
// target shows are fetched again.
void NotificationNavigationTest::preparesBeforeTheRoute()
{
    QFETCH(NotificationDto, notification);
    QFETCH(QStringList, reloaded);
    QFETCH(QString, prepared);
    QFETCH(QString, route);
    signIn();
    // Replaced only after signIn(), which needs the good profile. The later reload then gets 503,
    // and the selection has to work with the memberships already loaded.
    if (notification.typeWire == u"MEMBERSHIP_APPROVED")
        m_server->on("GET", u"/api/me"_s, Reply::json(503, Json{{"code", "DOWN"}, {"message", "weg"}}));
    for (const QString &path : std::as_const(reloaded))
        hold(path);
    // The first load of each list must have reached the server before opening. Otherwise a request
    // counted later could be that first load and not the reload.
    for (const QString &path : std::as_const(reloaded))
        QTRY_COMPARE(m_server->count("GET", path), 1);

    // What the target finds at the moment the route changes.
    QString atRouteChange;
    AppRouter *router = scope().read(appRouterProvider).get();
    // Keeps the state at the first change only, so anything set after the route moved cannot hide
    // a late preparation. The empty check works as a marker because prepared() never returns an
    // empty string. The explicit this-> is needed because the fetched column named prepared hides
    // the method.
    const auto connection = connect(router, &AppRouter::changed, this, [&] {
        if (atRouteChange.isEmpty())
            atRouteChange = this->prepared();
    });
    const auto outcome = task_runner::run(scope().read(notificationNavigatorProvider)->open(notification));
    // The lambda holds references to locals of this function, so it is cut off as soon as the
    // capture is finished.
    disconnect(connection);
    QVERIFY2(outcome.ok(), qPrintable(describeError(outcome.error)));
    QCOMPARE(location(), route);
    QCOMPARE(atRouteChange, prepared);
    // Two is the first load plus one reload. The reload may still be under way when open()
    // finishes, hence the waiting comparison.
    for (const QString &path : std::as_const(reloaded))
        QTRY_COMPARE(m_server->count("GET", path), 2);
}

// A navigator whose scope ends while it waits for the server ends quietly, routing nowhere.
void NotificationNavigationTest::goneNavigatorDoesNotRoute()
{
    signIn();
    // Replaces the immediate reply set up in init. The 300 ms delay leaves a window in which the
    // scope can be ended while the navigator is still waiting.
    m_server->on("GET", u"/api/stations/12/time-off-requests/61"_s, Reply::json(Json::object()).delayed(300));
    AppRouter *router = scope().read(appRouterProvider).get();
    int changes = 0;
    connect(router, &AppRouter::changed, this, [&] { ++changes; });
    auto opening = scope().read(notificationNavigatorProvider)
                       ->open(notification("TIME_OFF_APPROVED", {{"stationId", 12}, {"timeOffRequestId", 61}}));
    // Once the request has arrived, open() is known to be waiting for the reply. Ending the scope
    // earlier might only test an operation that never got that far.
    QTRY_COMPARE(m_server->count("GET", u"/api/stations/12/time-off-requests/61"_s), 1);
    // Taken after signIn(), which routes too, so only changes after the scope ends are compared.
    const int before = changes;
    m_env.reset();
    // Uses the form without a scope, because the scope no longer exists at this point.
    QVERIFY(testing_support::settle());
    QCOMPARE(changes, before);
}

void NotificationNavigationTest::openById_data()
{
    QTest::addColumn<bool>("known");
    QTest::newRow("known id opens and refreshes the count") << true;
    QTest::newRow("unknown id goes to the centre") << false;
}

// The target comes from the reply to the read call, since the caller passes only an id. A known id
// gives swap 17 and its route; a 404 leads to the notification centre, and the operation still
// ends successfully.
void NotificationNavigationTest::openById()
{
    QFETCH(bool, known);
    signIn();
    const Json item{{"id", 42}, {"type", "SWAP_REQUESTED"}, {"title", "Tausch"}, {"createdAt", "2025-03-10T08:00:00Z"},
                    {"readAt", "2025-03-10T09:00:00Z"}, {"data", {{"swapId", 17}}}};
    m_server->on("POST", u"/api/me/notifications/42/read"_s,
                 known ? Reply::json(item) : Reply::json(404, Json{{"code", "NOT_FOUND"}, {"message", "weg"}}));
    m_server->on("GET", u"/api/me/notifications/unread-count"_s, Reply::json(Json{{"unreadCount", 6}}));
    // Starts at 9 while the server would report 6, so a refreshed count can be told from an
    // untouched one.
    scope().controller(unreadNotificationsProvider).set(9);
    // The subscription keeps the provider, and with it the reference handed to
    // openNotificationById, alive for the whole operation.
    m_held.push_back(scope().listen(callerProvider, [](const auto &) {}));
    const auto outcome = task_runner::run(openNotificationById(*scope().read(callerProvider), 42));
    QVERIFY2(outcome.ok(), qPrintable(describeError(outcome.error)));
    QCOMPARE(m_server->count("POST", u"/api/me/notifications/42/read"_s), 1);
    if (known) {
        QCOMPARE(location(), u"/my-shifts/swaps/17"_s);
        QTRY_COMPARE(scope().read(unreadNotificationsProvider), 6);
    } else {
        QCOMPARE(location(), u"/notifications"_s);
        // Lets pending work finish before checking that something did not happen; a count of zero
        // read too early would prove nothing.
        QVERIFY(testing_support::settle(scope()));
        QCOMPARE(m_server->count("GET", u"/api/me/notifications/unread-count"_s), 0);
        QCOMPARE(scope().read(unreadNotificationsProvider), 9);
    }
}

VELMORANTHIX_TEST_MAIN(NotificationNavigationTest)

} // namespace notification_navigation_test
#include "notification_navigation_test.moc"
