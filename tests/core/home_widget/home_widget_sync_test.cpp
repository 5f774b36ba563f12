// The home-widget synchroniser with an enabled fake bridge that records
// every store, against the loopback server and the real sign-in state: when
// it loads and writes, what it keeps when a part fails, the order of its
// stores, and that a disabled bridge costs nothing.

#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/auth/stored_accounts.h"
#include "core/home_widget/home_widget_sync.h"
#include "core/models/json_utils.h"
#include "core/models/swap_models.h"
#include "core/notifications/notification_poller.h"
#include "core/notifications/notifications_revision.h"
#include "core/platform/platform_registry.h"
#include "core/repositories/my_shifts_providers.h"
#include "core/session/session_controller.h"
#include "core/settings/preference_keys.h"

#include "home_widget_fixtures.h"
#include "support/fake_platform.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"

#include <QFloat16> // QCOMPARE of a Json value looks at the qfloat16 overload
#include <QTest>

namespace home_widget_sync_test {

using namespace Qt::StringLiterals;
using home_widget_fixtures::entry;
using testing_support::FakeHomeWidgetAdapter;
using testing_support::TestScope;
using testing_support::waitUntil;
using Reply = HttpTestServer::Reply;

namespace {

// The user ids the fake server reports. They are separate from the local account ids below, which
// name entries in the account store.
constexpr qint64 kAnna = 4;
constexpr qint64 kBen = 9;
const QString kAccountA = u"3f1c7a52-8f0e-4c1e-9a55-0d2b6c1f4e77"_s;
const QString kAccountB = u"8d2e1b63-9a1f-4d2f-8b66-1e3c7d2a5f88"_s;
const QString kShifts = u"/api/me/shifts"_s;
const QString kSwaps = u"/api/me/swaps"_s;

// A fixed local time: Monday 10 March 2025, 10:00. The week stays inside March.
const QDateTime kNow(QDate(2025, 3, 10), QTime(10, 0));

// Collects log messages for as long as it lives and then puts the previous handler back. Messages
// are not passed on meanwhile. Use one at a time: a second one would clear the lines of the first.
class LogCapture final {
public:
    LogCapture()
    {
        // The lines are static because Qt takes a plain function as handler, so they outlast the
        // object and must be emptied for the next test.
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    [[nodiscard]] QString text() const { return s_lines.join(u'\n'); }

private:
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

// Built from the DTO and its own toJson, so the fake answer has the field names the models use.
// The id decides between Anna's and Ben's name.
Json meJson(qint64 id, const QList<StationRoleRef> &stations)
{
    MeDto me;
    me.user.id = id;
    me.user.firstName = id == kAnna ? u"Anna"_s : u"Ben"_s;
    me.user.lastName = u"Huber"_s;
    me.user.displayName = me.user.firstName + u" Huber"_s;
    me.user.email = QStringLiteral("user%1@example.at").arg(id);
    me.user.emailVerified = true;
    me.user.createdAt = QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
    MeOrganization membership;
    membership.organizationId = 3;
    membership.organizationName = u"Klinikum Nord"_s;
    membership.status = MembershipStatus::Active;
    membership.stations = stations;
    me.organizations = {membership};
    return me.toJson();
}

// Just the first token is set. It is what the fake server tells the two members apart by.
StoredAccount account(const QString &id, qint64 userId, const QString &token, const QString &server)
{
    StoredAccount stored;
    stored.id = id;
    stored.serverBaseUrl = server;
    stored.userId = userId;
    stored.tokens = StoredTokens{token, std::nullopt, std::nullopt, std::nullopt};
    stored.lastUsedAt = QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);
    return stored;
}

// Status and the accept permission vary on their own, since a request counts for the widget when
// it is both pending and open to the member's answer.
Json swapJson(qint64 id, SwapStatus status, bool canAccept)
{
    SwapRequestDto swap;
    swap.id = id;
    swap.planId = 11;
    swap.stationId = 7;
    swap.year = 2025;
    swap.month = 3;
    swap.status = status;
    swap.requester = UserRef{8, u"Maria Huber"_s, std::nullopt};
    swap.target = UserRef{kAnna, u"Anna Huber"_s, std::nullopt};
    swap.createdAt = QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC);
    swap.permissions.accept = canAccept;
    return swap.toJson();
}

Json planSummary(int year, int month, const char *status)
{
    // The id is made from year and month, March 2025 giving 202503, so two months in one list do
    // not share an id.
    return Json{{"id", year * 100 + month}, {"year", year}, {"month", month}, {"status", status}};
}

// A month plan whose writing order lists the member as a current writer.
Json writingPlan(qint64 stationId, int month, bool turnFinished, const Json &summaries = Json::array())
{
    Json turn{{"userId", kAnna}, {"displayName", "Anna Huber"}, {"position", 1}};
    // An open turn has no completedAt key at all.
    if (turnFinished)
        turn["completedAt"] = "2025-03-05T08:00:00Z";
    // The member stays in currentWriterUserIds even with a completed turn. This lets a test show
    // that the list alone does not make it the member's turn.
    return Json{{"id", 500 + stationId},
                {"stationId", stationId},
                {"year", 2025},
                {"month", month},
                {"status", "WRITING"},
                {"writingOrder", Json::array({turn})},
                {"currentWriterUserIds", Json::array({kAnna})},
                {"validation", Json{{"employeeSummaries", summaries}}}};
}

// Ids and names run from 1, so station 4 is "Station 4" and the order equals the number.
QList<StationRoleRef> stationsUpTo(int count)
{
    QList<StationRoleRef> stations;
    for (int i = 1; i <= count; ++i)
        stations.append({i, QStringLiteral("Station %1").arg(i), StationRole::Employee});
    return stations;
}

} // namespace

// Each test changes the answers in the members below, calls start() to sign Anna in, waits for
// stores in the fake adapter and reads them back as JSON. The server's handlers read the members
// when a request comes in, so a change made during a run affects the requests after it. The
// stations and the selected station must be set before start(), because signing in already uses
// them.
class HomeWidgetSyncTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void signInWritesOneSnapshot();
    void refreshesDuringAPassGiveOneMore();
    void signOutDuringAPassWritesNothingAfter();
    void accountSwitchSignsOutThenWritesTheNewMember();
    void replacedSynchroniserWritesNothing();
    void failingSwapCountKeepsTheLastOne();
    void failingFirstEntriesLoadWritesNothing();
    void unreadCountWritesWithoutLoading();
    void writingTurn_data();
    void writingTurn();
    void monthOfTheSelectedStation_data();
    void monthOfTheSelectedStation();
    void loadedMonthsOfTheOwnShifts();
    void storesKeepTheirOrder();
    void disabledBridgeDoesNothing_data();
    void disabledBridgeDoesNothing();

private:
    // Signs Anna in (account A active; account B beside it) with the triggers wired.
    void start(bool registerFake = true);
    [[nodiscard]] bool waitForSaves(int count, int timeoutMs = 5000) const;
    [[nodiscard]] Json saved(qsizetype index) const;
    // Read afresh on each call, so after an invalidation this returns the successor and not the
    // replaced object. A test that needs the old one must keep its pointer.
    [[nodiscard]] std::shared_ptr<HomeWidgetSync> sync() const { return m_env->scope().read(homeWidgetSyncProvider); }
    [[nodiscard]] AuthController &auth() const { return m_env->scope().controller(authControllerProvider); }
    [[nodiscard]] QStringList requestedPaths(const QString &prefix) const;
    // Sets the count through its provider and thereby fires the same trigger as a real change,
    // without a request to the server.
    void setUnread(qint64 count) const { (void)m_env->scope().controller(unreadNotificationsProvider).set(count); }

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::shared_ptr<FakeHomeWidgetAdapter> m_adapter;
    // The scope holds a plain pointer to it, so it must outlive m_env.
    std::unique_ptr<PlatformRegistry> m_registry;
    // Holds the subscription to the handler that wires the triggers; start() sets it and cleanup()
    // drops it first.
    std::optional<ProviderSubscription> m_keep;

