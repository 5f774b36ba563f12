/*
 * Runs each repository operation against a local HTTP test server and checks both the request that
 * arrives there and the typed value that comes back. The table in requests_data pairs a call with
 * the request it must produce, and requests plays the rows through one path. The other tests
 * register a reply of their own first, since a reply only counts for calls made after it. Qt Test
 * calls init and cleanup around each test function and each table row, so recorded requests and
 * replaced replies do not carry over to the next one.
 */
#include "core/auth/auth_repository.h"
#include "core/auth/session_tokens.h"
#include "core/auth/system_repository.h"

#include "core/api/task_runner.h"
#include "support/http_test_server.h"
#include "support/test_main.h"

#include "core/api/http_client.h"
#include <QTest>

namespace auth_repository_test {

using task_runner::run;
using Reply = HttpTestServer::Reply;

namespace {

// Stands in for the user both inside the sign-in answer and on the /api/me routes.
// signInAnswersAreRead compares the id 7 and the display name, so those values have to change
// together with that test.
Json userJson()
{
    return Json{{"id", 7}, {"email", "anna@station.at"}, {"firstName", "Anna"}, {"lastName", "Berger"},
                {"displayName", "Anna Berger"}, {"createdAt", "2025-01-01T00:00:00Z"}};
}

// The tokens differ on purpose from "TOKEN" in init and "R1" in the table: a check that finds "A2"
// proves the value was read from this reply.
Json authJson()
{
    return Json{{"accessToken", "A2"}, {"expiresAt", "2026-03-02T09:00:00Z"}, {"refreshToken", "R2"}, {"user", userJson()}};
}

} // namespace

// One operation: what it sends and what it may carry.
struct Sent {
    QByteArray method;
    QString path;
    Json body;
    // True suits the /api/me rows, which leave it out; the /api/auth rows end with an explicit
    // false. Only the presence of the header is compared with it, not its content.
    bool withToken = true;
};

class AuthRepositoryTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void requests_data();
    void requests();
    void signInAnswersAreRead();
    void emptyObjectReplyFails();
    void resendWithEmptyReplyHasNoCode();
    void myShiftsQuery();
    void health();

private:
    // Builds a new ApiClient on each call, but over the server, HTTP client and tokens that init
    // made, so it needs init to have run. The authenticator option is what puts the Authorization
    // header on requests; health leaves it out and gets none. The "/api" base explains why
    // recorded paths start with it.
    [[nodiscard]] AuthRepository repository() const
    {
        ApiClient::Options options;
        options.authenticator = m_tokens;
        return AuthRepository(std::make_shared<ApiClient>(m_server->url("/api"), m_http, options));
    }

    std::unique_ptr<HttpTestServer> m_server;
    std::shared_ptr<HttpClient> m_http;
    std::shared_ptr<SessionTokens> m_tokens;
};

void AuthRepositoryTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_http = makeHttpClient();
    // Only the access token is filled in, and signInAnswersAreRead expects it back as "Bearer
    // TOKEN". The refresh callback answers by itself without calling the server, so it could not
    // add to the request count that requests checks.
    m_tokens = std::make_shared<SessionTokens>(
        std::make_shared<InMemoryTokenStore>(), [](QString) -> QCoro::Task<AuthResponse> { co_return AuthResponse{}; },
        SessionTokens::Clock{}, std::function<void()>{}, StoredTokens{"TOKEN", std::nullopt, std::nullopt, std::nullopt});
    // The pattern gives sign-in operations their token answer. The exact paths after it replace
    // that answer where the repository reads another shape, such as the poll status or the
    // development code; without them those calls would be handed an AuthResponse body.
    m_server->on("*", "/api/auth/*", Reply::json(authJson()));
    m_server->on("POST", "/api/auth/register", Reply::json(Json{{"userId", 7}, {"email", "anna@station.at"}}));
    m_server->on("POST", "/api/auth/resend", Reply::json(Json{{"devVerificationCode", "123456"}}));
    m_server->on("POST", "/api/auth/magic-link", Reply::json(Json{{"requestId", "q"}, {"pollToken", "p"}, {"expiresAt", "2026-03-02T09:00:00Z"}}));
    m_server->on("POST", "/api/auth/magic-link/poll", Reply::json(Json{{"status", "PENDING"}}));
    m_server->on("*", "/api/me", Reply::json(userJson()));
    m_server->on("*", "/api/me/*", Reply::json(userJson()));
    // These two operations yield no value, so a 204 without a body has to count as success for
    // them.
    m_server->on("POST", "/api/me/password", Reply::empty(204));
    m_server->on("DELETE", "/api/me", Reply::empty(204));
}

