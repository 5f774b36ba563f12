/*
 * Runs the deep link handler against a local HTTP server, with a link source and a navigator that
 * the test supplies through scope overrides. A link emitted on the source passes through the
 * handler and ends up either in the navigator's lists or, while it has to wait, in one of the
 * pending or deferred providers, and the tests read both places. The scope is prepared before the
 * handler is first read, because that read brings the handler to life. Most tests then let the
 * sign-in state settle, and sign in if they need an account, before they emit links.
 */
#include "core/join/deep_link_handler.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/auth/auth_controller.h"
#include "core/settings/preference_keys.h"

#include "core/api/task_runner.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"

#include <QTest>

namespace deep_link_handler_test {

using testing_support::TestScope;
using Reply = HttpTestServer::Reply;

namespace {

// Records where the handler sends its targets.
class RecordingNavigator final : public DeepLinkNavigator {
public:
    void go(const QString &location) override { locations.push_back(location); }
    void openNotificationById(qint64 id) override { notifications.push_back(id); }
    bool storeQuickAction(const QUrl &link) override
    {
        const bool known = link.path() == QLatin1String("/sick");
        if (known)
            quickActions.push_back(link);
        return known;
    }

    // The lists keep call order and repeats, so comparing a whole list also proves that no
    // additional call was made.
    QStringList locations;
    QList<qint64> notifications;
    QList<QUrl> quickActions;
};

// Used in both the login reply and the "/api/me" reply, so the two describe the same user.
Json userJson()
{
    return Json{{"id", 1}, {"email", "anna@lk.at"}, {"firstName", "Anna"}, {"lastName", "Berger"},
                {"displayName", "Anna Berger"}, {"createdAt", "2025-01-01T00:00:00Z"}};
}

} // namespace

class DeepLinkHandlerTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void myShiftsTargets_data();
    void myShiftsTargets();
    void notificationLinks_data();
    void notificationLinks();
    void linksWaitForTheSignIn();
    void actionLinks();
    void loginCodeWhileSignedInAddsAnAccount();
    void loginCodeWhileInitializingIsDeferred();
    void loginCodeWithAnInsecureServerIsDropped();
    void tokenSignInFailureIsShown();
    void magicLinkErrors_data();
    void magicLinkErrors();

private:
    void startHandler();
    void signIn();
    // Emits on the source the handler listens to. Many checks read the result directly after a
    // send, so they depend on the handler reacting within the emit.
    void send(const char *link) { Q_EMIT m_source->linkReceived(QUrl(QString::fromUtf8(link))); }
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    // Held here as well as in the scope, so the test can emit links and read the recorded calls
    // while the handler uses the same objects.
    std::shared_ptr<IncomingLinkSource> m_source;
    std::shared_ptr<RecordingNavigator> m_navigator;
};

// Qt Test calls this before every test function and every data row, so no pending link or recorded
// call carries over from one row to the next.
void DeepLinkHandlerTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    // The base address ends in "/api", which is why the replies below are registered under paths
    // starting with "/api".
    m_env->preferences()->setString(PreferenceKeys::serverBaseUrl(), m_server->url("/api"));
    m_source = std::make_shared<IncomingLinkSource>();
    m_navigator = std::make_shared<RecordingNavigator>();
    // Both overrides must be set before startHandler() reads the handler provider, or the handler
    // would be built without the test's source and navigator.
    scope().overrideWithValue(deepLinkStreamProvider, m_source);
    // The scope is given the interface type, while m_navigator keeps the recording type for the
    // checks.
    scope().overrideWithValue(deepLinkNavigatorProvider, std::shared_ptr<DeepLinkNavigator>(m_navigator));
    // The expiry lies far ahead, so the token stays valid for the whole run.
    m_server->on("POST", "/api/auth/login",
                 Reply::json(Json{{"accessToken", "tok"}, {"expiresAt", "2099-01-01T00:00:00Z"}, {"refreshToken", "r"}, {"user", userJson()}}));
    m_server->on("GET", "/api/me", Reply::json(Json{{"user", userJson()}, {"organizations", Json::array()}}));
}

