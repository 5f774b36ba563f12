/*
 * Runs ApiClient against small servers inside the test process and checks both ends of an
 * exchange: what reached the server and what the caller got back. A typical case sets a Reply with
 * on(), drives one call to its end through task_runner::run, then reads the outcome's value or
 * ApiException and the requests the server recorded. Cases that must act while a request is still
 * open use task_runner::start or coroutines of their own. The fixture gets a new server and HTTP
 * client for each run of a test function; the one state that outlasts it is the global
 * afterTheEnd, which its test clears first.
 */
#include "core/api/api_client.h"

#include "core/api/task_runner.h"
#include "support/http_test_server.h"
#include "support/log_capture.h"
#include "support/recording_http_client.h"
#include "support/tls_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTcpServer>
#include <QFloat16> // QCOMPARE of a Json value looks at the qfloat16 overload
#include <QTest>

namespace api_client_test {

using task_runner::run;
using Reply = HttpTestServer::Reply;
using testing_support::RecordingHttpClient;

namespace {

// Used where the server never completes its answer, so the value decides only how long those cases
// take, not whether they pass.
constexpr std::chrono::milliseconds kShortTimeout{150};

// Names are lower-cased because HTTP ignores their case and the sending stack may choose its own
// spelling. Order and duplicates are kept, since ourHeaders is used to compare positions.
QByteArrayList headerNames(const HttpTestServer::Request &request)
{
    QByteArrayList names;
    for (const auto &[name, value] : request.headers)
        names.push_back(name.toLower());
    return names;
}

// The headers of ours among all that were sent, in the order sent.
QByteArrayList ourHeaders(const HttpTestServer::Request &request)
{
    // In lower case to match headerNames. Headers outside this list are left out, so the tests
    // don't depend on what the HTTP stack adds by itself.
    static const QByteArrayList kOurs{"accept", "accept-language", "authorization", "content-type", "content-length"};
    QByteArrayList out;
    for (const QByteArray &name : headerNames(request))
        if (kOurs.contains(name))
            out.push_back(name);
    return out;
}

// Hands out its token until a renewal fails, then none.
class FailingRenewal final : public ApiAuthenticator {
public:
    // Two tests depend on this very text: one expects "Bearer t-1" at the server, the other
    // searches the log for it. Change them together.
    std::optional<QString> token = QStringLiteral("t-1");
    QCoro::Task<std::optional<QString>> accessToken() override { co_return token; }
    QCoro::Task<std::optional<QString>> renewAfterUnauthorized(QString) override
    {
        // Clears the token for good, so every later accessToken() yields none. Requests sharing
        // one authenticator therefore see the effect of an earlier failed renewal.
        token.reset();
        co_return std::nullopt;
    }
};

// What the build and the command below saw once their request had ended.
struct AfterTheEnd {
    // The code of the ApiException that the build caught; it stays empty if the request ended
    // without one.
    QString failure;
    bool refStale = false;
    bool scopeStale = false;
    bool frameGone = false;
};
// Global so that it outlives the scope and the coroutine frames that write into it while they are
// being torn down.
AfterTheEnd afterTheEnd;

// Notes when the coroutine frame that holds it is freed.
struct FrameMark {
    // As a local of a coroutine, the mark is destroyed when the body runs to its end or when the
    // suspended frame is destroyed, so both ways of ending set the flag.
    ~FrameMark() { afterTheEnd.frameGone = true; }
};

// The empty address is only a default; requestsEndWithTheirScope overrides it with the address of
// its server before the build starts.
const Provider<QString> stalledServerProvider(QStringLiteral("stalledServer"), [](Ref &) { return QString(); });
// Exists to be asked for after the request has ended. The tests look at whether the read throws,
// not at the value 1.
const Provider<int> laterReadProvider(QStringLiteral("laterRead"), [](Ref &) { return 1; });

// A build waiting on a request that never gets an answer.
const FutureProvider<int> stalledFetchProvider(QStringLiteral("stalledFetch"), [](Ref ref) -> QCoro::Task<int> {
    // Declared first and so destroyed last of the locals: the flag is set after api has been let
    // go.
    const FrameMark mark;
    // Both dependencies are watched before the first suspension, while the scope is still there.
    // After the co_await the same ref is expected to be stale.
    const auto api = std::make_shared<ApiClient>(ref.watch(stalledServerProvider), ref.watch(httpClientProvider));
    // The exception has to be caught for the body to go on: left to escape, it would end the build
    // before the stale ref could be tried below.
    try {
        (void)co_await api->get(QStringLiteral("/stalled/build"));
    } catch (const ApiException &error) {
        afterTheEnd.failure = error.code();
    }
    // The ref came in by value and so lives in the coroutine frame; it can still be asked after
    // its scope has gone, and must answer with StaleRefError.
    try {
        (void)ref.watch(laterReadProvider);
    } catch (const StaleRefError &) {
        afterTheEnd.refStale = true;
    }
    co_return 0;
});

// A command that holds the scope the way widgets and sessions do.
QCoro::Task<void> commandOnStalledRequest(std::shared_ptr<ApiClient> api, QPointer<ProviderScope> scope)
{
    // The parameters are held by value, so the frame owns a share of the client while it waits.
    // The failure itself is dropped here; the build above records its code.
    try {
        (void)co_await api->get(QStringLiteral("/stalled/command"));
    } catch (const ApiException &) {
    }
    try {
        // The test wants scopeStale set, and that takes a pointer that is still non-null here: the
        // command goes on while the scope is being destroyed, before QPointer is cleared. A null
        // check alone would thus not be enough, and the read itself must refuse.
        if (scope)
            (void)scope->read(laterReadProvider);
    } catch (const StaleRefError &) {
        afterTheEnd.scopeStale = true;
    }
}

} // namespace

// Qt Test runs a slot with a _data twin once per row and calls init and cleanup around each row,
// but not around the _data function. The _data functions must therefore not touch m_server or
// m_http.
class ApiClientTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void normalizeBaseUrl_data();
    void normalizeBaseUrl();
    void resolve_data();
    void resolve();
    void idsStayOneSegment();

    void headersOfAJsonRequest();
    void headersOfByteRequests();
    void headersOfAnUpload();
    void blankBodies_data();
    void blankBodies();
    void bytesComeBackAsSent();
    void emptyDocumentIsInvalid();
    void nonJsonBodyIsInvalidResponse();
    void refusalsCarryTheServerError();
    void redirectsAreNotFollowed_data();
    void redirectsAreNotFollowed();
    void gateSendsNothing();
    void unauthenticatedRequestsSkipTheGate();

