// The one-time sheet of freshly made login codes, headless against the
// loopback server: one code against several, the server notes under the QR
// picture, the mail form and its refusals, the PDF handed to the platform,
// and that only "Fertig" closes it. The QR picture read back, and the
// server notes as a table.

#include "features/admin/login_codes/login_code_sheet.h"
#include "features/admin/login_codes/qr_code_view.h"
#include "features/admin/widgets/qr_server_note.h"

#include "core/api/api_client.h"
#include "core/api/server_address.h"
#include "core/auth/session_providers.h"
#include "core/auth/stored_accounts.h"
#include "core/platform/platform_registry.h"
#include "core/qr/qr_image_decoder.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"

#include "../../../core/api/task_runner.h"
#include "../login_code_samples.h"
#include "support/accessibility_probe.h"
#include "support/fake_platform.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QBuffer>
#include <QScrollBar>
#include <QScrollArea>
#include <QFloat16>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace login_code_sheet_test {

using Reply = HttpTestServer::Reply;
using testing_support::FakePdfDocuments;
using testing_support::TestScope;
using testing_support::waitUntil;
using namespace Qt::StringLiterals;
using namespace testing_support;
using namespace login_code_samples;

namespace {

const QString kMail = u"/api/organizations/3/login-codes/5/email"_s;
const QString kPdf = u"/api/login-codes/pdf"_s;

QByteArray pngOf(QWidget *widget)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    widget->grab().toImage().save(&buffer, "PNG");
    return bytes;
}

} // namespace

class LoginCodeSheetTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void qrPictureReadsBack_data();
    void qrPictureReadsBack();
    void serverNotes_data();
    void serverNotes();

    void oneCodeAgainstTwo();
    void notesUnderTheQrPicture_data();
    void notesUnderTheQrPicture();
    void theMailFormTakesTheFocusInView_data();
    void theMailFormTakesTheFocusInView();
    void mailRefusals_data();
    void mailRefusals();
    void aSentCodeCanBeSentAgain();
    void aSecondPrintWhileTheFirstRunsSendsNothing();
    void printAndShareReachThePlatform();
    void aLateDialogAnswerDoesNotHoldTheButtons();
    void onlyFertigClosesAndTheCodesGo();
    void anEmptyListOpensNothing();

private:
    ProviderScope &scope() { return m_env->scope(); }
    // Opens the sheet over the window; the outcome completes when it closed.
    std::shared_ptr<task_runner::Outcome<void>> open(QList<LoginCodeCreatedDto> codes,
                                                     std::optional<QString> preset = std::nullopt);
    template<typename T = QWidget>
    T *named(const QString &name) const
    {
        return findWidget<T>(m_window.get(), name);
    }
    [[nodiscard]] int posts(const QString &path) const;

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::shared_ptr<FakePdfDocuments> m_documents;
    std::unique_ptr<PlatformRegistry> m_registry;
    std::unique_ptr<QWidget> m_window;
};

void LoginCodeSheetTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    m_documents = std::make_shared<FakePdfDocuments>();
    m_registry = std::make_unique<PlatformRegistry>();
    m_registry->add<PdfDocuments>(m_documents);
    scope().overrideWithValue(platformRegistryProvider, m_registry.get());
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    m_server->on("GET", u"/api/organizations/3/login-codes"_s, Reply::json(Json::array()));
    m_window = std::make_unique<QWidget>();
    m_window->resize(1280, 820);
    m_window->show();
}

void LoginCodeSheetTest::cleanup()
{
    m_window.reset();
    m_env.reset();
    m_registry.reset();
    m_server.reset();
}

std::shared_ptr<task_runner::Outcome<void>> LoginCodeSheetTest::open(QList<LoginCodeCreatedDto> codes,
                                                                     std::optional<QString> preset)
{
    return task_runner::start(
        showLoginCodeSheet(m_window.get(), scope(), std::move(codes), kOrg, u"Login-Code für Eva <b>Berger</b>"_s, preset));
}

int LoginCodeSheetTest::posts(const QString &path) const
{
    int n = 0;
    for (const auto &request : m_server->requests())
        n += request.method == "POST" && request.path == path ? 1 : 0;
    return n;
}

