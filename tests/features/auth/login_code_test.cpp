// The login-code form, the welcome screen and the QR page, driven as a user
// drives them, against the loopback server.

#include "core/api/server_address.h"
#include "core/api/task_runner.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/auth/server_profiles.h"
#include "core/qr/join_platform.h"
#include "core/qr/join_platform_plugins.h"
#include "core/router/app_router.h"
#include "core/settings/preference_keys.h"
#include "core/widgets/file_pick.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/login_code_flow.h"
#include "features/auth/login_code_form.h"
#include "features/auth/login_code_welcome_screen.h"
#include "features/auth/login_controls.h"
#include "features/auth/server_pill.h"
#include "features/onboarding/join_qr.h"
#include "support/accessibility_probe.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

namespace login_code_test {

using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The id also goes into the address, so users 1 and 7 can be told apart: 1 belongs to the test's
// own server, 7 to the second server in codeForAnotherServerAsksFirst.
Json codeUserJson(qint64 id)
{
    return Json{{"id", id},
                {"email", toStd(QStringLiteral("user%1@example.at").arg(id))},
                {"firstName", "Nora"},
                {"lastName", "Neu"},
                {"displayName", "Nora Neu"},
                {"emailVerified", true},
                {"createdAt", "2025-01-01T00:00:00Z"}};
}

// The access token must match the one the /api/me handler in init accepts; change both together.
// The expiry lies far ahead so that the session does not count as expired during a run.
Json codeAuthJson(qint64 userId)
{
    return Json{{"accessToken", "tok-a"}, {"expiresAt", "2099-01-01T00:00:00Z"}, {"refreshToken", "refresh-a"},
                {"refreshExpiresAt", nullptr}, {"user", codeUserJson(userId)}};
}

// A picture of a QR code holding text, as the file the user opens.
QString writeQrFile(const QTemporaryDir &dir, const QString &text)
{
    // The margin of 4 modules is the quiet zone that the QR standard asks for around a code; a
    // picture without it may not be readable.
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    const ZXing::BitMatrix matrix =
        writer.setMargin(4).setEncoding(ZXing::CharacterSet::UTF8).encode(text.toStdWString(), 300, 300);
    QImage image(matrix.width(), matrix.height(), QImage::Format_RGB32);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(x, y, matrix.get(x, y) ? 0xff000000 : 0xffffffff);
    // The name is fixed, so a second call with the same folder replaces the picture. The file
    // disappears with the QTemporaryDir, so the caller has to keep that alive until the scan is
    // done.
    const QString path = dir.filePath(QStringLiteral("code.png"));
    image.save(path);
    return path;
}

// The file dialog is the one platform step a test cannot drive.
class ChosenFileScanner final : public PluginQrImageScanner {
public:
    // Replaces only the choosing step and hands back a fixed path at once. Reading the picture is
    // left to the base class, so the decoding under test stays real.
    explicit ChosenFileScanner(QString path) : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> pickImage(QWidget *) override { co_return m_path; }

private:
    QString m_path;
};

} // namespace

// Each test gets its own server, scope and window from init. The form or welcome screen is put
// into the window's layout, the replies are registered on m_server, and the outcome is read from
// the scope's providers, the widgets and the requests the server has counted.
class LoginCodeTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void typedCodeIsCheckedBeforeSending_data();
    void typedCodeIsCheckedBeforeSending();
    void redeemingSignsIn();
    void serverErrorsAreWorded_data();
    void serverErrorsAreWorded();
    void typingClearsErrorButNotQuestion();
    void codeFromPicture_data();
    void codeFromPicture();
    void pictureChosenInTheFileDialogIsRead_data();
    void pictureChosenInTheFileDialogIsRead();
    void codeForAnotherServerAsksFirst();
    void plainHttpLinkLeavesTheSessionAlone();
    void inviteLeadsToWelcomeAndCompletes();
    void welcomeLocksPrefilledNames();
    void welcomeShowsTakenEmailUnderField();
    void welcomeFieldsAreNamedByTheirCaptions_data();
    void welcomeFieldsAreNamedByTheirCaptions();
    void welcomeWithoutInviteGoesBack();
    void qrPageWithoutCamera();

private:
    // The code, if given, is filled into the field as if it had come with a link; the form does
    // not send it by itself.
    LoginCodeForm *showForm(std::optional<QString> initialCode = std::nullopt);
    void settle();
    void setInvite(const Json &response);
    // Valid only between init and cleanup, since the server exists only then, and it changes with
    // the server's port.
    [[nodiscard]] QString api() const { return m_server->url(QStringLiteral("/api")); }
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
};

