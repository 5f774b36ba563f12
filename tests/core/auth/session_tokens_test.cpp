/*
 * Exercises the token holder together with ApiClient, AuthRepository and a local HTTP server:
 * renewal ahead of expiry, renewal after a 401, and the end of a session. A typical test scripts
 * the refresh and data routes, builds a holder with holder() and a client with clientFor(), sends
 * requests, then compares request counts, bearer headers, the token store and two callback
 * counters. The holder reads its time from m_now, so expiry depends on the seconds given to
 * tokensExpiringIn() and not on the real clock. Reply delays keep a request or renewal open while
 * a test does something else.
 */
#include "core/auth/auth_repository.h"
#include "core/auth/session_tokens.h"

#include "core/api/task_runner.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/wait.h"

#include "core/api/http_client.h"
#include <QFloat16> // QCOMPARE of a Json value looks at the qfloat16 overload
#include <QTest>
#include <QTimeZone>

#include <stdexcept>

namespace session_tokens_test {

using task_runner::run;
using task_runner::start;
using task_runner::waitDone;
using Reply = HttpTestServer::Reply;

namespace {

// Fixed reference time for token expiries and the holder's clock, so a margin of one second can be
// tested without waiting.
const QDateTime kNow = QDateTime(QDate(2026, 3, 2), QTime(8, 0), QTimeZone::utc());

// Zero or negative seconds give an access token that has already expired at kNow. The refresh
// expiry is set to 30 days even when no refresh token is passed.
StoredTokens tokensExpiringIn(const QString &access, qint64 seconds, std::optional<QString> refresh = QStringLiteral("R1"))
{
    return StoredTokens{access, kNow.addSecs(seconds), std::move(refresh), kNow.addDays(30)};
}

// Body of a successful sign-in or renewal. The new access token lasts 3600 s from kNow, far
// outside the 120 s renewal margin, so it does not trigger another renewal by itself.
Json authAnswer(const QString &access, const QString &refresh)
{
    return Json{{"accessToken", toStd(access)},
                {"tokenType", "Bearer"},
                {"expiresAt", toStd(timestampToJson(kNow.addSecs(3600)))},
                {"refreshToken", toStd(refresh)},
                {"refreshExpiresAt", nullptr},
                {"user", Json{{"id", 7}, {"email", "a@b.at"}, {"firstName", "Anna"}, {"lastName", "Berger"},
                              {"displayName", "Anna Berger"}, {"createdAt", "2025-01-01T00:00:00Z"}}}};
}

QByteArray bearerOf(const HttpTestServer::Request &request)
{
    return request.header("Authorization");
}

// Stands in for a keyring that refuses every operation.
class FailingTokenStore final : public TokenStore {
public:
    QCoro::Task<std::optional<StoredTokens>> read() override
    {
        throw std::runtime_error("keyring locked");
        // Unreachable, but the co_return makes this function a coroutine. The exception is
        // therefore kept in the task and rethrown to whoever awaits it, as with a store that fails
        // while working.
        co_return std::nullopt;
    }
    QCoro::Task<void> write(StoredTokens) override
    {
        throw std::runtime_error("keyring locked");
        co_return;
    }
    QCoro::Task<void> clear() override
    {
        throw std::runtime_error("keyring locked");
        co_return;
    }
};

} // namespace

// Qt Test runs init() and cleanup() around each test function and again around each data row, so
// every row starts with a new server and zeroed counters. A slot ending in _data supplies the rows
// for the test of the same name.
class SessionTokensTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void storedTokensJson();
    void margins_data();
    void margins();

    void renewsAheadOfExpiry_data();
    void renewsAheadOfExpiry();
    void fiveRequestsShareOneRenewal();
    void failedRenewalKeepsAValidToken();
    void failedRenewalFailsAnExpiredToken();
    void refusedRenewalEndsTheSession();
    void signInDuringRenewalWins();

    void unauthorizedRenewsOnceAndResends();
    void twoUnauthorizedShareOneRenewal();
    void invalidCredentialsIsNotRenewed();
    void finalUnauthorizedIsReported();
    void unauthenticatedRequestIsNotRenewed();
    void replacedTokenIsResentWithoutRenewal();
    void noRefreshTokenEndsTheSessionOnUnauthorized();
    void uploadRenewsOnlyAnExpiredToken_data();
    void uploadRenewsOnlyAnExpiredToken();
    void gateIsAskedAgainBeforeTheResend_data();
    void gateIsAskedAgainBeforeTheResend();

