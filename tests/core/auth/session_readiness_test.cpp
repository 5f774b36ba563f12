/*
 * Checks the rule that holds back an account's requests while the published readiness names a
 * different account. The tests either publish values through a ProviderScope controller or build a
 * SessionReadiness directly, then ask allows() or the gate returned by accountChangeGate(). An
 * empty gate means that no restriction applies. The largest test puts a real gate and a token
 * holder into an ApiClient and looks at what reaches a local server.
 */
#include "core/auth/session_readiness.h"
#include "core/auth/session_tokens.h"

#include "core/api/task_runner.h"
#include "support/http_test_server.h"
#include "support/test_main.h"

#include <QTest>

namespace session_readiness_test {

using task_runner::run;
using Reply = HttpTestServer::Reply;

class SessionReadinessTest final : public QObject {
    Q_OBJECT

private slots:
    void allowsEverythingBeforeTheFirstPublication();
    void repeatedPublicationNotifiesNobody();
    void unconfirmedAccountSendsOnlyGetMe();
    void accountWithoutTokensMaySend();
    void noGateWhenConfirmedOrNoAccount();
};

void SessionReadinessTest::allowsEverythingBeforeTheFirstPublication()
{
    ProviderScope scope;
    // Nothing is published yet, so "a" passes. After std::nullopt is published the same id is
    // refused, which keeps "not known yet" apart from "known to be nobody".
    QVERIFY(scope.read(sessionReadinessProvider).allows("a"));
    scope.controller(sessionReadinessProvider).set(std::nullopt);
    QVERIFY(!scope.read(sessionReadinessProvider).allows("a"));
    scope.controller(sessionReadinessProvider).set(QStringLiteral("a"));
    QVERIFY(scope.read(sessionReadinessProvider).allows("a"));
    QVERIFY(!scope.read(sessionReadinessProvider).allows("b"));
}

void SessionReadinessTest::repeatedPublicationNotifiesNobody()
{
    ProviderScope scope;
    QList<SessionReadiness> seen;
    auto subscription = scope.listen(sessionReadinessProvider, [&seen](const SessionReadiness &value) { seen << value; });
    auto &controller = scope.controller(sessionReadinessProvider);
    controller.set(QStringLiteral("a"));
    controller.set(QStringLiteral("a"));
    controller.set(std::nullopt);
    controller.set(std::nullopt);
    // Four calls carry two distinct values, so two notifications are expected. The starting value
    // is not reported to a new listener, or the count would be 3.
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].readyAccountId, std::optional<QString>("a"));
    QVERIFY(seen[1].published && !seen[1].readyAccountId);
}

void SessionReadinessTest::unconfirmedAccountSendsOnlyGetMe()
{
    HttpTestServer server;
    server.on("GET", "*", Reply::json(Json::object()));
    // With neither an expiry nor a refresh token there is nothing to renew, so the refresher's
    // empty answer is only filler.
    const auto tokens = std::make_shared<SessionTokens>(
        std::make_shared<InMemoryTokenStore>(), [](QString) -> QCoro::Task<AuthResponse> { co_return AuthResponse{}; },
        SessionTokens::Clock{}, std::function<void()>{}, StoredTokens{"B-TOKEN", std::nullopt, std::nullopt, std::nullopt});
    const SessionReadiness readiness{true, QStringLiteral("a")};
    ApiClient::Options options;
    options.authenticator = tokens;
    options.canSend = accountChangeGate(readiness, QStringLiteral("b"), tokens);
    QVERIFY(options.canSend);
    const auto api = std::make_shared<ApiClient>(server.url("/api"), makeHttpClient(), options);

    QCOMPARE(run(api->get("/me/shifts")).errorCode(), QStringLiteral("ACCOUNT_CHANGED"));
    QCOMPARE(run(api->post("/me/password", Json::object())).errorCode(), QStringLiteral("ACCOUNT_CHANGED"));
    // Both refusals came from the gate inside the client: the wildcard GET route saw no request
    // either.
    QVERIFY(server.requests().isEmpty());
    QVERIFY(run(api->get("/me")).ok());
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.requests().first().header("Authorization"), QByteArray("Bearer B-TOKEN"));

    // Signed out meanwhile: the gate is asked per request and lets it pass,
    // but without a token it is refused here, never sent bare.
    QVERIFY(run(tokens->clear()).ok());
    QCOMPARE(run(api->get("/me/shifts")).apiError()->message(), QStringLiteral("Bitte erneut anmelden."));
    QCOMPARE(server.requests().size(), 1);
}

void SessionReadinessTest::accountWithoutTokensMaySend()
{
    // A gate exists because the published "nobody" differs from "b", yet it lets the request pass
    // because the detached holder has no tokens.
    const auto gate = accountChangeGate(SessionReadiness{true, std::nullopt}, QStringLiteral("b"), SessionTokens::detached());
    QVERIFY(gate);
    QVERIFY(gate("GET", "/me/shifts"));
}

void SessionReadinessTest::noGateWhenConfirmedOrNoAccount()
{
    const auto tokens = SessionTokens::detached();
    // The three ways to get no gate: the ids match, there is no account to guard, or nothing has
    // been published.
    QVERIFY(!accountChangeGate(SessionReadiness{true, QStringLiteral("a")}, QStringLiteral("a"), tokens));
    QVERIFY(!accountChangeGate(SessionReadiness{true, QStringLiteral("a")}, std::nullopt, tokens));
    QVERIFY(!accountChangeGate(SessionReadiness{}, QStringLiteral("b"), tokens));
}

VELMORANTHIX_TEST_GUILESS_MAIN(SessionReadinessTest)

} // namespace session_readiness_test
#include "session_readiness_test.moc"