void DeepLinkHandlerTest::cleanup()
{
    // The scope goes before the server, so that what it owns is gone before the address it talks
    // to disappears.
    m_env.reset();
    m_server.reset();
}

// Reads the provider only to create the handler, then waits until the sign-in state has settled. A
// login code sent earlier would be deferred, as loginCodeWhileInitializingIsDeferred() shows.
void DeepLinkHandlerTest::startHandler()
{
    (void)scope().read(deepLinkHandlerProvider);
    QTRY_VERIFY(scope().read(authControllerProvider).status != AuthStatus::Initializing);
}

// Runs the login to its end and puts the error text into the failure message. The status is
// awaited separately, since links held back for the sign-in are released once it is Authenticated.
void DeepLinkHandlerTest::signIn()
{
    const auto outcome = task_runner::run(scope().controller(authControllerProvider).login(QStringLiteral("anna@lk.at"), QStringLiteral("pw")));
    QVERIFY2(outcome.ok(), qPrintable(describeError(outcome.error)));
    QTRY_VERIFY(scope().read(authControllerProvider).status == AuthStatus::Authenticated);
}

void DeepLinkHandlerTest::myShiftsTargets_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("target");
    QTest::newRow("a day") << "velmoranthix://my-shifts?date=2025-03-04" << "/my-shifts?date=2025-03-04";
    // The month must have two digits; a date in another form is ignored and the default tab opens.
    QTest::newRow("one-digit month") << "velmoranthix://my-shifts?date=2025-3-04" << "/my-shifts?tab=shifts";
    // The form is right but February has no 30th, so the date is checked against the calendar too.
    QTest::newRow("no such day") << "velmoranthix://my-shifts?date=2025-02-30" << "/my-shifts?tab=shifts";
    QTest::newRow("swaps tab") << "velmoranthix://my-shifts?tab=swaps" << "/my-shifts?tab=swaps";
    QTest::newRow("nothing") << "velmoranthix://my-shifts" << "/my-shifts?tab=shifts";
}

// The target is computed from the link alone, so neither handler nor sign-in is needed.
void DeepLinkHandlerTest::myShiftsTargets()
{
    QFETCH(QString, link);
    QFETCH(QString, target);
    QCOMPARE(myShiftsLinkTarget(QUrl(link)), target);
}

void DeepLinkHandlerTest::notificationLinks_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("location");
    QTest::addColumn<qint64>("notification"); // 0: none
    // An id has to be a positive number. With 0 or "x" the link still opens the notification list.
    QTest::newRow("id 0") << "velmoranthix://notifications?id=0" << "/notifications" << qint64(0);
    QTest::newRow("id x") << "velmoranthix://notifications?id=x" << "/notifications" << qint64(0);
    // A valid id goes through openNotificationById() and causes no go() call, hence the empty
    // location.
    QTest::newRow("id 42") << "velmoranthix://notifications?id=42" << "" << qint64(42);
    QTest::newRow("plan") << "velmoranthix://plan" << "/plan" << qint64(0);
    // Unknown hosts and foreign schemes are ignored, even while signed in.
    QTest::newRow("other host") << "velmoranthix://elsewhere" << "" << qint64(0);
    QTest::newRow("other scheme") << "mailto:anna@lk.at" << "" << qint64(0);
}

void DeepLinkHandlerTest::notificationLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, location);
    QFETCH(qint64, notification);
    startHandler();
    signIn();
    Q_EMIT m_source->linkReceived(QUrl(link));
    // An empty location in the row means that go() must not have been called at all.
    QCOMPARE(m_navigator->locations, location.isEmpty() ? QStringList() : QStringList{location});
    QCOMPARE(m_navigator->notifications, notification ? QList<qint64>{notification} : QList<qint64>());
}