    void stalledHeadersTimeOut();
    void stalledBodyTimesOut();
    void slowButInTimeSucceeds();
    void stalledUploadTimesOutAtSixTimes();
    void droppedConnectionIsNetworkFailure();
    void oversizedBodyIsRefused();
    void droppedWriteReachesTheServerOnce_data();
    void droppedWriteReachesTheServerOnce();
    void noRequestGoesOutWithoutItsToken();
    void refusedConnectionIsNetworkFailure();
    void unverifiedCertificateIsNoNetworkFailure();
    void plainHttpElsewhereSendsNothing_data();
    void plainHttpElsewhereSendsNothing();
    void requestOutlivesItsClient();
    void closingEndsOpenRequests_data();
    void closingEndsOpenRequests();
    void requestsEndWithTheirScope();

    void uploadSendsOnePartWithProgress();
    void uploadFileNameCannotBreakTheHeader();

private:
    // Each call makes a new client, while the HTTP client behind it is shared. The base ends in
    // "/api", so a call for "/items" arrives as "/api/items", the form that the on(), last() and
    // count() calls use.
    [[nodiscard]] std::shared_ptr<ApiClient> client(ApiClient::Options options = {}) const
    {
        return std::make_shared<ApiClient>(m_server->url("/api"), m_http, std::move(options));
    }

    // Declared before m_http, so plain member destruction also drops the HTTP client first, in the
    // order cleanup uses.
    std::unique_ptr<HttpTestServer> m_server;
    // Shared with every client made by client(); requestOutlivesItsClient gives up this share
    // while a request is open.
    std::shared_ptr<HttpClient> m_http;
};

void ApiClientTest::init()
{
    // A new pair for each run: no recorded request, configured reply or kept-alive connection is
    // left from the run before.
    m_server = std::make_unique<HttpTestServer>();
    m_http = makeHttpClient();
}

void ApiClientTest::cleanup()
{
    // The sending side goes first, while the server it may still be connected to exists. The
    // pointer can be null already, after requestOutlivesItsClient, which reset() accepts.
    m_http.reset();
    m_server.reset();
}

void ApiClientTest::normalizeBaseUrl_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // The two slashes are followed by blanks, so the blanks have to go before the slashes can be
    // cut. The slashes after "https:" are not at the end and stay.
    QTest::newRow("blanks and two slashes") << "  https://h.example/api//  " << "https://h.example/api";
    QTest::newRow("blanks only") << "   " << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("already clean") << "http://10.0.0.2:8080" << "http://10.0.0.2:8080";
    // Cutting leaves nothing, so such an input counts as an empty address, like blanks.
    QTest::newRow("slashes only") << "///" << "";
}

void ApiClientTest::normalizeBaseUrl()
{
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(ApiClient::normalizeBaseUrl(input), expected);
}

void ApiClientTest::resolve_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<ApiQuery>("query");
    QTest::addColumn<QString>("expected");

    const QString base = QStringLiteral("https://h.example/api");
    QTest::newRow("leading slash added") << "me" << ApiQuery{} << base + "/me";
    // Of three entries, "cursor" holds no value and disappears without leaving "cursor=" behind;
    // 20 is written as text and the given order stays, which makes station=S1&limit=20.
    QTest::newRow("absent entries dropped, number as text")
        << "/plans" << ApiQuery{{"station", "S1"}, {"limit", 20}, {"cursor", std::nullopt}} << base + "/plans?station=S1&limit=20";
    QTest::newRow("booleans") << "/x" << ApiQuery{{"all", true}, {"mine", false}} << base + "/x?all=true&mine=false";
    // A typed optional behaves like the plain form: the 7 is unwrapped to a=7 and the empty one is
    // dropped.
    QTest::newRow("optional values") << "/x" << ApiQuery{{"a", std::optional<qint64>(7)}, {"b", std::optional<QString>()}}
                                     << base + "/x?a=7";
    // With no entry left there is nothing to set, and the query written into the path survives.
    // The next row is the other half: a single remaining entry replaces that query as a whole, so
    // keep=1 is lost and not merged.
    QTest::newRow("all absent keeps the path's query") << "/x?keep=1" << ApiQuery{{"a", std::nullopt}} << base + "/x?keep=1";
    QTest::newRow("remaining entries replace it") << "/x?keep=1" << ApiQuery{{"a", "b"}} << base + "/x?a=b";
    // A bare plus is commonly decoded as a blank, and bare & and = would split the value, so they
    // become %2B, %26 and %3D. The blank becomes %20, and ä its two UTF-8 bytes, %C3%A4.
    QTest::newRow("values are encoded") << "/x" << ApiQuery{{"q", "a+b&c=d ä"}} << base + "/x?q=a%2Bb%26c%3Dd%20%C3%A4";
}

void ApiClientTest::resolve()
{
    QFETCH(QString, path);
    QFETCH(ApiQuery, query);
    QFETCH(QString, expected);
    // Given with blanks and a trailing slash on purpose: the constructor has to normalise the base
    // itself, or the rows would show a double slash before "me".
    const ApiClient api(QStringLiteral(" https://h.example/api/ "), m_http);
    // Compared fully encoded, since QUrl's default text form decodes part of the escapes and would
    // hide what is sent.
    QCOMPARE(api.resolve(path, query).toString(QUrl::FullyEncoded), expected);
}

// Follows an id from pathSegment through the URL and the HTTP stack to the server, because any
// stage on the way could decode or shorten it.
void ApiClientTest::idsStayOneSegment()
{
    // Answers whatever path arrives, so an id that changed the path shows up in the comparison of
    // targets and not just as a failed request.
    m_server->on("GET", "*", Reply::json(Json::object()));
    const auto api = client();
    const QStringList ids{QStringLiteral("a/../../admin"), QStringLiteral("x?y#z"), QStringLiteral("50%"), QStringLiteral("R 07")};
    // Slashes are encoded, so "a/../../admin" stays one segment and its dots can't climb out of
    // /rules. The percent sign is encoded too: "50%" becomes 50%25.
    const QStringList targets{QStringLiteral("/api/rules/a%2F..%2F..%2Fadmin"), QStringLiteral("/api/rules/x%3Fy%23z"),
                              QStringLiteral("/api/rules/50%25"), QStringLiteral("/api/rules/R%2007")};
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const auto outcome = run(api->get(QStringLiteral("/rules/") + ApiClient::pathSegment(ids[i])));
        QVERIFY2(outcome.ok(), qPrintable(ids[i]));
        // The target as it stood in the request line; a decoded path would no longer tell %2F from
        // a real slash.
        QCOMPARE(QString::fromLatin1(m_server->requests().last().rawTarget), targets[i]);
    }
    QCOMPARE(ApiClient::pathSegment(qint64(42)), QStringLiteral("42"));
    // URL normalisation would turn these into other resources, encoded or not.
    for (const QString &bad : {QString(), QStringLiteral("."), QStringLiteral("..")})
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)ApiClient::pathSegment(bad));
}

