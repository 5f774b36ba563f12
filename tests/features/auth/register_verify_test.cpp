// Registration and verification through the real window and router against
// the loopback server, with nobody signed in.

#include "core/auth/auth_controller.h"
#include "core/auth/auth_timings.h"
#include "core/models/json_utils.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/login_controls.h"
#include "features/auth/verify_screen.h"
#include "support/app_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <memory>

namespace register_verify_test {

using namespace testing_support;
using Reply = HttpTestServer::Reply;
using namespace std::chrono_literals;

namespace {

// GET /api/me and the verify reply both carry this user, so the two sources agree once she is
// signed in. emailVerified is already true because both replies describe the account after
// verification.
Json newUserJson()
{
    return Json{{"id", 4},          {"email", "nora@klinik.at"}, {"firstName", "Nora"}, {"lastName", "Neu"},
                {"displayName", "Nora Neu"}, {"emailVerified", true}, {"createdAt", "2026-01-01T00:00:00Z"}};
}

// Reply of a successful verification: it carries tokens and the user, so entering the code also
// signs in. The expiry lies in 2099 so that the session does not run out during a test.
Json verifiedJson()
{
    return Json{{"accessToken", "tok-v"}, {"expiresAt", "2099-01-01T00:00:00Z"}, {"refreshToken", "refresh-v"},
                {"refreshExpiresAt", nullptr}, {"user", newUserJson()}};
}

// Without a devCode the key is still sent, with JSON null as its value. With "424242" it carries
// that string, and the verify page shows its development hint.
Json registeredJson(std::optional<QString> devCode)
{
    // Both arms of the conditional are wrapped in Json because a string and nullptr have no common
    // type of their own.
    return Json{{"userId", 4},
                {"email", "nora@klinik.at"},
                {"verificationRequired", true},
                {"devVerificationCode", devCode ? Json(toStd(*devCode)) : Json(nullptr)}};
}

// Reads a string out of a recorded request body. The key must be present and hold a string: the
// const lookup cannot insert a missing key, and get() throws on another type.
QString text(const Json &body, const char *key)
{
    return QString::fromStdString(body[key].get<std::string>());
}

} // namespace

// QtTest runs the private slots as tests and pairs a slot with its rows through the _data suffix.
// A test opens a page with startAt() or registerNora(), sets the server's replies, drives widgets
// by object name, then checks what is visible, where the router stands and what the server
// received. Q_OBJECT in a .cpp file needs the .moc include at the end.
class RegisterVerifyTest final : public QObject {
    Q_OBJECT

private:
    // Built anew for each test and each data row, so replies, request counts and sign-in state do
    // not carry over.
    std::unique_ptr<AppFixture> m_app;

    QWidget *window() const { return m_app->window(); }
    // Looks up the label named after the field, such as "register-email-error". A missing or
    // hidden label gives an empty string, so comparing with QString() checks that the user sees no
    // error there.
    [[nodiscard]] QString errorUnder(const QString &field) const
    {
        auto *line = findWidget<QLabel>(window(), field + QStringLiteral("-error"));
        return line && line->isVisible() ? line->text() : QString();
    }
    // Takes the full name of the error line, unlike errorUnder(), which appends a suffix. Missing,
    // hidden and without a message all come back as an empty string.
    [[nodiscard]] QString formError(const QString &name) const
    {
        auto *box = findWidget<ErrorLine>(window(), name);
        return box && box->isVisible() ? box->message().value_or(QString()) : QString();
    }

