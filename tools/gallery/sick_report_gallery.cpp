/*
 * Draws the sick-report screens to images from fixed sample data. A page name picks the widget;
 * feed() first puts samples in place of the providers of a fresh ProviderScope, then the widget is
 * built on that scope, the event loop runs for a few rounds and the result is grabbed. The samples
 * hang together by ids: report 5, station 7, person 100 as the signed-in user and 300 as the
 * member, so a changed id has to be changed wherever it is used. Dates count from one fixed day,
 * which keeps the pictures the same whenever they are drawn.
 */
#include "gallery/sick_report_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/auth/session_providers.h"
#include "core/models/sick_models.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/flow_layout.h"
#include "features/sick/sick_attachment_viewer.h"
#include "features/sick/sick_preview.h"
#include "features/sick/sick_providers.h"
#include "features/sick/sick_report_detail_screen.h"
#include "features/sick/sick_report_screen.h"
#include "features/sick/widgets/sick_attachments.h"
#include "features/sick/widgets/sick_images.h"

#include <QApplication>
#include <QBuffer>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace {

// Report days, preview days and the overridden clock all start from this day, so "today" on the
// pages and the first day of the report stay the same date.
const QDate kGalleryToday(2025, 2, 3);

QByteArray samplePhoto(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0xFFDCEBFB));
    sky.setColorAt(1, QColor(0xFF7C8FA3));
    painter.fillRect(image.rect(), sky);
    painter.fillRect(QRect(size.width() / 6, size.height() / 5, size.width() * 2 / 3, size.height() * 3 / 5), Qt::white);
    painter.setPen(QColor(0xFF33414F));
    for (int line = 0; line < 6; ++line)
        painter.drawLine(size.width() / 4, size.height() / 3 + line * size.height() / 14, size.width() * 3 / 4,
                         size.height() / 3 + line * size.height() / 14);
    // The painter has to finish before the image is encoded, so that all drawing is in the pixels
    // and nothing still holds the image.
    painter.end();
    QByteArray bytes;
    // The buffer writes straight into the byte array, so the array must be declared first and
    // outlive it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// Makes the metadata of one stored file; the content comes separately, through the bytes provider.
// The report id 5 is the id of sampleReport().
SickAttachmentDto sampleFile(qint64 id, const QString &name, const QString &type, bool deletable = true)
{
    SickAttachmentDto a;
    a.id = id;
    a.sickReportId = 5;
    a.fileName = name;
    a.contentType = type;
    a.deletable = deletable;
    return a;
}

// An open-ended, active report of the signed-in user with the permissions to end, withdraw, extend
// and upload. It is handed to the screens directly and also served by the provider for id 5, so
// both ways show the same data.
SickReportDto sampleReport()
{
    SickReportDto r;
    r.id = 5;
    r.user = UserRef{100, QStringLiteral("Anna Huber"), {}};
    r.from = kGalleryToday;
    r.openEnded = true;
    r.status = SickReportStatus::Active;
    r.message = QStringLiteral("Bestätigung folgt morgen, Arzttermin um 8 Uhr.");
    r.permissions.end = true;
    r.permissions.withdraw = true;
    r.permissions.extend = true;
    r.permissions.uploadAttachment = true;
    const QList<std::tuple<int, SickDayState, QString, QString>> days = {
        {0, SickDayState::Marked, QStringLiteral("F"), QStringLiteral("Frühdienst 06:30–14:30")},
        {1, SickDayState::Marked, QStringLiteral("N"), QStringLiteral("Nachtdienst 20:00–07:00")},
        {2, SickDayState::Skipped, QString(), QString()}};
    // Offset 1, for example, gives day id 501 on 4 February with code N, the violet colour and
    // Maria Gruber as cover; offset 2 gives id 502 on 5 February.
    for (const auto &[offset, state, code, description] : days) {
        SickDayDto d;
        d.id = 500 + offset;
        d.date = kGalleryToday.addDays(offset);
        d.stationId = 7;
        d.state = state;
        // The skipped day has an empty code and keeps its original duty fields at their defaults,
        // so it appears as a day with no duty behind it.
        if (!code.isEmpty()) {
            d.originalCode = code;
            d.originalDescription = description;
            d.originalColor = code == QStringLiteral("N") ? QStringLiteral("#5E35B1") : QStringLiteral("#1E88E5");
        }
        if (offset == 1)
            d.coveredBy = UserRef{200, QStringLiteral("Maria Gruber"), {}};
        r.days.append(d);
    }
    return r;
}

