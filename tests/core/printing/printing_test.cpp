/*
 * Tests what leaves the app through the platform: web links, telephone numbers, exports fetched by
 * link, and PDF documents. Before each test, init puts a fake link launcher and fake PDF documents
 * into a registry, which the provider scope hands to the code under test. For an export,
 * serverLink asks a local HTTP server for the address and downloadViaExportLink passes it on to
 * the launcher. The outcome is then read from what the launcher recorded and from the snack bar on
 * m_screen. An export test has to set the server's reply before it starts the download.
 */
#include "core/api/api_exception.h"
#include "core/api/task_runner.h"
#include "core/auth/stored_accounts.h"
#include "core/platform/platform_registry.h"
#include "core/printing/export_download.h"
#include "core/printing/external_links.h"
#include "core/printing/pdf_output.h"
#include "core/widgets/snack_bar.h"
#include "support/fake_platform.h"
#include "support/http_test_server.h"
#include "support/test_main.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <QCoro/QCoroNetworkReply>

namespace printing_test {

using namespace testing_support;

namespace {

const QString kCsvSuccess = QStringLiteral("Die CSV-Datei wird im Browser heruntergeladen (für Excel).");
const QString kCsvFailure = QStringLiteral("Kein Browser gefunden, um die CSV-Datei herunterzuladen.");

} // namespace

class PrintingTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<PlatformRegistry> m_registry;
    std::shared_ptr<FakeLinkLauncher> m_launcher;
    std::shared_ptr<FakePdfDocuments> m_documents;
    std::unique_ptr<QWidget> m_screen;
    std::unique_ptr<HttpTestServer> m_server;
    QNetworkAccessManager m_http;

    // The export link as the server hands it out: a JSON object with "url".
    ExportLinkRequest serverLink()
    {
        const QUrl endpoint(m_server->url(QStringLiteral("/api/plans/5/export-link")));
        QNetworkAccessManager *http = &m_http;
        // The captures live in the lambda object, not in the coroutine frame, and nothing after
        // the co_await uses them. Code that does would need the lambda to outlive its task.
        return [endpoint, http]() -> QCoro::Task<QUrl> {
            QNetworkReply *reply = co_await http->post(QNetworkRequest(endpoint), QByteArray());
            // Deletion waits for the event loop, and the coroutine does not suspend again, so the
            // status and body can still be read below.
            reply->deleteLater();
            const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            const QByteArray body = reply->readAll();
            // Anything outside 200 to 299 becomes an exception built from the body, so a 409 never
            // reaches the JSON lookup for "url".
            if (status < 200 || status > 299)
                throw ApiException::fromResponse(status, QString::fromUtf8(body));
            co_return QUrl(QString::fromStdString(Json::parse(body.toStdString()).at("url").get<std::string>()));
        };
    }

    bool download()
    {
        // The failure text comes before the success text; both are plain strings, so the compiler
        // would not notice a swap.
        return QCoro::waitFor(downloadViaExportLink(m_screen.get(), *m_scope, serverLink(), kCsvFailure, kCsvSuccess));
    }

    [[nodiscard]] QString snackText() const
    {
        // No bar and a bar without text both give an empty string, which is how a test checks that
        // nothing was said.
        SnackBar *bar = SnackBar::current(m_screen.get());
        return bar ? bar->text() : QString();
    }

private Q_SLOTS:
    void init()
    {
        m_launcher = std::make_shared<FakeLinkLauncher>();
        m_documents = std::make_shared<FakePdfDocuments>();
        m_registry = std::make_unique<PlatformRegistry>();
        m_registry->add<LinkLauncher>(m_launcher);
        m_registry->add<PdfDocuments>(m_documents);
        m_scope = std::make_unique<ProviderScope>();
        // The scope gets a plain pointer to the registry. The registry is therefore created first,
        // and cleanup resets the scope before the next init replaces the registry.
        m_scope->overrideWithValue(platformRegistryProvider, m_registry.get());
        m_screen = std::make_unique<QWidget>();
        m_screen->resize(600, 400);
        m_screen->show();
        m_server = std::make_unique<HttpTestServer>();
    }

    void cleanup()
    {
        m_screen.reset();
        m_scope.reset();
        m_server.reset();
    }

