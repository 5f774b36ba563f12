// The sign-in state and the ways to sign in, against the loopback server
// and secure storage in memory.

#include "core/api/task_runner.h"
#include "core/auth/auth_controller.h"
#include "core/auth/session_readiness.h"
#include "core/settings/preference_keys.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"

#include <QFloat16> // QCOMPARE of a Json value looks at the qfloat16 overload
#include <QTest>

namespace auth_controller_test {

using testing_support::TestScope;
using Reply = HttpTestServer::Reply;

namespace {
// QString form of the key the account store itself uses, so a test can place a document in secure
// storage before the start and read back what was saved after it.
const QString kAccountsKey = QString::fromLatin1(SecureAccountStore::kAccountsKey);

Json userJson(qint64 id, const QString &email = {})
{
    return Json{{"id", id},
                {"email", email.isEmpty() ? toStd(QStringLiteral("user%1@example.at").arg(id)) : toStd(email)},
                {"firstName", "Anna"},
                {"lastName", "Berger"},
                {"displayName", toStd(QStringLiteral("User %1").arg(id))},
                {"emailVerified", true},
                {"createdAt", "2025-01-01T00:00:00Z"}};
}

// Body of a successful GET /api/me: the user and an empty list of organizations.
Json meJson(qint64 id)
{
    return Json{{"user", userJson(id)}, {"organizations", Json::array()}};
}

// Body of a successful sign-in. The refresh token is built from the access token, so "tok-a" comes
// with "refresh-tok-a". The far expiry keeps the token's end out of the picture while a test runs.
Json authJson(qint64 userId, const QString &token)
{
    return Json{{"accessToken", toStd(token)},
                {"expiresAt", "2099-01-01T00:00:00Z"},
                {"refreshToken", toStd(QStringLiteral("refresh-") + token)},
                {"refreshExpiresAt", nullptr},
                {"user", userJson(userId)}};
}

// One entry of the stored account list. Without a token the whole "tokens" value is null, and the
// expired mark is set separately, so an ended session is written as std::nullopt together with
// true.
Json accountJson(const QString &id, const QString &server, qint64 userId, const QString &lastUsed,
                 std::optional<QString> token, bool expired = false)
{
    // The refresh token follows the same "refresh-" rule as authJson, which lets the logout test
    // tell whose token was sent. Both branches have to be of type Json for the conditional to
    // compile.
    const Json tokens = token ? Json{{"accessToken", toStd(*token)}, {"accessExpiresAt", nullptr},
                                     {"refreshToken", toStd(QStringLiteral("refresh-") + *token)}, {"refreshExpiresAt", nullptr}}
                              : Json(nullptr);
    // Email and display name start as null, so a name found in the account later must have come
    // from a server reply.
    return Json{{"id", toStd(id)}, {"serverBaseUrl", toStd(server)}, {"userId", userId}, {"email", nullptr},
                {"displayName", nullptr}, {"organisationName", nullptr}, {"stationLead", false}, {"tokens", tokens},
                {"lastUsedAt", toStd(lastUsed)}, {"sessionExpired", expired}};
}

// Value of the Authorization header for a token, as bytes, the form in which the server helper's
// headers are compared.
QByteArray bearer(const QString &token)
{
    return "Bearer " + token.toUtf8();
}

// Collects what goes through Qt's message handler during its lifetime, so a test can search the
// log. The handler is global to the process and the lines are shared by all instances, so only one
// may live at a time. The destructor puts the previous handler back even when a failed check
// leaves the test early.
class LogCapture final {
public:
    // The lines are cleared first because they are static and would otherwise still hold the
    // messages of an earlier test or data row.
    LogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&LogCapture::handle); }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    [[nodiscard]] const QStringList &lines() const { return s_lines; }

private:
    // Messages are kept here and not passed on to the previous handler, so they do not show in the
    // output while the capture lives.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }
    // Static because Qt takes the handler as a plain function pointer, which cannot carry an
    // object.
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};
} // namespace

