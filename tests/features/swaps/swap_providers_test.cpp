/*
 * Runs the swap list and counter providers against a local HTTP server and checks what they derive
 * from its replies. Every row gets a new server and provider scope from init(), with the API
 * client pointed at that server and the session under test control. The provider tests put their
 * replies and session in place, start listening through hold(), then poll until the awaited state
 * appears, because replies arrive asynchronously. The merge function is also tested directly,
 * without any request. Functions ending in _data supply the rows for the test of the same name.
 */
#include "features/swaps/swap_providers.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/api/api_exception.h"
#include "core/notifications/notifications_revision.h"

#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"
#include "swap_samples.h"

#include <QTest>

#include <nlohmann/json.hpp>

namespace swap_providers_test {

using namespace Qt::StringLiterals;
using namespace swap_samples;
using Reply = HttpTestServer::Reply;

namespace {

// Samples made with this differ only by day, so the day alone decides which is newer: at(9) comes
// after at(5).
QDateTime at(int day)
{
    return QDateTime(QDate(2025, 3, day), QTime(8, 0), Qt::UTC);
}

// Starting from an array matters for an empty list: a default Json would be serialised as null
// instead of [].
Json listOf(const QList<SwapRequestDto> &swaps)
{
    Json list = Json::array();
    for (const SwapRequestDto &swap : swaps)
        list.push_back(swap.toJson());
    return list;
}

// Keeps the order of the input, so comparing ids checks sorting as well as membership.
QList<qint64> idsOf(const QList<SwapRequestDto> &swaps)
{
    QList<qint64> ids;
    for (const SwapRequestDto &swap : swaps)
        ids << swap.id;
    return ids;
}

// Replaces whatever items the sample came with by one item per day, all with the same shift type.
// The swap is taken by value, so the caller's sample stays as it was.
SwapRequestDto withItems(SwapRequestDto swap, QList<QDate> days)
{
    swap.items.clear();
    for (const QDate &day : days)
        swap.items.append(item(day, typeShift(u"F"_s, 450), std::nullopt));
    return swap;
}

} // namespace

// The class has Q_OBJECT inside a .cpp file, so the .moc include at the end must stay, and must
// follow the class definition.
class SwapProvidersTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void incomingCount_data();
    void incomingCount();
    void approvalCount_data();
    void approvalCount();
    void countersKeepThePreviousValueThroughAFailedReload();
    void openDaysAreCollectedOnce();
    void mergeBoxes_data();
    void mergeBoxes();
    void mergedListWaitsForBothBoxes_data();
    void mergedListWaitsForBothBoxes();
    void listsRefetchOnNews();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    // Writes to the provider that sessionProvider watches, so everything derived from the session
    // reacts to the change.
    void setSession(std::optional<Session> session) { scope().controller(testSessionProvider).set(std::move(session)); }
    // Keeps a provider listened to for the rest of the test. The callback does nothing because the
    // tests read values through the scope; what counts is the stored subscription, which lasts
    // until m_held is cleared.
    template<typename P>
    void hold(const P &provider)
    {
        m_held.push_back(scope().listen(provider, [](const auto &) {}));
    }

    // Members are destroyed in reverse order, so even without cleanup() the subscriptions go
    // first, then the scope, then the server.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
    std::vector<ProviderSubscription> m_held;
};

// Qt Test calls this before each data row, so request counts and cached provider values never
// carry over from one row to the next.
void SwapProvidersTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<testing_support::TestScope>();
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // Watching instead of reading once lets a later setSession() recompute the session and what
    // depends on it.
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    // Empty lists are the default answers. Tests register their own reply for the same route
    // afterwards and rely on the later one being used.
    m_server->on("GET", u"/api/me/swaps"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/stations/:id/swaps"_s, Reply::json(Json::array()));
}

void SwapProvidersTest::cleanup()
{
    // Subscriptions belong to the scope and the scope's client talks to the server, so they are
    // torn down in that order.
    m_held.clear();
    m_env.reset();
    m_server.reset();
}