void ApiClientTest::headersOfAJsonRequest()
{
    m_server->on("POST", "/api/items", Reply::json(201, Json{{"id", 1}}));
    m_server->on("GET", "/api/items", Reply::json(Json::array()));
    const auto api = client();

    const auto posted = run(api->post(QStringLiteral("/items"), Json{{"name", "Früh"}, {"minutes", 480}}));
    QVERIFY(posted.ok());
    QCOMPARE((*posted.value)["id"], 1);
    const auto post = *m_server->last("POST", "/api/items");
    QCOMPARE(post.header("Accept"), QByteArray("application/json"));
    QCOMPARE(post.header("Accept-Language"), QByteArray("de-AT"));
    QCOMPARE(post.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    // client() was given no authenticator here, so the call goes out without a token although it
    // was not marked as unauthenticated.
    QVERIFY(!post.hasHeader("Authorization"));
    // Pins the exact bytes: compact, with ü as plain UTF-8 and not as an escape, and members in
    // the order written. Sorted by name, "minutes" would have come before "name".
    QCOMPARE(post.body, QByteArray("{\"name\":\"Früh\",\"minutes\":480}"));
    // indexOf gives -1 for a missing name, which would count as the front; the header values
    // compared above rule that out.
    const QByteArrayList postOrder = ourHeaders(post);
    QVERIFY(postOrder.indexOf("accept") < postOrder.indexOf("accept-language"));
    QVERIFY(postOrder.indexOf("accept-language") < postOrder.indexOf("content-type"));

    QVERIFY(run(api->get(QStringLiteral("/items"))).ok());
    const auto get = *m_server->last("GET", "/api/items");
    // A request without a body must not announce a type for one.
    QVERIFY(!get.hasHeader("Content-Type"));
    QCOMPARE(get.header("Accept"), QByteArray("application/json"));
}

void ApiClientTest::headersOfByteRequests()
{
    m_server->on("GET", "/api/file", Reply::bytes(200, "%PDF-1.7", "application/pdf"));
    m_server->on("POST", "/api/login-codes/pdf", Reply::bytes(200, "%PDF-1.7", "application/pdf"));
    const auto api = client();

    const auto bytes = run(api->getBytes(QStringLiteral("/file")));
    QVERIFY(bytes.ok());
    QCOMPARE(bytes.value->bytes, QByteArray("%PDF-1.7"));
    QCOMPARE(bytes.value->contentType, std::optional<QString>("application/pdf"));
    // getBytes takes whatever type the server has, while postForBytes below asks for a PDF or
    // JSON.
    QCOMPARE(m_server->last("GET", "/api/file")->header("Accept"), QByteArray("*/*"));

    const auto document = run(api->postForBytes(QStringLiteral("/login-codes/pdf"), Json{{"layout", "LETTER"}}));
    QVERIFY(document.ok());
    const auto post = *m_server->last("POST", "/api/login-codes/pdf");
    QCOMPARE(post.header("Accept"), QByteArray("application/pdf, application/json"));
    QCOMPARE(post.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
}

void ApiClientTest::headersOfAnUpload()
{
    m_server->on("POST", "/api/sick-reports/3/attachments", Reply::json(201, Json{{"id", 9}}));
    const auto api = client();
    const auto outcome = run(api->postMultipart(QStringLiteral("/sick-reports/3/attachments"), QByteArray("abc"),
                                                QStringLiteral("scan.pdf")));
    QVERIFY(outcome.ok());
    const auto request = *m_server->last("POST", "/api/sick-reports/3/attachments");
    // Only the start is compared, because the boundary after it is not fixed by the test.
    QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    QCOMPARE(request.header("Accept-Language"), QByteArray("de-AT"));
    // The announced length must match what the server read, multipart framing included and not
    // just the three bytes of the file.
    QCOMPARE(request.header("Content-Length").toLongLong(), qint64(request.body.size()));
    const QByteArrayList order = ourHeaders(request);
    // An upload has an order of its own: the content type goes ahead of the two accept headers,
    // while a JSON post sends it after them.
    QVERIFY(order.indexOf("content-type") < order.indexOf("accept"));
    QVERIFY(order.indexOf("accept") < order.indexOf("accept-language"));
}

void ApiClientTest::blankBodies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("204 empty") << 204 << QByteArray();
    QTest::newRow("200 empty") << 200 << QByteArray();
    QTest::newRow("200 blanks") << 200 << QByteArray(" \r\n\t ");
    // The bytes c2 a0 are the UTF-8 form of U+00A0. Calling this body blank takes trimming it as
    // decoded text; a check for ASCII blanks would leave it to the JSON parser.
    QTest::newRow("200 no-break spaces") << 200 << QByteArray("\xc2\xa0 \xc2\xa0");
}

void ApiClientTest::blankBodies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // The type says JSON even for the blank bodies, so they must be recognised by their content,
    // before any parsing.
    m_server->on("DELETE", "/api/items/1", Reply::bytes(status, body, "application/json"));
    const auto outcome = run(client()->del(QStringLiteral("/items/1")));
    QVERIFY(outcome.ok());
    // Blank success gives a JSON null and not INVALID_RESPONSE, so callers can tell it from a
    // document but need not treat it as a failure.
    QVERIFY(outcome.value->is_null());
}

// For getBytes an empty body is a valid result; emptyDocumentIsInvalid below shows that
// postForBytes decides otherwise.
void ApiClientTest::bytesComeBackAsSent()
{
    m_server->on("GET", "/api/empty", Reply::empty(204));
    const auto outcome = run(client()->getBytes(QStringLiteral("/empty")));
    QVERIFY(outcome.ok());
    QVERIFY(outcome.value->bytes.isEmpty());
    // A missing Content-Type is reported as no value, not as an empty string.
    QCOMPARE(outcome.value->contentType, std::nullopt);
}