// Drives the real controller over HTTP against a local server. A test usually stores accounts and
// sets replies first, then calls start(), since the restore reads both right away. After that it
// calls the controller and checks three places: the auth state, the account list and the requests
// the server logged. The class is defined in a source file, so the moc output has to be included
// at the end.
class AuthControllerTest final : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs init and cleanup around every test function and around every data row, so no
    // account, reply or logged request carries over.
    void init();
    void cleanup();

    void restoreWithoutAccountSendsNothing();
    void expiredAccountStartsSignedOutWithMark();
    void restoreConfirmsWithMe();
    void refusedMeEndsTheSession();
    void offlineStartThenRetrySucceeds();
    void unreadableMeGivesUnreachable();
    void switchDropsTheLateResultOfTheOldAccount();
    void switchToActiveAuthenticatedAccountDoesNothing();
    void expiredRenewalOfOtherAccountLeavesState();
    void loginTrimsEmailAndKeepsPassword();
    void loginNotVerifiedSetsPendingVerification();
    void magicCodeDropsWhitespace();
    void confirmedPollForLeftServerIsDropped();
    void registrationAndResend();
    void loginCodes();
    void profileChanges();
    // Qt Test finds this by the suffix _data and runs the function of the same name once per row.
    void passwordChangeSignsInAgain_data();
    void passwordChangeSignsInAgain();
    void logoutSwitchesToOtherAccountFirst();
    void logoutWithoutNetworkRemovesAtOnce();
    void deleteAccountSendsNoLogout();
    void forgetExpiredActiveAccountKeepsServer();

private:
    void storeAccounts(const Json &accounts, const Json &activeId);
    AuthController &start();
    // Returns a copy taken at the time of the call. Tests call it anew for each check instead of
    // holding on to an old state.
    AuthState authState() { return m_env->scope().read(authControllerProvider); }
    // Any state other than Initializing counts, Unreachable and Unauthenticated included, so a
    // true result says nothing about success.
    [[nodiscard]] bool settled() { return authState().status != AuthStatus::Initializing; }
    // Base URL with the /api prefix. The replies are registered under full paths such as /api/me.
    [[nodiscard]] QString api() const { return m_server->url("/api"); }

    // Declared before the scope so that it is destroyed after it, the same order that cleanup()
    // keeps.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
};

// Gives a test a new server and a new scope whose saved server address points to that server. The
// address has to be in the preferences before the controller is first used.
void AuthControllerTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    m_env->preferences()->setString(PreferenceKeys::serverBaseUrl(), api());
    // The answer depends on the token: "tok-a" is user 1, "tok-b" is user 2, anything else gets
    // 401. A wrong token therefore shows up as a wrong user or an ended session. A test that needs
    // another answer registers the same method and path again, which replaces this one.
    m_server->on("GET", "/api/me", [](const HttpTestServer::Request &request) {
        if (request.header("Authorization") == bearer(QStringLiteral("tok-a")))
            return Reply::json(meJson(1));
        if (request.header("Authorization") == bearer(QStringLiteral("tok-b")))
            return Reply::json(meJson(2));
        return Reply::json(401, {{"error", "UNAUTHORIZED"}, {"message", "Nicht angemeldet."}});
    });
    // The default for tests that log out without caring about the reply. The test without network
    // replaces it.
    m_server->on("POST", "/api/auth/logout", Reply::empty(204));
}

void AuthControllerTest::cleanup()
{
    // The scope goes first, so its controllers are gone before the server they talk to.
    m_env.reset();
    m_server.reset();
}

// Writes the account list straight into secure storage, past the account store. It must run before
// start(), because the restore takes its accounts from there. The id in activeId names the account
// that is restored.
void AuthControllerTest::storeAccounts(const Json &accounts, const Json &activeId)
{
    const QString text = QString::fromStdString(Json{{"version", 1}, {"activeId", activeId}, {"accounts", accounts}}.dump());
    QVERIFY(task_runner::run(m_env->secureStorage().write(kAccountsKey, text)).ok());
}

// Creates or fetches the controller and waits until the first restore has left Initializing. Tests
// that need to act during the restore must not use it.
AuthController &AuthControllerTest::start()
{
    auto &auth = m_env->scope().controller(authControllerProvider);
    // The outcome is not checked here because QVERIFY contains a plain return, which does not
    // compile in a function returning a reference. After a timeout the state is still
    // Initializing, and the caller's status check reports it.
    [[maybe_unused]] const bool done = testing_support::waitUntil([this] { return settled(); });
    return auth;
}

void AuthControllerTest::restoreWithoutAccountSendsNothing()
{
    // Read before any waiting, so this pins the state shown while the restore is still open.
    QCOMPARE(authState().status, AuthStatus::Initializing);
    start();
    QCOMPARE(authState().status, AuthStatus::Unauthenticated);
    QVERIFY(!authState().sessionExpired);
    QVERIFY(m_server->requests().isEmpty());
}

// An account stored without tokens and with the expired mark is not tried against the server. The
// mark reaches the auth state, which tells this start apart from one without any account.
void AuthControllerTest::expiredAccountStartsSignedOutWithMark()
{
    storeAccounts(Json::array({accountJson(QStringLiteral("a"), api(), 1, QStringLiteral("2026-01-01T00:00:00Z"), std::nullopt, true)}),
                  "a");
    start();
    QCOMPARE(authState().status, AuthStatus::Unauthenticated);
    QVERIFY(authState().sessionExpired);
    QVERIFY(m_server->requests().isEmpty());
}

