// The one write path of sick reports against the loopback server: what the
// operations send, what a write reloads after which outcome, before the
// caller continues, the home-widget refresh, and the contacts' narrower reload.

#include "features/sick/sick_commands.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/auth/session_providers.h"
#include "core/models/activity_models.h"
#include "core/models/cover_models.h"
#include "core/models/plan_change_models.h"
#include "core/models/time_off_models.h"
#include "core/platform/platform_registry.h"
#include "core/repositories/account_providers.h"
#include "core/repositories/my_shifts_providers.h"
#include "features/activity/log_providers.h"
#include "features/plan/plan_controller.h"
#include "features/sick/sick_providers.h"
#include "features/time_off/time_off_providers.h"

#include "support/fake_platform.h"
#include "support/http_test_server.h"
#include "support/roster_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "support/wait.h"
#include "sick_samples.h"

#include <QFloat16>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace sick_commands_test {

using namespace Qt::StringLiterals;
using namespace sick_samples;
using testing_support::testSessionProvider;
using Reply = HttpTestServer::Reply;

namespace {

// These keys have to fit the literal paths in kReloads: station 7, March 2025, organisation 3,
// user 100 and report 5. A key that pointed elsewhere would ask for a path without a registered
// reply, and holdEverything() would wait in vain.
const PlanKey kKey(kRosterFixtureStation, YearMonth(2025, 3));
const AccountOwner kOwner{kOrganization, kMe};
constexpr qint64 kReport = 5;
const CoverSuggestionsKey kSuggestions{QDate(2025, 3, 10), kReport, kStation};

// One watched member of each list a write reloads, as the server's log shows them.
const QList<std::pair<QByteArray, QString>> kReloads{
    {"GET", u"/api/me/sick-reports"_s},
    {"GET", u"/api/sick-reports/5"_s},
    {"GET", u"/api/stations/7/sick-reports"_s},
    {"GET", u"/api/sick-reports/5/cover-suggestions"_s},
    {"GET", u"/api/me/cover-requests"_s},
    {"GET", u"/api/sick-reports/5/attachments"_s},
    {"GET", u"/api/stations/7/plans/2025/3"_s},
    {"GET", u"/api/me/shifts"_s},
    {"GET", u"/api/me/plan-changes"_s},
    {"GET", u"/api/stations/7/plan-changes"_s},
    {"GET", u"/api/organizations/3/users/100/accounts"_s},
    {"GET", u"/api/me/time-off-requests"_s},
};

// Kept apart from kReloads because the expectation is the reverse: sick report writes leave this
// path alone, and only a successful saveContacts() loads it again.
const QList<std::pair<QByteArray, QString>> kContactLoads{
    {"GET", u"/api/stations/7/contacts"_s},
};

struct Outcome {
    bool reloads = false;
    bool apiFailure = false;
};

// What the caller saw: done, failed, and whether the lists were reloading
// when it resumed.
struct Seen {
    bool done = false;
    bool failed = false;
    bool apiFailure = false;
    // Taken as soon as the awaited operation has ended, whether it returned or threw. It is true
    // only if both sampled lists, the own sick reports and the time-off requests, are loading at
    // that moment.
    bool reloadingOnResume = false;
};

// Date and station reappear in the body expected for the cover request; the day's own id 9 does
// not.
SickDayDto coverDay()
{
    SickDayDto day;
    day.id = 9;
    day.date = QDate(2025, 3, 10);
    day.stationId = kStation;
    return day;
}

// The id 31 ends up in the accept and decline paths.
CoverRequestDto coverRequest()
{
    CoverRequestDto request;
    request.id = 31;
    request.sickReportId = kReport;
    request.stationId = kStation;
    request.date = QDate(2025, 3, 10);
    return request;
}

// Extend and ExtendOpen call the same command, once with a date and once without, because the two
// differ in the body they send.
enum class Operation {
    Report, ReportFor, Extend, ExtendOpen, End, Withdraw, Acknowledge, Confirmation, DeleteAttachment,
    RequestCover, AcceptCover, DeclineCover
};

// Runs one command with fixed arguments that the rows of operationsSendTheirRequest_data() repeat
// as paths and bodies, so a value changed here must change there too. The shared pointer is taken
// by value: a coroutine keeps its parameters in its frame, which holds the commands alive across
// each suspension. Results are dropped, while exceptions travel on to run().
QCoro::Task<void> runOperation(std::shared_ptr<SickCommands> commands, Operation operation)
{
    // Lives in the coroutine frame, so it remains valid for a command that still refers to it
    // while suspended.
    const SickReportDto target = report({.id = kReport});
    SickReportCreate create;
    create.from = QDate(2025, 3, 10);
    create.message = u"Fieber"_s;
    switch (operation) {
    case Operation::Report:
        (void)co_await commands->report(create);
        break;
    case Operation::ReportFor:
        // Only the report for somebody else names a user; the own report goes out without one.
        create.userId = 44;
        (void)co_await commands->reportFor(kStation, create);
        break;
    case Operation::Extend:
        (void)co_await commands->extend(target, QDate(2025, 3, 12));
        break;
    // No date means an open end, and it must be sent as an explicit null, not left out of the
    // body.
    case Operation::ExtendOpen:
        (void)co_await commands->extend(target, std::nullopt);
        break;
    case Operation::End:
        (void)co_await commands->end(target, QDate(2025, 3, 11));
        break;
    case Operation::Withdraw:
        (void)co_await commands->withdraw(target);
        break;
    case Operation::Acknowledge:
        (void)co_await commands->acknowledge(target);
        break;
    case Operation::Confirmation:
        (void)co_await commands->confirmationReceived(target);
        break;
    case Operation::DeleteAttachment: {
        SickAttachmentDto attachment;
        attachment.id = 12;
        co_await commands->deleteAttachment(attachment);
        break;
    }
    case Operation::RequestCover:
        (void)co_await commands->requestCover(target, coverDay(), 44);
        break;
    case Operation::AcceptCover:
        (void)co_await commands->acceptCover(coverRequest());
        break;
    case Operation::DeclineCover:
        (void)co_await commands->declineCover(coverRequest(), u"Bin verreist"_s);
        break;
    }
}

} // namespace

class SickCommandsTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outcomesReloadBeforeTheCaller_data();
    void outcomesReloadBeforeTheCaller();
    void operationsSendTheirRequest_data();
    void operationsSendTheirRequest();
    void savingContactsReloadsOnlyContacts_data();
    void savingContactsReloadsOnlyContacts();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    void holdEverything();
    [[nodiscard]] bool everythingLoaded();
    // Counts the requests logged since the last clearLog() with exactly this method and path; each
    // comparison adds 0 or 1.
    [[nodiscard]] int count(const QByteArray &method, const QString &path) const
    {
        int n = 0;
        for (const auto &request : m_server->requests())
            n += request.method == method && request.path == path;
        return n;
    }
    // A refresh may show up as an initialize or as a save call, so both are added. clearLog() does
    // not touch these counters, which is why callers compare with a value read beforehand.
    [[nodiscard]] int widgetCalls() const { return m_adapter->initializeCalls + m_adapter->saveCalls; }
    Seen run(Operation operation);

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
    std::unique_ptr<PlatformRegistry> m_registry;
    std::shared_ptr<testing_support::FakeHomeWidgetAdapter> m_adapter;
    // Subscriptions from holdEverything(). They keep the lists watched for the whole test and have
    // to go before the scope they listen in.
    std::vector<ProviderSubscription> m_held;
};

