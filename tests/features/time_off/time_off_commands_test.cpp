// The one write path of time off against the loopback server: what each
// operation sends, what it reloads after which outcome, the home-widget
// refresh, and the failure the caller gets.

#include "features/time_off/time_off_commands.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/auth/session_providers.h"
#include "core/models/activity_models.h"
#include "core/models/plan_change_models.h"
#include "core/platform/platform_registry.h"
#include "core/repositories/account_providers.h"
#include "core/repositories/my_shifts_providers.h"
#include "features/activity/log_providers.h"
#include "features/plan/plan_controller.h"
#include "features/time_off/time_off_groups.h"
#include "features/time_off/time_off_providers.h"

#include "support/fake_platform.h"
#include "support/http_test_server.h"
#include "support/roster_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "support/wait.h"
#include "time_off_samples.h"

#include <QFloat16>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace time_off_commands_test {

using namespace Qt::StringLiterals;
using namespace time_off_samples;
using testing_support::testSessionProvider;
using Reply = HttpTestServer::Reply;

namespace {

// The plan watched by the write test. Its request has to land on /api/stations/7/plans/2025/3, the
// path that init() serves and kReloads looks for, so the key and both paths change together.
const PlanKey kKey(kRosterFixtureStation, YearMonth(2025, 3));
const AccountOwner kOwner{kOrganization, kMe};
// A request id, not a day of the month. It appears as 42 in the paths of the single-request
// operations and comes back in their replies; group replies carry 77 instead, so a result of the
// wrong shape cannot pass for the right one.
constexpr qint64 kDay = 42;
// Declared before kReloads, which is built from it: globals of one source file are initialised
// from top to bottom, and kReloads would otherwise be assembled from an empty path.
const QString kBase = u"/api/stations/7/time-off-requests"_s;

enum class Operation { Create, Withdraw, Approve, Reject, Revoke, RevokeReplacing, ApproveGroup, RejectGroup };
enum class Outcome { Success, Conflict, NotFound, InvalidTransition, Validation, NoReply };

// One row of what an operation has to put on the wire: the path it posts to and the exact JSON
// body.
struct OperationCase {
    const char *name;
    Operation operation;
    QString path;
    Json body; // null: no body at all
    // Tells replyFor() which shape the server answers with: true for a result holding a list of
    // requests, false for a single request. Creating counts as true although it asks for one day,
    // because its reply is a result too.
    bool group;
};

// Built on the first call and then kept for the whole run, so the references the tests take to
// single rows stay valid. The data function numbers the rows by their position here.
const QList<OperationCase> &operationCases()
{
    static const QList<OperationCase> cases{
        {"create", Operation::Create, kBase,
         Json{{"kind", "FULL_DAY"}, {"date", "2025-03-10"}, {"from", nullptr}, {"to", nullptr}, {"newEnd", nullptr},
              {"accountTypeCode", "NACHT_GUT"}, {"comment", nullptr}, {"userId", nullptr}},
         true},
        {"withdraw", Operation::Withdraw, kBase + u"/42/withdraw"_s, Json(), false},
        {"approve", Operation::Approve, kBase + u"/42/approve"_s, Json{{"comment", nullptr}}, false},
        {"reject", Operation::Reject, kBase + u"/42/reject"_s, Json{{"comment", "Unterbesetzt"}}, false},
        {"revoke", Operation::Revoke, kBase + u"/42/revoke"_s,
         Json{{"reason", "Ausfall"}, {"replacementShiftTypeId", nullptr}}, false},
        {"revoke with replacement", Operation::RevokeReplacing, kBase + u"/42/revoke"_s,
         Json{{"reason", "Ausfall"}, {"replacementShiftTypeId", 11}}, false},
        {"approve group", Operation::ApproveGroup, kBase + u"/groups/g-1/approve"_s, Json{{"comment", nullptr}}, true},
        {"reject group", Operation::RejectGroup, kBase + u"/groups/g-1/reject"_s, Json{{"comment", "Unterbesetzt"}},
         true},
    };
    return cases;
}

// One way the server can answer, with the status and code the caller must find in the exception
// and whether the watched lists are fetched again afterwards.
struct OutcomeCase {
    const char *name;
    Outcome outcome;
    int status; // 0: no reply
    QString code;
    // False only for the validation error: the server refused the input itself, so nothing on the
    // screen has become stale.
    bool reloads;
};

const QList<OutcomeCase> &outcomeCases()
{
    static const QList<OutcomeCase> cases{
        {"success", Outcome::Success, 200, {}, true},
        {"409", Outcome::Conflict, 409, u"TIME_OFF_EXISTS"_s, true},
        {"404", Outcome::NotFound, 404, u"NOT_FOUND"_s, true},
        // Not a conflict status: the code alone says the request moved on.
        {"INVALID_STATUS_TRANSITION", Outcome::InvalidTransition, 422, u"INVALID_STATUS_TRANSITION"_s, true},
        {"VALIDATION_ERROR", Outcome::Validation, 400, u"VALIDATION_ERROR"_s, false},
        // Without an answer the request may have been applied: reloaded as after a stale refusal.
        {"no reply", Outcome::NoReply, 0, u"NETWORK_ERROR"_s, true},
    };
    return cases;
}

// Builds the answer for one pairing of outcome and operation. The group flag matters only on
// success, since refusals have the same body for every operation.
Reply replyFor(const OutcomeCase &outcome, bool group)
{
    if (outcome.outcome == Outcome::Success) {
        if (group) {
            TimeOffResultDto result;
            // 77 is the id the test expects back for results, distinct from the 42 of single
            // requests.
            result.requests = {day({.id = 77})};
            return Reply::json(result.toJson());
        }
        return Reply::json(day({.id = kDay, .status = TimeOffStatus::Approved}).toJson());
    }
    if (outcome.outcome == Outcome::NoReply) {
        // The 200 is not what the caller gets. The dropped connection decides, and the test
        // expects status 0 with NETWORK_ERROR for this row.
        Reply dropped = Reply::empty(200);
        dropped.dropConnection = true;
        return dropped;
    }
    // The code travels in the "error" field, and the test compares it with the code of the
    // exception the command throws.
    Json body{{"error", outcome.code.toStdString()}, {"message", "Abgelehnt"}};
    if (outcome.outcome == Outcome::Validation)
        body["fieldErrors"] = Json{{"date", "Kein Dienst."}};
    return Reply::json(outcome.status, body);
}

// Two days that share one group id, handed over with the later day first. Group operations address
// them through that id, as the paths with groups/g-1 show, not through 43 or 42.
TimeOffGroup rangeGroup(const QString &groupId)
{
    return TimeOffGroup({day({.id = 43, .date = QDate(2025, 3, 11), .groupId = groupId}),
                         day({.id = kDay, .date = QDate(2025, 3, 10), .groupId = groupId})});
}

// The created or decided record's first id, to tell the two results apart.
QCoro::Task<qint64> runOperation(std::shared_ptr<TimeOffCommands> commands, Operation operation)
{
    // Lives in the coroutine's frame, as does the shared pointer passed by value, so both remain
    // valid while an operation is suspended waiting for the server.
    const TimeOffRequestDto target = day({.id = kDay});
    switch (operation) {
    case Operation::Create: {
        // Only the date and the account type are filled in. The expected body still has kind
        // FULL_DAY and null for the remaining fields, so this row also pins the defaults of the
        // request.
        TimeOffCreate request;
        request.date = QDate(2025, 3, 10);
        request.accountTypeCode = u"NACHT_GUT"_s;
        const TimeOffResultDto result = co_await commands->create(kStation, std::move(request));
        // value(0) yields a default record when the list is empty, so an empty result shows up as
        // a wrong id in the comparison and not as an access out of range.
        co_return result.requests.value(0).id;
    }
    case Operation::Withdraw:
        co_return (co_await commands->withdraw(target)).id;
    case Operation::Approve:
        co_return (co_await commands->approve(target)).id;
    case Operation::Reject:
        co_return (co_await commands->reject(target, u"Unterbesetzt"_s)).id;
    case Operation::Revoke:
        co_return (co_await commands->revoke(target, u"Ausfall"_s, std::nullopt)).id;
    case Operation::RevokeReplacing:
        // The 11 must arrive as replacementShiftTypeId, whereas the case above passes no
        // replacement and expects an explicit null there.
        co_return (co_await commands->revoke(target, u"Ausfall"_s, qint64(11))).id;
    case Operation::ApproveGroup:
        co_return (co_await commands->approveGroup(rangeGroup(u"g-1"_s))).requests.value(0).id;
    // Leaves the switch for the statement after it, so that the coroutine ends in a co_return on
    // every path. An operation added to the enum without its own case would also end up there and
    // reject the group.
    case Operation::RejectGroup:
        break;
    }
    co_return (co_await commands->rejectGroup(rangeGroup(u"g-1"_s), u"Unterbesetzt"_s)).requests.value(0).id;
}

// One watched member of each list a write reloads, as the server's log shows them.
const QList<std::pair<QByteArray, QString>> kReloads{
    {"GET", u"/api/me/time-off-requests"_s},
    {"GET", kBase + u"/42"_s},
    {"GET", kBase},
    {"GET", u"/api/me/time-off-approvals"_s},
    {"GET", u"/api/stations/7/plans/2025/3"_s},
    {"GET", u"/api/me/shifts"_s},
    {"GET", u"/api/me/plan-changes"_s},
    {"GET", u"/api/stations/7/plan-changes"_s},
    {"GET", u"/api/organizations/3/users/100/accounts"_s},
};

} // namespace