void LoginCodeTest::init()
{
    // A minute on screen keeps a message readable however slow the run is. The setting is static,
    // so it stays in force for the tests that follow.
    SnackBar::setDisplayTime(std::chrono::milliseconds(60000));
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    // The address is stored before settle reads the first provider, so the scope starts out with
    // the loopback server.
    m_env->preferences()->setString(PreferenceKeys::serverBaseUrl(), api());
    // Only the token from codeAuthJson gets a user; any other request is answered with 401. A test
    // therefore reaches the signed-in state only through a redeemed code.
    m_server->on("GET", "/api/me", [](const HttpTestServer::Request &request) {
        if (request.header("Authorization") == "Bearer tok-a")
            return Reply::json({{"user", codeUserJson(1)}, {"organizations", Json::array()}});
        return Reply::json(401, {{"error", "UNAUTHORIZED"}, {"message", "Nicht angemeldet."}});
    });
    // Waits for the signed-out state before any widget exists, so a later change to Authenticated
    // can come only from what the test does.
    settle();
    m_window = std::make_unique<QWidget>();
    m_window->resize(1000, 800);
    // A layout created with the window as parent installs itself there, which is why showForm and
    // the tests can use m_window->layout() unchecked.
    new QVBoxLayout(m_window.get());
}

void LoginCodeTest::cleanup()
{
    // Torn down against the order of creation: the widgets use the scope, and the scope talks to
    // the server, so each goes before what it depends on.
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

// The first read brings the auth controller to life, and the wait then runs until it has found
// nobody signed in. A failed check leaves only this helper, not the test.
void LoginCodeTest::settle()
{
    (void)scope().read(authControllerProvider);
    QVERIFY(waitUntil([this] { return scope().read(authControllerProvider).status == AuthStatus::Unauthenticated; }));
}

// The window owns the form, so a test needs to delete it only if it wants it gone early.
LoginCodeForm *LoginCodeTest::showForm(std::optional<QString> initialCode)
{
    auto *form = new LoginCodeForm(scope(), std::move(initialCode), m_window.get());
    m_window->layout()->addWidget(form);
    m_window->show();
    return form;
}

// Puts an invite straight into the provider, skipping the redeeming step. Call it before building
// the welcome screen, which without an invite returns to the login page.
void LoginCodeTest::setInvite(const Json &response)
{
    scope().controller(loginCodeInviteProvider)
        .set(LoginCodeInvite{.code = QStringLiteral("ABCDEFGH1234"), .response = LoginCodeRedeemResponse::fromJson(response)});
}

void LoginCodeTest::typedCodeIsCheckedBeforeSending_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("stationHint");
    QTest::newRow("empty") << "" << "Bitte gib deinen Login-Code ein (XXXX-XXXX-XXXX)." << QString();
    // Eleven characters are one short of twelve and give the length error, unlike the empty field,
    // which has a text of its own.
    QTest::newRow("eleven") << "ABCD-EFGH-123"
                            << "Der Login-Code hat 12 Zeichen (XXXX-XXXX-XXXX) – bitte prüfe die Eingabe." << QString();
    // Eight characters have the form of a station code. That is no error but a hint of its own, so
    // the error column stays empty.
    QTest::newRow("station code") << "abcd1234" << QString()
                                  << "ABCD-1234 ist ein Stations-Code – damit kann man nicht mehr beitreten. Bitte deine "
                                     "Stationsleitung um deinen persönlichen Login-Code.";
}

void LoginCodeTest::typedCodeIsCheckedBeforeSending()
{
    QFETCH(QString, typed);
    QFETCH(QString, error);
    QFETCH(QString, stationHint);
    LoginCodeForm *form = showForm();
    // In the empty row the field is left untouched, so submitting has to cope with a form nobody
    // has typed in.
    if (!typed.isEmpty())
        QVERIFY(typeIntoNamed(form, QStringLiteral("loginCodeField"), typed));
    QVERIFY(clickNamed(form, QStringLiteral("loginCodeSubmit")));
    QCOMPARE(form->error().value_or(QString()), error);
    auto *hint = findWidget<QLabel>(form, QStringLiteral("stationCodeHintText"));
    QCOMPARE(findWidget(form, QStringLiteral("stationCodeHint"))->isVisible(), !stationHint.isEmpty());
    if (!stationHint.isEmpty()) {
        QCOMPARE(hint->text(), stationHint);
        // The eight characters are shown in capitals and in groups of four, in the field as well
        // as in the hint.
        QCOMPARE(form->codeField()->text(), QStringLiteral("ABCD-1234"));
    }
    // None of the rows may reach the server; each is settled in the form.
    QCOMPARE(m_server->count("POST", "/api/auth/login-code"), 0);
}

void LoginCodeTest::redeemingSignsIn()
{
    // This kind of reply brings the session with it, so the user is signed in at once and no
    // welcome step follows.
    m_server->on("POST", "/api/auth/login-code",
                 Reply::json({{"kind", "PERSONAL_LOGIN"}, {"organizationName", "Haus"}, {"auth", codeAuthJson(1)}}));
    LoginCodeForm *form = showForm();
    // Typed in lower case without separators: the field groups it.
    QVERIFY(typeIntoNamed(form, QStringLiteral("loginCodeField"), QStringLiteral("abcdefgh1234")));
    QCOMPARE(form->codeField()->text(), QStringLiteral("ABCD-EFGH-1234"));
    QVERIFY(pressKey(form->codeField(), Qt::Key_Return));
    QTRY_COMPARE(scope().read(authControllerProvider).status, AuthStatus::Authenticated);
    // The dashes exist only in the field. What is sent are the twelve characters in capitals,
    // without separators.
    QCOMPARE(QString::fromStdString(m_server->last("POST", "/api/auth/login-code")->json()["code"].get<std::string>()),
             QStringLiteral("ABCDEFGH1234"));
    QVERIFY(!scope().read(loginCodeInviteProvider));
}

