// The sign-in page in its three modes, driven as a user drives it against
// the loopback server. The e-mail sign-in runs on stepped time: the page's
// timers are set far out and the test calls their steps itself, with the
// program clock moved by hand.

#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/auth/auth_timings.h"
#include "core/auth/stored_accounts.h"
#include "core/settings/preference_keys.h"
#include "features/auth/login_code_form.h"
#include "features/auth/magic_login_screen.h"
#include "features/auth/server_pill.h"
#include "support/accessibility_probe.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QAbstractScrollArea>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace sign_in_screen_test {

using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// Start of the hand-moved clock. Expiries are written as offsets from it, so the countdown and
// "gültig" texts can be compared exactly: addSecs(15 * 60) is 08:15 UTC and must read as 15
// minutes.
const QDateTime kSignInStart(QDate(2026, 3, 2), QTime(8, 0), Qt::UTC);

Json signInUserJson()
{
    return Json{{"id", 1},        {"email", "anna@klinik.at"}, {"firstName", "Anna"}, {"lastName", "Berger"},
                {"displayName", "Anna Berger"}, {"emailVerified", true}, {"createdAt", "2025-01-01T00:00:00Z"}};
}

// A successful sign-in body, used for the password reply, the code exchange and the confirmed
// poll. The access token must stay equal to the bearer token that the /api/me handler in init()
// accepts, or that request gets a 401 after sign-in.
Json signInAuthJson()
{
    return Json{{"accessToken", "tok-a"}, {"expiresAt", "2099-01-01T00:00:00Z"}, {"refreshToken", "refresh-a"},
                {"refreshExpiresAt", nullptr}, {"user", signInUserJson()}};
}

// The caller passes an absolute time, normally derived from kSignInStart or m_now, because the
// page measures validity against the moved clock and not the real one. The request id and poll
// token come back in the poll body, where emailLinkWaitsPollsAndExpires() checks them.
Json magicStartJson(const QDateTime &expiresAt)
{
    return Json{{"requestId", "req-1"}, {"pollToken", "poll-1"}, {"expiresAt", toStd(expiresAt.toString(Qt::ISODate))},
                {"sentTo", "anna@klinik.at"}};
}

// Collects Qt log messages for as long as the object lives, then puts the previous handler back.
// The handler is process-wide and the lines are shared by all instances, so use one capture at a
// time.
class SignInLogCapture final {
public:
    // Clearing first keeps lines of an earlier capture out of this one.
    SignInLogCapture() { s_lines.clear(); m_previous = qInstallMessageHandler(&SignInLogCapture::handle); }
    ~SignInLogCapture() { qInstallMessageHandler(m_previous); }
    [[nodiscard]] QString all() const { return s_lines.join(QLatin1Char('\n')); }

private:
    // Must be static, since Qt takes a plain function pointer here. Messages are kept and not
    // passed on to the previous handler, so they do not show in the test output during a capture.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message) { s_lines << message; }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace

// Qt Test runs init() and cleanup() around every data row, not just around every test function, so
// each row gets its own server, scope and screen, and the clock is back at its start.
class SignInScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void modeFollowsTab_data();
    void modeFollowsTab();
    void passwordSignIn();
    void wrongPasswordShowsInlineError();
    void emptyFieldsAreRefusedWithoutRequest();
    void loginCodeInEmailFieldSwitchesToCode();
    void emailLinkWaitsPollsAndExpires();
    void emailCodeEntry();
    void confirmedLinkSignsInWithoutOverlap();
    void otherAddressReturnsToForm();

    void tabStopsAreNamedControls_data();
    void tabStopsAreNamedControls();
    void fieldsAreTiedToTheirLabels_data();
    void fieldsAreTiedToTheirLabels();
    void passwordToggleTakesKeyboardFocus();
    void modeTabsSwitchOnTheirPressAction_data();
    void modeTabsSwitchOnTheirPressAction();
    void modeTabsTakeEnter_data();
    void modeTabsTakeEnter();
    void errorsAreAnnounced_data();
    void errorsAreAnnounced();
    void unansweredSignInMarksTheServer_data();
    void unansweredSignInMarksTheServer();
    void storageNoteOnlyWithoutKeyring_data();
    void storageNoteOnlyWithoutKeyring();

private:
    // The screen stays owned by m_screen. The returned pointer is good until cleanup() or the next
    // call.
    MagicLoginScreen *showScreen(LoginMode mode, AuthTimings timings = {});
    void sendLink(MagicLoginScreen *screen, const QDateTime &expiresAt);
    [[nodiscard]] QString api() const { return m_server->url(QStringLiteral("/api")); }
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    [[nodiscard]] AuthStatus status() { return scope().read(authControllerProvider).status; }

    // The scope's clock reads this member at every call, so assigning to it moves the program's
    // time without any waiting.
    QDateTime m_now = kSignInStart;
    // Declared in the order of dependence: the scope talks to the server, and the screen uses the
    // scope. Destruction runs backwards, the same order that cleanup() uses.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<MagicLoginScreen> m_screen;
};

