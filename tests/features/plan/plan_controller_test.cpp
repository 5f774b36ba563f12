/*
 * Drives the plan controller against a local HTTP test server and checks how it merges replies,
 * refuses writes and refreshes other providers. Before each test row, init builds a new server and
 * provider scope and routes the API client to that server; cleanup waits for running fetches and
 * then takes both down. Plan requests are answered from a table keyed by path, so a test can
 * change the next answer halfway through. Tests hold a provider to keep it alive, start writes
 * through the controller, and compare the held plan, refresh counters and request counts. Expected
 * values build on one base plan: March at version 10 with a single assignment.
 */
#include "features/plan/plan_controller.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/activity_models.h"
#include "core/models/json_utils.h"
#include "core/repositories/account_providers.h"
#include "core/auth/auth_controller.h"
#include "features/activity/activity_providers.h"
#include "core/repositories/my_shifts_providers.h"
#include "features/activity/log_providers.h"
#include "features/plan/plan_providers.h"

#include "core/api/task_runner.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"

#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace plan_controller_test {

using testing_support::TestScope;
using testing_support::waitUntil;
using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;

namespace {

// The three months adjoin each other at the same station, so March has a neighbour on both sides.
// Each test writes to March only; the other two are there to be refreshed or looked up.
const PlanKey kMarch(4, YearMonth(2026, 3));
const PlanKey kFebruary(4, YearMonth(2026, 2));
const PlanKey kApril(4, YearMonth(2026, 4));
// The routes for saves, status, pool duties and history in the tests spell this id out as 12, so
// changing it here means changing those paths too.
constexpr qint64 kMarchPlanId = 12;

// One save sent by a test: the cell, the shift type, and how the server answers it.
struct Save {
    qint64 userId = 0;
    int day = 0;
    qint64 shiftTypeId = 0;
    // The plan version the reply carries; the loaded plan has 10, so 9 stands for an outdated
    // reply and 11 or more for a newer one.
    qint64 version = 0;
    // How long the server holds the reply back. Giving an earlier save a longer delay than a later
    // one is what turns the order of replies around.
    int delayMs = 0;
};
using Saves = QList<Save>;

struct Cell {
    qint64 userId = 0;
    int day = 0;
    qint64 shiftTypeId = 0;
};
using Cells = QList<Cell>;

using Write = std::function<QCoro::Task<void>(PlanController &)>;

QDate march(int day)
{
    return QDate(2026, 3, day);
}

// Ids come from person and day, so person 7 on the 3rd gets 703. They are distinct within a month
// because a day stays below 100, but the month is not part of them.
AssignmentDto assignment(qint64 userId, const QDate &date, qint64 shiftTypeId)
{
    AssignmentDto a;
    a.id = userId * 100 + date.day();
    a.userId = userId;
    a.date = date;
    a.shiftTypeId = shiftTypeId;
    a.custom = false;
    a.code = QStringLiteral("S%1").arg(shiftTypeId);
    return a;
}

// The date is always in March, since the tests save through March's controller only.
AssignmentUpsert upsertOf(qint64 userId, int day, qint64 shiftTypeId)
{
    AssignmentUpsert upsert;
    upsert.userId = userId;
    upsert.date = march(day);
    upsert.shiftTypeId = shiftTypeId;
    return upsert;
}

// The summary's violation count tags whose validation a plan holds.
ValidationDto validationTagged(qint64 tag)
{
    ValidationSummaryDto summary;
    summary.violations = tag;
    return ValidationDto(summary, {}, {}, {});
}

// Only the id varies; person, date and times are fixed, so tests can tell duties apart by id
// alone.
PoolDutyDto poolDuty(qint64 id)
{
    PoolDutyDto duty;
    duty.id = id;
    duty.poolPersonId = 3;
    duty.date = march(5);
    duty.startTime = LocalTime(7, 0);
    duty.endTime = LocalTime(15, 0);
    return duty;
}

// The defaults describe the base plan, and a test overrides just the fields it cares about.
// Version 10 and validation tag 0 are the values that expected results in the data rows refer to.
struct PlanSpec {
    qint64 id = kMarchPlanId;
    YearMonth month = kMarch.month;
    qint64 version = 10;
    PlanStatus status = PlanStatus::Writing;
    QList<AssignmentDto> assignments;
    QList<PoolDutyDto> poolDuties;
    qint64 validationTag = 0;
};

Json planJson(const PlanSpec &spec)
{
    MonthPlanDto::Fields f;
    f.id = spec.id;
    f.stationId = kMarch.stationId;
    f.year = spec.month.year();
    f.month = spec.month.month();
    f.version = spec.version;
    f.status = spec.status;
    f.assignments = spec.assignments;
    f.poolDuties = spec.poolDuties;
    // Follows from the duties given, so a spec without pool duties yields a plan that says it does
    // not include them.
    f.includesPoolAndMarket = !spec.poolDuties.isEmpty();
    f.validation = validationTagged(spec.validationTag);
    return MonthPlanDto(std::move(f)).toJson();
}

// The plan of March as loaded, changed by fill.
Json planWith(const std::function<void(PlanSpec &)> &fill)
{
    PlanSpec spec;
    // Set before fill runs, so that fill can append to this assignment, replace it or clear it.
    spec.assignments = {assignment(7, march(3), 5)};
    fill(spec);
    return planJson(spec);
}

// Drops the base assignment because its date lies in March. Callers pass 11 and 13 as ids, which
// keeps these plans distinct from March's 12.
Json otherMonthPlan(qint64 id, YearMonth month)
{
    return planWith([&](PlanSpec &p) {
        p.id = id;
        p.month = month;
        p.assignments.clear();
    });
}

// Builds a feed with one item that has no actor set and, if a time is given, a second one by
// another person. Without a time the feed is not empty, but holds nothing done by others.
Json activityJson(std::optional<QDateTime> byOthersAt)
{
    ActivityPage page;
    ActivityItem own;
    own.id = QStringLiteral("own");
    // Noon is later than both times the tests use for the other person's item. If this item were
    // counted, it would hide every change between those times.
    own.at = QDateTime(QDate(2026, 3, 9), QTime(12, 0), Qt::UTC);
    page.items.push_back(own);
    if (byOthersAt) {
        ActivityItem foreign;
        foreign.id = QStringLiteral("foreign");
        foreign.at = *byOthersAt;
        // Actor 9 differs from user 1, whom the reload test signs in, so the item counts as
        // somebody else's.
        foreign.actor = ActivityActor{qint64(9), QStringLiteral("Eva Roth"), ActivityActorRole::Employee};
        page.items.push_back(foreign);
    }
    return page.toJson();
}

// The signed-in user, set by the test; none at first.
class LaterUser final : public Controller<std::optional<UserDto>> {
public:
    std::optional<UserDto> build(Ref &) override { return std::nullopt; }
    // A test calls this after the plan has loaded to play the sign-in; the overridden
    // currentUserProvider watches this controller and passes the new user on.
    void set(std::optional<UserDto> user) { setState(std::move(user)); }
};
const ControllerProvider<LaterUser> laterUserProvider("planTestLaterUser");

// Fills in just id, year and month. The id is the month number and does not match the ids of the
// full plans.
Json summaryList(const QList<YearMonth> &months)
{
    Json list = Json::array();
    for (const YearMonth &month : months) {
        PlanSummaryDto summary;
        summary.id = month.month();
        summary.year = month.year();
        summary.month = month.month();
        list.push_back(summary.toJson());
    }
    return list;
}

// "(person, day: shift type)" per cell, by person and day.
QString describe(Cells cells)
{
    // Sorting the copy makes the text independent of the order in which a plan lists its
    // assignments. {8, 4, 2} and {7, 3, 1} give "(7, 3: 1) (8, 4: 2)" either way round. Nothing is
    // deduplicated, so a cell held twice shows up twice and fails the comparison.
    std::sort(cells.begin(), cells.end(), [](const Cell &a, const Cell &b) {
        return std::tie(a.userId, a.day) < std::tie(b.userId, b.day);
    });
    QStringList parts;
    for (const Cell &c : cells)
        parts << QStringLiteral("(%1, %2: %3)").arg(c.userId).arg(c.day).arg(c.shiftTypeId);
    return parts.join(u' ');
}

// Reduces a plan to the same text form that describe gives for expected cells. Just the day of the
// date survives, so an entry from another month would look like one in this month.
QString cellsOf(const MonthPlanDto &plan)
{
    Cells cells;
    // An assignment without a shift type reads as 0, which no expected cell in these tests uses.
    for (const AssignmentDto &a : plan.assignments())
        cells.push_back(Cell{a.userId, a.date.day(), a.shiftTypeId.value_or(0)});
    return describe(cells);
}

// The result is both the route requested and the key in m_plans, so it must match the request path
// exactly: month and day parts are not padded, as in "/api/stations/4/plans/2026/3".
QString planPath(const PlanKey &key)
{
    return QStringLiteral("/api/stations/%1/plans/%2/%3").arg(key.stationId).arg(key.month.year()).arg(key.month.month());
}

} // namespace

