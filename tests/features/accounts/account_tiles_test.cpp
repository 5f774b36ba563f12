// The account tiles and chips as widgets: the bar's parts, the overview
// card's bars, chips, label and tap target, the attention card, the booking
// row's colours and titles, and the icons by code.

#include "features/accounts/widgets/account_tiles.h"

#include "features/accounts/widgets/account_colors.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/pill.h"
#include "core/widgets/widget_palette.h"

#include "account_samples.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace account_tiles_test {

using namespace Qt::StringLiterals;
using namespace account_samples;
using testing_support::findWidget;

namespace {

// Fixed day handed to each card as today, so results don't depend on the system clock. Seen from
// 10 March, an expiry on 20 March is ten days off and counts as soon, while one on 18 June only
// counts as the next one.
const QDate kToday(2025, 3, 10);

// Looks a label up by object name and returns its text. A label that does not exist yields
// "<missing>" instead of a null access, so the comparison fails with a readable value and absence
// is not confused with an empty label.
QString labelText(QWidget *root, const QString &name)
{
    auto *label = findWidget<QLabel>(root, name);
    return label ? label->text() : u"<missing>"_s;
}

// Asks the accessibility layer what a screen reader would see. A widget without an accessible
// interface gives NoRole, so callers can compare the result without a null check.
QAccessible::Role roleOf(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->role() : QAccessible::NoRole;
}

// Builds a UE balance with a cap and a colour of its own. The exceeded flag is passed in and not
// worked out from balance and cap, which lets a row hold 300 of 200 minutes without being flagged.
AccountBalanceDto capped(qint64 balance, qint64 cap, bool exceeded)
{
    AccountTypeDto type = accountType(u"UE"_s, u"Überstunden"_s);
    type.capMinutes = cap;
    type.color = u"#1E7FE6"_s;
    AccountBalanceDto b = balanceOf(type, balance);
    b.capExceeded = exceeded;
    return b;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The slots share no fields: each builds its samples and widgets as locals, so order
// does not matter and a new test needs no setup.
class AccountTilesTest final : public QObject {
    Q_OBJECT

private slots:
    void barParts_data();
    void barParts();
    void capBar_data();
    void capBar();
    void quotaBarOrNone_data();
    void quotaBarOrNone();
    void soonAndNextExpiryExcludeEachOther();
    void holidayFiguresAndSpokenLabel();
    void tapTargetOnlyWithAnAction();
    void attentionCard();
    void entryColours_data();
    void entryColours();
    void entryTitles_data();
    void entryTitles();
    void iconsByCode_data();
    void iconsByCode();
    void plannedStatusChips();
    void serverTextIsPlain();
};

// Inputs are shares of the whole, expected values are thousandths in the order used, planned,
// rest. Used is held to 0..1 first, then planned is cut to what is left: 0.8 and 0.5 give 800,
// then 200 of the wanted 500, then 0.
void AccountTilesTest::barParts_data()
{
    QTest::addColumn<double>("used");
    QTest::addColumn<double>("planned");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("planned cut to the remaining fifth, no rest") << 0.8 << 0.5 << QList<int>{800, 200, 0};
    QTest::newRow("empty") << 0.0 << 0.0 << QList<int>{0, 0, 1000};
    QTest::newRow("below 0 is empty") << -0.2 << 0.1 << QList<int>{0, 100, 900};
    QTest::newRow("above 1 is full") << 1.4 << 0.3 << QList<int>{1000, 0, 0};
    // Each part is rounded by itself, so the sum need not be 1000: three thirds give 999.
    QTest::newRow("thirds") << 1.0 / 3 << 1.0 / 3 << QList<int>{333, 333, 333};
    // Used 123.5 becomes 124 and the rest 876.5 becomes 877, together 1001. Code that relies on
    // the parts adding up to 1000 would break on this row.
    QTest::newRow("halves away from zero") << 0.1235 << 0.0 << QList<int>{124, 0, 877};
}

// The three parts are compared as one list, so a failure concerns the whole split. The extra
// parentheses keep the commas inside the braces from being read as macro arguments.
void AccountTilesTest::barParts()
{
    QFETCH(double, used);
    QFETCH(double, planned);
    QFETCH(QList<int>, expected);
    const AccountBar::Parts parts = AccountBar::partsOf(used, planned);
    QCOMPARE((QList<int>{parts.used, parts.planned, parts.rest}), expected);
}

// The rows run against the cap of 200 minutes set in capBar(). They separate two things that are
// easy to mix up: the text keeps the true percentage, while the bar is held between empty and
// full.
void AccountTilesTest::capBar_data()
{
    QTest::addColumn<qint64>("balance");
    QTest::addColumn<bool>("exceeded");
    QTest::addColumn<QList<int>>("parts");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QColor>("color");
    // The same colour that capped() gives the type as "#1E7FE6"; the two must be changed together.
    const QColor blue(0xFF1E7FE6);
    // -25 of 200 is -12.5 %, which rounds away from zero to -13 %. The label keeps the sign
    // although the bar has nothing to fill.
    QTest::newRow("below 0: empty, negative share") << qint64(-25) << false << QList<int>{0, 0, 1000}
                                                    << u"-13 % der Obergrenze"_s << blue;
    // 25 of 200 is 12.5 %: the text rounds to 13 %, but the bar works in thousandths and shows
    // exactly 125.
    QTest::newRow("a share rounds half away from zero") << qint64(25) << false << QList<int>{125, 0, 875}
                                                        << u"13 % der Obergrenze"_s << blue;
    // 300 of 200 gives 150 % in the text and a full bar. Amber comes from the exceeded flag alone,
    // as the next row shows with the same balance and the account's own colour.
    QTest::newRow("above the cap, exceeded: full and amber")
        << qint64(300) << true << QList<int>{1000, 0, 0} << u"150 % der Obergrenze"_s << QColor(0xFFF0A020);
    QTest::newRow("above the cap, not flagged: the account's colour")
        << qint64(300) << false << QList<int>{1000, 0, 0} << u"150 % der Obergrenze"_s << blue;
}

// Builds the card from one row and reads the bar and its two labels back by object name; the names
// end in the account code. The right label is the cap itself, 200 minutes or 3:20 h, whatever the
// balance.
void AccountTilesTest::capBar()
{
    QFETCH(qint64, balance);
    QFETCH(bool, exceeded);
    QFETCH(QList<int>, parts);
    QFETCH(QString, left);
    QFETCH(QColor, color);
    AccountOverviewCard card({.balance = capped(balance, 200, exceeded), .today = kToday});
    auto *bar = findWidget<AccountBar>(&card, u"account-bar-UE"_s);
    QVERIFY(bar);
    QCOMPARE((QList<int>{bar->parts().used, bar->parts().planned, bar->parts().rest}), parts);
    QCOMPARE(bar->color(), color);
    QCOMPARE(labelText(&card, u"account-bar-left-UE"_s), left);
    QCOMPARE(labelText(&card, u"account-bar-right-UE"_s), u"3:20 h"_s);
    // The chip must be there exactly when the flag is set. In the unflagged row the balance is
    // above the cap too, and still no chip may appear.
    QCOMPARE(findWidget(&card, u"account-chip-cap-UE"_s) != nullptr, exceeded);
}

// Covers which bar a card picks: the yearly quota if there is an allotment, otherwise the cap,
// otherwise none. An allotment of 0 counts as no quota.
void AccountTilesTest::quotaBarOrNone_data()
{
    QTest::addColumn<qint64>("allotment");
    QTest::addColumn<bool>("withCap");
    QTest::addColumn<QString>("left");  // empty: no bar
    QTest::addColumn<QString>("right");
    // The type has a cap here as well, so this row also proves that the quota goes first. 960
    // minutes debited are 16 h used, 480 forecast are 8 h planned, and 12000 allotted are 200 h.
    QTest::newRow("quota") << qint64(12000) << true << u"16 h konsumiert · 8 h geplant"_s << u"200 h"_s;
    // Without a quota the balance is set against the cap: 600 of 2400 minutes is 25 %, and the
    // right label shows the cap as 40 h.
    QTest::newRow("allotment 0 with a cap: the cap bar") << qint64(0) << true << u"25 % der Obergrenze"_s
                                                         << u"40 h"_s;
    QTest::newRow("allotment 0 without a cap: no bar") << qint64(0) << false << QString() << QString();
}

// Balance, forecast and debit are the same in each row; just the allotment and the cap change, so
// the choice of bar follows from these two.
void AccountTilesTest::quotaBarOrNone()
{
    QFETCH(qint64, allotment);
    QFETCH(bool, withCap);
    QFETCH(QString, left);
    QFETCH(QString, right);
    AccountTypeDto type = accountType(u"URLAUB"_s, u"Urlaub"_s);
    if (withCap)
        type.capMinutes = 2400;
    AccountBalanceDto b = balanceOf(type, 600);
    // Dated after kToday and negative, this effect supplies the 8 h planned in the quota row.
    b.forecast = {effect({.date = QDate(2025, 4, 1), .minutes = -480})};
    // The allotment booking sets the size of the quota and the absence debit the used part. Both
    // dates lie in the year of kToday and before it.
    const QList<AccountEntryDto> entries{
        entry({.id = 1, .date = QDate(2025, 1, 1), .minutes = allotment, .kind = AccountEntryKind::Allotment}),
        entry({.id = 2, .date = QDate(2025, 2, 1), .minutes = -960, .kind = AccountEntryKind::AbsenceDebit})};
    AccountOverviewCard card({.balance = b, .today = kToday, .quota = quotaFigures(b, entries, kToday)});
    auto *bar = findWidget<AccountBar>(&card, u"account-bar-URLAUB"_s);
    QCOMPARE(bar != nullptr, !left.isEmpty());
    // The checks below read the bar's own labels, so the row without a bar ends here.
    if (!bar)
        return;
    QCOMPARE(labelText(&card, u"account-bar-left-URLAUB"_s), left);
    QCOMPARE(labelText(&card, u"account-bar-right-URLAUB"_s), right);
    QCOMPARE(labelText(&card, u"account-rule-URLAUB"_s).isEmpty(), false);
}

// One account is shown twice, first with an expiry close to today and then with a distant one
// only. Each card may carry one of the two expiry chips, never both.
void AccountTilesTest::soonAndNextExpiryExcludeEachOther()
{
    AccountBalanceDto b = balanceOf(accountType(u"ZA"_s, u"Zeitausgleich"_s), 600);
    // The later credit is put first on purpose: the chip has to show 20 March and its 120 minutes,
    // not simply the first list element.
    b.upcomingExpiries = {credit(90, QDate(2025, 6, 18)), credit(120, QDate(2025, 3, 20))};
    {
        AccountOverviewCard card({.balance = b, .today = kToday});
        auto *soon = findWidget<Pill>(&card, u"account-chip-expiry-ZA"_s);
        QVERIFY(soon);
        QCOMPARE(soon->text(), u"2:00 h verfallen 20.03."_s);
        QVERIFY(!findWidget(&card, u"account-chip-next-ZA"_s));
    }
    // With the near credit gone, 18 June is what remains. The chip changes its wording too: month
    // and year, without an amount.
    b.upcomingExpiries = {credit(90, QDate(2025, 6, 18))};
    AccountOverviewCard card({.balance = b, .today = kToday, .openRequests = 2});
    QVERIFY(!findWidget(&card, u"account-chip-expiry-ZA"_s));
    auto *next = findWidget<Pill>(&card, u"account-chip-next-ZA"_s);
    QVERIFY(next);
    QCOMPARE(next->text(), u"nächster Verfall 06/2025"_s);
    QCOMPARE(findWidget<Pill>(&card, u"account-chip-requests-ZA"_s)->text(), u"2 Anträge offen"_s);
    // Not holiday-like: a balance, no planned line.
    QCOMPARE(labelText(&card, u"account-note-ZA"_s), u"Saldo"_s);
    QVERIFY(!findWidget(&card, u"account-planned-ZA"_s));
    // No difference in brackets here, since the projection equals the balance of 600 minutes. The
    // holiday test below has the opposite case.
    QCOMPARE(labelText(&card, u"account-projection-ZA"_s), u"Prognose 10:00 h"_s);
}

// Follows a type that can be taken as time off through the visible figures and then the text for
// screen readers. Such a card shows a total and a planned line where the ZA card above shows a
// plain balance.
void AccountTilesTest::holidayFiguresAndSpokenLabel()
{
    AccountTypeDto type = accountType(u"NACHT_GUT"_s, u"Nachtgutstunden"_s);
    type.timeOffUsable = true;
    // Balance -30 and projection 90 minutes: the difference of 120 gives the "(+2:00)" behind the
    // projected 1:30 h.
    AccountBalanceDto b = balanceOf(type, -30, 90);
    // The sign is dropped for display: -480 forecast minutes read as 8:00 h planned.
    b.forecast = {effect({.date = QDate(2025, 4, 1), .minutes = -480})};
    AccountOverviewCard card({.balance = b, .today = kToday, .openRequests = 1});
    QCOMPARE(labelText(&card, u"account-balance-NACHT_GUT"_s), u"-0:30 h"_s);
    QCOMPARE(findWidget<QLabel>(&card, u"account-balance-NACHT_GUT"_s)->palette().color(QPalette::WindowText),
             widgetColors().error);
    QCOMPARE(labelText(&card, u"account-note-NACHT_GUT"_s), u"gesamt"_s);
    QCOMPARE(labelText(&card, u"account-planned-NACHT_GUT"_s), u"geplant 8:00 h"_s);
    QCOMPARE(findWidget<QLabel>(&card, u"account-planned-NACHT_GUT"_s)->palette().color(QPalette::WindowText),
             accountColors().plannedText);
    QCOMPARE(labelText(&card, u"account-projection-NACHT_GUT"_s), u"Prognose 1:30 h (+2:00)"_s);
    QCOMPARE(findWidget<Pill>(&card, u"account-chip-requests-NACHT_GUT"_s)->text(), u"1 Antrag offen"_s);
    // The spoken text has fewer details than the card: neither the difference in brackets nor the
    // open request is read out.
    QCOMPARE(card.spokenLabel(), u"Nachtgutstunden, -0:30 h gesamt, geplant 8:00 h, Prognose 1:30 h"_s);
    // The accessible name must be this same string, or a screen reader would announce something
    // other than what spokenLabel() promises.
    QCOMPARE(QAccessible::queryAccessibleInterface(&card)->text(QAccessible::Name), card.spokenLabel());
    // Nothing planned: grey, and the projection equal to the balance is not spoken.
    b.forecast.clear();
    // Both figures now read -30, which is the condition for leaving the projection out of the
    // spoken label.
    b.projectedMinutes = b.balanceMinutes;
    AccountOverviewCard plain({.balance = b, .today = kToday});
    QCOMPARE(labelText(&plain, u"account-planned-NACHT_GUT"_s), u"geplant 0:00 h"_s);
    QVERIFY(findWidget<QLabel>(&plain, u"account-planned-NACHT_GUT"_s)->palette().color(QPalette::WindowText)
            != accountColors().plannedText);
    QCOMPARE(plain.spokenLabel(), u"Nachtgutstunden, -0:30 h gesamt, geplant 0:00 h"_s);
}

// Compares two cards that differ only in the action. Without one the card must not pass for a
// button in any way; with one it must react to mouse, keyboard and assistive technology alike.
void AccountTilesTest::tapTargetOnlyWithAnAction()
{
    const AccountBalanceDto b = balanceOf(accountType(u"ZA"_s, u"Zeitausgleich"_s), 600);
    AccountOverviewCard still({.balance = b, .today = kToday});
    still.resize(400, 160);
    still.show();
    QVERIFY(!still.hasAction());
    QVERIFY(roleOf(&still) != QAccessible::Button);
    QCOMPARE(still.focusPolicy(), Qt::NoFocus);
    // Either form is fine: no action interface at all, or one that offers no actions. The null
    // test has to stand first because the second half calls through the pointer.
    QVERIFY(QAccessible::queryAccessibleInterface(&still)->actionInterface() == nullptr
            || QAccessible::queryAccessibleInterface(&still)->actionInterface()->actionNames().isEmpty());

    // Declared before the card because the action holds a reference to it and must not outlive it.
    int taps = 0;
    AccountOverviewCard tappable({.balance = b, .today = kToday, .action = [&taps] { ++taps; }});
    tappable.resize(400, 160);
    tappable.show();
    QCOMPARE(tappable.objectName(), u"account-card-ZA"_s);
    QCOMPARE(roleOf(&tappable), QAccessible::Button);
    // Three ways to trigger follow, and the counter is compared after each one. It must rise by
    // exactly one, so a way that fires twice is noticed as well as one that does nothing.
    QVERIFY(testing_support::click(&tappable));
    QCOMPARE(taps, 1);
    tappable.setFocus();
    QTest::keyClick(&tappable, Qt::Key_Space);
    QCOMPARE(taps, 2);
    // The way a screen reader presses the card, without any mouse or key event.
    QAccessible::queryAccessibleInterface(&tappable)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    QCOMPARE(taps, 3);
}

// Takes the card's content from accountAttentions() instead of building it by hand, so the rule
// that finds the notice and the widget that shows it are tested as a pair.
void AccountTilesTest::attentionCard()
{
    AccountBalanceDto b = balanceOf(accountType(u"ZA"_s, u"Zeitausgleich"_s), 600);
    b.upcomingExpiries = {credit(120, QDate(2025, 3, 20))};
    const QList<AccountAttention> attentions = accountAttentions({b}, kToday);
    // Guards the first() below, which must not be called on an empty list.
    QCOMPARE(attentions.size(), 1);
    int runs = 0;
    AccountAttentionCard card(attentions.first(), u"Ansehen"_s, [&runs] { ++runs; });
    card.show();
    // The name joins the account code and the kind of notice, so two kinds for one account stay
    // apart.
    QCOMPARE(card.objectName(), u"account-attention-ZA-expiry"_s);
    // The accessible name is the general heading; the concrete message is in the title label.
    QCOMPARE(QAccessible::queryAccessibleInterface(&card)->text(QAccessible::Name), u"Braucht Aufmerksamkeit"_s);
    QCOMPARE(labelText(&card, u"account-attention-title"_s), u"2:00 h Zeitausgleich verfallen am 20.03."_s);
    auto *button = findWidget<QPushButton>(&card, u"account-attention-action-ZA"_s);
    QVERIFY(button);
    // The card adds the arrow itself; callers pass the bare caption.
    QCOMPARE(button->text(), u"Ansehen →"_s);
    button->click();
    QCOMPARE(runs, 1);
}

// The sign of the minutes decides icon colour and amount separately, and 0 is where they part: its
// icon counts as a gain, but the amount has neither a plus sign nor a colour.
void AccountTilesTest::entryColours_data()
{
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<QColor>("icon");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("amountColoured");
    QTest::newRow("0 minutes: green icon, plain amount") << qint64(0) << accountColors().entryGain << u"0:00 h"_s
                                                         << false;
    QTest::newRow("a credit") << qint64(90) << accountColors().entryGain << u"+1:30 h"_s << true;
    QTest::newRow("a debit") << qint64(-480) << widgetColors().error << u"-8:00 h"_s << true;
}

// Passes true for the divider, and entryTitles() passes false, so both settings are covered. For
// the amount only the presence of a colour is checked, as the empty optional stands for the plain
// text colour.
void AccountTilesTest::entryColours()
{
    QFETCH(qint64, minutes);
    QFETCH(QColor, icon);
    QFETCH(QString, amount);
    QFETCH(bool, amountColoured);
    AccountEntryTile tile(entry({.id = 42, .date = QDate(2025, 3, 5), .minutes = minutes}), true);
    QCOMPARE(tile.objectName(), u"account-entry-42"_s);
    QCOMPARE(tile.iconColor(), icon);
    auto *text = findWidget<MinutesText>(&tile, u"account-entry-minutes"_s);
    QVERIFY(text);
    QCOMPARE(text->text(), amount);
    QCOMPARE(text->valueColor().has_value(), amountColoured);
    QVERIFY(findWidget(&tile, u"account-entry-divider"_s));
}

// The kind is stored as an int and cast back in the test. Titles depend on the kind and, for some
// kinds, on the rule name.
void AccountTilesTest::entryTitles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shownComment");  // empty: no comment line
    // The title already names the rule, so the comment is cut down to what it adds: the month-end
    // prefix and the rule in brackets go, "2 × N" stays.
    QTest::newRow("night credit of a rule")
        << int(AccountEntryKind::AutoNightCredit) << u"Wochenende"_s
        << u"Monatsabschluss 2 × N (Regel „Wochenende“)"_s << u"Gutschrift „Wochenende“"_s << u"2 × N"_s;
    QTest::newRow("reversal of a rule") << int(AccountEntryKind::Reversal) << u"Wochenende"_s << QString()
                                        << u"Storno · Regel „Wochenende“"_s << QString();
    // Same kind without a rule: the title falls back to the general name and the comment is shown
    // uncut.
    QTest::newRow("night credit without a rule") << int(AccountEntryKind::AutoNightCredit) << QString()
                                                 << u"Monatsabschluss 2 × N"_s << u"Nachtdienst-Gutschrift"_s
                                                 << u"Monatsabschluss 2 × N"_s;
    // A rule name alone changes nothing; the kind must be one that uses it.
    QTest::newRow("an adjustment with a rule name keeps its label")
        << int(AccountEntryKind::Adjustment) << u"Wochenende"_s << u"Korrigiert"_s << u"Korrektur"_s
        << u"Korrigiert"_s;
    QTest::newRow("unknown kind") << int(AccountEntryKind::Unknown) << QString() << QString() << u"Buchung"_s
                                  << QString();
}

// Expiry date and author are fixed, so the detail line is the same in each row while title and
// comment vary.
void AccountTilesTest::entryTitles()
{
    QFETCH(int, kind);
    QFETCH(QString, rule);
    QFETCH(QString, comment);
    QFETCH(QString, title);
    QFETCH(QString, shownComment);
    // An empty column becomes an absent optional, not an empty string.
    const AccountEntryDto e = entry({.id = 7,
                                     .date = QDate(2025, 3, 5),
                                     .minutes = 60,
                                     .kind = AccountEntryKind(kind),
                                     .comment = comment.isEmpty() ? std::nullopt : std::optional(comment),
                                     .ruleName = rule.isEmpty() ? std::nullopt : std::optional(rule),
                                     .expiresOn = QDate(2025, 12, 31),
                                     .createdBy = u"Maria Berger"_s});
    // The static function and the label built from it must agree, so the title is checked in both
    // places.
    QCOMPARE(AccountEntryTile::titleOf(e), title);
    AccountEntryTile tile(e, false);
    QCOMPARE(labelText(&tile, u"account-entry-title"_s), title);
    // With nothing to show, the label must not exist at all; an empty one would fail here.
    QCOMPARE(findWidget<QLabel>(&tile, u"account-entry-comment"_s) != nullptr, !shownComment.isEmpty());
    if (!shownComment.isEmpty())
        QCOMPARE(labelText(&tile, u"account-entry-comment"_s), shownComment);
    QCOMPARE(labelText(&tile, u"account-entry-detail"_s),
             u"05.03.2025 · verfällt am 31.12.2025 · gebucht von Maria Berger"_s);
    QVERIFY(!findWidget(&tile, u"account-entry-divider"_s));
}

// Known codes have their own icon, any other code gets Savings. The lower-case "urlaub" row keeps
// the comparison from being made case-blind.
void AccountTilesTest::iconsByCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("icon");
    QTest::newRow("holiday") << u"URLAUB"_s << int(Icon::BeachAccess);
    QTest::newRow("overtime") << u"UEBERSTUNDEN"_s << int(Icon::MoreTime);
    QTest::newRow("night credit") << u"NACHT_GUT"_s << int(Icon::DarkMode);
    QTest::newRow("night-work allowance") << u"NSCHG"_s << int(Icon::Bedtime);
    QTest::newRow("care leave") << u"PFLEGEFREI"_s << int(Icon::FamilyRestroom);
    QTest::newRow("old time compensation") << u"UZ_ALT"_s << int(Icon::History);
    QTest::newRow("unknown code: the piggy bank") << u"SONDER"_s << int(Icon::Savings);
    QTest::newRow("codes compare exactly") << u"urlaub"_s << int(Icon::Savings);
}