    // What the server answers; tests change it before or during the run.
    QList<StationRoleRef> m_stations{{7, u"Interne 3"_s, StationRole::Employee}};
    // Empty means a session without a selected station, for which no month figures are loaded.
    std::optional<qint64> m_stationId;
    bool m_shiftsFail = false;
    int m_shiftsDelayMs = 0;
    bool m_swapsFail = false;
};

// Runs before each test and each data row. One test object serves them all, so the answers are set
// back here along with the new server, scope and adapter.
void HomeWidgetSyncTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    // The fixed clock makes the ranges predictable: the window is 10 to 16 March and the load
    // range 1 March to 10 April.
    m_env = std::make_unique<TestScope>(testing_support::TestScopeOptions{.clock = [] { return kNow; }});
    m_adapter = std::make_shared<FakeHomeWidgetAdapter>();
    m_registry = std::make_unique<PlatformRegistry>();
    m_stations = {{7, u"Interne 3"_s, StationRole::Employee}};
    m_stationId.reset();
    m_shiftsFail = false;
    m_shiftsDelayMs = 0;
    m_swapsFail = false;
    m_env->preferences()->setString(PreferenceKeys::serverBaseUrl(), m_server->url(u"/api"_s));

    m_server->on("GET", u"/api/me"_s, [this](const HttpTestServer::Request &request) {
        // The token decides who is asking. Anything other than Ben's token is answered as Anna.
        const bool ben = request.header("Authorization") == "Bearer token-b";
        return Reply::json(meJson(ben ? kBen : kAnna, m_stations));
    });
    m_server->on("*", u"/api/auth/*"_s, Reply::empty(204));
    m_server->on("GET", kShifts, [this](const HttpTestServer::Request &request) {
        if (m_shiftsFail)
            return Reply::json(500, {{"code", "INTERNAL"}, {"message", "Fehler"}});
        const bool ben = request.header("Authorization") == "Bearer token-b";
        // The first duty depends on the range asked for. With 1 March it lies before today, so it
        // counts towards the month but not towards the window.
        const QDate from = QDate::fromString(request.queryValue(u"from"_s), Qt::ISODate);
        // One duty on the range's first day and one tomorrow, by station name.
        const QString station = ben ? u"Süd"_s : u"Nord"_s;
        Json list = Json::array();
        list.push_back(entry({.date = from, .station = station}).toJson());
        list.push_back(entry({.date = kNow.date().addDays(1), .station = station}).toJson());
        // The delay is read as the request is answered, so a test can slow down one pass and leave
        // the sign-in fast.
        return Reply::json(list).delayed(m_shiftsDelayMs);
    });
    m_server->on("GET", kSwaps, [this](const HttpTestServer::Request &) {
        if (m_swapsFail) {
            // The markers sit in places that must not reach the log: an extra field of the body
            // and a header. The message is the part that may.
            return Reply::json(500, {{"code", "BROKEN"}, {"message", "Tausch kaputt"}, {"detail", "BODY-MARKER"}})
                .withHeader("X-Trace", "HEADER-MARKER");
        }
        // Only the first can still be answered by the member.
        return Reply::json(Json::array({swapJson(1, SwapStatus::Pending, true), swapJson(2, SwapStatus::Pending, false),
                                        swapJson(3, SwapStatus::AwaitingApproval, true),
                                        swapJson(4, SwapStatus::Pending, true)}));
    });
    // By default no station has a plan. Tests that need one add the paths of their station.
    m_server->on("GET", u"/api/stations/:id/plans"_s, Reply::json(Json::array()));

    ProviderScope &scope = m_env->scope();
    // Overridden before anything reads from the scope. The registry is still empty here; start()
    // decides whether the bridge goes in.
    scope.overrideWithValue(platformRegistryProvider, m_registry.get());
    // The selected station is the test's; the rest of the session is real.
    scope.overrideWith(sessionProvider, [this](Ref &ref) -> std::optional<Session> {
        // Watching the user makes the session follow sign-in, account switch and sign-out by
        // itself.
        const std::optional<UserDto> user = ref.watch(currentUserProvider);
        if (!user)
            return std::nullopt;
        Session session{*user, std::nullopt, std::nullopt};
        if (m_stationId)
            session.station = StationChoice{*m_stationId, u"Interne 3"_s, StationRole::Employee};
        return session;
    });
}

