/*
 * Runs swap write commands and the error display against a local HTTP server and a live provider
 * scope, and judges them by the requests the server logged, the result or exception that came
 * back, and the widgets that appeared. Each test gets its own server, scope and window from
 * init(). The reload tests first subscribe to the providers and let them load, then clear the
 * request log, so that later GETs can be put down to the command under test. Commands run in
 * coroutines that report through pointers to locals, while the test body polls for their
 * completion. The later tests need no server reply: they build exceptions by hand and check the
 * German text, the dialog or the snack bar.
 */
#include "features/swaps/swap_commands.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/models/activity_models.h"
#include "core/models/plan_change_models.h"
#include "core/models/swap_option_models.h"
#include "core/repositories/my_shifts_providers.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "features/activity/log_providers.h"
#include "features/plan/plan_controller.h"
#include "features/swaps/swap_providers.h"

#include "support/http_test_server.h"
#include "support/roster_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "swap_samples.h"

#include <QFloat16>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace swap_commands_test {

using namespace Qt::StringLiterals;
using namespace swap_samples;
using Reply = HttpTestServer::Reply;

namespace {

// Has to name the same station and month as the hard-coded plan route
// /api/stations/7/plans/2025/3, or the plan would not load in holdEverything().
const PlanKey kKey(kRosterFixtureStation, YearMonth(2025, 3));
constexpr qint64 kSwap = 42;
// Differs from kSwap so that a created swap's id cannot be mistaken for the existing swap 42.
constexpr qint64 kCreated = 99;

enum class Operation { Create, Accept, Decline, Cancel, Approve, Reject };
enum class Outcome { Success, Stale, SickDay, InvalidTransition, PlanClosed, Validation, NoReply };

// One write command with the request it must produce. The path also serves as the route that the
// test registers on the server.
struct OperationCase {
    const char *name;
    Operation operation;
    QString path;
    std::optional<Json> body;  // none: no body at all
};

// The table lives in a function-local static, so the returned reference stays valid and a test row
// can carry a plain index into it.
const QList<OperationCase> &operationCases()
{
    // An omitted message or comment is expected as an explicit JSON null, not as a missing key;
    // cancel is the one case that must send no body at all.
    static const QList<OperationCase> cases{
        {"create", Operation::Create, u"/api/plans/901/swaps"_s,
         Json{{"targetUserId", kColleague}, {"dates", Json::array({"2025-03-12"})}, {"message", nullptr}}},
        {"accept", Operation::Accept, u"/api/swaps/42/accept"_s, Json{{"comment", nullptr}}},
        {"decline", Operation::Decline, u"/api/swaps/42/decline"_s, Json{{"comment", "Geht nicht"}}},
        {"cancel", Operation::Cancel, u"/api/swaps/42/cancel"_s, std::nullopt},
        {"approve", Operation::Approve, u"/api/swaps/42/approve"_s, Json{{"comment", nullptr}}},
        {"reject", Operation::Reject, u"/api/swaps/42/reject"_s, Json{{"comment", "Unterbesetzt"}}},
    };
    return cases;
}

// One server answer with the error code the caller must see and whether the held providers are to
// be fetched again afterwards.
struct OutcomeCase {
    const char *name;
    Outcome outcome;
    QString code;  // empty for success
    bool reloads;
};

const QList<OutcomeCase> &outcomeCases()
{
    // The split to keep: refusals that show the client's data to be outdated reload, while a
    // closed plan or an input error leaves the loaded data alone.
    static const QList<OutcomeCase> cases{
        {"success", Outcome::Success, {}, true},
        {"SWAP_STALE", Outcome::Stale, u"SWAP_STALE"_s, true},
        {"SICK_DAY", Outcome::SickDay, u"SICK_DAY"_s, true},
        {"INVALID_STATUS_TRANSITION", Outcome::InvalidTransition, u"INVALID_STATUS_TRANSITION"_s, true},
        {"PLAN_CLOSED", Outcome::PlanClosed, u"PLAN_CLOSED"_s, false},
        {"VALIDATION_ERROR", Outcome::Validation, u"VALIDATION_ERROR"_s, false},
        // Without an answer the swap may have moved on: reloaded as after a stale refusal.
        {"no reply", Outcome::NoReply, u"NETWORK_ERROR"_s, true},
    };
    return cases;
}

// Builds the server's answer for an outcome. returnedId matters for Success alone; the failures
// carry no swap.
Reply replyFor(Outcome outcome, qint64 returnedId)
{
    switch (outcome) {
    case Outcome::Success:
        return Reply::json(swapRequest(returnedId, SwapStatus::Applied).toJson());
    case Outcome::Stale:
        return Reply::json(409, Json{{"error", "SWAP_STALE"}, {"message", "Veraltet"}});
    case Outcome::SickDay:
        return Reply::json(409, Json{{"error", "SICK_DAY"}, {"message", "Anna ist am 12.03. krank gemeldet."}});
    case Outcome::InvalidTransition:
        return Reply::json(409, Json{{"error", "INVALID_STATUS_TRANSITION"}});
    case Outcome::PlanClosed:
        return Reply::json(409, Json{{"error", "PLAN_CLOSED"}});
    case Outcome::Validation:
        // Validation answers with 400 where the other refusals use 409.
        return Reply::json(400, Json{{"error", "VALIDATION_ERROR"},
                                     {"fieldErrors", {{"dates", "Kein Tag gewählt."}, {"targetUserId", "Unbekannt."}}}});
    case Outcome::NoReply:
        break;
    }
    // The 200 is only a carrier: with the connection dropped the client must report NETWORK_ERROR,
    // as the outcome table expects.
    Reply dropped = Reply::empty(200);
    dropped.dropConnection = true;
    return dropped;
}

// Maps an Operation to its SwapCommands call. The shared_ptr is taken by value, so the coroutine
// frame keeps the commands object alive across the await. The arguments must match the bodies
// listed in operationCases().
QCoro::Task<SwapRequestDto> runOperation(std::shared_ptr<SwapCommands> commands, Operation operation)
{
    switch (operation) {
    case Operation::Create: {
        SwapCreate request{kColleague, {QDate(2025, 3, 12)}, std::nullopt};
        co_return co_await commands->create(901, std::move(request));
    }
    case Operation::Accept:
        co_return co_await commands->accept(kSwap, std::nullopt);
    case Operation::Decline: {
        // A named local lives in the coroutine frame until the awaited call has finished.
        const QString comment = QStringLiteral("Geht nicht");
        co_return co_await commands->decline(kSwap, comment);
    }
    case Operation::Cancel:
        co_return co_await commands->cancel(kSwap);
    case Operation::Approve:
        co_return co_await commands->approve(kSwap, std::nullopt);
    // Leaves the switch so that the function ends in a co_return on every path; the reject call
    // follows below.
    case Operation::Reject:
        break;
    }
    const QString reason = QStringLiteral("Unterbesetzt");
    co_return co_await commands->reject(kSwap, reason);
}

// The reads a write should refresh, as the server's log shows them.
const QList<std::pair<QByteArray, QString>> kReloads{
    {"GET", u"/api/me/swaps"_s},
    {"GET", u"/api/stations/7/swaps"_s},
    {"GET", u"/api/stations/7/plans/2025/3"_s},
    {"GET", u"/api/me/shifts"_s},
    {"GET", u"/api/me/plan-changes"_s},
    {"GET", u"/api/stations/7/plan-changes"_s},
};

} // namespace