void SignInScreenTest::init()
{
    m_now = kSignInStart;
    m_server = std::make_unique<HttpTestServer>();
    // The lambda captures the fixture and not the value, so later changes to m_now reach the
    // program.
    m_env = std::make_unique<TestScope>(TestScopeOptions{.clock = [this] { return m_now; }});
    // The address has to be in the preferences before the first read of the auth controller below,
    // so that it starts out against the loopback server.
    m_env->preferences()->setString(PreferenceKeys::serverBaseUrl(), api());
    // Answers by token: without "Bearer tok-a" the caller is refused, so a test ends up
    // Authenticated only with the token from signInAuthJson().
    m_server->on("GET", "/api/me", [](const HttpTestServer::Request &request) {
        if (request.header("Authorization") == "Bearer tok-a")
            return Reply::json({{"user", signInUserJson()}, {"organizations", Json::array()}});
        return Reply::json(401, {{"error", "UNAUTHORIZED"}, {"message", "Nicht angemeldet."}});
    });
    (void)scope().read(authControllerProvider);
    // Tests start from a settled signed-out state. If this check fails, Qt Test skips the test
    // body. No request may be sent up to here, since emptyFieldsAreRefusedWithoutRequest() expects
    // a total of zero.
    QVERIFY(waitUntil([this] { return status() == AuthStatus::Unauthenticated; }));
}

void SignInScreenTest::cleanup()
{
    // The screen was built on a reference to the scope, so it goes first; the server goes last,
    // when nothing is left to call it.
    m_screen.reset();
    m_env.reset();
    m_server.reset();
}

MagicLoginScreen *SignInScreenTest::showScreen(LoginMode mode, AuthTimings timings)
{
    // The override comes before the screen is built, so that the page finds these timings from the
    // start. The poll interval is also handed to the constructor, from the same object, so the two
    // cannot differ.
    scope().overrideWithValue(authTimingsProvider, timings);
    m_screen = std::make_unique<MagicLoginScreen>(scope(), timings.magicLinkPoll, mode);
    m_screen->resize(1280, 820);
    // The page must really be shown: isVisible() is false for every child of a hidden window, and
    // many tests check it.
    m_screen->show();
    return m_screen.get();
}

// Brings a page in Link mode to the waiting view. A failed check returns from this helper alone,
// so the calling test still runs on, although it is already marked as failed.
void SignInScreenTest::sendLink(MagicLoginScreen *screen, const QDateTime &expiresAt)
{
    m_server->on("POST", "/api/auth/magic-link", Reply::json(magicStartJson(expiresAt)));
    // The blanks around the address are deliberate: the request below must carry it trimmed, while
    // the field keeps what was typed, as otherAddressReturnsToForm() checks.
    QVERIFY(typeIntoNamed(screen, QStringLiteral("loginEmailField"), QStringLiteral("  anna@klinik.at ")));
    QVERIFY(pressKey(findWidget(screen, QStringLiteral("loginEmailField")), Qt::Key_Return));
    QTRY_VERIFY(screen->isWaiting());
    // Comparing the whole dumped body also proves that no further keys are sent.
    QCOMPARE(QString::fromStdString(m_server->last("POST", "/api/auth/magic-link")->json().dump()),
             QStringLiteral(R"({"email":"anna@klinik.at"})"));
}

// Timers that never fire during a test: the test steps them.
AuthTimings steppedTimings()
{
    // Both intervals are an hour, far longer than a test runs, so poll() and tick() happen when
    // the test calls them. Other timings keep their defaults.
    AuthTimings timings;
    timings.magicLinkPoll = std::chrono::hours(1);
    timings.magicLinkTick = std::chrono::hours(1);
    return timings;
}

void SignInScreenTest::modeFollowsTab_data()
{
    // The enums travel through the table as int and are cast back in the test.
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("primary");
    QTest::newRow("no tab") << int(LoginTab::Link) << int(LoginMode::Link) << "loginSendLink";
    QTest::newRow("password") << int(LoginTab::Password) << int(LoginMode::Password) << "loginSubmit";
    QTest::newRow("code") << int(LoginTab::Code) << int(LoginMode::Code) << "loginCodeSubmit";
}

// Checks two halves joined by the same mode: the route must map to it, and a page opened in it
// must show the matching controls.
void SignInScreenTest::modeFollowsTab()
{
    QFETCH(int, tab);
    QFETCH(int, mode);
    QFETCH(QString, primary);
    // Follows the path from address to mode. For the password row, "/login?tab=password" is
    // matched to a route, its loginTab is Password, and that must give LoginMode::Password. The
    // Link row uses the bare "/login", so it covers the default.
    QCOMPARE(int(loginModeForTab(matchRoute(tab == int(LoginTab::Link)       ? QStringLiteral("/login")
                                            : tab == int(LoginTab::Password) ? QStringLiteral("/login?tab=password")
                                                                             : QStringLiteral("/login?tab=code"))
                                     .loginTab)),
             mode);
    MagicLoginScreen *screen = showScreen(LoginMode(mode));
    QWidget *button = findWidget(screen, primary);
    QVERIFY(button);
    QVERIFY(button->isVisible());
    // The password field exists in every mode and is merely hidden, so it can be looked up without
    // a null check. The code form, by contrast, is null outside Code mode.
    QCOMPARE(findWidget(screen, QStringLiteral("loginPasswordField"))->isVisible(), LoginMode(mode) == LoginMode::Password);
    QCOMPARE(screen->codeForm() != nullptr, LoginMode(mode) == LoginMode::Code);
}

