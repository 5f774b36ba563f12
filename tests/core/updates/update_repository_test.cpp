/*
 * Runs the Windows update check against a loopback server and pins which replies count as a
 * release, as no release or as an error, and of which kind. init() starts a fresh server and
 * installs a provider override that points the repository at it. Tests script a reply for the
 * check path, read the repository from the scope and run checkWindows() through task_runner;
 * checkError() turns a failed outcome back into its exception. A test that needs another address
 * or time limit calls useRepository() again before it reads the repository. The last two tests
 * feed JSON straight to the model types.
 */
#include "core/updates/update_repository.h"

#include "core/api/api_client.h"
#include "core/api/task_runner.h"
#include "core/models/json_utils.h"
#include "core/settings/settings_controller.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/tls_test_server.h"

#include <QFloat16>
#include <QSet>
#include <QTest>

#include <memory>
#include <optional>

namespace update_repository_test {

using Reply = HttpTestServer::Reply;
using CheckOutcome = task_runner::Outcome<std::optional<UpdateCheckResult>>;

namespace {

// "/api" comes from the base address given to useRepository(), the rest is what the repository
// appends. A scripted reply is found only if both parts together match this path.
const QString kCheckPath = QStringLiteral("/api/app/updates/windows");
// Written in capitals, so readsTheAnswer() and releaseKeyAndEquality() can see the digest come out
// in lower case.
const std::string kDigest = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";

// A complete release that parses as it stands, so a test that changes one field knows that this
// field decides the result. "version" and "build" are read together: "2.1.0" and 40 give 2.1.0+40.
Json releaseJson()
{
    return Json{{"version", "2.1.0"},
                {"build", 40},
                {"size", 1500000},
                {"sha256", kDigest},
                {"downloadUrl", "https://downloads.example/velmoranthix-2.1.0.msix"},
                {"releaseNotes", "  Neue Dienstplan-Ansicht.\n"},
                {"publishedAt", "2026-11-30T08:15:00Z"}};
}

// "available" is taken as Json rather than bool, so outcome() can also send the text "true" or the
// number 1.
Json answerWith(Json latest, Json available = true)
{
    return Json{{"available", std::move(available)}, {"mandatory", false}, {"latest", std::move(latest)}};
}

// Works on its own copy, so the caller's object stays as it was. A null value leaves the key in
// place holding null; the rows named "missing" send exactly that.
Json withField(Json object, const char *key, Json value)
{
    object[key] = std::move(value);
    return object;
}

// The parsed result is dereferenced unchecked, so pass only text that is a valid version.
AppVersion version(const QString &text)
{
    return *AppVersion::tryParse(text);
}

// Success and a failure of some other exception type both give nullopt, so QVERIFY(error) in a
// test fails for either. The exception is returned as a copy and may outlive the outcome.
std::optional<UpdateCheckException> checkError(const CheckOutcome &outcome)
{
    if (!outcome.error)
        return std::nullopt;
    try {
        // An exception_ptr does not reveal its type; throwing it again lets the catch clauses sort
        // it.
        std::rethrow_exception(outcome.error);
    } catch (const UpdateCheckException &error) {
        return error;
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

class UpdateRepositoryTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test function, and around each row of a
    // data-driven one.
    void init();
    void cleanup();

    void requestGoesToTheServiceAlone();
    void providerUsesTheBuiltInEndpointOverTls();
    void statuses_data();
    void statuses();
    void limitCoversTheWholeReply_data();
    void limitCoversTheWholeReply();
    void lostConnectionIsNetwork();
    void certificateFailureIsInsecure();
    void answerIsCapped_data();
    void answerIsCapped();
    void malformedBodies_data();
    void malformedBodies();
    void readsTheAnswer();
    void outcome_data();
    void outcome();
    void downloadAddress_data();
    void downloadAddress();
    void releaseKeyAndEquality();

private:
    // The default installed version, 2.0.0, is older than the 2.1.0 of releaseJson().
    CheckOutcome check(const Json &answer, const QString &installed = QStringLiteral("2.0.0"));
    CheckOutcome checkBody(const QByteArray &body, const QString &installed = QStringLiteral("2.0.0"));
    void useRepository(const QString &base, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

    // Declared before m_scope: members are destroyed in reverse order, so the scope goes before
    // the server here too.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<ProviderScope> m_scope;
};

void UpdateRepositoryTest::init()
{
    // A new server starts without scripted replies or recorded requests, which the tests that
    // count requests rely on.
    m_server = std::make_unique<HttpTestServer>();
    useRepository(m_server->url("/api"));
}

void UpdateRepositoryTest::cleanup()
{
    // The scope goes first, so the provider override is gone before the server whose address it
    // holds.
    m_scope.reset();
    m_server.reset();
}

// The loopback server speaks plain HTTP: only this override lets it through.
void UpdateRepositoryTest::useRepository(const QString &base, std::chrono::milliseconds timeout)
{
    // Assigning the new scope destroys the previous one along with its override. A repository read
    // before this call would still have the old address and limit.
    m_scope = std::make_unique<ProviderScope>();
    // base and timeout are captured by value, because the override outlives this call and its
    // parameters.
    m_scope->overrideWith(updateRepositoryProvider, [base, timeout](Ref &ref) {
        return std::make_shared<UpdateRepository>(
            ref.watch(httpClientProvider), base,
            UpdateRepository::Options{.rule = UpdateAddressRule::AllowPlainHttp, .timeout = timeout});
    });
}

CheckOutcome UpdateRepositoryTest::check(const Json &answer, const QString &installed)
{
    return checkBody(QByteArray::fromStdString(answer.dump()), installed);
}

// Takes raw bytes, so malformedBodies() can send text that no Json value could produce. The status
// is fixed at 200; tests of other statuses script their reply themselves.
CheckOutcome UpdateRepositoryTest::checkBody(const QByteArray &body, const QString &installed)
{
    m_server->on("GET", kCheckPath, Reply::bytes(200, body, "application/json"));
    const auto repository = m_scope->read(updateRepositoryProvider);
    return task_runner::run(repository->checkWindows(version(installed)));
}

void UpdateRepositoryTest::requestGoesToTheServiceAlone()
{
    // The base ends in two slashes and a blank. All three have to be trimmed, or they would show
    // up in the raw target compared below.
    useRepository(m_server->url("/api// "));
    m_server->on("GET", kCheckPath, Reply::empty(204));
    const auto repository = m_scope->read(updateRepositoryProvider);
    const auto outcome = task_runner::run(repository->checkWindows(version("1.0.1+5")));
    QVERIFY(outcome.ok());

    // Exactly one request: first() needs an entry, and a second one would mean the check makes
    // further calls to the service.
    QCOMPARE(m_server->requests().size(), 1);
    const auto request = m_server->requests().first();
    // One "/" after the base, and "+" encoded: a bare one would read as a blank.
    QCOMPARE(request.rawTarget, QByteArray("/api/app/updates/windows?current=1.0.1%2B5"));
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    // Besides Accept only Qt's own transport headers go out (its
    // Accept-Language comes from the system locale and cannot be left out).
    const QSet<QByteArray> transport{"host", "connection", "accept-encoding", "accept-language", "user-agent"};
    // Header names are case-insensitive, so they are compared in lower case. The name is passed as
    // the failure message to show which header was not expected.
    for (const auto &[name, value] : request.headers)
        QVERIFY2(name.toLower() == "accept" || transport.contains(name.toLower()), name.constData());
    QVERIFY(!request.hasHeader("Authorization"));
}

void UpdateRepositoryTest::providerUsesTheBuiltInEndpointOverTls()
{
    // A separate scope, because m_scope carries the override and would hide the built-in address.
    ProviderScope scope;
    const auto repository = scope.read(updateRepositoryProvider);
    QCOMPARE(repository->baseUrl(), ApiClient::normalizeBaseUrl(defaultServerBaseUrl()));
    QVERIFY(repository->baseUrl().startsWith(QLatin1String("https://")));

    // Without the test's override a plain-HTTP service is refused before anything is sent.
    const UpdateRepository strict(scope.read(httpClientProvider), m_server->url("/api"));
    // If a request did go out, this reply would make the check succeed and checkError() would come
    // back empty.
    m_server->on("GET", kCheckPath, Reply::empty(204));
    const auto outcome = task_runner::run(strict.checkWindows(version("1.0.0")));
    const auto error = checkError(outcome);
    QVERIFY(error);
    // A refused address must not be reported as a missing connection.
    QVERIFY(!error->network());
    QCOMPARE(m_server->requests().size(), 0);
}

void UpdateRepositoryTest::statuses_data()
{
    QTest::addColumn<Reply>("reply");
    // An empty message marks the row that has to succeed; the others name the expected error text.
    QTest::addColumn<QString>("message");

    QTest::newRow("204 no release") << Reply::empty(204) << QString();
    QTest::newRow("404") << Reply::json(404, Json{{"code", "NOT_FOUND"}}) << "HTTP 404";
    QTest::newRow("500") << Reply::empty(500) << "HTTP 500";
    // The body is a perfectly readable release, so only the status can be the reason for the
    // refusal.
    QTest::newRow("201 is not 200") << Reply::json(201, answerWith(releaseJson())) << "HTTP 201";
}

void UpdateRepositoryTest::statuses()
{
    QFETCH(Reply, reply);
    QFETCH(QString, message);
    m_server->on("GET", kCheckPath, reply);
    const auto repository = m_scope->read(updateRepositoryProvider);
    const auto outcome = task_runner::run(repository->checkWindows(version("2.0.0")));
    QVERIFY(outcome.done);
    if (message.isEmpty()) {
        QVERIFY(outcome.ok());
        // Two layers: the outcome holds a value, and that value is an empty optional. 204 is
        // therefore a successful check without a release, not a failed one.
        QVERIFY(!outcome.value->has_value());
        QCOMPARE(updateCheckOutcome(*outcome.value, version("2.0.0")), UpdateCheckOutcome::NoRelease);
        return;
    }
    const auto error = checkError(outcome);
    QVERIFY(error);
    QCOMPARE(error->message(), message);
    QVERIFY(!error->network());
    QCOMPARE(error->toString(), "UpdateCheckException(" + message + ")");
}

void UpdateRepositoryTest::limitCoversTheWholeReply_data()
{
    QTest::addColumn<Reply>("reply");

    const Reply answer = Reply::json(answerWith(releaseJson()));
    // The delay of 1500 ms is longer than both the 300 ms limit and the 1200 ms the test allows,
    // so waiting for the reply fails the test.
    QTest::newRow("late headers") << answer.delayed(1500);
    // Changed on a copy, so the trickling row below starts from an answer without this delay.
    Reply lateBody = answer;
    lateBody.bodyDelayMs = 1500;
    QTest::newRow("late body") << lateBody;
    // Each piece within the limit, the whole beyond it.
    QTest::newRow("trickling body") << answer.inPieces(8, 60);
}

void UpdateRepositoryTest::limitCoversTheWholeReply()
{
    QFETCH(Reply, reply);
    // Replaces the 2000 ms limit that init() set up; the repository has to be read after this.
    useRepository(m_server->url("/api"), std::chrono::milliseconds(300));
    m_server->on("GET", kCheckPath, reply);
    const auto repository = m_scope->read(updateRepositoryProvider);
    QElapsedTimer clock;
    clock.start();
    const auto outcome = task_runner::run(repository->checkWindows(version("2.0.0")));
    const auto error = checkError(outcome);
    QVERIFY(error);
    // Running out of time counts as a network failure, like the lost connection in the next test.
    QVERIFY(error->network());
    // 1200 ms leaves a slow machine 900 ms beyond the limit, yet stays below the 1500 ms after
    // which the late replies would arrive.
    QVERIFY2(clock.elapsed() < 1200, qPrintable(QString::number(clock.elapsed())));
}

void UpdateRepositoryTest::lostConnectionIsNetwork()
{
    Reply drop;
    drop.dropConnection = true;
    m_server->on("GET", kCheckPath, drop);
    const auto repository = m_scope->read(updateRepositoryProvider);
    const auto error = checkError(task_runner::run(repository->checkWindows(version("2.0.0"))));
    QVERIFY(error);
    QVERIFY(error->network());
}

// A service whose certificate fails the check did answer the connection:
// that failure is its own, never a missing connection.
void UpdateRepositoryTest::certificateFailureIsInsecure()
{
    TlsTestServer service;
    // From here on the repository talks to the TLS service; the plain server from init() is left
    // idle.
    useRepository(service.url(QStringLiteral("/api")));
    const auto repository = m_scope->read(updateRepositoryProvider);
    const auto error = checkError(task_runner::run(repository->checkWindows(version("2.0.0"))));
    // A started handshake proves that the client reached the service, and none completed means no
    // request could follow. The error can then only stem from the handshake.
    QVERIFY(service.handshakesStarted() > 0);
    QCOMPARE(service.handshakesCompleted(), 0);
    QVERIFY(error);
    QVERIFY(error->isInsecure());
    QVERIFY(!error->network());
}

void UpdateRepositoryTest::answerIsCapped_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("inPieces");
    QTest::addColumn<bool>("accepted");
    // The limit is inclusive: a body of exactly kMaxUpdateCheckBytes is still read, one more byte
    // is refused.
    QTest::newRow("at the limit") << kMaxUpdateCheckBytes << false << true;
    QTest::newRow("one byte over") << kMaxUpdateCheckBytes + 1 << false << false;
    QTest::newRow("far over, trickling") << kMaxUpdateCheckBytes * 4 << true << false;
}

void UpdateRepositoryTest::answerIsCapped()
{
    QFETCH(qint64, size);
    QFETCH(bool, inPieces);
    QFETCH(bool, accepted);
    // A readable answer, padded with blanks to the size.
    QByteArray body = QByteArray::fromStdString(answerWith(releaseJson()).dump());
    // JSON allows blanks after the value, so the padded body still parses and its size alone
    // decides. The size must be at least the length of the answer itself.
    body += QByteArray(size - body.size(), ' ');
    Reply reply = Reply::bytes(200, body, "application/json");
    if (inPieces)
        reply = reply.inPieces(256 * 1024, 5);
    m_server->on("GET", kCheckPath, reply);
    const auto repository = m_scope->read(updateRepositoryProvider);
    const auto outcome = task_runner::run(repository->checkWindows(version("2.0.0")));
    QVERIFY(outcome.done);
    if (accepted) {
        QVERIFY(outcome.ok());
        QVERIFY(outcome.value->has_value());
        return;
    }
    const auto error = checkError(outcome);
    QVERIFY(error);
    // Comparing the text tells the size refusal apart from a parse error, which would also be a
    // non-network failure.
    QCOMPARE(error->message(), QStringLiteral("Die Antwort des Update-Dienstes ist zu groß."));
    QVERIFY(!error->network());
}

void UpdateRepositoryTest::malformedBodies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");

    const auto dump = [](const Json &json) { return QByteArray::fromStdString(json.dump()); };
    // The shared text for a release whose fields are unusable. Faults in the JSON itself or in the
    // object around the release have texts of their own.
    const QString bad = QStringLiteral("Ungültige Antwort: Ungültige Update-Angaben.");
    // Valid JSON, but the top level has to be an object.
    QTest::newRow("empty array") << QByteArray("[]") << "Ungültige Antwort: Kein Objekt";
    QTest::newRow("not JSON") << QByteArray("{\"available\": tru") << "Ungültige Antwort: Ungültiges JSON";
    // Written as raw text because no double can hold 1e1099. It is refused while parsing, before
    // any field is looked at.
    QTest::newRow("number beyond a double") << QByteArray("{\"available\": true, \"latest\": {\"build\": 1e1099}}")
                                            << "Ungültige Antwort: Ungültiges JSON";
    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is "(" and not a continuation byte.
    QTest::newRow("invalid UTF-8") << QByteArray("{\"available\": true, \"x\": \"\xC3\x28\"}")
                                   << "Ungültige Antwort: Ungültiges UTF-8";
    QTest::newRow("no latest") << dump(Json{{"available", true}}) << "Ungültige Antwort: Ungültige Update-Antwort.";
    QTest::newRow("latest not an object") << dump(answerWith(Json::array())) << "Ungültige Antwort: Ungültige Update-Antwort.";
    // Digits in a text are not converted: a size has to be a JSON number.
    QTest::newRow("size a string") << dump(answerWith(withField(releaseJson(), "size", "1500000"))) << bad;
    // Far above the largest qint64, about 9.2e18, so it must be refused before any conversion.
    QTest::newRow("size 1e30") << dump(answerWith(withField(releaseJson(), "size", 1e30))) << bad;
    QTest::newRow("size -1") << dump(answerWith(withField(releaseJson(), "size", -1))) << bad;
    // Cut to a whole number this would be 0 and pass as not negative, so the sign has to be judged
    // on the original value.
    QTest::newRow("size -0.5") << dump(answerWith(withField(releaseJson(), "size", -0.5))) << bad;
    // Fits an unsigned 64-bit integer but not the signed size; a plain cast would turn it into -1.
    QTest::newRow("size 2^64-1") << dump(answerWith(withField(releaseJson(), "size", std::uint64_t(18446744073709551615ULL)))) << bad;
    QTest::newRow("size missing") << dump(answerWith(withField(releaseJson(), "size", nullptr))) << bad;
    QTest::newRow("version not a version") << dump(answerWith(withField(releaseJson(), "version", "2.1.x"))) << bad;
    QTest::newRow("version a number") << dump(answerWith(withField(releaseJson(), "version", 2))) << bad;
    QTest::newRow("sha256 a number") << dump(answerWith(withField(releaseJson(), "sha256", 12))) << bad;
    QTest::newRow("downloadUrl missing") << dump(answerWith(withField(releaseJson(), "downloadUrl", nullptr))) << bad;
}

void UpdateRepositoryTest::malformedBodies()
{
    QFETCH(QByteArray, body);
    const auto error = checkError(checkBody(body));
    QVERIFY(error);
    // QTEST compares with the "message" column of the current row directly, so no QFETCH is needed
    // for it.
    QTEST(error->message(), "message");
    QVERIFY(!error->network());
}

void UpdateRepositoryTest::readsTheAnswer()
{
    Json latest = releaseJson();
    latest["sha256"] = kDigest;
    // A whole number written as a double is accepted as a size.
    latest["size"] = 1500000.0;
    // The fraction is cut, not rounded: 7.9 becomes build 7, and the version reads 2.1.0+7.
    latest["build"] = 7.9;
    const auto outcome = check(Json{{"available", true}, {"mandatory", true}, {"latest", latest}});
    QVERIFY(outcome.ok());
    QVERIFY(outcome.value->has_value());
    // The first * opens the outcome, the second the optional inside it. The reference is valid
    // only as long as outcome lives.
    const UpdateCheckResult &result = **outcome.value;
    QVERIFY(result.available);
    QVERIFY(result.mandatory);
    QCOMPARE(result.latest.version.toString(), QStringLiteral("2.1.0+7"));
    QCOMPARE(result.latest.size, qint64(1500000));
    QCOMPARE(result.latest.sha256, QString::fromStdString(kDigest).toLower());
    QCOMPARE(result.latest.downloadUrl, QUrl("https://downloads.example/velmoranthix-2.1.0.msix"));
    QCOMPARE(result.latest.releaseNotes, std::optional<QString>("Neue Dienstplan-Ansicht."));
    QCOMPARE(result.latest.publishedAt, std::optional<QDateTime>(QDateTime(QDate(2026, 11, 30), QTime(8, 15), Qt::UTC)));

    // Optional fields that cannot be read are left out, not refused.
    latest["build"] = "9";
    // Notes are trimmed first; nothing is left of these blanks, so they count as absent.
    latest["releaseNotes"] = "   ";
    latest["publishedAt"] = "gestern";
    const auto lenient = check(answerWith(latest));
    QVERIFY(lenient.ok());
    QCOMPARE((*lenient.value)->latest.version.toString(), QStringLiteral("2.1.0"));
    QCOMPARE((*lenient.value)->latest.releaseNotes, std::nullopt);
    QCOMPARE((*lenient.value)->latest.publishedAt, std::nullopt);
    QVERIFY(!(*lenient.value)->mandatory);

    // A build beyond what a version holds is ignored like a text; the
    // version's own build stays.
    latest["version"] = "2.1.0+3";
    latest["build"] = 1e12;
    const auto huge = check(answerWith(latest));
    QVERIFY(huge.ok());
    QCOMPARE((*huge.value)->latest.version.toString(), QStringLiteral("2.1.0+3"));
}

void UpdateRepositoryTest::outcome_data()
{
    QTest::addColumn<Json>("available");
    QTest::addColumn<QString>("release");
    QTest::addColumn<QString>("installed");
    QTest::addColumn<UpdateCheckOutcome>("expected");

    QTest::newRow("newer") << Json(true) << "2.1.0" << "2.0.0" << UpdateCheckOutcome::Available;
    // Only a JSON true counts as available. Other types read as false and do not make the answer
    // an error.
    QTest::newRow("string true is false") << Json("true") << "2.1.0" << "2.0.0" << UpdateCheckOutcome::UpToDate;
    QTest::newRow("number 1 is false") << Json(1) << "2.1.0" << "2.0.0" << UpdateCheckOutcome::UpToDate;
    QTest::newRow("not available") << Json(false) << "2.1.0" << "2.0.0" << UpdateCheckOutcome::UpToDate;
    QTest::newRow("same with build") << Json(true) << "2.0.0+5" << "2.0.0+5" << UpdateCheckOutcome::UpToDate;
    // With equal version numbers the build decides: 6 is newer than 5.
    QTest::newRow("higher build") << Json(true) << "2.0.0+6" << "2.0.0+5" << UpdateCheckOutcome::Available;
    QTest::newRow("older") << Json(true) << "1.9.9" << "2.0.0" << UpdateCheckOutcome::UpToDate;
    // When the installed version has no build, a build on the release alone does not make it
    // newer.
    QTest::newRow("installed has no build") << Json(true) << "2.0.0+6" << "2.0.0" << UpdateCheckOutcome::UpToDate;
}

void UpdateRepositoryTest::outcome()
{
    QFETCH(Json, available);
    QFETCH(QString, release);
    QFETCH(QString, installed);
    QFETCH(UpdateCheckOutcome, expected);
    Json latest = withField(releaseJson(), "version", release.toStdString());
    // Leaves the version to the row's text alone; the build 40 from releaseJson() would otherwise
    // enter the comparison.
    latest.erase("build");
    const auto result = check(answerWith(latest, available), installed);
    QVERIFY(result.ok());
    QCOMPARE(updateCheckOutcome(*result.value, version(installed)), expected);
    // isOffered() has to agree with the outcome in every row: true for Available, false for the
    // rest.
    QCOMPARE(isOffered(*result.value, version(installed)), expected == UpdateCheckOutcome::Available);
}

void UpdateRepositoryTest::downloadAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<UpdateAddressRule>("rule");
    QTest::addColumn<bool>("accepted");