void ApiClientTest::emptyDocumentIsInvalid()
{
    m_server->on("POST", "/api/login-codes/pdf", Reply::bytes(200, QByteArray(), "application/pdf"));
    const auto outcome = run(client()->postForBytes(QStringLiteral("/login-codes/pdf"), Json::object()));
    const auto error = outcome.apiError();
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("INVALID_RESPONSE"));
    // The status stays that of the answer: 200 together with INVALID_RESPONSE means that the
    // server agreed but sent nothing usable.
    QCOMPARE(error->statusCode(), 200);
    // The optional must hold an empty string, which is not the same as holding nothing: a body was
    // read and had no content.
    QCOMPARE(error->body(), std::optional<QString>(QString()));
}

void ApiClientTest::nonJsonBodyIsInvalidResponse()
{
    m_server->on("GET", "/api/me", Reply::bytes(200, "ok", "text/plain"));
    m_server->on("GET", "/api/bad-utf8", Reply::bytes(200, QByteArray("{\"a\":\"\xff\"}"), "application/json"));
    const auto api = client();

    const auto outcome = run(api->get(QStringLiteral("/me")));
    const auto error = outcome.apiError();
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("INVALID_RESPONSE"));
    QCOMPARE(error->statusCode(), 200);
    QCOMPARE(error->body(), std::optional<QString>("ok"));
    // The parser's own error travels along as the cause, next to the code and the raw text of the
    // body.
    QVERIFY(error->cause());

    // A number beyond a double is no readable JSON either.
    m_server->on("GET", "/api/huge", Reply::bytes(200, "{\"id\":7,\"score\":1e999}", "application/json"));
    // A double ends near 1.8e308, so 1e999 doesn't fit. The whole document is refused, although
    // its id could be read.
    const auto huge = run(api->get(QStringLiteral("/huge"))).apiError();
    QVERIFY(huge);
    QCOMPARE(huge->code(), QStringLiteral("INVALID_RESPONSE"));
    QVERIFY(huge->cause());

    // Malformed UTF-8 is replaced, not refused.
    const auto replaced = run(api->get(QStringLiteral("/bad-utf8")));
    QVERIFY(replaced.ok());
    // The single byte ff can't occur in UTF-8 and turns into one U+FFFD; the JSON around it is
    // intact and parses.
    QCOMPARE(toQString((*replaced.value)["a"].get<std::string>()), QString(QChar::ReplacementCharacter));

    // ... but replacing it does not make broken JSON readable.
    m_server->on("GET", "/api/bad-both", Reply::bytes(200, QByteArray("{\"a\":\"\xff\""), "application/json"));
    // This body lacks its closing brace as well, so it still fails after the bad byte has been
    // replaced.
    const auto broken = run(api->get(QStringLiteral("/bad-both"))).apiError();
    QVERIFY(broken);
    QCOMPARE(broken->code(), QStringLiteral("INVALID_RESPONSE"));
    // The error carries the text after replacement, the same text the parser was given, and not
    // the raw bytes.
    QCOMPARE(broken->body(), std::optional<QString>(QStringLiteral("{\"a\":\"") + QChar::ReplacementCharacter + u'"'));
    QVERIFY(broken->cause());
}

void ApiClientTest::refusalsCarryTheServerError()
{
    m_server->on("GET", "/api/teapot", Reply::empty(418));
    m_server->on("GET", "/api/down", Reply::bytes(503, "<html>Wartung</html>", "text/html"));
    m_server->on("PUT", "/api/plans/1", Reply::json(409, Json{{"error", "PLAN_LOCKED"}, {"message", "Der Plan ist gesperrt."}}));
    const auto api = client();

    const auto teapot = run(api->get(QStringLiteral("/teapot"))).apiError();
    QVERIFY(teapot);
    // With neither a body nor a known meaning for 418, the code falls back to UNKNOWN and the
    // message names the status.
    QCOMPARE(teapot->code(), QStringLiteral("UNKNOWN"));
    QCOMPARE(teapot->message(), QStringLiteral("Unbekannter Fehler (HTTP 418)."));

    const auto down = run(api->get(QStringLiteral("/down"))).apiError();
    QVERIFY(down);
    // The body is no JSON error, so the code follows from the status 503. The HTML is kept in
    // body() for whoever needs it.
    QCOMPARE(down->code(), QStringLiteral("INTERNAL_ERROR"));
    QCOMPARE(down->body(), std::optional<QString>("<html>Wartung</html>"));

    const auto locked = run(api->put(QStringLiteral("/plans/1"), Json::object())).apiError();
    QVERIFY(locked);
    QCOMPARE(locked->statusCode(), 409);
    QCOMPARE(locked->code(), QStringLiteral("PLAN_LOCKED"));
    // Tells a message sent by the server, here "Der Plan ist gesperrt.", from a text the client
    // makes up, as for 418 above.
    QVERIFY(locked->hasServerMessage());
}

void ApiClientTest::redirectsAreNotFollowed_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("relative");
    QTest::newRow("302 GET") << 302 << "GET" << false;
    QTest::newRow("301 GET") << 301 << "GET" << false;
    QTest::newRow("303 POST") << 303 << "POST" << false;
    QTest::newRow("307 POST keeps method and body") << 307 << "POST" << false;
    QTest::newRow("308 PUT keeps method and body") << 308 << "PUT" << false;
    QTest::newRow("302 to a path on the same server") << 302 << "GET" << true;
}