void SignInScreenTest::passwordSignIn()
{
    m_server->on("POST", "/api/auth/login", Reply::json(signInAuthJson()));
    MagicLoginScreen *screen = showScreen(LoginMode::Password);
    // Installed before any typing, so it covers the key presses, the request and the reply.
    SignInLogCapture log;
    QVERIFY(typeIntoNamed(screen, QStringLiteral("loginEmailField"), QStringLiteral("anna@klinik.at")));
    // The leading blank belongs to the password. It must arrive at the server unchanged, unlike
    // the address, which is trimmed.
    QVERIFY(typeIntoNamed(screen, QStringLiteral("loginPasswordField"), QStringLiteral(" geheim-Passwort1")));
    QCOMPARE(findWidget<QLineEdit>(screen, QStringLiteral("loginPasswordField"))->echoMode(), QLineEdit::Password);
    QVERIFY(pressKey(findWidget(screen, QStringLiteral("loginPasswordField")), Qt::Key_Return));
    QTRY_COMPARE(status(), AuthStatus::Authenticated);
    const Json body = m_server->last("POST", "/api/auth/login")->json();
    QCOMPARE(QString::fromStdString(body["password"].get<std::string>()), QStringLiteral(" geheim-Passwort1"));
    // Searched without the leading blank, so a trimmed copy in the log would be found too.
    QVERIFY(!log.all().contains(QStringLiteral("geheim-Passwort1")));
}

void SignInScreenTest::wrongPasswordShowsInlineError()
{
    // This reply stays in place for the second attempt further down.
    m_server->on("POST", "/api/auth/login",
                 Reply::json(401, {{"error", "INVALID_CREDENTIALS"}, {"message", "Falsche Zugangsdaten."}}));
    MagicLoginScreen *screen = showScreen(LoginMode::Password);
    QVERIFY(typeIntoNamed(screen, QStringLiteral("loginEmailField"), QStringLiteral("anna@klinik.at")));
    QVERIFY(typeIntoNamed(screen, QStringLiteral("loginPasswordField"), QStringLiteral("falsch")));
    QVERIFY(clickNamed(screen, QStringLiteral("loginSubmit")));
    QWidget *inlineError = findWidget(screen, QStringLiteral("loginPasswordInlineError"));
    QTRY_VERIFY(inlineError->isVisible());
    // The line may appear before the attempt has fully ended. Waiting for the page to be idle
    // keeps the next steps from meeting a busy form.
    QTRY_VERIFY(!screen->isBusy());
    // Wrong credentials belong to the line under the field; error(), the page's general message,
    // must stay empty.
    QVERIFY(!screen->error());
    QCOMPARE(status(), AuthStatus::Unauthenticated);
    // The typed texts survive; one more character removes the notice.
    QCOMPARE(findWidget<QLineEdit>(screen, QStringLiteral("loginEmailField"))->text(), QStringLiteral("anna@klinik.at"));
    // The last argument appends instead of replacing: "falsch" becomes "falschx", the text that
    // the end of the test expects.
    QVERIFY(typeIntoNamed(screen, QStringLiteral("loginPasswordField"), QStringLiteral("x"), true));
    QVERIFY(!inlineError->isVisible());

    // Switching modes clears every error but keeps the address.
    QVERIFY(clickNamed(screen, QStringLiteral("loginSubmit")));
    // The notice was removed by the extra character, so a second refused attempt is needed to have
    // something for the mode switch to clear.
    QTRY_VERIFY(inlineError->isVisible());
    QTRY_VERIFY(!screen->isBusy());
    QVERIFY(clickText(screen, QStringLiteral("E-Mail-Link")));
    QCOMPARE(screen->mode(), LoginMode::Link);
    QVERIFY(clickText(screen, QStringLiteral("Passwort")));
    QVERIFY(!inlineError->isVisible());
    QCOMPARE(findWidget<QLineEdit>(screen, QStringLiteral("loginPasswordField"))->text(), QStringLiteral("falschx"));
}

void SignInScreenTest::emptyFieldsAreRefusedWithoutRequest()
{
    MagicLoginScreen *screen = showScreen(LoginMode::Password);
    QVERIFY(clickNamed(screen, QStringLiteral("loginSubmit")));
    QCOMPARE(findWidget<QLabel>(screen, QStringLiteral("loginEmailError"))->text(), QStringLiteral("Bitte E-Mail-Adresse eingeben."));
    QCOMPARE(findWidget<QLabel>(screen, QStringLiteral("loginPasswordError"))->text(), QStringLiteral("Bitte Passwort eingeben."));
    // "Passwort vergessen?" with an empty address asks for it and sends nothing.
    QVERIFY(clickText(screen, QStringLiteral("Passwort vergessen? Link per E-Mail schicken")));
    QCOMPARE(screen->mode(), LoginMode::Link);
    QCOMPARE(findWidget<QLabel>(screen, QStringLiteral("loginEmailError"))->text(), QStringLiteral("Bitte E-Mail-Adresse eingeben."));
    // An address without a dot in its domain passes the check for empty input but fails the one
    // for the format.
    QVERIFY(typeIntoNamed(screen, QStringLiteral("loginEmailField"), QStringLiteral("anna@klinik")));
    QVERIFY(clickNamed(screen, QStringLiteral("loginSendLink")));
    QCOMPARE(findWidget<QLabel>(screen, QStringLiteral("loginEmailError"))->text(), QStringLiteral("Ungültige E-Mail-Adresse."));
    // Counts requests to any path since init(), so a stray call at start or from a refused click
    // would show here.
    QCOMPARE(m_server->requests().size(), 0);
}

