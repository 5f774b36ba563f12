/*
 * Builds one tall page of account icons, chips, bars, cards and booking tiles from fixed values
 * and turns it into an image. A render call compares the page name, builds the widget tree for the
 * window's width and hands it to renderGalleryContent. The value functions build their balances
 * and entries anew on each call, so nothing is shared between renderings except the fixed date.
 * Their figures are written by hand and have to be kept in step with each other, since nothing
 * here computes them.
 */
#include "gallery/accounts_gallery.h"

#include "gallery/gallery_list.h"
#include "gallery/gallery_registry.h"
#include "gallery/widget_gallery.h"

#include "core/widgets/flow_layout.h"
#include "core/widgets/pill.h"
#include "features/accounts/widgets/account_tiles.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A fixed day keeps the page from changing with the calendar. The dates below are chosen around
// it: the credit that expires on 31 March is 21 days ahead.
const QDate kToday(2026, 3, 10);

// Sets the identifying fields alone; callers add expiry, cap or description afterwards. The icons
// pass id 0 and use the code as the name.
AccountTypeDto type(qint64 id, const QString &code, const QString &name, const QString &color)
{
    AccountTypeDto t;
    t.id = id;
    t.code = code;
    t.name = name;
    t.color = color;
    return t;
}

// Minutes carry their own sign: credits are positive, debits and reversals negative. An expiry
// date is not a parameter and is set on the result where needed.
AccountEntryDto booking(qint64 id, QDate date, qint64 minutes, AccountEntryKind kind, std::optional<QString> comment,
                        std::optional<QString> rule = std::nullopt)
{
    AccountEntryDto e;
    e.id = id;
    e.date = date;
    e.minutes = minutes;
    e.kind = kind;
    e.comment = std::move(comment);
    e.ruleName = std::move(rule);
    e.createdAt = QDateTime(date, QTime(8, 0), Qt::UTC);
    // Allotments and adjustments get a user as their creator; for the other kinds createdBy stays
    // unset.
    if (kind == AccountEntryKind::Allotment || kind == AccountEntryKind::Adjustment)
        e.createdBy = UserRef{7, u"Lea Leitner"_s, std::nullopt};
    return e;
}

// The caller passes the minutes already negative, for example -960 for 16 hours; the sign is not
// turned here.
ForecastEffectDto debit(QDate date, qint64 minutes)
{
    ForecastEffectDto f;
    f.date = date;
    f.kind = AccountEntryKind::AbsenceDebit;
    f.minutes = minutes;
    f.planStatus = PlanStatus::Released;
    return f;
}

// The balance must equal the sum of holidayEntries(): 12000 - 2760 = 9240. The projection takes
// off both forecast debits: 9240 - 960 - 960 = 7320.
AccountBalanceDto holiday()
{
    AccountBalanceDto b;
    b.accountType = type(1, u"URLAUB"_s, u"Urlaub"_s, u"#34A65F"_s);
    b.balanceMinutes = 9240;
    b.projectedMinutes = 7320;
    b.forecast = {debit(QDate(2026, 4, 6), -960), debit(QDate(2026, 5, 11), -960)};
    return b;
}

// Goes to quotaFigures together with holiday(), so a change to these minutes needs the same change
// to that balance.
QList<AccountEntryDto> holidayEntries()
{
    return {booking(1, QDate(2026, 1, 1), 12000, AccountEntryKind::Allotment, u"Jahreskontingent 2026"_s),
            booking(2, QDate(2026, 2, 16), -2760, AccountEntryKind::AbsenceDebit, u"Monatsabschluss 6 × U"_s)};
}

// The one forecast credit explains the projection: 1350 + 240 = 1590. One expiry lies in the month
// of kToday and one several months later.
AccountBalanceDto nightCredit()
{
    AccountBalanceDto b;
    b.accountType = type(2, u"NACHT_GUT"_s, u"Nachtgutstunden"_s, u"#4A6A8A"_s);
    b.accountType.timeOffUsable = true;
    b.accountType.expiryMonths = 6;
    b.balanceMinutes = 1350;
    b.projectedMinutes = 1590;
    b.upcomingExpiries = {ExpiringCreditDto{240, QDate(2026, 3, 31)}, ExpiringCreditDto{120, QDate(2026, 7, 31)}};
    b.accrualRules = {AccrualRuleRefDto{4, u"Nacht"_s, u"2 h je Nachtdienst"_s}};
    ForecastEffectDto credit;
    credit.date = QDate(2026, 3, 31);
    credit.kind = AccountEntryKind::AutoNightCredit;
    credit.minutes = 240;
    b.forecast = {credit};
    return b;
}