// Builds server, scope and platform afresh for every data row. The overrides come before the first
// read of a provider, and each path that holdEverything() loads gets a reply here, because the
// tests start only once every list has data.
void SickCommandsTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<testing_support::TestScope>();
    m_adapter = std::make_shared<testing_support::FakeHomeWidgetAdapter>();
    m_registry = std::make_unique<PlatformRegistry>();
    m_registry->add<HomeWidgetAdapter>(m_adapter);
    // The scope receives a bare pointer and does not own the registry, so the registry has to
    // outlive it; cleanup() keeps to that order.
    scope().overrideWithValue(platformRegistryProvider, m_registry.get());
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // The session follows a provider the test can write to, so the role is set through its
    // controller on the next line and not fixed in the override.
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    scope().controller(testSessionProvider).set(session({.role = Role::StationAdmin}));
    m_server->on("GET", u"/api/me/sick-reports"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/sick-reports/5"_s, Reply::json(report({.id = kReport}).toJson()));
    m_server->on("GET", u"/api/stations/7/sick-reports"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/sick-reports/5/cover-suggestions"_s, Reply::json(CoverSuggestionsDto{}.toJson()));
    m_server->on("GET", u"/api/me/cover-requests"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/sick-reports/5/attachments"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/stations/7/contacts"_s, Reply::json(contacts(kStation, u"Chirurgie 2"_s, {}).toJson()));
    m_server->on("GET", u"/api/stations/7/plans/2025/3"_s,
                 Reply::json(rosterFixturePlan({.people = 2, .groups = 0})->toJson()));
    m_server->on("GET", u"/api/me/shifts"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/me/plan-changes"_s, Reply::json(PlanChanges{}.toJson()));
    // The pattern answers for any station id, while kReloads counts station 7 only.
    m_server->on("GET", u"/api/stations/:id/plan-changes"_s, Reply::json(PlanChanges{}.toJson()));
    m_server->on("GET", u"/api/me/activity"_s, Reply::json(ActivityPage{}.toJson()));
    m_server->on("GET", u"/api/organizations/3/users/100/accounts"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/me/time-off-requests"_s, Reply::json(Json::array()));
}

// Order matters: the subscriptions go before their scope, and the scope goes before the server and
// the registry it was given. The adapter is shared and stays until the next init() replaces it.
void SickCommandsTest::cleanup()
{
    m_held.clear();
    m_env.reset();
    m_server.reset();
    m_registry.reset();
}

// Watches every list that a write might reload, the contacts included, and returns once all of
// them have data. Without that wait a slow first load could reach the server after clearLog() and
// be counted as a reload.
void SickCommandsTest::holdEverything()
{
    const auto keep = [this](const auto &provider) {
        // The callback is empty because only the subscription matters: it keeps the list watched.
        m_held.push_back(scope().listen(provider, [](const auto &) {}));
    };
    keep(mySickReportsProvider);
    keep(sickReportProvider(kReport));
    keep(stationSickReportsProvider(kStation));
    keep(coverSuggestionsProvider(kSuggestions));
    keep(myCoverRequestsProvider);
    keep(sickAttachmentsProvider(kReport));
    keep(planControllerProvider(kKey));
    keep(myShiftsProvider(YearMonth(2025, 3)));
    keep(myPlanChangesProvider(YearMonth(2025, 3)));
    keep(stationPlanChangesProvider(StationPlanChangesKey{YearMonth(2025, 3), kStation}));
    keep(userAccountsProvider(kOwner));
    keep(myTimeOffRequestsProvider);
    // This list and the member's contacts on the next line both load the path of station 7, so one
    // reload of the contacts shows up as two requests.
    keep(stationContactsProvider(kStation));
    keep(mySickContactsProvider);
    QVERIFY(testing_support::waitUntil([this] { return everythingLoaded(); }));
}

// Has to name the same lists as holdEverything(). One that is missing here would not be waited
// for, and its first load could be taken for a reload.
bool SickCommandsTest::everythingLoaded()
{
    return scope().read(mySickReportsProvider).hasData() && scope().read(sickReportProvider(kReport)).hasData()
        && scope().read(stationSickReportsProvider(kStation)).hasData()
        && scope().read(coverSuggestionsProvider(kSuggestions)).hasData()
        && scope().read(myCoverRequestsProvider).hasData() && scope().read(sickAttachmentsProvider(kReport)).hasData()
        && scope().read(planControllerProvider(kKey)).hasData()
        && scope().read(myShiftsProvider(YearMonth(2025, 3))).hasData()
        && scope().read(myPlanChangesProvider(YearMonth(2025, 3))).hasData()
        && scope().read(stationPlanChangesProvider(StationPlanChangesKey{YearMonth(2025, 3), kStation})).hasData()
        && scope().read(userAccountsProvider(kOwner)).hasData() && scope().read(myTimeOffRequestsProvider).hasData()
        && scope().read(stationContactsProvider(kStation)).hasData() && scope().read(mySickContactsProvider).hasData();
}

// Runs an operation to its end and reports what its caller saw. The coroutine is started without
// being awaited; the wait below processes events until it has set done.
Seen SickCommandsTest::run(Operation operation)
{
    Seen seen;
    // The lambda captures nothing and gets pointers as arguments. Captures live in the lambda
    // object, a temporary that is gone after this statement, whereas parameters are moved into the
    // coroutine frame and survive the first suspension.
    [](QCoro::Task<void> work, Seen *seen, ProviderScope *scope) -> QCoro::Task<void> {
        try {
            co_await std::move(work);
        } catch (const ApiException &) {
            // Only a failure the API client reports as ApiException counts as an API failure.
            // Anything else, such as an answer that cannot be read, sets failed alone.
            seen->failed = true;
            seen->apiFailure = true;
        } catch (...) {
            seen->failed = true;
        }
        // Must stay directly behind the try block, with no further co_await in between. Another
        // suspension would give the reloads time to finish, and the value would no longer show
        // what the caller finds.
        seen->reloadingOnResume = scope->read(mySickReportsProvider).isLoading()
            && scope->read(myTimeOffRequestsProvider).isLoading();
        // Set last, because the waiting loop may return as soon as it sees it, and seen must be
        // complete by then.
        seen->done = true;
    }(runOperation(scope().read(sickCommandsProvider), operation), &seen, &scope());
    // On failure QVERIFY by default leaves the function with a plain return, which does not
    // compile in a function that returns Seen. The inner lambda returns nothing and so gives the
    // macro a place to return from.
    [&] { QVERIFY(testing_support::waitUntil([&] { return seen.done; })); }();
    return seen;
}

// Reloading depends on whether the lists may be out of date, not on failure as such. 409, 404 and
// INVALID_STATUS_TRANSITION say that the server's state differs from what was shown, so they
// reload; an ordinary validation error changed nothing and does not.
void SickCommandsTest::outcomesReloadBeforeTheCaller_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("reloads");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("apiFailure");
    const auto refusal = [](int status, const char *code) {
        return Reply::json(status, Json{{"error", code}, {"message", "Abgelehnt"}});
    };
    Reply dropped = Reply::empty(200);
    // The request arrives, but the connection is cut before an answer, so the client cannot know
    // the outcome.
    dropped.dropConnection = true;
    QTest::newRow("success") << Reply::json(SickReportResultDto{}.toJson()) << true << false << false;
    QTest::newRow("409") << refusal(409, "CONFLICT") << true << true << true;
    QTest::newRow("404") << refusal(404, "NOT_FOUND") << true << true << true;
    // Same status as the plain 400 in the next row, but the opposite expectation: the error code
    // decides, not the status.
    QTest::newRow("400 INVALID_STATUS_TRANSITION") << refusal(400, "INVALID_STATUS_TRANSITION") << true << true << true;
    QTest::newRow("plain 400") << refusal(400, "VALIDATION_ERROR") << false << true << true;
    // Without an answer the write may have been applied: it reloads.
    QTest::newRow("no reply") << dropped << true << true << true;
    // An answer that cannot be read fails outside the server's vocabulary.
    QTest::newRow("unreadable answer") << Reply::json(Json::array({1})) << false << true << false;
}

// Uses withdraw as the example for all writes. The two branches are mirror images: either every
// list in kReloads is requested again and the home widget refreshed, or nothing at all happens.
void SickCommandsTest::outcomesReloadBeforeTheCaller()
{
    QFETCH(Reply, reply);
    QFETCH(bool, reloads);
    QFETCH(bool, failed);
    QFETCH(bool, apiFailure);
    m_server->on("POST", u"/api/sick-reports/5/withdraw"_s, reply);
    holdEverything();
    // Must follow holdEverything(), whose first loads use the very paths that are counted below.
    m_server->clearLog();
    const int widgetBefore = widgetCalls();

    const Seen seen = run(Operation::Withdraw);
    QCOMPARE(seen.failed, failed);
    QCOMPARE(seen.apiFailure, apiFailure);
    QCOMPARE(seen.reloadingOnResume, reloads);

    if (reloads) {
        // The caller resumes while the lists are still loading, so their requests are waited for
        // and not counted at once. One request per path is enough; more are not an error.
        for (const auto &[method, path] : kReloads)
            QVERIFY2(testing_support::waitUntil([&] { return count(method, path) > 0; }), qPrintable(path));
        // Waits until every list has data before the home widget is checked.
        QVERIFY(testing_support::waitUntil([this] { return everythingLoaded(); }));
        QVERIFY(testing_support::waitUntil([&] { return widgetCalls() > widgetBefore; }));
    } else {
        // Nothing can be waited for when nothing is expected, so the scope is settled first;
        // otherwise a reload that was merely late would pass as none.
        QVERIFY(testing_support::settle(scope()));
        for (const auto &[method, path] : kReloads)
            QCOMPARE(count(method, path), 0);
        QCOMPARE(widgetCalls(), widgetBefore);
    }
    // Writes never touch the contacts.
    for (const auto &[method, path] : kContactLoads)
        QCOMPARE(count(method, path), 0);
}

// Each row pairs an operation with the method, path and body that runOperation() must cause. Every
// reply here is a success, since failures are covered by the outcome rows, which also take care of
// withdraw.
void SickCommandsTest::operationsSendTheirRequest_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    // Rows with no expected body leave it unchecked; they test method, path and reload only.
    QTest::addColumn<QString>("body"); // empty: none
    QTest::addColumn<Reply>("reply");
    const Reply result = Reply::json(SickReportResultDto{}.toJson());
    const Reply reportReply = Reply::json(report({.id = kReport}).toJson());
    const Reply cover = Reply::json(coverRequest().toJson());
    QTest::newRow("report") << int(Operation::Report) << QByteArray("POST") << u"/api/me/sick-reports"_s
                            << QString() << result;
    QTest::newRow("reportFor") << int(Operation::ReportFor) << QByteArray("POST") << u"/api/stations/7/sick-reports"_s
                               << QString() << result;
    // The date is the one runOperation() passes, 12 March, sent as plain ISO text without a time.
    QTest::newRow("extend") << int(Operation::Extend) << QByteArray("POST") << u"/api/sick-reports/5/extend"_s
                            << u"{\"until\":\"2025-03-12\"}"_s << result;
    QTest::newRow("extend open") << int(Operation::ExtendOpen) << QByteArray("POST")
                                 << u"/api/sick-reports/5/extend"_s << u"{\"until\":null}"_s << result;
    QTest::newRow("end") << int(Operation::End) << QByteArray("POST") << u"/api/sick-reports/5/end"_s
                         << u"{\"lastSickDay\":\"2025-03-11\"}"_s << result;
    QTest::newRow("acknowledge") << int(Operation::Acknowledge) << QByteArray("POST")
                                 << u"/api/sick-reports/5/acknowledge"_s << QString() << reportReply;
    QTest::newRow("confirmation") << int(Operation::Confirmation) << QByteArray("POST")
                                  << u"/api/sick-reports/5/confirmation-received"_s << QString() << reportReply;
    // The attachment is addressed by its own id 12 and not through report 5. The reply has no
    // content, and the command must accept that as success.
    QTest::newRow("delete attachment") << int(Operation::DeleteAttachment) << QByteArray("DELETE")
                                       << u"/api/sick-report-attachments/12"_s << QString() << Reply::empty(204);
    // Date and station come from coverDay(), the user from the call. The missing message is sent
    // as null and not omitted.
    QTest::newRow("request cover") << int(Operation::RequestCover) << QByteArray("POST")
                                   << u"/api/sick-reports/5/cover-requests"_s
                                   << u"{\"date\":\"2025-03-10\",\"stationId\":7,\"userId\":44,\"message\":null}"_s
                                   << cover;
    // Accepting without a comment sends an explicit null, while declining passes its text on.
    QTest::newRow("accept cover") << int(Operation::AcceptCover) << QByteArray("POST")
                                  << u"/api/cover-requests/31/accept"_s << u"{\"comment\":null}"_s << cover;
    QTest::newRow("decline cover") << int(Operation::DeclineCover) << QByteArray("POST")
                                   << u"/api/cover-requests/31/decline"_s << u"{\"comment\":\"Bin verreist\"}"_s
                                   << cover;
}

void SickCommandsTest::operationsSendTheirRequest()
{
    QFETCH(int, operation);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(Reply, reply);
    m_server->on(method, path, reply);
    holdEverything();
    // Besides separating first loads from reloads, this makes last() below find a request that
    // this operation sent.
    m_server->clearLog();

    const Seen seen = run(Operation(operation));
    QVERIFY(!seen.failed);
    // Each operation has to start the reload before it returns, not just the withdrawal of the
    // outcome test.
    QVERIFY(seen.reloadingOnResume);
    const std::optional<HttpTestServer::Request> sent = m_server->last(method, path);
    // Has to come before the body check, which dereferences the optional.
    QVERIFY(sent);
    // Both sides are compared as parsed JSON, so spacing in the expected text is irrelevant, but
    // an additional or missing key fails.
    if (!body.isEmpty())
        QCOMPARE(sent->json(), Json::parse(body.toStdString()));
    // One list stands for all here; the outcome test goes through the complete set.
    QVERIFY(testing_support::waitUntil([&] { return count("GET", u"/api/me/sick-reports"_s) > 0; }));
}

void SickCommandsTest::savingContactsReloadsOnlyContacts_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("saved") << Reply::json(contacts(kStation, u"Chirurgie 2"_s, {}).toJson()) << true;
    // Not even a conflict reloads the contacts.
    QTest::newRow("409") << Reply::json(409, Json{{"error", "CONFLICT"}, {"message", "Abgelehnt"}}) << false;
}