void SignInScreenTest::loginCodeInEmailFieldSwitchesToCode()
{
    MagicLoginScreen *screen = showScreen(LoginMode::Link);
    // Without blank and hyphen this is eleven characters, one short of a complete login code, so
    // the page must still take it for an address being typed.
    QVERIFY(typeIntoNamed(screen, QStringLiteral("loginEmailField"), QStringLiteral("abcd efgh-123")));
    QCOMPARE(screen->mode(), LoginMode::Link);
    // The twelfth character completes the code. The page switches at once and hands the text over
    // in upper case and in groups of four: "abcd efgh-1234" becomes "ABCD-EFGH-1234".
    QVERIFY(typeIntoNamed(screen, QStringLiteral("loginEmailField"), QStringLiteral("4"), true));
    QCOMPARE(screen->mode(), LoginMode::Code);
    QVERIFY(screen->codeForm());
    QCOMPARE(screen->codeForm()->codeField()->text(), QStringLiteral("ABCD-EFGH-1234"));
    // The text has moved to the code field, so nothing of it may be left behind as an address.
    QCOMPARE(findWidget<QLineEdit>(screen, QStringLiteral("loginEmailField"))->text(), QString());
}

void SignInScreenTest::emailLinkWaitsPollsAndExpires()
{
    MagicLoginScreen *screen = showScreen(LoginMode::Link, steppedTimings());
    sendLink(screen, kSignInStart.addSecs(15 * 60));
    auto *message = findWidget<QLabel>(screen, QStringLiteral("magicWaitingMessage"));
    QCOMPARE(message->text(), QStringLiteral("Wir haben einen Anmeldelink an <b>anna@klinik.at</b> geschickt. Er ist 15 Minuten gültig."));
    auto *resend = findWidget<QPushButton>(screen, QStringLiteral("magicResend"));
    QCOMPARE(resend->text(), QStringLiteral("Erneut senden in 1:00"));
    // Optional picture of the waiting view, taken only when the variable is set. A normal run
    // skips it.
    if (qEnvironmentVariableIsSet("SIGNIN_SCREENSHOT_DIR"))
        QVERIFY(grabToPng(screen, qEnvironmentVariable("SIGNIN_SCREENSHOT_DIR") + QStringLiteral("/signin-waiting-1280.png")));
    QVERIFY(!resend->isEnabled());

    // A slow poll is never overlapped by the next steps.
    m_server->on("POST", "/api/auth/magic-link/poll", Reply::json({{"status", "PENDING"}}).delayed(300));
    // The first step sends a request that stays unanswered for 300 ms. The two calls after it fall
    // into that time and must return without sending.
    screen->poll();
    QTRY_COMPARE(m_server->count("POST", "/api/auth/magic-link/poll"), 1);
    screen->poll();
    screen->poll();
    QVERIFY(settle(scope()));
    QCOMPARE(m_server->count("POST", "/api/auth/magic-link/poll"), 1);
    // The macro evaluates its expression again on every try, so the lambda calls poll() each time.
    // Calls are ignored until the first reply is in; then one gets through. Its own reply is
    // delayed as well, which holds back a third request while the count is read as 2.
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            // Once the slow reply is in, the next step polls again.
            m_screen->poll();
            return m_server->count("POST", "/api/auth/magic-link/poll") == 2;
        }(),
        3000);
    // The key order is part of the comparison: requestId is written before pollToken.
    QCOMPARE(QString::fromStdString(m_server->last("POST", "/api/auth/magic-link/poll")->json().dump()),
             QStringLiteral(R"({"requestId":"req-1","pollToken":"poll-1"})"));

    // Clock and tick move together, one second per step, as the real timer would do it: 60 seconds
    // of waiting become 0:59.
    m_now = m_now.addSecs(1);
    screen->tick();
    QCOMPARE(resend->text(), QStringLiteral("Erneut senden in 0:59"));
    // Fifty more steps make 51 seconds in all, which leaves 0:09. This also covers the padding of
    // single digits.
    for (int i = 0; i < 50; ++i) {
        m_now = m_now.addSecs(1);
        screen->tick();
    }
    QCOMPARE(resend->text(), QStringLiteral("Erneut senden in 0:09"));
    // Nine further steps reach the full 60 seconds, and the button text loses its counter.
    for (int i = 0; i < 9; ++i) {
        m_now = m_now.addSecs(1);
        screen->tick();
    }
    QCOMPARE(resend->text(), QStringLiteral("Erneut senden"));
    QTRY_VERIFY(resend->isEnabled());

    // The expiry passes: the view changes and no poll follows.
    QTRY_VERIFY(!screen->isBusy());
    // Jumps from 08:01:00 to exactly 08:15:00, the expiry itself. The link must count as expired
    // at that instant, not a second later.
    m_now = kSignInStart.addSecs(15 * 60);
    screen->tick();
    QVERIFY(screen->isExpired());
    QCOMPARE(findWidget<QLabel>(screen, QStringLiteral("magicWaitingTitle"))->text(), QStringLiteral("Link abgelaufen"));
    QCOMPARE(message->text(), QStringLiteral("Der Anmeldelink an <b>anna@klinik.at</b> ist nicht mehr gültig. Fordere einfach "
                                             "einen neuen an."));
    QTRY_VERIFY(!screen->isBusy());
    // The number of polls so far is taken as a baseline once the page is idle, so the check below
    // does not depend on how many were sent before.
    const int polls = m_server->count("POST", "/api/auth/magic-link/poll");
    screen->poll();
    QVERIFY(settle(scope()));
    QCOMPARE(m_server->count("POST", "/api/auth/magic-link/poll"), polls);

    // "Neuen Link senden" works at once and starts a fresh wait.
    m_server->on("POST", "/api/auth/magic-link", Reply::json(magicStartJson(m_now.addSecs(61))));
    QVERIFY(clickNamed(screen, QStringLiteral("magicNewLink")));
    // The new link expires 61 seconds after the current clock time. The message must give that as
    // "1 Minute", in the singular and not rounded up to 2.
    QTRY_VERIFY(!screen->isExpired());
    QCOMPARE(m_server->count("POST", "/api/auth/magic-link"), 2);
    // The countdown for sending again starts over in full, although the previous one had already
    // run out.
    QCOMPARE(screen->resendWait(), 60);
    QCOMPARE(message->text(), QStringLiteral("Wir haben einen Anmeldelink an <b>anna@klinik.at</b> geschickt. Er ist 1 Minute gültig."));
}

