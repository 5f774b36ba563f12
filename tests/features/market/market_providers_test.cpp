// The market's lists, badge, plan months and holders against the loopback server.

#include "features/market/market_providers.h"

#include "core/api/api_client.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/session_providers.h"
#include "core/models/plan_models.h"

#include "support/samples/market_samples.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"

#include <QFloat16>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace market_providers_test {

using namespace Qt::StringLiterals;
using namespace market_samples;
using Reply = HttpTestServer::Reply;

namespace {

// Holds the active account apart from the session, so a test can change either one while the other
// stays as it is. It starts as anna@server.
class TestAccount final : public Controller<std::optional<QString>> {
public:
    std::optional<QString> build(Ref &) override { return u"anna@server"_s; }
    void set(std::optional<QString> id) { setState(std::move(id)); }
};
const ControllerProvider<TestAccount> testAccountProvider(u"testAccount"_s);

// Counts the badge's builds: what it watches is what rebuilds it.
int g_badgeBuilds = 0;
// countMarketBadge() gets the probe's own ref, so what it watches is registered on the probe and a
// change there runs this lambda again. Calling it here, not through marketBadgeCountProvider, is
// what makes its builds countable.
const Provider<int> badgeProbe(
    u"badgeProbe"_s,
    [](Ref &ref) {
        ++g_badgeBuilds;
        return countMarketBadge(ref);
    },
    ProviderBase::Lifetime::AutoDispose);

// Both roles end at a badge of 2, so one expected number serves the member and the lead. The
// lead's offers turn on the applicants' status, the member's on the status of their own
// application.
Json offersFor(bool lead)
{
    // Two open offers that need attention and one that does not, for each role.
    Json list = Json::array();
    if (lead) {
        list.push_back(leadOffer(1, {applicant(11, u"Anna Huber"_s, MarketApplicationStatus::Pending)}).toJson());
        // Two applicants wait on this one offer. The badge counts offers, so it adds 1; counting
        // applicants would give 3 for the whole list.
        list.push_back(leadOffer(2, {applicant(12, u"Bernd Maier"_s, MarketApplicationStatus::Pending),
                                     applicant(13, u"Chris Ober"_s, MarketApplicationStatus::Pending)})
                           .toJson());
        list.push_back(leadOffer(3, {applicant(11, u"Anna Huber"_s, MarketApplicationStatus::Withdrawn)}).toJson());
    } else {
        list.push_back(memberOffer(1).toJson());
        MarketOfferDto again = memberOffer(2);
        // A withdrawn application leaves the member free to apply again, so this offer counts.
        // Writing through mine relies on memberOffer() having filled it.
        again.mine->status = MarketApplicationStatus::Withdrawn;
        list.push_back(again.toJson());
        MarketOfferDto pending = memberOffer(3);
        // The member has already applied and has nothing left to do, so this third offer stays out
        // of the count.
        pending.mine->status = MarketApplicationStatus::Pending;
        list.push_back(pending.toJson());
    }
    return list;
}

} // namespace

class MarketProvidersTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void holdersResetOnAnAccountSwitch();
    void badgeCountsWhatWaits_data();
    void badgeCountsWhatWaits();
    void offersAreSortedAndKeyedByFilter();
    void badgeKeepsTheEarlierListAfterAFailedReload();
    void badgeWatchesOnlyTheStationId();
    void planMonthsSkipClosedPlansAndRepeats();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    // Counts the recorded list requests of station 7 for one filter value. A request without an
    // includeClosed parameter is not equal to "true" and so counts as one for the open list.
    [[nodiscard]] int offerFetches(bool includeClosed) const
    {
        int n = 0;
        for (const auto &request : m_server->requests()) {
            // The whole condition is a bool, so each request adds 0 or 1.
            n += request.method == "GET" && request.path == u"/api/stations/7/market"_s
                && (request.queryValue(u"includeClosed"_s) == u"true"_s) == includeClosed;
        }
        return n;
    }

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
    // Declared last, so it is destroyed first: the subscriptions go before the scope they listen
    // on, and the scope before the server. cleanup() keeps the same order.
    std::vector<ProviderSubscription> m_held;
};

