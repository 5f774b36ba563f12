// The certificate files section: the five-file limit over stored and queued
// files, the lead's form, the empty lines and the receipt pill, tiles for
// pictures, HEIC and PDF uploads, the delete question, the receipt, and the
// picker's cancel and failure.

#include "features/sick/widgets/sick_attachments.h"

#include "core/widgets/pill.h"
#include "core/widgets/sick_marks.h"
#include "core/widgets/snack_bar.h"
#include "features/sick/sick_providers.h"

#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"
#include "sick_samples.h"
#include "sick_screen_env.h"

#include <QBuffer>
#include <QFloat16>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <nlohmann/json.hpp>

namespace sick_attachments_test {

using namespace Qt::StringLiterals;
using namespace sick_samples;
using namespace sick_screen_env;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// Reading goes through the report's own path, uploading through the one under /api/me. The 5 in
// both is the id that file() stamps and show() waits for, so they change together.
const QString kListPath = u"/api/sick-reports/5/attachments"_s;
const QString kUploadPath = u"/api/me/sick-reports/5/attachments"_s;

// Encodes a one-colour image to a real PNG in memory, so that a tile can decode it and
// showsPicture() can turn true. The buffer writes straight into bytes, which has to outlive it.
QByteArray pngBytes(QSize size = QSize(120, 80))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

SickAttachmentDto file(qint64 id, const QString &name, const QString &type, bool deletable = true)
{
    SickAttachmentDto attachment;
    attachment.id = id;
    attachment.sickReportId = 5;
    attachment.fileName = name;
    attachment.contentType = type;
    attachment.deletable = deletable;
    return attachment;
}

// Starts from Json::array() so that an empty list is sent as [] and not as null, which is what a
// default Json would give.
Json listJson(const QList<SickAttachmentDto> &files)
{
    Json list = Json::array();
    for (const SickAttachmentDto &f : files)
        list.push_back(f.toJson());
    return list;
}

// The sample report with the upload permission set. The lead's rows use it too, so a missing
// upload button there comes from the lead flag and not from a missing permission.
SickReportDto memberReport()
{
    SickReportDto r = report();
    r.permissions.uploadAttachment = true;
    return r;
}

QString snackText(QWidget *context)
{
    SnackBar *bar = SnackBar::current(context);
    return bar ? bar->text() : QString();
}

} // namespace

// Qt Test runs init() and cleanup() around each data row, so no row sees the routes, queued picker
// answers or request counts of another. A test usually opens the section with show() and sets
// further replies on the test server before the press that needs them.
class SickAttachmentsTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fiveFilesCountStoredAndQueued();
    void leadFormNeverUploadsOrDeletes_data();
    void leadFormNeverUploadsOrDeletes();
    void emptyLineAndPill_data();
    void emptyLineAndPill();
    void tilesShowPicturesOnlyForPictures();
    void uploadTileBackground_data();
    void uploadTileBackground();
    void deleteAsksFirstAndSendsOnce_data();
    void deleteAsksFirstAndSendsOnce();
    void receiptSendsOnce_data();
    void receiptSendsOnce();
    void pickerCancelAndFailure_data();
    void pickerCancelAndFailure();
    void listFailureShowsTheLine();

private:
    // The section for report 5 once the file list has loaded.
    SickAttachmentsSection *show(const SickReportDto &report, bool lead, const QList<SickAttachmentDto> &files);

    std::unique_ptr<ScreenEnv> m_env;
};

void SickAttachmentsTest::init()
{
    m_env = std::make_unique<ScreenEnv>(QDateTime(QDate(2025, 2, 3), QTime(8, 0)));
}

void SickAttachmentsTest::cleanup()
{
    // Tears the old environment down before the next init() builds one; assigning alone would
    // construct the new one while the old still lives.
    m_env.reset();
}

// Registers the replies first and only then creates the section, which may ask for its list at
// once. It returns after the list has loaded and the scope has settled. A failed wait is recorded,
// yet the section is still returned.
SickAttachmentsSection *SickAttachmentsTest::show(const SickReportDto &report, bool lead,
                                                  const QList<SickAttachmentDto> &files)
{
    m_env->server().on("GET", kListPath, Reply::json(listJson(files)));
    // Each file gets the same PNG under its declared type, PDF and HEIC included. A tile that
    // stays without a picture therefore does so by its own rule and not because a route was
    // missing.
    for (const SickAttachmentDto &f : files)
        m_env->server().on("GET", u"/api/sick-report-attachments/%1/content"_s.arg(f.id),
                           Reply::bytes(200, pngBytes(), f.contentType.toUtf8()));
    auto *section = m_env->place(new SickAttachmentsSection(m_env->scope(), report, lead));
    // QVERIFY leaves its function with a plain return, which does not compile where a pointer is
    // returned. The lambda, called on the spot, gives it a void function to leave.
    [&] {
        QVERIFY(waitUntil([&] { return m_env->scope().read(sickAttachmentsProvider(5)).hasData(); }));
        // The section shows the list and its pictures.
        QVERIFY(settle(m_env->scope()));
    }();
    return section;
}