    void webAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://dienst.example.at/export/abc" << true;
        QTest::newRow("http") << "http://192.168.1.5:8080/x" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://dienst.example.at/" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("own scheme") << "velmoranthix://plan" << false;
        QTest::newRow("mail") << "mailto:a@b.at" << false;
        QTest::newRow("relative") << "/export/abc" << false;
        QTest::newRow("no host") << "https:///abc" << false;
    }

    void webAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, openable);
        QCOMPARE(isOpenableWebUrl(QUrl(address)), openable);
        const bool opened = QCoro::waitFor(m_scope->read(externalLinksProvider)->openUrl(QUrl(address)));
        QCOMPARE(opened, openable);
        QCOMPARE(m_launcher->opened.size(), openable ? 1 : 0);
    }

    void telephoneNumbers_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("url"); // empty: refused
        QTest::newRow("blanks dropped") << "+43 1 234 56" << "tel:+43123456";
        // A bare hash sign would begin the URL's fragment and be lost from the number, so it must
        // be encoded as %23. The hasFragment check in the test guards the same point.
        QTest::newRow("star and hash") << "*100#" << "tel:*100%23";
        QTest::newRow("letters") << "0664 abc" << "";
        QTest::newRow("separator") << "0664;1" << "";
        QTest::newRow("scheme inside") << "tel:0664" << "";
        // Once the blanks are dropped nothing is left to dial, so this is refused just like the
        // empty number.
        QTest::newRow("only blanks") << "   " << "";
        QTest::newRow("empty") << "" << "";
    }

    void telephoneNumbers()
    {
        QFETCH(QString, number);
        QFETCH(QString, url);
        const auto tel = telephoneUrl(number);
        if (url.isEmpty()) {
            QVERIFY(!tel);
            QVERIFY(!QCoro::waitFor(m_scope->read(externalLinksProvider)->callNumber(number)));
            QVERIFY(m_launcher->opened.isEmpty());
            return;
        }
        QVERIFY(tel);
        QCOMPARE(tel->toString(), url);
        QCOMPARE(tel->hasFragment(), false);
        QVERIFY(QCoro::waitFor(m_scope->read(externalLinksProvider)->callNumber(number)));
        QCOMPARE(m_launcher->opened.size(), 1);
    }

    void exportOpensTheLinkAndSaysSoOnce()
    {
        // Method and path must match the request serverLink sends; init made a new server, so no
        // reply is carried over from another test.
        m_server->on("POST", QStringLiteral("/api/plans/5/export-link"),
                     HttpTestServer::Reply::json({{"url", "https://dienst.example.at/dl/1"}}));
        QVERIFY(download());
        QCOMPARE(m_launcher->opened, QList<QUrl>{QUrl(QStringLiteral("https://dienst.example.at/dl/1"))});
        QCOMPARE(snackText(), kCsvSuccess);
    }

    void noBrowserShowsTheCallersText()
    {
        m_launcher->accepts = false;
        m_server->on("POST", QStringLiteral("/api/plans/5/export-link"),
                     HttpTestServer::Reply::json({{"url", "https://dienst.example.at/dl/1"}}));
        QVERIFY(!download());
        QCOMPARE(snackText(), kCsvFailure);
    }

    void refusedLinkShowsTheServersMessage()
    {
        // The 409 makes serverLink throw before there is any link. The launcher stays unused, and
        // the message from the body is shown in place of the caller's kCsvFailure.
        m_server->on("POST", QStringLiteral("/api/plans/5/export-link"),
                     HttpTestServer::Reply::json(409, {{"code", "PLAN_LOCKED"}, {"message", "Der Plan ist gesperrt."}}));
        QVERIFY(!download());
        QVERIFY(m_launcher->opened.isEmpty());
        QCOMPARE(snackText(), QStringLiteral("Der Plan ist gesperrt."));
    }

    void aLinkOtherThanWebIsNotOpened()
    {
        // The request itself succeeds here. The link is turned down for its scheme, and the user
        // sees the same text as when no browser is found.
        m_server->on("POST", QStringLiteral("/api/plans/5/export-link"),
                     HttpTestServer::Reply::json({{"url", "file:///home/anna/.ssh/id_rsa"}}));
        QVERIFY(!download());
        QVERIFY(m_launcher->opened.isEmpty());
        QCOMPARE(snackText(), kCsvFailure);
    }

    void leftScreenGetsNoMessage()
    {
        m_server->on("POST", QStringLiteral("/api/plans/5/export-link"),
                     HttpTestServer::Reply::json({{"url", "https://dienst.example.at/dl/1"}}).delayed(50));
        // download() would wait to the end, so the task is started by hand. The reply is held back
        // for 50 ms, which lets hide() come first: the link must still open and the result be
        // true, but no message may appear.
        auto task = downloadViaExportLink(m_screen.get(), *m_scope, serverLink(), kCsvFailure, kCsvSuccess);
        m_screen->hide();
        QVERIFY(QCoro::waitFor(std::move(task)));
        QCOMPARE(m_launcher->opened.size(), 1);
        QCOMPARE(snackText(), QString());
    }

    void pdfOutputHandsTheDocumentOn()
    {
        const auto output = m_scope->read(pdfOutputProvider);
        const QByteArray pdf("%PDF-1.4 test");
        QCoro::waitFor(output->print(pdf, QStringLiteral("Velmoranthix-Login-Codes"), KeptFileAccess::OwnerOnly, m_screen.get()));
        // Unlike print, share takes the file name with its .pdf ending and a rectangle to anchor
        // to. Both, and the access setting, must arrive unchanged.
        QCoro::waitFor(output->share(pdf, QStringLiteral("Velmoranthix-Login-Codes.pdf"), QRect(10, 20, 30, 40),
                                     KeptFileAccess::OwnerOnly, m_screen.get()));
        QCOMPARE(m_documents->calls.size(), 2);
        QCOMPARE(m_documents->calls.at(0).kind, QStringLiteral("print"));
        QCOMPARE(m_documents->calls.at(0).name, QStringLiteral("Velmoranthix-Login-Codes"));
        QCOMPARE(m_documents->calls.at(0).access, KeptFileAccess::OwnerOnly);
        QCOMPARE(m_documents->calls.at(1).name, QStringLiteral("Velmoranthix-Login-Codes.pdf"));
        QCOMPARE(m_documents->calls.at(1).anchor, std::optional<QRect>(QRect(10, 20, 30, 40)));
        QCOMPARE(m_documents->calls.at(1).pdf, pdf);
        QCOMPARE(m_documents->calls.at(1).access, KeptFileAccess::OwnerOnly);
    }

    void pdfOutputWithoutAdapterFailsInGerman()
    {
        PrintingPdfOutput output(nullptr);
        // QCoro's waitFor never returns from a task that throws, so drive it ourselves.
        const auto outcome = task_runner::run(output.print(QByteArray("%PDF"), QStringLiteral("x"), KeptFileAccess::Usual, nullptr));
        QVERIFY(outcome.done);
        // Rethrowing a null exception pointer is undefined behaviour, so this check has to come
        // before the rethrow below.
        QVERIFY2(outcome.error, "printing without an adapter must fail");
        try {
            std::rethrow_exception(outcome.error);
        } catch (const PdfDocumentError &error) {
            QVERIFY(error.text().contains(QStringLiteral("PDF")));
        }
    }

    // The print action shows only where printing can work.
    void canPrintFollowsThePlatform_data()
    {
        QTest::addColumn<bool>("withDocuments");
        QTest::addColumn<bool>("printable");
        QTest::addColumn<bool>("expected");
        QTest::newRow("printer known") << true << true << true;
        QTest::newRow("no printer") << true << false << false;
        // The fake is set to printable in this row but not passed on, which shows that a missing
        // adapter alone is enough for false.
        QTest::newRow("no platform documents") << false << true << false;
    }

    void canPrintFollowsThePlatform()
    {
        QFETCH(bool, withDocuments);
        QFETCH(bool, printable);
        QFETCH(bool, expected);
        m_documents->printable = printable;
        const PrintingPdfOutput output(withDocuments ? m_documents : nullptr);
        QCOMPARE(output.canPrint(), expected);
    }
};

VELMORANTHIX_TEST_MAIN(PrintingTest)

} // namespace printing_test
#include "printing_test.moc"
