// The market's writes against the loopback server: the request, what is
// fetched again, the home-widget refresh and the failure passed on.

#include "features/market/market_commands.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/auth/session_providers.h"
#include "core/home_widget/home_widget_sync.h"
#include "core/models/plan_change_models.h"
#include "core/repositories/my_shifts_providers.h"
#include "features/activity/log_providers.h"
#include "features/market/market_providers.h"
#include "features/plan/plan_controller.h"

#include "support/samples/market_samples.h"
#include "support/fake_platform.h"
#include "support/http_test_server.h"
#include "support/roster_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"

#include <QFloat16>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace market_commands_test {

using namespace Qt::StringLiterals;
using namespace market_samples;
using Reply = HttpTestServer::Reply;

namespace {

// March 2025 matches the date of the offer under test and the month in the plan path. A different
// month would leave the held plan and shift providers untouched by an assignment.
const PlanKey kKey(kRosterFixtureStation, YearMonth(2025, 3));
// The id is also written out in the paths of operationCases(), so the two have to change together.
constexpr qint64 kOffer = 42;
const QString kOffersPath = u"/api/stations/7/market"_s;

enum class Operation { Create, Apply, ApplyBlank, Withdraw, Cancel, Assign };
enum class Outcome { Success, Conflict, NotFound, InvalidTransition, Validation, NoReply };

// One write: the path it must post to, the exact body, and whether its success changes the duty
// plan.
struct OperationCase {
    const char *name;
    Operation operation;
    QString path;
    std::optional<Json> body;  // none: no body at all
    bool changesPlan;
};

// The data function stores positions in this list and the test looks them up again. The static
// local keeps the returned reference valid for the whole run.
const QList<OperationCase> &operationCases()
{
    // The bodies are what the server must receive, not what the caller passes in: runOperation()
    // hands over " Bitte " and "  Gern \n", and the padding must be gone. Unset times and breaks
    // are sent as explicit nulls, and so is a comment of blanks only.
    static const QList<OperationCase> cases{
        {"create", Operation::Create, kOffersPath,
         Json{{"date", "2025-03-12"}, {"shiftTypeId", 1}, {"startTime", nullptr}, {"endTime", nullptr},
              {"breakMinutes", nullptr}, {"note", "Bitte"}},
         false},
        {"apply", Operation::Apply, u"/api/market/42/apply"_s, Json{{"comment", "Gern"}}, false},
        {"apply without comment", Operation::ApplyBlank, u"/api/market/42/apply"_s, Json{{"comment", nullptr}},
         false},
        {"withdraw", Operation::Withdraw, u"/api/market/42/withdraw"_s, std::nullopt, false},
        {"cancel", Operation::Cancel, u"/api/market/42/cancel"_s, std::nullopt, false},
        {"assign", Operation::Assign, u"/api/market/42/assign"_s, Json{{"userId", 11}}, true},
    };
    return cases;
}

// One kind of answer and what the caller must see of it: the exception's code, and whether the
// offers are loaded again.
struct OutcomeCase {
    const char *name;
    Outcome outcome;
    QString code;  // empty for success
    // True wherever the offer on screen may be out of date. Only a validation error leaves it
    // false, since that refusal concerns the input and not the state of the offer.
    bool refreshesOffers;
};

const QList<OutcomeCase> &outcomeCases()
{
    static const QList<OutcomeCase> cases{
        {"success", Outcome::Success, {}, true},
        {"409", Outcome::Conflict, u"CONFLICT"_s, true},
        {"404", Outcome::NotFound, u"NOT_FOUND"_s, true},
        {"INVALID_STATUS_TRANSITION", Outcome::InvalidTransition, u"INVALID_STATUS_TRANSITION"_s, true},
        {"VALIDATION_ERROR", Outcome::Validation, u"VALIDATION_ERROR"_s, false},
        // Without an answer the offer may have changed: reloaded as after a stale refusal.
        {"no reply", Outcome::NoReply, u"NETWORK_ERROR"_s, true},
    };
    return cases;
}

// Builds the server's answer for an outcome. The error code in the body matches the code column of
// outcomeCases(), except for the dropped connection, where no body arrives and the client has to
// supply NETWORK_ERROR itself.
Reply replyFor(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Success:
        return Reply::json(offer(kOffer, QDate(2025, 3, 12)).toJson());
    case Outcome::Conflict:
        return Reply::json(409, Json{{"error", "CONFLICT"}, {"message", "Schon vergeben."}});
    case Outcome::NotFound:
        return Reply::json(404, Json{{"error", "NOT_FOUND"}});
    case Outcome::InvalidTransition:
        // Not a 409: the code alone must count.
        return Reply::json(400, Json{{"error", "INVALID_STATUS_TRANSITION"}});
    case Outcome::Validation:
        // Same HTTP status as the invalid transition above but the opposite expectation on
        // reloading, so the pair shows that the status alone does not decide.
        return Reply::json(400, Json{{"error", "VALIDATION_ERROR"}, {"fieldErrors", {{"date", "Kein Tag."}}}});
    case Outcome::NoReply:
        break;
    }
    // Reached only by NoReply. The 200 is never seen as a success, because the connection is
    // dropped in its place.
    Reply dropped = Reply::empty(200);
    dropped.dropConnection = true;
    return dropped;
}