void SignInScreenTest::emailCodeEntry()
{
    MagicLoginScreen *screen = showScreen(LoginMode::Link, steppedTimings());
    sendLink(screen, kSignInStart.addSecs(15 * 60));
    QVERIFY(clickText(screen, QStringLiteral("Code aus der E-Mail eingeben")));
    auto *field = findWidget<QLineEdit>(screen, QStringLiteral("magicCodeField"));
    QVERIFY(field->isVisible());
    // Five digits do not submit by themselves, so the button is pressed. The page has to refuse
    // the short code on its own, and the exchange count stays at zero.
    QVERIFY(typeInto(field, QStringLiteral("12345")));
    QVERIFY(clickNamed(screen, QStringLiteral("magicCodeSubmit")));
    QCOMPARE(screen->error().value_or(QString()), QStringLiteral("Bitte den 6-stelligen Code aus der E-Mail eingeben."));
    QCOMPARE(m_server->count("POST", "/api/auth/magic-link/exchange"), 0);

    m_server->on("POST", "/api/auth/magic-link/exchange",
                 Reply::json(400, {{"error", "INVALID_CODE"}, {"message", "Falsch."}}));
    // The sixth digit, appended to "12345", sends the code without a click.
    QVERIFY(typeInto(field, QStringLiteral("6"), true));
    QTRY_COMPARE(m_server->count("POST", "/api/auth/magic-link/exchange"), 1);
    QTRY_COMPARE(screen->error().value_or(QString()),
                 QStringLiteral("Der Code stimmt nicht. Bitte prüfe die sechs Ziffern aus der E-Mail."));
    // A wrong code empties the field for the next try but does not end the wait: the link in the
    // e-mail can still be used.
    QCOMPARE(field->text(), QString());
    QVERIFY(screen->isWaiting());
    QVERIFY(!screen->isExpired());

    m_server->on("POST", "/api/auth/magic-link/exchange", Reply::json(signInAuthJson()));
    // Wait for the field to take input again after the refused attempt, or the new digits could be
    // lost.
    QTRY_VERIFY(field->isEnabled());
    QVERIFY(typeInto(field, QStringLiteral("654321")));
    QTRY_COMPARE(status(), AuthStatus::Authenticated);
    // The exchange names the trimmed address and the code, not the request id and poll token that
    // polling uses.
    QCOMPARE(QString::fromStdString(m_server->last("POST", "/api/auth/magic-link/exchange")->json().dump()),
             QStringLiteral(R"({"email":"anna@klinik.at","code":"654321"})"));
}

void SignInScreenTest::confirmedLinkSignsInWithoutOverlap()
{
    // Real timers, short: each reply takes far longer than the poll interval.
    AuthTimings timings;
    // At 10 ms the timer comes due about fifteen times during each reply of 150 ms. If steps
    // overlapped, the server would count far more than three polls.
    timings.magicLinkPoll = std::chrono::milliseconds(10);
    timings.magicLinkTick = std::chrono::milliseconds(1000);
    // Set up before the link is sent, because real timers may poll as soon as the page waits. Two
    // pending replies and one confirmation make exactly three polls.
    m_server->onSequence("POST", "/api/auth/magic-link/poll",
                         {Reply::json({{"status", "PENDING"}}).delayed(150), Reply::json({{"status", "PENDING"}}).delayed(150),
                          Reply::json({{"status", "CONFIRMED"}, {"auth", signInAuthJson()}}).delayed(150)});
    MagicLoginScreen *screen = showScreen(LoginMode::Link, timings);
    sendLink(screen, kSignInStart.addSecs(15 * 60));
    // The three delays add up to 450 ms; the limit of five seconds leaves room for a slow machine.
    QTRY_COMPARE_WITH_TIMEOUT(status(), AuthStatus::Authenticated, 5000);
    QCOMPARE(m_server->count("POST", "/api/auth/magic-link/poll"), 3);
    // Lets anything still under way finish, then counts again: after the sign-in no timer may send
    // a fourth poll.
    QVERIFY(settle(scope()));
    QCOMPARE(m_server->count("POST", "/api/auth/magic-link/poll"), 3);
}

void SignInScreenTest::otherAddressReturnsToForm()
{
    MagicLoginScreen *screen = showScreen(LoginMode::Link, steppedTimings());
    sendLink(screen, kSignInStart.addSecs(15 * 60));
    // Leaves the waiting view for the form, this time in Password mode.
    QVERIFY(clickNamed(screen, QStringLiteral("magicPasswordInstead")));
    QVERIFY(!screen->isWaiting());
    QCOMPARE(screen->mode(), LoginMode::Password);
    // The field still holds the raw text with its blanks, since trimming was applied to the sent
    // copy.
    QCOMPARE(findWidget<QLineEdit>(screen, QStringLiteral("loginEmailField"))->text(), QStringLiteral("  anna@klinik.at "));
    QVERIFY(findWidget(screen, QStringLiteral("loginPasswordField"))->isVisible());
}

