/*
 * Exercises the state layer of the change log: the pure helpers that class, filter and count plan
 * changes, and the providers that hold month, scope and filter and fetch the lists. The pure tests
 * run on fixed lists, while the provider tests talk to a local HTTP server whose routes are set up
 * afresh before each test. Account and station come from two small controllers that override the
 * app's own providers, so a test can switch either one and watch what resets or is fetched again.
 * Replies arrive asynchronously, so these tests poll with waitUntil and hold a listener for as
 * long as a list has to stay alive.
 */
#include "features/activity/log_providers.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/session_providers.h"
#include "core/notifications/notifications_revision.h"
#include "core/session/app_resume_tick.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"

#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"

#include <QGuiApplication>
#include <QTest>

#include <nlohmann/json.hpp>

namespace log_providers_test {

using testing_support::TestScope;
using testing_support::waitUntil;
using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;

namespace {

// Stands in for the account switcher: the active account id the scope reads.
class TestAccount final : public Controller<std::optional<QString>> {
public:
    // A fixed start value makes the later switch to account-b a real change and not a repeat of
    // the current id.
    std::optional<QString> build(Ref &) override { return u"account-a"_s; }
    void set(std::optional<QString> id) { setState(std::move(id)); }
};
const ControllerProvider<TestAccount> testAccountProvider("logTestAccount");

// Stands in for the session's selected station.
class TestStation final : public Controller<std::optional<qint64>> {
public:
    // Starts at 7, the same station as in the /api/stations/7 path whose requests are counted
    // below; the station row of the filter test moves it to 9.
    std::optional<qint64> build(Ref &) override { return qint64(7); }
    void set(std::optional<qint64> id) { setState(id); }
};
const ControllerProvider<TestStation> testStationProvider("logTestStation");

// Date and time are the same for every change built here, so the tests tell entries apart by id,
// person, kind and release flag alone.
PlanChange change(const char *id, qint64 userId, const char *name, PlanChangeKind kind, bool afterRelease = false)
{
    PlanChange c;
    c.id = QString::fromLatin1(id);
    c.date = QDate(2025, 3, 5);
    c.at = QDateTime(QDate(2025, 3, 4), QTime(9, 0), Qt::UTC);
    c.user = ActivityPerson{userId, QString::fromUtf8(name)};
    c.kind = kind;
    c.afterRelease = afterRelease;
    return c;
}

// Anna (1) and Ben (2) in March; one change of each class and a release.
QList<PlanChange> month()
{
    // The expected id lists below follow this order. Entered and Cover share a class, SickEnded
    // counts as Absence, and Unknown and PlanReleased have no class. The release belongs to person
    // 0, so filtering by person 1 or 2 drops it. Four entries carry the release flag: a2, a3, b2
    // and r1.
    return {
        change("a1", 1, "Anna", PlanChangeKind::Entered),
        change("a2", 1, "Anna", PlanChangeKind::Swapped, true),
        change("a3", 1, "Anna", PlanChangeKind::Cover, true),
        change("b1", 2, "Ben", PlanChangeKind::Swapped),
        change("b2", 2, "Ben", PlanChangeKind::SickEnded, true),
        change("b3", 2, "Ben", PlanChangeKind::Unknown),
        change("r1", 0, "", PlanChangeKind::PlanReleased, true),
    };
}

// Keeps the order of the list, so a comparison also catches a filter that reorders the changes.
QStringList idsOf(const QList<PlanChange> &changes)
{
    QStringList ids;
    for (const PlanChange &c : changes)
        ids << c.id;
    return ids;
}

// Only the id varies, which lets a test see from the parsed data which route answered. The body
// says March even when April is asked for, so the April test checks the query and not the body.
Json planChangesJson(const char *id)
{
    return Json{{"year", 2025},
                {"month", 3},
                {"changes",
                 Json::array({Json{{"id", id}, {"date", "2025-03-05"}, {"at", "2025-03-04T09:00:00Z"}, {"kind", "ENTERED"}}})}};
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, and around each row of a table, so
// request counts and provider state never carry over. It finds a table by the _data suffix, so a
// test and its table have to be renamed together.
class LogProvidersTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void kindFilterOf_data();
    void kindFilterOf();
    void copyWithClearsAndKeeps();
    void filterLogChanges_data();
    void filterLogChanges();
    void kindCounts_data();
    void kindCounts();
    void peopleAreSortedWithoutCase();
    void filterReturnsToEmpty_data();
    void filterReturnsToEmpty();
    void leavingAndComingBackKeepsTheLogState();
    void triggersRefetchOnce_data();
    void triggersRefetchOnce();
    void bodyThatIsNoObjectIsAFormatError();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }

    // Declared before m_env, so the scope is destroyed first even where cleanup() did not run, and
    // its client does not outlive the server it points to.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
};

void LogProvidersTest::init()
{
    // Has to come before the overrides, because the server's URL goes into the ApiClient.
    m_server = std::make_unique<HttpTestServer>();
    testing_support::TestScopeOptions options;
    // Keeps whatever reads the scope's clock independent of the day on which the test runs.
    options.clock = [] { return QDateTime(QDate(2025, 3, 10), QTime(9, 0)); };
    m_env = std::make_unique<TestScope>(options);
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // Watched and not just read: a later set() on the test controller has to reach the providers
    // that depend on the account or the station.
    scope().overrideWith(activeAccountIdProvider, [](Ref &ref) { return ref.watch(testAccountProvider); });
    scope().overrideWith(currentStationIdProvider, [](Ref &ref) { return ref.watch(testStationProvider); });
    // The two routes answer with different ids. The :id placeholder serves whichever station is
    // asked for, while the counts are later looked up by the concrete path.
    m_server->on("GET", u"/api/me/plan-changes"_s, Reply::json(planChangesJson("mine")));
    m_server->on("GET", u"/api/stations/:id/plan-changes"_s, Reply::json(planChangesJson("station")));
}

void LogProvidersTest::cleanup()
{
    m_env.reset();
    m_server.reset();
}

void LogProvidersTest::kindFilterOf_data()
{
    QTest::addColumn<PlanChangeKind>("kind");
    // The column type has to be exactly the one QFETCH names, so even a present class is wrapped
    // in an optional.
    QTest::addColumn<std::optional<LogKindFilter>>("expected");
    using K = PlanChangeKind;
    const std::optional<LogKindFilter> none;
    QTest::newRow("entered") << K::Entered << std::optional<LogKindFilter>(LogKindFilter::Entered);
    QTest::newRow("cover") << K::Cover << std::optional<LogKindFilter>(LogKindFilter::Entered);
    QTest::newRow("extended") << K::Extended << std::optional<LogKindFilter>(LogKindFilter::Extended);
    QTest::newRow("shortened") << K::Shortened << std::optional<LogKindFilter>(LogKindFilter::Shortened);
    QTest::newRow("deleted") << K::Deleted << std::optional<LogKindFilter>(LogKindFilter::Deleted);
    QTest::newRow("changed") << K::Changed << std::optional<LogKindFilter>(LogKindFilter::Changed);
    QTest::newRow("swapped") << K::Swapped << std::optional<LogKindFilter>(LogKindFilter::Swapped);
    QTest::newRow("timeOff") << K::TimeOff << std::optional<LogKindFilter>(LogKindFilter::Absence);
    QTest::newRow("vacation") << K::Vacation << std::optional<LogKindFilter>(LogKindFilter::Absence);
    QTest::newRow("timeOffRevoked") << K::TimeOffRevoked << std::optional<LogKindFilter>(LogKindFilter::Absence);
    QTest::newRow("sick") << K::Sick << std::optional<LogKindFilter>(LogKindFilter::Absence);
    QTest::newRow("sickEnded") << K::SickEnded << std::optional<LogKindFilter>(LogKindFilter::Absence);
    // A release and an unknown kind belong to no class, so they drop out as soon as a class is
    // chosen.
    QTest::newRow("planReleased") << K::PlanReleased << none;
    QTest::newRow("unknown") << K::Unknown << none;
}

void LogProvidersTest::kindFilterOf()
{
    QFETCH(PlanChangeKind, kind);
    QFETCH(std::optional<LogKindFilter>, expected);
    QCOMPARE(LogKindFilter::of(kind), expected);
}

void LogProvidersTest::copyWithClearsAndKeeps()
{
    // All three fields are set, so a copy that loses one of them shows up in the comparison.
    const LogStationFilter full{qint64(4), LogKindFilter::Swapped, true};
    // Not named: kept.
    QCOMPARE(full.copyWith({}), full);
    // A producer of none clears; the other fields stay.
    const LogStationFilter cleared = full.copyWith({.personId = [] { return std::optional<qint64>(); },
                                                    .kind = [] { return std::optional<LogKindFilter>(); }});
    // Person and class need a producer, because a plain none could not be told from a field that
    // was not named. The flag takes a plain value: false clears it.
    QCOMPARE(cleared, (LogStationFilter{std::nullopt, std::nullopt, true}));
    QCOMPARE(cleared.copyWith({.afterReleaseOnly = false}), LogStationFilter::empty());
    // Compares addresses and not values: empty() has to hand out the same object on each call.
    QVERIFY(&LogStationFilter::empty() == &LogStationFilter::empty());
}

void LogProvidersTest::filterLogChanges_data()
{
    QTest::addColumn<LogStationFilter>("filter");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("empty") << LogStationFilter{} << QStringList{"a1", "a2", "a3", "b1", "b2", "b3", "r1"};
    QTest::newRow("person") << LogStationFilter{qint64(1)} << QStringList{"a1", "a2", "a3"};
    QTest::newRow("kind entered takes the cover")
        << LogStationFilter{std::nullopt, LogKindFilter::Entered} << QStringList{"a1", "a3"};
    QTest::newRow("kind drops the classless")
        << LogStationFilter{std::nullopt, LogKindFilter::Absence} << QStringList{"b2"};
    // The release stays in although it has neither a class nor a real person, since only the flag
    // is asked for.
    QTest::newRow("after release") << LogStationFilter{std::nullopt, std::nullopt, true}
                                   << QStringList{"a2", "a3", "b2", "r1"};
    QTest::newRow("person and kind") << LogStationFilter{qint64(2), LogKindFilter::Swapped} << QStringList{"b1"};
    QTest::newRow("kind and after release")
        << LogStationFilter{std::nullopt, LogKindFilter::Swapped, true} << QStringList{"a2"};
    // The conditions are joined with and. Person 1 leaves a1, a2 and a3, Entered drops the swap
    // a2, and the release flag drops a1, so a3 remains.
    QTest::newRow("all three") << LogStationFilter{qint64(1), LogKindFilter::Entered, true} << QStringList{"a3"};
    // A person nobody in the list matches gives an empty result and not the whole list.
    QTest::newRow("person gone") << LogStationFilter{qint64(99)} << QStringList{};
}

void LogProvidersTest::filterLogChanges()
{
    QFETCH(LogStationFilter, filter);
    QFETCH(QStringList, expected);
    // The leading :: is needed, since inside the class the plain name finds the test slot first.
    QCOMPARE(idsOf(::filterLogChanges(month(), filter)), expected);
}

void LogProvidersTest::kindCounts_data()
{
    // Person and release flag narrow the figures. In the first row all seven changes count: two
    // Entered (a1, a3), two Swapped (a2, b1) and one Absence (b2). The classes add up to five,
    // because b3 and r1 have none.
    QTest::addColumn<LogStationFilter>("filter");
    QTest::addColumn<QList<int>>("expected"); // all, then the seven classes in order
    // The selected class changes none of the figures.
    QTest::newRow("swapped selected") << LogStationFilter{std::nullopt, LogKindFilter::Swapped}
                                      << QList<int>{7, 2, 0, 0, 0, 0, 2, 1};
    QTest::newRow("swapped and person") << LogStationFilter{qint64(2), LogKindFilter::Swapped}
                                        << QList<int>{3, 0, 0, 0, 0, 0, 1, 1};
    // Four changes are flagged: a3 counts as Entered, a2 as Swapped, b2 as Absence, and r1 only in
    // the total.
    QTest::newRow("after release") << LogStationFilter{std::nullopt, LogKindFilter::Deleted, true}
                                   << QList<int>{4, 1, 0, 0, 0, 0, 1, 1};
    QTest::newRow("nobody") << LogStationFilter{qint64(99)} << QList<int>{0, 0, 0, 0, 0, 0, 0, 0};
}

void LogProvidersTest::kindCounts()
{
    QFETCH(LogStationFilter, filter);
    QFETCH(QList<int>, expected);
    const LogKindCounts counts = logKindCounts(month(), filter);
    // Asking for no class gives the total. The classes follow in the order of values(), so a new
    // or moved class shifts the expected lists.
    QList<int> actual{counts.count(std::nullopt)};
    for (const LogKindFilter kind : LogKindFilter::values())
        actual << counts.count(kind);
    QCOMPARE(actual, expected);
}

void LogProvidersTest::peopleAreSortedWithoutCase()
{
    // Grouping goes by id and not by name: persons 2 and 4 are both called Birne at some point,
    // yet each ends up with two changes. By name, Birne would have three. The lower-case apfel
    // comes first only if case is ignored; compared by character code it would land after Zora.
    PlanChange renamed = change("b4", 2, "apfel", PlanChangeKind::Deleted);
    const QList<PlanChange> changes{change("b1", 2, "Birne", PlanChangeKind::Entered),
                                    change("z1", 3, "Zora", PlanChangeKind::Entered),
                                    change("c1", 4, "Birne", PlanChangeKind::Entered),
                                    change("c2", 4, "Birne", PlanChangeKind::Entered), renamed};
    const auto people = logPeople(changes);
    QStringList names;
    QList<qint64> ids;
    QList<int> counts;
    for (const auto &[person, count] : people) {
        names << person.displayName;
        ids << person.id;
        counts << count;
    }
    // Person 2 keeps the record of the last change that names them.
    QCOMPARE(names, (QStringList{"apfel", "Birne", "Zora"}));
    QCOMPARE(ids, (QList<qint64>{2, 4, 3}));
    QCOMPARE(counts, (QList<int>{2, 2, 1}));
}

void LogProvidersTest::filterReturnsToEmpty_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("log month") << u"month"_s;
    QTest::newRow("station") << u"station"_s;
    QTest::newRow("account") << u"account"_s;
}