// Qt Test runs the private slots as tests and pairs each with the _data slot of the same name.
// Q_OBJECT in a .cpp file needs the .moc include at the end.
class PlanControllerTest final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after every data row, not just once per test function,
    // so no row sees the server or scope of another.
    void init();
    void cleanup();

    void repliesOutOfOrder_data();
    void repliesOutOfOrder();
    void reloadOvertakenBySave();
    void replyAfterTheControllerWentAway_data();
    void replyAfterTheControllerWentAway();
    void edgeDaysRefreshTheNeighbourMonth_data();
    void edgeDaysRefreshTheNeighbourMonth();
    void closingInvalidatesTheAccounts_data();
    void closingInvalidatesTheAccounts();
    void writesBeforeTheFirstLoadSendNothing_data();
    void writesBeforeTheFirstLoadSendNothing();
    void poolDutyChanges_data();
    void poolDutyChanges();
    void reloadsOnNewerActivityByOthers_data();
    void reloadsOnNewerActivityByOthers();
    void neighbours_data();
    void neighbours();
    void holdingThePlan();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    [[nodiscard]] PlanController &plan(const PlanKey &key = kMarch) { return scope().controller(planControllerProvider(key)); }
    // Returns null while March or the given month has no value yet; tests that dereference the
    // result load the plan first.
    [[nodiscard]] MonthPlanPtr held(const PlanKey &key = kMarch)
    {
        const AsyncValue<MonthPlanPtr> state = scope().read(planControllerProvider(key));
        return state.hasValue() ? state.value() : nullptr;
    }
    // Keeps the provider alive; counts how often it started to load again.
    template<typename P>
    [[nodiscard]] bool settled(const P &provider)
    {
        // A provider that does not exist counts as settled, and the check comes first so that read
        // is not called on it.
        return !scope().exists(provider) || !scope().read(provider).isLoading();
    }
    // Waits for data and returns false if none comes in time. Tests call it after hold, so that
    // refreshes counted later stem from the write and not from setup.
    template<typename P>
    [[nodiscard]] bool hasData(const P &provider)
    {
        return waitUntil([&] { return scope().read(provider).hasData(); });
    }
    // The subscription goes into m_held and lasts until cleanup. The counter is shared between the
    // listener and the caller, so it stays valid whichever lets go first. A first load is not
    // meant to count: the edge-day test holds February before it has loaded and still expects 0.
    template<typename P>
    std::shared_ptr<int> hold(const P &provider)
    {
        auto reloads = std::make_shared<int>(0);
        m_held.push_back(scope().listen(provider, [reloads](const typename P::State &state) {
            if (state.isRefreshing())
                ++*reloads;
        }));
        return reloads;
    }
    // Holds the provider before waiting, so that something keeps it alive from the first read to
    // the end of the test.
    [[nodiscard]] bool loadMarch()
    {
        (void)hold(planControllerProvider(kMarch));
        return waitUntil([this] { return scope().read(planControllerProvider(kMarch)).hasData(); });
    }
    void answerSaves(const Saves &saves);

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    // Subscriptions belong to the scope in m_env, so cleanup drops them before the scope.
    std::vector<ProviderSubscription> m_held;
    // Looked up when a request arrives, so an entry replaced in the middle of a test applies to
    // the next load of that month.
    QHash<QString, Reply> m_plans; // by path
};

void PlanControllerTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    const QString base = m_server->url(QStringLiteral("/api"));
    // Replaces the client for the whole scope, and has to happen before a provider that uses it is
    // read. The base address is captured by value because the lambda outlives this function.
    scope().overrideWith(apiClientProvider, [base](Ref &ref) {
        return std::make_shared<ApiClient>(base, ref.watch(httpClientProvider));
    });
    m_plans.clear();
    m_plans.insert(planPath(kMarch), Reply::json(planWith([](PlanSpec &) {})));
    m_server->on("GET", QStringLiteral("/api/stations/4/plans/:year/:month"), [this](const HttpTestServer::Request &request) {
        // A month without an entry is answered with 404. Only March has one by default, so tests
        // that need February or April insert them.
        return m_plans.value(request.path, Reply::json(404, Json{{"error", "NOT_FOUND"}}));
    });
    // The default feed has nothing by others, so it gives the plan no reason to reload in tests
    // about something else.
    m_server->on("GET", QStringLiteral("/api/me/activity"), Reply::json(activityJson(std::nullopt)));
    // The remaining routes return empty results, which lets the providers that a write refreshes
    // load again without an error.
    m_server->on("GET", QStringLiteral("/api/plans/:id/history"), Reply::json(Json::array()));
    m_server->on("GET", QStringLiteral("/api/me/shifts"), Reply::json(Json::array()));
    m_server->on("GET", QStringLiteral("/api/me/plan-changes"), Reply::json(PlanChanges{}.toJson()));
    m_server->on("GET", QStringLiteral("/api/stations/:id/plan-changes"), Reply::json(PlanChanges{}.toJson()));
    m_server->on("GET", QStringLiteral("/api/organizations/:org/users/:user/accounts"), Reply::json(Json::array()));
}

void PlanControllerTest::cleanup()
{
    // No fetch outlives its test: a request cut off with the scope would leave its coroutine waiting.
    QVERIFY(waitUntil([this] {
        // Covers the providers that tests hold or that writes refresh. A test that starts loading
        // a further provider has to add it here, or its fetch could still be running when the
        // scope goes.
        return settled(activityNewestByOthersProvider) && settled(planControllerProvider(kFebruary))
            && settled(planControllerProvider(kMarch)) && settled(planControllerProvider(kApril))
            && settled(planNeighboursProvider(kMarch)) && settled(planHistoryProvider(kMarchPlanId))
            && settled(myShiftsProvider(kMarch.month)) && settled(myPlanChangesProvider(kMarch.month))
            && settled(stationPlanChangesProvider(StationPlanChangesKey{kMarch.month, kMarch.stationId}))
            && settled(userAccountsProvider(AccountOwner{1, 7}));
    }));
    // The order matters: subscriptions first, then the scope they point into, and the server last
    // so that it is there for as long as the client is.
    m_held.clear();
    m_env.reset();
    m_server.reset();
}

// Registers the answers for saves of March. A later call has to take over from an earlier one: the
// reload test registers a second set whose shift type the first would answer with an error.
void PlanControllerTest::answerSaves(const Saves &saves)
{
    m_server->on("PUT", QStringLiteral("/api/plans/12/assignments"), [saves](const HttpTestServer::Request &request) {
        const qint64 shiftTypeId = request.json()["shiftTypeId"].get<qint64>();
        for (const Save &save : saves) {
            // Requests are matched by shift type alone, so saves in one list need different shift
            // types, even when they hit the same cell. Person and day in the reply come from the
            // list, not from the request.
            if (save.shiftTypeId != shiftTypeId)
                continue;
            AssignmentChangeResponse reply;
            reply.assignment = assignment(save.userId, march(save.day), save.shiftTypeId);
            reply.planVersion = save.version;
            // The tag equals the shift type, so the validation held in the end reveals which reply
            // it came from.
            reply.validation = validationTagged(save.shiftTypeId);
            return Reply::json(reply.toJson()).delayed(save.delayMs);
        }
        // A save the test did not announce gets an error, which makes its outcome fail instead of
        // passing unnoticed.
        return Reply::json(500, Json{{"error", "UNEXPECTED"}});
    });
}

