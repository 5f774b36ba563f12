/*
 * Drives a scripted HTTP server over loopback with a Qt network client or a raw TCP socket, and
 * checks both what the client saw and what the server logged. Server, client and test share one
 * thread, so every wait has to spin the event loop; a blocking wait would keep the server from
 * answering. A typical test registers routes, sends a request, lets collect() wait for the reply
 * and condense it into a Fetched, then compares that with the request log and the connection and
 * timer counters. Raw sockets are used where the exact bytes on the wire matter.
 */
#include "support/http_test_server.h"

#include "support/test_main.h"
#include "support/wait.h"

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <memory>

namespace http_test_server_test {

using Reply = HttpTestServer::Reply;
using Request = HttpTestServer::Request;

namespace {

// What the client saw of one reply, copied out so that it stays usable after the reply object has
// been released.
struct Fetched {
    // False when the wait timed out, so a test can tell a hanging reply from a failed one.
    bool finished = false;
    // Stays 0 when no status line arrived, for example on a dropped connection.
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    QByteArray contentType;
    QNetworkReply *reply = nullptr;
};

// Waits for the reply and collects what the client saw; the reply is released.
Fetched collect(QNetworkReply *reply, int timeoutMs = 5000)
{
    Fetched result;
    // The spy is attached before any event processing, so a finish during the wait cannot be
    // missed.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // wait() reacts only to a new emission. For a reply that has already finished, such as one
    // aborted earlier, it would sit out the whole time-out.
    if (!reply->isFinished())
        finished.wait(timeoutMs);
    // Asks the reply itself rather than the result of wait(), which covers a reply that was
    // finished on entry as well.
    result.finished = reply->isFinished();
    // A missing attribute is an invalid QVariant, which toInt() turns into 0.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.error = reply->error();
    // abort() closes the reply, and reading from a closed device gives only a warning. The body
    // then stays empty.
    if (reply->isOpen())
        result.body = reply->readAll();
    result.contentType = reply->rawHeader("Content-Type");
    // Deletion is put off until the event loop runs again, since the reply may still be delivering
    // its signals. The caller must not use the pointer after this.
    reply->deleteLater();
    return result;
}

Json bodyJson(const QByteArray &body)
{
    // With exceptions switched off, text that is not JSON gives a discarded value instead of
    // throwing from the parser.
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

// Reads from a raw socket until the predicate holds on what arrived. The
// server runs in this thread, so this spins the event loop instead of blocking.
template<typename Predicate>
QByteArray readUntil(QTcpSocket &socket, Predicate done, int timeoutMs = 5000)
{
    // Collects across all reads, because TCP may split the awaited text at any byte. The predicate
    // therefore gets everything received so far and not just the latest read.
    QByteArray received;
    (void)testing_support::waitUntil(
        [&] {
            received.append(socket.readAll());
            return done(received);
        },
        timeoutMs);
    // A time-out is not reported separately: the caller gets whatever arrived, and its own checks
    // fail with those bytes at hand.
    return received;
}

// Returns false if the socket is still connected when the wait gives up. It spins the event loop,
// since the server has to run to close its end.
bool waitForDisconnect(QTcpSocket &socket)
{
    return testing_support::waitUntil([&] { return socket.state() == QAbstractSocket::UnconnectedState; });
}

} // namespace

// Qt Test runs each private slot as a test, and a slot with a _data partner once per row. init()
// and cleanup() surround every such run, so routes, log, counters and connections never carry over
// from one row to the next.
class HttpTestServerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void routesMatchMethodAndPattern_data();
    void routesMatchMethodAndPattern();
    void unmatchedRequestGetsJson404();
    void laterRegistrationOverridesEarlier();
    void sequenceAnswersInOrderAndRepeatsLast();
    void sampleRepliesAnswerEachRouteOffline();
    void replies_data();
    void replies();
    void requestIsLoggedWithHeadersInOrder();
    void multipartUploadIsParsedIntoParts();
    void delayedReplyArrivesLate();
    void clientTimeoutBeatsDelayedReply();
    void bodyDelayedAfterHeaders();
    void stalledReplyAbortedByClient_data();
    void stalledReplyAbortedByClient();
    void clientAbortsWhileBodyStreams();
    void destroyingServerWithOpenConnections();
    void droppedConnectionGivesClientError();
    void bodyArrivesInTimedPieces();
    void cutConnectionDeliversPartOfBody();
    void sixteenRequestsInFlight();
    void pipelinedRequestsAnsweredInOrder();
    void chunkedRequestBodyIsDecoded();
    void malformedRequestGets400();
    void throwingHandlerGives500();

private:
    QNetworkReply *get(const QString &path, QList<QPair<QByteArray, QByteArray>> headers = {});
    QNetworkReply *send(const QByteArray &method, const QString &path, const QByteArray &body = {},
                        const QByteArray &contentType = {});