// Walks the limit from both sides: four stored files leave room for one more, a fifth that is only
// queued fills it (4 + 1 = 5) and hides the upload button, and discarding it brings the count back
// to 4 and the button with it.
void SickAttachmentsTest::fiveFilesCountStoredAndQueued()
{
    SickAttachmentsSection *section = show(memberReport(), false,
                                           {file(1, u"a.jpg"_s, u"image/jpeg"_s), file(2, u"b.jpg"_s, u"image/jpeg"_s),
                                            file(3, u"c.pdf"_s, u"application/pdf"_s),
                                            file(4, u"d.png"_s, u"image/png"_s)});
    QVERIFY(waitForWidget(section, u"sick-upload-file"_s));
    // A fifth file that the server refuses stays queued with its error.
    m_env->server().on("POST", kUploadPath, Reply::json(413, Json{{"error", "FILE_TOO_LARGE"}, {"message", "x"}}));
    m_env->picker().queueFile(pngBytes(), u"e.png"_s);
    QVERIFY(clickNamed(section, u"sick-upload-file"_s));
    // The retry button shows that the refusal has arrived. The 1 numbers the queued upload and has
    // nothing to do with stored file 1, whose tile is called sick-attachment-1.
    QVERIFY(waitForWidget(section, u"sick-upload-retry-1"_s));
    QVERIFY(!findWidget(section, u"sick-upload-file"_s));
    // The server's message is just "x", so the 10 MB text has to come from the client's own
    // wording for the refusal.
    QVERIFY(findWidget(section, u"sick-upload-tile-1"_s)->toolTip().contains(u"10 MB"_s));
    QVERIFY(clickNamed(section, u"sick-upload-discard-1"_s));
    QVERIFY(waitForWidget(section, u"sick-upload-file"_s));
    QVERIFY(!findWidget(section, u"sick-upload-tile-1"_s));
    // A failure shows only on the tile.
    QVERIFY(snackText(section).isEmpty());
}

// The receipt button needs both the lead's form and the permission: true with true gives it, true
// with false and false with true do not. Uploading follows the form alone here, since each row has
// the upload permission.
void SickAttachmentsTest::leadFormNeverUploadsOrDeletes_data()
{
    QTest::addColumn<bool>("lead");
    QTest::addColumn<bool>("confirmReceipt");
    QTest::addColumn<bool>("uploads");
    QTest::addColumn<bool>("receiptButton");
    QTest::newRow("lead with every permission") << true << true << false << true;
    QTest::newRow("lead without receipt permission") << true << false << false << false;
    QTest::newRow("member with receipt permission") << false << true << true << false;
}

void SickAttachmentsTest::leadFormNeverUploadsOrDeletes()
{
    QFETCH(bool, lead);
    QFETCH(bool, confirmReceipt);
    QFETCH(bool, uploads);
    QFETCH(bool, receiptButton);
    SickReportDto r = memberReport();
    r.permissions.confirmReceipt = confirmReceipt;
    // File 1 may be deleted and file 2 may not. The member thus sees one delete button and the
    // lead none, although the server allows deleting file 1 in both forms.
    SickAttachmentsSection *section = show(r, lead, {file(1, u"a.jpg"_s, u"image/jpeg"_s, true),
                                                     file(2, u"b.jpg"_s, u"image/jpeg"_s, false)});
    QVERIFY(waitForWidget(section, u"sick-attachment-1"_s));
    QCOMPARE(findWidget(section, u"sick-upload-file"_s) != nullptr, uploads);
    QCOMPARE(findWidget(section, u"sick-attachment-delete-1"_s) != nullptr, !lead);
    // Not deletable on the server's word: no button in either form.
    QVERIFY(!findWidget(section, u"sick-attachment-delete-2"_s));
    QCOMPARE(findWidget(section, u"sick-confirm-receipt"_s) != nullptr, receiptButton);
    QVERIFY(findByText(findWidget(section, u"sick-attachments-privacy"_s),
                       lead ? u"Nur für die Person selbst und die Stationsleitung sichtbar"_s
                            : u"Nur für dich und die Stationsleitung sichtbar"_s));
}