// The balance is 390 minutes above the cap of 2400. The flag is set by hand and does not follow
// from the two numbers, so keep all three in step.
AccountBalanceDto overtime()
{
    AccountBalanceDto b;
    b.accountType = type(3, u"UEBERSTUNDEN"_s, u"Überstunden"_s, u"#1E7FE6"_s);
    b.accountType.capMinutes = 2400;
    b.balanceMinutes = 2790;
    b.projectedMinutes = 2790;
    b.capExceeded = true;
    b.upcomingExpiries = {ExpiringCreditDto{180, QDate(2026, 9, 30)}};
    return b;
}

// The balance below zero: without a forecast the projection stays at the same -120 minutes.
AccountBalanceDto special()
{
    AccountBalanceDto b;
    b.accountType = type(4, u"SONDER"_s, u"Sonderurlaub"_s, u"#7B4FC9"_s);
    b.accountType.description = u"Für Übersiedlung, Hochzeit und Begräbnis"_s;
    b.balanceMinutes = -120;
    b.projectedMinutes = -120;
    return b;
}

// The box has no parent when it is returned, so the caller has to put it into a layout or delete
// it.
QWidget *row(const QList<QWidget *> &widgets, int spacing = 12)
{
    auto *box = new QWidget;
    auto *layout = new FlowLayout(spacing, spacing, box);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return box;
}

// The layout belongs to the box, and adding a widget makes the box its parent; deleting the box
// therefore deletes the whole column. As with row(), the caller owns the result.
QWidget *column(const QList<QWidget *> &widgets, int spacing = 12)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return box;
}

// The pairs cover the ranges of the two shares: together above the whole (0.8 + 0.5), together
// below it (0.35 + 0.25), both zero, and the first alone above it (1.2).
QWidget *bars()
{
    QList<QWidget *> lines;
    const QColor green(0xFF34A65F);
    for (const auto &[used, planned] : {std::pair{0.8, 0.5}, std::pair{0.35, 0.25}, std::pair{0.0, 0.0},
                                        std::pair{1.2, 0.0}}) {
        auto *bar = new AccountBar(used, planned, green);
        bar->setMinimumWidth(200);
        lines.append(bar);
    }
    return column(lines, 10);
}