    // Owns the client's connection pool. A new one per test matters wherever accepted or open
    // connections are counted.
    std::unique_ptr<QNetworkAccessManager> m_nam;
    // May be null before cleanup(): one test destroys the server itself while requests are under
    // way.
    std::unique_ptr<HttpTestServer> m_server;
};

void HttpTestServerTest::init()
{
    // The server listens as soon as it is constructed, so tests can ask for its URL right away.
    m_nam = std::make_unique<QNetworkAccessManager>();
    m_server = std::make_unique<HttpTestServer>();
}

void HttpTestServerTest::cleanup()
{
    // The client goes first, while there is still a server at the other end of its connections.
    // The second reset does nothing if the test has already destroyed the server.
    m_nam.reset();
    m_server.reset();
}

// Starts a GET and returns at once. Nothing is exchanged until the event loop runs, so a caller
// can still attach spies to the reply without missing a signal.
QNetworkReply *HttpTestServerTest::get(const QString &path, QList<QPair<QByteArray, QByteArray>> headers)
{
    QNetworkRequest request{QUrl(m_server->url(path))};
    // setRawHeader() replaces an earlier value of the same name, so a name listed twice is sent
    // with its last value only.
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    return m_nam->get(request);
}

// Sends any method by name, including ones for which the client has no function of its own, such
// as PATCH. Like get(), it returns before anything has been exchanged.
QNetworkReply *HttpTestServerTest::send(const QByteArray &method, const QString &path, const QByteArray &body,
                                        const QByteArray &contentType)
{
    QNetworkRequest request{QUrl(m_server->url(path))};
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    return m_nam->sendCustomRequest(request, method, body);
}

// The answer column counts only in rows with status 200. Rows expecting 404 leave it empty, since
// the JSON error carries no "answer" key.
void HttpTestServerTest::routesMatchMethodAndPattern_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("answer");

    QTest::newRow("literal") << QByteArray("GET") << "/api/plans" << 200 << "list";
    QTest::newRow("query is not part of the path") << QByteArray("GET") << "/api/plans?page=2&size=50" << 200
                                                   << "list";
    QTest::newRow("param") << QByteArray("GET") << "/api/plans/2024-05" << 200 << "month 2024-05";
    // %C3%A4 is the UTF-8 form of "ä", so the capture has to be percent-decoded and then read as
    // UTF-8.
    QTest::newRow("param decoded") << QByteArray("GET") << "/api/plans/J%C3%A4nner" << 200 << "month Jänner";
    // Shows that the path is split into segments before it is decoded. Decoding first would turn
    // this into /api/plans/a/b, four segments that no three-segment pattern matches, and give 404.
    QTest::newRow("encoded slash stays in its segment") << QByteArray("GET") << "/api/plans/a%2Fb" << 200
                                                        << "month a/b";
    QTest::newRow("two params") << QByteArray("GET") << "/api/wards/7/staff/42" << 200 << "staff 7 42";
    QTest::newRow("star takes the rest") << QByteArray("GET") << "/api/files/2024/plan.pdf" << 200
                                         << "files 2024/plan.pdf";
    QTest::newRow("star takes nothing") << QByteArray("GET") << "/api/files" << 200 << "files ";
    QTest::newRow("other method") << QByteArray("POST") << "/api/plans" << 200 << "create";
    QTest::newRow("any method") << QByteArray("PATCH") << "/api/any" << 200 << "any PATCH";
    // A known path with an unrouted method gets the same 404 as an unknown path.
    QTest::newRow("method not routed") << QByteArray("DELETE") << "/api/plans" << 404 << "";
    QTest::newRow("extra segment") << QByteArray("GET") << "/api/plans/2024-05/cells" << 404 << "";
    QTest::newRow("missing segment") << QByteArray("GET") << "/api/wards/7/staff" << 404 << "";
    // The trailing slash makes a third, empty segment. ":month" does not accept it, and it is not
    // dropped to match "/api/plans" either.
    QTest::newRow("empty param segment") << QByteArray("GET") << "/api/plans/" << 404 << "";
    QTest::newRow("prefix only") << QByteArray("GET") << "/api" << 404 << "";
}

void HttpTestServerTest::routesMatchMethodAndPattern()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QString, answer);

    // Builds a handler that answers with its label followed by the named captures, separated by
    // blanks, so the reply shows which route ran and what it captured. With "staff" and {"ward",
    // "id"}, /api/wards/7/staff/42 gives "staff 7 42". The special value "METHOD" inserts the
    // request's method instead of a capture.
    auto answerWith = [](const char *route, QStringList values) {
        // The label is captured as a bare pointer, which must outlive the handler. The string
        // literals passed below do.
        return [route, values](const Request &request) {
            QString text = QString::fromLatin1(route);
            for (const QString &value : values)
                text += QLatin1Char(' ') + (value == QLatin1String("METHOD") ? QString::fromLatin1(request.method)
                                                                            : request.param(value));
            return Reply::json({{"answer", text.toStdString()}});
        };
    };
    m_server->on("GET", "/api/plans", answerWith("list", {}));
    m_server->on("POST", "/api/plans", answerWith("create", {}));
    m_server->on("GET", "/api/plans/:month", answerWith("month", {"month"}));
    m_server->on("GET", "/api/wards/:ward/staff/:id", answerWith("staff", {"ward", "id"}));
    m_server->on("GET", "/api/files/*", answerWith("files", {"*"}));
    m_server->on("*", "/api/any", answerWith("any", {"METHOD"}));

    const Fetched fetched = collect(send(method, path));
    QVERIFY(fetched.finished);
    QCOMPARE(fetched.status, status);
    if (status == 200)
        QCOMPARE(QString::fromStdString(bodyJson(fetched.body).value("answer", "")), answer);
    // One entry is expected in the 404 rows as well, and the method must reach the log exactly as
    // sent.
    QCOMPARE(m_server->requests().size(), 1);
    QCOMPARE(m_server->requests().constFirst().method, method);
}