void PlanControllerTest::repliesOutOfOrder_data()
{
    QTest::addColumn<Saves>("saves");
    QTest::addColumn<Cells>("cells");
    QTest::addColumn<qint64>("version");
    QTest::addColumn<qint64>("validationTag");

    // The loaded plan: version 10, person 7 on the 3rd with shift 5, validation tag 0.
    // A reply's validation is tagged with its shift type.
    QTest::newRow("two cells answered v12, then v11")
        << Saves{{7, 3, 1, 11, 300}, {8, 4, 2, 12, 0}} << Cells{{7, 3, 1}, {8, 4, 2}} << qint64(12) << qint64(2);
    // Shift 2 arrives at once with version 12, shift 1 follows 300 ms later with version 11. The
    // late reply must not overwrite the cell, so shift 2 stays.
    QTest::newRow("one cell saved twice, answered out of order")
        << Saves{{7, 3, 1, 11, 300}, {7, 3, 2, 12, 0}} << Cells{{7, 3, 2}} << qint64(12) << qint64(2);
    // Version 10 equals the loaded one. Only lower versions count as outdated, so both the cell
    // and the validation are taken over: the tag goes from 0 to 2.
    QTest::newRow("an equal version replaces the validation")
        << Saves{{8, 4, 2, 10, 0}} << Cells{{7, 3, 5}, {8, 4, 2}} << qint64(10) << qint64(2);
    // Version 9 is below the loaded 10, so the cell keeps shift 5, the version stays 10 and the
    // tag stays 0.
    QTest::newRow("a reply older than the loaded plan changes nothing")
        << Saves{{7, 3, 2, 9, 0}} << Cells{{7, 3, 5}} << qint64(10) << qint64(0);
}

void PlanControllerTest::repliesOutOfOrder()
{
    QFETCH(Saves, saves);
    QFETCH(Cells, cells);
    QFETCH(qint64, version);
    QFETCH(qint64, validationTag);
    answerSaves(saves);
    QVERIFY(loadMarch());

    // All saves are started before the first wait. Waiting for each in turn would let none of the
    // replies overtake another.
    QList<std::shared_ptr<task_runner::Outcome<AssignmentChangeResponse>>> outcomes;
    for (const Save &save : saves)
        outcomes.push_back(task_runner::start(plan().saveAssignment(upsertOf(save.userId, save.day, save.shiftTypeId))));
    for (const auto &outcome : outcomes) {
        QVERIFY(task_runner::waitDone(outcome));
        QVERIFY2(outcome->ok(), qPrintable(describeError(outcome->error)));
    }
    // Every caller gets its own reply, whatever was merged.
    for (qsizetype i = 0; i < saves.size(); ++i)
        QCOMPARE(outcomes[i]->value->planVersion, saves[i].version);
    // Read only after every save has finished, so the late reply has had its chance to do damage.
    const MonthPlanPtr now = held();
    QCOMPARE(cellsOf(*now), describe(cells));
    QCOMPARE(now->version(), version);
    QCOMPARE(now->validation().summary().violations, validationTag);
}

// Versions decide between a reload and a save as well. The reload returns version 10 after the
// save brought 11, so the saved cell must survive it.
void PlanControllerTest::reloadOvertakenBySave()
{
    answerSaves(Saves{Save{8, 4, 2, 11, 0}});
    QVERIFY(loadMarch());
    // The reload is answered with the plan as it was before the save.
    m_plans.insert(planPath(kMarch), Reply::json(planWith([](PlanSpec &) {})).delayed(300));
    // Started but not awaited, so the save on the next line completes while the reload's answer is
    // still held back for 300 ms.
    const auto reload = task_runner::start(plan().reload());
    QVERIFY(task_runner::run(plan().saveAssignment(upsertOf(8, 4, 2))).ok());
    QVERIFY(task_runner::waitDone(reload));
    // The first load plus the reload. This shows that the reload really was sent, and that its
    // outdated answer was discarded.
    QCOMPARE(m_server->count("GET", planPath(kMarch)), 2);
    QCOMPARE(cellsOf(*held()), describe(Cells{{7, 3, 5}, {8, 4, 2}}));
    QCOMPARE(held()->version(), qint64(11));

    // A newer plan still replaces the held one, and is the floor for later replies.
    m_plans.insert(planPath(kMarch), Reply::json(planWith([](PlanSpec &p) {
        p.version = 13;
        p.assignments << assignment(9, march(6), 3);
    })));
    QVERIFY(task_runner::run(plan().reload()).ok());
    // Person 8's cell is gone because the version 13 plan does not contain it: a newer plan
    // replaces the held one as a whole and is not merged with it.
    QCOMPARE(cellsOf(*held()), describe(Cells{{7, 3, 5}, {9, 6, 3}}));
    // Version 12 is above the earlier 11 but below the 13 now held. The save itself succeeds, yet
    // the plan stays as it was, so the reload must have raised the floor.
    answerSaves(Saves{Save{8, 4, 4, 12, 0}});
    QVERIFY(task_runner::run(plan().saveAssignment(upsertOf(8, 4, 4))).ok());
    QCOMPARE(cellsOf(*held()), describe(Cells{{7, 3, 5}, {9, 6, 3}}));
    QCOMPARE(held()->version(), qint64(13));
}

void PlanControllerTest::replyAfterTheControllerWentAway_data()
{
    QTest::addColumn<bool>("released");
    QTest::newRow("released") << true;
    QTest::newRow("rebuilt") << false;
}