    void failingStoreKeepsTheSignIn();
    void restoreAndEndForLogout();
    void detachedHolderHasNoTokens();
    void accountSessionsKeepOneHolderPerAccount();

private:
    // A holder whose renewal goes to the test server's "/auth/refresh".
    std::shared_ptr<SessionTokens> holder(std::optional<StoredTokens> tokens, std::shared_ptr<TokenStore> store = {})
    {
        // This client has no authenticator, so a renewal is sent without a bearer header and
        // cannot itself wait for a renewal.
        auto refreshClient = std::make_shared<ApiClient>(m_server->url("/api"), m_http);
        auto refresher = [refreshClient](QString refreshToken) -> QCoro::Task<AuthResponse> {
            return AuthRepository(refreshClient).refresh(std::move(refreshToken));
        };
        // m_store is set only when the holder gets the default store. A test that passes its own
        // store must not look at m_store, which init() left null.
        if (!store)
            store = m_store = std::make_shared<InMemoryTokenStore>(tokens);
        // The clock and the expiry callback capture this, so a holder must not be used after the
        // test object is gone. The same tokens seed both the memory and the default store, which
        // therefore start out equal.
        return std::make_shared<SessionTokens>(store, refresher, [this] { return m_now; },
                                               [this] { ++m_expiredCalls; }, tokens);
    }
    // Builds a client that takes its bearer token from the given holder. An empty gate leaves
    // sending unrestricted, and m_unauthorizedCalls counts the 401 answers that the client reports
    // as final.
    std::shared_ptr<ApiClient> clientFor(std::shared_ptr<SessionTokens> tokens, ApiClient::SendGate gate = {})
    {
        ApiClient::Options options;
        options.authenticator = std::move(tokens);
        options.canSend = std::move(gate);
        options.onUnauthorized = [this] { ++m_unauthorizedCalls; };
        return std::make_shared<ApiClient>(m_server->url("/api"), m_http, std::move(options));
    }
    // GET /api/data answers 200 to the token "good", 401 to any other.
    void routeDataAcceptingOnly(const QByteArray &good, int delayMs = 0)
    {
        // The reply is chosen when the request arrives and only its delivery is delayed, so the
        // answer depends on the token that was sent, even if the holder changes in the meantime.
        m_server->on("GET", "/api/data", [good, delayMs](const HttpTestServer::Request &request) {
            Reply reply = request.header("Authorization") == "Bearer " + good
                ? Reply::json(Json{{"ok", true}})
                : Reply::json(401, Json{{"error", "TOKEN_EXPIRED"}, {"message", "Abgelaufen."}});
            return reply.delayed(delayMs);
        });
    }

    std::unique_ptr<HttpTestServer> m_server;
    std::shared_ptr<HttpClient> m_http;
    // The store made by the latest holder() call that was given none; tests read it to see what
    // was persisted.
    std::shared_ptr<InMemoryTokenStore> m_store;
    QDateTime m_now = kNow;
    // Counts how often the holder reported the end of its session, as opposed to
    // m_unauthorizedCalls, which the client raises.
    int m_expiredCalls = 0;
    int m_unauthorizedCalls = 0;
};

void SessionTokensTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_http = makeHttpClient();
    m_store.reset();
    m_now = kNow;
    m_expiredCalls = 0;
    m_unauthorizedCalls = 0;
}

void SessionTokensTest::cleanup()
{
    m_http.reset();
    m_server.reset();
}