// The line about paper needs three things together: the lead's form, a recorded receipt and a
// count of 0. A count of 2 or no receipt gives the general line, even though the served list is
// empty in each row. With no files listed, the pill follows the receipt alone.
void SickAttachmentsTest::emptyLineAndPill_data()
{
    QTest::addColumn<bool>("lead");
    QTest::addColumn<bool>("received");
    QTest::addColumn<int>("attachmentCount");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("pill");
    QTest::newRow("member") << false << false << 0 << u"Foto der Krankenstandsbestätigung – auch später möglich."_s
                            << u"Bestätigung fehlt"_s;
    QTest::newRow("lead, on paper") << true << true << 0 << u"Auf Papier erhalten – keine Datei hochgeladen."_s
                                    << u"Bestätigung erhalten"_s;
    QTest::newRow("lead, received, a file was counted")
        << true << true << 2 << u"Noch keine Bestätigung hochgeladen."_s << u"Bestätigung erhalten"_s;
    QTest::newRow("lead, nothing yet") << true << false << 0 << u"Noch keine Bestätigung hochgeladen."_s
                                       << u"Bestätigung fehlt"_s;
}

void SickAttachmentsTest::emptyLineAndPill()
{
    QFETCH(bool, lead);
    QFETCH(bool, received);
    QFETCH(int, attachmentCount);
    QFETCH(QString, line);
    QFETCH(QString, pill);
    SickReportDto r = memberReport();
    r.attachmentCount = attachmentCount;
    if (received)
        r.confirmationReceivedAt = QDateTime(QDate(2025, 2, 4), QTime(9, 0), Qt::UTC);
    SickAttachmentsSection *section = show(r, lead, {});
    QCOMPARE(findWidget<QLabel>(section, u"sick-attachments-empty"_s)->text(), line);
    auto *shown = findWidget<Pill>(section, received ? u"sick-receipt-received"_s : u"sick-receipt-missing"_s);
    QVERIFY(shown);
    QCOMPARE(shown->text(), pill);
    QCOMPARE(shown->tone().fill, QColor(received ? 0xFFE8F5EC : 0xFFFFF6E5));
    QCOMPARE(shown->tone().text, QColor(received ? 0xFF1B6A3C : 0xFF7A4D00));
}

void SickAttachmentsTest::tilesShowPicturesOnlyForPictures()
{
    SickAttachmentsSection *section =
        show(memberReport(), false, {file(1, u"attest.jpg"_s, u"image/jpeg"_s), file(2, u"IMG_1.heic"_s, u"image/heic"_s)});
    // A stored file with files known: the pill says not yet confirmed.
    QCOMPARE(findWidget<Pill>(section, u"sick-receipt-missing"_s)->text(), u"Noch nicht bestätigt"_s);
    auto *picture = findWidget<AttachmentTile>(section, u"sick-attachment-1"_s);
    auto *heic = findWidget<AttachmentTile>(section, u"sick-attachment-2"_s);
    QVERIFY(picture && heic);
    QVERIFY(waitUntil([&] { return picture->showsPicture(); }));
    // HEIC: the glyph, and its bytes are never fetched for a tile.
    QVERIFY(!heic->showsPicture());
    QCOMPARE(m_env->server().count("GET", u"/api/sick-report-attachments/2/content"_s), 0);
    QCOMPARE(heic->accessibleName(), u"IMG_1.heic"_s);
    // Its viewer cannot show the format, which it reads from the bytes.
    m_env->server().on("GET", u"/api/sick-report-attachments/2/content"_s,
                       Reply::bytes(200, QByteArray("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24), "image/heic"));
    // The route now gives bytes that begin like a HEIC file, in place of the PNG from show(). The
    // length is passed because the literal holds zero bytes: 4 + 8 + 4 + 8 = 24. The literal is
    // split after \x18 because the f of ftyp would otherwise be read as a further hex digit.
    QVERIFY(click(heic));
    QVERIFY(waitForWidget(m_env->window(), u"sick-attachment-unsupported"_s));
    QVERIFY(waitForText(m_env->window(), u"Vorschau nicht möglich"_s));
}

// The bytes \xe2\xe3 after the PDF header are not valid UTF-8. If the upload passed the file
// through text on its way, the comparison with the received part at the end would fail.
void SickAttachmentsTest::uploadTileBackground_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("picture");
    QTest::newRow("photo") << pngBytes() << u"foto.png"_s << true;
    QTest::newRow("pdf: pale") << QByteArray("%PDF-1.4\n%\xe2\xe3\n1 0 obj") << u"attest.pdf"_s << false;
}

void SickAttachmentsTest::uploadTileBackground()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QFETCH(bool, picture);
    SickAttachmentsSection *section = show(memberReport(), false, {});
    SickAttachmentDto stored = file(9, name, u"application/pdf"_s);
    // The delay keeps the upload in flight while the tile, its progress and the still enabled
    // button are looked at.
    m_env->server().on("POST", kUploadPath, Reply::json(201, stored.toJson()).delayed(400));
    m_env->picker().queueFile(bytes, name);
    QVERIFY(clickNamed(section, u"sick-upload-file"_s));
    auto *tile = waitForWidget<UploadTile>(section, u"sick-upload-tile-1"_s);
    QVERIFY(tile);
    QCOMPARE(tile->showsPicture(), picture);
    QVERIFY(findWidget(section, u"sick-upload-progress-1"_s));
    QCOMPARE(tile->toolTip().contains(u"Wird hochgeladen …"_s), true);
    // The button stays usable while a file uploads.
    QVERIFY(findWidget(section, u"sick-upload-file"_s)->isEnabled());
    // Swapped in before the delayed 201 arrives, so that the list read after the upload contains
    // file 9. Set later, the section could read the empty list again and the stored tile would not
    // appear.
    m_env->server().on("GET", kListPath, Reply::json(listJson({stored})));
    QVERIFY(waitForWidget(section, u"sick-attachment-9"_s));
    QVERIFY(waitForWidgetGone(section, u"sick-upload-tile-1"_s));
    QVERIFY(waitUntil([&] { return snackText(section) == u"Bestätigung hochgeladen – die Stationsleitung sieht sie."_s; }));
    QCOMPARE(m_env->server().last("POST", kUploadPath)->part("file")->data, bytes);
}

void SickAttachmentsTest::deleteAsksFirstAndSendsOnce_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("snack");
    QTest::newRow("cancelled") << false << 204 << QString();
    QTest::newRow("deleted") << true << 204 << QString();
    QTest::newRow("refused") << true << 403 << u"Keine Berechtigung"_s;
}

