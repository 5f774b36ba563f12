/*
 * Checks how failed API calls turn into ApiException values, and how those values lead to user
 * texts and retry decisions. Table-driven checks come in pairs: the slot ending in _data fills the
 * rows, and Qt Test runs the slot of the same name once per row. Failures travel as
 * std::exception_ptr, so a bare error, a wrapped one and a null pointer can go through the same
 * functions. The last check runs a provider inside a scope and shares two globals with it, which
 * have to be set before the scope starts listening.
 */
#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/models/json_utils.h"
#include "core/stacks/qt_http_client.h"
#include "core/state/provider.h"

#include "support/test_main.h"
#include "support/wait.h"

#include <QTest>

#include <stdexcept>

namespace api_exception_test {


namespace {

std::exception_ptr networkWithCause(const QString &cause)
{
    // The cause is an exception_ptr of its own inside the ApiException. Its text is what the
    // offline rows vary, while status and code stay the same.
    return std::make_exception_ptr(ApiException::network(std::make_exception_ptr(NetworkFailure(cause))));
}

// Builds a chain of three: "outermost provider" holds "outer provider", which holds the given
// error. Functions tested with it have to walk down the nested exceptions, as the outer two are
// plain runtime_errors.
std::exception_ptr wrapTwice(const ApiException &error)
{
    try {
        try {
            try {
                throw error;
            } catch (...) {
                // throw_with_nested stores the exception being handled at that moment, so it has
                // to be called inside the catch block. Outside of one there would be nothing to
                // nest.
                std::throw_with_nested(std::runtime_error("outer provider"));
            }
        } catch (...) {
            std::throw_with_nested(std::runtime_error("outermost provider"));
        }
    } catch (...) {
        return std::current_exception();
    }
    // Not reached, because the innermost throw ends in the last catch. It gives the function a
    // return value on every path.
    return nullptr;
}

} // namespace

// Q_OBJECT in a .cpp file needs the .moc include at the end of the file; without it the
// meta-object code for this class is missing when linking.
class ApiExceptionTest final : public QObject {
    Q_OBJECT

private slots:
    void fromResponse_data();
    void fromResponse();
    void fieldErrorsKeepOrderAndTurnValuesIntoText();
    void summaryIsRead();
    void textFormHidesTheBody();
    void fixedInstances();
    void describeError_data();
    void describeError();
    void accountChangedIsNotANetworkError();
    void looksOffline_data();
    void looksOffline();
    void retryDelays_data();
    void retryDelays();
    void scopeRetriesOnlyFailuresWithoutReply();
};

// Code and message are taken from the body when they are non-empty strings, otherwise from
// defaults chosen by status. A known member of the wrong type voids the whole body, so the good
// members beside it are dropped too.
void ApiExceptionTest::fromResponse_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    // True just where the message came from the body, so callers can tell a server's text from a
    // default.
    QTest::addColumn<bool>("hasServerMessage");