// Qt Test runs this before each test function and each data row, so no reply, subscription or
// count carries over. The overrides have to be in place before a test first reads or listens.
void MarketProvidersTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<testing_support::TestScope>();
    // The server has to exist by now, because the client's base address comes from it. The base
    // ends in /api, which is why the paths registered on the server start with /api too.
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    // The station is derived from the test session, so one set() on testSessionProvider moves
    // session and station together. No session, or a session without a station, gives nullopt.
    scope().overrideWith(currentStationProvider, [](Ref &ref) -> std::optional<StationChoice> {
        const std::optional<Session> session = ref.watch(testSessionProvider);
        return session ? session->station : std::nullopt;
    });
    // The account has a source of its own, so a new session leaves the account id alone.
    scope().overrideWith(activeAccountIdProvider, [](Ref &ref) { return ref.watch(testAccountProvider); });
    // The default reply is the member's list, worth a badge of 2. A test that needs another list
    // registers the same route again.
    m_server->on("GET", u"/api/stations/7/market"_s, Reply::json(offersFor(false)));
    // The counter is a global and outlives the scope, so it has to be put back for each test.
    g_badgeBuilds = 0;
}

void MarketProvidersTest::cleanup()
{
    // Takes down in the reverse order of use: first the listeners, then the scope with its
    // providers and client, then the server that client talks to.
    m_held.clear();
    m_env.reset();
    m_server.reset();
}

// The three holders keep what the user chose on the market's screens. They have to survive a
// session change but not a change of account.
void MarketProvidersTest::holdersResetOnAnAccountSwitch()
{
    // The listeners stay in m_held until cleanup(), so the holders are in use throughout and a
    // reset seen below comes from the account switch.
    m_held.push_back(scope().listen(marketFocusProvider, [](const auto &) {}));
    m_held.push_back(scope().listen(marketIncludeClosedProvider, [](const auto &) {}));
    m_held.push_back(scope().listen(forumTabProvider, [](const auto &) {}));
    QCOMPARE(scope().read(marketFocusProvider), std::nullopt);
    QCOMPARE(scope().read(marketIncludeClosedProvider), false);
    QCOMPARE(scope().read(forumTabProvider), std::nullopt);

    scope().controller(marketFocusProvider).set(42);
    scope().controller(marketIncludeClosedProvider).set(true);
    scope().controller(forumTabProvider).set(ForumTab::Swaps);
    // A session change of the same account keeps them.
    scope().controller(testSessionProvider).set(session(true));
    // session(true) made the user a lead while the account id stayed anna@server, so 42, true and
    // Swaps are still there.
    QCOMPARE(scope().read(marketFocusProvider), std::optional<qint64>(42));
    QCOMPARE(scope().read(marketIncludeClosedProvider), true);
    QCOMPARE(scope().read(forumTabProvider), std::optional(ForumTab::Swaps));

    // Just the account id changes here and the session stays, so the resets below follow from the
    // id alone.
    scope().controller(testAccountProvider).set(u"bernd@server"_s);
    QCOMPARE(scope().read(marketFocusProvider), std::nullopt);
    QCOMPARE(scope().read(marketIncludeClosedProvider), false);
    QCOMPARE(scope().read(forumTabProvider), std::nullopt);

    // After the reset the holder takes values again, and clear() brings it back to nullopt without
    // an account switch.
    scope().controller(marketFocusProvider).set(7);
    scope().controller(marketFocusProvider).clear();
    QCOMPARE(scope().read(marketFocusProvider), std::nullopt);
}

void MarketProvidersTest::badgeCountsWhatWaits_data()
{
    QTest::addColumn<bool>("lead");
    QTest::newRow("member") << false;
    QTest::newRow("lead") << true;
}