// Maps an operation to its call on the commands. The shared pointer is taken by value so that the
// coroutine's frame owns a share and the commands stay alive while a request is under way.
QCoro::Task<MarketOfferDto> runOperation(std::shared_ptr<MarketCommands> commands, Operation operation)
{
    // A local of the coroutine, so it lives in the frame and outlasts each co_await below that
    // uses it.
    const MarketOfferDto target = offer(kOffer, QDate(2025, 3, 12));
    switch (operation) {
    case Operation::Create: {
        MarketOfferCreate create;
        create.date = QDate(2025, 3, 12);
        create.shiftTypeId = 1;
        // Padded on purpose: the expected body holds "Bitte" without the blanks.
        create.note = u" Bitte "_s;
        co_return co_await commands->create(kStation, std::move(create));
    }
    case Operation::Apply:
        co_return co_await commands->apply(target, u"  Gern \n"_s);
    case Operation::ApplyBlank:
        // Blanks only must arrive as a null comment, not as an empty string.
        co_return co_await commands->apply(target, u"   "_s);
    case Operation::Withdraw:
        co_return co_await commands->withdraw(target);
    case Operation::Cancel:
        co_return co_await commands->cancel(target);
    case Operation::Assign:
        // Assign leaves the switch for the call at the end, which gives the function a return on
        // every path. User 11 is the id in the expected body.
        break;
    }
    co_return co_await commands->assign(target, 11);
}

// What only an assignment fetches again.
const QList<QString> kPlanReloads{
    u"/api/stations/7/plans/2025/3"_s,
    u"/api/me/shifts"_s,
    u"/api/me/plan-changes"_s,
    u"/api/stations/7/plan-changes"_s,
};

} // namespace

class MarketCommandsTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void writesRefreshWhatTheyChanged_data();
    void writesRefreshWhatTheyChanged();
    void changedWithoutPlanRefreshesOnlyTheOffers();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    void holdEverything();
    [[nodiscard]] bool everythingLoaded();
    // Counts the GETs on exactly this path since the log was last cleared. The comparison yields a
    // bool, which adds 1 for a match and 0 otherwise.
    [[nodiscard]] int count(const QString &path) const
    {
        int n = 0;
        for (const auto &request : m_server->requests())
            n += request.method == "GET" && request.path == path;
        return n;
    }
    // Both kinds of call are added up, so a refresh shows as a rise of the sum whichever of them
    // it uses. Compare it with an earlier reading, because loading may already have raised it.
    [[nodiscard]] int widgetCalls() const { return m_widget->initializeCalls + m_widget->saveCalls; }

    // Members are destroyed in reverse order: the subscriptions go before the scope they belong
    // to, and the scope before the server its client talks to. cleanup() follows the same order.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
    std::shared_ptr<testing_support::FakeHomeWidgetAdapter> m_widget;
    std::vector<ProviderSubscription> m_held;
};