// Signed out, there is one slot for a location and another for a notification. "/plan" is replaced
// by "/my-shifts?tab=swaps", while id 42 waits beside it, so three links lead to one location and
// one notification.
void DeepLinkHandlerTest::linksWaitForTheSignIn()
{
    startHandler();
    send("velmoranthix://plan");
    send("velmoranthix://my-shifts?tab=swaps");
    send("velmoranthix://notifications?id=42");
    QVERIFY(m_navigator->locations.isEmpty());
    QCOMPARE(scope().read(pendingDeepLinkLocationProvider), std::optional<QString>(QStringLiteral("/my-shifts?tab=swaps")));
    signIn();
    // Only the later location, after the notification.
    QTRY_COMPARE(m_navigator->locations, QStringList{QStringLiteral("/my-shifts?tab=swaps")});
    // Needs no waiting: the notification is delivered before the location that was just awaited.
    QCOMPARE(m_navigator->notifications, QList<qint64>{42});
    // Both slots must be empty after delivery, or a later sign-in would open the same targets
    // again.
    QCOMPARE(scope().read(pendingDeepLinkLocationProvider), std::nullopt);
    QCOMPARE(scope().read(pendingDeepLinkNotificationProvider), std::nullopt);
}

// Stays signed out. A refused action leaves no location behind; an accepted one is stored at once,
// and only its page waits for the sign-in.
void DeepLinkHandlerTest::actionLinks()
{
    startHandler();
    send("velmoranthix://action/unknown");
    QVERIFY(m_navigator->quickActions.isEmpty());
    QCOMPARE(scope().read(pendingDeepLinkLocationProvider), std::nullopt);
    send("velmoranthix://action/sick");
    QCOMPARE(m_navigator->quickActions.size(), 1);
    QCOMPARE(scope().read(pendingDeepLinkLocationProvider), std::optional<QString>(QStringLiteral("/my-shifts?tab=shifts")));
}

void DeepLinkHandlerTest::loginCodeWhileSignedInAddsAnAccount()
{
    startHandler();
    signIn();
    send("velmoranthix://login?code=ABCD-EFGH-JKLM");
    const auto pending = scope().read(pendingLoginCodeProvider);
    QVERIFY(pending);
    // The code is kept in its normalized form, without the dashes of the link.
    QCOMPARE(pending->link.code, QStringLiteral("ABCDEFGHJKLM"));
    // With somebody signed in, the code must add a second account and not replace the current one.
    QVERIFY(pending->addsAccount);
    QTRY_VERIFY(scope().read(accountsControllerProvider).adding);
    QTRY_COMPARE(m_navigator->locations, QStringList{QStringLiteral("/login?tab=code")});
}

void DeepLinkHandlerTest::loginCodeWhileInitializingIsDeferred()
{
    (void)scope().read(deepLinkHandlerProvider);
    // The provider is read directly, because startHandler() would wait until this state is over.
    QCOMPARE(scope().read(authControllerProvider).status, AuthStatus::Initializing);
    send("velmoranthix://login?code=ABCDEFGHJKLM");
    // Until the restore ends it is unknown whether the code adds an account, so it sits in its own
    // slot and nothing opens.
    QVERIFY(scope().read(deferredLoginCodeProvider));
    QVERIFY(!scope().read(pendingLoginCodeProvider));
    QVERIFY(m_navigator->locations.isEmpty());
    // No stored account: the restore ends signed out, and the code opens as a first account.
    QTRY_VERIFY(scope().read(pendingLoginCodeProvider).has_value());
    QVERIFY(!scope().read(pendingLoginCodeProvider)->addsAccount);
    QVERIFY(!scope().read(deferredLoginCodeProvider));
    QCOMPARE(m_navigator->locations, QStringList{QStringLiteral("/login?tab=code")});
}