// QtTest runs init() and cleanup() around every data row, so no row sees another's server log,
// subscriptions or widgets.
class SwapCommandsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void writesReloadWhatTheyChanged_data();
    void writesReloadWhatTheyChanged();
    void readsPassFailuresOnWithoutReloading();
    void aBareNotFoundReloadsNothing();
    void aReplyAfterTheScopeWentReloadsNothing();
    void describeSwapError_data();
    void describeSwapError();
    void staleDialogExplainsTheReload();
    void otherFailuresShowTheRedSnackBar();
    void nothingIsShownForAGoneScreen();
    void anAccountSwitchIsNotShown();
    void staleDialogOutlivesTheAskingCard();

private:
    // Valid from init() until m_env is reset; aReplyAfterTheScopeWentReloadsNothing resets it
    // early and must not call this afterwards.
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    void holdEverything();
    // Counts logged requests since the last clearLog() whose method and path both match exactly.
    [[nodiscard]] int count(const QByteArray &method, const QString &path) const
    {
        int n = 0;
        for (const auto &request : m_server->requests())
            n += request.method == method && request.path == path;
        return n;
    }
    [[nodiscard]] bool everythingLoaded();

    // Members are destroyed in reverse order, which gives the same sequence as cleanup(): window,
    // subscriptions, scope, then server. Keep the declaration order in step with that.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
    // Holding these keeps the providers listened to for the whole test; the values themselves are
    // read through scope().
    std::vector<ProviderSubscription> m_held;
    std::unique_ptr<QWidget> m_window;
};

