/*
 * Tests the module behind QR codes, SVG pictures, HTTP, secure storage and PDF documents, first
 * while it cannot be found and then once it is loaded. The order of the test functions matters:
 * the first points the loader at an empty directory, the second at the real one and lets a storage
 * read trigger the load after the first frame, and the third uses the loaded module. The module
 * directory, the loaded module and the first-frame state are shared by the whole process. Helper
 * coroutines turn expected exceptions into strings, and pngOf turns QR modules into a picture for
 * the decoder.
 */
#include "core/api/http_client.h"
#include "core/platform/first_frame.h"
#include "core/platform/pdf_documents.h"
#include "core/platform/secure_storage.h"
#include "core/qr/qr_encoder.h"
#include "core/qr/qr_image_decoder.h"
#include "core/stacks/app_stacks.h"
#include "core/stacks_loader/stacks_loader.h"
#include "core/widgets/svg_picture.h"

#include "support/http_test_server.h"
#include "support/test_main.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <QCoro/QCoroTask>

namespace stacks_loader_test {

// QCoro::waitFor never returns from a task that ends in an exception: catch it inside.
QCoro::Task<QString> readFailure(std::shared_ptr<SecureStorage> storage)
{
    // The storage is passed by value, so the coroutine holds its own share of it while the read is
    // suspended.
    try {
        (void)co_await storage->read(QStringLiteral("token"));
    } catch (const SecureStorageError &error) {
        // The text is copied into a QString, read as UTF-8, before the exception object goes away.
        co_return QString::fromStdString(error.what());
    }
    // An empty string means that the read did not fail, which cannot match the text a caller
    // expects.
    co_return QString();
}

// Returns the error text of a failed print, or an empty string. Only PdfDocumentError is turned
// into text; another exception type would leave the task and keep the waiting test from returning.
QCoro::Task<QString> printFailure(std::shared_ptr<PdfDocuments> documents)
{
    try {
        co_await documents->print(QByteArray("%PDF-1.4"), QStringLiteral("Dienstplan"), KeptFileAccess::Usual, nullptr);
    } catch (const PdfDocumentError &error) {
        co_return error.text();
    }
    co_return QString();
}

// The rectangle covers x from 0 to 12 of 24. Drawn at 48 pixels, columns 0 to 23 are opaque and
// the rest stay transparent.
const QByteArray kHalfSquare("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'>"
                              "<rect width='12' height='24'/></svg>");

// Paints each dark module as a black square on white and returns the image as PNG bytes, which
// gives the decoder a picture made from the encoder's output.
QByteArray pngOf(const QrModules &modules)
{
    constexpr int kScale = 8;
    // Light modules on each side, the quiet zone that the QR standard asks for around a symbol.
    constexpr int kQuiet = 4;
    // For 21 modules this is (21 + 8) * 8 = 232 pixels.
    const int side = (modules.side + 2 * kQuiet) * kScale;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < modules.side; ++y) {
        for (int x = 0; x < modules.side; ++x) {
            // Shifted by the quiet zone: module (0, 0) covers pixels 32 to 39 in both directions.
            if (modules.isDark(x, y))
                painter.fillRect((x + kQuiet) * kScale, (y + kQuiet) * kScale, kScale, kScale, Qt::black);
        }
    }
    // Painting ends before the image is encoded, so the painter no longer holds it.
    painter.end();
    QByteArray png;
    // Writes straight into png, which therefore has to outlive the buffer.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// The test functions run in this order: the module is loaded only once per process.
class StacksLoaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each service must report the missing module in its own way: an empty result, a null
    // exchange, an exception with a readable text or a callback.
    void withoutTheModuleEverythingFailsSoftly()
    {
        QTemporaryDir empty;
        // Set before the first appStacks() call. The failed lookup must not be final, because the
        // next test changes the directory and expects a load.
        setAppStacksDir(empty.path());
        QVERIFY(!appStacks());
        QVERIFY(!encodeQrModules(QStringLiteral("Velmoranthix"), QrErrorLevel::Medium));
        QVERIFY(!decodeQrImageBytes(QByteArray("not a picture")));
        QVERIFY(renderSvgPicture(QByteArray("<svg/>"), 24).isNull());

        // No transport: the client sends nothing (its callers fail as without network).
        HttpRequest request;
        request.url = QUrl(QStringLiteral("http://127.0.0.1:9/"));
        QVERIFY(!makeHttpClient()->send(request));

        // Creating the storage works without the module; the failure shows only when it is read.
        const std::shared_ptr<SecureStorage> storage = makeLateSecureStorage();
        QCOMPARE(QCoro::waitFor(readFailure(storage)), QStringLiteral("Sicherer Speicher nicht verfügbar"));
        QVERIFY(!QCoro::waitFor(storage->isPersistent()));

        const std::shared_ptr<PdfDocuments> documents = makeLatePdfDocuments();
        QVERIFY(!documents->canPrint());
        QCOMPARE(QCoro::waitFor(printFailure(documents)),
                 QStringLiteral("PDF-Dokumente können auf diesem Gerät nicht verarbeitet werden."));

        QWidget parent;
        bool unreadable = false;
        // A widget comes back even without the module, and the failure is reported through the
        // callback. The parent owns the view.
        QWidget *view = createPdfDocumentView(QByteArray("%PDF-1.4"), &parent, [&unreadable] { unreadable = true; });
        QVERIFY(view);
        QCOMPARE(view->parentWidget(), &parent);
        // Polls while events run, so the callback may come during creation or later.
        QTRY_VERIFY(unreadable);
    }