void HomeWidgetSyncTest::cleanup()
{
    // The order matters: the subscription belongs to the scope, and the scope talks to the server
    // and points to the registry. The registry and the adapter stay until the next init() replaces
    // them, when the old scope is gone.
    m_keep.reset();
    m_env.reset();
    m_server.reset();
}

void HomeWidgetSyncTest::start(bool registerFake)
{
    // Left out, the registry has no home-widget bridge at all, which is a different case from a
    // disabled one.
    if (registerFake)
        m_registry->add<HomeWidgetAdapter>(m_adapter);
    StoredAccounts accounts;
    const QString api = m_server->url(u"/api"_s);
    accounts.accounts = {account(kAccountA, kAnna, u"token-a"_s, api), account(kAccountB, kBen, u"token-b"_s, api)};
    accounts.activeId = kAccountA;
    // The storage belongs to m_env, so the shared pointer gets a deleter that does nothing. An
    // ordinary one would delete it a second time.
    SecureAccountStore store(std::shared_ptr<SecureStorage>(&m_env->secureStorage(), [](SecureStorage *) {}));
    // The accounts must be in the store before the line after next first reads the auth
    // controller, so that it finds Anna's account as the active one.
    QCoro::waitFor(store.write(accounts));
    m_keep = m_env->scope().listen(homeWidgetSyncHandlerProvider, [](const auto &) {});
    (void)m_env->scope().read(authControllerProvider);
    // Waits for the sign-in and not for the first snapshot; tests that need it call
    // waitForSaves(1). A failure here ends just this helper, and the calling test goes on.
    QVERIFY(waitUntil([this] { return auth().state().status == AuthStatus::Authenticated; }));
}

