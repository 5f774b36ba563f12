// The time-off lists and counts against the loopback server: what is asked
// (and what is not, without a user or administration rights), the inbox
// queries, the badge count and the balance that pays for time off.

#include "features/time_off/time_off_providers.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"

#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "support/wait.h"
#include "time_off_samples.h"

#include <QFloat16>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace time_off_providers_test {

using namespace Qt::StringLiterals;
using namespace time_off_samples;
using testing_support::testSessionProvider;
using Reply = HttpTestServer::Reply;

namespace {

// Half an hour before midnight in local time. The inbox rows expect 10 March as today, so a date
// taken at the wrong end of the day would show.
const QDateTime kNow(QDate(2025, 3, 10), QTime(23, 30));
const QString kStationRequests = u"/api/stations/7/time-off-requests"_s;

Json accountJson(const QString &code, qint64 sortOrder, const QString &name)
{
    // Only UR gets true as the second argument, which makes it the balance that
    // balanceOfTheSignedInUser() expects to be picked.
    AccountBalanceDto b = balance(code, code == u"UR", true);
    b.accountType.sortOrder = sortOrder;
    b.accountType.name = name;
    return b.toJson();
}

} // namespace

// Each test sets the session and replies it needs, listens to the providers and compares their
// values with the server's log. init() provides a fixed clock, so the dates in the queries can be
// written out.
class TimeOffProvidersTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nothingIsAskedWithoutUserOrRights_data();
    void nothingIsAskedWithoutUserOrRights();
    void inboxQueries_data();
    void inboxQueries();
    void countFollowsTheLoadedSummary();
    void balanceOfTheSignedInUser();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    // A template because each provider has its own type. The listener is empty; holding the
    // subscription is the point.
    template<typename P>
    void keep(const P &provider)
    {
        m_held.push_back(scope().listen(provider, [](const auto &) {}));
    }
    // Looks at the path only, whatever the method or query.
    [[nodiscard]] int count(const QString &path) const
    {
        int n = 0;
        for (const auto &request : m_server->requests())
            n += request.path == path;
        return n;
    }

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
    std::vector<ProviderSubscription> m_held;
};

void TimeOffProvidersTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<testing_support::TestScope>(testing_support::TestScopeOptions{.clock = [] { return kNow; }});
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    scope().controller(testSessionProvider).set(session(Role::StationAdmin));
    // Id 2 comes before id 1 on purpose for the check of the order: a list sorted by id would
    // start with 1.
    m_server->on("GET", u"/api/me/time-off-requests"_s,
                 Reply::json(Json::array({day({.id = 2}).toJson(), day({.id = 1}).toJson()})));
    // The count is 2 while the list of stations is empty, so a badge computed from the stations
    // would give 0 and fail.
    m_server->on("GET", u"/api/me/time-off-approvals"_s,
                 Reply::json(Json{{"openTimeOffRequests", 2}, {"stations", Json::array()}}));
    m_server->on("GET", kStationRequests, Reply::json(Json::array()));
}

void TimeOffProvidersTest::cleanup()
{
    // Subscriptions first, then the scope they belong to, then the server.
    m_held.clear();
    m_env.reset();
    m_server.reset();
}

// Roles travel as int and are cast back in the test. The two flags say which of the requests may
// appear in the log for that role.
void TimeOffProvidersTest::nothingIsAskedWithoutUserOrRights_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("ownAsked");
    QTest::addColumn<bool>("summaryAsked");
    QTest::newRow("nobody signed in") << int(Role::None) << false << false;
    QTest::newRow("member") << int(Role::Member) << true << false;
    QTest::newRow("station lead") << int(Role::StationAdmin) << true << true;
    QTest::newRow("organisation administrator") << int(Role::OrgAdmin) << true << true;
}

void TimeOffProvidersTest::nothingIsAskedWithoutUserOrRights()
{
    QFETCH(int, role);
    QFETCH(bool, ownAsked);
    QFETCH(bool, summaryAsked);
    // Replaces the station administrator set by init() before anything is listened to, so the
    // first load already happens under the role of the row.
    scope().controller(testSessionProvider).set(session(Role(role)));
    keep(myTimeOffRequestsProvider);
    keep(timeOffApprovalsProvider);
    keep(openTimeOffApprovalCountProvider);
    // Also holds for the rows where nothing is asked: the providers must then deliver empty data
    // without a request instead of staying in the loading state.
    QVERIFY(testing_support::waitUntil([this] {
        return scope().read(myTimeOffRequestsProvider).hasData() && scope().read(timeOffApprovalsProvider).hasData();
    }));
    // Exactly one request where one is allowed. The summary has two listeners, itself and the
    // badge count, and must still be fetched only once.
    QCOMPARE(count(u"/api/me/time-off-requests"_s), ownAsked ? 1 : 0);
    QCOMPARE(count(u"/api/me/time-off-approvals"_s), summaryAsked ? 1 : 0);
    // The own list in the server's order.
    QCOMPARE(scope().read(myTimeOffRequestsProvider).value().size(), ownAsked ? 2 : 0);
    if (ownAsked)
        QCOMPARE(scope().read(myTimeOffRequestsProvider).value().first().id, qint64(2));
    QCOMPARE(scope().read(timeOffApprovalsProvider).value().openTimeOffRequests, summaryAsked ? 2 : 0);
    QCOMPARE(scope().read(openTimeOffApprovalCountProvider), summaryAsked ? 2 : 0);
}