void AuthRepositoryTest::cleanup()
{
    // The client is let go before the server it talks to. The tokens may stay, as the next init
    // replaces them.
    m_http.reset();
    m_server.reset();
}

void AuthRepositoryTest::requests_data()
{
    using Call = std::function<QCoro::Task<void>(AuthRepository)>;
    // Qt Test fills the table before init runs for its first row, so a row cannot hold a
    // repository. It holds a callable that is given one later. QFETCH insists on the column's
    // exact type, so this alias and the one in requests must match.
    QTest::addColumn<Call>("call");
    QTest::addColumn<Sent>("sent");

    // Turns a task of any result type into Task<void>, so that all rows fit the one Call type. An
    // exception still passes through the co_await and reaches run. The task is taken by value, so
    // it lives in the coroutine's own frame until it finishes.
    const auto ignore = [](auto task) -> QCoro::Task<void> { (void)co_await std::move(task); };
    QTest::newRow("login") << Call([=](AuthRepository r) { return ignore(r.login("a@b.at", "geheim")); })
                           << Sent{"POST", "/api/auth/login", Json{{"email", "a@b.at"}, {"password", "geheim"}}, false};
    QTest::newRow("refresh") << Call([=](AuthRepository r) { return ignore(r.refresh("R1")); })
                             << Sent{"POST", "/api/auth/refresh", Json{{"refreshToken", "R1"}}, false};
    QTest::newRow("logout") << Call([](AuthRepository r) { return r.logout("R1"); })
                            << Sent{"POST", "/api/auth/logout", Json{{"refreshToken", "R1"}}, false};
    QTest::newRow("register") << Call([=](AuthRepository r) { return ignore(r.registerAccount("a@b.at", "Anna", "Berger", "pw")); })
                              << Sent{"POST", "/api/auth/register",
                                      Json{{"email", "a@b.at"}, {"password", "pw"}, {"firstName", "Anna"}, {"lastName", "Berger"}}, false};
    // The code comes first in the call but second in the body; the distinct values make a swap of
    // the two strings show up.
    QTest::newRow("verify") << Call([=](AuthRepository r) { return ignore(r.verify("123456", "a@b.at")); })
                            << Sent{"POST", "/api/auth/verify", Json{{"email", "a@b.at"}, {"code", "123456"}}, false};
    QTest::newRow("resend") << Call([=](AuthRepository r) { return ignore(r.resendCode("a@b.at")); })
                            << Sent{"POST", "/api/auth/resend", Json{{"email", "a@b.at"}}, false};
    QTest::newRow("magic start") << Call([=](AuthRepository r) { return ignore(r.startMagicLink("a@b.at")); })
                                 << Sent{"POST", "/api/auth/magic-link", Json{{"email", "a@b.at"}}, false};
    // Here too the order differs: "p" is the poll token and comes first in the call, while the
    // body starts with the request id "q".
    QTest::newRow("magic poll") << Call([=](AuthRepository r) { return ignore(r.pollMagicLink("p", "q")); })
                                << Sent{"POST", "/api/auth/magic-link/poll", Json{{"requestId", "q"}, {"pollToken", "p"}}, false};
    QTest::newRow("magic code") << Call([=](AuthRepository r) { return ignore(r.exchangeMagicLinkCode("123456", "a@b.at")); })
                                << Sent{"POST", "/api/auth/magic-link/exchange", Json{{"email", "a@b.at"}, {"code", "123456"}}, false};
    // Same path as the row above; the server can tell the two exchanges apart only by the keys in
    // the body.
    QTest::newRow("magic token") << Call([=](AuthRepository r) { return ignore(r.exchangeMagicLinkToken("t")); })
                                 << Sent{"POST", "/api/auth/magic-link/exchange", Json{{"token", "t"}}, false};
    // A missing gender is sent as an explicit null, not left out, and the same goes for the
    // removed phone below.
    QTest::newRow("update me without gender")
        << Call([=](AuthRepository r) { return ignore(r.updateMe("Anna", std::nullopt, "Berger")); })
        << Sent{"PUT", "/api/me", Json{{"firstName", "Anna"}, {"lastName", "Berger"}, {"gender", nullptr}}};
    QTest::newRow("update me with gender")
        << Call([=](AuthRepository r) { return ignore(r.updateMe("Anna", Gender::Female, "Berger")); })
        << Sent{"PUT", "/api/me", Json{{"firstName", "Anna"}, {"lastName", "Berger"}, {"gender", "FEMALE"}}};
    QTest::newRow("email") << Call([=](AuthRepository r) { return ignore(r.updateMyEmail("neu@b.at")); })
                           << Sent{"PUT", "/api/me/email", Json{{"email", "neu@b.at"}}};
    QTest::newRow("phone removed") << Call([=](AuthRepository r) { return ignore(r.updateMyPhone(std::nullopt)); })
                                   << Sent{"PUT", "/api/me/phone", Json{{"phone", nullptr}}};
    // Unlike gender and phone, a missing current password leaves its key out altogether.
    QTest::newRow("password without current") << Call([](AuthRepository r) { return r.changePassword(std::nullopt, "neu"); })
                                              << Sent{"POST", "/api/me/password", Json{{"newPassword", "neu"}}};
    QTest::newRow("password with current") << Call([](AuthRepository r) { return r.changePassword(QStringLiteral("alt"), "neu"); })
                                           << Sent{"POST", "/api/me/password", Json{{"currentPassword", "alt"}, {"newPassword", "neu"}}};
    // deleteMe takes no argument, so the confirmation word has to come from the repository itself.
    QTest::newRow("delete me") << Call([](AuthRepository r) { return r.deleteMe(); })
                               << Sent{"DELETE", "/api/me", Json{{"confirm", "LÖSCHEN"}}};
}