// Runs every operation against every outcome. init() gives each data row its own server, scope and
// platform registry; holdEverything() then puts listeners on the lists a write may touch, and the
// request log together with the widget adapter's counters shows what the command did.
class TimeOffCommandsTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void writesReloadWhatTheyChanged_data();
    void writesReloadWhatTheyChanged();
    void groupIdIsOnePathSegment();

private:
    // Usable only between init() and cleanup(), since it dereferences the environment that exists
    // for one test.
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    void holdEverything();
    [[nodiscard]] bool everythingLoaded();
    // Matches method and path exactly and ignores the query, so a list fetched with filters is
    // counted as well. Each match adds one, as a true comparison converts to 1.
    [[nodiscard]] int count(const QByteArray &method, const QString &path) const
    {
        int n = 0;
        for (const auto &request : m_server->requests())
            n += request.method == method && request.path == path;
        return n;
    }
    // Adds both kinds of adapter call, because the test asks only whether the widget was touched
    // at all. It is a running total, so compare it with a value taken earlier.
    [[nodiscard]] int widgetCalls() const { return m_adapter->initializeCalls + m_adapter->saveCalls; }

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
    // Owned here while the scope holds just a raw pointer to it, so it has to outlive m_env.
    // cleanup() sees to that with its order of resets.
    std::unique_ptr<PlatformRegistry> m_registry;
    std::shared_ptr<testing_support::FakeHomeWidgetAdapter> m_adapter;
    // Subscriptions taken on the scope. They are released before it goes away.
    std::vector<ProviderSubscription> m_held;
};