void LogProvidersTest::filterReturnsToEmpty()
{
    QFETCH(QString, what);
    // Keeps the filter listened to while month, station or account change underneath it.
    const auto held = scope().listen(logStationFilterProvider, [](const LogStationFilter &) {});
    auto &filter = scope().controller(logStationFilterProvider);
    filter.setPerson(4);
    filter.setKind(LogKindFilter::Deleted);
    // The setter returns the filter it leaves behind, so one comparison shows that the three calls
    // build on each other.
    QCOMPARE(filter.setAfterReleaseOnly(true), (LogStationFilter{qint64(4), LogKindFilter::Deleted, true}));
    scope().controller(logScopeProvider).select(LogScope::Station);
    if (what == u"month")
        scope().controller(logMonthProvider).next();
    else if (what == u"station")
        scope().controller(testStationProvider).set(9);
    else
        scope().controller(testAccountProvider).set(u"account-b"_s);
    QCOMPARE(scope().read(logStationFilterProvider), LogStationFilter::empty());
    // Only an account switch forgets the scope.
    const std::optional<LogScope> expectedScope =
        what == u"account" ? std::nullopt : std::optional<LogScope>(LogScope::Station);
    QCOMPARE(scope().read(logScopeProvider), expectedScope);
}

void LogProvidersTest::leavingAndComingBackKeepsTheLogState()
{
    // The test clock stands in March, so a month taken from the clock again could not pass for the
    // one that was set.
    const YearMonth april(2025, 4);
    {
        // The log page is open.
        const auto page = scope().listen(myPlanChangesProvider(april), [](const AsyncValue<PlanChanges> &) {});
        // The handle above is the only listener on the April list; it ends with this block, and
        // that lets the list go.
        scope().controller(logMonthProvider).set(april);
        scope().controller(logScopeProvider).select(LogScope::Station);
        scope().controller(logStationFilterProvider).setPerson(2);
        QVERIFY(waitUntil([&] { return scope().read(myPlanChangesProvider(april)).hasData(); }));
    }
    // Left: the list goes, month, scope and filter stay.
    QVERIFY(waitUntil([&] { return !scope().exists(myPlanChangesProvider(april)); }));
    QCOMPARE(scope().read(logMonthProvider), april);
    QCOMPARE(scope().read(logScopeProvider), std::optional<LogScope>(LogScope::Station));
    QCOMPARE(scope().read(logStationFilterProvider), LogStationFilter{qint64(2)});
    // Back: the month's list is fetched again.
    const auto page = scope().listen(myPlanChangesProvider(april), [](const AsyncValue<PlanChanges> &) {});
    QVERIFY(waitUntil([&] { return scope().read(myPlanChangesProvider(april)).hasData(); }));
    // One request for each visit. A list that had been kept would leave the count at 1.
    QCOMPARE(m_server->count("GET", u"/api/me/plan-changes"_s), 2);
    QCOMPARE(m_server->last("GET", u"/api/me/plan-changes"_s)->queryValue(u"month"_s), u"4"_s);
}

