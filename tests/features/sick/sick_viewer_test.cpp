// The viewer and the picture reader: zoom stops at six times, bytes that
// are no picture, a header that claims a huge picture, the PDF handed to
// printing unchanged under a cleaned name, and no print action without a printer.

#include "features/sick/sick_attachment_viewer.h"
#include "features/sick/widgets/sick_images.h"

#include "core/widgets/state_views.h"

#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "sick_screen_env.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFloat16>
#include <QPainter>
#include <QPdfWriter>
#include <QTest>
#include <QtEndian>
#include <QWheelEvent>

namespace sick_viewer_test {

using namespace Qt::StringLiterals;
using namespace sick_screen_env;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The buffer writes straight into bytes, and the format argument alone decides the encoding, so a
// test can pair the content with any file name or type.
QByteArray encoded(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray picture(QSize size, const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return encoded(image, format);
}

quint32 crc32(const QByteArray &data)
{
    // This is the CRC-32 that PNG chunks carry, worked out bit by bit. The term 0u - (crc & 1u) is
    // a mask: a low bit of 1 gives 0xFFFFFFFF and applies the polynomial, a low bit of 0 gives 0
    // and leaves just the shift. The four bytes "IEND" yield 0xAE426082.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : data) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims width × height; its data is one empty row.
QByteArray claimedPng(quint32 width, quint32 height)
{
    auto chunk = [](const QByteArray &type, const QByteArray &data) {
        // The length field counts the data alone, while the checksum covers type and data. An IHDR
        // chunk thus takes 4 + 4 + 13 + 4 = 25 bytes.
        QByteArray out(4, '\0');
        qToBigEndian<quint32>(quint32(data.size()), out.data());
        const QByteArray body = type + data;
        out += body;
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(crc32(body), crc.data());
        return out + crc;
    };
    // Width fills bytes 0 to 3 and height bytes 4 to 7, both big-endian. The last three bytes stay
    // 0, which selects the standard compression and filter methods and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(width, header.data());
    qToBigEndian<quint32>(height, header.data() + 4);
    header[8] = 8; // bit depth
    header[9] = 6; // RGBA
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += chunk("IHDR", header);
    // The length is passed because the literal contains zero bytes, where a constructor without it
    // would stop.
    png += chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
    png += chunk("IEND", {});
    return png;
}

QByteArray pdfBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block matters: the PDF is complete only once the painter has ended, and
        // leaving the block destroys the painter first, then the writer, before bytes is returned.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), u"Bestätigung"_s);
    }
    return bytes;
}

SickAttachmentDto attachment(qint64 id, const QString &name, const QString &type)
{
    SickAttachmentDto a;
    a.id = id;
    a.sickReportId = 5;
    a.fileName = name;
    a.contentType = type;
    return a;
}

} // namespace

class SickViewerTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readerScalesToCover();
    void readerRefuses_data();
    void readerRefuses();
    void zoomStopsAtSix();
    void undecodablePictureSaysSo();
    void fileIsJudgedByItsContent_data();
    void fileIsJudgedByItsContent();
    void pdfPrintsTheSameBytesUnderACleanName();
    void noPrintActionWithoutAPrinter();
    void unreadablePdfSaysSo();
    void documentNames_data();
    void documentNames();

private:
    SickAttachmentViewer *open(const SickAttachmentDto &file, const QByteArray &bytes);

    std::unique_ptr<ScreenEnv> m_env;
};

void SickViewerTest::init()
{
    m_env = std::make_unique<ScreenEnv>(QDateTime(QDate(2025, 2, 3), QTime(8, 0)));
}

void SickViewerTest::cleanup()
{
    m_env.reset();
}

SickAttachmentViewer *SickViewerTest::open(const SickAttachmentDto &file, const QByteArray &bytes)
{
    // The reply is registered before the viewer exists, so its first request already finds the
    // file. The content type is the one in the DTO, so both sources agree even where the bytes
    // contradict them.
    m_env->server().on("GET", u"/api/sick-report-attachments/%1/content"_s.arg(file.id),
                       Reply::bytes(200, bytes, file.contentType.toUtf8()));
    return m_env->place(new SickAttachmentViewer(m_env->scope(), file));
}

void SickViewerTest::readerScalesToCover()
{
    // To cover 84 × 84, the larger of the factors 84/400 = 0.21 and 84/200 = 0.42 counts, which
    // gives 168 × 84. Fitting inside the square would give 84 × 42 and leave part of a thumbnail
    // empty.
    const QImage thumb = readSickImage(picture(QSize(400, 200)), QSize(84, 84));
    QCOMPARE(thumb.size(), QSize(168, 84));
    // A small picture is never enlarged; JPEG is read by its content, whatever it is called.
    QCOMPARE(readSickImage(picture(QSize(40, 30), "JPEG"), QSize(84, 84)).size(), QSize(40, 30));
}