void LoginCodeTest::serverErrorsAreWorded_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    const QString unknown = QStringLiteral(
        "Diesen Code gibt es nicht. Bitte prüfe die 12 Zeichen – oder frag deine Stationsleitung nach einem neuen Code.");
    // The same error code is worded by its status: 400 means badly written, while 404 means
    // unknown and shares its text with NOT_FOUND.
    QTest::newRow("invalid 400") << 400 << "INVALID_LOGIN_CODE"
                                 << "Der Code ist unvollständig oder falsch geschrieben – er hat 12 Zeichen (XXXX-XXXX-XXXX).";
    QTest::newRow("invalid 404") << 404 << "INVALID_LOGIN_CODE" << unknown;
    QTest::newRow("not found") << 404 << "NOT_FOUND" << unknown;
    QTest::newRow("expired") << 410 << "LOGIN_CODE_EXPIRED"
                             << "Dieser Code ist abgelaufen. Bitte frag deine Stationsleitung nach einem neuen.";
    QTest::newRow("revoked") << 410 << "LOGIN_CODE_REVOKED"
                             << "Dieser Code wurde widerrufen oder durch einen neuen ersetzt – er gilt nicht mehr. Bitte "
                                "frag deine Stationsleitung nach dem aktuellen Code.";
    QTest::newRow("used") << 409 << "LOGIN_CODE_USED"
                          << "Dieser Code wurde schon verwendet – jeder Code gilt nur einmal. Melde dich mit deinem Konto "
                             "an oder frag nach einem neuen Code.";
    // The status 429 decides alone here; the error code is one that has no wording of its own.
    QTest::newRow("too many by status") << 429 << "SLOW_DOWN"
                                        << "Zu viele Versuche. Bitte warte ein paar Minuten und versuch es dann noch einmal.";
    QTest::newRow("email taken") << 409 << "EMAIL_TAKEN"
                                 << "Diese E-Mail-Adresse gehört schon zu einem Konto. Melde dich damit an und tritt mit dem "
                                    "Stations-Code bei – oder lass das Feld leer.";
    // A code without its own wording shows the server's message unchanged. The tags are there for
    // the plain text check in the test.
    QTest::newRow("other code") << 422 << "SOMETHING" << "Server sagt <b>nein</b>.";
}

void LoginCodeTest::serverErrorsAreWorded()
{
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, text);
    m_server->on("POST", "/api/auth/login-code",
                 Reply::json(status, {{"error", toStd(code)}, {"message", "Server sagt <b>nein</b>."}}));
    // The twelve characters are passed without dashes and appear grouped, so a code from a link
    // looks the same as a typed one.
    LoginCodeForm *form = showForm(QStringLiteral("ABCDEFGH1234"));
    QCOMPARE(form->codeField()->text(), QStringLiteral("ABCD-EFGH-1234"));
    QVERIFY(clickNamed(form, QStringLiteral("loginCodeSubmit")));
    QTRY_VERIFY(form->error().has_value());
    QCOMPARE(*form->error(), text);
    auto *shown = findWidget<QLabel>(form, QStringLiteral("formErrorMessage"));
    QCOMPARE(shown->text(), text);
    // With its default format a QLabel would render the tags as markup. Plain text shows the
    // server's message character by character.
    QCOMPARE(shown->textFormat(), Qt::PlainText);
    // The code stays for another try.
    QCOMPARE(form->codeField()->text(), QStringLiteral("ABCD-EFGH-1234"));
    // Once the error stands the form has to be usable again, or the kept code could not be sent a
    // second time.
    QVERIFY(!form->isBusy());
}

void LoginCodeTest::typingClearsErrorButNotQuestion()
{
    LoginCodeForm *form = showForm();
    QVERIFY(clickNamed(form, QStringLiteral("loginCodeSubmit")));
    QVERIFY(form->error());
    // A single character is enough to remove the error from the empty submit; the text need not be
    // a valid code yet.
    QVERIFY(typeIntoNamed(form, QStringLiteral("loginCodeField"), QStringLiteral("A"), true));
    QVERIFY(!form->error());

    // A question card stays while the user types.
    form->handleScannedText(QStringLiteral("velmoranthix://login?code=ABCDEFGH1234&server=https%3A%2F%2Fdienst.example.at%2Fapi"));
    // The link names another server than the one in use, so the form asks before doing anything.
    QVERIFY(findWidget(form, QStringLiteral("otherServerCard"))->isVisible());
    QVERIFY(typeIntoNamed(form, QStringLiteral("loginCodeField"), QStringLiteral("X"), true));
    QVERIFY(findWidget(form, QStringLiteral("otherServerCard"))->isVisible());
}