void ApiClientTest::redirectsAreNotFollowed()
{
    QFETCH(int, status);
    QFETCH(QString, method);
    QFETCH(bool, relative);
    // The second server takes whatever comes: it must see nothing.
    HttpTestServer elsewhere;
    elsewhere.on("*", "*", Reply::json(Json{{"taken", true}}));
    // The target on the same server would answer too, so a redirect that was followed would end in
    // success and not in some other error that might pass for the refusal.
    m_server->on("*", "/api/moved/*", Reply::json(Json{{"taken", true}}));
    const QByteArray target = relative ? QByteArray("/api/moved/me") : elsewhere.url("/collect").toUtf8();
    m_server->on("*", "/api/me", Reply::empty(status).withHeader("Location", target));
    ApiClient::Options options;
    // Gives the requests a token, so the log check below has something to look for and the other
    // server would see it if the redirect were followed.
    options.authenticator = std::make_shared<FailingRenewal>();
    const auto api = client(std::move(options));

    testing_support::LogCapture log;
    // The body goes along for everything but GET. It matters for 307 and 308, which ask for the
    // same method and body to be sent again.
    const auto outcome = run(api->send(method, QStringLiteral("/me"), {},
                                       method == QLatin1String("GET") ? std::nullopt : std::optional<Json>(Json{{"note", "x"}})));
    const auto error = outcome.apiError();
    QVERIFY(error);
    // The redirect's own status is kept, while the code calls it an invalid response: the client
    // treats it as an answer it can't use.
    QCOMPARE(error->statusCode(), status);
    QCOMPARE(error->code(), QStringLiteral("INVALID_RESPONSE"));
    QCOMPARE(describeError(outcome.error), QStringLiteral("Unerwartete Antwort vom Server."));
    // A follow-up could still be on its way when the outcome is in, so the counts are read only
    // after things have settled.
    QVERIFY(testing_support::settle(m_http.get()));
    // Counted over all methods, because following a 303 would turn the POST into a GET.
    QCOMPARE(m_server->count("*", "/api/me"), 1);
    QCOMPARE(m_server->count("*", "/api/moved/*"), 0);
    QVERIFY(elsewhere.requests().isEmpty());
    // Stricter than the empty request list above: not even a connection may have been opened.
    QCOMPARE(elsewhere.acceptedConnections(), 0);

    // Logged with the status and where it pointed, never with the token.
    const QString where = QStringLiteral("127.0.0.1:") + QString::number(relative ? m_server->port() : elsewhere.port());
    bool logged = false;
    for (const testing_support::LoggedLine &line : log.lines()) {
        // Every captured line is searched for the token, not only the warning being looked for.
        QVERIFY2(!line.message.contains(QStringLiteral("t-1")), qPrintable(line.message));
        logged = logged
                 || (line.category == QLatin1String("velmoranthix.api") && line.type == QtWarningMsg
                     && line.message.contains(QString::number(status)) && line.message.contains(where));
    }
    QVERIFY2(logged, qPrintable(log.warnings().join(u'\n')));
}

void ApiClientTest::gateSendsNothing()
{
    m_server->on("*", "*", Reply::json(Json::object()));
    QStringList asked;
    ApiClient::Options options;
    // Captures the list by reference; asked is declared before the client and so outlives it.
    options.canSend = [&asked](const QString &method, const QString &path) {
        asked << method + u' ' + path;
        return false;
    };
    const auto api = client(std::move(options));

    // A braced list is evaluated from left to right, so the three calls run one after another and
    // asked fills in that order.
    const auto outcomes = {run(api->get(QStringLiteral("/me/shifts"))).errorCode(),
                           run(api->postMultipart(QStringLiteral("/files"), "x", "a.txt")).errorCode(),
                           run(api->getBytes(QStringLiteral("/file"))).errorCode()};
    for (const QString &code : outcomes)
        QCOMPARE(code, QStringLiteral("ACCOUNT_CHANGED"));
    // The gate is given the path as the caller wrote it, without the "/api" of the base, and it is
    // asked for uploads and byte requests as well.
    QCOMPARE(asked, (QStringList{"GET /me/shifts", "POST /files", "GET /file"}));
    QVERIFY(m_server->requests().isEmpty());
}

void ApiClientTest::unauthenticatedRequestsSkipTheGate()
{
    m_server->on("POST", "/api/auth/login", Reply::json(Json{{"ok", true}}));
    ApiClient::Options options;
    options.canSend = [](const QString &, const QString &) { return false; };
    // The trailing false marks the call as one without a token. The gate refuses everything here,
    // so the request can only arrive if it wasn't asked or was ignored.
    const auto outcome = run(client(std::move(options))->post(QStringLiteral("/auth/login"), Json::object(), {}, false));
    QVERIFY(outcome.ok());
    QCOMPARE(m_server->count("POST", "/api/auth/login"), 1);
}

void ApiClientTest::stalledHeadersTimeOut()
{
    Reply stalled;
    stalled.stall = true;
    m_server->on("GET", "/api/slow", stalled);
    ApiClient::Options options;
    options.timeout = kShortTimeout;
    const auto outcome = run(client(std::move(options))->get(QStringLiteral("/slow")));
    const auto error = outcome.apiError();
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("TIMEOUT"));
    // Status 0 stands for no answer received at all; it goes with the network error below.
    QCOMPARE(error->statusCode(), 0);
    QVERIFY(error->isNetworkError());
    // The request was aborted: the server sees its connection go.
    QTRY_COMPARE(m_server->openConnections(), 0);
}

void ApiClientTest::stalledBodyTimesOut()
{
    Reply stalled = Reply::json(Json{{"a", 1}});
    // The headers arrive in full and only the body is held back, so this covers the second wait,
    // after a status has already been seen.
    stalled.stallBody = true;
    m_server->on("GET", "/api/half", stalled);
    ApiClient::Options options;
    options.timeout = kShortTimeout;
    const auto outcome = run(client(std::move(options))->get(QStringLiteral("/half")));
    QCOMPARE(outcome.errorCode(), QStringLiteral("TIMEOUT"));
}

void ApiClientTest::slowButInTimeSucceeds()
{
    // Each wait has its own bound: a late start plus a late body may together
    // take longer than one time-out.
    Reply slow = Reply::json(Json{{"a", 1}}).delayed(100);
    slow.bodyDelayMs = 100;
    m_server->on("GET", "/api/slow", slow);
    ApiClient::Options options;
    // Chosen to lie between one wait and both: 100 ms each stay below 160, while together they
    // take at least 200. A single bound over the whole request would fail here.
    options.timeout = std::chrono::milliseconds(160);
    const auto outcome = run(client(std::move(options))->get(QStringLiteral("/slow")));
    QVERIFY(outcome.ok());
}

void ApiClientTest::stalledUploadTimesOutAtSixTimes()
{
    Reply delayed = Reply::json(Json{{"id", 1}}).delayed(400);
    m_server->on("POST", "/api/upload-ok", delayed);
    Reply stalled;
    stalled.stall = true;
    m_server->on("POST", "/api/upload-stall", stalled);
    ApiClient::Options options;
    // Wide margins: a loaded machine may answer a few hundred milliseconds late.
    options.timeout = std::chrono::milliseconds(150);
    const auto api = client(std::move(options));

    // 400 ms is beyond the plain time-out but well within six times it.
    QVERIFY(run(api->postMultipart(QStringLiteral("/upload-ok"), "x", "a.bin")).ok());
    // Started after the first upload, so its 400 ms don't count towards the measured time.
    QElapsedTimer clock;
    clock.start();
    const auto outcome = run(api->postMultipart(QStringLiteral("/upload-stall"), "x", "a.bin"));
    QCOMPARE(outcome.errorCode(), QStringLiteral("TIMEOUT"));
    // Six times 150 ms are 900, and the bound of 750 leaves room for early timers. A stop after
    // the plain time-out would show far less.
    QVERIFY(clock.elapsed() >= 750); // far beyond the plain 150 ms (coarse timers may fire a little early)
}