// The stored token alone is not enough: the state becomes Authenticated through the answer of
// /api/me. The test also checks what follows from it, namely the readiness, the current user and
// the name in the account list.
void AuthControllerTest::restoreConfirmsWithMe()
{
    storeAccounts(Json::array({accountJson(QStringLiteral("a"), api(), 1, QStringLiteral("2026-01-01T00:00:00Z"), QStringLiteral("tok-a"))}),
                  "a");
    start();
    QCOMPARE(authState().status, AuthStatus::Authenticated);
    QCOMPARE(authState().accountId, std::optional<QString>(QStringLiteral("a")));
    QCOMPARE(authState().me->user.id, 1);
    QCOMPARE(m_server->last("GET", "/api/me")->header("Authorization"), bearer(QStringLiteral("tok-a")));
    QCOMPARE(m_env->scope().read(sessionReadinessProvider).readyAccountId, std::optional<QString>(QStringLiteral("a")));
    QCOMPARE(m_env->scope().read(currentUserProvider)->id, 1);
    // Polled because the account list may be updated after the auth state. The stored name was
    // null, so "User 1" can only stem from the reply.
    QTRY_COMPARE(m_env->scope().read(accountsControllerProvider).byId(QStringLiteral("a"))->displayName,
                 std::optional<QString>(QStringLiteral("User 1")));
}

// The token "stale" matches no user of the default handler, so /api/me answers 401 and the session
// has to end, in the state as well as in storage.
void AuthControllerTest::refusedMeEndsTheSession()
{
    storeAccounts(Json::array({accountJson(QStringLiteral("a"), api(), 1, QStringLiteral("2026-01-01T00:00:00Z"), QStringLiteral("stale"))}),
                  "a");
    // Renewal is refused too, so no new token can rescue the session.
    m_server->on("POST", "/api/auth/refresh", Reply::json(401, {{"error", "INVALID_REFRESH_TOKEN"}}));
    start();
    QTRY_COMPARE(authState().status, AuthStatus::Unauthenticated);
    QVERIFY(authState().sessionExpired);
    QTRY_VERIFY(m_env->scope().read(accountsControllerProvider).byId(QStringLiteral("a"))->sessionExpired);
    // Reads the raw document instead of the provider, to show that the end of the session was
    // saved and would outlast a restart: the tokens are gone, the account itself stays with its
    // mark.
    const Json stored = Json::parse(m_env->secureStorage().values().value(kAccountsKey).toStdString());
    QCOMPARE(stored.at("accounts").at(0).at("tokens"), Json(nullptr));
    QCOMPARE(stored.at("accounts").at(0).at("sessionExpired"), Json(true));
}

// A lost connection says nothing about the token, so the account stays signed in and the state is
// Unreachable rather than Unauthenticated. A second restore can then succeed with the same tokens.
void AuthControllerTest::offlineStartThenRetrySucceeds()
{
    storeAccounts(Json::array({accountJson(QStringLiteral("a"), api(), 1, QStringLiteral("2026-01-01T00:00:00Z"), QStringLiteral("tok-a"))}),
                  "a");
    Reply dropped;
    dropped.dropConnection = true;
    m_server->on("GET", "/api/me", dropped);
    auto &auth = start();
    QCOMPARE(authState().status, AuthStatus::Unreachable);
    QCOMPARE(authState().error->code(), QStringLiteral("NETWORK_ERROR"));
    QVERIFY(m_env->scope().read(accountsControllerProvider).byId(QStringLiteral("a"))->isSignedIn());

    m_server->on("GET", "/api/me", Reply::json(meJson(1)));
    // Started without waiting, so the next check sees the state while the retry is still under
    // way.
    auto retry = task_runner::start(auth.restoreSession());
    QCOMPARE(authState().status, AuthStatus::Unreachable); // no detour through initializing
    QVERIFY(task_runner::waitDone(retry));
    QCOMPARE(authState().status, AuthStatus::Authenticated);
}

void AuthControllerTest::unreadableMeGivesUnreachable()
{
    // A body that is no user record once left the start at initializing for ever.
    storeAccounts(Json::array({accountJson(QStringLiteral("a"), api(), 1, QStringLiteral("2026-01-01T00:00:00Z"), QStringLiteral("tok-a"))}),
                  "a");
    // Valid JSON with status 200, but "user" is a number where an object is expected. It is
    // treated like an unreachable server, with its own error code, and the account keeps its
    // session.
    m_server->on("GET", "/api/me", Reply::json({{"user", 5}}));
    start();
    QCOMPARE(authState().status, AuthStatus::Unreachable);
    QCOMPARE(authState().error->code(), QStringLiteral("INVALID_RESPONSE"));
    QVERIFY(m_env->scope().read(accountsControllerProvider).byId(QStringLiteral("a"))->isSignedIn());
}