void MarketProvidersTest::badgeCountsWhatWaits()
{
    QFETCH(bool, lead);
    // The reply and the session have to be set before the listener is added, because listening
    // starts the first fetch.
    m_server->on("GET", u"/api/stations/7/market"_s, Reply::json(offersFor(lead)));
    scope().controller(testSessionProvider).set(session(lead));
    m_held.push_back(scope().listen(marketBadgeCountProvider, [](const int &) {}));
    // Nothing has run the event loop since the listener was added, so the reply cannot have been
    // handled yet and the count has to be 0.
    QCOMPARE(scope().read(marketBadgeCountProvider), 0);  // no list yet
    QVERIFY(testing_support::waitUntil([&] { return scope().read(marketBadgeCountProvider) == 2; }));

    // The lead's filter fetches the full list beside the open one; the badge stays.
    QCOMPARE(offerFetches(true), 0);
    // The key holds the filter and the station, so this is a second list beside the one that the
    // badge uses.
    m_held.push_back(scope().listen(marketOffersProvider(MarketOffersKey{true, kStation}), [](const auto &) {}));
    // Waits until the server has seen the request, not until the list has data.
    QVERIFY(testing_support::waitUntil([&] { return offerFetches(true) == 1; }));
    // Still one request for the open list: loading the full list did not fetch the other one
    // again.
    QCOMPARE(offerFetches(false), 1);
    QCOMPARE(scope().read(marketBadgeCountProvider), 2);

    // Without a station: 0, and nothing fetched for it.
    Session none = session(lead);
    // User and role stay as they were; the missing station alone has to bring the badge to 0.
    none.station.reset();
    scope().controller(testSessionProvider).set(none);
    QCOMPARE(scope().read(marketBadgeCountProvider), 0);
}

void MarketProvidersTest::offersAreSortedAndKeyedByFilter()
{
    // The server sends 5, 4, 3. Offers 3 (14 March) and 4 (20 March) are open and come first by
    // day; offer 5 is assigned and goes last although 2 March is the earliest day.
    Json list = Json::array({offer(5, QDate(2025, 3, 2), MarketOfferStatus::Assigned).toJson(),
                             offer(4, QDate(2025, 3, 20)).toJson(), offer(3, QDate(2025, 3, 14)).toJson()});
    m_server->on("GET", u"/api/stations/7/market"_s, Reply::json(list));
    const auto key = MarketOffersKey{true, kStation};
    m_held.push_back(scope().listen(marketOffersProvider(key), [](const auto &) {}));
    QVERIFY(testing_support::waitUntil([&] { return scope().read(marketOffersProvider(key)).hasData(); }));
    QList<qint64> ids;
    // The result is kept in a named variable, so the list inside it lives as long as the loop that
    // walks over it.
    const auto offers = scope().read(marketOffersProvider(key));
    for (const MarketOfferDto &o : offers.value())
        ids << o.id;
    QCOMPARE(ids, (QList<qint64>{3, 4, 5}));
    // The key's first field reaches the server as the includeClosed parameter.
    QCOMPARE(m_server->last("GET", u"/api/stations/7/market"_s)->queryValue(u"includeClosed"_s), u"true"_s);
}

void MarketProvidersTest::badgeKeepsTheEarlierListAfterAFailedReload()
{
    m_held.push_back(scope().listen(marketBadgeCountProvider, [](const int &) {}));
    // The first load has to succeed, otherwise there would be no earlier list to fall back on.
    QVERIFY(testing_support::waitUntil([&] { return scope().read(marketBadgeCountProvider) == 2; }));
    m_server->on("GET", u"/api/stations/7/market"_s, Reply::json(500, Json{{"error", "INTERNAL"}}));
    // Marks the lists of all keys as stale, so the one under the badge is fetched again and now
    // meets the 500.
    scope().invalidateFamily(marketOffersProvider);
    QVERIFY(testing_support::waitUntil(
        [&] { return scope().read(marketOffersProvider(MarketOffersKey{false, kStation})).hasError(); }, 5000));
    // Read after the error has arrived. Before that, 2 would just be the count from a list still
    // being reloaded.
    QCOMPARE(scope().read(marketBadgeCountProvider), 2);
}