void SessionTokensTest::storedTokensJson()
{
    const StoredTokens full = tokensExpiringIn("A", 60);
    const Json json = full.toJson();
    QCOMPARE(json.size(), std::size_t(4));
    // Pins the order in which keys are written. Sorted keys would put accessExpiresAt first and
    // refreshToken last, so the checks on the first and fourth key would fail.
    QCOMPARE(json.begin().key(), std::string("accessToken"));
    QCOMPARE(json["accessExpiresAt"], Json(toStd(timestampToJson(kNow.addSecs(60)))));
    QCOMPARE(json["refreshToken"], Json("R1"));
    QCOMPARE(std::next(json.begin(), 3).key(), std::string("refreshExpiresAt"));
    QCOMPARE(StoredTokens::fromJson(json), full);

    // An explicit null and a missing key both read as an empty optional: accessExpiresAt is null
    // here and the two refresh keys are absent.
    const StoredTokens bare = StoredTokens::fromJson(Json{{"accessToken", "B"}, {"accessExpiresAt", nullptr}});
    QCOMPARE(bare.accessToken, QStringLiteral("B"));
    QVERIFY(!bare.accessExpiresAt && !bare.refreshToken && !bare.refreshExpiresAt);
    // The access token is the one required key; a refresh token alone is rejected with ModelError.
    QVERIFY_THROWS_EXCEPTION(ModelError, (void)StoredTokens::fromJson(Json{{"refreshToken", "R"}}));
}

void SessionTokensTest::margins_data()
{
    QTest::addColumn<StoredTokens>("tokens");
    QTest::addColumn<bool>("canRefresh");
    QTest::addColumn<bool>("expired");
    QTest::addColumn<bool>("within");

    // The default margin is 120 s and includes its limit: 119 and 120 count as close to expiry,
    // 121 does not.
    QTest::newRow("119 s") << tokensExpiringIn("A", 119) << true << false << true;
    QTest::newRow("120 s") << tokensExpiringIn("A", 120) << true << false << true;
    QTest::newRow("121 s") << tokensExpiringIn("A", 121) << true << false << false;
    // Expiry is inclusive too: a token whose expiry equals the current time is already expired.
    QTest::newRow("now") << tokensExpiringIn("A", 0) << true << true << true;
    // Without a known expiry the token counts as neither expired nor close to it, so the clock
    // alone does not cause a renewal.
    QTest::newRow("no expiry") << StoredTokens{"A", std::nullopt, QStringLiteral("R"), std::nullopt} << true << false << false;
    // An empty refresh token is treated like a missing one, although the optional holds a value.
    QTest::newRow("empty refresh") << tokensExpiringIn("A", 10, QString()) << false << false << true;
    QTest::newRow("no refresh") << tokensExpiringIn("A", 10, std::nullopt) << false << false << true;
}

void SessionTokensTest::margins()
{
    QFETCH(StoredTokens, tokens);
    QFETCH(bool, canRefresh);
    QFETCH(bool, expired);
    QFETCH(bool, within);
    QCOMPARE(tokens.canRefresh(), canRefresh);
    QCOMPARE(tokens.isAccessExpired(kNow), expired);
    QCOMPARE(tokens.accessExpiresWithin(kNow), within);
}

void SessionTokensTest::renewsAheadOfExpiry_data()
{
    QTest::addColumn<qint64>("expiresIn");
    QTest::addColumn<bool>("renews");
    // One second either side of the 120 s margin. Both tokens are still valid, so the first row
    // shows renewal happening before expiry.
    QTest::newRow("119 s renews") << qint64(119) << true;
    QTest::newRow("121 s does not") << qint64(121) << false;
}

void SessionTokensTest::renewsAheadOfExpiry()
{
    QFETCH(qint64, expiresIn);
    QFETCH(bool, renews);
    m_server->on("POST", "/api/auth/refresh", Reply::json(authAnswer("NEW", "R2")));
    m_server->on("GET", "/api/data", Reply::json(Json{{"ok", true}}));
    const auto tokens = holder(tokensExpiringIn("OLD", expiresIn));
    QVERIFY(run(clientFor(tokens)->get("/data")).ok());

    QCOMPARE(m_server->count("POST", "/api/auth/refresh"), renews ? 1 : 0);
    // When a renewal is due, the request waits for it and goes out with the new token, not with
    // the one it started with.
    QCOMPARE(bearerOf(*m_server->last("GET", "/api/data")), renews ? QByteArray("Bearer NEW") : QByteArray("Bearer OLD"));
    if (renews) {
        const auto refresh = *m_server->last("POST", "/api/auth/refresh");
        // The refresh token travels in the body alone. The renewal has to work with an expired
        // access token, so none is attached.
        QVERIFY(!refresh.hasHeader("Authorization"));
        QCOMPARE(refresh.json(), (Json{{"refreshToken", "R1"}}));
        QCOMPARE(m_store->tokens()->accessToken, QStringLiteral("NEW"));
        // The refresh token rotates: R2 must replace R1 in the store, or a later restore would
        // bring back the old one.
        QCOMPARE(m_store->tokens()->refreshToken, std::optional<QString>("R2"));
    }
}