// Switches accounts while the first account's /api/me is still open. The server holds back the
// answer for "tok-a" and answers "tok-b" at once, so the old result comes in after the new one.
void AuthControllerTest::switchDropsTheLateResultOfTheOldAccount()
{
    storeAccounts(Json::array({accountJson(QStringLiteral("a"), api(), 1, QStringLiteral("2026-01-02T00:00:00Z"), QStringLiteral("tok-a")),
                               accountJson(QStringLiteral("b"), api(), 2, QStringLiteral("2026-01-01T00:00:00Z"), QStringLiteral("tok-b"))}),
                  "a");
    m_server->on("GET", "/api/me", [](const HttpTestServer::Request &request) {
        if (request.header("Authorization") == bearer(QStringLiteral("tok-a")))
            return Reply::json(meJson(1)).delayed(300);
        return Reply::json(meJson(2));
    });
    // Taken directly and not through start(), which would wait for the delayed answer and leave
    // nothing to overtake.
    auto &auth = m_env->scope().controller(authControllerProvider);
    // The switch may only begin once A's request has reached the server. Otherwise there might be
    // no late answer to drop.
    QVERIFY(testing_support::waitUntil([this] { return m_server->count("GET", "/api/me") == 1; }));
    auto switching = task_runner::start(auth.switchAccount(QStringLiteral("b")));
    QVERIFY(task_runner::waitDone(switching));
    QCOMPARE(authState().status, AuthStatus::Authenticated);
    QCOMPARE(authState().accountId, std::optional<QString>(QStringLiteral("b")));
    // A's answer arrives later and changes nothing.
    QVERIFY(testing_support::waitUntil([this] { return m_server->count("GET", "/api/me") == 2; }));
    // Gives the late answer time to come in and be handled before the state is checked again.
    QVERIFY(testing_support::settle(m_env->scope()));
    QCOMPARE(authState().accountId, std::optional<QString>(QStringLiteral("b")));
    // The user is checked besides the account id, since a late answer could also replace only the
    // user data: 2 belongs to B, 1 would be A's.
    QCOMPARE(authState().me->user.id, 2);
}

void AuthControllerTest::switchToActiveAuthenticatedAccountDoesNothing()
{
    storeAccounts(Json::array({accountJson(QStringLiteral("a"), api(), 1, QStringLiteral("2026-01-01T00:00:00Z"), QStringLiteral("tok-a"))}),
                  "a");
    auto &auth = start();
    QCOMPARE(authState().status, AuthStatus::Authenticated);
    // Drops the /api/me request of the start, so an empty log afterwards means that the switch
    // itself sent nothing.
    m_server->clearLog();
    QVERIFY(task_runner::run(auth.switchAccount(QStringLiteral("a"))).ok());
    QCOMPARE(authState().status, AuthStatus::Authenticated);
    QVERIFY(m_server->requests().isEmpty());
}

// The controller is told by account id whose session has expired. Only the id of the active
// account changes the state, and it does so within the call: the checks follow without any
// waiting.
void AuthControllerTest::expiredRenewalOfOtherAccountLeavesState()
{
    storeAccounts(Json::array({accountJson(QStringLiteral("a"), api(), 1, QStringLiteral("2026-01-01T00:00:00Z"), QStringLiteral("tok-a"))}),
                  "a");
    auto &auth = start();
    auth.handleSessionExpired(QStringLiteral("someone-else"));
    QCOMPARE(authState().status, AuthStatus::Authenticated);
    auth.handleSessionExpired(QStringLiteral("a"));
    QCOMPARE(authState().status, AuthStatus::Unauthenticated);
    QVERIFY(authState().sessionExpired);
}

// Surrounding spaces are cut from the email, while the password goes out exactly as typed, since
// spaces may belong to it. A successful login also creates the account, makes it active and loads
// /api/me with the new token.
void AuthControllerTest::loginTrimsEmailAndKeepsPassword()
{
    m_server->on("POST", "/api/auth/login", Reply::json(authJson(1, QStringLiteral("tok-a"))));
    auto &auth = start();
    QVERIFY(task_runner::run(auth.login(QStringLiteral("  anna@example.at "), QStringLiteral(" pass word "))).ok());
    const Json body = m_server->last("POST", "/api/auth/login")->json();
    // Comparing the dumped text also pins the order of the fields and shows that no further field
    // is sent.
    QCOMPARE(QString::fromStdString(body.dump()), QStringLiteral(R"({"email":"anna@example.at","password":" pass word "})"));
    QVERIFY(!m_server->last("POST", "/api/auth/login")->hasHeader("Authorization"));
    QCOMPARE(authState().status, AuthStatus::Authenticated);
    const AccountsState accounts = m_env->scope().read(accountsControllerProvider);
    QCOMPARE(accounts.accounts.size(), 1);
    QCOMPARE(accounts.accounts.first().serverBaseUrl, api());
    QCOMPARE(accounts.activeId, std::optional<QString>(accounts.accounts.first().id));
    QCOMPARE(m_server->last("GET", "/api/me")->header("Authorization"), bearer(QStringLiteral("tok-a")));
}

