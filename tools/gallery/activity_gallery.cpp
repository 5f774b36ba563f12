/*
 * Draws the building blocks of the activity log on one page: pills, date tiles, badges, open
 * requests and change cards. Small helpers compose cell values into changes and requests, the
 * section functions turn those into widgets, and the render function builds the page for the
 * window's width and has it drawn. The data is fixed and made anew for each picture. Minute
 * differences are typed in next to the cell values and not computed from them.
 */
#include "gallery/activity_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/widgets/flow_layout.h"
#include "features/activity/widgets/log_change_card.h"
#include "features/activity/widgets/log_open_requests.h"
#include "features/activity/widgets/log_widgets.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <memory>

namespace {

// Short form for the many times below; the minutes may be left out for a full hour.
constexpr LocalTime t(int h, int m = 0)
{
    return LocalTime(h, m);
}

// Code and colour are read as Latin-1, so other characters do not fit here. Without times, as in
// the calls for U and K, start and end stay empty.
PlanCellValue duty(const char *code, const char *color, std::optional<LocalTime> start = std::nullopt,
                   std::optional<LocalTime> end = std::nullopt)
{
    PlanCellValue v;
    v.code = QString::fromLatin1(code);
    v.color = QString::fromLatin1(color);
    v.start = start;
    v.end = end;
    v.duty = true;
    return v;
}

// Lasts 8 hours, which is where the differences of 480 minutes below come from.
PlanCellValue early()
{
    return duty("F", "#1E7FE6", t(7), t(15));
}

// Ends on the following day: 19:00 to 07:00 is 12 hours, the 720 minutes of the first change
// below.
PlanCellValue night()
{
    return duty("N", "#34519A", t(19), t(7));
}

// The day serves as the id and as the date in March 2026, so it has to be from 1 to 31 and
// different for each change in a list. The time of the change is the same for all, whatever their
// day.
PlanChange change(int day, PlanChangeKind kind, std::optional<PlanCellValue> before,
                  std::optional<PlanCellValue> after, qint64 delta = 0)
{
    PlanChange c;
    c.id = QString::number(day);
    c.date = QDate(2026, 3, day);
    c.kind = kind;
    c.before = std::move(before);
    c.after = std::move(after);
    c.deltaMinutes = delta;
    c.at = QDateTime(QDate(2026, 3, 2), QTime(13, 5), Qt::UTC);
    c.user = ActivityPerson{12, QStringLiteral("Maria Berger")};
    return c;
}

// Fills the fields common to the time-off samples; an early end sets its kind, new end and minutes
// on the result. The label is read as UTF-8.
PlanChangeTimeOff timeOff(std::optional<QDate> from, std::optional<QDate> to, qint64 days, const char *label)
{
    PlanChangeTimeOff record;
    record.from = from;
    record.to = to;
    record.days = days;
    record.accountLabel = QString::fromUtf8(label);
    return record;
}

// One change for every line the summary knows.
QList<PlanChange> sampleChanges()
{
    using K = PlanChangeKind;
    QList<PlanChange> out;
    out << change(2, K::Entered, std::nullopt, night(), 720);
    PlanCellValue own = early();
    // A duty with its own times and no shift code. The copy is made after the reset so that both
    // sides lack the code; then the ends move apart, 13:00 before and 17:00 after, which gives the
    // 240 minutes.
    own.code.reset();
    PlanCellValue ownLonger = own;
    ownLonger.end = t(17);
    own.end = t(13);
    PlanChange extended = change(3, K::Extended, own, ownLonger, 240);
    extended.afterRelease = true;
    out << extended;
    // The end moves from 15:00 to 13:00, hence -120.
    PlanCellValue shorter = early();
    shorter.end = t(13);
    out << change(4, K::Shortened, early(), shorter, -120);
    out << change(5, K::Deleted, early(), std::nullopt, -480);
    PlanChange moved = change(6, K::Changed, early(), duty("S", "#F0A020", t(11), t(19)));
    moved.station = ActivityStation{7, QStringLiteral("Chirurgie 2")};
    out << moved;
    // From 8 hours to 12 hours, hence +240.
    PlanChange swap = change(7, K::Swapped, early(), night(), 240);
    // The record is optional and empty at first, so it needs a value before its fields can be set
    // through the arrow. The sick record below is set up in the same way.
    swap.swap = PlanChangeSwap{};
    swap.swap->counterpart = ActivityPerson{20, QStringLiteral("Jonas Maier")};
    swap.swap->otherDate = QDate(2026, 3, 9);
    out << swap;
    // The cell is the same before and after; that the duty ends at 13:00 and not at 15:00 is held
    // in the record alone, along with the 120 minutes.
    PlanChange earlyEnd = change(9, K::TimeOff, early(), early(), -120);
    earlyEnd.timeOff = timeOff(QDate(2026, 3, 9), std::nullopt, 1, "ZA");
    earlyEnd.timeOff->kind = TimeOffKind::EarlyEnd;
    earlyEnd.timeOff->newEnd = t(13);
    earlyEnd.timeOff->minutes = 120;
    out << earlyEnd;
    // Has no time-off record, unlike the early end above, so the card has only the cells and the
    // minutes to work with.
    PlanChange dayOff = change(10, K::TimeOff, early(), std::nullopt, -480);
    out << dayOff;
    // Both ends count: 16 to 20 March is 5 days.
    PlanChange vacation = change(16, K::Vacation, early(), duty("U", "#C98F00"));
    vacation.timeOff = timeOff(QDate(2026, 3, 16), QDate(2026, 3, 20), 5, "Urlaub");
    out << vacation;
    PlanChange sick = change(21, K::Sick, early(), duty("K", "#E8343A"));
    sick.sick = PlanChangeSick{};
    sick.sick->from = QDate(2026, 3, 21);
    sick.sick->to = QDate(2026, 3, 22);
    sick.sick->days = 2;
    out << sick;
    out << change(23, K::Cover, std::nullopt, early(), 480);
    out << change(24, K::TimeOffRevoked, duty("U", "#C98F00"), early());
    out << change(25, K::SickEnded, duty("K", "#E8343A"), early());
    // Copies the partner and the other date from the swap above, so it has to come after that
    // record has been filled. The difference stays 0 for this change.
    PlanChange rejected = change(26, K::Swapped, early(), night());
    rejected.status = PlanChangeStatus::Rejected;
    rejected.swap = swap.swap;
    out << rejected;
    // A release concerns no single cell, so both sides are empty.
    out << change(27, K::PlanReleased, std::nullopt, std::nullopt);
    out << change(28, K::Unknown, early(), duty("S", "#F0A020", t(11), t(19)));
    return out;
}

QList<PlanOpenRequest> sampleRequests()
{
    PlanOpenRequest swap;
    swap.type = PlanOpenRequestType::Swap;
    swap.status = PlanOpenRequestStatus::AwaitingMyAnswer;
    swap.date = QDate(2026, 3, 12);
    swap.swap = PlanOpenSwap{};
    swap.swap->counterpart = ActivityPerson{20, QStringLiteral("Jonas Maier")};
    // Each day has one side filled and the other empty: the early duty on the 12th stands against
    // the night duty on the 14th.
    swap.swap->days = {PlanOpenSwapDay{QDate(2026, 3, 12), early(), std::nullopt},
                       PlanOpenSwapDay{QDate(2026, 3, 14), std::nullopt, night()}};
    PlanOpenRequest vacation;
    vacation.type = PlanOpenRequestType::TimeOff;
    vacation.status = PlanOpenRequestStatus::AwaitingLead;
    vacation.date = QDate(2026, 3, 30);
    vacation.timeOff = timeOff(QDate(2026, 3, 30), QDate(2026, 4, 3), 5, "Urlaub");
    vacation.timeOff->vacation = true;
    PlanOpenRequest earlyEnd;
    earlyEnd.type = PlanOpenRequestType::TimeOff;
    earlyEnd.status = PlanOpenRequestStatus::Open;
    earlyEnd.date = QDate(2026, 3, 18);
    // The period is left empty here; the day is known from the request's own date, 18 March.
    earlyEnd.timeOff = timeOff(std::nullopt, std::nullopt, 1, "ZA");
    earlyEnd.timeOff->kind = TimeOffKind::EarlyEnd;
    earlyEnd.timeOff->newEnd = t(13);
    earlyEnd.timeOff->minutes = 150;
    // Sets nothing but the date, so type and status show how the defaults of a request are drawn.
    PlanOpenRequest unknown;
    unknown.date = QDate(2026, 3, 19);
    return {swap, vacation, earlyEnd, unknown};
}

// The box is returned without a parent, and the caller has to place it.
QWidget *flowOf(const QList<QWidget *> &widgets)
{
    auto *box = new QWidget;
    auto *layout = new FlowLayout(8, 8, box);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return box;
}

QWidget *marksSection()
{
    QList<QWidget *> marks;
    // The texts are fixed and not formatted from minutes; each is paired with a tone so that the
    // colours can be compared side by side.
    const QList<std::pair<QString, LogTone>> tones{
        {QStringLiteral("+1:30 h"), LogTone::More},      {QStringLiteral("−1:00 h"), LogTone::Shortened},
        {QStringLiteral("−7:30 h"), LogTone::Deleted},   {QStringLiteral("±0 h"), LogTone::Neutral},
        {QStringLiteral("2:00 h ZA"), LogTone::TimeOff}, {QStringLiteral("5 Tage"), LogTone::Vacation},
        {QStringLiteral("2 Tage"), LogTone::Sick},       {QStringLiteral("Abgelehnt"), LogTone::Rejected}};
    for (const auto &[text, tone] : tones)
        marks << new Pill(logPillData(text, tone));
    marks << new Pill(logAfterReleaseTagData());
    // 6 to 9 March 2026 runs from Friday to Monday, so the tiles include a weekend.
    for (int day = 6; day <= 9; ++day)
        marks << new LogDateTile(QDate(2026, 3, day));
    // Relies on the kinds being numbered from 0 without gaps and on Unknown being the last; a kind
    // added after Unknown would get no badge here.
    for (int kind = 0; kind <= int(PlanChangeKind::Unknown); ++kind)
        marks << new LogKindBadge(PlanChangeKind(kind));
    marks << new LogCellChip(std::nullopt, false, ShiftChipSize::Small)
          << new LogCellChip(early(), true, ShiftChipSize::Small);
    return flowOf(marks);
}

// Cards fill the grid row by row: with two columns the card at index 3 goes to row 1, column 1.
// The cards with a person are those at odd indexes, so in the wide page they make up the right
// column and in the narrow one they alternate.
QWidget *cardsSection(bool wide)
{
    auto *box = new QWidget;
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    const QList<PlanChange> changes = sampleChanges();
    const int columns = wide ? 2 : 1;
    for (qsizetype i = 0; i < changes.size(); ++i) {
        // Every other card as the station view shows it.
        const bool station = i % 2 == 1;
        auto *card = new LogChangeCard(changes.at(i), {.showPerson = station, .showStation = true});
        grid->addWidget(card, int(i / columns), int(i % columns), Qt::AlignTop);
    }
    // Equal stretch factors share the width evenly; without them the wider content of one column
    // could push the other aside.
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
    return box;
}

// From a width of 840 the change cards stand in two columns. The stretch at the end keeps the
// sections at the top, and the caller owns the page.
QWidget *buildActivityGallery(int width)
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = galleryPage(QStringLiteral("Log: Bausteine"), &layout);
    const bool wide = width >= 840;
    layout->addWidget(gallerySection(QStringLiteral("Pillen, Marken, Datum, Arten"), marksSection()));
    layout->addWidget(gallerySection(QStringLiteral("Anfragen"), new LogOpenRequests(sampleRequests(), {})));
    layout->addWidget(gallerySection(QStringLiteral("Änderungen"), cardsSection(wide)));
    layout->addStretch(1);
    return page;
}

} // namespace

QStringList activityGalleryPages()
{
    return {QStringLiteral("activity-log")};
}

QImage renderActivityGalleryPage(const QString &page, QSize windowSize)
{
    if (!activityGalleryPages().contains(page))
        return {};
    // Nothing else owns the page, so it is deleted when the function returns, after the drawing.
    const std::unique_ptr<QWidget> content(buildActivityGallery(windowSize.width()));
    return renderGalleryContent(content.get(), windowSize);
}

// Passes the same name list that the render function checks against, so a registered name is not
// turned away there.
void registerActivityGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, activityGalleryPages(), renderActivityGalleryPage);
}