void TimeOffProvidersTest::inboxQueries_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("from");
    // No start date: open requests are listed however old they are, and the test checks that the
    // parameter is absent.
    QTest::newRow("open") << int(TimeOffInboxTab::Open) << u"REQUESTED"_s << QString();
    // The next row counts back from the fixed clock: 10 days lead from 10 March to 28 February, 28
    // more to 31 January, 31 to 31 December and the last 21 to 10 December, 90 in all.
    QTest::newRow("approved from today") << int(TimeOffInboxTab::Approved) << u"APPROVED"_s << u"2025-03-10"_s;
    QTest::newRow("done, 90 calendar days back")
        << int(TimeOffInboxTab::Done) << u"REJECTED,WITHDRAWN,REVOKED"_s << u"2024-12-10"_s;
}

void TimeOffProvidersTest::inboxQueries()
{
    QFETCH(int, tab);
    QFETCH(QString, status);
    QFETCH(QString, from);
    const auto &list = stationTimeOffRequestsProvider(StationTimeOffKey{kStation, TimeOffInboxTab(tab)});
    keep(list);
    QVERIFY(testing_support::waitUntil([&] { return scope().read(list).hasData(); }));
    const std::optional<HttpTestServer::Request> sent = m_server->last("GET", kStationRequests);
    QVERIFY(sent);
    QCOMPARE(sent->queryValue(u"status"_s), status);
    // Presence is checked apart from the value, because an empty parameter and a missing one would
    // compare equal below.
    QCOMPARE(sent->query.hasQueryItem(u"from"_s), !from.isEmpty());
    QCOMPARE(sent->queryValue(u"from"_s), from);
    QVERIFY(!sent->query.hasQueryItem(u"to"_s));
}

// The badge is 0 before the first summary, then follows it, and does not drop back to 0 while a
// newer one is on its way.
void TimeOffProvidersTest::countFollowsTheLoadedSummary()
{
    // Replaces the reply from init() with a slow one, which leaves time to see the loading state.
    m_server->on("GET", u"/api/me/time-off-approvals"_s,
                 Reply::json(Json{{"openTimeOffRequests", 2}, {"stations", Json::array()}}).delayed(150));
    keep(openTimeOffApprovalCountProvider);
    QVERIFY(scope().read(timeOffApprovalsProvider).isLoading());
    QCOMPARE(scope().read(openTimeOffApprovalCountProvider), 0);
    QVERIFY(testing_support::waitUntil([this] { return scope().read(openTimeOffApprovalCountProvider) == 2; }));
    // A reload keeps the count of the last summary until the new one is there.
    m_server->on("GET", u"/api/me/time-off-approvals"_s,
                 Reply::json(Json{{"openTimeOffRequests", 5}, {"stations", Json::array()}}).delayed(150));
    // The read that follows comes before the delayed reply with 5 can arrive, so it must still
    // give 2.
    scope().invalidate(timeOffApprovalsProvider);
    QCOMPARE(scope().read(openTimeOffApprovalCountProvider), 2);
    QVERIFY(testing_support::waitUntil([this] { return scope().read(openTimeOffApprovalCountProvider) == 5; }));
}

void TimeOffProvidersTest::balanceOfTheSignedInUser()
{
    scope().controller(testSessionProvider).set(session(Role::Member));
    const std::optional<AccountOwner> owner = AccountOwner{kOrganization, kMe};

    const QString accounts = u"/api/organizations/3/users/100/accounts"_s;
    // Sent in the order ZA, UR, NACHT_GUT with sort orders 2, 1 and 1. The tie at 1 is settled by
    // name, Nachtgutstunden before Urlaub, and ZA comes last, so both sort criteria are exercised.
    m_server->on("GET", accounts,
                 Reply::json(Json::array({accountJson(u"ZA"_s, 2, u"Zeitausgleich"_s),
                                          accountJson(u"UR"_s, 1, u"Urlaub"_s),
                                          accountJson(u"NACHT_GUT"_s, 1, u"Nachtgutstunden"_s)}))
                     .delayed(100));
    const auto &paying = timeOffBalanceProvider(*owner);
    keep(paying);
    // No balance while the delayed reply is outstanding; the provider gives an empty optional, not
    // an error.
    QVERIFY(!scope().read(paying));
    QVERIFY(testing_support::waitUntil([&] { return scope().read(paying).has_value(); }));
    // UR comes second in the sorted list, so simply taking the first balance would fail here.
    QCOMPARE(scope().read(paying)->accountType.code, u"UR"_s);
    // The owner's balances in the account types' order, then by name.
    QStringList order;
    const auto balances = scope().read(userAccountsProvider(*owner));
    for (const AccountBalanceDto &b : balances.value())
        order.append(b.accountType.code);
    QCOMPARE(order, (QStringList{u"NACHT_GUT"_s, u"UR"_s, u"ZA"_s}));
}

VELMORANTHIX_TEST_MAIN(TimeOffProvidersTest)

} // namespace time_off_providers_test
#include "time_off_providers_test.moc"