    // The session's restore asks for the accounts while the root is built,
    // before the first frame: the keyring, and the module, wait for it.
    void theKeyringWaitsForTheFirstFrame()
    {
        // Replaces the empty directory of the previous test, so the load that follows can find the
        // module.
        setAppStacksDir(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        // Must come before the read starts, otherwise nothing would hold it back.
        holdUntilFirstFrame();
        QVERIFY(!isAfterFirstFrame());
        const std::shared_ptr<SecureStorage> storage = makeLateSecureStorage();
        bool done = false;
        // Takes its data as parameters, which are copied into the coroutine frame; captures would
        // live in the lambda object instead.
        auto read = [](std::shared_ptr<SecureStorage> keyring, bool *finished) -> QCoro::Task<void> {
            try {
                (void)co_await keyring->read(QStringLiteral("velmoranthix.test"));
            } catch (const SecureStorageError &) {
                // No keyring on a test machine: the failure still ends the read.
            }
            *finished = true;
        };
        // A QCoro task starts at once and runs to its first suspension, so the read is already
        // waiting when this line ends.
        QCoro::Task<void> running = read(storage, &done);
        // Gives a premature load or read the chance to show itself before the two checks below.
        QCoreApplication::processEvents();
        QVERIFY(!done);
        QVERIFY(!appStacksLoaded());
        releaseAfterFirstFrame();
        // An event loop, not QTRY: its deferred deletes would drop the job's queued finish.
        QCoro::waitFor(std::move(running));
        // Set after a successful read and after a SecureStorageError alike, so the test does not
        // depend on a working keyring.
        QVERIFY(done);
        QVERIFY(appStacksLoaded());
    }

    // Relies on the module loaded by the test before it, and sends real data through each stack
    // except the keyring.
    void theModuleServesTheStacks()
    {
        const AppStacks *stacks = appStacks();
        QVERIFY(stacks);
        // The struct is filled by the module and read here, so both sides must have been built
        // with the same version of it.
        QCOMPARE(stacks->version, AppStacks::kVersion);

        // The umlauts make the round trip check the text encoding as well as the modules.
        const QString payload = QStringLiteral("velmoranthix://login?code=ÄÖÜ-7");
        const std::optional<QrModules> modules = encodeQrModules(payload, QrErrorLevel::Medium);
        QVERIFY(modules);
        // 21 modules is the side of the smallest standard QR code.
        QVERIFY(modules->side >= 21);
        QCOMPARE(decodeQrImageBytes(pngOf(*modules)), std::optional<QString>(payload));
        QVERIFY(prepareQrSearchImage(pngOf(*modules)));

        // The left half of the square, black.
        const QImage picture = renderSvgPicture(kHalfSquare, 48);
        QCOMPARE(picture.size(), QSize(48, 48));
        // Column 6 lies inside the rectangle, which ends at column 24, and column 40 lies outside
        // it.
        QCOMPARE(qAlpha(picture.pixel(6, 24)), 255);
        QCOMPARE(qAlpha(picture.pixel(40, 24)), 0);
        QVERIFY(renderSvgPicture(QByteArray("no drawing"), 24).isNull());

        // An exchange through the module's QtNetwork, and a closed client sends no more.
        HttpTestServer server;
        // A status of 201 rather than the usual 200 shows that the value really comes from the
        // reply.
        server.on("PUT", "/api/echo", HttpTestServer::Reply::bytes(201, QByteArray("angekommen"), QByteArray("text/plain")));
        const std::shared_ptr<HttpClient> http = makeHttpClient();
        HttpRequest request;
        request.method = QByteArrayLiteral("PUT");
        request.url = QUrl(server.url(QStringLiteral("/api/echo")));
        request.bodyKind = HttpRequest::Body::Replayable;
        request.body = QByteArrayLiteral("Dienst");
        const std::unique_ptr<HttpExchange> exchange = http->send(request);
        QVERIFY(exchange);
        int changes = 0;
        // Set before the event loop runs again, so changes delivered from the loop are counted.
        exchange->setOnChange([&changes] { ++changes; });
        QTRY_VERIFY(exchange->isFinished());
        QVERIFY(changes > 0);
        QCOMPARE(exchange->status(), std::optional<int>(201));
        QCOMPARE(exchange->header(QByteArrayLiteral("content-type")), std::optional<QByteArray>("text/plain"));
        QCOMPARE(exchange->readAll(), QByteArray("angekommen"));
        QCOMPARE(exchange->error(), 0);
        // One request reached the server, so the replayable body was not sent a second time.
        QCOMPARE(server.count("PUT", "/api/echo"), 1);
        http->close();
        QVERIFY(!http->send(request));

        QWidget parent;
        bool unreadable = false;
        // QPointer turns null if the widget is deleted, so the check below also proves that it is
        // still alive.
        QPointer<QWidget> view =
            createPdfDocumentView(QByteArray("no document"), &parent, [&unreadable] { unreadable = true; });
        QVERIFY(view);
        // The inner widget must exist as soon as the call returns, before the document is found to
        // be unreadable.
        QVERIFY(view->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
        QTRY_VERIFY(unreadable);
    }
};

VELMORANTHIX_TEST_MAIN(StacksLoaderTest)

} // namespace stacks_loader_test
#include "stacks_loader_test.moc"