// Saving contacts is the narrow case: success loads the contacts again and nothing else, and a
// refusal loads nothing.
void SickCommandsTest::savingContactsReloadsOnlyContacts()
{
    QFETCH(Reply, reply);
    QFETCH(bool, succeeds);
    m_server->on("PUT", u"/api/stations/7/contacts"_s, reply);
    holdEverything();
    m_server->clearLog();

    bool done = false;
    bool failed = false;
    StationContactUpsert lead;
    lead.label = u"Stationsleitung"_s;
    lead.phone = u"0664 1"_s;
    // Like the coroutine in run(), it captures nothing and gets pointers to locals, which stay
    // valid because the test waits for done before it goes on.
    [](QCoro::Task<StationContactsDto> work, bool *done, bool *failed) -> QCoro::Task<void> {
        try {
            (void)co_await std::move(work);
        } catch (...) {
            *failed = true;
        }
        *done = true;
    }(scope().read(sickCommandsProvider)->saveContacts(kStation, {lead}, false), &done, &failed);
    QVERIFY(testing_support::waitUntil([&] { return done; }));
    QCOMPARE(failed, !succeeds);
    const std::optional<HttpTestServer::Request> sent = m_server->last("PUT", u"/api/stations/7/contacts"_s);
    QVERIFY(sent);
    // The false is the last argument of saveContacts() above; it must arrive as a real false and
    // not be left out.
    QCOMPARE(sent->json().at("notifyOnSickReport"), Json(false));

    if (succeeds) {
        // The station's own list and the member's: two loads of the same path.
        QVERIFY(testing_support::waitUntil([&] { return count("GET", u"/api/stations/7/contacts"_s) >= 2; }));
    } else {
        // Gives a reload that should not happen the time to reach the server before it is counted.
        QVERIFY(testing_support::settle(scope()));
        QCOMPARE(count("GET", u"/api/stations/7/contacts"_s), 0);
    }
    // Checked after the contacts have been reloaded or the scope has settled, so the other lists
    // had their chance to appear in the log.
    for (const auto &[method, path] : kReloads)
        QCOMPARE(count(method, path), 0);
    // The adapter is new for each row, so zero covers the first loading as well as the save.
    QCOMPARE(m_adapter->saveCalls, 0);
}

VELMORANTHIX_TEST_MAIN(SickCommandsTest)

} // namespace sick_commands_test
#include "sick_commands_test.moc"