void LoginCodeSheetTest::qrPictureReadsBack_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("margin");
    QTest::addColumn<QString>("payload");
    QTest::newRow("64, a bare code") << 64 << 4 << QString::fromStdString(barePayload());
    QTest::newRow("168, narrow") << 168 << 12 << QString::fromStdString(localPayload());
    QTest::newRow("196, wide") << 196 << 12 << QString::fromStdString(localPayload());
}

void LoginCodeSheetTest::qrPictureReadsBack()
{
    QFETCH(int, side);
    QFETCH(int, margin);
    QFETCH(QString, payload);
    QrCodeView view(payload, {.side = side, .margin = margin});
    QCOMPARE(view.size(), QSize(side, side));
    QCOMPARE(view.accessibleName(), u"QR-Code zum Anmelden"_s);
    QVERIFY(view.moduleSize() >= 1);
    const QImage image = view.grab().toImage().convertToFormat(QImage::Format_Grayscale8);
    QCOMPARE(decodeQrImageBytes(pngOf(&view)), std::optional<QString>(payload));
    // The white margin stays white.
    for (int i = 0; i < side; ++i) {
        QCOMPARE(image.pixelColor(i, margin - 1), QColor(Qt::white));
        QCOMPARE(image.pixelColor(margin - 1, i), QColor(Qt::white));
    }
    const ZXing::Result read = ZXing::ReadBarcode(
        {image.constBits(), image.width(), image.height(), ZXing::ImageFormat::Lum, int(image.bytesPerLine())},
        ZXing::DecodeHints().setFormats(ZXing::BarcodeFormat::QRCode));
    QVERIFY(read.isValid());
    QCOMPARE(QString::fromStdString(read.ecLevel()), u"M"_s);
}

void LoginCodeSheetTest::serverNotes_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("local");
    QTest::addColumn<QString>("named");
    QTest::newRow("with a port") << "http://localhost:8080/api" << "Server: localhost:8080" << true << "localhost";
    QTest::newRow("with the default port") << "https://plan.example.at:443/api" << "Server: plan.example.at" << false
                                           << "plan.example.at";
    QTest::newRow("a bare word") << "planserver" << "Server: planserver" << true << "localhost";
    QTest::newRow("IPv6 loopback") << "http://[::1]:8080" << "Server: [::1]:8080" << true << "::1";
    QTest::newRow("private network") << "http://192.168.1.20:8080/api" << "Server: 192.168.1.20:8080" << false
                                     << "192.168.1.20";
}

void LoginCodeSheetTest::serverNotes()
{
    QFETCH(QString, address);
    QFETCH(QString, label);
    QFETCH(bool, local);
    QFETCH(QString, named);
    QCOMPARE(QrServerLabel(address).text(), label);
    QCOMPARE(isLocalOnlyServer(address), local);
    QCOMPARE(localQrServerWarning(address),
             u"Dieser QR-Code enthält eine lokale Adresse ("_s + named
                 + u") – andere Geräte erreichen den Server so nicht. Stelle in den Einstellungen die Server-Adresse "
                   u"ein oder setze APP_PUBLIC_BASE_URL am Server."_s);
}