void SessionTokensTest::fiveRequestsShareOneRenewal()
{
    // The 60 ms delay keeps the renewal open long enough for all five requests to find it running
    // and join it.
    m_server->on("POST", "/api/auth/refresh", Reply::json(authAnswer("NEW", "R2")).delayed(60));
    m_server->on("GET", "/api/data", Reply::json(Json{{"ok", true}}));
    // 30 s left is inside the margin, so each of the five requests would ask for a renewal of its
    // own if they did not share one.
    const auto api = clientFor(holder(tokensExpiringIn("OLD", 30)));
    QList<std::shared_ptr<task_runner::Outcome<Json>>> outcomes;
    for (int i = 0; i < 5; ++i)
        outcomes << start(api->get("/data"));
    for (const auto &outcome : outcomes) {
        QVERIFY(waitDone(outcome));
        QVERIFY(outcome->ok());
    }
    // One renewal serves five requests. With rotating refresh tokens, a second renewal would
    // present R1 after it had been exchanged.
    QCOMPARE(m_server->count("POST", "/api/auth/refresh"), 1);
    QCOMPARE(m_server->count("GET", "/api/data"), 5);
    for (const auto &request : m_server->requests())
        if (request.path == QLatin1String("/api/data"))
            QCOMPARE(bearerOf(request), QByteArray("Bearer NEW"));
}

void SessionTokensTest::failedRenewalKeepsAValidToken()
{
    Reply dropped;
    // A dropped connection is a transport failure, not a refusal by the server, so it says nothing
    // about whether the refresh token is still good.
    dropped.dropConnection = true;
    m_server->on("POST", "/api/auth/refresh", dropped);
    m_server->on("GET", "/api/data", Reply::json(Json{{"ok", true}}));
    // 60 s is inside the margin, so a renewal is tried, but the token is still valid. When the
    // renewal fails, the request goes out with OLD and the session continues.
    const auto tokens = holder(tokensExpiringIn("OLD", 60));
    QVERIFY(run(clientFor(tokens)->get("/data")).ok());
    QCOMPARE(bearerOf(*m_server->last("GET", "/api/data")), QByteArray("Bearer OLD"));
    QVERIFY(tokens->hasTokens());
    QCOMPARE(m_expiredCalls, 0);
}

void SessionTokensTest::failedRenewalFailsAnExpiredToken()
{
    Reply dropped;
    dropped.dropConnection = true;
    m_server->on("POST", "/api/auth/refresh", dropped);
    m_server->on("GET", "/api/data", Reply::json(Json{{"ok", true}}));
    // Expired 5 s ago, so there is no usable token to fall back on. The renewal's network error
    // becomes the request's own error and the data route is never called.
    const auto tokens = holder(tokensExpiringIn("OLD", -5));
    const auto outcome = run(clientFor(tokens)->get("/data"));
    QCOMPARE(outcome.errorCode(), QStringLiteral("NETWORK_ERROR"));
    QCOMPARE(m_server->count("GET", "/api/data"), 0);
    QVERIFY(tokens->hasTokens()); // the session lives on for the next try
}

void SessionTokensTest::refusedRenewalEndsTheSession()
{
    // Here the server answers and rejects the refresh token. Unlike a dropped connection this is
    // final: memory and store are emptied and the expiry callback runs once.
    m_server->on("POST", "/api/auth/refresh", Reply::json(401, Json{{"error", "INVALID_REFRESH_TOKEN"}}));
    m_server->on("GET", "/api/data", Reply::json(Json{{"ok", true}}));
    // The access token still has 10 s left, but a refused renewal ends the session anyway and the
    // request is not sent with OLD.
    const auto tokens = holder(tokensExpiringIn("OLD", 10));
    const auto outcome = run(clientFor(tokens)->get("/data"));
    QCOMPARE(outcome.errorCode(), QStringLiteral("INVALID_REFRESH_TOKEN"));
    QVERIFY(!tokens->hasTokens());
    QVERIFY(!m_store->tokens());
    QCOMPARE(m_expiredCalls, 1);
    QCOMPARE(m_server->count("GET", "/api/data"), 0);
}