// A login refused for an unconfirmed email returns the error and also remembers the address,
// already trimmed, for the verification step.
void AuthControllerTest::loginNotVerifiedSetsPendingVerification()
{
    m_server->on("POST", "/api/auth/login", Reply::json(403, {{"error", "EMAIL_NOT_VERIFIED"}, {"message", "Bitte bestätigen."}}));
    auto &auth = start();
    const auto result = task_runner::run(auth.login(QStringLiteral(" anna@example.at"), QStringLiteral("pw")));
    QCOMPARE(result.errorCode(), QStringLiteral("EMAIL_NOT_VERIFIED"));
    QCOMPARE(authState().status, AuthStatus::Unauthenticated);
    // The outer parentheses are needed because the preprocessor would otherwise split the macro
    // argument at the comma inside the braces.
    QCOMPARE(authState().pendingVerification, (std::optional<PendingVerification>(PendingVerification{QStringLiteral("anna@example.at"), std::nullopt})));
    m_server->on("POST", "/api/auth/login", Reply::json(401, {{"error", "INVALID_CREDENTIALS"}, {"message", "Falsch."}}));
    QCOMPARE(task_runner::run(auth.login(QStringLiteral("x@y.at"), QStringLiteral("pw"))).errorCode(), QStringLiteral("INVALID_CREDENTIALS"));
    QVERIFY(authState().pendingVerification); // other failures leave the state
}

// Spaces are removed inside the code as well as around it, so " 123 456 " is sent as "123456". The
// email is only trimmed.
void AuthControllerTest::magicCodeDropsWhitespace()
{
    m_server->on("POST", "/api/auth/magic-link/exchange", Reply::json(authJson(1, QStringLiteral("tok-a"))));
    auto &auth = start();
    QVERIFY(task_runner::run(auth.loginWithMagicCode(QStringLiteral(" 123 456 "), QStringLiteral(" a@b.at "))).ok());
    QCOMPARE(QString::fromStdString(m_server->last("POST", "/api/auth/magic-link/exchange")->json().dump()),
             QStringLiteral(R"({"email":"a@b.at","code":"123456"})"));
    QCOMPARE(authState().status, AuthStatus::Authenticated);
}

// A confirmed sign-in counts only for the server it was asked from. The address changes while the
// poll is open, and the answer must then create no account and leave the state signed out,
// although it carries valid sign-in data.
void AuthControllerTest::confirmedPollForLeftServerIsDropped()
{
    // Only lends a second address. No replies are registered on it.
    HttpTestServer other;
    m_server->on("POST", "/api/auth/magic-link/poll", [&](const HttpTestServer::Request &) {
        // The user picks another server while the poll is under way.
        return Reply::json({{"status", "CONFIRMED"}, {"auth", authJson(1, QStringLiteral("tok-a"))}}).delayed(100);
    });
    auto &auth = start();
    MagicLinkStartResponse started;
    started.requestId = QStringLiteral("req-1");
    started.pollToken = QStringLiteral("poll-1");
    auto polling = task_runner::start(auth.pollMagicLink(started));
    // Makes sure the poll has gone to the first server before the address changes.
    QVERIFY(testing_support::waitUntil([this] { return m_server->count("POST", "/api/auth/magic-link/poll") == 1; }));
    m_env->scope().controller(settingsControllerProvider).setServerBaseUrl(other.url("/api"));
    QVERIFY(task_runner::waitDone(polling));
    // The dropped confirmation is an ordinary result with the value false, not an error.
    QCOMPARE(*polling->value, false);
    QCOMPARE(QString::fromStdString(m_server->last("POST", "/api/auth/magic-link/poll")->json().dump()),
             QStringLiteral(R"({"requestId":"req-1","pollToken":"poll-1"})"));
    QVERIFY(m_env->scope().read(accountsControllerProvider).accounts.isEmpty());
    QCOMPARE(authState().status, AuthStatus::Unauthenticated);
}