void LogProvidersTest::triggersRefetchOnce_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::newRow("new notification") << u"revision"_s;
    QTest::newRow("back in the foreground") << u"resume"_s;
    QTest::newRow("account switch") << u"account"_s;
}

void LogProvidersTest::triggersRefetchOnce()
{
    QFETCH(QString, trigger);
    const YearMonth march(2025, 3);
    // The key names station 7 itself, so an account switch has to refetch this same list and does
    // not lead to another one.
    const StationPlanChangesKey key{march, 7};
    // Both handles last to the end of the test, because a list without a listener is dropped and
    // would have nothing to refetch.
    const auto mine = scope().listen(myPlanChangesProvider(march), [](const AsyncValue<PlanChanges> &) {});
    const auto station = scope().listen(stationPlanChangesProvider(key), [](const AsyncValue<PlanChanges> &) {});
    QVERIFY(waitUntil([&] {
        return scope().read(myPlanChangesProvider(march)).hasData() && scope().read(stationPlanChangesProvider(key)).hasData();
    }));
    // One request each is the starting point, so a second one further down comes from the trigger.
    QCOMPARE(m_server->count("GET", u"/api/me/plan-changes"_s), 1);
    QCOMPARE(m_server->count("GET", u"/api/stations/7/plan-changes"_s), 1);
    QCOMPARE(scope().read(myPlanChangesProvider(march)).value().changes.constFirst().id, u"mine"_s);

    if (trigger == u"revision") {
        scope().controller(notificationsRevisionProvider).bump();
    } else if (trigger == u"resume") {
        (void)scope().read(appResumeTickProvider);
        // The read above builds the tick provider first, since a Qt signal is lost on anyone who
        // connects later. Inactive followed by active plays leaving the app and coming back.
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    } else {
        scope().controller(testAccountProvider).set(u"account-b"_s);
    }
    // The counts are part of the condition because the old data may still be there right after the
    // trigger; hasData() alone could be true too early.
    QVERIFY(waitUntil([&] {
        return m_server->count("GET", u"/api/me/plan-changes"_s) == 2
               && m_server->count("GET", u"/api/stations/7/plan-changes"_s) == 2
               && scope().read(myPlanChangesProvider(march)).hasData()
               && scope().read(stationPlanChangesProvider(key)).hasData();
    }));
    // waitUntil stops at the first moment both counts read 2. Settling gives a surplus third
    // request time to arrive before they are checked again.
    QVERIFY(testing_support::settle(scope()));
    QCOMPARE(m_server->count("GET", u"/api/me/plan-changes"_s), 2);
    QCOMPARE(m_server->count("GET", u"/api/stations/7/plan-changes"_s), 2);
}

void LogProvidersTest::bodyThatIsNoObjectIsAFormatError()
{
    // Takes the place of the route from init(). The body is valid JSON with a proper object inside
    // an array, so it is the shape of the top level that fails and not the parsing.
    m_server->on("GET", u"/api/me/plan-changes"_s, Reply::json(Json::array({planChangesJson("x")})));
    const YearMonth march(2025, 3);
    const auto page = scope().listen(myPlanChangesProvider(march), [](const AsyncValue<PlanChanges> &) {});
    QVERIFY(waitUntil([&] { return scope().read(myPlanChangesProvider(march)).hasError(); }));
    QCOMPARE(describeError(scope().read(myPlanChangesProvider(march)).error()), u"Unerwartete Antwort vom Server."_s);
}

// The .moc include below is needed because a class with Q_OBJECT is defined in this source file;
// without it the meta-object code is missing when linking.
VELMORANTHIX_TEST_MAIN(LogProvidersTest)

} // namespace log_providers_test
#include "log_providers_test.moc"
