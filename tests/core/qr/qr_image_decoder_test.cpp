// QR pictures are generated here with zxing's own writer, then searched the
// way the login-code form does it.

#include "core/qr/join_platform.h"
#include "core/qr/join_platform_plugins.h"
#include "core/qr/qr_image_decoder.h"
#include "core/widgets/snack_bar.h"

#include "support/test_main.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <ZXing/BitMatrix.h>
#include <ZXing/CharacterSet.h>
#include <ZXing/MultiFormatWriter.h>

#include <atomic>

namespace qr_image_decoder_test {

namespace {

// The server address is percent-encoded inside the link, so a decoder that unescaped the text
// would fail the exact comparisons below.
const QString kQrPayload = QStringLiteral("velmoranthix://login?code=ABCD-EFGH-JKMN&server=https%3A%2F%2Fdienst.example.at%2Fapi");

// The picture takes its size from the matrix and not from side. Swapping dark and light gives an
// inverted code, and a transparent light colour gives one without a ground.
QImage qrPicture(const QString &text, int side, QColor dark = Qt::black, QColor light = Qt::white)
{
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    // UTF-8 so that umlauts and dashes survive the round trip.
    const ZXing::BitMatrix matrix =
        writer.setMargin(4).setEncoding(ZXing::CharacterSet::UTF8).encode(text.toStdWString(), side, side);
    // The format has to carry alpha, or the row with the transparent ground would lose what it
    // tests.
    QImage image(matrix.width(), matrix.height(), QImage::Format_ARGB32);
    for (int y = 0; y < matrix.height(); ++y) {
        for (int x = 0; x < matrix.width(); ++x) {
            image.setPixelColor(x, y, matrix.get(x, y) ? dark : light);
        }
    }
    return image;
}

// Runs the picture through a real codec in memory, so the decoder gets the bytes a file would
// hold. PNG keeps colours and alpha exactly; JPG is lossy and has no alpha.
QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage onCanvas(const QImage &code, QSize canvas, QColor ground, qreal angle = 0)
{
    QImage image(canvas, QImage::Format_RGB32);
    image.fill(ground);
    QPainter painter(&image);
    // The origin moves to the middle of the canvas before the rotation, so the code turns about
    // its own centre. With a 300 px code on 600 × 600 and no angle, drawing at (-150, -150) puts
    // its corner at (150, 150). Turned, its diagonal of about 424 px still fits.
    painter.translate(canvas.width() / 2.0, canvas.height() / 2.0);
    painter.rotate(angle);
    painter.drawImage(QPointF(-code.width() / 2.0, -code.height() / 2.0), code);
    return image;
}

// A BMP header that claims 30000 × 30000 pixels and carries none.
QByteArray hugeBmpHeader()
{
    QByteArray bytes(54, '\0');
    // Writes the lowest byte first: 30000 is 0x7530 and becomes 30 75 00 00.
    auto put32 = [&bytes](int at, quint32 value) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
        }
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    // At 24 bits a pixel this size claims about 2.7 GB of pixel data, while the array ends right
    // after the header.
    put32(18, 30000);
    put32(22, 30000);
    bytes[26] = 1;
    bytes[28] = 24;
    return bytes;
}

// The file dialog is the one platform step a test cannot drive.
class PickedFileScanner final : public PluginQrImageScanner {
public:
    // No path stands for a file dialog the user cancelled.
    explicit PickedFileScanner(std::optional<QString> path) : m_path(std::move(path)) {}
    QCoro::Task<std::optional<QString>> pickImage(QWidget *) override { co_return m_path; }
    // Notes the calling thread, then leaves the work to the real scanner. A QCoro task starts
    // running at once, so the part before the first co_await still runs on the caller's thread.
    QCoro::Task<std::optional<QString>> decode(QString path) override
    {
        m_callerThread = QThread::currentThread();
        co_return co_await PluginQrImageScanner::decode(std::move(path));
    }
    // Stays null until decode() is called.
    QThread *m_callerThread = nullptr;

private:
    std::optional<QString> m_path;
};

// Texts of the snack bars at any depth below window. A child counts as visible only while its
// window is shown, so the caller has to show the window first.
QStringList snackTexts(QWidget *window)
{
    QStringList texts;
    for (auto *bar : window->findChildren<SnackBar *>()) {
        if (bar->isVisible()) {
            texts << bar->text();
        }
    }
    return texts;
}

} // namespace