void SwapProvidersTest::incomingCount_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<int>("expected");
    QTest::newRow("signed in") << true << 2;
    QTest::newRow("without a session") << false << 0;
}

void SwapProvidersTest::incomingCount()
{
    QFETCH(bool, signedIn);
    QFETCH(int, expected);
    m_server->on("GET", u"/api/me/swaps"_s, [](const HttpTestServer::Request &request) {
        // Other boxes get an empty list, so a count of 2 can only come from the incoming box. It
        // is made up of swaps 1 and 5; 3 and 4 may be accepted too but are not pending.
        if (request.queryValue(u"box"_s) != u"INCOMING")
            return Reply::json(Json::array());
        return Reply::json(listOf({
            swapRequest(1, SwapStatus::Pending, at(1), true),
            swapRequest(2, SwapStatus::Pending, at(2), false),  // may not accept: not waiting for me
            swapRequest(3, SwapStatus::AwaitingApproval, at(3), true),
            swapRequest(4, SwapStatus::Applied, at(4), true),
            swapRequest(5, SwapStatus::Pending, at(5), true),
        }));
    });
    // The signed-in row keeps the session the scope starts with.
    if (!signedIn)
        setSession(std::nullopt);
    hold(incomingOpenSwapCountProvider);
    if (signedIn) {
        QVERIFY(testing_support::waitUntil([&] { return scope().read(incomingOpenSwapCountProvider) == expected; }));
        // The request asks for all states, so picking out the pending swaps happens in the
        // provider and not on the server.
        QCOMPARE(m_server->last("GET", u"/api/me/swaps"_s)->queryValue(u"state"_s), u"ALL"_s);
    } else {
        // There is no value to wait for here. Settling first makes sure the 0 is the final result
        // and not just the state before loading.
        QVERIFY(testing_support::settle(scope()));
        QCOMPARE(scope().read(incomingOpenSwapCountProvider), 0);
    }
}

void SwapProvidersTest::approvalCount_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("withStation");
    QTest::addColumn<int>("expected");
    // Two of the four swaps in the reply await approval, ids 1 and 3, hence 2 for both leading
    // roles. The other rows expect 0 for different reasons: the role, the missing station or no
    // role at all.
    QTest::newRow("station lead") << int(Role::StationAdmin) << true << 2;
    QTest::newRow("organisation admin") << int(Role::OrgAdmin) << true << 2;
    QTest::newRow("member") << int(Role::Member) << true << 0;
    QTest::newRow("lead without a selected station") << int(Role::StationAdmin) << false << 0;
    QTest::newRow("signed out") << int(Role::None) << true << 0;
}

void SwapProvidersTest::approvalCount()
{
    QFETCH(int, role);
    QFETCH(bool, withStation);
    QFETCH(int, expected);
    m_server->on("GET", u"/api/stations/7/swaps"_s,
                 Reply::json(listOf({swapRequest(1, SwapStatus::AwaitingApproval), swapRequest(2, SwapStatus::Pending),
                                     swapRequest(3, SwapStatus::AwaitingApproval), swapRequest(4, SwapStatus::Rejected)})));
    setSession(session(Role(role), withStation ? std::optional<qint64>(kStation) : std::nullopt));
    hold(pendingApprovalCountProvider);
    if (expected > 0) {
        QVERIFY(testing_support::waitUntil([&] { return scope().read(pendingApprovalCountProvider) == expected; }));
        QCOMPARE(m_server->last("GET", u"/api/stations/7/swaps"_s)->queryValue(u"state"_s), u"ALL"_s);
    } else {
        QVERIFY(testing_support::settle(scope()));
        QCOMPARE(scope().read(pendingApprovalCountProvider), 0);
        // A count of 0 could also come from an ignored reply, so this checks that no station list
        // was requested in the first place.
        QCOMPARE(m_server->count("GET", u"/api/stations/:id/swaps"_s), 0);
    }
}