void ApiClientTest::droppedConnectionIsNetworkFailure()
{
    Reply dropped;
    dropped.dropConnection = true;
    m_server->on("GET", "/api/drop", dropped);
    const auto outcome = run(client()->get(QStringLiteral("/drop")));
    const auto error = outcome.apiError();
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("NETWORK_ERROR"));
    QCOMPARE(error->statusCode(), 0);
    QVERIFY(!error->causeText().isEmpty());
    // The server was reached before it hung up, so this is a network error that must not be taken
    // for a device without a connection.
    QVERIFY(!looksOffline(outcome.error));
}

void ApiClientTest::droppedWriteReachesTheServerOnce_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("withBody");
    QTest::newRow("POST without a body") << "POST" << false;
    QTest::newRow("POST with a body") << "POST" << true;
    QTest::newRow("PATCH") << "PATCH" << true;
    QTest::newRow("DELETE") << "DELETE" << false;
}

void ApiClientTest::droppedWriteReachesTheServerOnce()
{
    QFETCH(QString, method);
    QFETCH(bool, withBody);
    // The server reads the write, then closes the connection without an answer;
    // on a kept-alive connection the HTTP stack would send it again by itself.
    Reply dropped;
    dropped.dropConnection = true;
    m_server->on(method.toLatin1(), "/api/market/1/apply", dropped);
    m_server->on("GET", "/api/market", Reply::json(Json::array()));
    const auto api = client();
    // Sets up the case: it leaves a kept-alive connection for the write to use. On a fresh
    // connection there would be no reason for the stack to send again.
    QVERIFY(run(api->get(QStringLiteral("/market"))).ok());
    const auto outcome = run(api->send(method, QStringLiteral("/market/1/apply"), {},
                                       withBody ? std::optional<Json>(Json{{"note", "gern"}}) : std::nullopt));
    QCOMPARE(outcome.errorCode(), QStringLiteral("NETWORK_ERROR"));
    QCOMPARE(describeError(outcome.error), QStringLiteral("Server nicht erreichbar. Bitte Netzwerkverbindung und Server-Adresse prüfen."));
    // A repeated write might arrive after the caller has its error, so the count waits for it.
    QVERIFY(testing_support::settle(m_http.get()));
    // Two would mean that one application or change was made twice at the server, while the caller
    // only learns that the request failed.
    QCOMPARE(m_server->count(method.toLatin1(), "/api/market/1/apply"), 1);
    if (withBody)
        QCOMPARE(m_server->last(method.toLatin1(), "/api/market/1/apply")->json(), Json({{"note", "gern"}}));
    // The next request goes out as usual.
    QVERIFY(run(api->get(QStringLiteral("/market"))).ok());
}

void ApiClientTest::oversizedBodyIsRefused()
{
    // One byte over the limit: refused as soon as its length is announced.
    const qsizetype limit = qsizetype(64) * 1024 * 1024;
    // The limit is 67,108,864 bytes and the body one blank more. A shorter body of blanks would
    // succeed as JSON null, so the refusal can only come from the size.
    m_server->on("GET", "/api/huge", Reply::bytes(200, QByteArray(limit + 1, ' '), "application/json"));
    m_server->on("GET", "/api/large", Reply::json(Json{{"ok", true}}));
    const auto outcome = run(client()->get(QStringLiteral("/huge")));
    const auto error = outcome.apiError();
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("RESPONSE_TOO_LARGE"));
    QCOMPARE(error->message(), QStringLiteral("Die Antwort des Servers ist zu groß."));
    QCOMPARE(describeError(outcome.error), QStringLiteral("Die Antwort des Servers ist zu groß."));
    // The client goes on with the next request.
    QVERIFY(run(client()->get(QStringLiteral("/large"))).ok());
}

void ApiClientTest::noRequestGoesOutWithoutItsToken()
{
    m_server->on("*", "/api/*", Reply::json(401, Json{{"error", "TOKEN_EXPIRED"}, {"message", "Abgelaufen."}}));
    // One authenticator serves all calls below, so the token lost in the first is still missing in
    // the ones after it.
    auto tokens = std::make_shared<FailingRenewal>();
    ApiClient::Options options;
    options.authenticator = tokens;
    const auto api = client(std::move(options));
    // Goes out with "t-1", gets the 401 and asks for a renewal, which yields nothing. With no new
    // token there is no second try, and the caller gets the server's own error.
    QCOMPARE(run(api->get(QStringLiteral("/me"))).errorCode(), QStringLiteral("TOKEN_EXPIRED"));
    // After the failed renewal: refused here, with the not-signed-in error.
    const std::optional<ApiException> refusals[] = {run(api->get(QStringLiteral("/me/shifts"))).apiError(),
                                                    run(api->put(QStringLiteral("/plans/1"), Json::object())).apiError(),
                                                    run(api->getBytes(QStringLiteral("/file"))).apiError()};
    for (const std::optional<ApiException> &refusal : refusals) {
        QVERIFY(refusal);
        // These 401s are made by the client; the request count below shows that none of the three
        // calls reached the server.
        QCOMPARE(refusal->statusCode(), 401);
        QCOMPARE(refusal->message(), QStringLiteral("Bitte erneut anmelden."));
    }
    // Only the first call with "t-1" arrived: neither a repeat after the failed renewal nor one of
    // the three refused calls.
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().first().header("Authorization"), QByteArray("Bearer t-1"));
    // Routes without a token still go out.
    (void)run(api->post(QStringLiteral("/auth/login"), Json::object(), {}, false));
    // The server answers this one with 401 as well, which is why its outcome is dropped; what
    // counts is that it arrived, and without a token.
    QCOMPARE(m_server->requests().size(), 2);
    QVERIFY(!m_server->requests().last().hasHeader("Authorization"));
}