// Runs once before all tests, so fonts, theme and snack bar time are shared by them.
void SwapCommandsTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    // Static, so the theme object outlives this function and stays available while the tests run.
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
    // A full minute keeps a snack bar from expiring before a test has looked at it.
    SnackBar::setDisplayTime(std::chrono::milliseconds(60000));
}

// The server comes first because its URL goes into the API client, and both overrides are set
// before any provider is read from the new scope.
void SwapCommandsTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<testing_support::TestScope>();
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // Forwards to the test session by watching it, so a change there reaches whatever depends on
    // sessionProvider.
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    // The lists can be empty because the tests look at which GETs arrive, not at the entries they
    // return.
    m_server->on("GET", u"/api/me/swaps"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/stations/:id/swaps"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/swaps/:id"_s, Reply::json(swapRequest(kSwap, SwapStatus::Pending).toJson()));
    m_server->on("GET", u"/api/stations/7/plans/2025/3"_s, Reply::json(rosterFixturePlan({.people = 2, .groups = 0})->toJson()));
    m_server->on("GET", u"/api/me/shifts"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/me/plan-changes"_s, Reply::json(PlanChanges{}.toJson()));
    m_server->on("GET", u"/api/stations/:id/plan-changes"_s, Reply::json(PlanChanges{}.toJson()));
    m_server->on("GET", u"/api/me/activity"_s, Reply::json(ActivityPage{}.toJson()));
    // Acts as the root under which the dialog and snack bar tests look for overlays and messages.
    m_window = std::make_unique<QWidget>();
    m_window->resize(800, 600);
    m_window->show();
}

// Takes things down from user to used: widgets, then subscriptions, then the scope they belong to,
// and last the server. Resetting an m_env that a test has already dropped does nothing.
void SwapCommandsTest::cleanup()
{
    m_window.reset();
    m_held.clear();
    m_env.reset();
    m_server.reset();
}

// Subscribes to the seven providers a write may affect and waits for their first data. Call it
// before clearLog(); otherwise the initial GETs would count as reloads.
void SwapCommandsTest::holdEverything()
{
    // A generic lambda, since each provider has its own type and the callback must accept that
    // provider's value.
    const auto keep = [this](const auto &provider) {
        m_held.push_back(scope().listen(provider, [](const auto &) {}));
    };
    keep(mySwapsProvider(SwapBox::Incoming));
    keep(stationSwapsProvider(kStation));
    // Checked apart from kReloads, because its reload depends on whether the write names swap 42.
    keep(swapDetailProvider(kSwap));
    keep(planControllerProvider(kKey));
    keep(myShiftsProvider(YearMonth(2025, 3)));
    keep(myPlanChangesProvider(YearMonth(2025, 3)));
    keep(stationPlanChangesProvider(StationPlanChangesKey{YearMonth(2025, 3), kStation}));
    // Waiting here makes sure the first answers are in, so none of the initial GETs slips into the
    // log after it is cleared.
    QVERIFY(testing_support::waitUntil([this] { return everythingLoaded(); }));
}

