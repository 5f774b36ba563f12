/*
 * Draws the building blocks of the sick leave pages: day rows and pills, the call cards, and the
 * dialogs to extend a report, end it or call the station. Two provider scopes, one with a single
 * station and one with two, feed the call cards with sample contacts. renderSickGalleryPage()
 * either draws the blocks on one page or opens a dialog over an empty page and grabs that. Both
 * ways run the event loop before the picture, since contacts and dialogs take a few rounds to
 * appear.
 */
#include "gallery/sick_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/models/sick_models.h"
#include "core/state/provider.h"
#include "core/theme/sick_colors.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/pill.h"
#include "core/widgets/sick_marks.h"
#include "features/sick/sick_dialogs.h"
#include "features/sick/sick_platform.h"
#include "features/sick/sick_providers.h"
#include "features/sick/widgets/sick_call.h"
#include "features/sick/widgets/sick_markers.h"

#include <QApplication>
#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

// The fixed day that the sample report, the rows and the dialogs count from, so that the pictures
// stay the same.
const QDate kToday(2026, 3, 10);

// An empty availability leaves the field unset instead of storing an empty text. The second
// contact of the first station shows a card entry without it.
StationContactDto contact(qint64 id, const QString &label, const QString &phone, const QString &display,
                          const QString &availability = {})
{
    StationContactDto c;
    c.id = id;
    c.label = label;
    c.phone = phone;
    c.phoneDisplay = display;
    if (!availability.isEmpty())
        c.availability = availability;
    return c;
}

// The first station comes alone or with a second one. The second has a single contact with a very
// long label, which shows how the card copes with little room.
QList<StationContactsDto> sampleContacts(bool twoStations)
{
    StationContactsDto first;
    first.stationId = 7;
    first.stationName = QStringLiteral("Interne 3");
    first.contacts = {contact(1, QStringLiteral("Stationsleitung"), QStringLiteral("+4366412345"),
                              QStringLiteral("0664 123 45"), QStringLiteral("Mo–Fr 7–15 Uhr")),
                      contact(2, QStringLiteral("Stationsstützpunkt"), QStringLiteral("+43732780612"),
                              QStringLiteral("0732 7806 12"))};
    if (!twoStations)
        return {first};
    StationContactsDto second;
    second.stationId = 9;
    second.stationName = QStringLiteral("Chirurgie 2");
    second.contacts = {contact(3, QStringLiteral("Bereichsleitung Chirurgie mit sehr langem Namen"),
                               QStringLiteral("+43732780700"), QStringLiteral("0732 7807 00"),
                               QStringLiteral("rund um die Uhr"))};
    return {first, second};
}

// Without a code, both code and colour stay unset, whatever colour was passed. That is the day on
// which no shift was planned.
SickDayDto day(QDate date, SickDayState state, const QString &code, const QString &color)
{
    SickDayDto d;
    d.date = date;
    d.state = state;
    if (!code.isEmpty()) {
        d.originalCode = code;
        d.originalColor = color;
    }
    return d;
}

// Runs from 8 to 11 March, so kToday lies inside it with one day left. Both dialogs start from
// this report.
SickReportDto sampleReport()
{
    SickReportDto r;
    r.id = 5;
    r.from = kToday.addDays(-2);
    r.until = kToday.addDays(1);
    r.openEnded = false;
    r.status = SickReportStatus::Active;
    return r;
}

// Returns a box without a parent; the section it is put into takes it over. The rows go through
// three states of a day: marked, skipped and kept.
QWidget *sections()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const SickColors &colors = sickColors();
    // The pill is fixed text and is not counted from the rows, so adding a row does not change it.
    auto *days = new SickSection(QStringLiteral("Betroffene Dienste"),
                                 sickPill(QStringLiteral("2 offen"), colors.amber.fill, colors.amber.text), 0);
    days->addChild(new SickDayRow({kToday.addDays(-2), SickOriginalChipData::day(day(kToday, SickDayState::Marked,
                                                                                      QStringLiteral("T1"),
                                                                                      QStringLiteral("#1E88E5"))),
                                   QStringLiteral("Tagdienst 07:00–19:00 · noch niemand eingesprungen")}));
    days->addChild(new SickDayRow({kToday.addDays(-1), SickOriginalChipData::day(day(kToday, SickDayState::Skipped,
                                                                                      {}, {})),
                                   QStringLiteral("kein Dienst geplant")}));
    // The longest text, next to a pill at the end of the row: the case where a narrow page runs
    // out of width first.
    days->addChild(new SickDayRow(
        {kToday, SickOriginalChipData::day(day(kToday, SickDayState::Kept, QStringLiteral("N"), QStringLiteral("#5E35B1"))),
         QStringLiteral("Nachtdienst 19:00–07:00 · Maria Gruber ist eingesprungen, der Dienst bleibt bei ihr und wird "
                        "nicht mehr als krank geführt")},
        sickPill(QStringLiteral("gedeckt"), colors.green.fill, colors.green.text)));
    column->addWidget(days);
    auto *pills = new SickSection(QStringLiteral("Töne"), sickPill(QStringLiteral("krank")), 0);
    auto *row = new QWidget;
    // A flow layout moves pills that no longer fit to the next line, so the row does not force a
    // minimum width on a narrow page.
    auto *line = new FlowLayout(8, 8, row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(sickPill(QStringLiteral("unterbesetzt"), colors.red.fill, colors.red.text));
    line->addWidget(sickPill(QStringLiteral("offen"), colors.amber.fill, colors.amber.text));
    line->addWidget(sickPill(QStringLiteral("gesund gemeldet"), colors.green.fill, colors.green.text));
    line->addWidget(sickPill(QStringLiteral("zurückgezogen"), colors.grey.fill, colors.grey.text));
    pills->addChild(row);
    column->addWidget(pills);
    return box;
}