void PlanControllerTest::replyAfterTheControllerWentAway()
{
    // Once the write was accepted, a controller going away must not leave the other pages stale.
    QFETCH(bool, released);
    // The delay leaves time to release or rebuild the controller while the save is still under
    // way.
    answerSaves(Saves{Save{8, 4, 2, 11, 300}});
    // Kept out of m_held because the released row must drop this one subscription while the other
    // pages stay held.
    auto marchWatch = scope().listen(planControllerProvider(kMarch), [](const AsyncValue<MonthPlanPtr> &) {});
    QVERIFY(waitUntil([this] { return scope().read(planControllerProvider(kMarch)).hasData(); }));
    const auto history = hold(planHistoryProvider(kMarchPlanId));
    const auto myShifts = hold(myShiftsProvider(kMarch.month));
    const auto myChanges = hold(myPlanChangesProvider(kMarch.month));
    const auto stationChanges = hold(stationPlanChangesProvider(StationPlanChangesKey{kMarch.month, kMarch.stationId}));
    // The pages must have finished their first load before the save starts, so that the counts of
    // 1 below can only mean a refresh.
    QVERIFY(hasData(planHistoryProvider(kMarchPlanId)) && hasData(myShiftsProvider(kMarch.month))
            && hasData(myPlanChangesProvider(kMarch.month))
            && hasData(stationPlanChangesProvider(StationPlanChangesKey{kMarch.month, kMarch.stationId})));

    // The controller is fetched and the save started before the subscription goes; afterwards the
    // save has to finish without a live provider behind it.
    const auto save = task_runner::start(plan().saveAssignment(upsertOf(8, 4, 2)));
    if (released) {
        marchWatch.reset();
        // Release does not have to happen at once, so the test waits until the provider is gone
        // before it lets the reply arrive.
        QTRY_VERIFY(!scope().exists(planControllerProvider(kMarch)));
    } else {
        scope().invalidate(planControllerProvider(kMarch));
        QTRY_VERIFY(scope().read(planControllerProvider(kMarch)).hasData());
        // The second request proves that the controller was rebuilt and loaded afresh. The server
        // still returns version 10 without the saved cell.
        QCOMPARE(m_server->count("GET", planPath(kMarch)), 2);
    }
    QVERIFY(task_runner::waitDone(save));
    QVERIFY2(save->ok(), qPrintable(describeError(save->error)));
    QCOMPARE(save->value->planVersion, qint64(11));
    QCOMPARE(*history, 1);
    QCOMPARE(*myShifts, 1);
    QCOMPARE(*myChanges, 1);
    QCOMPARE(*stationChanges, 1);
    if (!released) {
        // The rebuilt controller keeps what it loaded.
        QCOMPARE(cellsOf(*held()), describe(Cells{{7, 3, 5}}));
        // The reply carried version 11 but belonged to the controller before the rebuild, so it
        // must not alter the new one's plan.
        QCOMPARE(held()->version(), qint64(10));
    }
    // The first fetch and the refresh. The counter above rises when loading starts, whereas the
    // request may reach the server a little later, hence the retry.
    QTRY_COMPARE(m_server->count("GET", QStringLiteral("/api/plans/12/history")), 2);
}

void PlanControllerTest::edgeDaysRefreshTheNeighbourMonth_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<bool>("clear");
    QTest::addColumn<int>("previousReloads");
    QTest::addColumn<int>("nextReloads");
    // Only a change on the first or last day of March touches a neighbour. Day 1 gives February
    // one reload and April none; day 31 is the reverse.
    QTest::newRow("1 March: February") << 1 << false << 1 << 0;
    QTest::newRow("15 March: neither") << 15 << false << 0 << 0;
    QTest::newRow("31 March: April") << 31 << false << 0 << 1;
    // Clearing a cell goes through a different route and reply than saving, but has to refresh the
    // neighbour in the same way.
    QTest::newRow("31 March cleared: April") << 31 << true << 0 << 1;
}

void PlanControllerTest::edgeDaysRefreshTheNeighbourMonth()
{
    QFETCH(int, day);
    QFETCH(bool, clear);
    QFETCH(int, previousReloads);
    QFETCH(int, nextReloads);
    m_plans.insert(planPath(kFebruary), Reply::json(otherMonthPlan(11, kFebruary.month)));
    m_plans.insert(planPath(kApril), Reply::json(otherMonthPlan(13, kApril.month)));
    answerSaves(Saves{Save{7, day, 2, 11, 0}});
    AssignmentChangeResponse cleared;
    // The reply to a clear names no assignment, only the new version, so the cell concerned is
    // known from the call itself.
    cleared.planVersion = 11;
    m_server->on("DELETE", QStringLiteral("/api/plans/12/assignments"), Reply::json(cleared.toJson()));
    const auto february = hold(planControllerProvider(kFebruary));
    const auto april = hold(planControllerProvider(kApril));
    QVERIFY(loadMarch());
    QVERIFY(hasData(planControllerProvider(kFebruary)) && hasData(planControllerProvider(kApril)));

    if (clear)
        QVERIFY(task_runner::run(plan().clearAssignment(7, march(day))).ok());
    else
        QVERIFY(task_runner::run(plan().saveAssignment(upsertOf(7, day, 2))).ok());
    // Compared without retry: the neighbour must already be refreshing when the write returns.
    QCOMPARE(*february, previousReloads);
    QCOMPARE(*april, nextReloads);
    // One request for the first load plus the expected reloads, so 2 for February after a change
    // on 1 March and 1 after one on the 15th.
    QTRY_COMPARE(m_server->count("GET", planPath(kFebruary)), 1 + previousReloads);
    QTRY_COMPARE(m_server->count("GET", planPath(kApril)), 1 + nextReloads);
}

void PlanControllerTest::closingInvalidatesTheAccounts_data()
{
    QTest::addColumn<PlanStatus>("from");
    QTest::addColumn<PlanStatus>("to");
    QTest::addColumn<bool>("acknowledge");
    QTest::addColumn<int>("accountReloads");
    // The accounts are refreshed when the plan enters or leaves the closed state. Moving from
    // review to released involves neither, so that row expects 0.
    QTest::newRow("released to closed") << PlanStatus::Released << PlanStatus::Closed << false << 1;
    QTest::newRow("closed back to released") << PlanStatus::Closed << PlanStatus::Released << false << 1;
    QTest::newRow("in review to released, acknowledged") << PlanStatus::InReview << PlanStatus::Released << true << 0;
}