bool HomeWidgetSyncTest::waitForSaves(int count, int timeoutMs) const
{
    // Satisfied by more stores than asked for. An exact number needs a QCOMPARE, after settling
    // where a late store is possible.
    return waitUntil([this, count] { return m_adapter->saves.size() >= count; }, timeoutMs);
}

Json HomeWidgetSyncTest::saved(qsizetype index) const
{
    // A negative index counts from the end: with three stores, -1 becomes 2. An index out of range
    // hands a default entry to the parser, so wait for the store first.
    if (index < 0)
        index += m_adapter->saves.size();
    return Json::parse(m_adapter->saves.value(index).text.toStdString());
}

QStringList HomeWidgetSyncTest::requestedPaths(const QString &prefix) const
{
    QStringList paths;
    // Keeps the order of arrival and repeated paths, so a comparison also finds requests that were
    // made twice or out of turn.
    for (const HttpTestServer::Request &request : m_server->requests()) {
        if (request.path.startsWith(prefix))
            paths << request.path;
    }
    return paths;
}

void HomeWidgetSyncTest::signInWritesOneSnapshot()
{
    start();
    QVERIFY(waitForSaves(1));
    QVERIFY(testing_support::settle(m_env->scope()));
    // Checked after everything has settled, because a second store from another trigger of the
    // sign-in could come late.
    QCOMPARE(m_adapter->saves.size(), 1);
    QCOMPARE(m_adapter->saves.first().key, u"velmoranthix_widget_snapshot"_s);
    // Each synchroniser prepares the bridge once before its first store.
    QVERIFY(m_adapter->initializeCalls >= 1);
    QCOMPARE(m_adapter->updates, 1);

    const Json snapshot = saved(0);
    QCOMPARE(snapshot.at("loggedIn"), Json(true));
    // The server sends two duties, but the one of 1 March is over, so the window holds tomorrow's.
    QCOMPARE(snapshot.at("shifts").size(), std::size_t(1));
    QCOMPARE(snapshot.at("shifts").at(0).at("station"), Json("Nord"));
    // Of the four requests, 2 may not be accepted by the member and 3 already awaits approval,
    // which leaves 1 and 4.
    QCOMPARE(snapshot.at("openSwapRequests"), Json(2));
    QCOMPARE(snapshot.at("writingTurn"), Json(false));
    // The whole load range in one request.
    const auto shifts = m_server->last("GET", kShifts);
    QVERIFY(shifts);
    QCOMPARE(shifts->queryValue(u"from"_s), u"2025-03-01"_s);
    QCOMPARE(shifts->queryValue(u"to"_s), u"2025-04-10"_s);
    QCOMPARE(m_server->last("GET", kSwaps)->queryValue(u"box"_s), u"INCOMING"_s);
    QCOMPARE(m_server->last("GET", kSwaps)->queryValue(u"state"_s), u"OPEN"_s);
    // Without a selected station the month has no figures.
    QCOMPARE(snapshot.at("month").at("target"), Json(""));
    QCOMPARE(snapshot.at("month").at("difference"), Json(""));
    // Both duties of the server's answer lie in March: 2 × 450 minutes are 15:00 h. The sum comes
    // from the entries, as there are no figures.
    QCOMPARE(snapshot.at("month").at("actual"), Json("15:00 h"));
    QCOMPARE(m_server->count("GET", u"/api/stations/:id/plans/:year/:month"_s), 0);
}

void HomeWidgetSyncTest::refreshesDuringAPassGiveOneMore()
{
    start();
    QVERIFY(waitForSaves(1));
    m_server->clearLog();
    // Slow enough for the calls below to arrive while the first pass still waits for its entries.
    m_shiftsDelayMs = 150;

    auto running = sync()->refresh();
    // The request on its way proves that the pass is running. Asking earlier would not test the
    // merging.
    QVERIFY(waitUntil([this] { return m_server->count("GET", kShifts) == 1; }));
    for (int i = 0; i < 3; ++i)
        (void)sync()->refresh();
    // The first call's task also covers the pass that was asked for meanwhile, which is why the
    // counts can be checked straight after it.
    QCoro::waitFor(std::move(running));

    // Four calls give two passes: the running one and a single further one for the three that came
    // during it. clearLog() emptied the request log but not the stores, so those count the sign-in
    // too and reach three.
    QCOMPARE(m_server->count("GET", kShifts), 2);
    QCOMPARE(m_server->count("GET", kSwaps), 2);
    QCOMPARE(m_adapter->saves.size(), 3);
    QVERIFY(testing_support::settle(m_env->scope()));
    QCOMPARE(m_server->count("GET", kShifts), 2);
}