// Must list the same providers as holdEverything(); one added there but not here would not be
// waited for.
bool SwapCommandsTest::everythingLoaded()
{
    return scope().read(mySwapsProvider(SwapBox::Incoming)).hasData()
        && scope().read(stationSwapsProvider(kStation)).hasData() && scope().read(swapDetailProvider(kSwap)).hasData()
        && scope().read(planControllerProvider(kKey)).hasData()
        && scope().read(myShiftsProvider(YearMonth(2025, 3))).hasData()
        && scope().read(myPlanChangesProvider(YearMonth(2025, 3))).hasData()
        && scope().read(stationPlanChangesProvider(StationPlanChangesKey{YearMonth(2025, 3), kStation})).hasData();
}

// Crosses 6 operations with 7 outcomes into 42 rows, named for example "create SWAP_STALE". Rows
// hold indexes, so the case structs need not be known to Qt's meta-type system.
void SwapCommandsTest::writesReloadWhatTheyChanged_data()
{
    QTest::addColumn<int>("operationIndex");
    QTest::addColumn<int>("outcomeIndex");
    for (int o = 0; o < operationCases().size(); ++o) {
        for (int r = 0; r < outcomeCases().size(); ++r) {
            QTest::addRow("%s %s", operationCases()[o].name, outcomeCases()[r].name) << o << r;
        }
    }
}

// Checks three things for each pair: the request body, the result or exception passed to the
// caller, and which GETs followed. For accept with SWAP_STALE the six listed reads and swap 42
// must be fetched again; for accept with PLAN_CLOSED none of them may be.
void SwapCommandsTest::writesReloadWhatTheyChanged()
{
    QFETCH(int, operationIndex);
    QFETCH(int, outcomeIndex);
    const OperationCase &operation = operationCases()[operationIndex];
    const OutcomeCase &outcome = outcomeCases()[outcomeIndex];
    const bool isCreate = operation.operation == Operation::Create;
    // Create gets 99 back and the other operations 42, which lets the id check below prove that
    // the server's record was returned.
    m_server->on("POST", operation.path, replyFor(outcome.outcome, isCreate ? kCreated : kSwap));
    holdEverything();
    // From here on the log holds only what the command causes.
    m_server->clearLog();

    bool done = false;
    std::optional<SwapRequestDto> result;
    std::optional<ApiException> failure;
    const auto commands = scope().read(swapCommandsProvider);
    // The lambda captures nothing: its temporary object is gone after this statement while the
    // coroutine may still be suspended. Parameters are copied into the coroutine frame, and the
    // pointers refer to locals that the wait below keeps in scope.
    [](std::shared_ptr<SwapCommands> commands, Operation op, bool *done, std::optional<SwapRequestDto> *result,
       std::optional<ApiException> *failure) -> QCoro::Task<void> {
        try {
            *result = co_await runOperation(commands, op);
        } catch (const ApiException &e) {
            *failure = e;
        }
        *done = true;
    }(commands, operation.operation, &done, &result, &failure);
    QVERIFY(testing_support::waitUntil([&] { return done; }));

    // The request as sent.
    const std::optional<HttpTestServer::Request> sent = m_server->last("POST", operation.path);
    // Guards the dereferences that follow, as last() returns an empty optional when no such
    // request was logged.
    QVERIFY(sent);
    if (operation.body)
        QCOMPARE(sent->json(), *operation.body);
    else
        QVERIFY(sent->body.isEmpty());

    // The same failure, or the server's record.
    if (outcome.outcome == Outcome::Success) {
        QVERIFY(result);
        QCOMPARE(result->id, isCreate ? kCreated : kSwap);
        QVERIFY(!failure);
    } else {
        QVERIFY(failure);
        QCOMPARE(failure->code(), outcome.code);
        // The server's own wording has to survive in the exception, because describeError shows it
        // for SICK_DAY.
        if (outcome.outcome == Outcome::SickDay)
            QCOMPARE(failure->message(), u"Anna ist am 12.03. krank gemeldet."_s);
    }

    // What was fetched again: everything or nothing; the detail only for the swap the write named.
    const bool detailReloads = outcome.reloads && !isCreate;
    // Reloads may start after the command has finished, so their presence is polled for. At least
    // one GET per path is enough; the exact number is left open.
    if (outcome.reloads) {
        QVERIFY2(testing_support::waitUntil([&] {
                     for (const auto &[method, path] : kReloads) {
                         if (count(method, path) == 0)
                             return false;
                     }
                     return !detailReloads || count("GET", u"/api/swaps/42"_s) > 0;
                 }),
                 "a reload is missing");
        // Lets the reloads finish before cleanup() takes the scope and server down.
        QVERIFY(testing_support::waitUntil([this] { return everythingLoaded(); }));
    } else {
        // Absence cannot be polled for, so the scope is left to settle first; a stray reload would
        // then be in the log.
        QVERIFY(testing_support::settle(scope()));
        for (const auto &[method, path] : kReloads)
            QCOMPARE(count(method, path), 0);
    }
    if (!detailReloads)
        QCOMPARE(count("GET", u"/api/swaps/42"_s), 0);
    // The home-widget refresh is asked for once its fake adapter exists in tests/support.
}