void SwapProvidersTest::countersKeepThePreviousValueThroughAFailedReload()
{
    // The first load succeeds with one swap and the reload gets the 500.
    m_server->onSequence("GET", u"/api/me/swaps"_s,
                         {Reply::json(listOf({swapRequest(1, SwapStatus::Pending, at(1), true)})),
                          Reply::json(500, Json{{"error", "INTERNAL_ERROR"}})});
    hold(incomingOpenSwapCountProvider);
    QVERIFY(testing_support::waitUntil([&] { return scope().read(incomingOpenSwapCountProvider) == 1; }));
    // Invalidates the list, not the counter, so the failure has to reach the counter through its
    // dependency.
    scope().invalidate(mySwapsProvider(SwapBox::Incoming));
    // Waiting for the error on the list comes first; otherwise the counter could be read as 1
    // before the reload had failed.
    QVERIFY(testing_support::waitUntil([&] { return scope().read(mySwapsProvider(SwapBox::Incoming)).hasError(); }));
    QCOMPARE(scope().read(incomingOpenSwapCountProvider), 1);
}

void SwapProvidersTest::openDaysAreCollectedOnce()
{
    m_server->on("GET", u"/api/me/swaps"_s, [](const HttpTestServer::Request &request) {
        if (request.queryValue(u"box"_s) != u"ALL")
            return Reply::json(Json::array());
        // 4 March occurs in two open swaps but once in the set, and 9 March is left out because
        // its swap is already applied.
        return Reply::json(listOf({
            withItems(swapRequest(1, SwapStatus::Pending), {QDate(2025, 3, 3), QDate(2025, 3, 4)}),
            withItems(swapRequest(2, SwapStatus::AwaitingApproval), {QDate(2025, 3, 4)}),
            withItems(swapRequest(3, SwapStatus::Applied), {QDate(2025, 3, 9)}),
        }));
    });
    hold(myOpenSwapDaysProvider);
    const QSet<QString> expected{u"2025-03-03"_s, u"2025-03-04"_s};
    QVERIFY(testing_support::waitUntil([&] { return scope().read(myOpenSwapDaysProvider).value() == expected; }));
    setSession(std::nullopt);
    // Read without waiting: signing out must give an empty set at once, not a loading state or the
    // old days.
    QVERIFY(scope().read(myOpenSwapDaysProvider).value().isEmpty());
}

void SwapProvidersTest::mergeBoxes_data()
{
    QTest::addColumn<QList<SwapRequestDto>>("incoming");
    QTest::addColumn<QList<SwapRequestDto>>("outgoing");
    QTest::addColumn<QList<qint64>>("expected");
    // Swaps 3 (day 3) and 2 (day 1) are open and lead, then come 4 (day 9) and 1 (day 5). Swap 4
    // is the newest of all and still stands behind both open ones.
    QTest::newRow("open first, each group newest first")
        << QList<SwapRequestDto>{swapRequest(1, SwapStatus::Applied, at(5)), swapRequest(2, SwapStatus::Pending, at(1))}
        << QList<SwapRequestDto>{swapRequest(3, SwapStatus::AwaitingApproval, at(3)),
                                 swapRequest(4, SwapStatus::Declined, at(9))}
        << QList<qint64>{3, 2, 4, 1};
    QTest::newRow("a swap in both boxes once")
        << QList<SwapRequestDto>{swapRequest(1, SwapStatus::Pending, at(2)), swapRequest(2, SwapStatus::Pending, at(1))}
        << QList<SwapRequestDto>{swapRequest(1, SwapStatus::Pending, at(2))} << QList<qint64>{1, 2};
    QTest::newRow("empty boxes") << QList<SwapRequestDto>{} << QList<SwapRequestDto>{} << QList<qint64>{};
}

void SwapProvidersTest::mergeBoxes()
{
    QFETCH(QList<SwapRequestDto>, incoming);
    QFETCH(QList<SwapRequestDto>, outgoing);
    QFETCH(QList<qint64>, expected);
    QCOMPARE(idsOf(mergeSwapBoxes(incoming, outgoing)), expected);
}