    QTest::newRow("server code and message") << 409 << R"({"error":"SWAP_STALE","message":"Der Tausch ist veraltet."})"
                                             << "SWAP_STALE" << "Der Tausch ist veraltet." << true;
    QTest::newRow("empty code and message fall back") << 404 << R"({"error":"","message":""})" << "NOT_FOUND"
                                                      << "Nicht gefunden." << false;
    QTest::newRow("null members fall back") << 403 << R"({"error":null,"message":null})" << "FORBIDDEN"
                                            << "Dafür fehlt die Berechtigung." << false;
    QTest::newRow("400 default") << 400 << "" << "VALIDATION_ERROR" << "Bitte Eingaben prüfen." << false;
    QTest::newRow("401 default") << 401 << "" << "UNAUTHORIZED" << "Bitte erneut anmelden." << false;
    // A body of one blank gives the defaults, like an empty one.
    QTest::newRow("409 default") << 409 << " " << "CONFLICT" << "Konflikt mit dem aktuellen Stand – bitte neu laden." << false;
    QTest::newRow("410 default") << 410 << "" << "LINK_EXPIRED" << "Nicht mehr gültig." << false;
    QTest::newRow("429 default") << 429 << "" << "TOO_MANY_REQUESTS" << "Zu viele Versuche – bitte später erneut versuchen." << false;
    // A status without a text of its own puts its number into the message: 418 gives "Unbekannter
    // Fehler (HTTP 418).".
    QTest::newRow("418 unknown") << 418 << "" << "UNKNOWN" << "Unbekannter Fehler (HTTP 418)." << false;
    QTest::newRow("302 unknown") << 302 << "" << "UNKNOWN" << "Unbekannter Fehler (HTTP 302)." << false;
    // A body that is not JSON must not fail the conversion; the status alone decides then.
    QTest::newRow("503 html page") << 503 << "<html><body>Bad Gateway</body></html>" << "INTERNAL_ERROR"
                                   << "Serverfehler – bitte später erneut versuchen." << false;
    // Valid JSON, but not an object at the top, so the "error" inside the array is not looked up.
    QTest::newRow("array body") << 400 << R"([{"error":"X"}])" << "VALIDATION_ERROR" << "Bitte Eingaben prüfen." << false;
    // Code and message fall back separately: the code is the default for 400, the message is still
    // the server's.
    QTest::newRow("message only") << 400 << R"({"message":"Name fehlt."})" << "VALIDATION_ERROR" << "Name fehlt." << true;
    // "X" and "M" are usable strings, yet the array in fieldErrors voids the body and both
    // defaults appear.
    QTest::newRow("fieldErrors not an object") << 400 << R"({"error":"X","message":"M","fieldErrors":[1]})"
                                               << "VALIDATION_ERROR" << "Bitte Eingaben prüfen." << false;
    QTest::newRow("summary not an object") << 400 << R"({"error":"X","message":"M","summary":"3"})"
                                           << "VALIDATION_ERROR" << "Bitte Eingaben prüfen." << false;
    // These bodies once turned into a type failure instead of an ApiException.
    QTest::newRow("error of wrong type") << 401 << R"({"error":42,"message":"M"})" << "UNAUTHORIZED"
                                         << "Bitte erneut anmelden." << false;
    QTest::newRow("message of wrong type") << 404 << R"({"error":"E","message":{"de":"x"}})" << "NOT_FOUND"
                                           << "Nicht gefunden." << false;
    QTest::newRow("status of wrong type") << 500 << R"({"status":"500","error":"E","message":"M"})" << "INTERNAL_ERROR"
                                          << "Serverfehler – bitte später erneut versuchen." << false;
    // The type check reaches into the summary: the count "2" is a string, so the error and message
    // beside it are dropped as well.
    QTest::newRow("summary count of wrong type") << 400 << R"({"error":"E","message":"M","summary":{"violations":"2"}})"
                                                 << "VALIDATION_ERROR" << "Bitte Eingaben prüfen." << false;
}

void ApiExceptionTest::fromResponse()
{
    QFETCH(int, status);
    QFETCH(QString, body);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(bool, hasServerMessage);

    const ApiException error = ApiException::fromResponse(status, body);
    QCOMPARE(error.statusCode(), status);
    QCOMPARE(error.code(), code);
    QCOMPARE(error.message(), message);
    QCOMPARE(error.hasServerMessage(), hasServerMessage);
    // The body is kept as received, even if it could not be used. An empty body is an empty string
    // here, not a missing value.
    QCOMPARE(error.body(), std::optional<QString>(body));
    QVERIFY(!error.cause());
}

// zeta stands before alpha in the reply and in the expected list, so the order is the server's and
// not alphabetical. The number 5 becomes the text "5", and a field that was not named gives
// nullopt.
void ApiExceptionTest::fieldErrorsKeepOrderAndTurnValuesIntoText()
{
    const ApiException error = ApiException::fromResponse(
        400, R"({"error":"VALIDATION_ERROR","message":"Bitte prüfen.","fieldErrors":{"zeta":"Fehlt.","alpha":5,"phone":"Ungültig."}})");
    const FieldErrors expected{{"zeta", "Fehlt."}, {"alpha", "5"}, {"phone", "Ungültig."}};
    QCOMPARE(error.fieldErrors(), expected);
    QCOMPARE(error.fieldError("phone"), std::optional<QString>("Ungültig."));
    QCOMPARE(error.fieldError("email"), std::nullopt);
}