void ApiClientTest::refusedConnectionIsNetworkFailure()
{
    // Listening without naming a port lets the system pick a free one. Once closed, the port has
    // no listener, so connecting to it is refused at once and doesn't time out.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    const auto api = std::make_shared<ApiClient>(QStringLiteral("http://127.0.0.1:%1").arg(port), m_http);
    const auto outcome = run(api->get(QStringLiteral("/me")));
    const auto error = outcome.apiError();
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("NETWORK_ERROR"));
    // The cause keeps the name of Qt's error, which tells a refused connection from the other
    // failures that share NETWORK_ERROR.
    QVERIFY(error->causeText().contains(QLatin1String("ConnectionRefusedError")));
}

void ApiClientTest::unverifiedCertificateIsNoNetworkFailure()
{
    // Reached, but its self-signed certificate is trusted by nobody.
    TlsTestServer server;
    const auto api = std::make_shared<ApiClient>(server.url(QStringLiteral("/api")), m_http);
    testing_support::LogCapture log;
    const auto outcome = run(api->get(QStringLiteral("/me")));
    // Shows that the server was really reached. Without it, a server that never got a connection
    // would also satisfy the check for no completed handshakes.
    QVERIFY(server.handshakesStarted() > 0);
    QCOMPARE(server.handshakesCompleted(), 0);
    const auto error = outcome.apiError();
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("TLS_ERROR"));
    QCOMPARE(describeError(outcome.error), QStringLiteral("Die sichere Verbindung zum Server konnte nicht geprüft werden."));
    QVERIFY(!looksOffline(outcome.error));
    // No missing connection: nothing marks the server offline or asks it again by itself.
    QVERIFY(error->isSecurityRefusal());
    // isNetworkError() and the retry policy have to agree: trying again can't make the certificate
    // acceptable.
    QVERIFY(!error->isNetworkError());
    QVERIFY(!apiRetryPolicy(outcome.error));
    // Qt's own words, for whoever looks into it.
    bool logged = false;
    // The certificate error doesn't reach the message shown to the user, so the log line has to
    // name both the host and Qt's error.
    for (const testing_support::LoggedLine &line : log.lines()) {
        logged = logged
                 || (line.category == QLatin1String("velmoranthix.api") && line.message.contains(QLatin1String("127.0.0.1"))
                     && line.message.contains(QLatin1String("SslHandshakeFailedError")));
    }
    QVERIFY2(logged, qPrintable(log.warnings().join(u'\n')));
}

void ApiClientTest::plainHttpElsewhereSendsNothing_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("refused");
    QTest::newRow("private network") << "http://192.168.1.20:8080/api" << true;
    QTest::newRow("public name") << "http://dienstplan.klinik.example/api" << true;
    // Schemes are compared without regard to case: a check for the lower-case prefix alone would
    // let this address through.
    QTest::newRow("upper-case scheme") << "HTTP://10.0.0.2/api" << true;
    // Nothing has to answer on this port. The row asks only that the client hands the requests on
    // and that the code isn't INSECURE_SERVER, whatever else goes wrong.
    QTest::newRow("this computer") << "http://127.0.0.1:9/api" << false;
}

// Every road through the client, with a token or without: a server on plain
// http elsewhere gets no request at all, and the refusal says why.
void ApiClientTest::plainHttpElsewhereSendsNothing()
{
    QFETCH(QString, server);
    QFETCH(bool, refused);
    // Stands between ApiClient and the real HTTP client and notes the addresses it is asked for,
    // so a request shows up even if no server answers it.
    auto recording = std::make_shared<RecordingHttpClient>(m_http);
    ApiClient::Options options;
    options.authenticator = std::make_shared<FailingRenewal>();
    const auto withToken = std::make_shared<ApiClient>(server, recording, std::move(options));
    const auto without = std::make_shared<ApiClient>(server, recording);
    const QStringList codes{
        run(withToken->get(QStringLiteral("/me"))).errorCode(),
        run(without->post(QStringLiteral("/auth/login-code/redeem"), Json{{"code", "ABCD"}}, {}, false)).errorCode(),
        run(without->getBytes(QStringLiteral("/file"))).errorCode(),
        run(withToken->postMultipart(QStringLiteral("/files"), "x", QStringLiteral("a.txt"))).errorCode(),
    };
    for (const QString &code : codes) {
        if (refused)
            QCOMPARE(code, QStringLiteral("INSECURE_SERVER"));
        else
            QCOMPARE_NE(code, QStringLiteral("INSECURE_SERVER"));
    }
    // Covers both kinds of row: nothing was handed on exactly when the server counts as refused.
    QCOMPARE(recording->urls.isEmpty(), refused);
    if (refused) {
        // Sent once more because codes keeps only the error codes, while these checks need the
        // whole error.
        const auto outcome = run(without->post(QStringLiteral("/auth/login"), Json::object(), {}, false));
        QCOMPARE(describeError(outcome.error),
                 QStringLiteral("Die Adresse muss mit https:// beginnen (http:// nur für einen Server auf diesem Computer)."));
        // Nothing left the computer: no write whose outcome is unknown, nothing to retry.
        QVERIFY(!outcome.apiError()->isNetworkError());
    }
}

void ApiClientTest::requestOutlivesItsClient()
{
    // The delay keeps the request open until both owners below have been dropped.
    m_server->on("GET", "/api/slow", Reply::json(Json{{"done", true}}).delayed(80));
    auto api = client();
    // start() returns while the call is waiting for its answer; run() would only come back once it
    // was over.
    auto outcome = task_runner::start(api->get(QStringLiteral("/slow")));
    api.reset();
    m_http.reset(); // the client and the last outside owner of the connection pool are gone
    // From here only the running call can hold the client and its connections. If it didn't, the
    // wait would end without the answer.
    QVERIFY(task_runner::waitDone(outcome));
    QVERIFY(outcome->ok());
    QCOMPARE((*outcome->value)["done"], true);
}

void ApiClientTest::closingEndsOpenRequests_data()
{
    QTest::addColumn<bool>("headersSent");
    QTest::newRow("no answer yet") << false;
    QTest::newRow("headers, no body") << true;
}