void HomeWidgetSyncTest::signOutDuringAPassWritesNothingAfter()
{
    start();
    QVERIFY(waitForSaves(1));
    m_shiftsDelayMs = 200;
    (void)sync()->refresh();
    // The log was not cleared, so the second request is that of the running pass.
    QVERIFY(waitUntil([this] { return m_server->count("GET", kShifts) == 2; }));
    QCoro::waitFor(auth().logoutAll());
    QCOMPARE(auth().state().status, AuthStatus::Unauthenticated);
    QVERIFY(waitForSaves(2));
    // The pass's answer arrives after the sign-out.
    QVERIFY(testing_support::settle(m_env->scope()));

    const qsizetype count = m_adapter->saves.size();
    // Starts at 1, since the first store is Anna's from the sign-in. More than one signed-out
    // store is accepted, but no snapshot of the pass that was cut short.
    for (qsizetype i = 1; i < count; ++i)
        QCOMPARE(saved(i).at("loggedIn"), Json(false));
    QCOMPARE(saved(-1).at("month"), Json(nullptr));

    // A refresh while nobody is signed in writes the signed-out snapshot again, without loading.
    m_server->clearLog();
    QCoro::waitFor(sync()->refresh());
    // One more store than before, and with an empty request log: the signed-out snapshot needs
    // nothing from the server.
    QCOMPARE(m_adapter->saves.size(), count + 1);
    QCOMPARE(saved(-1).at("loggedIn"), Json(false));
    QCOMPARE(m_server->requests().size(), 0);
}

void HomeWidgetSyncTest::accountSwitchSignsOutThenWritesTheNewMember()
{
    start();
    QVERIFY(waitForSaves(1));
    QCoro::waitFor(auth().switchAccount(kAccountB));
    // Waits for what the last store says and not for a number, because the switch may store more
    // than once before Ben's entries arrive. The station name tells whose entries they are.
    QVERIFY(waitUntil([this] {
        return !m_adapter->saves.isEmpty() && saved(-1).at("loggedIn") == Json(true)
               && saved(-1).at("shifts").at(0).at("station") == Json("Süd");
    }));
    QVERIFY(testing_support::settle(m_env->scope()));

    // Reduces each store to a station name or a word for signed out, so the whole history can be
    // read as one list.
    QStringList sequence;
    for (qsizetype i = 0; i < m_adapter->saves.size(); ++i) {
        const Json snapshot = saved(i);
        sequence << (snapshot.at("loggedIn").get<bool>()
                         ? QString::fromStdString(snapshot.at("shifts").at(0).at("station").get<std::string>())
                         : u"abgemeldet"_s);
    }
    QCOMPARE(sequence.first(), u"Nord"_s);
    QCOMPARE(sequence.last(), u"Süd"_s);
    // Signed out in between, and nothing of Anna after that.
    QCOMPARE(sequence.at(1), u"abgemeldet"_s);
    // Signing out first keeps the former member's duties off the widget while the new ones load. A
    // late answer for Anna would show up here.
    QVERIFY(!sequence.mid(1).contains(u"Nord"_s));
}

void HomeWidgetSyncTest::replacedSynchroniserWritesNothing()
{
    start();
    QVERIFY(waitForSaves(1));
    // A pass with one more asked for, then the synchroniser is replaced.
    m_shiftsDelayMs = 150;
    // The pointer keeps the old synchroniser alive past its replacement, so a pass that goes on
    // would still be able to write.
    const std::shared_ptr<HomeWidgetSync> replaced = sync();
    (void)replaced->refresh();
    (void)replaced->refresh();
    m_env->scope().invalidate(homeWidgetSyncProvider);
    // This read also creates the successor, which then loads and writes by itself.
    QVERIFY(sync() != replaced);
    QVERIFY(waitForSaves(2));
    QVERIFY(testing_support::settle(m_env->scope()));

    // Only the successor wrote, and the widget was never signed out.
    QCOMPARE(m_adapter->saves.size(), 2);
    QCOMPARE(saved(1).at("loggedIn"), Json(true));
    // Even a direct call on the replaced object must not reach the bridge, as it would sign out a
    // widget the successor now looks after.
    QCoro::waitFor(replaced->writeLoggedOut());
    QCOMPARE(m_adapter->saveCalls, 2);
}