void SickAttachmentsTest::deleteAsksFirstAndSendsOnce()
{
    QFETCH(bool, confirm);
    QFETCH(int, status);
    QFETCH(QString, snack);
    // The markup in the name shows that the dialog treats a file name as plain text: the question
    // below has to contain the tags literally.
    SickAttachmentsSection *section = show(memberReport(), false, {file(1, u"<b>a</b>.jpg"_s, u"image/jpeg"_s)});
    const QString deletePath = u"/api/sick-report-attachments/1"_s;
    if (status == 204)
        m_env->server().on("DELETE", deletePath, Reply::empty(204).delayed(200));
    else
        m_env->server().on("DELETE", deletePath,
                           Reply::json(status, Json{{"error", "FORBIDDEN"}, {"message", "Keine Berechtigung"}}));
    QWidget *remove = waitForWidget(section, u"sick-attachment-delete-1"_s);
    QVERIFY(remove);
    QCOMPARE(toolTipAsRead(remove->toolTip()), u"Löschen"_s);
    QVERIFY(click(remove));
    QWidget *dialog = waitForWidget(m_env->window(), u"confirm-dialog"_s);
    QVERIFY(dialog);
    QCOMPARE(findWidget<QLabel>(dialog, u"confirm-dialog-title"_s)->text(), u"Datei löschen?"_s);
    QVERIFY(findByText(dialog, u"„<b>a</b>.jpg“ wird gelöscht."_s));
    // Busy from the press: the button cannot ask twice.
    QVERIFY(!findWidget(section, u"sick-attachment-delete-1"_s)->isEnabled());
    QVERIFY(clickText(dialog, confirm ? u"Löschen"_s : u"Abbrechen"_s));
    QVERIFY(waitForWidgetGone(m_env->window(), u"confirm-dialog"_s));
    // A cancelled deletion leaves nothing to wait for. Settling first gives a wrongly sent request
    // time to show up before the count is compared with 0.
    if (!confirm) {
        QVERIFY(settle(m_env->scope()));
        QCOMPARE(m_env->server().count("DELETE", deletePath), 0);
    } else {
        QVERIFY(waitUntil([&] { return m_env->server().count("DELETE", deletePath) == 1; }));
    }
    // The list route keeps answering with file 1 even after a deletion, so the button may be gone
    // or be back and enabled. Only a button left busy fails.
    QVERIFY(waitUntil([&] {
        QWidget *button = findWidget(section, u"sick-attachment-delete-1"_s);
        return !button || button->isEnabled();
    }));
    if (!snack.isEmpty())
        QVERIFY(waitUntil([&] { return snackText(section).contains(snack); }));
    // Counted again once all is done, which also catches a second request sent after the first one
    // was seen.
    QCOMPARE(m_env->server().count("DELETE", deletePath), confirm ? 1 : 0);
}