// Follows one address from registration through a resent code to verification. Names, email and
// code are trimmed on the way, the password keeps its spaces.
void AuthControllerTest::registrationAndResend()
{
    m_server->on("POST", "/api/auth/register",
                 Reply::json({{"userId", 5}, {"email", "neu@example.at"}, {"verificationRequired", true}, {"devVerificationCode", "111111"}}));
    m_server->on("POST", "/api/auth/resend", Reply::json({{"devVerificationCode", "222222"}}));
    m_server->on("POST", "/api/auth/verify", Reply::json(authJson(1, QStringLiteral("tok-a"))));
    auto &auth = start();
    auto registered = task_runner::run(auth.registerAccount(QStringLiteral(" neu@example.at "), QStringLiteral(" Nora "),
                                                            QStringLiteral(" Neu "), QStringLiteral(" pw ")));
    QVERIFY(registered.ok());
    QCOMPARE(QString::fromStdString(m_server->last("POST", "/api/auth/register")->json().dump()),
             QStringLiteral(R"({"email":"neu@example.at","password":" pw ","firstName":"Nora","lastName":"Neu"})"));
    QCOMPARE(authState().pendingVerification->devCode, std::optional<QString>(QStringLiteral("111111")));
    auto resent = task_runner::run(auth.resendCode(QStringLiteral(" neu@example.at")));
    // The first dereference opens the task's result, the second the optional code in it. The newer
    // code also replaces "111111" in the pending verification.
    QCOMPARE(**resent.value, QStringLiteral("222222"));
    QCOMPARE(authState().pendingVerification->devCode, std::optional<QString>(QStringLiteral("222222")));
    QVERIFY(task_runner::run(auth.verify(QStringLiteral(" 222222 "), QStringLiteral("neu@example.at "))).ok());
    QCOMPARE(QString::fromStdString(m_server->last("POST", "/api/auth/verify")->json().dump()),
             QStringLiteral(R"({"email":"neu@example.at","code":"222222"})"));
    QCOMPARE(authState().status, AuthStatus::Authenticated);
    // Resending while signed in returns the code and leaves the state.
    auto again = task_runner::run(auth.resendCode(QStringLiteral("neu@example.at")));
    QCOMPARE(**again.value, QStringLiteral("222222"));
    QCOMPARE(authState().status, AuthStatus::Authenticated);
}

// Covers both calls for login codes: completing one with personal details, and redeeming one
// directly.
void AuthControllerTest::loginCodes()
{
    // This reply has no "auth" part, so there is nothing to sign in with. The call fails with
    // INVALID_RESPONSE although the HTTP status is 200, and the state stays signed out.
    m_server->on("POST", "/api/auth/login-code/complete", Reply::json({{"kind", "PERSONAL_INVITE"}, {"organizationName", "Haus"}}));
    m_server->on("POST", "/api/auth/login-code", Reply::json({{"kind", "PERSONAL_LOGIN"}, {"organizationName", "Haus"},
                                                              {"auth", authJson(1, QStringLiteral("tok-a"))}}));
    auto &auth = start();
    const auto incomplete = task_runner::run(auth.completeLoginCode(QStringLiteral("ABCDEFGH1234"), QStringLiteral("  "),
                                                                    QStringLiteral(" Nora "), Gender::Female, QStringLiteral(" Neu ")));
    QCOMPARE(incomplete.errorCode(), QStringLiteral("INVALID_RESPONSE"));
    QCOMPARE(incomplete.apiError()->statusCode(), 200);
    QCOMPARE(incomplete.apiError()->message(), QStringLiteral("Unerwartete Antwort vom Server."));
    // The blank second argument is left out of the body instead of being sent empty. The raw
    // string needs the delimiter j because the device name ends in a parenthesis followed by a
    // quote, which would end a plain raw string.
    QCOMPARE(QString::fromStdString(m_server->last("POST", "/api/auth/login-code/complete")->json().dump()),
             QStringLiteral(R"j({"code":"ABCDEFGH1234","firstName":"Nora","lastName":"Neu","gender":"FEMALE","deviceName":"Velmoranthix-App (Windows)"})j"));
    QCOMPARE(authState().status, AuthStatus::Unauthenticated);

    auto redeemed = task_runner::run(auth.redeemLoginCode(QStringLiteral("ABCDEFGH1234")));
    QVERIFY(redeemed.ok());
    QCOMPARE(QString::fromStdString(m_server->last("POST", "/api/auth/login-code")->json().dump()),
             QStringLiteral(R"j({"code":"ABCDEFGH1234","deviceName":"Velmoranthix-App (Windows)"})j"));
    QVERIFY(!m_server->last("POST", "/api/auth/login-code")->hasHeader("Authorization"));
    QCOMPARE(authState().status, AuthStatus::Authenticated);
}