// Qt Test calls this before each data row, so no reply, log entry or widget count carries over
// from one row to the next.
void TimeOffCommandsTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<testing_support::TestScope>();
    m_adapter = std::make_shared<testing_support::FakeHomeWidgetAdapter>();
    m_registry = std::make_unique<PlatformRegistry>();
    m_registry->add<HomeWidgetAdapter>(m_adapter);
    // Passes a plain pointer; ownership stays with m_registry.
    scope().overrideWithValue(platformRegistryProvider, m_registry.get());
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // Routes the session through a provider the tests can set. Because it is watched, a session
    // set later reaches everything that depends on it.
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    // A station administrator is needed here: for a plain member the approvals summary is not
    // requested, and its entry in kReloads would never be seen.
    scope().controller(testSessionProvider).set(session(Role::StationAdmin));
    m_server->on("GET", u"/api/me/time-off-requests"_s, Reply::json(Json::array()));
    m_server->on("GET", kBase, Reply::json(Json::array()));
    m_server->on("GET", kBase + u"/42"_s, Reply::json(day({.id = kDay}).toJson()));
    m_server->on("GET", u"/api/me/time-off-approvals"_s, Reply::json(PendingApprovalsDto{}.toJson()));
    m_server->on("GET", u"/api/stations/7/plans/2025/3"_s,
                 Reply::json(rosterFixturePlan({.people = 2, .groups = 0})->toJson()));
    m_server->on("GET", u"/api/me/shifts"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/me/plan-changes"_s, Reply::json(PlanChanges{}.toJson()));
    m_server->on("GET", u"/api/stations/:id/plan-changes"_s, Reply::json(PlanChanges{}.toJson()));
    // Answered, but not part of kReloads, so no row makes a claim about whether it is fetched.
    m_server->on("GET", u"/api/me/activity"_s, Reply::json(ActivityPage{}.toJson()));
    m_server->on("GET", u"/api/organizations/3/users/100/accounts"_s, Reply::json(Json::array()));
}