// Options and preview are sent as POST but change nothing. They get the very codes that make a
// write reload, so a shared error path that reloads for them as well would fail here.
void SwapCommandsTest::readsPassFailuresOnWithoutReloading()
{
    m_server->on("POST", u"/api/plans/901/swaps/options"_s, Reply::json(409, Json{{"error", "SWAP_STALE"}}));
    m_server->on("POST", u"/api/plans/901/swaps/preview"_s, Reply::json(409, Json{{"error", "SICK_DAY"}}));
    holdEverything();
    m_server->clearLog();
    const auto commands = scope().read(swapCommandsProvider);
    QStringList codes;
    bool done = false;
    [](std::shared_ptr<SwapCommands> commands, QStringList *codes, bool *done) -> QCoro::Task<void> {
        SwapOptionsRequest options{QDate(2025, 3, 12), std::nullopt, kColleague};
        SwapCreate preview{kColleague, {QDate(2025, 3, 12)}, std::nullopt};
        try {
            (void)co_await commands->options(901, std::move(options));
        } catch (const ApiException &e) {
            codes->append(e.code());
        }
        // A separate try block, so the expected failure of the first call does not skip the
        // second.
        try {
            (void)co_await commands->preview(901, std::move(preview));
        } catch (const ApiException &e) {
            codes->append(e.code());
        }
        *done = true;
    }(commands, &codes, &done);
    QVERIFY(testing_support::waitUntil([&] { return done; }));
    // Two entries in call order prove that both calls threw and that neither code was swapped or
    // altered.
    QCOMPARE(codes, QStringList({u"SWAP_STALE"_s, u"SICK_DAY"_s}));
    // The unset second field of the options request is left out of the body, unlike the unset
    // comments of the writes, which go out as null.
    QCOMPARE(m_server->last("POST", u"/api/plans/901/swaps/options"_s)->json(),
             Json({{"myDate", "2025-03-12"}, {"targetUserId", kColleague}}));
    QVERIFY(testing_support::settle(scope()));
    for (const auto &[method, path] : kReloads)
        QCOMPARE(count(method, path), 0);
}

// The swaps name their stale refusals by code: a 404 without one is not
// stale here, unlike in the other commands' writes.
void SwapCommandsTest::aBareNotFoundReloadsNothing()
{
    // A refusal with 404 and the code NOT_FOUND is none of the codes that reload in
    // outcomeCases().
    m_server->on("POST", u"/api/swaps/42/accept"_s, Reply::json(404, Json{{"error", "NOT_FOUND"}}));
    holdEverything();
    m_server->clearLog();
    const auto commands = scope().read(swapCommandsProvider);
    std::optional<ApiException> failure;
    bool done = false;
    [](std::shared_ptr<SwapCommands> commands, std::optional<ApiException> *failure, bool *done) -> QCoro::Task<void> {
        try {
            (void)co_await commands->accept(kSwap, std::nullopt);
        } catch (const ApiException &e) {
            *failure = e;
        }
        *done = true;
    }(commands, &failure, &done);
    QVERIFY(testing_support::waitUntil([&] { return done; }));
    QVERIFY(failure);
    QCOMPARE(failure->statusCode(), 404);
    // A reload would have marked the lists loading before the failure came back.
    QVERIFY(!scope().read(mySwapsProvider(SwapBox::Incoming)).isLoading());
    // Checked at once, without settling, since a reload that had just begun would show as loading
    // before its GET reached the server.
    QVERIFY(!scope().read(stationSwapsProvider(kStation)).isLoading());
    QVERIFY(!scope().read(swapDetailProvider(kSwap)).isLoading());
    QVERIFY(!scope().read(planControllerProvider(kKey)).isLoading());
    // A zero count alone would not be enough this early; together with the loading checks above it
    // rules out both a running and a finished reload.
    for (const auto &[method, path] : kReloads)
        QCOMPARE(count(method, path), 0);
    QCOMPARE(count("GET", u"/api/swaps/42"_s), 0);
}