void HttpTestServerTest::unmatchedRequestGetsJson404()
{
    const Fetched fetched = collect(get("/api/nothing"));
    QCOMPARE(fetched.status, 404);
    QVERIFY(fetched.contentType.startsWith("application/json"));
    const Json body = bodyJson(fetched.body);
    QCOMPARE(body.value("code", ""), "NOT_FOUND");
    // The message names the requested path, which helps to find a missing route from a failing
    // test's output.
    QVERIFY(QString::fromStdString(body.value("message", "")).contains(QLatin1String("/api/nothing")));
    // Unanswered routes are still logged, so a test can see what the client asked for.
    QCOMPARE(m_server->count("GET", "/api/nothing"), 1);
}

void HttpTestServerTest::laterRegistrationOverridesEarlier()
{
    // The wide pattern also matches /api/me, so the next request shows that the later, narrower
    // route wins over it.
    m_server->on("GET", "/api/*", Reply::json({{"from", "default"}}));
    m_server->on("GET", "/api/me", Reply::json({{"from", "fixture"}}));
    QCOMPARE(bodyJson(collect(get("/api/me")).body).value("from", ""), "fixture");

    // The same method and pattern a second time: the new route takes over from the one registered
    // before.
    m_server->on("GET", "/api/me", Reply::json(403, {{"code", "FORBIDDEN"}}));
    const Fetched overridden = collect(get("/api/me"));
    QCOMPARE(overridden.status, 403);
    // The override is narrow: the wider default still answers the rest.
    QCOMPARE(bodyJson(collect(get("/api/wards")).body).value("from", ""), "default");

    // Removes the wide default as well, so even a path that was answered a moment ago falls back
    // to 404.
    m_server->clearRoutes();
    QCOMPARE(collect(get("/api/me")).status, 404);
}

void HttpTestServerTest::sampleRepliesAnswerEachRouteOffline()
{
    // The handler echoes its captures and the path, so the test can see that the sample value was
    // put into both.
    m_server->on("GET", "/api/stations/:station/plans/:year", [](const HttpTestServer::Request &request) {
        return Reply::json({{"station", request.param("station").toStdString()},
                            {"year", request.param("year").toStdString()},
                            {"path", request.path.toStdString()}});
    });
    m_server->on("*", "/api/files/*", Reply::bytes(200, "raw", "text/plain"));
    m_server->on("DELETE", "/api/me", Reply::empty());

    // Both ":station" and ":year" become "7", which makes the path /api/stations/7/plans/7. The
    // replies come back in the order of registration, so the indexes below follow the three on()
    // calls.
    const auto replies = m_server->sampleReplies(QStringLiteral("7"));
    QCOMPARE(replies.size(), 3);
    QCOMPARE(replies[0].first, QStringLiteral("GET /api/stations/:station/plans/:year"));
    const Json plan = bodyJson(replies[0].second.body);
    QCOMPARE(plan.value("station", ""), "7");
    QCOMPARE(plan.value("year", ""), "7");
    QCOMPARE(plan.value("path", ""), "/api/stations/7/plans/7");
    // A route for every method answers a GET.
    QCOMPARE(replies[1].first, QStringLiteral("GET /api/files/*"));
    QCOMPARE(replies[1].second.body, QByteArray("raw"));
    QCOMPARE(replies[2].second.status, 204);
    // Answered in place: no connection, nothing in the log.
    QCOMPARE(m_server->acceptedConnections(), 0);
    QVERIFY(m_server->requests().isEmpty());
}

void HttpTestServerTest::sequenceAnswersInOrderAndRepeatsLast()
{
    m_server->onSequence("GET", "/api/me",
                         {Reply::json(503, {{"code", "UNAVAILABLE"}}), Reply::empty(502), Reply::json({{"id", 1}})});
    QList<int> statuses;
    // Five requests against three replies: the first three use them up in order, and the fourth
    // and fifth get the last one again.
    for (int i = 0; i < 5; ++i)
        statuses.append(collect(get("/api/me")).status);
    QCOMPARE(statuses, (QList<int>{503, 502, 200, 200, 200}));
    QCOMPARE(m_server->count("GET", "/api/me"), 5);
}