// --- Keyboard and assistive technology

void SignInScreenTest::tabStopsAreNamedControls_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("e-mail link") << int(LoginMode::Link);
    QTest::newRow("password") << int(LoginMode::Password);
    QTest::newRow("login code") << int(LoginMode::Code);
}

void SignInScreenTest::tabStopsAreNamedControls()
{
    // The form pane (a scroll area) once was the first Tab stop, and the fields had no names.
    QFETCH(int, mode);
    MagicLoginScreen *screen = showScreen(LoginMode(mode), steppedTimings());
    const QList<QWidget *> stops = tabStops(screen);
    // Without this check an empty list would let the loop below pass without testing anything.
    QVERIFY(!stops.isEmpty());
    for (QWidget *stop : stops) {
        // Names the failing widget by class and object name in the report. It is a named variable
        // because the messages use a pointer into it.
        const QByteArray what = stop->metaObject()->className() + QByteArray(" ") + stop->objectName().toUtf8();
        QVERIFY2(!qobject_cast<QAbstractScrollArea *>(stop), what.constData());
        QVERIFY2(!accessibleName(stop).isEmpty(), what.constData());
    }
}

void SignInScreenTest::fieldsAreTiedToTheirLabels_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("waiting");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("label");
    QTest::newRow("e-mail") << int(LoginMode::Link) << false << "loginEmailField" << "E-Mail-Adresse";
    QTest::newRow("password") << int(LoginMode::Password) << false << "loginPasswordField" << "Passwort";
    QTest::newRow("login code") << int(LoginMode::Code) << false << "loginCodeField" << "Login-Code";
    // The code field for the e-mail belongs to the waiting view, so this row first has to send a
    // link and open the entry.
    QTest::newRow("code from the e-mail") << int(LoginMode::Link) << true << "magicCodeField"
                                          << "6-stelliger Code aus der E-Mail";
}

void SignInScreenTest::fieldsAreTiedToTheirLabels()
{
    QFETCH(int, mode);
    QFETCH(bool, waiting);
    QFETCH(QString, field);
    QFETCH(QString, label);
    MagicLoginScreen *screen = showScreen(LoginMode(mode), steppedTimings());
    // Needs the link reply from the server; the other rows find their field directly on the opened
    // page.
    if (waiting) {
        sendLink(screen, kSignInStart.addSecs(15 * 60));
        QVERIFY(clickText(screen, QStringLiteral("Code aus der E-Mail eingeben")));
    }
    QWidget *input = findWidget(screen, field);
    QVERIFY(input && input->isVisible());
    QCOMPARE(accessibleName(input), label);
    auto *caption = findByText<QLabel>(screen, label);
    QVERIFY(caption);
    // The buddy ties the visible caption to this very field, so the shown text and the accessible
    // name cannot belong to different inputs.
    QCOMPARE(caption->buddy(), input);
}

void SignInScreenTest::passwordToggleTakesKeyboardFocus()
{
    MagicLoginScreen *screen = showScreen(LoginMode::Password, steppedTimings());
    auto *password = findWidget<QLineEdit>(screen, QStringLiteral("loginPasswordField"));
    auto *toggle = findWidget<QToolButton>(screen, QStringLiteral("passwordVisibilityToggle"));
    QVERIFY(toggle);
    QVERIFY(typeInto(password, QStringLiteral("geheim-Passwort1")));
    // The next Tab stop after the field.
    const QList<QWidget *> stops = tabStops(screen);
    // QList::value() gives null past the end, so a field that is the last stop fails the
    // comparison instead of reading outside the list.
    QCOMPARE(stops.value(stops.indexOf(password) + 1), toggle);
    // Presses a real Tab as well, to prove that the computed order is the one the focus follows.
    QVERIFY(pressKey(password, Qt::Key_Tab));
    // Asks the page for its focus widget, which works even if the window is not the active one.
    QCOMPARE(screen->focusWidget(), toggle);
    QCOMPARE(accessibleName(toggle), QStringLiteral("Passwort anzeigen"));

    // The name tells what the next press will do, so it has to change with the state. Focus stays
    // on the button, which lets a second press hide the password again.
    QVERIFY(pressKey(toggle, Qt::Key_Space));
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    QCOMPARE(accessibleName(toggle), QStringLiteral("Passwort verbergen"));
    QCOMPARE(screen->focusWidget(), toggle);
    QVERIFY(pressKey(toggle, Qt::Key_Space));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(password->text(), QStringLiteral("geheim-Passwort1"));
}

void SignInScreenTest::modeTabsSwitchOnTheirPressAction_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("to");
    // Every row starts in a mode other than its target, so the pressed tab is not selected at
    // first and the switch can be seen.
    QTest::newRow("link to password") << int(LoginMode::Link) << "Passwort" << int(LoginMode::Password);
    QTest::newRow("link to code") << int(LoginMode::Link) << "Mit Code" << int(LoginMode::Code);
    QTest::newRow("password to link") << int(LoginMode::Password) << "E-Mail-Link" << int(LoginMode::Link);
}