void SessionTokensTest::signInDuringRenewalWins()
{
    // The delayed answer arrives after the sign-in below, so a holder that stored it without
    // checking would overwrite the newer tokens.
    m_server->on("POST", "/api/auth/refresh", Reply::json(authAnswer("RENEWED", "R2")).delayed(80));
    m_server->on("GET", "/api/data", Reply::json(Json{{"ok", true}}));
    const auto tokens = holder(tokensExpiringIn("OLD", 10));
    auto request = start(clientFor(tokens)->get("/data"));
    // Waits until the renewal has reached the server. Accepting the sign-in earlier would replace
    // OLD before any renewal had begun, and the race would not be tested.
    QTRY_COMPARE(m_server->count("POST", "/api/auth/refresh"), 1);
    QVERIFY(run(tokens->accept(AuthResponse::fromJson(authAnswer("SIGNED-IN", "R9")))).ok());
    QVERIFY(waitDone(request));
    QVERIFY(request->ok());
    QCOMPARE(tokens->tokens()->accessToken, QStringLiteral("SIGNED-IN"));
    QCOMPARE(m_store->tokens()->refreshToken, std::optional<QString>("R9"));
    // The waiting request also uses the signed-in token; RENEWED is dropped from memory, store and
    // header alike.
    QCOMPARE(bearerOf(*m_server->last("GET", "/api/data")), QByteArray("Bearer SIGNED-IN"));
}

void SessionTokensTest::unauthorizedRenewsOnceAndResends()
{
    m_server->on("POST", "/api/auth/refresh", Reply::json(authAnswer("NEW", "R2")));
    routeDataAcceptingOnly("NEW");
    // 3600 s is far outside the margin, so only the 401 can cause the renewal: OLD is refused, the
    // token is renewed, and the second GET carries NEW.
    const auto outcome = run(clientFor(holder(tokensExpiringIn("OLD", 3600)))->get("/data"));
    QVERIFY(outcome.ok());
    QCOMPARE(m_server->count("GET", "/api/data"), 2);
    QCOMPARE(m_server->count("POST", "/api/auth/refresh"), 1);
    // A 401 that is cured by the resend is not reported to the caller's callback.
    QCOMPARE(m_unauthorizedCalls, 0);
}

void SessionTokensTest::twoUnauthorizedShareOneRenewal()
{
    m_server->on("POST", "/api/auth/refresh", Reply::json(authAnswer("NEW", "R2")).delayed(50));
    // With a 20 ms delay both requests are under way with OLD before either refusal arrives.
    routeDataAcceptingOnly("NEW", 20);
    const auto api = clientFor(holder(tokensExpiringIn("OLD", 3600)));
    auto first = start(api->get("/data"));
    auto second = start(api->get("/data"));
    QVERIFY(waitDone(first) && waitDone(second));
    QVERIFY(first->ok());
    QVERIFY(second->ok());
    QCOMPARE(m_server->count("POST", "/api/auth/refresh"), 1);
    // Two refused requests plus two resends make 4, while the renewal between them runs once.
    QCOMPARE(m_server->count("GET", "/api/data"), 4);
}

void SessionTokensTest::invalidCredentialsIsNotRenewed()
{
    m_server->on("POST", "/api/auth/refresh", Reply::json(authAnswer("NEW", "R2")));
    // The status is 401 as for an expired token, but the error code says that the submitted
    // password was wrong. A new token would not change that, so the code decides and not the
    // status alone.
    m_server->on("POST", "/api/me/password",
                 Reply::json(401, Json{{"error", "INVALID_CREDENTIALS"}, {"message", "Passwort falsch."}}));
    const auto outcome = run(clientFor(holder(tokensExpiringIn("OLD", 3600)))->post("/me/password", Json::object()));
    QCOMPARE(outcome.errorCode(), QStringLiteral("INVALID_CREDENTIALS"));
    QCOMPARE(outcome.apiError()->message(), QStringLiteral("Passwort falsch."));
    QCOMPARE(m_server->count("POST", "/api/auth/refresh"), 0);
    QCOMPARE(m_server->count("POST", "/api/me/password"), 1);
    QCOMPARE(m_unauthorizedCalls, 0);
}