// Works from the inside out: first the functions that take image bytes, then the scanner behind
// its provider, last the camera capability and the torch.
class QrImageDecoderTest final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty expected text means that no code may be found in the bytes.
    void decodesPictures_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");

        const QImage code = qrPicture(kQrPayload, 300);
        QTest::newRow("plain") << encoded(code) << kQrPayload;
        QTest::newRow("jpeg") << encoded(onCanvas(code, {640, 480}, Qt::white), "JPG") << kQrPayload;
        // Qt::transparent is black with zero alpha. A decoder that merely dropped the alpha would
        // see black modules on black.
        QTest::newRow("transparent ground")
            << encoded(qrPicture(kQrPayload, 300, Qt::black, Qt::transparent)) << kQrPayload;
        QTest::newRow("inverted") << encoded(qrPicture(kQrPayload, 300, Qt::white, Qt::black)) << kQrPayload;
        QTest::newRow("rotated") << encoded(onCanvas(code, {600, 600}, Qt::white, 27)) << kQrPayload;
        // At the scale the "wide" row of boundsTheSearchedPicture expects, 1600 / 4000, the 1200
        // px code comes down to 480 px.
        QTest::newRow("large photo")
            << encoded(onCanvas(qrPicture(kQrPayload, 1200), {4000, 3000}, Qt::white)) << kQrPayload;
        QTest::newRow("umlauts kept") << encoded(qrPicture(QStringLiteral("Größe – ok"), 300))
                                      << QStringLiteral("Größe – ok");

        // Strong contrast and a black square, but none of the finder patterns that mark a QR code.
        QImage gradient(400, 400, QImage::Format_RGB32);
        QPainter painter(&gradient);
        painter.fillRect(gradient.rect(), QLinearGradient(0, 0, 400, 400));
        painter.fillRect(50, 50, 120, 120, Qt::black);
        // The painter has to let go of the picture before it is encoded.
        painter.end();
        QTest::newRow("no code") << encoded(gradient) << QString();
        QTest::newRow("not an image") << QByteArray("Das ist kein Bild, nur Text.") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
        // 120 bytes cover the PNG signature and the header with the size, so the picture looks
        // valid until its pixel data breaks off.
        QTest::newRow("truncated png") << encoded(code).left(120) << QString();
        QTest::newRow("absurd size header") << hugeBmpHeader() << QString();
    }
    void decodesPictures()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        const std::optional<QString> text = decodeQrImageBytes(bytes);
        if (expected.isEmpty()) {
            // Asks for no value at all: an empty string as result would fail too. The message
            // shows what was found by mistake.
            QVERIFY2(!text, qPrintable(text.value_or(QString())));
        } else {
            QVERIFY(text.has_value());
            QCOMPARE(*text, expected);
        }
    }

    // The longer side is held to 1600 and the other follows: 4000 × 3000 is scaled by 0.4 to 1600
    // × 1200. Smaller pictures are not enlarged.
    void boundsTheSearchedPicture_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("searched");
        QTest::newRow("wide") << QSize(4000, 3000) << QSize(1600, 1200);
        QTest::newRow("tall") << QSize(3000, 4000) << QSize(1200, 1600);
        QTest::newRow("square large") << QSize(2000, 2000) << QSize(1600, 1600);
        QTest::newRow("small untouched") << QSize(800, 600) << QSize(800, 600);
    }
    void boundsTheSearchedPicture()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, searched);
        QImage image(source, QImage::Format_RGB32);
        image.fill(Qt::white);
        const std::optional<QImage> prepared = prepareQrSearchImage(encoded(image));
        QVERIFY(prepared.has_value());
        QCOMPARE(prepared->size(), searched);
        // The format is fixed for the pictures that keep their size as well.
        QCOMPARE(prepared->format(), QImage::Format_RGBA8888);
    }

    void transparentGroundBecomesWhite()
    {
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        const std::optional<QImage> prepared = prepareQrSearchImage(encoded(image));
        QVERIFY(prepared.has_value());
        // QColor compares alpha too, so the pixel has to be opaque white.
        QCOMPARE(prepared->pixelColor(5, 5), QColor(Qt::white));
    }

    // Empty fileBytes means that no file is written, and picked is false for a cancelled dialog. A
    // file without a code and a file that cannot be read give different messages; cancelling gives
    // none.
    void pickQrFromImage_data()
    {
        QTest::addColumn<QByteArray>("fileBytes");
        QTest::addColumn<bool>("picked");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("code") << encoded(qrPicture(kQrPayload, 300)) << true << kQrPayload << QString();
        QTest::newRow("not an image") << QByteArray("kein Bild") << true << QString() << kQrNoCodeFoundText;
        QTest::newRow("missing file") << QByteArray() << true << QString() << kQrImageUnreadableText;
        QTest::newRow("cancelled") << QByteArray() << false << QString() << QString();
    }
    void pickQrFromImage()
    {
        QFETCH(QByteArray, fileBytes);
        QFETCH(bool, picked);
        QFETCH(QString, result);
        QFETCH(QString, message);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("code.png"));
        if (!fileBytes.isEmpty()) {
            // The file closes at the end of this block, so its bytes are on disk before the
            // scanner reads them.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(fileBytes);
        }
        // Held by its own type, so that m_callerThread can be read after the call.
        auto scanner = std::make_shared<PickedFileScanner>(picked ? std::optional(path) : std::nullopt);
        ProviderScope scope;
        scope.overrideWithValue(qrImageScannerProvider, std::shared_ptr<QrImageScanner>(scanner));

        QWidget window;
        window.resize(600, 400);
        window.show();
        // The leading :: picks the free function; without it the name would mean this test slot.
        const std::optional<QString> text = QCoro::waitFor(::pickQrFromImage(&window, scope));
        QCOMPARE(text.value_or(QString()), result);
        // Compares the whole list, so a second snack bar would fail as well.
        QCOMPARE(snackTexts(&window), message.isEmpty() ? QStringList() : QStringList{message});
        if (picked && !fileBytes.isEmpty()) {
            QCOMPARE(scanner->m_callerThread, QThread::currentThread());
        }
    }

    void decodeRunsOffTheUiThread()
    {
        // The worker gets its own thread; the caller continues on the UI thread.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("code.png"));
        QVERIFY(qrPicture(kQrPayload, 300).save(path));
        PluginQrImageScanner scanner;
        QThread *const ui = QThread::currentThread();
        // The lambda captures by reference and the coroutine reads through the closure, so task
        // has to outlive the wait. It does, because waitFor returns only once the coroutine is
        // done.
        auto task = [&]() -> QCoro::Task<QThread *> {
            co_await scanner.decode(path);
            co_return QThread::currentThread();
        };
        QCOMPARE(QCoro::waitFor(task()), ui);
    }

    // The capability flag and the provider have to agree: no camera scan, and no builder for a
    // camera view.
    void windowsHasNoCamera()
    {
        QCOMPARE(JoinCapabilities::of().cameraScan, false);
        ProviderScope scope;
        QVERIFY(!scope.read(qrCameraBuilderProvider));
    }

    // Follows one signal count through the whole test, so the order of the steps matters. Toggling
    // without an action does nothing.
    void torchNotifiesAsDescribed()
    {
        QrTorchController torch;
        QSignalSpy changed(&torch, &QrTorchController::changed);
        int runs = 0;
        QCoro::waitFor(torch.toggle());
        QCOMPARE(runs, 0);
        const QrTorchController::Action action = [&runs]() -> QCoro::Task<void> {
            ++runs;
            co_return;
        };
        torch.attach(action);
        torch.attach(action);
        // Attaching signals each time, even when the action is the same.
        QCOMPARE(changed.count(), 2);
        QVERIFY(torch.hasAction());
        QCoro::waitFor(torch.toggle());
        QCOMPARE(runs, 1);
        // The torch is off already, so this report changes nothing. Of the two reports of true
        // below, only the first signals, which takes the count from 2 to 3.
        torch.report(false);
        QCOMPARE(changed.count(), 2);
        torch.report(true);
        torch.report(true);
        QCOMPARE(changed.count(), 3);
        QVERIFY(torch.on());
        // An empty action detaches the current one.
        torch.attach({});
        QVERIFY(!torch.hasAction());
    }
};

VELMORANTHIX_TEST_MAIN(QrImageDecoderTest)

} // namespace qr_image_decoder_test
#include "qr_image_decoder_test.moc"