void SickAttachmentsTest::receiptSendsOnce_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("snack");
    QTest::newRow("recorded") << 200 << u"Bestätigung als erhalten vermerkt."_s;
    QTest::newRow("refused") << 403 << u"Keine Berechtigung"_s;
}

// Presses the receipt button twice while the answer is still under way, then checks that one
// request was sent, that the button works again after success and refusal alike, and that the pill
// changes on success only.
void SickAttachmentsTest::receiptSendsOnce()
{
    QFETCH(int, status);
    QFETCH(QString, snack);
    SickReportDto r = memberReport();
    r.permissions.confirmReceipt = true;
    const QString path = u"/api/sick-reports/5/confirmation-received"_s;
    SickReportDto answer = r;
    answer.confirmationReceivedAt = QDateTime(QDate(2025, 2, 3), QTime(9, 0), Qt::UTC);
    if (status == 200)
        m_env->server().on("POST", path, Reply::json(answer.toJson()).delayed(200));
    else
        m_env->server().on("POST", path,
                           Reply::json(status, Json{{"error", "FORBIDDEN"}, {"message", "Keine Berechtigung"}}).delayed(200));
    SickAttachmentsSection *section = show(r, true, {});
    QWidget *button = findWidget(section, u"sick-confirm-receipt"_s);
    QVERIFY(button);
    QVERIFY(click(button));
    // Looked up again because the section may have rebuilt its buttons after the click, which
    // would leave the first pointer stale.
    QWidget *busy = findWidget(section, u"sick-confirm-receipt"_s);
    QVERIFY(busy && !busy->isEnabled());
    (void)click(busy);
    QVERIFY(waitUntil([&] { return snackText(section).contains(snack); }));
    QCOMPARE(m_env->server().count("POST", path), 1);
    QVERIFY(findWidget(section, u"sick-confirm-receipt"_s)->isEnabled());
    QCOMPARE(findWidget(section, u"sick-receipt-received"_s) != nullptr, status == 200);
}

// The picker answers with no file in both rows. Without an error that means cancelled and stays
// silent; with one, the snack bar puts its own opening before the error text.
void SickAttachmentsTest::pickerCancelAndFailure_data()
{
    QTest::addColumn<std::optional<QString>>("error");
    QTest::addColumn<QString>("snack");
    QTest::newRow("cancelled") << std::optional<QString>() << QString();
    QTest::newRow("too large") << std::optional<QString>(u"Die Datei ist zu groß (höchstens 10 MB)."_s)
                               << u"Foto konnte nicht geöffnet werden: Die Datei ist zu groß (höchstens 10 MB)."_s;
}

void SickAttachmentsTest::pickerCancelAndFailure()
{
    QFETCH(std::optional<QString>, error);
    QFETCH(QString, snack);
    SickAttachmentsSection *section = show(memberReport(), false, {});
    m_env->picker().answers.append({std::nullopt, error});
    QVERIFY(clickNamed(section, u"sick-upload-file"_s));
    QVERIFY(waitUntil([&] { return m_env->picker().asked == 1; }));
    if (snack.isEmpty()) {
        QVERIFY(settle(m_env->scope()));
        QVERIFY(snackText(section).isEmpty());
    } else {
        QVERIFY(waitUntil([&] { return snackText(section) == snack; }));
    }
    QVERIFY(!findWidget(section, u"sick-upload-tile-1"_s));
    QCOMPARE(m_env->server().count("POST", kUploadPath), 0);
}

void SickAttachmentsTest::listFailureShowsTheLine()
{
    // show() cannot be used here: it waits for the list to hold data, which a 500 does not bring.
    m_env->server().on("GET", kListPath, Reply::json(500, Json{{"message", "kaputt"}}));
    auto *section = m_env->place(new SickAttachmentsSection(m_env->scope(), memberReport(), false));
    QVERIFY(waitForWidget(section, u"sick-attachments-error"_s, 8000));
    QCOMPARE(findWidget<QLabel>(section, u"sick-attachments-error"_s)->text(), u"Dateien konnten nicht geladen werden."_s);
    // Nothing stored is counted: uploading stays offered.
    QVERIFY(findWidget(section, u"sick-upload-file"_s));
}

VELMORANTHIX_TEST_MAIN(SickAttachmentsTest)

} // namespace sick_attachments_test
#include "sick_attachments_test.moc"