void PlanControllerTest::closingInvalidatesTheAccounts()
{
    QFETCH(PlanStatus, from);
    QFETCH(PlanStatus, to);
    QFETCH(bool, acknowledge);
    QFETCH(int, accountReloads);
    // Replaces the default March plan and must come before loadMarch, which would otherwise load
    // it in the writing state.
    m_plans.insert(planPath(kMarch), Reply::json(planWith([&](PlanSpec &p) { p.status = from; })));
    m_server->on("POST", QStringLiteral("/api/plans/12/status"),
                 Reply::json(planWith([&](PlanSpec &p) {
                     p.version = 11;
                     p.status = to;
                 })));
    const auto accounts = hold(userAccountsProvider(AccountOwner{1, 7}));
    const auto history = hold(planHistoryProvider(kMarchPlanId));
    QVERIFY(loadMarch());
    QVERIFY(hasData(userAccountsProvider(AccountOwner{1, 7})) && hasData(planHistoryProvider(kMarchPlanId)));

    const auto outcome = task_runner::run(plan().changeStatus(to, QStringLiteral("passt"), acknowledge));
    QVERIFY2(outcome.ok(), qPrintable(describeError(outcome.error)));
    const Json body = m_server->last("POST", QStringLiteral("/api/plans/12/status"))->json();
    // Without acknowledgement the field is sent as null and not as false. Comparing the dumped
    // JSON text tells the two apart, and at throws if the field is missing altogether.
    QCOMPARE(QString::fromStdString(body.at("acknowledgeViolations").dump()), acknowledge ? u"true"_s : u"null"_s);
    QVERIFY(held()->status() == to);
    QCOMPARE(*accounts, accountReloads);
    // History is refreshed by each status change, including the one that leaves the accounts
    // alone.
    QCOMPARE(*history, 1);
}

void PlanControllerTest::writesBeforeTheFirstLoadSendNothing_data()
{
    QTest::addColumn<Write>("write");
    // Converts each lambda to Write, so that calls with different arguments and results fit into
    // one column. The lambdas discard the result with co_await, which leaves just success or an
    // exception to check.
    const auto row = [](const char *name, Write write) { QTest::newRow(name) << write; };
    row("saveAssignment", [](PlanController &plan) -> QCoro::Task<void> { (void)co_await plan.saveAssignment(upsertOf(7, 3, 2)); });
    row("clearAssignment", [](PlanController &plan) -> QCoro::Task<void> { (void)co_await plan.clearAssignment(7, march(3)); });
    row("changeStatus", [](PlanController &plan) -> QCoro::Task<void> {
        (void)co_await plan.changeStatus(PlanStatus::InReview, std::nullopt);
    });
    row("completeWriting", [](PlanController &plan) -> QCoro::Task<void> { (void)co_await plan.completeWriting(); });
    row("skipWriting", [](PlanController &plan) -> QCoro::Task<void> { (void)co_await plan.skipWriting(qint64(7)); });
    row("savePoolDuty", [](PlanController &plan) -> QCoro::Task<void> {
        PoolDutyUpsert upsert;
        upsert.poolPersonId = 3;
        upsert.date = march(5);
        (void)co_await plan.savePoolDuty(upsert);
    });
    row("deletePoolDuty", [](PlanController &plan) -> QCoro::Task<void> { (void)co_await plan.deletePoolDuty(33); });
}

void PlanControllerTest::writesBeforeTheFirstLoadSendNothing()
{
    QFETCH(Write, write);
    // Answered long after the write was refused.
    m_plans.insert(planPath(kMarch), Reply::json(planWith([](PlanSpec &) {})).delayed(400));
    (void)hold(planControllerProvider(kMarch));
    // Waits until the load has reached the server. Its answer is held back for 400 ms, so the
    // controller exists and is loading, but has no plan yet.
    QTRY_COMPARE(m_server->count("GET", planPath(kMarch)), 1);

    const auto outcome = task_runner::run(write(plan()));
    QVERIFY(outcome.done);
    QVERIFY(outcome.error);
    try {
        // Rethrown so that the catch clauses can tell the expected error type from others; a
        // different exception fails the test with its own message.
        std::rethrow_exception(outcome.error);
    } catch (const PlanNotLoadedError &error) {
        QCOMPARE(describeError(std::current_exception()), QStringLiteral("Der Plan ist noch nicht geladen."));
    } catch (...) {
        QFAIL(qPrintable(describeError(std::current_exception())));
    }
    // Only writes use other methods than GET, so finding nothing else means that the refused write
    // never reached the server.
    for (const HttpTestServer::Request &request : m_server->requests())
        QCOMPARE(request.method, QByteArray("GET"));
}

void PlanControllerTest::poolDutyChanges_data()
{
    QTest::addColumn<std::optional<qint64>>("upsertId"); // none: a new duty
    QTest::addColumn<bool>("remove");
    QTest::addColumn<std::optional<qint64>>("replyDutyId");
    QTest::addColumn<QList<qint64>>("duties");
    // The loaded plan has duty 33. The request names no id, so the returned duty 40 is added after
    // it.
    QTest::newRow("a new duty is added") << std::optional<qint64>() << false << std::optional<qint64>(40) << QList<qint64>{33, 40};
    // The request names 33 and the reply returns 41. The duty to replace is found by the id in the
    // request; going by the reply's id would leave both 33 and 41.
    QTest::newRow("a saved duty replaces the one it names")
        << std::optional<qint64>(33) << false << std::optional<qint64>(41) << QList<qint64>{41};
    QTest::newRow("a deleted duty is gone") << std::optional<qint64>() << true << std::optional<qint64>() << QList<qint64>{};
}