void ApiClientTest::closingEndsOpenRequests()
{
    QFETCH(bool, headersSent);
    Reply stalled = Reply::json(Json{{"a", 1}});
    // Exactly one of the two stalls is set per row: either nothing is answered, or the headers are
    // sent and the body is held back.
    stalled.stall = !headersSent;
    stalled.stallBody = headersSent;
    m_server->on("GET", "/api/slow", stalled);
    const auto api = client();
    const auto outcome = task_runner::start(api->get(QStringLiteral("/slow")));
    // Closing any earlier would end a request that hasn't left yet, which is a different case.
    QTRY_COMPARE(m_server->count("GET", "/api/slow"), 1);
    // The server's count rises before its headers are back here, so this row also waits until the
    // client's reply knows its status.
    if (headersSent) {
        // The headers have reached the client's reply (a child of its HTTP client).
        QTRY_VERIFY([&] {
            // Relies on makeHttpClient() having returned a QtHttpClient; the cast is unchecked, so
            // another implementation would need another way to look inside.
            const QList<QNetworkReply *> replies = static_cast<QtHttpClient &>(*m_http).manager().findChildren<QNetworkReply *>();
            return replies.size() == 1 && replies.first()->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        }());
    }

    // Has to finish the waiting calls before it returns: done is read next, with no event loop run
    // in between.
    m_http->close();
    // Ended at once: a scope being torn down runs no event loop any more.
    QVERIFY(outcome->done);
    const auto error = outcome->apiError();
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("NETWORK_ERROR"));
    // Needs QTRY, unlike the checks above, since the server learns of the closed connection only
    // through the event loop.
    QTRY_COMPARE(m_server->openConnections(), 0);

    // A closed client sends nothing more.
    const auto later = task_runner::start(api->get(QStringLiteral("/slow")));
    // The refusal comes at once too, so a caller that starts late doesn't wait for a time-out.
    QVERIFY(later->done);
    QCOMPARE(later->errorCode(), QStringLiteral("NETWORK_ERROR"));
    // Still the one request from before closing.
    QCOMPARE(m_server->count("GET", "/api/slow"), 1);
}

void ApiClientTest::requestsEndWithTheirScope()
{
    Reply stalled;
    stalled.stall = true;
    m_server->on("GET", "/api/stalled/build", stalled);
    m_server->on("GET", "/api/stalled/command", stalled);
    // Flags left from an earlier run would let the checks at the end pass without anything having
    // happened.
    afterTheEnd = {};
    auto scope = std::make_unique<ProviderScope>();
    // Must come before listen(), which starts the build, and the build reads this address first.
    scope->overrideWithValue(stalledServerProvider, m_server->url("/api"));
    // Listening is what starts the build and keeps it wanted; the values themselves are ignored.
    const auto subscription = scope->listen(stalledFetchProvider, [](const AsyncValue<int> &) {});
    // Takes the HTTP client from the scope and not m_http, so the command's request ends together
    // with the build's when the scope disposes of it.
    const auto api = std::make_shared<ApiClient>(m_server->url("/api"), scope->read(httpClientProvider));
    // Runs up to its first wait and returns; the task is kept in a variable while the command is
    // pending.
    auto command = commandOnStalledRequest(api, scope.get());
    Q_UNUSED(command);
    // Both requests have to be open at the server before the scope goes, or its end would have
    // nothing to interrupt.
    QTRY_COMPARE(m_server->requests().size(), 2);

    // Disposing the shared HTTP client ends both requests; what runs on
    // afterwards finds the scope gone instead of using it.
    scope.reset();
    // Read straight after the reset with no event loop in between, so both coroutines must have
    // gone on to their end inside scope.reset().
    QCOMPARE(afterTheEnd.failure, QStringLiteral("NETWORK_ERROR"));
    QVERIFY(afterTheEnd.refStale);
    QVERIFY(afterTheEnd.scopeStale);
    QVERIFY(afterTheEnd.frameGone);
    QTRY_COMPARE(m_server->openConnections(), 0);
}

void ApiClientTest::uploadSendsOnePartWithProgress()
{
    m_server->on("POST", "/api/files", Reply::json(201, Json{{"id", 5}}));
    QByteArray data(256 * 1024, 'x');
    // The content repeats every 251 bytes, which doesn't divide a block size such as 4096 or
    // 65536, so a lost, doubled or swapped block changes the data. It also includes quotes, CR and
    // LF.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i % 251);
    QList<double> progress;
    // The path has no leading slash here and must still arrive as /api/files.
    const auto outcome = run(client()->postMultipart(QStringLiteral("files"), data, QStringLiteral("befund.pdf"),
                                                     [&progress](double fraction) { progress << fraction; }));
    QVERIFY(outcome.ok());
    QCOMPARE((*outcome.value)["id"], 5);

    const auto request = *m_server->last("POST", "/api/files");
    QCOMPARE(request.parts.size(), 1);
    const auto &part = request.parts.first();
    QCOMPARE(part.name, QByteArray("file"));
    QCOMPARE(part.fileName, QByteArray("befund.pdf"));
    // The type is the general one although the name ends in .pdf: it isn't derived from the file
    // name.
    QCOMPARE(part.contentType, QByteArray("application/octet-stream"));
    QCOMPARE(part.data, data);

    // At least a start and an end are reported, 0.0 first and 1.0 last. How many steps lie between
    // is left open; they may repeat a value but not go back.
    QVERIFY(progress.size() >= 2);
    QCOMPARE(progress.first(), 0.0);
    QCOMPARE(progress.last(), 1.0);
    for (qsizetype i = 1; i < progress.size(); ++i)
        QVERIFY(progress[i] >= progress[i - 1]);
}

void ApiClientTest::uploadFileNameCannotBreakTheHeader()
{
    m_server->on("POST", "/api/files", Reply::json(201, Json{{"id", 5}}));
    const auto outcome = run(client()->postMultipart(QStringLiteral("/files"), "data",
                                                     QStringLiteral("a\"b\r\nX-Evil: 1\\.pdf")));
    QVERIFY(outcome.ok());
    const auto request = *m_server->last("POST", "/api/files");
    QCOMPARE(request.parts.size(), 1);
    const auto &part = request.parts.first();
    // A line break kept from the name would end the header line and make "X-Evil" a header of its
    // own; the empty value shows there is none.
    QCOMPARE(part.header("X-Evil"), QByteArray());
    // Written out, the name becomes a\"bX-Evil: 1\\.pdf: the CR and LF are dropped, while the
    // quote and the backslash are kept with a backslash before each.
    const QByteArray expected = "filename=\"a\\\"bX-Evil: 1\\\\.pdf\"";
    QVERIFY2(request.body.contains(expected), request.body.constData());
    // The part's headers end where they should, so the content comes through whole.
    QCOMPARE(part.data, QByteArray("data"));
}

VELMORANTHIX_TEST_GUILESS_MAIN(ApiClientTest)

} // namespace api_client_test
#include "api_client_test.moc"
