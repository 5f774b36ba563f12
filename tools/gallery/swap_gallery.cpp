/*
 * Draws the building blocks of the swap screens on one page, from fixed sample data and without a
 * server or a scope. Small helpers make shifts, items are built from these, and one function for
 * each section puts the items into widgets. buildSwapGallery() stacks the sections under their
 * titles, and the render function turns the page into an image. The same two item lists feed
 * several sections, so a change to a sample shift shows up in more than one place.
 */
#include "gallery/swap_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/widgets/flow_layout.h"
#include "core/widgets/pill.h"
#include "features/swaps/swap_displays.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>
#include <tuple>

namespace {

// One short and one long hyphenated name, so that the displays show both cases side by side.
const QString kRequester = QStringLiteral("Bernd Maier");
const QString kTarget = QStringLiteral("Anna-Katharina Huber-Lindenthal");

// The times are optional because a free day has none. The minutes are given separately from the
// times, so breaks have to be taken off by the caller.
SwapShiftDto shift(const QString &code, const QString &name, const QString &color, ShiftCategory category,
                   std::optional<LocalTime> start, std::optional<LocalTime> end, qint64 minutes)
{
    SwapShiftDto s;
    s.shiftTypeId = 1;
    s.code = code;
    s.custom = false;
    s.name = name;
    s.color = color;
    s.category = category;
    s.startTime = start;
    s.endTime = end;
    s.workMinutes = minutes;
    return s;
}

// 6:45 to 14:15 is 450 minutes, of which 420 count as work.
SwapShiftDto early()
{
    return shift(QStringLiteral("F"), QStringLiteral("Frühdienst"), QStringLiteral("#5AA9F0"), ShiftCategory::Day,
                 LocalTime(6, 45), LocalTime(14, 15), 420);
}

// Runs past midnight: 19:00 to 7:00 is 720 minutes, of which 660 count as work. peopleSection()
// repeats the 660 as a plain number.
SwapShiftDto night()
{
    return shift(QStringLiteral("ND"), QStringLiteral("Nachtdienst"), QStringLiteral("#2F4253"), ShiftCategory::Night,
                 LocalTime(19, 0), LocalTime(7, 0), 660);
}

// A custom time has no shift type, code or name, so displays have just the times to show. Here the
// whole span counts: 8:00 to 12:30 is 270 minutes.
SwapShiftDto ownTime()
{
    SwapShiftDto s;
    s.custom = true;
    s.startTime = LocalTime(8, 0);
    s.endTime = LocalTime(12, 30);
    s.color = QStringLiteral("#9E9E9E");
    s.category = ShiftCategory::Day;
    s.workMinutes = 270;
    return s;
}

// A normal exchange, and own times against a free day. The free day is a real shift with a code
// and 0 minutes, unlike the missing shift in handoverItems().
QList<SwapItemDto> swapItems()
{
    return {SwapItemDto{QDate(2026, 3, 9), early(), night()},
            SwapItemDto{QDate(2026, 3, 10), ownTime(),
                        shift(QStringLiteral("X"), QStringLiteral("Frei"), QStringLiteral("#34A65F"), ShiftCategory::Free,
                              std::nullopt, std::nullopt, 0)}};
}

// One side is empty: a duty is handed over and nothing comes back on that day.
QList<SwapItemDto> handoverItems()
{
    return {SwapItemDto{QDate(2026, 3, 12), night(), std::nullopt}};
}

QWidget *pillsSection()
{
    auto *box = new QWidget;
    auto *flow = new FlowLayout(8, 8, box);
    flow->setContentsMargins(0, 0, 0, 0);
    // Casts each number up to Expired to a status, which relies on the values starting at 0,
    // having no gaps and ending with Expired. A status added after it would not appear.
    for (int s = 0; s <= int(SwapStatus::Expired); ++s)
        flow->addWidget(swapStatusPill(SwapStatus(s)));
    flow->addWidget(swapStatusPill(SwapStatus::Applied, std::nullopt, true));
    flow->addWidget(swapStatusPill(SwapStatus::AwaitingApproval, std::nullopt, true));
    flow->addWidget(swapStatusPill(SwapStatus::Rejected, QStringLiteral("Von der Leitung abgelehnt, weil die Station unterbesetzt wäre"), true));
    return box;
}

QWidget *exchangesSection(bool wide)
{
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(12);
    const int columns = wide ? 2 : 1;
    // The flags are applied, awaiting and refused, in the order in which the loop unpacks them. At
    // most one is set in each state; the first state has none.
    const QList<std::tuple<bool, bool, bool>> states{{false, false, false}, {false, true, false}, {true, false, false},
                                                     {false, false, true}};
    int index = 0;
    for (const auto &[applied, awaiting, refused] : states) {
        // The last state, the refused one, is shown with the one-sided handover. The index is tied
        // to the order of the list above.
        const QList<SwapItemDto> items = index == 3 ? handoverItems() : swapItems();
        // The fourth and fifth arguments alternate with the index, so exactly one of them is true
        // in each widget. partiesSection() passes false for both.
        grid->addWidget(new SwapExchange(items, kRequester, kTarget, index % 2 == 0, index % 2 == 1, applied, awaiting,
                                         refused),
                        index / columns, index % columns, Qt::AlignTop);
        ++index;
    }
    // Equal stretch gives the columns the same share of the width, whatever their contents ask
    // for.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    return box;
}

QWidget *partiesSection(bool wide)
{
    auto *box = new QWidget;
    // One layout serves both widths; only its direction changes. The stretch of 1 on both widgets
    // shares the space evenly in either direction.
    auto *row = new QBoxLayout(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new SwapExchange(swapItems(), kRequester, kTarget, false, false, false, false, false), 1, Qt::AlignTop);
    row->addWidget(new SwapExchange(handoverItems(), kRequester, kTarget, false, false, false, false, false), 1,
                   Qt::AlignTop);
    return box;
}

QWidget *tableAndQuotes()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // A copy of the two items with the handover added, so the table gets three days: 9, 10 and 12
    // March.
    QList<SwapItemDto> items = swapItems();
    items.append(handoverItems());
    column->addWidget(new SwapAfterTable(items, kRequester, kTarget));
    column->addWidget(new SwapQuote(QStringLiteral("Kannst du bitte meinen Nachtdienst nehmen? Ich habe an dem Tag "
                                                   "einen Termin, den ich nicht verschieben kann."),
                                    QStringLiteral("Nachricht von Bernd")));
    column->addWidget(new SwapQuote(QStringLiteral("Passt für mich.")));
    return box;
}