// One station with a single contact; the station id matches the one in the session.
QList<StationContactsDto> sampleContacts()
{
    StationContactDto lead;
    lead.id = 1;
    lead.label = QStringLiteral("Stationsleitung");
    lead.phone = QStringLiteral("+4366412345");
    lead.phoneDisplay = QStringLiteral("0664 123 45");
    lead.availability = QStringLiteral("Mo–Fr 7–15 Uhr");
    StationContactsDto station;
    station.stationId = 7;
    station.stationName = QStringLiteral("Interne 3");
    station.contacts = {lead};
    return {station};
}

// The preview covers the same three dates and duties as sampleReport(). The last entry sets
// nothing but its day, which makes it the day without a duty.
QList<SickPreviewDay> samplePreview()
{
    return {SickPreviewDay{kGalleryToday, QStringLiteral("F"), QStringLiteral("F"), QStringLiteral("#1E88E5"),
                           QStringLiteral("Frühdienst 06:30–14:30"), true},
            SickPreviewDay{kGalleryToday.addDays(1), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("#5E35B1"),
                           QStringLiteral("Nachtdienst 20:00–07:00"), true},
            SickPreviewDay{.day = kGalleryToday.addDays(2)}};
}

// Every provider the pages read, fed with samples; nothing goes to a server.
void feed(ProviderScope &scope)
{
    // The session user has id 100, the same as the report's owner, and the employee role at
    // station 7.
    Session session;
    session.user.id = 100;
    session.user.displayName = QStringLiteral("Anna Huber");
    MeOrganization organization;
    organization.organizationId = 3;
    StationRoleRef role;
    role.stationId = 7;
    role.stationName = QStringLiteral("Interne 3 – Kardiologie");
    organization.stations = {role};
    session.organization = organization;
    session.station = StationChoice{7, QStringLiteral("Interne 3 – Kardiologie"), StationRole::Employee};
    scope.overrideWithValue(sessionProvider, std::optional<Session>(session));
    // The clock stands at 06:15, a quarter of an hour before the early duty of that day begins.
    scope.overrideWithValue(clockProvider, ProgramClock([] { return QDateTime(kGalleryToday, QTime(6, 15)); }));
    scope.overrideWithValue(activeAccountIdProvider, std::optional<QString>(QStringLiteral("gallery")));
    scope.overrideWith(mySickContactsProvider,
                       [](Ref) -> QCoro::Task<QList<StationContactsDto>> { co_return sampleContacts(); });
    // A family provider is overridden key by key, so these must equal the keys the screens ask
    // with. The first is the plain three-day range for oneself; the second adds station 7 and
    // person 300, the values the member page is opened with.
    const QList<SickPreviewKey> keys = {SickPreviewKey{kGalleryToday, kGalleryToday.addDays(2)},
                                        SickPreviewKey{kGalleryToday, kGalleryToday.addDays(2), 7, 300}};
    for (const SickPreviewKey &key : keys)
        scope.overrideWith(sickPreviewProvider(key),
                           [](Ref) -> QCoro::Task<QList<SickPreviewDay>> { co_return samplePreview(); });
    scope.overrideWith(sickReportProvider(5), [](Ref) -> QCoro::Task<SickReportDto> { co_return sampleReport(); });
    scope.overrideWith(sickAttachmentsProvider(5), [](Ref) -> QCoro::Task<QList<SickAttachmentDto>> {
        // A deletable picture, a PDF that may not be deleted and a HEIC file, so that the list
        // shows different file types and both delete states.
        co_return QList<SickAttachmentDto>{sampleFile(1, QStringLiteral("bestaetigung.jpg"), QStringLiteral("image/jpeg")),
                                           sampleFile(2, QStringLiteral("Krankenstandsbestätigung_Februar.pdf"),
                                                      QStringLiteral("application/pdf"), false),
                                           sampleFile(3, QStringLiteral("IMG_2041.heic"), QStringLiteral("image/heic"))};
    });
    // Bytes are supplied for file 1, the one that the viewer page opens.
    scope.overrideWith(sickAttachmentBytesProvider(1),
                       [](Ref) -> QCoro::Task<QByteArray> { co_return samplePhoto(QSize(900, 1200)); });
}

// Runs the event loop a fixed number of times, because handling one event can post the next: a
// coroutine delivers its sample, the widget rebuilds, the layout and repaint follow. It does not
// wait for timers, as processEvents() returns once nothing is pending.
void settle()
{
    for (int i = 0; i < 8; ++i)
        QApplication::processEvents();
}

// A page over a host of the window's size, as pushDetailPage lays it.
QImage renderOnPage(const QString &title, QWidget *body, QSize windowSize)
{
    QWidget host;
    host.resize(windowSize);
    auto *page = new DetailPage(&host, title);
    page->setBody(body);
    // The host has no layout, so the page must be given its size by hand.
    page->setGeometry(host.rect());
    host.show();
    settle();
    // Focus may have landed in a field while the page settled. Clearing it keeps the cursor and
    // focus frame out of the picture, and the second settle() lets the repaint happen before the
    // grab.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    settle();
    return host.grab().toImage();
}