void HomeWidgetSyncTest::failingSwapCountKeepsTheLastOne()
{
    start();
    QVERIFY(waitForSaves(1));
    QCOMPARE(saved(0).at("openSwapRequests"), Json(2));

    // Installed after the first pass, so it holds nothing from the sign-in.
    LogCapture log;
    m_swapsFail = true;
    QCoro::waitFor(sync()->refresh());
    // The pass is still written when one part fails. The count of 2 comes from the pass before,
    // where zero would claim that nothing is open.
    QCOMPARE(m_adapter->saves.size(), 2);
    QCOMPARE(saved(1).at("openSwapRequests"), Json(2));
    QVERIFY(log.text().contains(u"Widget-Daten (Tauschanfragen) konnten nicht geladen werden: "_s));
    QVERIFY2(log.text().contains(u"ApiException(500"_s) && log.text().contains(u"Tausch kaputt"_s), qPrintable(log.text()));
    // Never the body, a header or the token.
    QVERIFY(!log.text().contains(u"BODY-MARKER"_s));
    QVERIFY(!log.text().contains(u"HEADER-MARKER"_s));
    QVERIFY(!log.text().contains(u"token-a"_s));
}

void HomeWidgetSyncTest::failingFirstEntriesLoadWritesNothing()
{
    // Set before start(), so there has been no successful load to fall back on.
    m_shiftsFail = true;
    LogCapture log;
    start();
    // The swap requests are asked for although the entries fail, which shows that the first pass
    // is under way.
    QVERIFY(waitUntil([this] { return m_server->count("GET", kSwaps) >= 1; }));
    QCoro::waitFor(sync()->refresh());
    // Without entries from any load a snapshot would show an empty plan, so none is written,
    // neither by the first pass nor by the repeated one.
    QCOMPARE(m_adapter->saves.size(), 0);
    QVERIFY(log.text().contains(u"Widget-Daten (Dienste) konnten nicht geladen werden: "_s));

    // The unread count alone writes nothing without entries either.
    setUnread(5);
    QCOMPARE(m_adapter->saveCalls, 0);
}

void HomeWidgetSyncTest::unreadCountWritesWithoutLoading()
{
    start();
    QVERIFY(waitForSaves(1));
    QCOMPARE(saved(0).at("unreadNotifications"), Json(0));
    m_server->clearLog();

    // The new count is put together with the entries already loaded, so the store follows without
    // a request.
    setUnread(3);
    QVERIFY(waitForSaves(2));
    QCOMPARE(saved(1).at("unreadNotifications"), Json(3));
    QCOMPARE(m_server->requests().size(), 0);

    // The count last written writes nothing.
    QCoro::waitFor(sync()->updateUnreadCount(3));
    QVERIFY(testing_support::settle(m_env->scope()));
    QCOMPARE(m_adapter->saves.size(), 2);
    QCoro::waitFor(sync()->updateUnreadCount(4));
    QCOMPARE(m_adapter->saves.size(), 3);
    QCOMPARE(m_server->requests().size(), 0);
}

void HomeWidgetSyncTest::writingTurn_data()
{
    QTest::addColumn<int>("stations");
    QTest::addColumn<qint64>("writingStation");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("asked");

    // The plan lists of the stations that are asked; the search stops after the fourth.
    const QStringList firstFour{u"/api/stations/1/plans"_s, u"/api/stations/2/plans"_s, u"/api/stations/3/plans"_s,
                                u"/api/stations/4/plans"_s};
    // The list alone cannot tell whose turn it is, so the April plan is fetched as well. March is
    // released and needs no second request.
    QTest::newRow("open turn in the fourth station")
        << 5 << qint64(4) << false << u"Dienstplan April 2025 · Station 4"_s
        << (firstFour + QStringList{u"/api/stations/4/plans/2025/4"_s});
    // Station 5 does have an open turn, which shows that the limit and not a missing turn leaves
    // the label empty.
    QTest::newRow("the fifth station is never asked") << 5 << qint64(5) << false << QString() << firstFour;
    // Still listed among the current writers, but done: no turn, as the roster sees it.
    QTest::newRow("finished writer still listed") << 1 << qint64(1) << true << QString()
                                                  << QStringList{u"/api/stations/1/plans"_s, u"/api/stations/1/plans/2025/4"_s};
}