void LoginCodeSheetTest::oneCodeAgainstTwo()
{
    auto closed = open({created(5)});
    QVERIFY(waitForWidget(m_window.get(), u"login-code-result"_s));
    QVERIFY(named<QrCodeView>(u"login-code-qr"_s));
    QCOMPARE(named<QLabel>(u"login-code-display"_s)->text(), u"ABCD-EFGH-1005"_s);
    QCOMPARE(named<QLabel>(u"login-code-title"_s)->text(), u"Login-Code für Eva <b>Berger</b>"_s);
    QCOMPARE(named<QLabel>(u"login-code-title"_s)->textFormat(), Qt::PlainText);
    QCOMPARE(named<QLabel>(u"login-code-station"_s)->text(), u"Chirurgie <b>2</b>"_s);
    QCOMPARE(named<NoticeBox>(u"login-code-once-notice"_s)->message(),
             u"Der Code wird nur jetzt angezeigt – danach kannst du nur einen neuen erstellen."_s);
    QCOMPARE(named<QPushButton>(u"login-code-open-mail"_s)->text(), u"Per E-Mail senden"_s);
    QVERIFY(findByText(m_window.get(), u"Gültig bis Do, 05.03.2026 · nur einmal verwendbar"_s));
    // A screen reader hears the code as it is shown, and the picture as one.
    QCOMPARE(accessibleName(named(u"login-code-display"_s)), u"Login-Code ABCD-EFGH-1005"_s);
    QCOMPARE(accessibleOf(named(u"login-code-qr"_s))->role(), QAccessible::Graphic);
    QCOMPARE(accessibleName(named(u"login-code-qr"_s)), u"QR-Code zum Anmelden"_s);
    QVERIFY(clickNamed(m_window.get(), u"login-code-done"_s));
    QVERIFY(task_runner::waitDone(closed));
    QVERIFY(waitForWidgetGone(m_window.get(), u"login-code-result"_s));

    closed = open({created(5), created(6, barePayload(), "")});
    QVERIFY(waitForWidget(m_window.get(), u"login-code-list"_s));
    QWidget *sheet = ModalOverlay::openOverlays(m_window.get()).value(0);
    QVERIFY(sheet);
    QVERIFY(!findWidget(sheet, u"login-code-qr"_s));
    QVERIFY(!findWidget(sheet, u"login-code-open-mail"_s));
    QCOMPARE(findWidget<NoticeBox>(sheet, u"login-code-once-notice"_s)->message(),
             u"Die Codes werden nur jetzt angezeigt – drucke oder teile das PDF, bevor du schließt. Danach kannst du "
             u"nur neue erstellen."_s);
    QVERIFY(findByText(named(u"login-code-row-6"_s), u"Persönliche Einladung"_s));
    QVERIFY(findByText(named(u"login-code-row-5"_s), u"bis 05.03."_s));
    QVERIFY(clickNamed(m_window.get(), u"login-code-done"_s));
    QVERIFY(task_runner::waitDone(closed));
}

void LoginCodeSheetTest::notesUnderTheQrPicture_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("notes");
    QTest::newRow("localhost") << QString::fromStdString(localPayload()) << true;
    QTest::newRow("no server") << QString::fromStdString(barePayload()) << false;
}

void LoginCodeSheetTest::notesUnderTheQrPicture()
{
    QFETCH(QString, payload);
    QFETCH(bool, notes);
    auto closed = open({created(5, payload.toStdString())});
    QVERIFY(waitForWidget(m_window.get(), u"login-code-result"_s));
    QCOMPARE(named(u"qr-server-label"_s) != nullptr, notes);
    QCOMPARE(named(u"local-qr-server-warning"_s) != nullptr, notes);
    if (notes)
        QCOMPARE(named<QLabel>(u"qr-server-label"_s)->text(), u"Server: localhost:8080"_s);
    QVERIFY(clickNamed(m_window.get(), u"login-code-done"_s));
    QVERIFY(task_runner::waitDone(closed));
}

void LoginCodeSheetTest::theMailFormTakesTheFocusInView_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("wide") << QSize(1280, 820);
    QTest::newRow("narrow") << QSize(400, 700);
    QTest::newRow("short") << QSize(1280, 560);
}