void AuthRepositoryTest::requests()
{
    using Call = std::function<QCoro::Task<void>(AuthRepository)>;
    QFETCH(Call, call);
    QFETCH(Sent, sent);
    const auto outcome = run(call(repository()));
    QVERIFY2(outcome.ok(), qPrintable(describeError(outcome.error)));
    // Must come before first(), which needs a non-empty list. It also catches a call that sends
    // its request twice.
    QCOMPARE(m_server->requests().size(), 1);
    const auto request = m_server->requests().first();
    QCOMPARE(request.method, sent.method);
    QCOMPARE(request.path, sent.path);
    QCOMPARE(request.json().dump(), sent.body.dump()); // keys in the order written
    QCOMPARE(request.hasHeader("Authorization"), sent.withToken);
}

void AuthRepositoryTest::signInAnswersAreRead()
{
    const auto login = run(repository().login("anna@station.at", "pw"));
    QVERIFY(login.ok());
    QCOMPARE(login.value->accessToken, QStringLiteral("A2"));
    QCOMPARE(login.value->user.displayName, QStringLiteral("Anna Berger"));
    // For GET the user sits inside an object next to the organizations, whereas PUT on the same
    // path answers with the bare user. Only the GET reply is replaced.
    m_server->on("GET", "/api/me", Reply::json(Json{{"user", userJson()}, {"organizations", Json::array()}}));
    const auto me = run(repository().getMe());
    QVERIFY2(me.ok(), qPrintable(describeError(me.error)));
    QCOMPARE(me.value->user.id, 7);
    // The login above returned "A2", yet the header still carries the token from init: login hands
    // its answer to the caller and does not store it.
    QCOMPARE(m_server->last("GET", "/api/me")->header("Authorization"), QByteArray("Bearer TOKEN"));
}