void ApiExceptionTest::summaryIsRead()
{
    const ApiException error = ApiException::fromResponse(
        409, R"({"error":"VIOLATIONS_REQUIRE_ACK","message":"Bitte bestätigen.","summary":{"violations":2,"warnings":1,"unclear":0,"infos":3}})");
    QVERIFY(error.requiresViolationAck());
    // Has to pass before the counts are read, since dereferencing an empty optional is undefined.
    // QVERIFY leaves the slot when it fails.
    QVERIFY(error.summary().has_value());
    QCOMPARE(error.summary()->violations, 2);
    QCOMPARE(error.summary()->warnings, 1);
    QCOMPARE(error.summary()->infos, 3);
    // A reply without a summary gives no value, which differs from a summary whose counts are
    // zero.
    QVERIFY(!ApiException::fromResponse(409, R"({"error":"X"})").summary().has_value());
}

// The text form holds status, code and message. The echoed input in the body stays out of it, and
// also out of what(), which returns the same text as UTF-8.
void ApiExceptionTest::textFormHidesTheBody()
{
    const ApiException error = ApiException::fromResponse(400, R"({"error":"BAD","message":"Falsch.","echo":"password=geheim"})");
    QCOMPARE(error.toString(), QStringLiteral("ApiException(400 BAD: Falsch.)"));
    QCOMPARE(QString::fromUtf8(error.what()), error.toString());
}

// Failures without a usable reply have fixed codes and texts. Network and timeout failures count
// as network errors; an invalid response does not, since a server did answer, and it keeps that
// status and body.
void ApiExceptionTest::fixedInstances()
{
    const ApiException network = ApiException::network(std::make_exception_ptr(NetworkFailure("Connection refused")));
    QCOMPARE(network.statusCode(), 0);
    QCOMPARE(network.code(), QStringLiteral("NETWORK_ERROR"));
    QCOMPARE(network.message(), QStringLiteral("Server nicht erreichbar. Bitte Netzwerkverbindung und Server-Adresse prüfen."));
    QCOMPARE(network.causeText(), QStringLiteral("Connection refused"));
    QVERIFY(network.isNetworkError());

    const ApiException timeout = ApiException::timeout(std::make_exception_ptr(TimeoutFailure(std::chrono::milliseconds(20000))));
    QCOMPARE(timeout.code(), QStringLiteral("TIMEOUT"));
    QCOMPARE(timeout.message(), QStringLiteral("Zeitüberschreitung – der Server antwortet nicht."));
    QVERIFY(timeout.isNetworkError());

    const ApiException invalid = ApiException::invalidResponse(200, "ok");
    QCOMPARE(invalid.statusCode(), 200);
    QCOMPARE(invalid.code(), QStringLiteral("INVALID_RESPONSE"));
    QCOMPARE(invalid.message(), QStringLiteral("Unerwartete Antwort vom Server."));
    QCOMPARE(invalid.body(), std::optional<QString>("ok"));
    QVERIFY(!invalid.isNetworkError());

    QVERIFY(ApiException::fromResponse(429, "").isTooManyRequests());
    // The code is enough by itself: the status here is 400, not 429.
    QVERIFY(ApiException(400, "TOO_MANY_REQUESTS", "x").isTooManyRequests());
}

void ApiExceptionTest::describeError_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("text");

    const ApiException gone = ApiException::fromResponse(410, "");
    QTest::newRow("api exception") << std::make_exception_ptr(gone) << "Nicht mehr gültig.";
    QTest::newRow("wrapped twice") << wrapTwice(ApiException::fromResponse(404, R"({"message":"Plan fehlt."})"))
                                   << "Plan fehlt.";
    QTest::newRow("format error") << std::make_exception_ptr(ModelError::formatError("JSON-Objekt erwartet, erhalten: null"))
                                  << "Unerwartete Antwort vom Server.";
    // Unlike the format error above, a type error gets the general text, not the one about an
    // unexpected response.
    QTest::newRow("type error") << std::make_exception_ptr(ModelError::typeError("Text", Json(5)))
                                << "Ein unerwarteter Fehler ist aufgetreten.";
    // Takes the exception from the real parser. If parsing succeeded, the null pointer would lead
    // to the general text, as in the last row, and the row using it would fail.
    const std::exception_ptr syntax = [] {
        try {
            const Json parsed = Json::parse("{nope");
            Q_UNUSED(parsed);
        } catch (...) {
            return std::current_exception();
        }
        return std::exception_ptr();
    }();
    QTest::newRow("json syntax") << syntax << "Unerwartete Antwort vom Server.";
    // A bare TimeoutFailure, outside any ApiException, gets the same text as
    // ApiException::timeout.
    QTest::newRow("wait timed out") << std::make_exception_ptr(TimeoutFailure(std::chrono::milliseconds(5)))
                                    << "Zeitüberschreitung – der Server antwortet nicht.";
    QTest::newRow("written for the user") << std::make_exception_ptr(UserFacingError("Der Plan ist noch nicht geladen."))
                                          << "Der Plan ist noch nicht geladen.";
    QTest::newRow("anything else") << std::make_exception_ptr(std::logic_error("boom"))
                                   << "Ein unerwarteter Fehler ist aufgetreten.";
    QTest::newRow("none") << std::exception_ptr() << "Ein unerwarteter Fehler ist aufgetreten.";
}