void SickViewerTest::readerRefuses_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no picture") << QByteArray("%PDF-1.4 not a picture");
    // The signature (8 bytes) and the IHDR chunk (25 bytes) fit into 60 bytes, so the size can
    // still be read while the pixel data is cut short.
    QTest::newRow("cut picture") << picture(QSize(200, 200)).left(60);
    // The chunk checksums are correct, so the claimed size is what sets this header apart: 30000 ×
    // 30000 pixels at 4 bytes each.
    QTest::newRow("header claims 30000 × 30000") << claimedPng(30000, 30000);
}

void SickViewerTest::readerRefuses()
{
    QFETCH(QByteArray, bytes);
    // One timer spans both calls, at full size and as a thumbnail, because asking for a small
    // result must not lead to decoding the whole picture first.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(readSickImage(bytes).isNull());
    QVERIFY(readSickImage(bytes, QSize(84, 84)).isNull());
    // Refused from the header: no 3.6 GB of pixels were allocated and filled.
    QVERIFY(timer.elapsed() < 2000);
}

void SickViewerTest::zoomStopsAtSix()
{
    SickImageView view(readSickImage(picture(QSize(800, 600))));
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Taken once the window is exposed, because the fit depends on the view's size. This scale is
    // what zoom 1.0 means, so the limit is relative to the fitted picture and not to its pixels.
    const qreal fitted = view.transform().m11();
    // Each event is one ordinary wheel notch of 120. Twenty of them are meant to run well into the
    // limit, not to land on it exactly.
    for (int i = 0; i < 20; ++i) {
        QWheelEvent wheel(QPointF(200, 150), view.mapToGlobal(QPointF(200, 150)), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.viewport(), &wheel);
    }
    QCOMPARE(view.zoom(), SickImageView::kMaxZoom);
    QVERIFY(qFuzzyCompare(view.transform().m11(), fitted * 6));
    // Unclamped, this would take the zoom from 6 to 0.006. It stops at 1.0, so the picture can't
    // get smaller than its fitted size.
    view.zoomBy(0.001);
    QCOMPARE(view.zoom(), 1.0);
    QVERIFY(qFuzzyCompare(view.transform().m11(), fitted));
}

void SickViewerTest::undecodablePictureSaysSo()
{
    // The bytes start like a GIF but hold no readable picture. That must lead to the broken state,
    // unlike plain text of a generic type, which ends in the unsupported one.
    SickAttachmentViewer *viewer = open(attachment(3, u"foto.jpg"_s, u"image/jpeg"_s), QByteArray("GIF89a-nonsense"));
    auto *state = waitForWidget<EmptyState>(viewer, u"sick-attachment-broken"_s);
    QVERIFY(state);
    QCOMPARE(state->title(), u"Bild kann nicht angezeigt werden"_s);
    QVERIFY(!findWidget(viewer, u"sick-attachment-viewer"_s));
}

void SickViewerTest::fileIsJudgedByItsContent_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");   // the key of what the viewer shows
    QTest::addColumn<QString>("message"); // the empty state's message, when one is shown
    // This type says nothing about the kind of file, so the viewer has to look at the bytes.
    const QString upload = u"application/octet-stream"_s;
    // Uploads are stored under the type they were sent as.
    QTest::newRow("PNG uploaded") << upload << picture(QSize(60, 40)) << u"sick-attachment-viewer"_s << QString();
    QTest::newRow("JPEG uploaded") << upload << picture(QSize(60, 40), "JPEG") << u"sick-attachment-viewer"_s
                                   << QString();
    QTest::newRow("PDF uploaded") << upload << pdfBytes() << u"sick-attachment-pdf-view"_s << QString();
    // Here the declared type contradicts the bytes, and the bytes win.
    QTest::newRow("PNG stored as a PDF") << u"application/pdf"_s << picture(QSize(60, 40))
                                         << u"sick-attachment-viewer"_s << QString();
    // The literal is split after \x18 because the following f is a hex digit and would be read as
    // part of the escape. The length 24 is given because of the zero bytes.
    QTest::newRow("HEIC uploaded") << upload << QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24)
                                   << u"sick-attachment-unsupported"_s
                                   << u"Dieses Format (HEIC) kann die App nicht anzeigen."_s;
    QTest::newRow("text uploaded") << upload << QByteArray("Arzt: Dr. Berger") << u"sick-attachment-unsupported"_s
                                   << u"Diese Datei ist weder ein Bild (JPEG, PNG, WebP) noch ein PDF."_s;
}