void SwapProvidersTest::mergedListWaitsForBothBoxes_data()
{
    QTest::addColumn<int>("incomingStatus");  // 200, 500 or 0 (never answers)
    QTest::addColumn<int>("outgoingStatus");
    QTest::addColumn<QString>("expected");    // "data", "loading" or the error's status
    QTest::newRow("both loaded") << 200 << 200 << u"data"_s;
    QTest::newRow("outgoing still loading") << 200 << 0 << u"loading"_s;
    // An error is reported straight away, even though the other box has not answered yet.
    QTest::newRow("incoming failed, outgoing loading") << 500 << 0 << u"500"_s;
    QTest::newRow("outgoing failed") << 200 << 503 << u"503"_s;
    QTest::newRow("both failed: the incoming error wins") << 500 << 503 << u"500"_s;
}

void SwapProvidersTest::mergedListWaitsForBothBoxes()
{
    QFETCH(int, incomingStatus);
    QFETCH(int, outgoingStatus);
    QFETCH(QString, expected);
    m_server->on("GET", u"/api/me/swaps"_s, [=](const HttpTestServer::Request &request) {
        const bool incoming = request.queryValue(u"box"_s) == u"INCOMING";
        const int status = incoming ? incomingStatus : outgoingStatus;
        if (status == 0) {
            Reply stalled = Reply::empty(200);
            stalled.stall = true;
            return stalled;
        }
        if (status != 200)
            return Reply::json(status, Json{{"error", "X"}});
        // The same swap in both boxes: the outgoing record is the later one.
        SwapRequestDto swap = swapRequest(1, incoming ? SwapStatus::Pending : SwapStatus::Cancelled);
        return Reply::json(listOf({swap}));
    });
    hold(allMySwapsProvider);
    // Tells when the row's outcome has been reached. Loading alone would already be true before
    // anything was sent, so that case also demands that both box requests have arrived at the
    // server.
    const auto settled = [&] {
        const auto value = scope().read(allMySwapsProvider);
        if (expected == u"data")
            return value.hasData();
        if (expected == u"loading")
            return m_server->count("GET", u"/api/me/swaps"_s) == 2 && value.isLoading();
        return value.hasError();
    };
    QVERIFY(testing_support::waitUntil(settled));
    const auto value = scope().read(allMySwapsProvider);
    if (expected == u"data") {
        // Size 1 shows that the shared id was folded into one entry, and the Cancelled status that
        // the outgoing copy was the one kept.
        QCOMPARE(value.value().size(), 1);
        QCOMPARE(value.value().first().status, SwapStatus::Cancelled);
    } else if (expected != u"loading") {
        const std::optional<ApiException> error = asApiException(value.error());
        QVERIFY(error);
        QCOMPARE(QString::number(error->statusCode()), expected);
    }
}

void SwapProvidersTest::listsRefetchOnNews()
{
    hold(mySwapsProvider(SwapBox::Outgoing));
    hold(stationSwapsProvider(kStation));
    // Each list must have made its first request before the bump, so that the step from 2 to 4 is
    // exactly one refetch per list.
    QVERIFY(testing_support::waitUntil([&] { return m_server->requests().size() == 2; }));
    scope().controller(notificationsRevisionProvider).bump();
    QVERIFY(testing_support::waitUntil([&] { return m_server->requests().size() == 4; }));
    // Kept once created: nobody watches them now, yet they stay.
    m_held.clear();
    // Gives the scope time to drop unwatched providers, so that the checks below mean something.
    QVERIFY(testing_support::settle());
    QVERIFY(scope().exists(mySwapsProvider(SwapBox::Outgoing)));
    QVERIFY(scope().exists(stationSwapsProvider(kStation)));
}

VELMORANTHIX_TEST_MAIN(SwapProvidersTest)

} // namespace swap_providers_test
#include "swap_providers_test.moc"