void SessionTokensTest::finalUnauthorizedIsReported()
{
    m_server->on("POST", "/api/auth/refresh", Reply::json(authAnswer("NEW", "R2")));
    // No token in this test equals "NEVER", so the resend with NEW is refused as well and the loop
    // has to stop there.
    routeDataAcceptingOnly("NEVER");
    const auto outcome = run(clientFor(holder(tokensExpiringIn("OLD", 3600)))->get("/data"));
    QCOMPARE(outcome.apiError()->statusCode(), 401);
    QCOMPARE(m_server->count("GET", "/api/data"), 2); // never a second resend
    QCOMPARE(m_unauthorizedCalls, 1);
}

void SessionTokensTest::unauthenticatedRequestIsNotRenewed()
{
    m_server->on("POST", "/api/auth/login", Reply::json(401, Json{{"error", "UNAUTHORIZED"}}));
    const auto tokens = holder(tokensExpiringIn("OLD", 3600));
    // The final false makes the request unauthenticated: no bearer header is attached although the
    // holder has a valid token, and its 401 starts neither a renewal nor a report.
    const auto outcome = run(clientFor(tokens)->post("/auth/login", Json::object(), {}, false));
    QCOMPARE(outcome.apiError()->statusCode(), 401);
    QVERIFY(!m_server->last("POST", "/api/auth/login")->hasHeader("Authorization"));
    QCOMPARE(m_server->count("POST", "/api/auth/refresh"), 0);
    QCOMPARE(m_unauthorizedCalls, 0);
}

void SessionTokensTest::replacedTokenIsResentWithoutRenewal()
{
    m_server->on("POST", "/api/auth/refresh", Reply::json(authAnswer("NEW", "R2")));
    // The 60 ms delay holds back the refusal of OLD until the sign-in below has replaced the
    // token.
    routeDataAcceptingOnly("SIGNED-IN", 60);
    const auto tokens = holder(tokensExpiringIn("OLD", 3600));
    auto request = start(clientFor(tokens)->get("/data"));
    // Once the server has counted the request, it is certain that OLD was sent and not the token
    // accepted next.
    QTRY_COMPARE(m_server->count("GET", "/api/data"), 1);
    QVERIFY(run(tokens->accept(AuthResponse::fromJson(authAnswer("SIGNED-IN", "R9")))).ok());
    QVERIFY(waitDone(request));
    QVERIFY(request->ok());
    // The refused token is no longer the holder's current one, so the client resends with the
    // current token. Renewing here would spend R9 for nothing.
    QCOMPARE(m_server->count("POST", "/api/auth/refresh"), 0);
    QCOMPARE(bearerOf(*m_server->last("GET", "/api/data")), QByteArray("Bearer SIGNED-IN"));
}

void SessionTokensTest::noRefreshTokenEndsTheSessionOnUnauthorized()
{
    routeDataAcceptingOnly("NEVER");
    // Without a refresh token a 401 cannot be cured, so the holder ends the session, the server's
    // own error reaches the caller and nothing is resent.
    const auto tokens = holder(tokensExpiringIn("OLD", 3600, std::nullopt));
    const auto outcome = run(clientFor(tokens)->get("/data"));
    QCOMPARE(outcome.apiError()->code(), QStringLiteral("TOKEN_EXPIRED"));
    QVERIFY(!tokens->hasTokens());
    QCOMPARE(m_expiredCalls, 1);
    QCOMPARE(m_unauthorizedCalls, 0); // the holder has reported the end already
    QCOMPARE(m_server->count("GET", "/api/data"), 1);
}