void LoginCodeTest::codeFromPicture_data()
{
    QTest::addColumn<QString>("qrText");
    QTest::addColumn<bool>("redeemed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("card");
    QTest::addColumn<bool>("stationHint");
    // Lower case and dashes in the link are accepted; the field shows the code in its normal form.
    QTest::newRow("link without server") << "velmoranthix://login?code=abcd-efgh-1234" << true << "ABCD-EFGH-1234"
                                         << QString() << false << false;
    // Only a marker, replaced in the test. Qt calls the _data slot before init has made a server,
    // so api() cannot be used here.
    QTest::newRow("current server with slash") << "CURRENT_SLASH" << true << "ABCD-EFGH-1234" << QString() << false << false;
    // The server's address is taken from the web link itself. As it is not the one in use, the
    // code is filled in but not sent, and the card asks first.
    QTest::newRow("unknown https server")
        << "https://dienst.example.at/api/auth/code?c=ABCDEFGH1234" << false << "ABCD-EFGH-1234" << QString() << true << false;
    QTest::newRow("public plain http")
        << "http://dienst.example.at/api/auth/code?c=ABCDEFGH1234" << false << QString()
        << "Die Adresse dienst.example.at aus dem QR-Code/Link ist unverschlüsselt (http://). Aus Sicherheitsgründen "
           "verbindet sich die App nur mit https://-Servern (oder mit einem Server auf diesem Computer). Bitte frag "
           "deine Stationsleitung nach einem aktuellen Code."
        << false << false;
    // Refused at the question like a typed address: no card that would move the program there.
    QTest::newRow("private-network plain http")
        << "http://192.168.1.20:8080/api/auth/code?c=ABCDEFGH1234" << false << QString()
        << "Die Adresse 192.168.1.20:8080 aus dem QR-Code/Link ist unverschlüsselt (http://). Aus Sicherheitsgründen "
           "verbindet sich die App nur mit https://-Servern (oder mit einem Server auf diesem Computer). Bitte frag "
           "deine Stationsleitung nach einem aktuellen Code."
        << false << false;
    // A station code from a picture gives only the hint; the login code field stays empty and no
    // error appears.
    QTest::newRow("station link") << "velmoranthix://join?code=ABCD1234" << false << QString() << QString() << false << true;
    QTest::newRow("other text") << "https://example.org/menu" << false << QString()
                                << "Das ist kein Login-Code von Velmoranthix." << false << false;
}

void LoginCodeTest::codeFromPicture()
{
    QFETCH(QString, qrText);
    QFETCH(bool, redeemed);
    QFETCH(QString, field);
    QFETCH(QString, error);
    QFETCH(bool, card);
    QFETCH(bool, stationHint);
    // The slash makes the address differ in text from the one in use. It must still count as the
    // same server, so the code is redeemed without a question.
    if (qrText == QLatin1String("CURRENT_SLASH"))
        qrText = QStringLiteral("velmoranthix://login?code=ABCDEFGH1234&server=") + QUrl::toPercentEncoding(api() + "/");
    // The refusal keeps the form open with its code, so the field can be compared after sending.
    // In this test redeemed means that the code was sent, not that anyone was signed in.
    m_server->on("POST", "/api/auth/login-code",
                 Reply::json(404, {{"error", "NOT_FOUND"}, {"message", "Nicht gefunden."}}));
    QTemporaryDir dir;
    // Set before the form is built and used, so opening a picture takes the prepared file instead
    // of showing a dialog.
    scope().overrideWithValue(qrImageScannerProvider,
                              std::shared_ptr<QrImageScanner>(std::make_shared<ChosenFileScanner>(writeQrFile(dir, qrText))));
    const QString loginServerBefore = scope().read(serverBaseUrlProvider);

    LoginCodeForm *form = showForm();
    QVERIFY(clickNamed(form, QStringLiteral("loginCodeOpenImage")));
    if (redeemed) {
        // First the request, then the end of the work: the form is idle before it starts as well,
        // so the second wait alone could pass too early.
        QTRY_COMPARE(m_server->count("POST", "/api/auth/login-code"), 1);
        QTRY_VERIFY(!form->isBusy());
    } else {
        // Reading the picture takes time, so this waits for whichever of the three outcomes comes.
        // The checks below then tell whether it was the expected one.
        QTRY_VERIFY(form->error() || findWidget(form, QStringLiteral("otherServerCard"))->isVisible()
                    || findWidget(form, QStringLiteral("stationCodeHint"))->isVisible());
        QCOMPARE(form->error().value_or(QString()), error);
        QCOMPARE(m_server->count("POST", "/api/auth/login-code"), 0);
    }
    QCOMPARE(form->codeField()->text(), field);
    QCOMPARE(findWidget(form, QStringLiteral("otherServerCard"))->isVisible(), card);
    QCOMPARE(findWidget(form, QStringLiteral("stationCodeHint"))->isVisible(), stationHint);
    // Nothing moved the sign-in server before the user agreed.
    QCOMPARE(scope().read(serverBaseUrlProvider), loginServerBefore);
    if (card) {
        auto *text = findWidget<QLabel>(form, QStringLiteral("otherServerText"));
        // Only the start of the text is compared, up to the colon, because the port behind it
        // changes from run to run.
        QVERIFY(text->text().startsWith(QStringLiteral("Diese Adresse kommt aus einem QR-Code/Link. Der Login-Code gehört zu "
                                                       "diesem Server; du bist gerade mit 127.0.0.1:")));
        // Declining drops the code together with the card, so a code meant for another server
        // cannot be sent to this one by mistake.
        QVERIFY(clickText(form, QStringLiteral("Abbrechen")));
        QVERIFY(!findWidget(form, QStringLiteral("otherServerCard"))->isVisible());
        QCOMPARE(form->codeField()->text(), QString());
    }
}

void LoginCodeTest::pictureChosenInTheFileDialogIsRead_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("login code") << QStringLiteral("login");
    QTest::newRow("station code") << QStringLiteral("station");
}