void SickViewerTest::fileIsJudgedByItsContent()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    SickAttachmentViewer *viewer = open(attachment(6, u"attest"_s, type), bytes);
    QWidget *view = waitForWidget(viewer, shown);
    QVERIFY(view);
    if (!message.isEmpty())
        QCOMPARE(qobject_cast<EmptyState *>(view)->message(), message);
    // The checks for absence need a settled scope; otherwise an error state that replaces the view
    // a moment later would go unnoticed.
    QVERIFY(settle(m_env->scope()));
    QVERIFY(!findWidget(viewer, u"sick-attachment-unreadable"_s));
    QVERIFY(!findWidget(viewer, u"sick-attachment-broken"_s));
}

void SickViewerTest::pdfPrintsTheSameBytesUnderACleanName()
{
    // Kept in a variable for the comparison below: a second pdfBytes() call could differ, since
    // the writer stores a creation time in the document.
    const QByteArray pdf = pdfBytes();
    SickAttachmentViewer *viewer = open(attachment(4, u"../a/b.pdf"_s, u"application/pdf"_s), pdf);
    QVERIFY(waitForWidget(viewer, u"sick-attachment-pdf-view"_s));
    QVERIFY(waitForWidget(viewer, u"sick-attachment-print"_s));
    QVERIFY(settle(m_env->scope()));
    QVERIFY(!findWidget(viewer, u"sick-attachment-unreadable"_s));
    QVERIFY(clickNamed(viewer, u"sick-attachment-print"_s));
    // The click doesn't have to reach the printing fake at once, so the test waits for its first
    // recorded call.
    QVERIFY(waitUntil([&] { return !m_env->pdf().calls.isEmpty(); }));
    QCOMPARE(m_env->pdf().calls.first().kind, u"print"_s);
    QCOMPARE(m_env->pdf().calls.first().pdf, pdf);
    QCOMPARE(m_env->pdf().calls.first().name, u"b.pdf"_s);
}

void SickViewerTest::noPrintActionWithoutAPrinter()
{
    // Set before open(), so the viewer meets the missing printer from the start.
    m_env->pdf().printable = false;
    SickAttachmentViewer *viewer = open(attachment(4, u"b.pdf"_s, u"application/pdf"_s), pdfBytes());
    // Without this wait the next check would also pass while the file is still loading.
    QVERIFY(waitForWidget(viewer, u"sick-attachment-pdf-view"_s));
    QVERIFY(!findWidget(viewer, u"sick-attachment-print"_s));
}

void SickViewerTest::unreadablePdfSaysSo()
{
    // The opening bytes mark it as a PDF, so it gets as far as the PDF reader and fails there,
    // instead of ending as an unsupported format.
    SickAttachmentViewer *viewer = open(attachment(4, u"b.pdf"_s, u"application/pdf"_s), QByteArray("%PDF-1.4 broken"));
    auto *state = waitForWidget<EmptyState>(viewer, u"sick-attachment-unreadable"_s);
    QVERIFY(state);
    QCOMPARE(state->title(), u"Das PDF-Dokument konnte nicht gelesen werden."_s);
    QWidget *print = findWidget(viewer, u"sick-attachment-print"_s);
    // Either no print button or a hidden one is accepted.
    QVERIFY(!print || !print->isVisible());
}

void SickViewerTest::documentNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("path upwards") << u"../a/b.pdf"_s << u"b.pdf"_s;
    QTest::newRow("backslashes") << u"C:\\Users\\x\\attest.pdf"_s << u"attest.pdf"_s;
    // Control characters are dropped, not replaced: the tab between "at" and "test" disappears and
    // leaves "attest".
    QTest::newRow("control characters") << u"at\ttest\u0007\n.pdf"_s << u"attest.pdf"_s;
    // The last path segment is "..", which is no usable file name, so the default name steps in,
    // as it does for an empty string.
    QTest::newRow("nothing left") << u"a/.."_s << u"Krankenstandsbestätigung.pdf"_s;
    QTest::newRow("empty") << QString() << u"Krankenstandsbestätigung.pdf"_s;
}

void SickViewerTest::documentNames()
{
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    QCOMPARE(sickDocumentName(fileName), expected);
}

VELMORANTHIX_TEST_MAIN(SickViewerTest)

} // namespace sick_viewer_test
#include "sick_viewer_test.moc"