void SignInScreenTest::modeTabsTakeEnter_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    // Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter. Both
    // have rows, next to Space.
    QTest::newRow("Enter on Passwort") << int(LoginMode::Link) << "Passwort" << int(Qt::Key_Return) << int(LoginMode::Password);
    QTest::newRow("keypad Enter on Mit Code") << int(LoginMode::Password) << "Mit Code" << int(Qt::Key_Enter)
                                              << int(LoginMode::Code);
    QTest::newRow("Space on E-Mail-Link") << int(LoginMode::Code) << "E-Mail-Link" << int(Qt::Key_Space)
                                          << int(LoginMode::Link);
}

// Written for a bug: Enter on a focused tab did nothing, only Space chose it.
void SignInScreenTest::modeTabsTakeEnter()
{
    QFETCH(int, from);
    QFETCH(QString, tab);
    QFETCH(int, key);
    QFETCH(int, to);
    MagicLoginScreen *screen = showScreen(LoginMode(from), steppedTimings());
    QWidget *tabs = findWidget(screen, QStringLiteral("loginModeSwitch"));
    QVERIFY(tabs);
    auto *target = findByText<QPushButton>(tabs, tab);
    QVERIFY(target);
    target->setFocus(Qt::TabFocusReason);
    // hasFocus() needs an active window, which may take a moment after show().
    QTRY_VERIFY(target->hasFocus());
    // The keypad key is sent with the modifier that a real keypad press carries.
    QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QTRY_COMPARE(screen->mode(), LoginMode(to));
}

void SignInScreenTest::modeTabsSwitchOnTheirPressAction()
{
    // Exposed as check boxes, their toggle action once ticked a second tab and switched nothing.
    QFETCH(int, from);
    QFETCH(QString, tab);
    QFETCH(int, to);
    MagicLoginScreen *screen = showScreen(LoginMode(from), steppedTimings());
    QWidget *tabs = findWidget(screen, QStringLiteral("loginModeSwitch"));
    QVERIFY(tabs);
    auto *target = findByText<QPushButton>(tabs, tab);
    QVERIFY(target);
    QAccessibleInterface *iface = accessibleOf(target);
    QVERIFY(iface);
    // A tab is announced through its role and its selected state. It must not be checkable, or a
    // screen reader would present it as a check box again.
    QCOMPARE(iface->role(), QAccessible::PageTab);
    QCOMPARE(iface->text(QAccessible::Name), tab);
    QVERIFY(!iface->state().selected);
    QVERIFY(!iface->state().checkable);
    QAccessibleActionInterface *actions = iface->actionInterface();
    QVERIFY(actions);
    QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QVERIFY(!actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));

    // Triggers the tab through the accessibility interface, the way a screen reader does, without
    // mouse or keyboard.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(screen->mode(), LoginMode(to));
    // Looks at every segment and not just the pressed one: exactly one may be selected, and it
    // must be the target. That rules out a second ticked tab.
    int selected = 0;
    for (QPushButton *segment : tabs->findChildren<QPushButton *>()) {
        QAccessibleInterface *segmentIface = accessibleOf(segment);
        QCOMPARE(segmentIface->role(), QAccessible::PageTab);
        if (segmentIface->state().selected) {
            ++selected;
            QCOMPARE(segment, target);
        }
    }
    QCOMPARE(selected, 1);
}

void SignInScreenTest::errorsAreAnnounced_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // Wrong credentials get the page's own wording in place of the server's message, while the 423
    // refusal shows the server's text as it came.
    QTest::newRow("wrong password: the line under the field")
        << 401 << "INVALID_CREDENTIALS" << "Falsche Zugangsdaten." << "E-Mail oder Passwort stimmt nicht.";
    QTest::newRow("refusal: the message above the form")
        << 423 << "ACCOUNT_LOCKED" << "Das Konto ist gesperrt." << "Das Konto ist gesperrt.";
}

void SignInScreenTest::errorsAreAnnounced()
{
    // The error lines once were plain groups whose description read "live", which no screen reader
    // takes as a cue: an alert is read out when it is shown.
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // Kept as a value because the second attempt below sends the same refusal again, with a delay.
    const Reply refusal = Reply::json(status, {{"error", toStd(code)}, {"message", toStd(message)}});
    m_server->on("POST", "/api/auth/login", refusal);
    MagicLoginScreen *screen = showScreen(LoginMode::Password, steppedTimings());
    QVERIFY(typeIntoNamed(screen, QStringLiteral("loginEmailField"), QStringLiteral("anna@klinik.at")));
    QVERIFY(typeIntoNamed(screen, QStringLiteral("loginPasswordField"), QStringLiteral("falsch")));
    QVERIFY(clickNamed(screen, QStringLiteral("loginSubmit")));
    // Both conditions are needed: isBusy() is also false before an attempt begins, and the count
    // rises before the reply has been handled.
    QTRY_VERIFY(m_server->count("POST", "/api/auth/login") == 1 && !screen->isBusy());

    // The two error places are different widgets. Taking the visible one lets both rows share the
    // checks that follow.
    QWidget *line = nullptr;
    for (QWidget *candidate : {findWidget(screen, QStringLiteral("loginPasswordInlineError")),
                               findWidget(screen, QStringLiteral("formErrorText"))}) {
        if (candidate && candidate->isVisible())
            line = candidate;
    }
    QVERIFY(line);
    QVERIFY(findByText(line, shown));
    QAccessibleInterface *iface = accessibleOf(line);
    QCOMPARE(iface->role(), QAccessible::AlertMessage);
    QCOMPARE(iface->text(QAccessible::Name), shown);
    // The text belongs in the name; an extra description would be read out on top of it.
    QCOMPARE(iface->text(QAccessible::Description), QString());

    // Each new attempt that fails shows it anew, so it is read out again.
    m_server->on("POST", "/api/auth/login", Reply(refusal).delayed(300));
    // The delay of 300 ms keeps this attempt open long enough for the test to see the line hidden.
    // With an immediate reply it could vanish and return between two looks.
    QVERIFY(clickNamed(screen, QStringLiteral("loginSubmit")));
    QTRY_VERIFY(!line->isVisible());
    QTRY_VERIFY(line->isVisible());
    QCOMPARE(accessibleName(line), shown);
}