// Qt Test calls this before each data row, so each of them starts with a new server, an empty
// request log and unused providers.
void MarketCommandsTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<testing_support::TestScope>();
    m_widget = std::make_shared<testing_support::FakeHomeWidgetAdapter>();
    // The overrides are set before any provider is read, so the first load already goes to the
    // loopback server.
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    // The adapter is shared with the scope, while m_widget keeps the concrete type so that the
    // test can read its call counters.
    scope().overrideWithValue(homeWidgetAdapterProvider, std::shared_ptr<HomeWidgetAdapter>(m_widget));
    m_server->on("GET", kOffersPath, Reply::json(Json::array({offer(kOffer, QDate(2025, 3, 12)).toJson()})));
    m_server->on("GET", u"/api/stations/7/plans/2025/3"_s,
                 Reply::json(rosterFixturePlan({.people = 2, .groups = 0})->toJson()));
    m_server->on("GET", u"/api/me/shifts"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/me/plan-changes"_s, Reply::json(PlanChanges{}.toJson()));
    // The route takes any station id, but the log keeps the real path. kPlanReloads therefore
    // names station 7 in full.
    m_server->on("GET", u"/api/stations/:id/plan-changes"_s, Reply::json(PlanChanges{}.toJson()));
}

// The subscriptions have to end while the scope still exists, and the scope has to end before the
// server goes.
void MarketCommandsTest::cleanup()
{
    m_held.clear();
    m_env.reset();
    m_server.reset();
}

// Loads each provider a write may touch and keeps it subscribed until cleanup(), so that a reload
// has a listener and shows up as a request.
void MarketCommandsTest::holdEverything()
{
    const auto keep = [this](const auto &provider) {
        m_held.push_back(scope().listen(provider, [](const auto &) {}));
    };
    // The two keys differ only in their flag but are fetched from the same path. A full refresh of
    // the offers is therefore two GETs, which is the number the tests wait for.
    keep(marketOffersProvider(MarketOffersKey{false, kStation}));
    keep(marketOffersProvider(MarketOffersKey{true, kStation}));
    keep(planControllerProvider(kKey));
    keep(myShiftsProvider(YearMonth(2025, 3)));
    keep(myPlanChangesProvider(YearMonth(2025, 3)));
    keep(stationPlanChangesProvider(StationPlanChangesKey{YearMonth(2025, 3), kStation}));
    QVERIFY(testing_support::waitUntil([this] { return everythingLoaded(); }));
}

// Names the same providers and keys as holdEverything(). One that is added there but not here
// could still be loading when the test clears the log, and its first fetch would pass for a
// reload.
bool MarketCommandsTest::everythingLoaded()
{
    return scope().read(marketOffersProvider(MarketOffersKey{false, kStation})).hasData()
        && scope().read(marketOffersProvider(MarketOffersKey{true, kStation})).hasData()
        && scope().read(planControllerProvider(kKey)).hasData()
        && scope().read(myShiftsProvider(YearMonth(2025, 3))).hasData()
        && scope().read(myPlanChangesProvider(YearMonth(2025, 3))).hasData()
        && scope().read(stationPlanChangesProvider(StationPlanChangesKey{YearMonth(2025, 3), kStation})).hasData();
}

// Crosses each operation with each outcome: 6 times 6 gives 36 rows, with names such as "assign
// 409". The rows carry only indices, and the test looks the cases up.
void MarketCommandsTest::writesRefreshWhatTheyChanged_data()
{
    QTest::addColumn<int>("operationIndex");
    QTest::addColumn<int>("outcomeIndex");
    for (int o = 0; o < operationCases().size(); ++o) {
        for (int r = 0; r < outcomeCases().size(); ++r)
            QTest::addRow("%s %s", operationCases()[o].name, outcomeCases()[r].name) << o << r;
    }
}