void ApiExceptionTest::describeError()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, text);
    // The leading :: is needed because the slot of the same name hides the free function inside
    // this class.
    QCOMPARE(::describeError(error), text);
}

// Status 0 is shared with network failures, so the status alone cannot tell the two apart. An
// account change must be found through wrappers and must not be retried.
void ApiExceptionTest::accountChangedIsNotANetworkError()
{
    const ApiException changed = ApiException::accountChanged();
    QCOMPARE(changed.statusCode(), 0);
    QCOMPARE(changed.message(), QStringLiteral("Das Konto wurde gewechselt – bitte neu laden."));
    QVERIFY(!changed.isNetworkError());
    QVERIFY(isAccountChanged(std::make_exception_ptr(changed)));
    QVERIFY(isAccountChanged(wrapTwice(changed)));
    QVERIFY(!isAccountChanged(std::make_exception_ptr(ApiException::fromResponse(409, ""))));
    QVERIFY(!apiRetryPolicy(std::make_exception_ptr(changed)));
}

// The answer depends on the text of the cause, and only for network failures. Upper and lower case
// matter, as the "lower case" row shows.
void ApiExceptionTest::looksOffline_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<bool>("offline");

    QTest::newRow("none") << std::exception_ptr() << false;
    QTest::newRow("unreachable") << networkWithCause("Network is unreachable: connect failed") << true;
    QTest::newRow("down") << networkWithCause("Network is down") << true;
    QTest::newRow("errno 101") << networkWithCause("OS Error: connect, errno = 101") << true;
    // 1010 begins with 101, which does count as offline, so the number has to be compared as a
    // whole.
    QTest::newRow("errno 1010") << networkWithCause("OS Error: x, errno = 1010") << false;
    QTest::newRow("errno 7") << networkWithCause("Failed host lookup (errno = 7)") << true;
    QTest::newRow("errno 10051") << networkWithCause("errno = 10051") << true;
    QTest::newRow("lower case") << networkWithCause("network is unreachable") << false;
    QTest::newRow("refused") << networkWithCause("Connection refused (ConnectionRefusedError)") << false;
    // networkFailureText builds the cause from a number and a text. The rows with 99 and 8 count
    // as offline, the one with 3 does not.
    QTest::newRow("qt unreachable") << networkWithCause(networkFailureText(99, "Network unreachable")) << true;
    QTest::newRow("qt session failed") << networkWithCause(networkFailureText(8, "Session failed")) << true;
    QTest::newRow("qt host not found") << networkWithCause(networkFailureText(3, "Host x not found")) << false;
    // The cause alone would match, as in the "unreachable" row, but a timeout is not taken for
    // being offline.
    QTest::newRow("timeout") << std::make_exception_ptr(ApiException::timeout(
        std::make_exception_ptr(NetworkFailure("Network is unreachable")))) << false;
    QTest::newRow("wrapped") << wrapTwice(ApiException::network(std::make_exception_ptr(NetworkFailure("Network is down"))))
                             << true;
}

void ApiExceptionTest::looksOffline()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(bool, offline);
    QCOMPARE(::looksOffline(error), offline);
}