// Written for a bug: the form opened below the fold and the focus stayed on
// "PDF drucken", so a keyboard or screen-reader user never met the field.
void LoginCodeSheetTest::theMailFormTakesTheFocusInView()
{
    QFETCH(QSize, size);
    m_window->resize(size);
    auto closed = open({created(5)}, u"eva@example.at"_s);
    QVERIFY(waitForWidget(m_window.get(), u"login-code-open-mail"_s));
    QVERIFY(!named(u"login-code-mail-form"_s)->isVisible());
    named(u"login-code-print"_s)->setFocus(Qt::TabFocusReason);
    QVERIFY(clickNamed(m_window.get(), u"login-code-open-mail"_s));
    QVERIFY(waitUntil([&] { return named(u"login-code-mail-form"_s)->isVisible(); }));
    auto *mail = named<QLineEdit>(u"login-code-mail"_s);
    QCOMPARE(mail->text(), u"eva@example.at"_s);
    QVERIFY(waitUntil([&] { return mail->hasFocus(); }));
    QVERIFY(!named(u"login-code-open-mail"_s)->isVisible());
    // The field and its "Senden" lie inside the sheet's visible part.
    QWidget *form = named(u"login-code-mail-form"_s);
    QScrollArea *area = nullptr;
    for (QWidget *w = form->parentWidget(); w && !area; w = w->parentWidget())
        area = qobject_cast<QScrollArea *>(w);
    QVERIFY(area);
    const auto shown = [&] {
        const QRect rect(form->mapTo(area->viewport(), QPoint(0, 0)), form->size());
        return area->viewport()->rect().contains(rect);
    };
    QVERIFY2(waitUntil(shown), qPrintable(u"the form is out of view at %1"_s.arg(area->verticalScrollBar()->value())));
    // Cancelling keeps what was typed for the next opening.
    QVERIFY(clickNamed(m_window.get(), u"login-code-mail-cancel"_s));
    QVERIFY(!named(u"login-code-mail-form"_s)->isVisible());
    QVERIFY(clickNamed(m_window.get(), u"login-code-open-mail"_s));
    QCOMPARE(named<QLineEdit>(u"login-code-mail"_s)->text(), u"eva@example.at"_s);
    QVERIFY(clickNamed(m_window.get(), u"login-code-done"_s));
    QVERIFY(task_runner::waitDone(closed));
}

void LoginCodeSheetTest::mailRefusals_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << "   " << false << "Bitte E-Mail-Adresse eingeben.";
    QTest::newRow("invalid") << "eva@example" << false << "Ungültige E-Mail-Adresse.";
    QTest::newRow("conflict") << "eva@example.at" << true << "Der Code wurde bereits eingelöst.";
}

void LoginCodeSheetTest::mailRefusals()
{
    QFETCH(QString, address);
    QFETCH(bool, sent);
    QFETCH(QString, error);
    m_server->on("POST", kMail, Reply::json(409, {{"error", "CONFLICT"}, {"message", "Conflict"}}));
    auto closed = open({created(5)});
    QVERIFY(waitForWidget(m_window.get(), u"login-code-open-mail"_s));
    QVERIFY(clickNamed(m_window.get(), u"login-code-open-mail"_s));
    // An empty field takes the focus at once.
    QVERIFY(waitUntil([&] { return named(u"login-code-mail"_s)->hasFocus(); }));
    QVERIFY(typeIntoNamed(m_window.get(), u"login-code-mail"_s, address));
    QVERIFY(pressKey(named(u"login-code-mail"_s), Qt::Key_Return));
    auto *field = m_window->findChild<FieldFrame *>();
    QVERIFY(field);
    QVERIFY(waitUntil([&] { return field->error() == std::optional<QString>(error); }));
    QCOMPARE(posts(kMail), sent ? 1 : 0);
    QVERIFY(named(u"login-code-mail-form"_s)->isVisible());
    QVERIFY(!named<BusyButton>(u"login-code-mail-send"_s)->isBusy());
    QVERIFY(clickNamed(m_window.get(), u"login-code-done"_s));
    QVERIFY(task_runner::waitDone(closed));
}