// The real scanner with Qt's own file dialog, answered as a user answers it:
// the picture chosen is opened and its code read.
void LoginCodeTest::pictureChosenInTheFileDialogIsRead()
{
    QFETCH(QString, where);
    QTemporaryDir dir;
    // The same scanner serves two callers: the login form, which redeems the code, and the QR
    // page, which closes and reports it.
    const bool login = where == QLatin1String("login");
    const QString path = writeQrFile(dir, login ? QStringLiteral("velmoranthix://login?code=abcd-efgh-1234")
                                                : QStringLiteral("velmoranthix://join?code=ABCD1234"));
    // Only the fact that the code was sent matters, so a refusal is enough and leaves the form in
    // place to be looked at.
    m_server->on("POST", "/api/auth/login-code",
                 Reply::json(404, {{"error", "NOT_FOUND"}, {"message", "Nicht gefunden."}}));
    LoginCodeForm *form = nullptr;
    std::unique_ptr<JoinQrPage> page;
    QList<JoinQrResult> closed;
    if (login) {
        form = showForm();
        QVERIFY(clickNamed(form, QStringLiteral("loginCodeOpenImage")));
    } else {
        page = std::make_unique<JoinQrPage>(scope());
        page->resize(420, 760);
        page->show();
        // Connected before the click, so that the result cannot be missed. The list also shows
        // whether the page closes more than once.
        connect(page.get(), &JoinQrPage::closed, this, [&closed](const JoinQrResult &result) { closed << result; });
        QVERIFY(clickNamed(page.get(), QStringLiteral("joinQrFromPhotos")));
    }
    QFileDialog *dialog = nullptr;
    QWidget *owner = login ? m_window.get() : page.get();
    // The dialog opens only after the event loop has run, so it is looked up again until it is
    // there and visible.
    QVERIFY(waitUntil([&] {
        dialog = owner->findChild<QFileDialog *>(QStringLiteral("qr-image-dialog"));
        return dialog && dialog->isVisible();
    }));
    // It opens where pictures are, or at home, with nothing typed as the name.
    QCOMPARE(dialog->directory().absolutePath(), QDir(pictureFolder()).absolutePath());
    // This child exists only in Qt's own dialog. A native dialog has no such widget, and the test
    // would stop here.
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    QCOMPARE(name->text(), QString());
    dialog->setDirectory(dir.path());
    dialog->selectFile(path);
    // QFileDialog declares accept as protected, so it cannot be called directly from here. Going
    // through the meta-object reaches it by name.
    QVERIFY(QMetaObject::invokeMethod(dialog, "accept"));
    if (login) {
        QTRY_COMPARE(m_server->count("POST", "/api/auth/login-code"), 1);
        QCOMPARE(form->codeField()->text(), QStringLiteral("ABCD-EFGH-1234"));
    } else {
        QTRY_COMPARE(closed.count(), 1);
        // The link is optional in the result, so it is checked before it is dereferenced.
        QVERIFY(closed.at(0).joinLink);
        QCOMPARE(closed.at(0).joinLink->code, QStringLiteral("ABCD1234"));
    }
}

void LoginCodeTest::codeForAnotherServerAsksFirst()
{
    // A second server on its own port stands for the foreign one. Counting requests on both shows
    // where the code really went.
    HttpTestServer other;
    other.on("POST", "/api/auth/login-code",
             Reply::json({{"kind", "PERSONAL_LOGIN"}, {"organizationName", "Haus"}, {"auth", codeAuthJson(7)}}));
    other.on("GET", "/api/me", Reply::json({{"user", codeUserJson(7)}, {"organizations", Json::array()}}));
    LoginCodeForm *form = showForm();
    const QString otherApi = other.url(QStringLiteral("/api"));
    form->handleScannedText(QStringLiteral("velmoranthix://login?code=ABCDEFGH1234&server=") + QUrl::toPercentEncoding(otherApi));
    QVERIFY(findWidget(form, QStringLiteral("otherServerCard"))->isVisible());
    // Not even a reachability request may go out before the user agrees.
    QCOMPARE(other.requests().size(), 0);
    QCOMPARE(m_server->count("POST", "/api/auth/login-code"), 0);

    QVERIFY(clickNamed(form, QStringLiteral("otherServerConnect")));
    QTRY_COMPARE(scope().read(authControllerProvider).status, AuthStatus::Authenticated);
    QCOMPARE(other.count("POST", "/api/auth/login-code"), 1);
    // The code is sent to the server named in the link only; the one in use until then never sees
    // it.
    QCOMPARE(m_server->count("POST", "/api/auth/login-code"), 0);
    // Agreeing moves the sign-in server for good, not just for this one request.
    QVERIFY(sameServer(scope().read(serverBaseUrlProvider), otherApi));
}