// Drops the scope while the approve reply is still pending. The caller must still get the result,
// and the command must not touch the vanished scope to reload.
void SwapCommandsTest::aReplyAfterTheScopeWentReloadsNothing()
{
    // The delay leaves time to destroy the scope between the arrival of the POST and its answer.
    m_server->on("POST", u"/api/swaps/42/approve"_s,
                 Reply::json(swapRequest(kSwap, SwapStatus::Applied).toJson()).delayed(100));
    // This shared_ptr keeps the commands object alive after the scope that supplied it is gone.
    const auto commands = scope().read(swapCommandsProvider);
    std::optional<SwapRequestDto> result;
    [](std::shared_ptr<SwapCommands> commands, std::optional<SwapRequestDto> *result) -> QCoro::Task<void> {
        *result = co_await commands->approve(kSwap, std::nullopt);
    }(commands, &result);
    // Waits until the server has the request; dropping the scope earlier could end the test before
    // anything was sent.
    QVERIFY(testing_support::waitUntil([&] { return count("POST", u"/api/swaps/42/approve"_s) == 1; }));
    m_env.reset();
    QVERIFY(testing_support::waitUntil([&] { return result.has_value(); }));
    QCOMPARE(result->status, SwapStatus::Applied);
    // The total can be exactly 1 because holdEverything() is not called here: the POST is the sole
    // request, and any reload would raise the number.
    QCOMPARE(m_server->requests().size(), 1);
}

void SwapCommandsTest::describeSwapError_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("expected");
    // Builds a failure from a raw response body, as the client would; 409 is the default because
    // most rows are conflicts.
    const auto api = [](const char *body, int status = 409) {
        return std::make_exception_ptr(ApiException::fromResponse(status, QString::fromUtf8(body)));
    };
    QTest::newRow("stale") << api(R"({"error":"SWAP_STALE","message":"x"})")
                           << u"Der Dienstplan hat sich inzwischen geändert – die Dienste passen nicht mehr zur "
                              u"Anfrage. Der Tausch wurde nicht durchgeführt und ist jetzt ungültig."_s;
    // The server's message comes back character for character, markup included.
    QTest::newRow("sick day with the server's message")
        << api(R"({"error":"SICK_DAY","message":"<b>Anna</b> ist krank."})") << u"<b>Anna</b> ist krank."_s;
    QTest::newRow("sick day without a message")
        << api(R"({"error":"SICK_DAY"})")
        << u"An einem der Tage ist eine beteiligte Person krank gemeldet – krank markierte Dienste können nicht "
           u"getauscht werden."_s;
    // Unlike SICK_DAY, this code has a fixed text that wins over the server's "Geschlossen".
    QTest::newRow("plan closed") << api(R"({"error":"PLAN_CLOSED","message":"Geschlossen"})")
                                 << u"Der Monat ist bereits abgeschlossen – Tausche sind nicht mehr möglich."_s;
    QTest::newRow("invalid transition") << api(R"({"error":"INVALID_STATUS_TRANSITION"})")
                                        << u"Die Anfrage wurde inzwischen bearbeitet oder ist abgelaufen."_s;
    // The keys run zeta, alpha on purpose: a parser that sorts keys would give "Dann. Zuerst.".
    // The field texts are joined by a space and replace the general message.
    QTest::newRow("two field errors in the server's order")
        << api(R"({"error":"VALIDATION_ERROR","message":"Bitte prüfen.","fieldErrors":{"zeta":"Zuerst.","alpha":"Dann."}})",
               400)
        << u"Zuerst. Dann."_s;
    // With no field errors to show, the general message is the fallback.
    QTest::newRow("validation without field errors")
        << api(R"({"error":"VALIDATION_ERROR","message":"Bitte prüfen."})", 400) << u"Bitte prüfen."_s;
    QTest::newRow("network") << std::make_exception_ptr(ApiException::network(nullptr))
                             << u"Server nicht erreichbar. Bitte Netzwerkverbindung und Server-Adresse prüfen."_s;
    // An exception of another type gets the generic text, and its what() string "boom" does not
    // reach the user.
    QTest::newRow("not an api failure") << std::make_exception_ptr(std::runtime_error("boom"))
                                        << u"Ein unerwarteter Fehler ist aufgetreten."_s;
    // Puts the API failure inside a runtime_error, so the description must look into nested
    // exceptions to find PLAN_CLOSED; the outer error alone would give the generic text.
    std::exception_ptr wrapped;
    try {
        try {
            throw ApiException::fromResponse(409, uR"({"error":"PLAN_CLOSED"})"_s);
        } catch (...) {
            // Must be thrown from within the handler: std::throw_with_nested stores the exception
            // being handled at that moment.
            std::throw_with_nested(std::runtime_error("provider"));
        }
    } catch (...) {
        wrapped = std::current_exception();
    }
    QTest::newRow("wrapped") << wrapped << u"Der Monat ist bereits abgeschlossen – Tausche sind nicht mehr möglich."_s;
}