    // Signed out, on that page, with GET /me of the new user for after the verification.
    void startAt(const QString &location)
    {
        m_app->server().on("GET", QStringLiteral("/api/me"),
                           Reply::json(Json{{"user", newUserJson()}, {"organizations", Json::array()}}));
        m_app->setScopeSetup([](ProviderScope &scope) {
            AuthTimings timings;
            // A cooldown of up to 30 steps then ends after about 30 x 15 ms = 450 ms, well inside
            // the 5000 ms that the resend test allows.
            timings.verifyCooldownTick = 15ms;
            scope.overrideWithValue(authTimingsProvider, timings);
        });
        // The app first comes to rest on /login and only then goes to the wanted page, so the
        // navigation does not run into the start-up. The first wait is longer because it includes
        // that start-up.
        QVERIFY(m_app->start(QStringLiteral("/login")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/login"), 10000);
        m_app->router().go(location);
        QTRY_COMPARE(m_app->location(), location);
    }

    void fillRegistration(const QString &password, const QString &repeat)
    {
        QVERIFY(typeIntoNamed(window(), QStringLiteral("register-first-name"), QStringLiteral("Nora")));
        QVERIFY(typeIntoNamed(window(), QStringLiteral("register-last-name"), QStringLiteral("Neu")));
        QVERIFY(typeIntoNamed(window(), QStringLiteral("register-email"), QStringLiteral(" nora@klinik.at ")));
        QVERIFY(typeIntoNamed(window(), QStringLiteral("register-password"), password));
        QVERIFY(typeIntoNamed(window(), QStringLiteral("register-password-repeat"), repeat));
    }

    // Registers Nora; the page then shows "/verify".
    void registerNora(std::optional<QString> devCode)
    {
        startAt(QStringLiteral("/register"));
        // The reply has to be in place before the click below, since the click sends the request.
        m_app->server().on("POST", QStringLiteral("/api/auth/register"), Reply::json(201, registeredJson(devCode)));
        fillRegistration(QStringLiteral("geheim123"), QStringLiteral("geheim123"));
        QVERIFY(clickNamed(window(), QStringLiteral("register-submit")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/verify"), 5000);
        QVERIFY(m_app->waitForScreen(QStringLiteral("verify-screen")));
    }

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    // QtTest calls init() and cleanup() around every test function and every data row, whereas
    // initTestCase() runs once before them all.
    void init() { m_app = std::make_unique<AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void refusedPasswordsSendNothing_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        // Both passwords have nine characters and differ only in the last one, so the length rule
        // passes and only the comparison can refuse them.
        QTest::newRow("different") << QStringLiteral("geheim123") << QStringLiteral("geheim124")
                                   << QStringLiteral("register-password-repeat")
                                   << QStringLiteral("Die Passwörter stimmen nicht überein.");
        // The two entries are equal but one character short of eight, so only the length rule can
        // refuse them. The message belongs under the first password field, not under the repeat.
        QTest::newRow("seven characters") << QStringLiteral("geheim1") << QStringLiteral("geheim1")
                                          << QStringLiteral("register-password") << QStringLiteral("Mindestens 8 Zeichen.");
    }
    void refusedPasswordsSendNothing()
    {
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, field);
        QFETCH(QString, message);
        startAt(QStringLiteral("/register"));
        fillRegistration(password, repeat);
        // Return in the last field submits the form, so this test covers the keyboard path while
        // the others click the button.
        QVERIFY(pressKey(findWidget(window(), QStringLiteral("register-password-repeat")), Qt::Key_Return));
        QTRY_COMPARE(errorUnder(field), message);
        // The count is read after settling; read at once, a zero could merely mean that a request
        // had not arrived yet.
        QVERIFY(m_app->settle());
        QCOMPARE(m_app->server().count("POST", QStringLiteral("/api/auth/register")), 0);
    }

    void serverFieldErrorsStandUnderTheirFields()
    {
        startAt(QStringLiteral("/register"));
        // The reply names four fields of the form plus "captcha", for which the page has no field.
        // The checks below expect the four texts under their fields and the captcha text nowhere.
        m_app->server().on("POST", QStringLiteral("/api/auth/register"),
                           Reply::json(400, Json{{"error", "VALIDATION_ERROR"},
                                                 {"message", "Bitte Eingaben prüfen."},
                                                 {"fieldErrors",
                                                  {{"firstName", "Vorname zu lang"},
                                                   {"lastName", "Nachname zu lang"},
                                                   {"email", "Adresse schon vergeben"},
                                                   {"password", "Zu schwach"},
                                                   {"captcha", "Nicht gelöst"}}}}));
        fillRegistration(QStringLiteral("geheim123"), QStringLiteral("geheim123"));
        QVERIFY(clickNamed(window(), QStringLiteral("register-submit")));
        // This text comes from the server, so once it is visible the reply has been handled. The
        // field errors are then compared without waiting, which requires the page to show them in
        // the same step.
        QTRY_COMPARE_WITH_TIMEOUT(formError(QStringLiteral("register-error")), QStringLiteral("Bitte Eingaben prüfen."), 5000);
        QCOMPARE(errorUnder(QStringLiteral("register-first-name")), QStringLiteral("Vorname zu lang"));
        QCOMPARE(errorUnder(QStringLiteral("register-last-name")), QStringLiteral("Nachname zu lang"));
        QCOMPARE(errorUnder(QStringLiteral("register-email")), QStringLiteral("Adresse schon vergeben"));
        QCOMPARE(errorUnder(QStringLiteral("register-password")), QStringLiteral("Zu schwach"));
        // The server sent nothing for the repeat field, and the password error must not spill over
        // to it.
        QCOMPARE(errorUnder(QStringLiteral("register-password-repeat")), QString());
        QVERIFY(findAllByText(window(), QStringLiteral("Nicht gelöst")).isEmpty());
        // What was typed stays; names and address went trimmed, the password as typed.
        QCOMPARE(findWidget<QLineEdit>(window(), QStringLiteral("register-password"))->text(), QStringLiteral("geheim123"));
        const Json body = m_app->server().last("POST", QStringLiteral("/api/auth/register"))->json();
        QCOMPARE(text(body, "email"), QStringLiteral("nora@klinik.at"));
        QCOMPARE(text(body, "password"), QStringLiteral("geheim123"));
        QCOMPARE(m_app->location(), QStringLiteral("/register"));
    }

    void afterRegistrationVerifyShowsTheAddress()
    {
        registerNora(std::nullopt);
        QVERIFY(waitForText(window(), QStringLiteral("Wir haben einen 6-stelligen Code an nora@klinik.at gesendet.")));
        // The address is known from the registration, so the page does not offer a field for it.
        // The hint below, by contrast, does exist and is merely hidden when there is no
        // development code.
        QVERIFY(!findWidget(window(), QStringLiteral("verify-email")));
        QVERIFY(!findWidget(window(), QStringLiteral("verify-dev-hint"))->isVisible());
    }

    void sixthDigitVerifiesAndTheRouterLeadsOn()
    {
        registerNora(std::nullopt);
        m_app->server().on("POST", QStringLiteral("/api/auth/verify"), Reply::json(verifiedJson()));
        auto *code = findWidget<QLineEdit>(window(), QStringLiteral("verify-code"));
        // Five digits must not send anything by themselves; the zero count below is the
        // counterpart to the sixth digit, which submits without a click.
        QVERIFY(typeInto(code, QStringLiteral("12345")));
        QVERIFY(m_app->settle());
        QCOMPARE(m_app->server().count("POST", QStringLiteral("/api/auth/verify")), 0);
        // The 6 is added to the digits already there, as the posted code "123456" shows.
        QVERIFY(typeInto(code, QStringLiteral("6"), true));
        // The router moves on by itself after the sign-in. The user from startAt() has no
        // organizations, and the expected page is /onboarding.
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/onboarding"), 5000);
        const Json body = m_app->server().last("POST", QStringLiteral("/api/auth/verify"))->json();
        QCOMPARE(text(body, "code"), QStringLiteral("123456"));
        QCOMPARE(text(body, "email"), QStringLiteral("nora@klinik.at"));
    }

    void fiveDigitsAreRefused()
    {
        registerNora(std::nullopt);
        QVERIFY(typeIntoNamed(window(), QStringLiteral("verify-code"), QStringLiteral("12345")));
        // Pressing the button with five digits is refused in the client: the message appears and
        // the server sees no request.
        QVERIFY(clickNamed(window(), QStringLiteral("verify-submit")));
        QTRY_COMPARE(formError(QStringLiteral("verify-error")), QStringLiteral("Bitte den 6-stelligen Code eingeben."));
        QCOMPARE(m_app->server().count("POST", QStringLiteral("/api/auth/verify")), 0);
    }

    void refusedCodeEmptiesTheField_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        // Every row gets the same server message, "Zu viele Versuche". Here and in the next row a
        // different text is expected, which shows that the page picks it by the error code.
        QTest::newRow("invalid") << QStringLiteral("INVALID_CODE")
                                 << QStringLiteral("Der Code ist ungültig. Bitte prüfen und erneut eingeben.");
        QTest::newRow("expired") << QStringLiteral("CODE_EXPIRED")
                                 << QStringLiteral("Der Code ist abgelaufen. Bitte einen neuen Code anfordern.");
        // A code without a text of its own falls back to the message from the server.
        QTest::newRow("other") << QStringLiteral("TOO_MANY") << QStringLiteral("Zu viele Versuche");
    }
    void refusedCodeEmptiesTheField()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        registerNora(std::nullopt);
        m_app->server().on("POST", QStringLiteral("/api/auth/verify"),
                           Reply::json(400, Json{{"error", toStd(code)}, {"message", "Zu viele Versuche"}}));
        auto *field = findWidget<QLineEdit>(window(), QStringLiteral("verify-code"));
        QVERIFY(typeInto(field, QStringLiteral("654321")));
        QTRY_COMPARE_WITH_TIMEOUT(formError(QStringLiteral("verify-error")), message, 5000);
        QCOMPARE(field->text(), QString());
        // The second attempt is typed only once the field accepts input again.
        QTRY_VERIFY(field->isEnabled());
        // The next six digits verify again.
        QVERIFY(typeInto(field, QStringLiteral("111111")));
        // One request for 654321 and one for 111111. A field that still held the old digits would
        // not reach a fresh sixth digit.
        QTRY_COMPARE(m_app->server().count("POST", QStringLiteral("/api/auth/verify")), 2);
    }

    void resendStartsTheCooldown()
    {
        registerNora(std::nullopt);
        m_app->server().on("POST", QStringLiteral("/api/auth/resend"), Reply::json(Json{{"devVerificationCode", nullptr}}));
        auto *resend = findWidget<QPushButton>(window(), QStringLiteral("verify-resend"));
        QCOMPARE(resend->text(), QStringLiteral("Code erneut senden"));
        QVERIFY(resend->isEnabled());
        QVERIFY(click(resend));
        QTRY_COMPARE(m_app->snackText(),
                     QStringLiteral("Ein neuer Code wurde an nora@klinik.at gesendet."));
        auto *screen = findWidget<VerifyScreen>(window(), QStringLiteral("verify-screen"));
        // Steps may already have passed by the time the snack bar text is seen, so a range is
        // checked and not exactly 30.
        QVERIFY(screen->cooldown() > 0 && screen->cooldown() <= 30);
        QTRY_VERIFY(resend->text().startsWith(QStringLiteral("Code erneut senden (")));
        QVERIFY(!resend->isEnabled());
        // At zero the button loses its counter and can be pressed again, which the next two lines
        // check without waiting.
        QTRY_COMPARE_WITH_TIMEOUT(screen->cooldown(), 0, 5000);
        QCOMPARE(resend->text(), QStringLiteral("Code erneut senden"));
        QVERIFY(resend->isEnabled());
        const Json body = m_app->server().last("POST", QStringLiteral("/api/auth/resend"))->json();
        QCOMPARE(text(body, "email"), QStringLiteral("nora@klinik.at"));
    }

    void failedResendStartsNoCooldown()
    {
        registerNora(std::nullopt);
        m_app->server().on("POST", QStringLiteral("/api/auth/resend"),
                           Reply::json(429, Json{{"error", "RATE_LIMITED"}, {"message", "Bitte später erneut versuchen."}}));
        QVERIFY(clickNamed(window(), QStringLiteral("verify-resend")));
        QTRY_COMPARE(formError(QStringLiteral("verify-error")), QStringLiteral("Bitte später erneut versuchen."));
        auto *resend = findWidget<QPushButton>(window(), QStringLiteral("verify-resend"));
        // The button may still be disabled for the running request, so its return is awaited. The
        // plain label and the zero cooldown then show that a refused resend does not lock it.
        QTRY_VERIFY(resend->isEnabled());
        QCOMPARE(resend->text(), QStringLiteral("Code erneut senden"));
        QCOMPARE(findWidget<VerifyScreen>(window(), QStringLiteral("verify-screen"))->cooldown(), 0);
    }

    void withoutPendingVerificationTheAddressIsAsked()
    {
        // Opened directly, without a registration before it, the page knows no address and has to
        // ask for one. Resending with that field empty is refused before a request goes out.
        startAt(QStringLiteral("/verify"));
        QVERIFY(m_app->waitForScreen(QStringLiteral("verify-email")));
        QVERIFY(clickNamed(window(), QStringLiteral("verify-resend")));
        QTRY_COMPARE(formError(QStringLiteral("verify-error")), QStringLiteral("Bitte E-Mail-Adresse eingeben."));
        QCOMPARE(m_app->server().count("POST", QStringLiteral("/api/auth/resend")), 0);
    }

    void developmentCodeIsTakenOverAndSignsIn()
    {
        registerNora(QStringLiteral("424242"));
        m_app->server().on("POST", QStringLiteral("/api/auth/verify"), Reply::json(verifiedJson()));
        QWidget *hint = findWidget(window(), QStringLiteral("verify-dev-hint"));
        QVERIFY(hint->isVisible());
        QCOMPARE(findWidget<QLabel>(hint, QStringLiteral("verify-dev-code"))->text(),
                 QStringLiteral("Entwicklungsmodus – Code: 424242"));
        // One click takes the code over and submits it; the test neither types nor presses the
        // submit button.
        QVERIFY(clickNamed(window(), QStringLiteral("verify-dev-apply")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->scope().read(authControllerProvider).status, AuthStatus::Authenticated, 5000);
        QCOMPARE(text(m_app->server().last("POST", QStringLiteral("/api/auth/verify"))->json(), "code"), QStringLiteral("424242"));
        // Waited for separately, because the router may follow the new sign-in status a little
        // later.
        QTRY_COMPARE(m_app->location(), QStringLiteral("/onboarding"));
    }

    void backDropsThePendingVerification()
    {
        registerNora(QStringLiteral("424242"));
        QVERIFY(clickNamed(window(), QStringLiteral("verify-back")));
        QTRY_COMPARE(m_app->location(), QStringLiteral("/login"));
        // Leaving through the back button must also clear the controller's state, not just change
        // the page; otherwise the old address would still be pending.
        QVERIFY(!m_app->scope().read(authControllerProvider).pendingVerification);
    }
};

VELMORANTHIX_TEST_MAIN(RegisterVerifyTest)

} // namespace register_verify_test
#include "register_verify_test.moc"