void LoginCodeSheetTest::aSentCodeCanBeSentAgain()
{
    m_server->on("POST", kMail, [](const HttpTestServer::Request &) {
        Json answered = codeJson(5);
        answered["sentToEmail"] = "eva.berger@example.at";
        return Reply::json(answered);
    });
    auto closed = open({created(5)});
    QVERIFY(waitForWidget(m_window.get(), u"login-code-open-mail"_s));
    QVERIFY(clickNamed(m_window.get(), u"login-code-open-mail"_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"login-code-mail"_s, u" Eva.Berger@example.at "_s));
    QVERIFY(clickNamed(m_window.get(), u"login-code-mail-send"_s));
    QVERIFY(waitForText(m_window.get(), u"Gesendet an eva.berger@example.at"_s));
    QVERIFY(!named(u"login-code-mail-form"_s)->isVisible());
    QCOMPARE(named<QPushButton>(u"login-code-open-mail"_s)->text(), u"An weitere Adresse senden"_s);
    QVERIFY(clickNamed(m_window.get(), u"login-code-open-mail"_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"login-code-mail"_s, u"zweite@example.at"_s));
    QVERIFY(clickNamed(m_window.get(), u"login-code-mail-send"_s));
    QVERIFY(waitUntil([&] { return posts(kMail) == 2; }));
    const auto requests = m_server->requests();
    QList<Json> bodies;
    for (const auto &request : requests) {
        if (request.path == kMail)
            bodies.append(request.json());
    }
    QCOMPARE(bodies.at(0), Json::parse(R"({"email":"Eva.Berger@example.at","secret":"SECRET-5"})"));
    QCOMPARE(bodies.at(1), Json::parse(R"({"email":"zweite@example.at","secret":"SECRET-5"})"));
    QVERIFY(waitUntil([&] { return !named<BusyButton>(u"login-code-mail-send"_s)->isBusy(); }));
    QVERIFY(clickNamed(m_window.get(), u"login-code-done"_s));
    QVERIFY(task_runner::waitDone(closed));
}

void LoginCodeSheetTest::aSecondPrintWhileTheFirstRunsSendsNothing()
{
    m_server->on("POST", kPdf, Reply::bytes(200, "%PDF-1.7", "application/pdf").delayed(300));
    auto closed = open({created(5), created(6)});
    QVERIFY(waitForWidget(m_window.get(), u"login-code-print"_s));
    auto *print = named<BusyButton>(u"login-code-print"_s);
    QVERIFY(clickNamed(m_window.get(), u"login-code-print"_s));
    QVERIFY(print->isBusy());
    QVERIFY(!named(u"login-code-share"_s)->isEnabled());
    (void)clickNamed(m_window.get(), u"login-code-print"_s);
    (void)clickNamed(m_window.get(), u"login-code-share"_s);
    QVERIFY(waitUntil([&] { return !m_documents->calls.isEmpty(); }));
    QVERIFY(waitUntil([&] { return !print->isBusy(); }));
    QCOMPARE(posts(kPdf), 1);
    QCOMPARE(m_documents->calls.size(), 1);
    QVERIFY(clickNamed(m_window.get(), u"login-code-done"_s));
    QVERIFY(task_runner::waitDone(closed));
}

void LoginCodeSheetTest::printAndShareReachThePlatform()
{
    m_server->on("POST", kPdf, Reply::bytes(200, "%PDF-1.7 sheet", "application/pdf"));
    auto closed = open({created(5)});
    QVERIFY(waitForWidget(m_window.get(), u"login-code-print"_s));
    QVERIFY(clickNamed(m_window.get(), u"login-code-print"_s));
    QVERIFY(waitUntil([&] { return m_documents->calls.size() == 1; }));
    QVERIFY(waitUntil([&] { return !named<BusyButton>(u"login-code-print"_s)->isBusy(); }));
    QVERIFY(clickNamed(m_window.get(), u"login-code-share"_s));
    QVERIFY(waitUntil([&] { return m_documents->calls.size() == 2; }));
    QCOMPARE(m_documents->calls.at(0).kind, u"print"_s);
    QCOMPARE(m_documents->calls.at(0).name, u"Velmoranthix-Login-Codes"_s);
    QCOMPARE(m_documents->calls.at(0).pdf, QByteArray("%PDF-1.7 sheet"));
    QCOMPARE(m_documents->calls.at(1).kind, u"save"_s);
    QCOMPARE(m_documents->calls.at(1).name, u"Velmoranthix-Login-Codes.pdf"_s);
    QVERIFY(m_documents->calls.at(1).anchor.has_value());
    QCOMPARE(m_documents->calls.at(1).access, KeptFileAccess::OwnerOnly);

    // A refusal reaches the snack bar; the sheet stays for another try.
    m_server->on("POST", kPdf, Reply::json(409, {{"error", "LOGIN_CODE_USED"}, {"message", "Used"}}));
    QVERIFY(waitUntil([&] { return named(u"login-code-print"_s)->isEnabled(); }));
    QVERIFY(clickNamed(m_window.get(), u"login-code-print"_s));
    QVERIFY(waitForText(m_window.get(), u"Dieser Code ist nicht mehr gültig – erstelle einfach einen neuen."_s));
    QVERIFY(named(u"login-code-result"_s));
    QVERIFY(clickNamed(m_window.get(), u"login-code-done"_s));
    QVERIFY(task_runner::waitDone(closed));
}