// The order matters: subscriptions go before the scope they were made on, the scope goes before
// the server its client talks to, and the registry goes last because the scope refers to it by raw
// pointer.
void TimeOffCommandsTest::cleanup()
{
    m_held.clear();
    m_env.reset();
    m_server.reset();
    m_registry.reset();
}

// Subscribes to one member of each list in kReloads, then waits until all of them have their first
// data. The test clears the log only after that, so the initial loads are not mistaken for
// reloads.
void TimeOffCommandsTest::holdEverything()
{
    const auto keep = [this](const auto &provider) {
        // The callback does nothing; what counts is the subscription kept in m_held, which leaves
        // the provider watched for the rest of the test.
        m_held.push_back(scope().listen(provider, [](const auto &) {}));
    };
    keep(myTimeOffRequestsProvider);
    keep(timeOffRequestProvider(TimeOffRequestKey{kStation, kDay}));
    keep(stationTimeOffRequestsProvider(StationTimeOffKey{kStation, TimeOffInboxTab::Open}));
    keep(timeOffApprovalsProvider);
    keep(planControllerProvider(kKey));
    keep(myShiftsProvider(YearMonth(2025, 3)));
    keep(myPlanChangesProvider(YearMonth(2025, 3)));
    keep(stationPlanChangesProvider(StationPlanChangesKey{YearMonth(2025, 3), kStation}));
    keep(userAccountsProvider(kOwner));
    QVERIFY(testing_support::waitUntil([this] { return everythingLoaded(); }));
}

// Checks the same nine providers, with the same keys, that holdEverything() listens to. A provider
// added there belongs here and in kReloads as well, or its reload goes unchecked.
bool TimeOffCommandsTest::everythingLoaded()
{
    return scope().read(myTimeOffRequestsProvider).hasData()
        && scope().read(timeOffRequestProvider(TimeOffRequestKey{kStation, kDay})).hasData()
        && scope().read(stationTimeOffRequestsProvider(StationTimeOffKey{kStation, TimeOffInboxTab::Open})).hasData()
        && scope().read(timeOffApprovalsProvider).hasData() && scope().read(planControllerProvider(kKey)).hasData()
        && scope().read(myShiftsProvider(YearMonth(2025, 3))).hasData()
        && scope().read(myPlanChangesProvider(YearMonth(2025, 3))).hasData()
        && scope().read(stationPlanChangesProvider(StationPlanChangesKey{YearMonth(2025, 3), kStation})).hasData()
        && scope().read(userAccountsProvider(kOwner)).hasData();
}

void TimeOffCommandsTest::writesReloadWhatTheyChanged_data()
{
    // Rows carry positions in the two case tables instead of the cases themselves, which spares
    // registering the structs as Qt meta types.
    QTest::addColumn<int>("operationIndex");
    QTest::addColumn<int>("outcomeIndex");
    // Eight operations times six outcomes give 48 rows, each named after both, for example
    // "approve 409".
    for (int o = 0; o < operationCases().size(); ++o) {
        for (int r = 0; r < outcomeCases().size(); ++r)
            QTest::addRow("%s %s", operationCases()[o].name, outcomeCases()[r].name) << o << r;
    }
}