void MarketCommandsTest::writesRefreshWhatTheyChanged()
{
    QFETCH(int, operationIndex);
    QFETCH(int, outcomeIndex);
    const OperationCase &operation = operationCases()[operationIndex];
    const OutcomeCase &outcome = outcomeCases()[outcomeIndex];
    m_server->on("POST", operation.path, replyFor(outcome.outcome));
    holdEverything();
    // Everything must be idle before the log is cleared. A late request from the first load would
    // otherwise be counted as caused by the write.
    QVERIFY(testing_support::settle(scope()));
    m_server->clearLog();
    const int widgetBefore = widgetCalls();

    bool done = false;
    std::optional<MarketOfferDto> result;
    std::optional<ApiException> failure;
    // The lambda captures nothing and takes all it needs as parameters. Captures would live in the
    // closure, which is gone at the end of this statement, while parameters are copied into the
    // coroutine's frame and survive its suspensions.
    [](std::shared_ptr<MarketCommands> commands, Operation op, bool *done, std::optional<MarketOfferDto> *result,
       std::optional<ApiException> *failure) -> QCoro::Task<void> {
        try {
            *result = co_await runOperation(commands, op);
        } catch (const ApiException &e) {
            *failure = e;
        }
        *done = true;
    }(scope().read(marketCommandsProvider), operation.operation, &done, &result, &failure);
    // The flag is set after a result and after an ApiException alike, so this wait covers both and
    // the checks below tell them apart.
    QVERIFY(testing_support::waitUntil([&] { return done; }));

    const std::optional<HttpTestServer::Request> sent = m_server->last("POST", operation.path);
    QVERIFY(sent);
    // Parsed JSON is compared, so the order of the keys does not matter. Without an expected body
    // not even an empty object may be sent.
    if (operation.body)
        QCOMPARE(sent->json(), *operation.body);
    else
        QVERIFY(sent->body.isEmpty());

    if (outcome.outcome == Outcome::Success) {
        QVERIFY(result);
        QCOMPARE(result->id, kOffer);
    } else {
        QVERIFY(failure);
        QCOMPARE(failure->code(), outcome.code);
        // The server's own wording must reach the caller. Only the conflict reply carries a
        // message.
        if (outcome.outcome == Outcome::Conflict)
            QCOMPARE(failure->message(), u"Schon vergeben."_s);
    }

    // The plan is affected only if an assignment went through. "assign 409" reloads the offers but
    // leaves plan, shifts and home widget alone, and "apply success" does the same.
    const bool plan = outcome.outcome == Outcome::Success && operation.changesPlan;
    if (outcome.refreshesOffers) {
        // Both lists, the filtered and the lead's full one.
        QVERIFY2(testing_support::waitUntil([&] { return count(kOffersPath) >= 2; }), "the offers were not fetched");
    }
    if (plan) {
        // Polls until all four paths were requested at least once, in whatever order the reloads
        // run.
        QVERIFY2(testing_support::waitUntil([&] {
                     return std::all_of(kPlanReloads.cbegin(), kPlanReloads.cend(),
                                        [&](const QString &path) { return count(path) > 0; });
                 }),
                 "a plan reload is missing");
        QVERIFY2(testing_support::waitUntil([&] { return widgetCalls() > widgetBefore; }),
                 "the home widget was not refreshed");
    }
    // A request that must not happen can only be ruled out once all work has come to rest, so the
    // checks for zero follow this wait.
    QVERIFY(testing_support::settle(scope()));
    if (!outcome.refreshesOffers)
        QCOMPARE(count(kOffersPath), 0);
    if (!plan) {
        for (const QString &path : kPlanReloads)
            QVERIFY2(count(path) == 0, qPrintable(path));
        QCOMPARE(widgetCalls(), widgetBefore);
    }
}

void MarketCommandsTest::changedWithoutPlanRefreshesOnlyTheOffers()
{
    // The gap menu's own withdrawals report through changed().
    holdEverything();
    // As above, the first loads have to be finished before the log is cleared.
    QVERIFY(testing_support::settle(scope()));
    m_server->clearLog();
    scope().read(marketCommandsProvider)->changed();
    QVERIFY(testing_support::waitUntil([&] { return count(kOffersPath) >= 2; }));
    // Gives an unwanted plan reload the time to show up before the zero counts are checked.
    QVERIFY(testing_support::settle(scope()));
    for (const QString &path : kPlanReloads)
        QCOMPARE(count(path), 0);
    // The log is not cleared again. The loop above has just found no request for the shifts, so
    // one that appears now comes from this call with true.
    scope().read(marketCommandsProvider)->changed(true);
    QVERIFY(testing_support::waitUntil([&] { return count(u"/api/me/shifts"_s) > 0; }));
}

VELMORANTHIX_TEST_MAIN(MarketCommandsTest)

} // namespace market_commands_test
#include "market_commands_test.moc"