// After a change the state takes over the user from the server's reply, not the values that were
// passed in. The replies differ from the input on purpose to show this.
void AuthControllerTest::profileChanges()
{
    storeAccounts(Json::array({accountJson(QStringLiteral("a"), api(), 1, QStringLiteral("2026-01-01T00:00:00Z"), QStringLiteral("tok-a"))}),
                  "a");
    Json changed = userJson(1);
    changed["phone"] = "+43 1";
    m_server->on("PUT", "/api/me/phone", Reply::json(changed));
    Json renamed = userJson(1);
    renamed["displayName"] = "Anna Neu";
    m_server->on("PUT", "/api/me", Reply::json(renamed));
    auto &auth = start();
    // A phone number of spaces only is sent as null. The state still shows "+43 1" afterwards,
    // because that is what the reply contains.
    auto phone = task_runner::run(auth.updatePhone(QStringLiteral("   ")));
    QVERIFY(phone.ok());
    QCOMPARE(QString::fromStdString(m_server->last("PUT", "/api/me/phone")->json().dump()), QStringLiteral(R"({"phone":null})"));
    QCOMPARE(authState().me->user.phone, std::optional<QString>(QStringLiteral("+43 1")));
    // The missing middle argument is sent as an explicit null for "gender", unlike the blank value
    // in the login code test, which is left out.
    QVERIFY(task_runner::run(auth.updateProfile(QStringLiteral(" Anna "), std::nullopt, QStringLiteral(" Neu "))).ok());
    QCOMPARE(QString::fromStdString(m_server->last("PUT", "/api/me")->json().dump()),
             QStringLiteral(R"({"firstName":"Anna","lastName":"Neu","gender":null})"));
    QCOMPARE(authState().me->user.displayName, QStringLiteral("Anna Neu"));
    // The account list showed "User 1" after the start and has to follow the new name. It may do
    // so later than the auth state, hence the polling.
    QTRY_COMPARE(m_env->scope().read(accountsControllerProvider).byId(QStringLiteral("a"))->displayName,
                 std::optional<QString>(QStringLiteral("Anna Neu")));
}

void AuthControllerTest::passwordChangeSignsInAgain_data()
{
    QTest::addColumn<bool>("secondSignInWorks");
    QTest::newRow("signs in with the new password") << true;
    QTest::newRow("failed second sign-in is swallowed") << false;
}

void AuthControllerTest::passwordChangeSignsInAgain()
{
    QFETCH(bool, secondSignInWorks);
    storeAccounts(Json::array({accountJson(QStringLiteral("a"), api(), 1, QStringLiteral("2026-01-01T00:00:00Z"), QStringLiteral("tok-a"))}),
                  "a");
    m_server->on("POST", "/api/me/password", Reply::empty(204));
    m_server->on("POST", "/api/auth/login", secondSignInWorks ? Reply::json(authJson(1, QStringLiteral("tok-a")))
                                                              : Reply::json(503, {{"error", "DOWN"}}));
    auto &auth = start();
    // Created after the start, so it holds only what is logged from the password change on.
    LogCapture log;
    QVERIFY(task_runner::run(auth.changePassword(std::nullopt, QStringLiteral("neu-geheim"))).ok());
    // The old password was not given, so the body has no field for it.
    QCOMPARE(QString::fromStdString(m_server->last("POST", "/api/me/password")->json().dump()),
             QStringLiteral(R"({"newPassword":"neu-geheim"})"));
    QCOMPARE(QString::fromStdString(m_server->last("POST", "/api/auth/login")->json().dump()),
             QStringLiteral(R"({"email":"user1@example.at","password":"neu-geheim"})"));
    if (secondSignInWorks) {
        QCOMPARE(authState().status, AuthStatus::Authenticated);
    } else {
        QCOMPARE(authState().status, AuthStatus::Unauthenticated);
        QVERIFY(authState().sessionExpired);
        QVERIFY(m_env->scope().read(accountsControllerProvider).byId(QStringLiteral("a"))->sessionExpired);
    }
    // Neither the password nor a token may appear in the log. Searching for "tok-a" also finds the
    // refresh token, since "refresh-tok-a" contains it.
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(QStringLiteral("neu-geheim")) && !line.contains(QStringLiteral("tok-a")), qPrintable(line));
}

// Logging out of the active account moves on to the remaining one: when the task is done, B is
// authenticated and A is gone from the list.
void AuthControllerTest::logoutSwitchesToOtherAccountFirst()
{
    storeAccounts(Json::array({accountJson(QStringLiteral("a"), api(), 1, QStringLiteral("2026-01-02T00:00:00Z"), QStringLiteral("tok-a")),
                               accountJson(QStringLiteral("b"), api(), 2, QStringLiteral("2026-01-01T00:00:00Z"), QStringLiteral("tok-b"))}),
                  "a");
    auto &auth = start();
    QCOMPARE(authState().accountId, std::optional<QString>(QStringLiteral("a")));
    QVERIFY(task_runner::run(auth.logout()).ok());
    QCOMPARE(authState().status, AuthStatus::Authenticated);
    QCOMPARE(authState().accountId, std::optional<QString>(QStringLiteral("b")));
    const AccountsState accounts = m_env->scope().read(accountsControllerProvider);
    QCOMPARE(accounts.accounts.size(), 1);
    QCOMPARE(accounts.accounts.first().id, QStringLiteral("b"));
    // The request to the server may arrive after the logout task has ended, so the count is
    // polled. Its body must carry A's refresh token even though B is active by then.
    QTRY_COMPARE(m_server->count("POST", "/api/auth/logout"), 1);
    QCOMPARE(QString::fromStdString(m_server->last("POST", "/api/auth/logout")->json().dump()),
             QStringLiteral(R"({"refreshToken":"refresh-tok-a"})"));
}