void TimeOffCommandsTest::writesReloadWhatTheyChanged()
{
    QFETCH(int, operationIndex);
    QFETCH(int, outcomeIndex);
    const OperationCase &operation = operationCases()[operationIndex];
    const OutcomeCase &outcome = outcomeCases()[outcomeIndex];
    // Registered before anything is loaded, so the reply is in place when the command posts.
    m_server->on("POST", operation.path, replyFor(outcome, operation.group));
    holdEverything();
    // From here on the log holds only what the command causes, which lets a count above zero mean
    // "fetched again".
    m_server->clearLog();
    // Taken after the first loads for the same reason: only calls beyond this number belong to the
    // write.
    const int widgetBefore = widgetCalls();

    bool done = false;
    std::optional<qint64> result;
    std::optional<ApiException> failure;
    // Everything comes in as a parameter because parameters are kept in the coroutine's frame.
    // Captures would belong to the temporary lambda object, which is gone at the end of this
    // statement while the coroutine may still be suspended.
    [](QCoro::Task<qint64> work, bool *done, std::optional<qint64> *result,
       std::optional<ApiException> *failure) -> QCoro::Task<void> {
        // Either the id or the exception is stored, and the flag is set last, so once it is true
        // the other two can be read.
        try {
            *result = co_await std::move(work);
        } catch (const ApiException &e) {
            *failure = e;
        }
        *done = true;
    }(runOperation(scope().read(timeOffCommandsProvider), operation.operation), &done, &result, &failure);
    QVERIFY(testing_support::waitUntil([&] { return done; }));

    // The request as sent.
    const std::optional<HttpTestServer::Request> sent = m_server->last("POST", operation.path);
    QVERIFY(sent);
    // Withdrawing is the row with a null body, and it must send no bytes at all, not the text
    // "null".
    if (operation.body.is_null())
        QVERIFY(sent->body.isEmpty());
    else
        QCOMPARE(sent->json(), operation.body);

    // The server's record, or the same failure.
    if (outcome.outcome == Outcome::Success) {
        QVERIFY(!failure);
        // 77 for creating and for the group operations, 42 for the others, matching replyFor().
        QCOMPARE(result, std::optional<qint64>(operation.group ? 77 : kDay));
    } else {
        QVERIFY(failure);
        // The exception must carry the server's status and code unchanged, such as 409 with
        // TIME_OFF_EXISTS. The dropped connection is the exception with status 0.
        QCOMPARE(failure->statusCode(), outcome.status);
        QCOMPARE(failure->code(), outcome.code);
    }

    // Everything or nothing fetched again, and the home widget asked only with a reload.
    if (outcome.reloads) {
        // At least one fetch per list is enough; how many there are and in which order is left
        // open. The path is printed on failure to tell which list was not reloaded.
        for (const auto &[method, path] : kReloads)
            QVERIFY2(testing_support::waitUntil([&] { return count(method, path) > 0; }), qPrintable(path));
        // A logged request says only that the fetch began, so this also waits until every list has
        // data.
        QVERIFY(testing_support::waitUntil([this] { return everythingLoaded(); }));
        QVERIFY(testing_support::waitUntil([&] { return widgetCalls() > widgetBefore; }));
    } else {
        // That something did not happen can be judged only once the scope has come to rest;
        // counting at once would also pass for a reload that starts a moment later.
        QVERIFY(testing_support::settle(scope()));
        for (const auto &[method, path] : kReloads)
            QCOMPARE(count(method, path), 0);
        QCOMPARE(widgetCalls(), widgetBefore);
    }
}

// The id a/b?c contains the two characters that would change the meaning of an address: the slash
// would add a path segment and the question mark would begin a query. They must be sent as %2F and
// %3F.
void TimeOffCommandsTest::groupIdIsOnePathSegment()
{
    // A wildcard, because the decoded path the server sees contains the slash and question mark of
    // the id.
    m_server->on("POST", kBase + u"/groups/*"_s, Reply::json(TimeOffResultDto{}.toJson()));
    bool done = false;
    [](QCoro::Task<TimeOffResultDto> work, bool *done) -> QCoro::Task<void> {
        (void)co_await std::move(work);
        *done = true;
    }(scope().read(timeOffCommandsProvider)->approveGroup(rangeGroup(u"a/b?c"_s)), &done);
    QVERIFY(testing_support::waitUntil([&] { return done; }));
    // Exactly the POST: nothing is held in this test, so no watched list adds a fetch to the log.
    QCOMPARE(m_server->requests().size(), 1);
    const HttpTestServer::Request sent = m_server->requests().first();
    // The raw target shows the escaping as sent, while the path below is the decoded form. Both
    // are needed, since the decoded path alone could not tell an escaped slash from a real one.
    QCOMPARE(sent.rawTarget, QByteArray("/api/stations/7/time-off-requests/groups/a%2Fb%3Fc/approve"));
    QCOMPARE(sent.path, kBase + u"/groups/a/b?c/approve"_s);
    QVERIFY(sent.query.isEmpty());
}

VELMORANTHIX_TEST_MAIN(TimeOffCommandsTest)

} // namespace time_off_commands_test
#include "time_off_commands_test.moc"