void PlanControllerTest::poolDutyChanges()
{
    QFETCH(std::optional<qint64>, upsertId);
    QFETCH(bool, remove);
    QFETCH(std::optional<qint64>, replyDutyId);
    QFETCH(QList<qint64>, duties);
    m_plans.insert(planPath(kMarch), Reply::json(planWith([](PlanSpec &p) { p.poolDuties = {poolDuty(33)}; })));
    PoolDutyChangeResponse reply;
    if (replyDutyId)
        reply.poolDuty = poolDuty(*replyDutyId);
    reply.planVersion = 11;
    reply.validation = validationTagged(4);
    // Both routes give the same reply, and the row decides which one is used. In the delete row
    // the reply has no duty, just a version and a validation.
    m_server->on("PUT", QStringLiteral("/api/plans/12/pool-duties"), Reply::json(reply.toJson()));
    m_server->on("DELETE", QStringLiteral("/api/plans/12/pool-duties/33"), Reply::json(reply.toJson()));
    const auto history = hold(planHistoryProvider(kMarchPlanId));
    const auto myShifts = hold(myShiftsProvider(kMarch.month));
    QVERIFY(loadMarch());
    QVERIFY(hasData(planHistoryProvider(kMarchPlanId)) && hasData(myShiftsProvider(kMarch.month)));

    if (remove) {
        QVERIFY(task_runner::run(plan().deletePoolDuty(33)).ok());
    } else {
        PoolDutyUpsert upsert;
        upsert.id = upsertId;
        upsert.poolPersonId = 3;
        upsert.date = march(5);
        QVERIFY(task_runner::run(plan().savePoolDuty(upsert)).ok());
    }
    // The list keeps the plan's order, so the comparison also checks that a new duty lands at the
    // end.
    QList<qint64> ids;
    for (const PoolDutyDto &duty : held()->poolDuties())
        ids << duty.id;
    QCOMPARE(ids, duties);
    QCOMPARE(held()->version(), qint64(11));
    QCOMPARE(held()->validation().summary().violations, qint64(4));
    // Pool duties touch the plan's history only.
    QCOMPARE(*history, 1);
    // My shifts stay untouched, unlike after saving an assignment, where the same provider is
    // refreshed.
    QCOMPARE(*myShifts, 0);
}

void PlanControllerTest::reloadsOnNewerActivityByOthers_data()
{
    QTest::addColumn<Reply>("first");
    QTest::addColumn<std::optional<Json>>("then"); // none: the value only arrives
    QTest::addColumn<int>("reloads");
    QTest::addColumn<bool>("userLater"); // signed in only after the plan's load
    // Both times are before the noon item that every feed contains, so the rows work only if that
    // item is left out of the newest time.
    const QDateTime earlier(QDate(2026, 3, 9), QTime(8, 0), Qt::UTC);
    const QDateTime later(QDate(2026, 3, 9), QTime(9, 30), Qt::UTC);
    // The plan has just been loaded when the feed's first time arrives, so that time serves as the
    // starting point and causes no reload.
    QTest::newRow("first arrival") << Reply::json(activityJson(later)) << std::optional<Json>() << 0 << false;
    QTest::newRow("none to a time") << Reply::json(activityJson(std::nullopt)) << std::optional<Json>(activityJson(earlier)) << 1 << false;
    QTest::newRow("a time to the same time") << Reply::json(activityJson(earlier)) << std::optional<Json>(activityJson(earlier)) << 0 << false;
    // Going from 8:00 to 9:30 is newer and reloads once. The rows that follow go back to an
    // earlier time or to none, and must not reload.
    QTest::newRow("a time to a later time") << Reply::json(activityJson(earlier)) << std::optional<Json>(activityJson(later)) << 1 << false;
    QTest::newRow("a time to an earlier time") << Reply::json(activityJson(later)) << std::optional<Json>(activityJson(earlier)) << 0 << false;
    QTest::newRow("a time to none") << Reply::json(activityJson(earlier)) << std::optional<Json>(activityJson(std::nullopt)) << 0 << false;
    // A failed feed reads as none: it reloads nothing, a time after it does.
    QTest::newRow("a failed feed to a time")
        << Reply::json(500, Json{{"error", "BROKEN"}}) << std::optional<Json>(activityJson(earlier)) << 1 << false;
    QTest::newRow("a failed feed only") << Reply::json(500, Json{{"error", "BROKEN"}}) << std::optional<Json>() << 0 << false;
    // Before sign-in the feed is not read: its empty list is no baseline.
    QTest::newRow("the feed's first fetch after sign-in") << Reply::json(activityJson(later)) << std::optional<Json>() << 0
                                                          << true;
}