void SwapCommandsTest::describeSwapError()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, expected);
    QCOMPARE(describeError(error, swapErrorTexts), expected);
}

namespace {

// Returns the content widget with this object name from the overlays open under root, or null if
// there is none. An overlay can still be listed once finished or have no content, and both are
// skipped.
QWidget *openOverlay(QWidget *root, const QString &name)
{
    for (ModalOverlay *overlay : ModalOverlay::openOverlays(root)) {
        if (!overlay->isFinished() && overlay->content() && overlay->content()->objectName() == name)
            return overlay->content();
    }
    return nullptr;
}

std::exception_ptr staleFailure()
{
    return std::make_exception_ptr(ApiException::fromResponse(409, uR"({"error":"SWAP_STALE"})"_s));
}

} // namespace

void SwapCommandsTest::staleDialogExplainsTheReload()
{
    // Owned by the window, so cleanup() deletes it along with m_window.
    auto *card = new QWidget(m_window.get());
    card->show();
    bool done = false;
    [](QPointer<QWidget> card, bool *done) -> QCoro::Task<void> {
        co_await showSwapError(card, staleFailure());
        *done = true;
    }(card, &done);
    QWidget *dialog = nullptr;
    // The assignment inside the condition is intended: it stores the dialog on the pass that ends
    // the wait.
    QVERIFY(testing_support::waitUntil([&] { return (dialog = openOverlay(m_window.get(), u"swap-stale-dialog"_s)); }));
    QCOMPARE(dialog->findChild<QLabel *>(u"swap-stale-dialog-title"_s)->text(), u"Plan hat sich geändert"_s);
    // The dialog text is the stale text from describeSwapError_data() with a sentence about the
    // updated view added.
    QCOMPARE(dialog->findChild<QLabel *>(u"swap-stale-dialog-message"_s)->text(),
             u"Der Dienstplan hat sich inzwischen geändert – die Dienste passen nicht mehr zur Anfrage. Der Tausch "
             u"wurde nicht durchgeführt und ist jetzt ungültig. Die Ansicht wurde aktualisiert – bei Bedarf bitte "
             u"eine neue Anfrage stellen."_s);
    // showSwapError() stays suspended until the user confirms, so callers can act after the dialog
    // has closed.
    QVERIFY(!done);
    QVERIFY(!SnackBar::current(m_window.get()));
    auto *confirm = dialog->findChild<QPushButton *>(u"swap-stale-dialog-confirm"_s);
    QCOMPARE(confirm->text(), u"Verstanden"_s);
    confirm->click();
    QVERIFY(testing_support::waitUntil([&] { return done; }));
}