void DeepLinkHandlerTest::loginCodeWithAnInsecureServerIsDropped()
{
    startHandler();
    send("velmoranthix://login?code=ABCDEFGHJKLM&server=http%3A%2F%2Fevil.example.com%2Fapi");
    QVERIFY(!scope().read(pendingLoginCodeProvider));
    QVERIFY(m_navigator->locations.isEmpty());
    // As a typed address: a private-network host on plain http is refused too.
    send("velmoranthix://login?code=ABCDEFGHJKLM&server=http%3A%2F%2F192.168.1.5%3A8080%2Fapi");
    QVERIFY(!scope().read(pendingLoginCodeProvider));
    QVERIFY(m_navigator->locations.isEmpty());
    // Plain http on this computer may be used; the form asks before using it.
    send("velmoranthix://login?code=ABCDEFGHJKLM&server=http%3A%2F%2F127.0.0.1%3A8080%2Fapi");
    QVERIFY(scope().read(pendingLoginCodeProvider));
}

void DeepLinkHandlerTest::tokenSignInFailureIsShown()
{
    m_server->on("POST", "/api/auth/magic-link/exchange", Reply::json(400, Json{{"error", "LINK_USED"}, {"message", "Benutzt."}}));
    startHandler();
    // An empty token must not reach the server, which the request count of 0 proves.
    send("velmoranthix://auth?token=");
    QCOMPARE(m_server->count("POST", "/api/auth/magic-link/exchange"), 0);
    send("velmoranthix://auth?token=t1");
    // Busy is set within the emit, before the reply can arrive, so a waiting state can be shown at
    // once.
    QVERIFY(scope().read(deepLinkLoginProvider).busy);
    QTRY_VERIFY(!scope().read(deepLinkLoginProvider).busy);
    // The text is chosen by the error code LINK_USED; the server's own message "Benutzt." is not
    // shown.
    QCOMPARE(scope().read(deepLinkLoginProvider).error,
             std::optional<QString>(QStringLiteral("Dieser Link wurde bereits verwendet. Bitte fordere einen neuen Anmeldelink an.")));
    scope().controller(deepLinkLoginProvider).clear();
    QCOMPARE(scope().read(deepLinkLoginProvider), DeepLinkLoginState{});
}

void DeepLinkHandlerTest::magicLinkErrors_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("expired") << "LINK_EXPIRED" << "Der Link ist abgelaufen. Bitte fordere einen neuen Anmeldelink an.";
    QTest::newRow("used") << "LINK_USED" << "Dieser Link wurde bereits verwendet. Bitte fordere einen neuen Anmeldelink an.";
    QTest::newRow("code") << "INVALID_CODE" << "Der Code stimmt nicht. Bitte prüfe die sechs Ziffern aus der E-Mail.";
    QTest::newRow("taken") << "EMAIL_TAKEN"
                           << "Diese E-Mail-Adresse gehört inzwischen zu einem anderen Konto. Bitte hinterlege eine andere Adresse.";
    QTest::newRow("not found") << "NOT_FOUND" << "Dieser Link ist ungültig. Bitte fordere einen neuen Anmeldelink an.";
    // This code has no entry in magicLinkErrorTexts, so the message sent by the server is shown
    // instead.
    QTest::newRow("too many") << "TOO_MANY_REQUESTS" << "Server sagt nein.";
}

void DeepLinkHandlerTest::magicLinkErrors()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    const ApiException error(400, code, QStringLiteral("Server sagt nein."));
    QCOMPARE(describeError(std::make_exception_ptr(error), magicLinkErrorTexts), text);
    // The same error once more, now nested inside a runtime_error. describeError() has to look
    // through the outer exception, or its text would hide the real cause.
    std::exception_ptr wrapped;
    try {
        try {
            throw error;
        } catch (...) {
            // Must run inside the catch block, since it attaches the exception being handled at
            // that moment.
            std::throw_with_nested(std::runtime_error("provider"));
        }
    } catch (...) {
        wrapped = std::current_exception();
    }
    QCOMPARE(describeError(wrapped, magicLinkErrorTexts), text);
}

// The class has Q_OBJECT inside a .cpp file, so the moc output must be included below, after the
// class definition.
VELMORANTHIX_TEST_GUILESS_MAIN(DeepLinkHandlerTest)

} // namespace deep_link_handler_test
#include "deep_link_handler_test.moc"