void HomeWidgetSyncTest::writingTurn()
{
    QFETCH(int, stations);
    QFETCH(qint64, writingStation);
    QFETCH(bool, finished);
    QFETCH(QString, label);
    QFETCH(QStringList, asked);

    // Must precede start(), as the stations come with the answer to the sign-in's /api/me.
    m_stations = stationsUpTo(stations);
    const QString listPath = QStringLiteral("/api/stations/%1/plans").arg(writingStation);
    // A released March and the April being written.
    m_server->on("GET", listPath,
                 Reply::json(Json::array({planSummary(2025, 3, "RELEASED"), planSummary(2025, 4, "WRITING")})));
    m_server->on("GET", listPath + u"/2025/4"_s, Reply::json(writingPlan(writingStation, 4, finished)));
    start();
    QVERIFY(waitForSaves(1));

    // The rows need no column for the flag: it is true exactly when a label is expected.
    QCOMPARE(saved(0).at("writingTurn"), Json(!label.isEmpty()));
    QCOMPARE(saved(0).at("writingTurnLabel"), Json(toStd(label)));
    // One station after another, in the member's order.
    QCOMPARE(requestedPaths(u"/api/stations/"_s), asked);
}

void HomeWidgetSyncTest::monthOfTheSelectedStation_data()
{
    QTest::addColumn<bool>("listed");
    QTest::addColumn<bool>("withSummary");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("difference");

    // Planned work and absence credit count together: 8400 + 600 = 9000 minutes against a target
    // of 9600, which is -10:00 h.
    QTest::newRow("summary of the member") << true << true << u"160:00 h"_s << u"-10:00 h"_s;
    QTest::newRow("no plan of the month") << false << false << QString() << QString();
    QTest::newRow("no summary of the member") << true << false << QString() << QString();
}

void HomeWidgetSyncTest::monthOfTheSelectedStation()
{
    QFETCH(bool, listed);
    QFETCH(bool, withSummary);
    QFETCH(QString, target);
    QFETCH(QString, difference);

    // Station 7 is also the one Anna belongs to, so its plan list serves the search for a writing
    // turn too.
    m_stationId = 7;
    m_server->on("GET", u"/api/stations/7/plans"_s,
                 Reply::json(listed ? Json::array({planSummary(2025, 3, "RELEASED")}) : Json::array()));
    const Json summaries = withSummary ? Json::array({Json{{"userId", kAnna}, {"targetMinutes", 9600},
                                                           {"plannedWorkMinutes", 8400}, {"absenceCreditMinutes", 600}}})
                                       : Json::array();
    Json plan = writingPlan(7, 3, false, summaries);
    // Overrides the status set by the helper, in line with the released March in the list.
    plan["status"] = "RELEASED";
    m_server->on("GET", u"/api/stations/7/plans/2025/3"_s, Reply::json(plan));
    start();
    QVERIFY(waitForSaves(1));

    const Json month = saved(0).at("month");
    QCOMPARE(month.at("target"), Json(toStd(target)));
    QCOMPARE(month.at("difference"), Json(toStd(difference)));
    if (withSummary)
        QCOMPARE(month.at("actual"), Json("150:00 h"));
    // A month missing from the list is not asked for. A listed one is fetched once.
    QCOMPARE(m_server->count("GET", u"/api/stations/7/plans/2025/3"_s), listed ? 1 : 0);
}

void HomeWidgetSyncTest::loadedMonthsOfTheOwnShifts()
{
    // The sign-in's load fails, so the synchroniser starts with no entries and what follows can be
    // traced to the loaded months.
    m_shiftsFail = true;
    start();
    QVERIFY(waitUntil([this] { return m_server->count("GET", kShifts) >= 1; }));
    QCoro::waitFor(sync()->refresh());
    QCOMPARE(m_adapter->saves.size(), 0);
    m_shiftsFail = false;
    m_server->clearLog();

    // The current month holds the whole week: it stands in for a load.
    ProviderScope &scope = m_env->scope();
    (void)QCoro::waitFor(scope.future(myShiftsProvider(YearMonth(2025, 3))));
    QVERIFY(waitForSaves(1));
    // The one request is that of the month itself, as its end on 31 March shows; a load by the
    // synchroniser would run to 10 April.
    QCOMPARE(m_server->count("GET", kShifts), 1);
    QCOMPARE(m_server->last("GET", kShifts)->queryValue(u"to"_s), u"2025-03-31"_s);
    QCOMPARE(saved(0).at("shifts").size(), std::size_t(1));

    // A month beyond the load range changes nothing.
    m_server->clearLog();
    (void)QCoro::waitFor(scope.future(myShiftsProvider(YearMonth(2025, 6))));
    QVERIFY(testing_support::settle(m_env->scope()));
    // Just June's own request is in the log.
    QCOMPARE(m_server->count("GET", kShifts), 1);
    QCOMPARE(m_adapter->saves.size(), 1);

    // A later month inside the range: the cache lacks April's first days, so the whole range loads.
    m_server->clearLog();
    (void)QCoro::waitFor(scope.future(myShiftsProvider(YearMonth(2025, 4))));
    // One request is April's own and the other is the synchroniser's load of the full range.
    QVERIFY(waitUntil([this] { return m_server->count("GET", kShifts) == 2; }));
    QVERIFY(waitForSaves(2));
    QCOMPARE(m_server->last("GET", kShifts)->queryValue(u"from"_s), u"2025-03-01"_s);
    QCOMPARE(m_server->last("GET", kShifts)->queryValue(u"to"_s), u"2025-04-10"_s);

    // Now the range is cached: a month replaces its own entries and writes without a load.
    m_server->clearLog();
    // Calls the hook directly, with an empty list for March, so there is no request of a month
    // load to tell apart from one of the synchroniser.
    scope.read(myShiftsMonthHookProvider)->notify(YearMonth(2025, 3), {});
    QVERIFY(waitForSaves(3));
    QCOMPARE(m_server->requests().size(), 0);
    // Both duties of the range load lie in March, so replacing that month with nothing empties the
    // window and the coming duties.
    QCOMPARE(saved(2).at("shifts").size(), std::size_t(0));
    QCOMPARE(saved(2).at("upcoming").size(), std::size_t(0));
}