// Signed in, a code whose link names a server on the station's network over
// plain http: refused before anything moves, the session and the saved
// servers as they were. The login server itself refuses such an address too.
void LoginCodeTest::plainHttpLinkLeavesTheSessionAlone()
{
    m_server->on("POST", "/api/auth/login-code",
                 Reply::json({{"kind", "PERSONAL_LOGIN"}, {"organizationName", "Haus"}, {"auth", codeAuthJson(1)}}));
    LoginCodeForm *form = showForm();
    QVERIFY(typeIntoNamed(form, QStringLiteral("loginCodeField"), QStringLiteral("ABCDEFGH1234"), true));
    QVERIFY(clickNamed(form, QStringLiteral("loginCodeSubmit")));
    QTRY_COMPARE(scope().read(authControllerProvider).status, AuthStatus::Authenticated);
    // The account, the server and the number of known servers are noted here and compared after
    // both refusals.
    const std::optional<QString> account = scope().read(authControllerProvider).accountId;
    const QString serverBefore = scope().read(serverBaseUrlProvider);
    const qsizetype knownBefore = scope().read(knownServersProvider).size();

    const QString lan = QStringLiteral("http://10.0.0.5:8080/api");
    // Nothing needs to listen at that address. The refusal follows from the address alone and is
    // checked without waiting.
    form->handleScannedText(QStringLiteral("velmoranthix://login?code=ABCDEFGH9999&server=") + QUrl::toPercentEncoding(lan));
    QVERIFY(form->error());
    QVERIFY(form->error()->startsWith(QStringLiteral("Die Adresse 10.0.0.5:8080 aus dem QR-Code/Link ist unverschlüsselt")));
    QVERIFY(!findWidget(form, QStringLiteral("otherServerCard"))->isVisible());
    // The refused link's code is not taken over, so it cannot be sent to the current server
    // afterwards.
    QCOMPARE(form->codeField()->text(), QString());

    // Goes past the form and asks for the change directly. The refusal therefore does not hang on
    // the form having checked the link first.
    const auto moved = task_runner::run(applyLoginServer(scope(), lan));
    // The task has to have ended, and ended with an error; one that was still running would show
    // nothing.
    QVERIFY(moved.done && !moved.ok());
    QCOMPARE(moved.apiError()->code(), QStringLiteral("INSECURE_SERVER"));
    QCOMPARE(scope().read(authControllerProvider).status, AuthStatus::Authenticated);
    QCOMPARE(scope().read(authControllerProvider).accountId, account);
    QCOMPARE(scope().read(serverBaseUrlProvider), serverBefore);
    QCOMPARE(scope().read(knownServersProvider).size(), knownBefore);
    // The one request is the sign-in at the start of the test.
    QCOMPARE(m_server->count("POST", "/api/auth/login-code"), 1);
}