// Removing the account does not depend on the server. The logout succeeds while the connection is
// dropped, and the failure only reaches the log. The end is a chosen one, so the expired mark
// stays off.
void AuthControllerTest::logoutWithoutNetworkRemovesAtOnce()
{
    storeAccounts(Json::array({accountJson(QStringLiteral("a"), api(), 1, QStringLiteral("2026-01-01T00:00:00Z"), QStringLiteral("tok-a"))}),
                  "a");
    Reply dropped;
    dropped.dropConnection = true;
    m_server->on("POST", "/api/auth/logout", dropped);
    auto &auth = start();
    LogCapture log;
    QVERIFY(task_runner::run(auth.logout()).ok());
    QCOMPARE(authState().status, AuthStatus::Unauthenticated);
    QVERIFY(!authState().sessionExpired);
    QVERIFY(m_env->scope().read(accountsControllerProvider).accounts.isEmpty());
    // The address of the removed account stays as the server for the next login.
    QCOMPARE(m_env->scope().read(loginServerBaseUrlProvider), api());
    // The failed request is reported some time after the logout itself is done, so the line is
    // waited for.
    QTRY_VERIFY(std::any_of(log.lines().cbegin(), log.lines().cend(),
                            [](const QString &line) { return line.startsWith(QStringLiteral("Abmelden am Server fehlgeschlagen: ")); }));
    for (const QString &line : log.lines())
        QVERIFY2(!line.contains(QStringLiteral("tok-a")), qPrintable(line));
}

// Deleting the account on the server makes a separate logout request needless. Locally it ends
// like a logout: the account is removed and B takes over.
void AuthControllerTest::deleteAccountSendsNoLogout()
{
    storeAccounts(Json::array({accountJson(QStringLiteral("a"), api(), 1, QStringLiteral("2026-01-02T00:00:00Z"), QStringLiteral("tok-a")),
                               accountJson(QStringLiteral("b"), api(), 2, QStringLiteral("2026-01-01T00:00:00Z"), QStringLiteral("tok-b"))}),
                  "a");
    m_server->on("DELETE", "/api/me", Reply::empty(204));
    auto &auth = start();
    QVERIFY(task_runner::run(auth.deleteAccount()).ok());
    // The body carries a fixed confirmation word that the caller of deleteAccount() does not pass
    // in.
    QCOMPARE(QString::fromStdString(m_server->last("DELETE", "/api/me")->json().dump()), QStringLiteral(R"({"confirm":"LÖSCHEN"})"));
    QCOMPARE(authState().accountId, std::optional<QString>(QStringLiteral("b")));
    // A logout request would be sent in the background, so the scope has to come to rest before a
    // count of 0 means anything.
    QVERIFY(testing_support::settle(m_env->scope()));
    QCOMPARE(m_server->count("POST", "/api/auth/logout"), 0);
    QCOMPARE(m_env->scope().read(accountsControllerProvider).accounts.size(), 1);
}

void AuthControllerTest::forgetExpiredActiveAccountKeepsServer()
{
    storeAccounts(Json::array({accountJson(QStringLiteral("a"), api(), 1, QStringLiteral("2026-01-01T00:00:00Z"), std::nullopt, true)}),
                  "a");
    // Replaces the address set in init() with a different one. If the login address equals api()
    // at the end, it must come from the forgotten account and not from the preferences.
    m_env->preferences()->setString(PreferenceKeys::serverBaseUrl(), QStringLiteral("https://elsewhere.example/api"));
    auto &auth = start();
    QVERIFY(task_runner::run(auth.forgetAccount(QStringLiteral("a"))).ok());
    QVERIFY(m_env->scope().read(accountsControllerProvider).accounts.isEmpty());
    QCOMPARE(m_env->scope().read(loginServerBaseUrlProvider), api());
    QCOMPARE(authState().status, AuthStatus::Unauthenticated);
}

VELMORANTHIX_TEST_GUILESS_MAIN(AuthControllerTest)

} // namespace auth_controller_test
#include "auth_controller_test.moc"