void AccountTilesTest::iconsByCode()
{
    QFETCH(QString, code);
    QFETCH(int, icon);
    QCOMPARE(int(accountIcon(code)), icon);
}

// Checks wording, outline and colours of the status chips. Requested and planned both draw on the
// info colours; the dashed outline marks what is not yet planned.
void AccountTilesTest::plannedStatusChips()
{
    // The chip is created without a parent, so nothing else would delete it; the unique_ptr takes
    // ownership.
    const auto chip = [](PlannedStatus status) { return std::unique_ptr<Pill>(plannedStatusChip(status)); };
    const auto requested = chip(PlannedStatus::Requested);
    QCOMPARE(requested->text(), u"beantragt"_s);
    QCOMPARE(requested->data().outline, PillOutline::Dashed);
    QCOMPARE(requested->tone().border, accountColors().info.border);
    const auto planned = chip(PlannedStatus::Planned);
    QCOMPARE(planned->text(), u"geplant"_s);
    QCOMPARE(planned->data().outline, PillOutline::Solid);
    QCOMPARE(planned->tone().fill, accountColors().info.fill);
    // Approved and credited share one look, so only their text tells them apart.
    for (const PlannedStatus status : {PlannedStatus::Approved, PlannedStatus::Credited}) {
        const auto done = chip(status);
        QCOMPARE(done->tone().fill, accountColors().done.fill);
        QCOMPARE(done->text(), plannedStatusLabel(status));
    }
    const std::unique_ptr<Pill> warning(accountChip(u"Obergrenze überschritten"_s, AccountChipTone::Warning));
    // Written as literal values, so a change in the colour table shows up here; comparing the
    // table with itself would not notice it.
    QCOMPARE(warning->tone().fill, QColor(0xFFFFF2D9));
    QCOMPARE(accountColors().attentionFill, QColor(0xFFFFF6E5));
}