void HttpTestServerTest::replies_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");

    // Letters outside ASCII make the length in bytes differ from the length in characters, so a
    // Content-Length counted in characters would cut this body short.
    const Json german = {{"name", "Jürgen Größ – Stationsleitung"}};
    QTest::newRow("json 200") << Reply::json(german) << 200 << QByteArray("application/json; charset=utf-8")
                              << QByteArray::fromStdString(german.dump());
    QTest::newRow("json 422") << Reply::json(422, {{"code", "VALIDATION"}}) << 422
                              << QByteArray("application/json; charset=utf-8")
                              << QByteArray(R"({"code":"VALIDATION"})");
    static const char kPdf[] = "%PDF-1.7\0\x01\xff";
    // The size is passed explicitly because the data holds a NUL. sizeof also counts the literal's
    // own terminator, hence the minus one: 11 bytes out of 12.
    const QByteArray pdf(kPdf, sizeof(kPdf) - 1);
    QTest::newRow("bytes") << Reply::bytes(200, pdf, "application/pdf") << 200 << QByteArray("application/pdf")
                           << pdf;
    // Empty replies must carry no Content-Type at all; the client reports an absent header as an
    // empty value.
    QTest::newRow("empty 204") << Reply::empty() << 204 << QByteArray() << QByteArray();
    QTest::newRow("empty 500") << Reply::empty(500) << 500 << QByteArray() << QByteArray();
    // 299 has no standard reason phrase, yet the status line must still be one the client can
    // parse.
    QTest::newRow("unknown status") << Reply::bytes(299, "x", "text/plain") << 299 << QByteArray("text/plain")
                                    << QByteArray("x");
}

void HttpTestServerTest::replies()
{
    QFETCH(Reply, reply);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);

    // withHeader() returns a changed copy, so the extra header has to be part of what is
    // registered; the fetched row itself stays as it is.
    m_server->on("GET", "/thing", reply.withHeader("ETag", "\"7\""));
    // Twice: the second request reuses the connection, so the first reply
    // must have ended exactly where its Content-Length said.
    for (int round = 0; round < 2; ++round) {
        // Does the waiting by hand instead of through collect(), which does not keep the ETag
        // header that is checked here.
        QNetworkReply *networkReply = get("/thing");
        QSignalSpy finished(networkReply, &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(networkReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QCOMPARE(networkReply->rawHeader("Content-Type"), contentType);
        QCOMPARE(networkReply->rawHeader("ETag"), QByteArray("\"7\""));
        QCOMPARE(networkReply->readAll(), body);
        networkReply->deleteLater();
    }
    // One accepted connection for two rounds proves the reuse. Without this check a server that
    // closed after each reply would pass as well.
    QCOMPARE(m_server->acceptedConnections(), 1);
}

void HttpTestServerTest::requestIsLoggedWithHeadersInOrder()
{
    m_server->on("POST", "/api/plans/:month/cells", Reply::empty(201));
    QSignalSpy received(m_server.get(), &HttpTestServer::requestReceived);

    // The query holds an encoded ampersand. It must be split at the plain "&" first and decoded
    // afterwards: the other way round, the note would end after "Grüße ".
    QNetworkRequest request{QUrl(m_server->url("/api/plans/2024-05/cells?note=Gr%C3%BC%C3%9Fe%20%26%20mehr&x=1"))};
    request.setRawHeader("X-Zeta", "first");
    request.setRawHeader("Authorization", "Bearer abc.def");
    request.setRawHeader("X-Alpha", "third");
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply *reply = m_nam->post(request, R"({"shift":"F","hours":7.5})");
    QCOMPARE(collect(reply).status, 201);

    QCOMPARE(received.size(), 1);
    // The first argument of the first emission. The signal carries the request as routed, with its
    // captures already filled in.
    const auto logged = received.constFirst().constFirst().value<Request>();
    QCOMPARE(logged.method, QByteArray("POST"));
    QCOMPARE(logged.path, QStringLiteral("/api/plans/2024-05/cells"));
    QCOMPARE(logged.param("month"), QStringLiteral("2024-05"));
    QCOMPARE(logged.queryValue("note"), QStringLiteral("Grüße & mehr"));
    QCOMPARE(logged.queryValue("x"), QStringLiteral("1"));
    QCOMPARE(logged.queryValue("missing"), QString());

    // The client adds headers of its own, such as Host, so only the names set by this test are
    // compared for order.
    QStringList ours;
    for (const auto &[name, value] : logged.headers) {
        if (name.startsWith("X-") || name == "Authorization")
            ours.append(QString::fromLatin1(name));
    }
    QCOMPARE(ours, (QStringList{"X-Zeta", "Authorization", "X-Alpha"}));
    // Looked up in a different case from the one sent, as header names are case-insensitive.
    QCOMPARE(logged.header("authorization"), QByteArray("Bearer abc.def"));
    QCOMPARE(logged.header("CONTENT-TYPE"), QByteArray("application/json"));
    QVERIFY(!logged.hasHeader("X-Missing"));
    QCOMPARE(logged.header("X-Missing"), QByteArray());

    QCOMPARE(logged.body, QByteArray(R"({"shift":"F","hours":7.5})"));
    const Json json = logged.json();
    QCOMPARE(json.value("shift", ""), "F");
    QCOMPARE(json.value("hours", 0.0), 7.5);

    const auto last = m_server->last("POST", "/api/plans/:month/cells");
    QVERIFY(last.has_value());
    QCOMPARE(last->body, logged.body);
    // The same pattern with another method finds nothing: both have to match.
    QVERIFY(!m_server->last("GET", "/api/plans/:month/cells").has_value());

    m_server->clearLog();
    QVERIFY(m_server->requests().isEmpty());
    QCOMPARE(m_server->count("POST", "/api/plans/:month/cells"), 0);
}

void HttpTestServerTest::multipartUploadIsParsedIntoParts()
{
    m_server->on("POST", "/api/attachments", Reply::json(201, {{"id", 9}}));

    // Binary data that looks like a delimiter and holds NULs and CRLFs.
    static const char kPicture[] = "\x89PNG\r\n\x1a\n\0\0\r\n--boundary\r\n\r\nend";
    // Given with its length, since a constructor that takes a C string would stop at the first
    // NUL, after 8 bytes.
    const QByteArray picture(kPicture, sizeof(kPicture) - 1);
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart comment;
    comment.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="comment")");
    comment.setBody(QStringLiteral("Grüße; aus der Station").toUtf8());
    multiPart->append(comment);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentTypeHeader, "image/png");
    // The semicolon inside the quoted file name must not be taken for a parameter separator, which
    // would leave "dienst" as the name.
    file.setHeader(QNetworkRequest::ContentDispositionHeader, R"(form-data; name="file"; filename="dienst; plan.png")");
    file.setBody(picture);
    multiPart->append(file);

    QNetworkReply *reply = m_nam->post(QNetworkRequest(QUrl(m_server->url("/api/attachments"))), multiPart);
    // The client reads the multipart object while uploading, so it must live as long as the reply.
    // As a child of the reply it is deleted together with it.
    multiPart->setParent(reply);
    QCOMPARE(collect(reply).status, 201);

    const auto logged = m_server->last("POST", "/api/attachments");
    QVERIFY(logged.has_value());
    QVERIFY(logged->header("Content-Type").startsWith("multipart/form-data"));
    // Exactly two parts: the false delimiter inside the picture has not split the file into a
    // third.
    QCOMPARE(logged->parts.size(), 2);

    const HttpTestServer::MultipartPart *commentPart = logged->part("comment");
    QVERIFY(commentPart);
    // A plain form field has no file name, and this is how a test can tell it from an uploaded
    // file.
    QCOMPARE(commentPart->fileName, QByteArray());
    QCOMPARE(QString::fromUtf8(commentPart->data), QStringLiteral("Grüße; aus der Station"));

    const HttpTestServer::MultipartPart *filePart = logged->part("file");
    QVERIFY(filePart);
    QCOMPARE(filePart->fileName, QByteArray("dienst; plan.png"));
    QCOMPARE(filePart->contentType, QByteArray("image/png"));
    QCOMPARE(filePart->header("content-type"), QByteArray("image/png"));
    QCOMPARE(filePart->data, picture);
    QVERIFY(!logged->part("other"));
}