void MarketProvidersTest::badgeWatchesOnlyTheStationId()
{
    m_held.push_back(scope().listen(badgeProbe, [](const int &) {}));
    QVERIFY(testing_support::waitUntil([&] { return scope().read(badgeProbe) == 2; }));
    // Taken after the count has reached 2, because the list's arrival rebuilds the probe as well.
    // From here on, a further build has to come from the session.
    const int builds = g_badgeBuilds;

    // Another name of the same station, another user name: no rebuild.
    scope().controller(testSessionProvider).set(session(false, kStation, u"Chirurgie 2 (neu)"_s));
    Session renamed = session(false, kStation, u"Chirurgie 2 (neu)"_s);
    renamed.user.displayName = u"Anna Berger"_s;
    scope().controller(testSessionProvider).set(renamed);
    // Lets the pending updates run first, so a rebuild that comes late is still counted below.
    QVERIFY(testing_support::settle(scope()));
    QCOMPARE(g_badgeBuilds, builds);

    // Another station: a rebuild, on that station's list.
    m_server->on("GET", u"/api/stations/8/market"_s, Reply::json(Json::array()));
    // The route for station 8 has to be registered before this switch, because the switch sets off
    // the request.
    scope().controller(testSessionProvider).set(session(false, 8));
    QVERIFY(testing_support::waitUntil([&] { return g_badgeBuilds > builds; }));
    QVERIFY(testing_support::waitUntil([&] { return m_server->last("GET", u"/api/stations/8/market"_s).has_value(); }));
    // Station 8 counts 0 while its list loads and also with its empty list, so this read need not
    // wait for the reply.
    QCOMPARE(scope().read(badgeProbe), 0);
}

void MarketProvidersTest::planMonthsSkipClosedPlansAndRepeats()
{
    const auto plan = [](qint64 id, int year, int month, PlanStatus status) {
        PlanSummaryDto p;
        p.id = id;
        p.year = year;
        p.month = month;
        p.status = status;
        return p.toJson();
    };
    // April appears twice, as plan 1 and plan 4, and February is closed. April and March remain,
    // each once.
    m_server->on("GET", u"/api/stations/7/plans"_s,
                 Reply::json(Json::array({plan(1, 2025, 4, PlanStatus::Writing), plan(2, 2025, 2, PlanStatus::Closed),
                                          plan(3, 2025, 3, PlanStatus::Released), plan(4, 2025, 4, PlanStatus::InReview)})));
    // The one plan of station 9 is closed, so its result is an empty list that counts as data, not
    // an error or an endless load.
    m_server->on("GET", u"/api/stations/9/plans"_s, Reply::json(Json::array({plan(5, 2025, 1, PlanStatus::Closed)})));
    m_held.push_back(scope().listen(marketPlanMonthsProvider(7), [](const auto &) {}));
    m_held.push_back(scope().listen(marketPlanMonthsProvider(9), [](const auto &) {}));
    // Both lists load on their own, so both need data before value() is read below.
    QVERIFY(testing_support::waitUntil([&] {
        return scope().read(marketPlanMonthsProvider(7)).hasData() && scope().read(marketPlanMonthsProvider(9)).hasData();
    }));
    QCOMPARE(scope().read(marketPlanMonthsProvider(7)).value(), (QList<YearMonth>{YearMonth(2025, 4), YearMonth(2025, 3)}));
    QVERIFY(scope().read(marketPlanMonthsProvider(9)).value().isEmpty());
}

VELMORANTHIX_TEST_GUILESS_MAIN(MarketProvidersTest)

} // namespace market_providers_test
#include "market_providers_test.moc"