// Names and descriptions come from the server. QLabel guesses the format by default and would
// render tags in them as markup, so each label on the card must be set to plain text.
void AccountTilesTest::serverTextIsPlain()
{
    AccountTypeDto type = accountType(u"ZA"_s, u"<b>Zeit</b>"_s);
    type.description = u"<i>frei</i>"_s;
    AccountOverviewCard card({.balance = balanceOf(type, 60), .today = kToday});
    for (QLabel *label : card.findChildren<QLabel *>())
        QCOMPARE(label->textFormat(), Qt::PlainText);
    QStringList names;
    // An elided label may show a shortened text, so the full text is read from it to find the name
    // with its tags intact.
    for (QLabel *label : card.findChildren<QLabel *>()) {
        if (auto *elided = dynamic_cast<ElidedTextLabel *>(label))
            names.append(elided->fullText());
    }
    QVERIFY(names.contains(u"<b>Zeit</b>"_s));
    // The cast gives null both for a missing label and for one of another type, so the check below
    // covers both.
    auto *rule = dynamic_cast<ElidedLinesLabel *>(card.findChild<QLabel *>(u"account-rule-ZA"_s));
    QVERIFY(rule);
    QCOMPARE(rule->fullText(), u"<i>frei</i>"_s);
}

VELMORANTHIX_TEST_MAIN(AccountTilesTest)

} // namespace account_tiles_test
#include "account_tiles_test.moc"