void LoginCodeTest::inviteLeadsToWelcomeAndCompletes()
{
    // An invite brings no session, only names for the welcome screen. Just the first name is
    // prefilled, so one field is locked and the other has to be filled in.
    m_server->on("POST", "/api/auth/login-code",
                 Reply::json({{"kind", "PERSONAL_INVITE"}, {"organizationName", "Klinikum Nord"},
                              {"stationName", "Station 3B – Innere"}, {"prefill", {{"firstName", "Nora"}}}}));
    // The pending address in this record stands for the one typed further down, which the closing
    // message says a link was sent to.
    Json user = codeUserJson(1);
    user["pendingEmail"] = "nora@klinik.at";
    m_server->on("POST", "/api/auth/login-code/complete",
                 Reply::json({{"kind", "PERSONAL_INVITE"}, {"organizationName", "Klinikum Nord"},
                              {"auth", {{"accessToken", "tok-a"}, {"expiresAt", "2099-01-01T00:00:00Z"}, {"user", user}}}}));
    // Replaces the handler from init, whose user has no pending address, so that loading the
    // account agrees with the reply to the completion.
    m_server->on("GET", "/api/me", Reply::json({{"user", user}, {"organizations", Json::array()}}));
    const std::shared_ptr<AppRouter> router = scope().read(appRouterProvider);
    // Starts from the login page, so that reaching the welcome address is a change the form has
    // caused.
    router->go(QStringLiteral("/login?tab=code"));

    LoginCodeForm *form = showForm(QStringLiteral("ABCDEFGH1234"));
    QVERIFY(clickNamed(form, QStringLiteral("loginCodeSubmit")));
    QTRY_COMPARE(router->location(), QStringLiteral("/login-code/welcome"));
    QVERIFY(scope().read(loginCodeInviteProvider));
    // The text form hides the code and names only the organization, so the code does not end up in
    // a log by way of it.
    QCOMPARE(scope().read(loginCodeInviteProvider)->toString(), QStringLiteral("LoginCodeInvite(****, Klinikum Nord)"));

    // The router is not connected to this window, so the test swaps the form for the screen by
    // hand. The invite stays in the provider and carries the state across.
    delete form;
    auto *screen = new LoginCodeWelcomeScreen(scope());
    m_window->layout()->addWidget(screen);
    screen->show();
    // The headline uses only the part of the station name before the dash; the full name stands in
    // the line below, next to the organization.
    QVERIFY(findByText(screen, QStringLiteral("Willkommen bei Station 3B")));
    QVERIFY(findByText(screen, QStringLiteral("Station 3B – Innere · Klinikum Nord")));
    auto *first = findWidget<QLineEdit>(screen, QStringLiteral("welcomeFirstName"));
    auto *last = findWidget<QLineEdit>(screen, QStringLiteral("welcomeLastName"));
    QVERIFY(first->isReadOnly());
    QVERIFY(!last->isReadOnly());
    // Submitting without a last name is caught on the screen, so the completion request is not
    // sent.
    QVERIFY(clickNamed(screen, QStringLiteral("welcomeStart")));
    QVERIFY(findByText(screen, QStringLiteral("Bitte Nachname eingeben."))->isVisible());
    QCOMPARE(m_server->count("POST", "/api/auth/login-code/complete"), 0);

    // The blanks around the name are there on purpose: the body below must contain it trimmed.
    QVERIFY(typeInto(last, QStringLiteral(" Neu ")));
    QVERIFY(typeIntoNamed(screen, QStringLiteral("welcomeEmail"), QStringLiteral("nora@klinik.at")));
    QPointer<LoginCodeWelcomeScreen> guard(screen);
    QVERIFY(clickNamed(screen, QStringLiteral("welcomeStart")));
    QTRY_COMPARE(scope().read(authControllerProvider).status, AuthStatus::Authenticated);
    const Json body = m_server->last("POST", "/api/auth/login-code/complete")->json();
    QCOMPARE(QString::fromStdString(body["lastName"].get<std::string>()), QStringLiteral("Neu"));
    QCOMPARE(QString::fromStdString(body["email"].get<std::string>()), QStringLiteral("nora@klinik.at"));
    // The invite is used up once the completion has succeeded. It may go a little after the
    // sign-in, hence the polling.
    QTRY_VERIFY(!scope().read(loginCodeInviteProvider));
    // The message belongs to the window and not to the screen, so it is looked up there.
    QTRY_VERIFY(SnackBar::current(m_window.get()));
    QCOMPARE(SnackBar::current(m_window.get())->text(),
             QStringLiteral("Bestätigungslink an nora@klinik.at gesendet – öffne ihn, dann gehört die Adresse zu deinem Konto."));
}

void LoginCodeTest::welcomeLocksPrefilledNames()
{
    // Without a station name the headline falls back to the organization.
    setInvite({{"kind", "PERSONAL_INVITE"}, {"organizationName", "Klinikum Nord"},
               {"prefill", {{"firstName", "Nora"}, {"lastName", "Neu"}, {"gender", "FEMALE"}}}});
    auto *screen = new LoginCodeWelcomeScreen(scope(), m_window.get());
    m_window->layout()->addWidget(screen);
    m_window->show();
    QVERIFY(findByText(screen, QStringLiteral("Willkommen bei Klinikum Nord")));
    QVERIFY(findByText(screen, QStringLiteral("Dein Name ist von der Stationsleitung eingetragen – danach bist du sofort im "
                                              "Team und siehst den Dienstplan.")));
    QVERIFY(findWidget<QLineEdit>(screen, QStringLiteral("welcomeFirstName"))->isReadOnly());
    QVERIFY(findWidget<QLineEdit>(screen, QStringLiteral("welcomeLastName"))->isReadOnly());
    // A prefilled gender is shown as locked text in place of the choice, not next to it.
    QVERIFY(findWidget(screen, QStringLiteral("welcomeLockedGender")));
    QVERIFY(!findWidget(screen, QStringLiteral("welcomeGender")));
    QVERIFY(findByText(screen, QStringLiteral("Weiblich")));
}

void LoginCodeTest::welcomeShowsTakenEmailUnderField()
{
    // Nothing is prefilled here, so both names can be typed and the form gets as far as the
    // server.
    setInvite({{"kind", "PERSONAL_INVITE"}, {"organizationName", "Haus"}});
    m_server->on("POST", "/api/auth/login-code/complete",
                 Reply::json(409, {{"error", "EMAIL_TAKEN"}, {"message", "Vergeben."}}));
    auto *screen = new LoginCodeWelcomeScreen(scope(), m_window.get());
    m_window->layout()->addWidget(screen);
    m_window->show();
    QVERIFY(typeIntoNamed(screen, QStringLiteral("welcomeFirstName"), QStringLiteral("Nora")));
    QVERIFY(typeIntoNamed(screen, QStringLiteral("welcomeLastName"), QStringLiteral("Neu")));
    QVERIFY(typeIntoNamed(screen, QStringLiteral("welcomeEmail"), QStringLiteral("nora@klinik.at")));
    QVERIFY(clickNamed(screen, QStringLiteral("welcomeStart")));
    auto *emailError = findWidget<QLabel>(screen, QStringLiteral("welcomeEmailError"));
    QTRY_VERIFY(emailError->isVisible());
    // The error stands at the address field with the same wording that the code form uses for
    // EMAIL_TAKEN.
    QCOMPARE(emailError->text(), QStringLiteral("Diese E-Mail-Adresse gehört schon zu einem Konto. Melde dich damit an und "
                                                "tritt mit dem Stations-Code bei – oder lass das Feld leer."));
    // After the refusal the screen is usable again, and both the address and the invite are still
    // there. The user can correct the address without redeeming the code again.
    QTRY_VERIFY(!screen->isBusy());
    QCOMPARE(findWidget<QLineEdit>(screen, QStringLiteral("welcomeEmail"))->text(), QStringLiteral("nora@klinik.at"));
    QVERIFY(scope().read(loginCodeInviteProvider));
}

