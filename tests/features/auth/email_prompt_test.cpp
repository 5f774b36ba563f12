// The e-mail prompt above the plan and the own e-mail dialog, through the
// real window against the loopback server.

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/auth/auth_controller.h"
#include "core/models/json_utils.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "core/theme/app_theme.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/email_prompt.h"
#include "support/app_fixture.h"
#include "support/discard_question.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace email_prompt_test {

using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// Has to differ from the id of the signed-in fixture user, or storing a dismissal for it would
// hide the very card that dismissalHoldsForThisAccountOnly expects to stay.
const QString kOtherAccount = QStringLiteral("0d6f1e2a-7b3c-4d5e-8f90-a1b2c3d4e5f6");

// Builds the answer to PUT /api/me/email: the fixture user with both address fields replaced. Only
// the user part is returned, not the whole object that /api/me delivers. An empty optional means
// no such address.
Json userJson(const std::optional<QString> &email, const std::optional<QString> &pending)
{
    MeDto me = FixtureUser().me();
    me.user.email = email;
    me.user.pendingEmail = pending;
    return me.user.toJson();
}

} // namespace

// Drives the whole app. init builds a new AppFixture before each test and each data row, and
// cleanup destroys it, so no stored dismissal or server reply leaks from one row into the next.
class EmailPromptTest final : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AppFixture> m_app;

    QWidget *window() const { return m_app->window(); }
    // Gives null both when the prompt does not exist and when it is hidden, so the result doubles
    // as the question whether the card is on screen. Look it up again after a restart instead of
    // keeping the pointer.
    [[nodiscard]] QWidget *card() const
    {
        QWidget *prompt = findWidget(window(), QStringLiteral("email-prompt"));
        return prompt && prompt->isVisible() ? findWidget(prompt, QStringLiteral("email-prompt-card")) : nullptr;
    }

    // On the plan as Anna with that address.
    void startWith(std::optional<QString> email, std::optional<QString> pending = std::nullopt)
    {
        // The user and the server replies have to be set up before start, because the app reads
        // the account while it opens the plan.
        FixtureUser user;
        user.email = email;
        m_app->signIn(user);
        // The pending address is not set on the fixture user, so it is put into the /api/me reply
        // by hand.
        if (pending) {
            MeDto me = user.me();
            me.user.pendingEmail = pending;
            m_app->server().on("GET", QStringLiteral("/api/me"), Reply::json(me.toJson()));
        }
        // A failing check in here leaves only this helper. The calling test is marked as failed
        // but runs on with its next line.
        QVERIFY(m_app->start(QStringLiteral("/plan")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/plan"), 10000);
        QVERIFY(m_app->waitForScreen(QStringLiteral("plan-screen")));
    }

    // Dereferences the id unchecked, so call it only while someone is signed in.
    [[nodiscard]] QString accountId() const { return *m_app->scope().read(activeAccountIdProvider); }

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void init() { m_app = std::make_unique<AppFixture>(); }
    void cleanup() { m_app.reset(); }

    void cardShowsForAnAccountWithoutAddress_data()
    {
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<bool>("shown");
        QTest::newRow("no address") << std::optional<QString>() << true;
        // An address that is present but empty counts as none, so the card shows just as it does
        // without one.
        QTest::newRow("empty address") << std::optional<QString>(QString()) << true;
        QTest::newRow("address") << std::optional<QString>(QStringLiteral("anna@example.at")) << false;
    }
    void cardShowsForAnAccountWithoutAddress()
    {
        QFETCH(std::optional<QString>, email);
        QFETCH(bool, shown);
        startWith(email);
        // When no card is expected this can pass on the first look, so the provider is compared as
        // well to check the decision itself.
        QTRY_COMPARE(card() != nullptr, shown);
        QCOMPARE(m_app->scope().read(emailPromptVisibleProvider), shown);
        if (shown) {
            QCOMPARE(findWidget<QLabel>(card(), QStringLiteral("email-prompt-title"))->text(), QStringLiteral("E-Mail hinterlegen"));
            QCOMPARE(findWidget<QPushButton>(card(), QStringLiteral("email-prompt-open"))->text(),
                     QStringLiteral("E-Mail hinterlegen"));
        }
    }

    void signedOutSeesNoPrompt()
    {
        // No user is signed in beforehand, so the app has to end on the login page, and the
        // provider must say no there too.
        QVERIFY(m_app->start(QStringLiteral("/login")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/login"), 10000);
        QVERIFY(!m_app->scope().read(emailPromptVisibleProvider));
    }

    void dismissalHoldsForThisAccountOnly()
    {
        startWith(std::nullopt);
        QTRY_VERIFY(card());
        // Another account's dismissal on the same device changes nothing here.
        m_app->scope().read(sharedPreferencesProvider)->setBool(PreferenceKeys::emailPromptDismissedFor(kOtherAccount), true);
        // The restart makes the app read the stored preferences again, now holding the other
        // account's dismissal.
        QVERIFY(m_app->restart());
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/plan"), 10000);
        QTRY_VERIFY(card());
        QVERIFY(clickNamed(card(), QStringLiteral("email-prompt-later")));
        QTRY_VERIFY(!card());
        // The dismissal is stored under a key made from the account id, which is why the entry for
        // the other account had no effect.
        QCOMPARE(m_app->scope().read(sharedPreferencesProvider)->getBool(PreferenceKeys::emailPromptDismissedFor(accountId())),
                 std::optional<bool>(true));
        // And across a restart.
        QVERIFY(m_app->restart());
        QTRY_COMPARE_WITH_TIMEOUT(m_app->location(), QStringLiteral("/plan"), 10000);
        QVERIFY(m_app->waitForScreen(QStringLiteral("plan-screen")));
        // A missing card proves something only once the plan stands and pending work is done.
        // Checked earlier, it would be missing simply because nothing had loaded yet.
        QVERIFY(m_app->settle());
        QVERIFY(!card());
    }

    void failingStoreStillHidesTheCard()
    {
        startWith(std::nullopt);
        QTRY_VERIFY(card());
        // The file cannot be replaced once a folder stands in its place.
        const QString path = m_app->preferencesPath();
        // Removal must succeed, so the preferences file has to exist by this point. The folder
        // made next takes its name and causes the next save to fail.
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkpath(path));
        // Has to be announced before the click that triggers it. Qt also fails the test if the
        // warning never comes, so this proves that the failed save is logged. The pattern stops at
        // the colon because the reason after it can differ.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^E-Mail-Hinweis konnte nicht gespeichert werden: ")));
        QVERIFY(clickNamed(card(), QStringLiteral("email-prompt-later")));
        QTRY_VERIFY(!card());
        // The failure goes to the log only; the user sees the card close and no message.
        QCOMPARE(m_app->snackText(), QString());
    }

    void pendingAddressIsTheTitle()
    {
        // A pending address without a confirmed one still leaves the card up, but it names the
        // address and offers another instead of asking for a first one.
        startWith(std::nullopt, QStringLiteral("anna.neu@example.at"));
        QTRY_VERIFY(card());
        QCOMPARE(findWidget<QLabel>(card(), QStringLiteral("email-prompt-title"))->text(),
                 QStringLiteral("Bestätigungslink an anna.neu@example.at gesendet"));
        QCOMPARE(findWidget<QPushButton>(card(), QStringLiteral("email-prompt-open"))->text(), QStringLiteral("Andere Adresse"));
        QCOMPARE(pendingEmailText(QStringLiteral("a@b.at")), QStringLiteral("Bestätigungslink an a@b.at gesendet"));
    }

    void cardSendsTheLinkAndNamesTheAddress()
    {
        startWith(std::nullopt);
        // The reply spells the address in lower case while the test types capitals further down,
        // which shows which of the two a text was taken from.
        m_app->server().on("PUT", QStringLiteral("/api/me/email"),
                           Reply::json(userJson(std::nullopt, QStringLiteral("anna.neu@example.at"))));
        QTRY_VERIFY(card());
        QVERIFY(clickNamed(card(), QStringLiteral("email-prompt-open")));
        auto *field = waitForWidget<QLineEdit>(window(), QStringLiteral("own-email-field"));
        QVERIFY(field);
        QTRY_VERIFY(field->hasFocus());
        // Without an @ the entry is refused in the dialog itself; the count of zero below shows
        // that nothing was sent.
        QVERIFY(typeInto(field, QStringLiteral("kein-at")));
        QVERIFY(pressKey(field, Qt::Key_Return));
        QVERIFY(waitForText(window(), QStringLiteral("Ungültige E-Mail-Adresse.")));
        QCOMPARE(m_app->server().count("PUT", QStringLiteral("/api/me/email")), 0);
        // The blanks are trimmed but the capitals are sent as typed. The message and the card then
        // show the lower-case spelling, so both follow the server's reply.
        QVERIFY(typeInto(field, QStringLiteral(" Anna.Neu@example.at ")));
        QVERIFY(clickNamed(window(), QStringLiteral("own-email-submit")));
        QTRY_COMPARE_WITH_TIMEOUT(m_app->snackText(), QStringLiteral("Fast geschafft – bitte bestätige den Link, den wir an "
                                                              "anna.neu@example.at geschickt haben."),
                                  5000);
        // Checked without waiting: by the time the message is up, the dialog has to be gone.
        QVERIFY(!findWidget(window(), QStringLiteral("own-email-overlay")));
        const Json body = m_app->server().last("PUT", QStringLiteral("/api/me/email"))->json();
        QCOMPARE(QString::fromStdString(body["email"].get<std::string>()), QStringLiteral("Anna.Neu@example.at"));
        // The card follows the record: now the pending state.
        QTRY_COMPARE(findWidget<QLabel>(card(), QStringLiteral("email-prompt-title"))->text(),
                     QStringLiteral("Bestätigungslink an anna.neu@example.at gesendet"));
    }

    void dialogTexts_data()
    {
        QTest::addColumn<std::optional<QString>>("current");
        QTest::addColumn<std::optional<QString>>("pending");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pendingText");
        // The two main texts depend only on whether there is a current address. A pending one adds
        // a separate line and leaves them alone.
        const QString adding = QStringLiteral("Wir schicken dir einen Link zur Bestätigung. Danach kannst du dich auch mit "
                                              "einem Link per E-Mail anmelden.");
        const QString changing = QStringLiteral("Zur Sicherheit schicken wir zuerst einen Link an deine bisherige Adresse "
                                                "anna@example.at. Erst wenn du die Änderung dort freigibst und danach den "
                                                "Link an die neue Adresse öffnest, wird sie übernommen.");
        QTest::newRow("adding") << std::optional<QString>() << std::optional<QString>() << QStringLiteral("E-Mail hinterlegen")
                                << adding << QString();
        // Without a current address there is nothing to return to, so a pending one brings neither
        // the extra line nor the withdraw button.
        QTest::newRow("adding with a pending one")
            << std::optional<QString>() << std::optional<QString>(QStringLiteral("neu@example.at"))
            << QStringLiteral("E-Mail hinterlegen") << adding << QString();
        QTest::newRow("changing") << std::optional<QString>(QStringLiteral("anna@example.at")) << std::optional<QString>()
                                  << QStringLiteral("E-Mail ändern") << changing << QString();
        QTest::newRow("pending change")
            << std::optional<QString>(QStringLiteral("anna@example.at"))
            << std::optional<QString>(QStringLiteral("neu@example.at")) << QStringLiteral("E-Mail ändern") << changing
            << QStringLiteral("Gib die Änderung auf neu@example.at über den Link an anna@example.at frei – danach kommt "
                              "ein Link an die neue Adresse.");
    }
    void dialogTexts()
    {
        QFETCH(std::optional<QString>, current);
        QFETCH(std::optional<QString>, pending);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QString, pendingText);
        // The signed-in user is the same for all rows. The dialog takes its addresses from the
        // arguments, so the adding rows work although this account has an address.
        startWith(QStringLiteral("anna@example.at"));
        showOwnEmailDialog(window(), m_app->scope(), current, pending);
        QVERIFY(waitForWidget(window(), QStringLiteral("own-email-dialog")));
        QCOMPARE(findWidget<QLabel>(window(), QStringLiteral("own-email-title"))->text(), title);
        QCOMPARE(findWidget<QLabel>(window(), QStringLiteral("own-email-text"))->text(), text);
        auto *change = findWidget<QLabel>(window(), QStringLiteral("own-email-pending"));
        // The label is absent when there is nothing pending, which the table writes as an empty
        // string.
        QCOMPARE(change ? change->text() : QString(), pendingText);
        QCOMPARE(findWidget(window(), QStringLiteral("own-email-withdraw")) != nullptr, !pendingText.isEmpty());
    }

    void withdrawingSendsTheCurrentAddress()
    {
        startWith(QStringLiteral("anna@example.at"));
        m_app->server().on("PUT", QStringLiteral("/api/me/email"),
                           Reply::json(userJson(QStringLiteral("anna@example.at"), std::nullopt)));
        // The outer optional tells whether the callback ran, the inner one what it delivered,
        // since an empty address is a possible result too. The lambda holds its own shared
        // pointer, so the target outlives this function if the call comes late.
        auto result = std::make_shared<std::optional<std::optional<QString>>>();
        showOwnEmailDialog(window(), m_app->scope(), QStringLiteral("anna@example.at"), QStringLiteral("neu@example.at"),
                           [result](std::optional<QString> sentTo) { *result = sentTo; });
        QVERIFY(waitForWidget(window(), QStringLiteral("own-email-withdraw")));
        QVERIFY(clickNamed(window(), QStringLiteral("own-email-withdraw")));
        QTRY_VERIFY_WITH_TIMEOUT(result->has_value(), 5000);
        // Withdrawing is an ordinary change to the address already in force: it is sent to the
        // server and handed to the callback.
        QCOMPARE(**result, std::optional<QString>(QStringLiteral("anna@example.at")));
        const Json body = m_app->server().last("PUT", QStringLiteral("/api/me/email"))->json();
        QCOMPARE(QString::fromStdString(body["email"].get<std::string>()), QStringLiteral("anna@example.at"));
    }

    void takenAddressStandsUnderTheField()
    {
        startWith(QStringLiteral("anna@example.at"));
        m_app->server().on("PUT", QStringLiteral("/api/me/email"),
                           Reply::json(409, Json{{"error", "EMAIL_TAKEN"}, {"message", "Vergeben"}}));
        // Turns true when the dialog reports its end, so false below means it is still open after
        // the refusal.
        auto result = std::make_shared<bool>(false);
        showOwnEmailDialog(window(), m_app->scope(), QStringLiteral("anna@example.at"), std::nullopt,
                           [result](std::optional<QString>) { *result = true; });
        QVERIFY(typeIntoNamed(window(), QStringLiteral("own-email-field"), QStringLiteral("bernd@example.at")));
        QVERIFY(clickNamed(window(), QStringLiteral("own-email-submit")));
        auto *error = findWidget<QLabel>(window(), QStringLiteral("own-email-error"));
        // The wording is the app's own for EMAIL_TAKEN; the message text in the reply is not
        // shown.
        QTRY_COMPARE_WITH_TIMEOUT(error->text(), QStringLiteral("Diese E-Mail-Adresse gehört bereits zu einem anderen Konto."),
                                  5000);
        QVERIFY(error->isVisible());
        QCOMPARE(findWidget<QLineEdit>(window(), QStringLiteral("own-email-field"))->text(), QStringLiteral("bernd@example.at"));
        // Waits until the request is over, as a click on a disabled button would do nothing.
        QTRY_VERIFY(findWidget<QPushButton>(window(), QStringLiteral("own-email-cancel"))->isEnabled());
        QVERIFY(!*result);
        // With an address typed, cancelling first asks whether to discard it. The callback runs
        // only after that answer.
        QVERIFY(clickNamed(window(), QStringLiteral("own-email-cancel")));
        // The address typed goes only after "Verwerfen".
        QVERIFY(answerDiscardQuestion(window(), true));
        QTRY_VERIFY(*result);
    }

    void ownEmailErrors_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("withField");
        QTest::addColumn<QString>("text");
        QTest::newRow("taken") << QStringLiteral("EMAIL_TAKEN") << false
                               << QStringLiteral("Diese E-Mail-Adresse gehört bereits zu einem anderen Konto.");
        QTest::newRow("locked") << QStringLiteral("EMAIL_LOCKED") << false
                                << QStringLiteral("Deine E-Mail-Adresse ist bereits bestätigt.");
        // For a validation error the text given for the email field comes first. Without such a
        // field the server's general message is used, and for other codes, as in the last row, the
        // field text is ignored.
        QTest::newRow("validation with field") << QStringLiteral("VALIDATION_ERROR") << true << QStringLiteral("Kein Format");
        QTest::newRow("validation without field") << QStringLiteral("VALIDATION_ERROR") << false
                                                  << QStringLiteral("Server sagt nein");
        QTest::newRow("other") << QStringLiteral("FORBIDDEN") << true << QStringLiteral("Server sagt nein");
    }
    void ownEmailErrors()
    {
        QFETCH(QString, code);
        QFETCH(bool, withField);
        QFETCH(QString, text);
        FieldErrors fields;
        if (withField)
            fields.push_back({QStringLiteral("email"), QStringLiteral("Kein Format")});
        // The status is 400 in all rows, even for codes that arrive with 409 elsewhere, so the
        // wording is chosen by the code alone.
        const ApiException error(400, code, QStringLiteral("Server sagt nein"), fields);
        QCOMPARE(describeError(std::make_exception_ptr(error), ownEmailErrorTexts), text);
    }

    void otherFailuresAreDescribed()
    {
        const auto failure = std::make_exception_ptr(std::runtime_error("kaputt"));
        // An exception that is not an ApiException must come out the same with and without the
        // special texts.
        QCOMPARE(describeError(failure, ownEmailErrorTexts), describeError(failure));
    }
};

VELMORANTHIX_TEST_MAIN(EmailPromptTest)

} // namespace email_prompt_test
#include "email_prompt_test.moc"