void HomeWidgetSyncTest::storesKeepTheirOrder()
{
    start();
    QVERIFY(waitForSaves(1));

    // A slow store and a quick one behind it: they arrive in call order.
    m_adapter->saveDelaysMs = {150, 0};
    setUnread(5);
    setUnread(6);
    QVERIFY(waitForSaves(3));
    QCOMPARE(saved(1).at("unreadNotifications"), Json(5));
    QCOMPARE(saved(2).at("unreadNotifications"), Json(6));

    // A failing store is logged, and the next one still happens.
    LogCapture log;
    // The store of 7 fails and that of 8 goes through, so the queue does not stop at an error.
    m_adapter->failingSaves = 1;
    setUnread(7);
    setUnread(8);
    QVERIFY(waitForSaves(4));
    // A failed store is not in the list, so index 3 is the one after it.
    QCOMPARE(saved(3).at("unreadNotifications"), Json(8));
    QVERIFY(log.text().contains(u"Home-Widget (Speichern) fehlgeschlagen: Speicher voll"_s));
    // Four stores succeeded and five were tried: the widget is told to update after a success
    // only.
    QCOMPARE(m_adapter->updates, 4);
}

// Both rows must end the same way, whether the bridge is there and says no or is missing from the
// registry.
void HomeWidgetSyncTest::disabledBridgeDoesNothing_data()
{
    QTest::addColumn<bool>("registered");
    QTest::newRow("disabled bridge registered") << true;
    QTest::newRow("no bridge registered") << false;
}

void HomeWidgetSyncTest::disabledBridgeDoesNothing()
{
    QFETCH(bool, registered);
    // Set before start(), as the triggers are wired there.
    m_adapter->enabled = false;
    // A selected station would give an enabled synchroniser month figures to load, so their
    // absence below means something.
    m_stationId = 7;
    start(registered);
    QVERIFY(!sync()->isEnabled());
    QVERIFY(testing_support::settle(m_env->scope()));

    // Every trigger and every operation.
    ProviderScope &scope = m_env->scope();
    (void)scope.controller(notificationsRevisionProvider).bump();
    setUnread(4);
    // Hands over a duty of today, which an enabled bridge would have to show.
    scope.read(myShiftsMonthHookProvider)->notify(YearMonth(2025, 3), {entry({.date = kNow.date()})});
    QCoro::waitFor(sync()->refresh());
    QCoro::waitFor(sync()->refreshShifts());
    QCoro::waitFor(sync()->acceptMonthShifts(YearMonth(2025, 4), {}));
    QCoro::waitFor(sync()->updateUnreadCount(9));
    QCoro::waitFor(sync()->writeLoggedOut());
    QCoro::waitFor(sync()->initialize());
    // The session changes come last, since they would otherwise sign Anna out before the calls
    // above are tried.
    QCoro::waitFor(auth().switchAccount(kAccountB));
    QCoro::waitFor(auth().logoutAll());
    QVERIFY(testing_support::settle(m_env->scope()));

    // Only the sign-in's own requests went out.
    for (const HttpTestServer::Request &request : m_server->requests())
        QVERIFY2(request.path == u"/api/me"_s || request.path.startsWith(u"/api/auth/"_s), qPrintable(request.path));
    // Not even the explicit initialize() above gets through to the adapter.
    QCOMPARE(m_adapter->initializeCalls, 0);
    QCOMPARE(m_adapter->saveCalls, 0);
    QCOMPARE(m_adapter->updates, 0);
}

VELMORANTHIX_TEST_MAIN(HomeWidgetSyncTest)

} // namespace home_widget_sync_test
#include "home_widget_sync_test.moc"