void SessionTokensTest::uploadRenewsOnlyAnExpiredToken_data()
{
    QTest::addColumn<QByteArray>("refusal");
    QTest::addColumn<bool>("renews");
    QTest::newRow("expired token") << QByteArray("TOKEN_EXPIRED") << true;
    // A refused password is the answer itself: renewing would only send it again.
    QTest::newRow("invalid credentials") << QByteArray("INVALID_CREDENTIALS") << false;
}

void SessionTokensTest::uploadRenewsOnlyAnExpiredToken()
{
    QFETCH(QByteArray, refusal);
    QFETCH(bool, renews);
    m_server->on("POST", "/api/auth/refresh", Reply::json(authAnswer("NEW", "R2")));
    m_server->on("POST", "/api/files", [refusal](const HttpTestServer::Request &request) {
        // Only NEW is accepted, so the first upload with OLD is refused with the code of the
        // current row.
        return request.header("Authorization") == "Bearer NEW"
            ? Reply::json(201, Json{{"id", 1}})
            : Reply::json(401, Json{{"error", refusal.toStdString()}, {"message", "Abgelehnt."}});
    });
    QList<double> progress;
    // Uploads take the same renewal path as JSON requests, but the body has to be built again for
    // the resend.
    const auto outcome = run(clientFor(holder(tokensExpiringIn("OLD", 3600)))->postMultipart(
        "/files", "abc", "a.txt", [&progress](double fraction) { progress << fraction; }));
    QCOMPARE(m_server->count("POST", "/api/auth/refresh"), renews ? 1 : 0);
    QCOMPARE(m_unauthorizedCalls, 0);
    if (renews) {
        QVERIFY(outcome.ok());
        QCOMPARE(m_server->count("POST", "/api/files"), 2);
        QCOMPARE(progress.count(0.0), 2); // progress starts again for the resend
        // The resent upload still has its file part; a body already used up by the first attempt
        // would arrive without it.
        QCOMPARE(m_server->last("POST", "/api/files")->parts.size(), 1);
    } else {
        QCOMPARE(outcome.errorCode(), QString::fromLatin1(refusal));
        QCOMPARE(outcome.apiError()->message(), QStringLiteral("Abgelehnt."));
        QCOMPARE(m_server->count("POST", "/api/files"), 1);
    }
}

void SessionTokensTest::gateIsAskedAgainBeforeTheResend_data()
{
    QTest::addColumn<bool>("upload");
    QTest::newRow("json request") << false;
    QTest::newRow("upload") << true;
}

void SessionTokensTest::gateIsAskedAgainBeforeTheResend()
{
    QFETCH(bool, upload);
    // The account is switched while the refused token is renewed.
    bool sameAccount = true;
    m_server->on("POST", "/api/auth/refresh", [&sameAccount](const HttpTestServer::Request &) {
        // Runs on the server side of the renewal, between the first send and the resend, so the
        // gate answers true the first time and false the second.
        sameAccount = false;
        return Reply::json(authAnswer("NEW", "R2"));
    });
    routeDataAcceptingOnly("NEW");
    m_server->on("POST", "/api/files", [](const HttpTestServer::Request &request) {
        return request.header("Authorization") == "Bearer NEW" ? Reply::json(201, Json{{"id", 1}})
                                                                : Reply::json(401, Json{{"error", "TOKEN_EXPIRED"}});
    });
    QStringList asked;
    const auto api = clientFor(holder(tokensExpiringIn("OLD", 3600)),
                               [&](const QString &method, const QString &path) {
                                   // Recording method and path shows that both questions concern
                                   // the same request.
                                   asked << method + u' ' + path;
                                   return sameAccount;
                               });
    const auto outcome = upload ? run(api->postMultipart("/files", "abc", "a.txt")) : run(api->get("/data"));
    // The renewal succeeded, but the resend is stopped by the gate. Otherwise a request begun for
    // one account would go out after the switch to another.
    QCOMPARE(outcome.errorCode(), QStringLiteral("ACCOUNT_CHANGED"));
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.first(), asked.last());
    QCOMPARE(m_server->count("POST", "/api/auth/refresh"), 1);
    // The one counted call is the first send with OLD; the resend never left the client.
    QCOMPARE(m_server->count(upload ? "POST" : "GET", upload ? "/api/files" : "/api/data"), 1);
    QCOMPARE(m_unauthorizedCalls, 0);
}