void PlanControllerTest::reloadsOnNewerActivityByOthers()
{
    QFETCH(Reply, first);
    QFETCH(std::optional<Json>, then);
    QFETCH(int, reloads);
    QFETCH(bool, userLater);
    // The feed is fetched only for a signed-in user.
    UserDto user;
    user.id = 1;
    // Either override has to be in place before loadMarch, since the load is what first brings the
    // user and the feed into play.
    if (userLater)
        scope().overrideWith(currentUserProvider, [](Ref &ref) { return ref.watch(laterUserProvider); });
    else
        scope().overrideWithValue(currentUserProvider, std::optional<UserDto>(user));
    // Answered after the plan, so that its first arrival finds a plan to reload.
    m_server->on("GET", QStringLiteral("/api/me/activity"), first.delayed(150));
    QVERIFY(loadMarch());
    // Waits for the end of loading and not for data, because in some rows the first answer is a
    // failure.
    QTRY_VERIFY(!scope().read(activityNewestByOthersProvider).isLoading());
    if (userLater) {
        // With nobody signed in the provider has settled without a request. The first fetch after
        // the sign-in must then count as a first arrival and not as a change from none to a time.
        QCOMPARE(m_server->count("GET", QStringLiteral("/api/me/activity")), 0);
        scope().controller(laterUserProvider).set(user);
        QTRY_COMPARE(m_server->count("GET", QStringLiteral("/api/me/activity")), 1);
        QTRY_VERIFY(scope().read(activityNewestByOthersProvider).hasData());
    }
    if (then) {
        // The new answer must be registered before the invalidation, which triggers the fetch that
        // picks it up.
        m_server->on("GET", QStringLiteral("/api/me/activity"), Reply::json(*then));
        scope().invalidate(activityRecentProvider);
        QTRY_VERIFY(scope().read(activityNewestByOthersProvider).hasData());
    }
    // A reload of our own goes out after any the change started.
    QVERIFY(task_runner::run(plan().reload()).ok());
    // One request for the first load, one for the test's own reload, and those the feed caused:
    // "none to a time" gives 3, "first arrival" gives 2. Because the own reload has been answered
    // by now, rows expecting 0 need no fixed waiting time to rule out an extra request.
    QTRY_COMPARE(m_server->count("GET", planPath(kMarch)), 2 + reloads);
}

void PlanControllerTest::neighbours_data()
{
    QTest::addColumn<Reply>("plans");
    QTest::addColumn<bool>("februaryFails");
    QTest::addColumn<bool>("previousLoaded");
    QTest::addColumn<bool>("nextLoaded");
    QTest::addColumn<bool>("previousExists");
    QTest::addColumn<bool>("nextExists");
    // If the list cannot be read, no neighbour is loaded, but both are reported as existing. The
    // flags turn false only when a readable list leaves the month out.
    QTest::newRow("unreadable plan list: unknown") << Reply::json(500, Json{{"error", "BROKEN"}}) << false << false << false
                                                   << true << true;
    QTest::newRow("no plan for the next month")
        << Reply::json(summaryList({kFebruary.month, kMarch.month})) << false << true << false << true << false;
    // February is listed but its load fails, so it exists without a plan. The failure must not
    // keep April from being loaded.
    QTest::newRow("a listed month that cannot be loaded")
        << Reply::json(summaryList({kFebruary.month, kMarch.month, kApril.month})) << true << false << true << true << true;
}

void PlanControllerTest::neighbours()
{
    QFETCH(Reply, plans);
    QFETCH(bool, februaryFails);
    QFETCH(bool, previousLoaded);
    QFETCH(bool, nextLoaded);
    QFETCH(bool, previousExists);
    QFETCH(bool, nextExists);
    m_server->on("GET", QStringLiteral("/api/stations/4/plans"), plans);
    // The plan for April is always available, so a missing next month can only result from the
    // list and not from a failed load.
    m_plans.insert(planPath(kFebruary), februaryFails ? Reply::json(500, Json{{"error", "BROKEN"}})
                                                      : Reply::json(otherMonthPlan(11, kFebruary.month)));
    m_plans.insert(planPath(kApril), Reply::json(otherMonthPlan(13, kApril.month)));
    (void)hold(planNeighboursProvider(kMarch));
    QTRY_VERIFY(scope().read(planNeighboursProvider(kMarch)).hasData());

    const PlanNeighbours neighbours = scope().read(planNeighboursProvider(kMarch)).value();
    QCOMPARE(bool(neighbours.previous), previousLoaded);
    QCOMPARE(bool(neighbours.next), nextLoaded);
    QCOMPARE(neighbours.previousExists, previousExists);
    QCOMPARE(neighbours.nextExists, nextExists);
    // The ids 11 and 13 show that the two months were not swapped. The rows without a plan have a
    // null pointer here and skip the check.
    if (neighbours.previous)
        QCOMPARE(neighbours.previous->id(), qint64(11));
    if (neighbours.next)
        QCOMPARE(neighbours.next->id(), qint64(13));
    // A month the list does not name is never fetched.
    if (!nextExists)
        QCOMPARE(m_server->count("GET", planPath(kApril)), 0);
}

void PlanControllerTest::holdingThePlan()
{
    // Nothing else holds March here, as hold is not used, so the returned handle alone decides how
    // long the provider lives.
    auto loaded = task_runner::run(holdPlanLoaded(scope(), kMarch));
    QVERIFY2(loaded.ok(), qPrintable(describeError(loaded.error)));
    QVERIFY(held());
    // Kept while the handle lives, released after.
    QVERIFY(scope().exists(planControllerProvider(kMarch)));
    // Dropping the handle ends the hold. The provider may go a moment later, so its absence is
    // polled for.
    loaded.value.reset();
    QTRY_VERIFY(!scope().exists(planControllerProvider(kMarch)));

    m_plans.insert(planPath(kApril), Reply::json(500, Json{{"error", "BROKEN"}}));
    // A load that fails ends the task with the API error and its status, so the caller is not left
    // waiting for a plan that never comes.
    const auto failed = task_runner::run(holdPlanLoaded(scope(), kApril));
    QVERIFY(failed.done);
    QVERIFY(failed.apiError());
    QCOMPARE(failed.apiError()->statusCode(), 500);
}

VELMORANTHIX_TEST_GUILESS_MAIN(PlanControllerTest)

} // namespace plan_controller_test
#include "plan_controller_test.moc"