    const auto strict = UpdateAddressRule::HttpsOnly;
    const auto relaxed = UpdateAddressRule::AllowPlainHttp;
    QTest::newRow("https") << "https://downloads.example/p.msix" << strict << true;
    // The scheme is compared without regard to case.
    QTest::newRow("HTTPS in capitals") << "HTTPS://downloads.example/p.msix" << strict << true;
    QTest::newRow("http") << "http://downloads.example/p.msix" << strict << false;
    QTest::newRow("file") << "file:///C:/Windows/evil.msix" << strict << false;
    // A host alone is not enough; the scheme is refused all the same.
    QTest::newRow("file with host") << "file://server/share/p.msix" << strict << false;
    QTest::newRow("data") << "data:application/octet-stream;base64,AAAA" << strict << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << strict << false;
    QTest::newRow("qrc") << "qrc:/p.msix" << strict << false;
    QTest::newRow("relative") << "/downloads/p.msix" << strict << false;
    QTest::newRow("no host") << "https:///p.msix" << strict << false;
    QTest::newRow("empty") << "" << strict << false;
    QTest::newRow("not an address") << "https://exa mple/p.msix" << strict << false;
    // What the tests' override allows, and still not more.
    QTest::newRow("http for the loopback tests") << "http://127.0.0.1:8080/p.msix" << relaxed << true;
    QTest::newRow("file despite the override") << "file:///tmp/p.msix" << relaxed << false;
}

void UpdateRepositoryTest::downloadAddress()
{
    QFETCH(QString, address);
    QFETCH(UpdateAddressRule, rule);
    QFETCH(bool, accepted);
    const Json answer = answerWith(withField(releaseJson(), "downloadUrl", address.toStdString()));
    // fromJson() either returns or throws, and each branch checks that the row expected it. No
    // server is involved.
    try {
        const auto result = UpdateCheckResult::fromJson(answer, rule);
        QVERIFY2(accepted, qPrintable(result.latest.downloadUrl.toString()));
    } catch (const ModelError &error) {
        QVERIFY2(!accepted, qPrintable(error.message()));
        QCOMPARE(error.message(), QStringLiteral("Ungültige Update-Angaben."));
    }
}

void UpdateRepositoryTest::releaseKeyAndEquality()
{
    const UpdateRelease release = UpdateRelease::fromJson(withField(releaseJson(), "build", nullptr));
    // The key is the version, a dash and the first twelve digits of the digest in lower case. The
    // null build adds nothing to the version.
    QCOMPARE(release.key(), QStringLiteral("2.1.0-9f86d081884c"));
    const UpdateRelease shortDigest = UpdateRelease::fromJson(withField(releaseJson(), "sha256", "ABC"));
    // A digest shorter than twelve characters goes into the key whole.
    QCOMPARE(shortDigest.key(), QStringLiteral("2.1.0+40-abc"));

    UpdateRelease notes = release;
    notes.releaseNotes = QStringLiteral("Anders");
    notes.publishedAt.reset();
    // Notes and publication date do not take part in equality. The hashes must match as well, or a
    // QSet could keep equal releases twice.
    QVERIFY(notes == release);
    QCOMPARE(qHash(notes), qHash(release));

    UpdateRelease bigger = release;
    // This copy and the two below each differ from release in one field that does count: size,
    // address or version.
    bigger.size += 1;
    UpdateRelease elsewhere = release;
    elsewhere.downloadUrl = QUrl("https://mirror.example/p.msix");
    UpdateRelease rebuilt = release;
    rebuilt.version = release.version.withBuild(1);
    const QSet<UpdateRelease> set{release, notes, bigger, elsewhere, rebuilt};
    // Five go in, but notes equals release, so four remain.
    QCOMPARE(set.size(), 4);
}

VELMORANTHIX_TEST_GUILESS_MAIN(UpdateRepositoryTest)

} // namespace update_repository_test
#include "update_repository_test.moc"