void SessionTokensTest::failingStoreKeepsTheSignIn()
{
    m_server->on("GET", "/api/data", Reply::json(Json{{"ok", true}}));
    const auto tokens = holder(std::nullopt, std::make_shared<FailingTokenStore>());
    // The store throws on write, yet accept() succeeds because the tokens in memory are enough to
    // carry on working.
    QVERIFY(run(tokens->accept(AuthResponse::fromJson(authAnswer("A", "R")))).ok());
    QVERIFY(tokens->hasTokens());
    QVERIFY(run(clientFor(tokens)->get("/data")).ok());
    QCOMPARE(bearerOf(*m_server->last("GET", "/api/data")), QByteArray("Bearer A"));

    // An unreadable store is treated as an empty one. The result replaces what was in memory, so
    // the tokens from the sign-in above are gone afterwards.
    const auto restored = run(tokens->restore());
    QVERIFY(restored.ok());
    QCOMPARE(*restored.value, std::nullopt);
    QVERIFY(!tokens->hasTokens());
    // Clearing must also succeed when the store throws, so that a locked keyring cannot block
    // signing out.
    QVERIFY(run(tokens->clear()).ok());
}

void SessionTokensTest::restoreAndEndForLogout()
{
    const auto tokens = holder(std::nullopt);
    // Writes straight to the store, behind the holder's back, so the holder knows nothing of the
    // tokens until restore() reads them.
    QVERIFY(run(m_store->write(tokensExpiringIn("A", 600))).ok());
    QVERIFY(!tokens->hasTokens());
    const auto restored = run(tokens->restore());
    QCOMPARE((*restored.value)->accessToken, QStringLiteral("A"));
    QVERIFY(tokens->hasTokens());

    // Returns the refresh token R1 and forgets the tokens in memory in one step, so the caller
    // still has R1 once the holder is empty.
    const auto refresh = run(tokens->endForLogout());
    QCOMPARE(*refresh.value, std::optional<QString>("R1"));
    QVERIFY(!tokens->hasTokens());
    QVERIFY(m_store->tokens().has_value()); // the store is left alone

    // The store was left alone, so a second restore() brings the session back. clear() then
    // empties the store as well.
    QVERIFY(run(tokens->restore()).ok());
    QVERIFY(run(tokens->clear()).ok());
    QVERIFY(!m_store->tokens());
}

void SessionTokensTest::detachedHolderHasNoTokens()
{
    m_server->on("GET", "/api/data", Reply::json(Json{{"ok", true}}));
    const auto tokens = SessionTokens::detached();
    QVERIFY(!tokens->hasTokens());
    // Without a token the request is refused here, never sent bare.
    const auto refused = run(clientFor(tokens)->get("/data")).apiError();
    QVERIFY(refused);
    QCOMPARE(refused->statusCode(), 401);
    QCOMPARE(m_server->count("GET", "/api/data"), 0);
    // Even when asked directly, a holder without tokens has nothing to renew and answers with an
    // empty value, not an error.
    QCOMPARE(*run(tokens->renewAfterUnauthorized("x")).value, std::nullopt);
}

void SessionTokensTest::accountSessionsKeepOneHolderPerAccount()
{
    QStringList made;
    // Records each time a holder is made, so the list at the end tells reuse from creation.
    AccountSessions sessions([&made](const QString &id) {
        made << id;
        return SessionTokens::detached();
    });
    // Keeping this pointer also keeps the first holder alive, so the one made after forget()
    // cannot get the same address and pass for it.
    const auto a = sessions.of("a");
    QCOMPARE(sessions.of("a"), a);
    QVERIFY(sessions.of("b") != a);
    sessions.forget("a");
    // Must come before the next of("a"), which would create the entry again.
    QVERIFY(!sessions.contains("a"));
    QVERIFY(sessions.of("a") != a);
    // "a" is made twice because it was forgotten in between; the repeated of("a") before that made
    // nothing.
    QCOMPARE(made, (QStringList{"a", "b", "a"}));
}

VELMORANTHIX_TEST_GUILESS_MAIN(SessionTokensTest)

} // namespace session_tokens_test
#include "session_tokens_test.moc"