void HttpTestServerTest::delayedReplyArrivesLate()
{
    m_server->on("GET", "/slow", Reply::json({{"ok", true}}).delayed(150));
    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = get("/slow");
    // The request is logged on arrival, long before it is answered.
    QTRY_COMPARE(m_server->count("GET", "/slow"), 1);
    // Logged but not finished: the delay holds back the answer and not the reading of the request.
    QVERIFY(!reply->isFinished());
    const Fetched fetched = collect(reply);
    QCOMPARE(fetched.status, 200);
    // The limit is 10 ms below the delay of 150 ms, to allow for timer inaccuracy. The clock was
    // started before the request, so travel time can only add to the value.
    QVERIFY2(clock.elapsed() >= 140, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(bodyJson(fetched.body).value("ok", false), true);
}

void HttpTestServerTest::clientTimeoutBeatsDelayedReply()
{
    Reply slow = Reply::json({{"late", true}});
    slow.delayMs = 500;
    m_server->on("GET", "/slow", slow);
    m_server->on("GET", "/fast", Reply::json({{"fast", true}}));

    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = get("/slow");
    // Becomes null when the reply is deleted, so the timer below never calls abort() on a dead
    // object.
    QPointer<QNetworkReply> guarded = reply;
    // The client's own time-out: a timer plus abort(), as the API client does it.
    QTimer::singleShot(50, reply, [guarded] {
        if (guarded)
            guarded->abort();
    });
    const Fetched fetched = collect(reply);
    QVERIFY(fetched.finished);
    QCOMPARE(fetched.error, QNetworkReply::OperationCanceledError);
    // The abort is due after 50 ms and the answer after 500 ms. Ending before 450 ms shows that
    // the abort ended the request and not the late answer.
    QVERIFY2(clock.elapsed() < 450, qPrintable(QString::number(clock.elapsed())));

    // The delay timer of the aborted request must not fire into a dead connection.
    QCOMPARE(bodyJson(collect(get("/fast")).body).value("fast", false), true);
    // The one connection left is the idle one that carried /fast; the aborted one has been closed.
    QTRY_COMPARE(m_server->openConnections(), 1);
}

void HttpTestServerTest::bodyDelayedAfterHeaders()
{
    Reply reply = Reply::bytes(200, "payload", "text/plain");
    reply.bodyDelayMs = 100;
    m_server->on("GET", "/trickle", reply);

    QNetworkReply *networkReply = get("/trickle");
    // metaDataChanged fires when the headers are in, so this wait ends before the body is due 100
    // ms later.
    QSignalSpy headers(networkReply, &QNetworkReply::metaDataChanged);
    QVERIFY(headers.wait());
    QCOMPARE(networkReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QVERIFY(!networkReply->isFinished());
    const Fetched fetched = collect(networkReply);
    QCOMPARE(fetched.body, QByteArray("payload"));
}

void HttpTestServerTest::stalledReplyAbortedByClient_data()
{
    // Each row is a different point at which the client gives up: before the headers, after them
    // with no body to come, and after them with a body timer still running. headersSent tells the
    // test whether there is a status to wait for.
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("headersSent");

    Reply stall = Reply::json({{"never", true}});
    stall.stall = true;
    QTest::newRow("no answer") << stall << false;
    Reply stallBody = Reply::bytes(200, QByteArray(4096, 'x'), "application/octet-stream");
    stallBody.stallBody = true;
    QTest::newRow("headers only") << stallBody << true;
    Reply slowBody = Reply::bytes(200, QByteArray(4096, 'x'), "application/octet-stream");
    slowBody.bodyDelayMs = 100;
    QTest::newRow("body due after the abort") << slowBody << true;
}

void HttpTestServerTest::stalledReplyAbortedByClient()
{
    QFETCH(Reply, reply);
    QFETCH(bool, headersSent);
    m_server->on("GET", "/stuck", reply);
    m_server->on("GET", "/fine", Reply::json({{"fine", true}}));

    QNetworkReply *stuck = get("/stuck");
    QTRY_COMPARE(m_server->count("GET", "/stuck"), 1);
    // The headers reach the client before it gives up.
    if (headersSent)
        QTRY_VERIFY(stuck->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());
    QVERIFY(!stuck->isFinished());
    // abort() finishes the reply before it returns, so the error can be checked on the next line
    // without spinning the event loop.
    stuck->abort();
    QCOMPARE(stuck->error(), QNetworkReply::OperationCanceledError);
    stuck->deleteLater();

    // The server notices the abort, closes the connection and keeps serving.
    QTRY_COMPARE(m_server->openConnections(), 0);
    // Past the body's due time: its timer has run and found the connection gone.
    QTRY_COMPARE(m_server->pendingTimers(), 0);
    // The aborted connection is gone, so this request needs a new one and shows that the server
    // still accepts it.
    const Fetched fetched = collect(get("/fine"));
    QCOMPARE(fetched.status, 200);
}

void HttpTestServerTest::clientAbortsWhileBodyStreams()
{
    m_server->on("GET", "/big", Reply::bytes(200, QByteArray(8 * 1024 * 1024, 'z'), "application/octet-stream"));
    m_server->on("GET", "/fine", Reply::empty(204));

    QNetworkReply *reply = get("/big");
    // A small read buffer keeps the client from swallowing the whole body at
    // once, so the abort really lands while the server is still writing.
    reply->setReadBufferSize(64 * 1024);
    // Aborts on the first data to arrive, from inside the reply's own signal. The reply is also
    // the context object, so the connection ends with it.
    connect(reply, &QNetworkReply::readyRead, reply, [reply] { reply->abort(); });
    const Fetched fetched = collect(reply);
    QCOMPARE(fetched.error, QNetworkReply::OperationCanceledError);
    QTRY_COMPARE(m_server->openConnections(), 0);
    QCOMPARE(collect(get("/fine")).status, 204);
}

void HttpTestServerTest::destroyingServerWithOpenConnections()
{
    Reply stall = Reply::empty(204);
    stall.stall = true;
    m_server->on("GET", "/stuck", stall);
    Reply late = Reply::empty(204);
    late.delayMs = 100;
    m_server->on("GET", "/late", late);

    QNetworkReply *stuck = get("/stuck");
    QNetworkReply *pending = get("/late");
    // Both requests must have reached the server before it is destroyed, otherwise there would be
    // neither a stalled reply nor a running timer to test.
    QTRY_COMPARE(m_server->requests().size(), 2);
    // Neither request has been answered, so each still occupies a connection of its own.
    QCOMPARE(m_server->openConnections(), 2);
    // Only the delayed reply sets a timer; a stalled one waits for nothing.
    QCOMPARE(m_server->pendingTimers(), 1);
    // Set after the late answer's timer with the same delay, so it fires after it would have.
    QTimer lateDue;
    lateDue.setSingleShot(true);
    lateDue.setTimerType(Qt::PreciseTimer);
    QSignalSpy due(&lateDue, &QTimer::timeout);
    lateDue.start(late.delayMs);
    // Destroys the server with one reply stalled and one timer still running.
    m_server.reset();

    // The client sees the connections close; nothing fires into the dead server.
    const Fetched first = collect(stuck);
    const Fetched second = collect(pending);
    QVERIFY(first.finished);
    QVERIFY(second.finished);
    QVERIFY(first.error != QNetworkReply::NoError);
    QVERIFY(second.error != QNetworkReply::NoError);
    // The collect() calls may have spun the event loop past the 100 ms already. The timer fires
    // only once, so waiting for another emission would then fail; the count is checked first.
    QVERIFY(due.count() > 0 || due.wait());
}

void HttpTestServerTest::droppedConnectionGivesClientError()
{
    Reply drop;
    drop.dropConnection = true;
    m_server->on("GET", "/drop", drop);
    m_server->on("GET", "/fine", Reply::empty(204));

    const Fetched fetched = collect(get("/drop"));
    QVERIFY(fetched.finished);
    // The connection closed before a status line was sent, so the default status 200 of the reply
    // never reaches the client.
    QCOMPARE(fetched.status, 0);
    QVERIFY2(fetched.error == QNetworkReply::RemoteHostClosedError
                 || fetched.error == QNetworkReply::UnknownNetworkError,
             qPrintable(QString::number(int(fetched.error))));
    // The client may resend once on a closed connection; every try is logged.
    QVERIFY(m_server->count("GET", "/drop") >= 1);
    QCOMPARE(collect(get("/fine")).status, 204);
}

void HttpTestServerTest::bodyArrivesInTimedPieces()
{
    // Ten bytes in pieces of four give "abcd", "efgh" and "ij", with two pauses of 60 ms between
    // them.
    m_server->on("GET", "/trickle", Reply::bytes(200, "abcdefghij", "application/octet-stream").inPieces(4, 60));

    QNetworkReply *reply = get("/trickle");
    QElapsedTimer clock;
    clock.start();
    QList<QByteArray> reads;
    QList<qint64> times;
    // Takes the data out on every signal, so the chunks are recorded as they arrive and the body
    // returned by collect() stays empty. The captured locals outlive the reply's activity, since
    // collect() waits within this function.
    connect(reply, &QNetworkReply::readyRead, reply, [&] {
        reads.append(reply->readAll());
        times.append(clock.elapsed());
    });
    const Fetched fetched = collect(reply);
    QCOMPARE(fetched.error, QNetworkReply::NoError);
    QCOMPARE(reads.join(), QByteArray("abcdefghij"));
    // Three pieces, two pauses between them: the client sees them apart.
    QVERIFY2(reads.size() >= 3, qPrintable(QString::number(reads.size())));
    // Two pauses add up to 120 ms, and the limit leaves 20 ms for timer inaccuracy. Only the
    // difference between reads counts, so it does not matter that the clock starts after the
    // request.
    QVERIFY2(times.last() - times.first() >= 100, qPrintable(QString::number(times.last() - times.first())));
}

void HttpTestServerTest::cutConnectionDeliversPartOfBody()
{
    // The headers announce 1000 bytes, but the connection closes after 400.
    m_server->on("GET", "/cut", Reply::bytes(200, QByteArray(1000, 'c'), "application/octet-stream").cutAfter(400));
    m_server->on("GET", "/fine", Reply::empty(204));

    QNetworkReply *reply = get("/cut");
    QByteArray received;
    // Collected while it arrives, so the partial body can be checked whatever the reply still
    // holds after its error.
    connect(reply, &QNetworkReply::readyRead, reply, [&] { received.append(reply->readAll()); });
    const Fetched fetched = collect(reply);
    // The status line arrived intact, so a cut transfer still reports 200. Only the error tells it
    // from a complete one.
    QCOMPARE(fetched.status, 200);
    QVERIFY(fetched.error != QNetworkReply::NoError);
    QCOMPARE(received, QByteArray(400, 'c'));
    QTRY_COMPARE(m_server->openConnections(), 0);
    QCOMPARE(collect(get("/fine")).status, 204);
}

void HttpTestServerTest::sixteenRequestsInFlight()
{
    // Later requests answer sooner, so replies cross on the way back.
    m_server->on("GET", "/items/:n", [](const Request &request) {
        const int n = request.param("n").toInt();
        // Item 0 waits 10 + 16 * 5 = 90 ms and item 15 waits 10 + 1 * 5 = 15 ms.
        return Reply::json({{"n", n}}).delayed(10 + (16 - n) * 5);
    });

    QList<QNetworkReply *> replies;
    for (int n = 0; n < 16; ++n) {
        QNetworkRequest request{QUrl(m_server->url(QStringLiteral("/items/%1").arg(n)))};
        // Half of them pipelined, so one connection carries several at once.
        request.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, n % 2 == 0);
        replies.append(m_nam->get(request));
    }
    for (int n = 0; n < 16; ++n) {
        const Fetched fetched = collect(replies[n]);
        QVERIFY(fetched.finished);
        QCOMPARE(fetched.status, 200);
        // Each reply must carry the number of its own request, so an answer sent to the wrong one
        // is noticed. The fallback of -1 matches no item.
        QCOMPARE(bodyJson(fetched.body).value("n", -1), n);
    }
    QCOMPARE(m_server->requests().size(), 16);
    // Later items can overtake earlier ones only across connections, as each connection answers in
    // order.
    QVERIFY(m_server->acceptedConnections() > 1);
}

void HttpTestServerTest::pipelinedRequestsAnsweredInOrder()
{
    // The first answer is slow: the second must still come after it.
    m_server->on("GET", "/one", Reply::bytes(200, "first", "text/plain").delayed(80));
    m_server->on("GET", "/two", Reply::bytes(200, "second", "text/plain"));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
    // Both requests go out in one write, so the server finds the second already waiting while the
    // first is delayed. Only the second asks for the connection to be closed, which must not cut
    // off the first answer.
    socket.write("GET /one HTTP/1.1\r\nHost: x\r\n\r\nGET /two HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    const QByteArray received = readUntil(socket, [](const QByteArray &data) { return data.contains("second"); });
    const qsizetype first = received.indexOf("first");
    const qsizetype second = received.indexOf("second");
    // Both positions must be found and in this order; on failure the whole exchange is printed.
    QVERIFY2(first > 0 && second > first, received.constData());
    QCOMPARE(received.count("HTTP/1.1 200 OK"), 2);
    QVERIFY(received.contains("Connection: close"));
    // "Connection: close" ends the connection after the last answer.
    QVERIFY(waitForDisconnect(socket));
    QCOMPARE(m_server->requests().at(0).connectionId, m_server->requests().at(1).connectionId);
}

void HttpTestServerTest::chunkedRequestBodyIsDecoded()
{
    // Echoes the body, so the decoding shows in the reply as well as in the log.
    m_server->on("PUT", "/upload", [](const Request &request) { return Reply::bytes(200, request.body, "text/plain"); });

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
    // Sent in pieces that split the chunk framing itself.
    const QList<QByteArray> pieces = {"PUT /upload HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWi",
                                      "ki\r\n5;ext=1\r\npedia\r\n0\r", "\n\r\n"};
    // Each piece is read on its own before the next is sent.
    qint64 sent = m_server->bytesReceived();
    for (const QByteArray &piece : pieces) {
        socket.write(piece);
        socket.flush();
        sent += piece.size();
        // Waits until the server has read exactly this much. Without it the pieces could merge on
        // the way and the parser would never see a split.
        QTRY_COMPARE(m_server->bytesReceived(), sent);
    }
    const QByteArray received = readUntil(socket, [](const QByteArray &data) { return data.endsWith("Wikipedia"); });
    QVERIFY2(received.startsWith("HTTP/1.1 200 OK"), received.constData());
    // The body begins straight after the blank line, with no chunk sizes or line breaks left in
    // it.
    QVERIFY(received.endsWith("\r\n\r\nWikipedia"));
    QCOMPARE(m_server->last("PUT", "/upload")->body, QByteArray("Wikipedia"));
}

void HttpTestServerTest::malformedRequestGets400()
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_server->port());
    QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
    // Four words where a request line has a method, a target and a version, followed by the blank
    // line that ends the headers.
    socket.write("THIS IS NOT HTTP\r\n\r\n");
    const QByteArray received = readUntil(socket, [](const QByteArray &data) { return data.contains("BAD_REQUEST"); });
    QVERIFY2(received.startsWith("HTTP/1.1 400 Bad Request"), received.constData());
    // The log takes only requests that could be parsed, so tests that count requests are not
    // disturbed by such input.
    QVERIFY(m_server->requests().isEmpty());
    // The server hangs up after the 400 instead of keeping the connection alive for further
    // requests.
    QVERIFY(waitForDisconnect(socket));
}

void HttpTestServerTest::throwingHandlerGives500()
{
    m_server->on("GET", "/broken", [](const Request &) -> Reply { throw std::runtime_error("fixture is wrong"); });
    // Must be set up before the request, as it applies to a message still to come. It also makes
    // the test fail if the warning does not appear with exactly this text: method, pattern and the
    // exception's message.
    QTest::ignoreMessage(QtWarningMsg, "HttpTestServer: handler for GET /broken threw: fixture is wrong");
    const Fetched fetched = collect(get("/broken"));
    // The exception becomes an ordinary reply, so a broken fixture shows up as a 500 in the client
    // instead of escaping through the event loop.
    QCOMPARE(fetched.status, 500);
    QCOMPARE(bodyJson(fetched.body).value("code", ""), "HANDLER_FAILED");
}

VELMORANTHIX_TEST_GUILESS_MAIN(HttpTestServerTest)

} // namespace http_test_server_test
#include "http_test_server_test.moc"