void LoginCodeTest::welcomeFieldsAreNamedByTheirCaptions_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::newRow("first name") << "welcomeFirstName" << "Vorname";
    QTest::newRow("last name") << "welcomeLastName" << "Nachname";
    QTest::newRow("e-mail") << "welcomeEmail" << "E-Mail-Adresse (optional)";
}

void LoginCodeTest::welcomeFieldsAreNamedByTheirCaptions()
{
    // A screen reader once met the fields with no name, only the placeholder as description.
    QFETCH(QString, field);
    QFETCH(QString, caption);
    setInvite({{"kind", "PERSONAL_INVITE"}, {"organizationName", "Haus"}});
    auto *screen = new LoginCodeWelcomeScreen(scope(), m_window.get());
    m_window->layout()->addWidget(screen);
    m_window->show();
    auto *input = findWidget<QLineEdit>(screen, field);
    QVERIFY(input && input->isVisible());
    QCOMPARE(accessibleName(input), caption);
    auto *label = findByText<QLabel>(screen, caption);
    QVERIFY(label);
    // The buddy relation ties the visible caption to its field, so the name a screen reader
    // announces and the one on screen stay together.
    QCOMPARE(label->buddy(), input);
    // Goes beyond the field of the row: whatever the Tab key reaches needs a name. The class name
    // is printed so that a failure tells which widget lacks one.
    for (QWidget *stop : tabStops(screen))
        QVERIFY2(!accessibleName(stop).isEmpty(), stop->metaObject()->className());
}

void LoginCodeTest::welcomeWithoutInviteGoesBack()
{
    const std::shared_ptr<AppRouter> router = scope().read(appRouterProvider);
    router->go(QStringLiteral("/login-code/welcome"));
    // The router itself accepts the address without an invite. Going back is the work of the
    // screen, which starts it once it is built.
    QCOMPARE(router->location(), QStringLiteral("/login-code/welcome"));
    auto *screen = new LoginCodeWelcomeScreen(scope(), m_window.get());
    Q_UNUSED(screen);
    QTRY_COMPARE(router->location(), QStringLiteral("/login?tab=code"));
}

void LoginCodeTest::qrPageWithoutCamera()
{
    // No scanner or camera is overridden, so the page has to cope with what the test platform
    // offers, which is no camera.
    JoinQrPage page(scope());
    page.resize(420, 760);
    page.show();
    QList<JoinQrResult> closed;
    connect(&page, &JoinQrPage::closed, this, [&closed](const JoinQrResult &result) { closed << result; });
    QCOMPARE(page.effectiveFailure(), std::optional(QrCameraFailure::Unsupported));
    QCOMPARE(findWidget<QLabel>(&page, QStringLiteral("joinQrCameraFailureText"))->text(),
             QStringLiteral("Kein Kamera-Scan auf diesem Gerät."));
    QCOMPARE(findWidget<QLabel>(&page, QStringLiteral("joinQrMessage"))->text(),
             QStringLiteral("Öffne stattdessen ein Foto oder einen Screenshot des QR-Codes („Aus Fotos“) oder gib den Code ein."));
    // Without a camera there is no light to switch, so the button is there but disabled.
    QVERIFY(!findWidget(&page, QStringLiteral("joinQrTorch"))->isEnabled());

    // An unrelated code reported twice is handled once.
    page.handle(QStringLiteral("https://example.org/menu"));
    QCOMPARE(findWidget<QLabel>(&page, QStringLiteral("joinQrMessage"))->text(),
             QStringLiteral("Das ist kein Login-Code von Velmoranthix."));
    // A camera keeps reporting the code it sees, so the same text arrives again and again. The
    // repeat must not close the page either.
    page.handle(QStringLiteral("https://example.org/menu"));
    QCOMPARE(closed.count(), 0);

    // A station code does end the scan: the page closes at once and passes the link on, leaving it
    // to the receiver to decide about it.
    page.handle(QStringLiteral("velmoranthix://join?code=ABCD1234"));
    QCOMPARE(closed.count(), 1);
    const JoinQrResult result = closed.at(0);
    QVERIFY(result.joinLink);
    QCOMPARE(result.joinLink->code, QStringLiteral("ABCD1234"));
}

VELMORANTHIX_TEST_MAIN(LoginCodeTest)

} // namespace login_code_test
#include "login_code_test.moc"