// Three upload tiles side by side: one at 40 percent, a PDF at the start without a preview
// picture, and one carrying an error text. The picture is decoded once and used for both photo
// tiles.
QWidget *queueRow()
{
    auto *row = new QWidget;
    auto *flow = new FlowLayout(10, 10, row);
    flow->setContentsMargins(0, 0, 0, 0);
    const QByteArray photo = samplePhoto(QSize(600, 800));
    const QImage picture = readSickImage(photo, QSize(168, 168));
    flow->addWidget(new UploadTile(SickUpload{1, QStringLiteral("foto.jpg"), photo, 0.4, std::nullopt}, picture));
    flow->addWidget(new UploadTile(SickUpload{2, QStringLiteral("attest.pdf"), "%PDF-1.4", 0.0, std::nullopt}, QImage()));
    flow->addWidget(new UploadTile(
        SickUpload{3, QStringLiteral("scan.jpg"), photo, 0.0, QStringLiteral("Die Datei ist zu groß (höchstens 10 MB).")},
        picture));
    return row;
}

} // namespace

// The list decides which names are accepted and which are registered. A name added here without
// its own branch in renderSickReportGalleryPage() would be drawn as the attachments page, since
// that is what remains at the end.
QStringList sickReportGalleryPages()
{
    return {QStringLiteral("sick-report-own"), QStringLiteral("sick-report-member"), QStringLiteral("sick-detail-sent"),
            QStringLiteral("sick-detail"),     QStringLiteral("sick-attachments"),   QStringLiteral("sick-viewer")};
}

QImage renderSickReportGalleryPage(const QString &page, QSize windowSize)
{
    if (!sickReportGalleryPages().contains(page))
        return {};
    // The scope is declared before the widgets that read from it and so outlives them:
    // renderOnPage() destroys its host before returning, and content further down is declared
    // later and destroyed first.
    ProviderScope scope;
    feed(scope);
    if (page == QStringLiteral("sick-report-own"))
        return renderOnPage(QStringLiteral("Krank melden"), new SickReportScreen(scope, std::nullopt, std::nullopt),
                            windowSize);
    if (page == QStringLiteral("sick-report-member"))
        return renderOnPage(QStringLiteral("Krank melden: Bernd Berger"),
                            new SickReportScreen(scope, UserRef{300, QStringLiteral("Bernd Berger"), {}}, 7),
                            windowSize);
    if (page == QStringLiteral("sick-detail-sent") || page == QStringLiteral("sick-detail")) {
        // The two detail pages share one screen and one report; the flag changes the title and
        // tells the screen whether the report was just sent.
        const bool sent = page == QStringLiteral("sick-detail-sent");
        return renderOnPage(sent ? QStringLiteral("Krankmeldung") : QStringLiteral("Meine Krankmeldung"),
                            new SickReportDetailScreen(scope, 5, sampleReport(), sent), windowSize);
    }
    if (page == QStringLiteral("sick-viewer"))
        return renderOnPage(QStringLiteral("bestaetigung.jpg"),
                            new SickAttachmentViewer(scope, sampleFile(1, QStringLiteral("bestaetigung.jpg"),
                                                                       QStringLiteral("image/jpeg"))),
                            windowSize);
    // What is left is "sick-attachments". galleryPage() fills the layout pointer, so it must run
    // before the first section is added.
    QVBoxLayout *layout = nullptr;
    const std::unique_ptr<QWidget> content(galleryPage(QStringLiteral("Krankmeldung: Bestätigung"), &layout));
    layout->addWidget(gallerySection(QStringLiteral("Mitglied: gespeicherte Dateien"),
                                     new SickAttachmentsSection(scope, sampleReport(), false)));
    // Works on its own copy, so the member's section above keeps a report without a received
    // confirmation.
    SickReportDto received = sampleReport();
    received.confirmationReceivedAt = QDateTime(kGalleryToday, QTime(9, 0));
    received.permissions.confirmReceipt = true;
    layout->addWidget(gallerySection(QStringLiteral("Leitung: Bestätigung erhalten"),
                                     new SickAttachmentsSection(scope, received, true)));
    layout->addWidget(gallerySection(QStringLiteral("Hochladen: läuft, PDF, fehlgeschlagen"), queueRow()));
    layout->addStretch(1);
    // The final size is set before the events run, so that the layouts work with the width of the
    // picture; settling then lets the sample files arrive before drawing.
    content->resize(windowSize);
    settle();
    return renderGalleryContent(content.get(), windowSize);
}

void registerSickReportGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, sickReportGalleryPages(), renderSickReportGalleryPage);
}