// The user ids 1 and 2 have to match the name map in the last line. The info finding has no user
// or date and the warning no date, so the display is shown with these gaps too.
QWidget *findingsSection()
{
    Finding rest;
    rest.ruleId = QStringLiteral("R11");
    rest.severity = Severity::Violation;
    rest.userId = 2;
    rest.date = QDate(2026, 3, 10);
    rest.title = QStringLiteral("Ruhezeit unter 11 Stunden");
    rest.message = QStringLiteral("Zwischen Nachtdienst und Frühdienst liegen nur 9:45 h.");
    rest.source = QStringLiteral("§ 12 AZG");
    Finding week;
    week.ruleId = QStringLiteral("R03");
    week.severity = Severity::Warning;
    week.userId = 1;
    week.title = QStringLiteral("Wochenstunden über dem Ziel");
    week.message = QStringLiteral("In KW 11 sind es 49:30 h.");
    Finding info;
    info.ruleId = QStringLiteral("L02");
    info.severity = Severity::Info;
    info.title = QStringLiteral("Wunschdienst getauscht");
    // Passed as info, violation, warning, so not sorted by severity.
    return new SwapFindings({info, rest, week}, {{1, kRequester}, {2, kTarget}});
}

QWidget *peopleSection(int width)
{
    const QList<SwapItemDto> items = swapItems();
    const SwapGives a = requesterGives(items);
    const SwapGives b = targetGives(items);
    // The difference for a tile is the other side's minutes minus the person's own, so the two
    // tiles get the same number with opposite signs. The sample shifts hold 420 + 270 = 690
    // minutes on one side and 660 + 0 on the other, a difference of 30.
    const qint64 am = swapGiveMinutes(a);
    const qint64 bm = swapGiveMinutes(b);
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(new SwapPeople(new SwapPersonTile(kRequester, a, b, QStringLiteral("swap-requester"), bm - am),
                                     new SwapPersonTile(kTarget, b, a, QStringLiteral("swap-target"), am - bm), 520));
    Q_UNUSED(width);
    const SwapGives none;
    // The handover with its two sides exchanged. The 660 is the night duty's work time written by
    // hand and has to follow a change in night(). The second tile has nothing on either side and a
    // difference of 0.
    column->addWidget(new SwapPeople(new SwapPersonTile(kRequester, targetGives(handoverItems()),
                                                        requesterGives(handoverItems()), QStringLiteral("swap-r2"), 660),
                                     new SwapPersonTile(kTarget, none, none, QStringLiteral("swap-t2"), 0), 520));
    return box;
}

QWidget *buildSwapGallery(int width)
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = galleryPage(QStringLiteral("Tausch: Bausteine"), &layout);
    // The page decides on its own limit: from 840 pixels the exchanges stand in two columns and
    // the parties side by side, below that they are stacked.
    const bool wide = width >= 840;
    layout->addWidget(gallerySection(QStringLiteral("Status"), pillsSection()));
    layout->addWidget(gallerySection(QStringLiteral("Für die Beteiligten"),
                                     exchangesSection(wide)));
    layout->addWidget(gallerySection(QStringLiteral("Für die Leitung"), partiesSection(wide)));
    layout->addWidget(gallerySection(QStringLiteral("Plan und Kommentare"), tableAndQuotes()));
    layout->addWidget(gallerySection(QStringLiteral("Regelprüfung"), findingsSection()));
    layout->addWidget(gallerySection(QStringLiteral("Personen"), peopleSection(width)));
    // Takes up the spare height, so the sections stay together at the top.
    layout->addStretch(1);
    return page;
}

} // namespace

QStringList swapGalleryPages()
{
    return {QStringLiteral("swap-displays")};
}

QImage renderSwapGalleryPage(const QString &page, QSize windowSize)
{
    if (!swapGalleryPages().contains(page))
        return {};
    // Owns the whole page; the sections are its children and are deleted with it after the image
    // has been made.
    const std::unique_ptr<QWidget> content(buildSwapGallery(windowSize.width()));
    return renderGalleryContent(content.get(), windowSize);
}

void registerSwapGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, swapGalleryPages(), renderSwapGalleryPage);
}