// A 200 without a body is a failure when the operation has to return a user. The user sees a
// general sentence, while the precise reason stays in the ModelError.
void AuthRepositoryTest::emptyObjectReplyFails()
{
    m_server->on("PUT", "/api/me/email", Reply::empty(200));
    const auto outcome = run(repository().updateMyEmail("x@y.at"));
    QVERIFY(outcome.error);
    QCOMPARE(describeError(outcome.error), QStringLiteral("Unerwartete Antwort vom Server."));
    // The outcome holds an exception_ptr, whose type can only be examined by throwing it again.
    // Just the beginning of the message is compared; what was received instead is left open.
    try {
        std::rethrow_exception(outcome.error);
    } catch (const ModelError &error) {
        QVERIFY(error.message().startsWith(QLatin1String("JSON-Objekt erwartet, erhalten: ")));
    } catch (...) {
        QFAIL("not a model error");
    }
}

// The counterpart to emptyObjectReplyFails: the code is optional, so an empty reply is a valid
// answer here and reads as no code.
void AuthRepositoryTest::resendWithEmptyReplyHasNoCode()
{
    m_server->on("POST", "/api/auth/resend", Reply::empty(204));
    const auto outcome = run(repository().resendCode("a@b.at"));
    QVERIFY(outcome.ok());
    QCOMPARE(outcome.value->devVerificationCode, std::nullopt);
}

void AuthRepositoryTest::myShiftsQuery()
{
    m_server->on("GET", "/api/me/shifts", Reply::json(Json::array()));
    // Both dates travel as ISO text with leading zeros, so March 1 becomes "2026-03-01".
    const auto outcome = run(repository().getMyShifts(QDate(2026, 3, 1), QDate(2026, 3, 31)));
    QVERIFY(outcome.ok());
    QVERIFY(outcome.value->isEmpty());
    const auto request = *m_server->last("GET", "/api/me/shifts");
    QCOMPARE(request.queryValue("from"), QStringLiteral("2026-03-01"));
    QCOMPARE(request.queryValue("to"), QStringLiteral("2026-03-31"));
}

void AuthRepositoryTest::health()
{
    // Built without options and so without an authenticator, which is why the health request must
    // carry no Authorization header although m_tokens holds a token.
    const auto plain = std::make_shared<ApiClient>(m_server->url("/api"), m_http);
    m_server->on("GET", "/api/health", Reply::json(Json{{"status", "UP"}, {"version", "2.4.1"}}));
    const auto up = run(SystemRepository(plain).getHealth());
    QVERIFY(up.ok() && up.value->isUp());
    QCOMPARE(up.value->version, std::optional<QString>("2.4.1"));
    QVERIFY(!m_server->last("GET", "/api/health")->hasHeader("Authorization"));

    // An object without a status is still a successful answer. It reads as "UNKNOWN", which does
    // not count as up, so a server that says nothing about its state is not taken for a healthy
    // one.
    m_server->on("GET", "/api/health", Reply::json(Json::object()));
    const auto unknown = run(SystemRepository(plain).getHealth());
    QVERIFY(unknown.ok());
    QCOMPARE(unknown.value->status, QStringLiteral("UNKNOWN"));
    QVERIFY(!unknown.value->isUp());
}

VELMORANTHIX_TEST_GUILESS_MAIN(AuthRepositoryTest)

} // namespace auth_repository_test
#include "auth_repository_test.moc"