// The markers and call cards on one page, over the scope that feeds the cards.
QWidget *buildPage(ProviderScope &one, ProviderScope &two, int width)
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = galleryPage(QStringLiteral("Krankmeldung: Bausteine und Anruf"), &layout);
    auto *grid = new QWidget;
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setHorizontalSpacing(24);
    cells->setVerticalSpacing(16);
    // From 840 pixels on there are two columns. The three parts then land at (0,0), (0,1) and
    // (1,0); below that they stand in rows 0, 1 and 2 of one column.
    const int columns = width >= 840 ? 2 : 1;
    const QList<QWidget *> parts{
        gallerySection(QStringLiteral("Abschnitte und Tage"), sections()),
        gallerySection(QStringLiteral("Anrufkarte, eine Station"), new SickCallCard(one)),
        gallerySection(QStringLiteral("Anrufkarte, zwei Stationen"), new SickCallCard(two)),
    };
    for (int i = 0; i < parts.size(); ++i)
        cells->addWidget(parts.at(i), i / columns, i % columns, Qt::AlignTop);
    // Equal stretch keeps the columns the same width, whatever their contents ask for.
    for (int c = 0; c < columns; ++c)
        cells->setColumnStretch(c, 1);
    layout->addWidget(grid);
    layout->addStretch(1);
    return page;
}

// Must run before the cards are built on the scope. The flag is captured by value because the
// contacts are made later, when a card asks for them.
void feed(ProviderScope &scope, bool twoStations)
{
    scope.overrideWith(mySickContactsProvider, [twoStations](Ref) -> QCoro::Task<QList<StationContactsDto>> {
        co_return sampleContacts(twoStations);
    });
    scope.overrideWithValue(phoneLauncherProvider, std::shared_ptr<PhoneLauncher>(
                                                       std::make_shared<UrlPhoneLauncher>(nullptr)));
}

} // namespace

// Each name here is either handled by its own branch below or, for the call dialog, by the last
// else.
QStringList sickGalleryPages()
{
    return {QStringLiteral("sick-markers"), QStringLiteral("sick-extend-dialog"), QStringLiteral("sick-end-dialog"),
            QStringLiteral("sick-call-dialog")};
}

QImage renderSickGalleryPage(const QString &page, QSize windowSize)
{
    // Turns away unknown names early; otherwise they would fall through to the call dialog.
    if (!sickGalleryPages().contains(page))
        return {};
    // Declared before the page, so both scopes outlive the cards that read from them.
    ProviderScope one;
    ProviderScope two;
    feed(one, false);
    feed(two, true);
    const std::unique_ptr<QWidget> content(buildPage(one, two, windowSize.width()));
    if (page == QStringLiteral("sick-markers")) {
        // Let the cards' lists land first.
        content->resize(windowSize);
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        return renderGalleryContent(content.get(), windowSize);
    }
    // The dialogs over a plain page: the page itself is sick-markers.
    QVBoxLayout *layout = nullptr;
    // The dialogs need a visible page of the final size to open over, so it is shown and given one
    // round of events first.
    const std::unique_ptr<QWidget> plain(galleryPage(QStringLiteral("Krankmeldung: Dialoge"), &layout));
    layout->addStretch(1);
    plain->resize(windowSize);
    plain->show();
    QApplication::processEvents();
    QWidget *host = plain.get();
    // The results of the first two dialogs are dropped: the picture needs the dialog open, not its
    // answer. The call uses the first sample contact, with the number once as displayed and once
    // as dialled.
    if (page == QStringLiteral("sick-extend-dialog"))
        (void)showSickExtendDialog(host, sampleReport(), kToday);
    else if (page == QStringLiteral("sick-end-dialog"))
        (void)showSickEndDialog(host, sampleReport(), kToday);
    else
        callNumber(host, one, QStringLiteral("0664 123 45"), QStringLiteral("Stationsleitung"),
                   QStringLiteral("+4366412345"));
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // An open dialog usually puts the focus on one of its controls, and the focus ring would show
    // in the picture.
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    // grab() draws the page with its child widgets, so the dialog is in the picture as a child of
    // the page.
    return host->grab().toImage();
}

void registerSickGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, sickGalleryPages(), renderSickGalleryPage);
}