// --- Ways out

void SignInScreenTest::unansweredSignInMarksTheServer_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("path");
    // Each mode posts to its own path, and each of them must be able to report the server as
    // unreachable.
    QTest::newRow("password") << int(LoginMode::Password) << "/api/auth/login";
    QTest::newRow("e-mail link") << int(LoginMode::Link) << "/api/auth/magic-link";
    QTest::newRow("login code") << int(LoginMode::Code) << "/api/auth/login-code";
}

void SignInScreenTest::unansweredSignInMarksTheServer()
{
    // "Server nicht erreichbar … Server-Adresse prüfen." must come with a way to another server.
    QFETCH(int, mode);
    QFETCH(QString, path);
    // The server closes the connection without a reply, so the page gets a network failure and not
    // an HTTP status.
    Reply drop;
    drop.dropConnection = true;
    m_server->on("POST", path, drop);
    MagicLoginScreen *screen = showScreen(LoginMode(mode), steppedTimings());
    // One complete sign-in in the current mode, run twice against different replies. A failed
    // check inside returns from the lambda alone, and the test goes on.
    auto attempt = [&] {
        if (LoginMode(mode) == LoginMode::Code) {
            QVERIFY(typeIntoNamed(screen, QStringLiteral("loginCodeField"), QStringLiteral("ABCDEFGH1234")));
            QVERIFY(clickNamed(screen, QStringLiteral("loginCodeSubmit")));
            return;
        }
        QVERIFY(typeIntoNamed(screen, QStringLiteral("loginEmailField"), QStringLiteral("anna@klinik.at")));
        if (LoginMode(mode) == LoginMode::Password) {
            QVERIFY(typeIntoNamed(screen, QStringLiteral("loginPasswordField"), QStringLiteral("geheim-Passwort1")));
            QVERIFY(clickNamed(screen, QStringLiteral("loginSubmit")));
        } else {
            QVERIFY(clickNamed(screen, QStringLiteral("loginSendLink")));
        }
    };
    attempt();
    // The provider holds the address that did not answer, not just a flag, so it is compared with
    // the configured one.
    QTRY_COMPARE(scope().read(signInServerUnreachableProvider), std::optional(api()));
    QVERIFY(scope().read(serverPillShownProvider));
    QVERIFY(waitForWidget(screen, QStringLiteral("serverPill")));

    // An answer, even a refusal, ends it.
    m_server->on("POST", path, Reply::json(429, {{"error", "TOO_MANY_REQUESTS"}, {"message", "Zu viele Versuche."}}));
    // The code form has a busy state of its own, and it exists in Code mode alone, hence the null
    // check. The second attempt must not start before both are idle.
    QTRY_VERIFY(!screen->isBusy() && (!screen->codeForm() || !screen->codeForm()->isBusy()));
    attempt();
    // A 429 proves that the server can be reached, so the address is cleared even though the
    // sign-in failed again.
    QTRY_COMPARE(scope().read(signInServerUnreachableProvider), std::optional<QString>());
}

void SignInScreenTest::storageNoteOnlyWithoutKeyring_data()
{
    QTest::addColumn<bool>("persistent");
    QTest::addColumn<int>("mode");
    QTest::newRow("keyring, e-mail link") << true << int(LoginMode::Link);
    QTest::newRow("keyring, login code") << true << int(LoginMode::Code);
    QTest::newRow("no keyring, e-mail link") << false << int(LoginMode::Link);
    QTest::newRow("no keyring, password") << false << int(LoginMode::Password);
    QTest::newRow("no keyring, login code") << false << int(LoginMode::Code);
}

void SignInScreenTest::storageNoteOnlyWithoutKeyring()
{
    // Without a keyring the sign-in was forgotten at the next start with no word about it.
    QFETCH(bool, persistent);
    QFETCH(int, mode);
    // Set before the page is built, so that the page does not first see the other state.
    m_env->secureStorage().setPersistent(persistent);
    MagicLoginScreen *screen = showScreen(LoginMode(mode), steppedTimings());
    auto *note = findWidget<QLabel>(screen, QStringLiteral("loginStorageNote"));
    QVERIFY(note);
    // Whether storage lasts is an asynchronous value. Checking earlier could find the note hidden
    // just because the answer is still pending.
    QTRY_VERIFY(scope().read(secureStoragePersistentProvider).hasValue());
    QCOMPARE(note->isVisible(), !persistent);
    // The text is set in every row, even where the note stays hidden.
    QCOMPARE(note->text(), QStringLiteral("Die Anmeldung bleibt nur erhalten, bis das Programm beendet wird, weil kein "
                                          "Schlüsselbund verfügbar ist."));
    // Exactly one note per page, also in Code mode, where the page holds the additional code form.
    QCOMPARE(screen->findChildren<LoginStorageNote *>().size(), 1);
}

VELMORANTHIX_TEST_MAIN(SignInScreenTest)

} // namespace sign_in_screen_test
#include "sign_in_screen_test.moc"