void SwapCommandsTest::otherFailuresShowTheRedSnackBar()
{
    auto *card = new QWidget(m_window.get());
    bool done = false;
    [](QPointer<QWidget> card, bool *done) -> QCoro::Task<void> {
        co_await showSwapError(card, std::make_exception_ptr(
                                         ApiException::fromResponse(409, uR"({"error":"PLAN_CLOSED"})"_s)));
        *done = true;
    }(card, &done);
    // Needs no wait: for a snack bar the coroutine runs to its end within the call, without
    // suspending.
    QVERIFY(done);
    SnackBar *bar = SnackBar::current(m_window.get());
    QVERIFY(bar);
    QCOMPARE(bar->text(), u"Der Monat ist bereits abgeschlossen – Tausche sind nicht mehr möglich."_s);
    // Tests that the message sets a background of its own, not which colour it is.
    QVERIFY(bar->message().background.has_value());
    QVERIFY(!openOverlay(m_window.get(), u"swap-stale-dialog"_s));
}

// Covers both ways of showing an error, the dialog for a stale swap and the snack bar for the
// rest, with a card that is already deleted.
void SwapCommandsTest::nothingIsShownForAGoneScreen()
{
    for (const std::exception_ptr &failure :
         {staleFailure(), std::make_exception_ptr(ApiException::fromResponse(409, uR"({"error":"PLAN_CLOSED"})"_s))}) {
        QPointer<QWidget> card = new QWidget(m_window.get());
        // Deleting the widget clears the QPointer, so showSwapError() receives null and has to
        // return at once without showing anything.
        delete card.data();
        bool done = false;
        [](QPointer<QWidget> card, std::exception_ptr failure, bool *done) -> QCoro::Task<void> {
            co_await showSwapError(card, failure);
            *done = true;
        }(card, failure, &done);
        QVERIFY(done);
        QVERIFY(ModalOverlay::openOverlays(m_window.get()).isEmpty());
        QVERIFY(!SnackBar::current(m_window.get()));
    }
}

// The screens reload by themselves after an account switch; a red message would only confuse.
void SwapCommandsTest::anAccountSwitchIsNotShown()
{
    auto *card = new QWidget(m_window.get());
    card->show();
    bool done = false;
    [](QPointer<QWidget> card, bool *done) -> QCoro::Task<void> {
        co_await showSwapError(card, std::make_exception_ptr(ApiException::accountChanged()));
        *done = true;
    }(card, &done);
    // Already finished on return, so nothing is left pending that could show a message later.
    QVERIFY(done);
    QVERIFY(ModalOverlay::openOverlays(m_window.get()).isEmpty());
    QVERIFY(!SnackBar::current(m_window.get()));
}

// Needs the dialog to hang on something that outlives the card, and showSwapError() not to use the
// card after its await.
void SwapCommandsTest::staleDialogOutlivesTheAskingCard()
{
    auto *card = new QWidget(m_window.get());
    card->show();
    bool done = false;
    [](QPointer<QWidget> card, bool *done) -> QCoro::Task<void> {
        co_await showSwapError(card, staleFailure());
        *done = true;
    }(card, &done);
    // The dialog must be open before the card goes; otherwise this would repeat the case of the
    // gone screen.
    QVERIFY(testing_support::waitUntil([&] { return openOverlay(m_window.get(), u"swap-stale-dialog"_s) != nullptr; }));
    // The reload replaces the card that asked; the explanation stays.
    delete card;
    // Gives deferred deletions a chance to run, so a dialog tied to the card would be gone before
    // the lookup.
    QVERIFY(testing_support::settle());
    QWidget *dialog = openOverlay(m_window.get(), u"swap-stale-dialog"_s);
    QVERIFY(dialog);
    dialog->findChild<QPushButton *>(u"swap-stale-dialog-confirm"_s)->click();
    // Confirming must still resume the waiting coroutine although its card no longer exists.
    QVERIFY(testing_support::waitUntil([&] { return done; }));
}

// The .moc include at the end is required because a class with Q_OBJECT is defined in this source
// file and not in a header.
VELMORANTHIX_TEST_MAIN(SwapCommandsTest)

} // namespace swap_commands_test
#include "swap_commands_test.moc"