// The sections appear in the order in which they are added to the layout that galleryPage hands
// back through its pointer. The caller owns the returned page.
QWidget *buildTiles(int width)
{
    QVBoxLayout *layout = nullptr;
    QWidget *page = galleryPage(u"Zeitkonten: Kacheln und Chips"_s, &layout);

    QList<QWidget *> icons;
    for (const auto &[code, color] :
         {std::pair{u"URLAUB"_s, u"#34A65F"_s}, std::pair{u"UEBERSTUNDEN"_s, u"#1E7FE6"_s},
          std::pair{u"NACHT_GUT"_s, u"#4A6A8A"_s}, std::pair{u"NSCHG"_s, u"#2F4253"_s},
          std::pair{u"PFLEGEFREI"_s, u"#F0A020"_s}, std::pair{u"UZ_ALT"_s, u"#13A3A3"_s},
          std::pair{u"SONDER"_s, u"#7B4FC9"_s}})
        icons.append(new AccountTypeIcon(type(0, code, code, color), 36));
    QList<QWidget *> chips{accountChip(u"4:00 h verfallen 31.03."_s, AccountChipTone::Warning),
                           accountChip(u"2 Anträge offen"_s, AccountChipTone::Info),
                           accountChip(u"nächster Verfall 07/2026"_s, AccountChipTone::Neutral),
                           accountChip(u"vorgemerkt"_s, AccountChipTone::Info, true)};
    for (const PlannedStatus status :
         {PlannedStatus::Requested, PlannedStatus::Approved, PlannedStatus::Planned, PlannedStatus::Credited})
        chips.append(plannedStatusChip(status));
    layout->addWidget(gallerySection(u"Symbole, Chips und Balken"_s,
                                     column({row(icons), row(chips, 8), bars()})));

    // Held in a variable because the quota, the first card and the attention list below must all
    // describe the same balance.
    const AccountBalanceDto h = holiday();
    const std::optional<QuotaFigures> quota = quotaFigures(h, holidayEntries(), kToday);
    // The cards differ in their optional parts: the first has a quota, the third has neither an
    // action nor open requests, and the last shows the negative balance. Fields left out keep
    // their defaults.
    QList<QWidget *> cards{
        new AccountOverviewCard({.balance = h, .today = kToday, .action = [] {}, .quota = quota, .openRequests = 1}),
        new AccountOverviewCard({.balance = nightCredit(), .today = kToday, .action = [] {}, .openRequests = 2}),
        new AccountOverviewCard({.balance = overtime(), .today = kToday}),
        new AccountOverviewCard({.balance = special(), .today = kToday, .action = [] {}})};
    auto *grid = new QWidget;
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    cells->setSpacing(12);
    // Cards fill the grid row by row. With two columns the card at index 2 lands in row 1, column
    // 0; with one column the index is the row.
    const int columns = width >= 1000 ? 2 : 1;
    for (int i = 0; i < cards.size(); ++i)
        cells->addWidget(cards.at(i), i / columns, i % columns, Qt::AlignTop);
    layout->addWidget(gallerySection(u"Übersichtskarten"_s, grid));

    QList<QWidget *> attentions;
    // The number of cards is whatever accountAttentions finds in the four balances, so changing a
    // balance above can add or remove cards here.
    for (const AccountAttention &a : accountAttentions({h, nightCredit(), overtime(), special()}, kToday))
        attentions.append(new AccountAttentionCard(a, u"Ansehen"_s, [] {}));
    layout->addWidget(gallerySection(u"Braucht Aufmerksamkeit"_s, column(attentions)));

    // Takes back 120 of the 240 minutes that the night booking below credits on the same day under
    // the same rule.
    AccountEntryDto reversal = booking(13, QDate(2026, 2, 28), -120, AccountEntryKind::Reversal,
                                       u"Dienst vom 12.02. gestrichen"_s, u"Nachtdienst"_s);
    AccountEntryDto night = booking(12, QDate(2026, 2, 28), 240, AccountEntryKind::AutoNightCredit,
                                    u"Monatsabschluss 2 × N (Regel „Nachtdienst“)"_s, u"Nachtdienst"_s);
    night.expiresOn = QDate(2026, 8, 31);
    // Listed from the latest date to the earliest, because the tiles below keep this order. The
    // adjustment of 0 minutes shows a booking that changes no balance.
    const QList<AccountEntryDto> entries{night, reversal,
                                         booking(11, QDate(2026, 2, 3), 0, AccountEntryKind::Adjustment,
                                                 u"Übertrag geprüft"_s),
                                         booking(10, QDate(2026, 1, 1), 12000, AccountEntryKind::Allotment,
                                                 u"Jahreskontingent 2026"_s)};
    // The flag tells whether another tile follows: with four entries it is true for the first
    // three and false for the last. The column's spacing of 0 leaves no gap between tiles.
    QList<QWidget *> tiles;
    for (int i = 0; i < entries.size(); ++i)
        tiles.append(new AccountEntryTile(entries.at(i), i + 1 < entries.size()));
    layout->addWidget(gallerySection(u"Buchungen"_s, column(tiles, 0)));
    // Takes up leftover height so that the sections are not spread over a tall window.
    layout->addStretch(1);
    return page;
}

} // namespace

QStringList accountsGalleryPages()
{
    return {u"account-tiles"_s};
}

QImage renderAccountsGalleryPage(const QString &page, QSize windowSize)
{
    // Compares with the literal and not with the list above, so a further page needs a change in
    // both functions.
    if (page != u"account-tiles"_s)
        return {};
    // The page has no parent widget, so the pointer frees it once the image has been made.
    const std::unique_ptr<QWidget> content(buildTiles(windowSize.width()));
    return renderGalleryContent(content.get(), windowSize);
}

void registerAccountsGalleryPages(FeatureRegistry &registry)
{
    addGalleryPages(registry, accountsGalleryPages(), renderAccountsGalleryPage);
}