// retryCount is the number of retries already made. A network failure waits 1000 ms at count 0 and
// 2000 ms at count 1, and gets no delay at count 2, which makes three attempts in all.
void ApiExceptionTest::retryDelays_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<int>("retryCount");
    QTest::addColumn<int>("delayMs"); // -1: no retry

    const auto network = networkWithCause("Connection refused");
    // The null cause shows that the decision rests on the kind of failure, not on its cause.
    const auto timeout = std::make_exception_ptr(ApiException::timeout(nullptr));
    QTest::newRow("network first") << network << 0 << 1000;
    QTest::newRow("network second") << network << 1 << 2000;
    QTest::newRow("network third") << network << 2 << -1;
    QTest::newRow("timeout first") << timeout << 0 << 1000;
    QTest::newRow("wrapped network") << wrapTwice(ApiException::network(nullptr)) << 0 << 1000;
    QTest::newRow("server error") << std::make_exception_ptr(ApiException::fromResponse(503, "")) << 0 << -1;
    QTest::newRow("invalid response") << std::make_exception_ptr(ApiException::invalidResponse(200, "ok")) << 0 << -1;
    QTest::newRow("account changed") << std::make_exception_ptr(ApiException::accountChanged()) << 0 << -1;
    // The cause is a NetworkFailure here too, but a failed certificate check is not retried.
    QTest::newRow("certificate not verified")
        << std::make_exception_ptr(ApiException::insecureConnection(std::make_exception_ptr(NetworkFailure("SSL handshake failed"))))
        << 0 << -1;
    QTest::newRow("plain http elsewhere")
        << std::make_exception_ptr(ApiException(0, QStringLiteral("INSECURE_SERVER"), QStringLiteral("https"))) << 0 << -1;
    QTest::newRow("other failure") << std::make_exception_ptr(std::runtime_error("x")) << 0 << -1;
}

void ApiExceptionTest::retryDelays()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(int, retryCount);
    QFETCH(int, delayMs);
    const auto delay = apiRetryDelay(retryCount, error);
    QCOMPARE(delay.has_value(), delayMs >= 0);
    if (delay)
        QCOMPARE(int(delay->count()), delayMs);
    // apiRetryPolicy knows no retry count, so the two can be compared at count 0 only. At count 2
    // a network failure has no delay left, although the policy still says yes.
    if (retryCount == 0)
        QCOMPARE(apiRetryPolicy(error), delayMs >= 0);
}

namespace {
// Shared between the provider below and the test that drives it, as the provider's lambda captures
// nothing.
int gRetryAttempts = 0;
std::exception_ptr gRetryFailure;

// Counts each run and then fails with gRetryFailure, which must not be null, because rethrowing a
// null exception_ptr is undefined.
const FutureProvider<int> retryProbeProvider(QStringLiteral("retryProbe"), [](Ref) -> QCoro::Task<int> {
    ++gRetryAttempts;
    std::rethrow_exception(gRetryFailure);
    // Not reached, but it makes the lambda a coroutine, so the exception ends up in the Task
    // instead of leaving the call directly.
    co_return 0;
});
} // namespace

// The attempts include the first run: a refused connection runs once and then once per delay, 1 +
// 2 = 3. The other two failures end after one run.
void ApiExceptionTest::scopeRetriesOnlyFailuresWithoutReply()
{
    const struct {
        std::exception_ptr failure;
        int attempts;
    } cases[] = {
        {networkWithCause("Connection refused"), 3},
        {std::make_exception_ptr(ApiException::accountChanged()), 1},
        {std::make_exception_ptr(ApiException::fromResponse(500, "")), 1},
    };
    for (const auto &entry : cases) {
        // A fresh scope for each case keeps the state of the previous failure out of the next one.
        ProviderScope scope;
        scope.setRetryPolicy(apiRetryPolicy);
        scope.setRetryDelays({std::chrono::milliseconds(5), std::chrono::milliseconds(10)});
        // Both globals are set before listen, since that may already run the provider.
        gRetryAttempts = 0;
        gRetryFailure = entry.failure;
        auto subscription = scope.listen(retryProbeProvider, [](const AsyncValue<int> &) {});
        // The wait ends at the first poll that sees an error, so the expected 3 relies on the
        // scope reporting none while retries are still to come.
        QVERIFY(testing_support::waitUntil([&] { return scope.read(retryProbeProvider).hasError(); }));
        QCOMPARE(gRetryAttempts, entry.attempts);
    }
}

VELMORANTHIX_TEST_GUILESS_MAIN(ApiExceptionTest)

} // namespace api_exception_test
#include "api_exception_test.moc"