void LoginCodeSheetTest::aLateDialogAnswerDoesNotHoldTheButtons()
{
    m_server->on("POST", kPdf, Reply::bytes(200, "%PDF-1.7 sheet", "application/pdf"));
    m_documents->holdSaves = true;
    m_documents->saveGate.setSingleShot(true);
    auto closed = open({created(5), created(6)});
    QVERIFY(waitForWidget(m_window.get(), u"login-code-share"_s));
    QVERIFY(clickNamed(m_window.get(), u"login-code-share"_s));
    QVERIFY(waitUntil([&] { return m_documents->calls.size() == 1; }));
    // The PDF is made and handed on; the file dialog's answer has not come yet.
    auto *print = named<BusyButton>(u"login-code-print"_s);
    QVERIFY(waitUntil([&] { return !print->isBusy(); }));
    QVERIFY(print->isEnabled());
    QVERIFY(named(u"login-code-share"_s)->isEnabled());
    m_documents->releaseSaves();
    QVERIFY(clickNamed(m_window.get(), u"login-code-print"_s));
    QVERIFY(waitUntil([&] { return m_documents->calls.size() == 2; }));
    QCOMPARE(posts(kPdf), 2);
    QVERIFY(clickNamed(m_window.get(), u"login-code-done"_s));
    QVERIFY(task_runner::waitDone(closed));
}

void LoginCodeSheetTest::onlyFertigClosesAndTheCodesGo()
{
    auto closed = open({created(5)}, u"eva@example.at"_s);
    auto *view = waitForWidget<LoginCodeResultView>(m_window.get(), u"login-code-result"_s);
    QVERIFY(view);
    QCOMPARE(view->codes().size(), 1);
    ModalOverlay *overlay = ModalOverlay::openOverlays(m_window.get()).value(0);
    QVERIFY(overlay);
    QVERIFY(!overlay->options().dismissible);
    QVERIFY(pressKey(named(u"login-code-done"_s), Qt::Key_Escape));
    QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(4, 4));
    QCoreApplication::processEvents();
    QVERIFY(!closed->done);
    QVERIFY(named(u"login-code-result"_s));
    // The narrow sheet holds on in the same way.
    QVERIFY(clickNamed(m_window.get(), u"login-code-done"_s));
    QVERIFY(task_runner::waitDone(closed));
    QVERIFY(waitForWidgetGone(m_window.get(), u"login-code-result"_s));

    m_window->resize(400, 700);
    closed = open({created(5)});
    QVERIFY(waitForWidget(m_window.get(), u"login-code-result"_s));
    overlay = ModalOverlay::openOverlays(m_window.get()).value(0);
    QCOMPARE(overlay->form(), ModalOverlay::Form::BottomSheet);
    QVERIFY(!overlay->options().dismissible);
    QCOMPARE(named<QrCodeView>(u"login-code-qr"_s)->width(), 168);
    QVERIFY(clickNamed(m_window.get(), u"login-code-done"_s));
    QVERIFY(task_runner::waitDone(closed));
}

void LoginCodeSheetTest::anEmptyListOpensNothing()
{
    auto closed = open({});
    QVERIFY(closed->done);
    QVERIFY(ModalOverlay::openOverlays(m_window.get()).isEmpty());
}

VELMORANTHIX_TEST_MAIN(LoginCodeSheetTest)

} // namespace login_code_sheet_test
#include "login_code_sheet_test.moc"
