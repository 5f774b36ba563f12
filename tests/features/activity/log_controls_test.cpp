/*
 * Checks what the activity log shows for a plan change, a date and an open request, by comparing
 * text, laid-out parts, colours and accessible names instead of pixels. Two builders make a change
 * and its time-off details with fixed dates, and each row then alters what its case needs. Summary
 * lines are flattened by describe() into a small notation, so one string comparison covers chips,
 * order and text style at once. Most tests are table driven: a _data slot fills the columns and
 * the slot of the same name fetches them. Only the button test shows a window, because it sends
 * real key and mouse events.
 */
#include "features/activity/widgets/log_change_card.h"
#include "features/activity/widgets/log_open_requests.h"
#include "features/activity/widgets/log_widgets.h"

#include "core/theme/design_tokens.h"

#include <QAccessible>
#include <QSignalSpy>
#include "log_fixtures.h"

#include "support/test_main.h"

#include <QTest>

namespace log_controls_test {

using namespace Qt::StringLiterals;
using namespace log_fixtures;

namespace {

// The fixed day is Wednesday, 5 March 2025, and expected texts such as "Mi 05.03." depend on it.
// Status, station, swap, time off and minutes keep their defaults, so a row that needs them sets
// them on the returned copy.
PlanChange change(PlanChangeKind kind, std::optional<PlanCellValue> before, std::optional<PlanCellValue> after)
{
    PlanChange c;
    c.id = u"1"_s;
    c.date = QDate(2025, 3, 5);
    c.kind = kind;
    c.before = std::move(before);
    c.after = std::move(after);
    c.at = QDateTime(QDate(2025, 3, 3), QTime(13, 5), Qt::UTC);
    c.user = ActivityPerson{12, u"Maria Berger"_s};
    return c;
}

// An empty from or to stands for a missing bound. The days are taken as given and not worked out
// from the dates, so a caller has to pass a matching number, such as 3 for 3 to 5 March. Kind,
// vacation flag and account label stay at their defaults.
PlanChangeTimeOff timeOff(std::optional<QDate> from, std::optional<QDate> to, qint64 days)
{
    PlanChangeTimeOff t;
    t.from = from;
    t.to = to;
    t.days = days;
    return t;
}

// Marks the style with a pair of characters, so a wrong style fails the same text comparison as a
// wrong word. Normal text leaves the switch and is returned bare.
QString spanText(const LogLineSpan &span)
{
    switch (span.style) {
    case LogSpanStyle::Struck:
        return u'~' + span.text + u'~';
    case LogSpanStyle::Muted:
        return u'{' + span.text + u'}';
    case LogSpanStyle::Normal:
        break;
    }
    return span.text;
}

// "[~F~]" is a struck chip F, "~x~" struck text, "{x}" muted text; items joined by " | ".
QString describe(const QList<LogLineItem> &items)
{
    QStringList out;
    for (const LogLineItem &item : items) {
        // A chip takes the whole item: its spans are not looked at, so the two kinds of item
        // cannot mix in the result.
        if (item.chip) {
            const QString text = item.chip->text();
            out << u'[' + (item.chip->struck ? u'~' + text + u'~' : text) + u']';
            continue;
        }
        // The spans of one item are joined without a separator. That is why a blank belonging to a
        // span shows up inside its marks, as in "{ statt frei}", while " | " appears only between
        // items.
        QString run;
        for (const LogLineSpan &span : item.spans)
            run += spanText(span);
        out << run;
    }
    // An empty list gives an empty string, which is what the released plan row expects.
    return out.join(u" | "_s);
}

} // namespace

// Qt Test runs the private slots in the order they are declared and calls a slot ending in _data
// before the test it belongs to, so both names have to change together.
class LogControlsTest final : public QObject {
    Q_OBJECT

private slots:
    void summaryLine_data();
    void summaryLine();
    void lineWrapsLikeWords();
    void cardLabelsAndParts_data();
    void cardLabelsAndParts();
    void cardIsOneButton();
    void weekendTilesAreRed_data();
    void weekendTilesAreRed();
    void openRequestRows_data();
    void openRequestRows();
};

void LogControlsTest::summaryLine_data()
{
    QTest::addColumn<PlanChange>("change");
    QTest::addColumn<QString>("expected");
    using K = PlanChangeKind;
    // Used wherever a row needs a duty with both a code and times. It shows as the chip F followed
    // by 07:00–15:00.
    const PlanCellValue early = shift("F", t(7), t(15));

    // With no swap details at all, the line says the swap is on the same day. Neither duty was
    // given times here, so no times item follows the chips.
    QTest::newRow("swap on the same day") << change(K::Swapped, shift("F"), shift("N"))
                                          << u"[F] | {⇄} | [N] | {am selben Tag}"_s;
    // The swap details are optional and have to be created before the other date can be set. 7
    // March 2025 is a Friday, hence "Fr 07.03.".
    PlanChange otherDay = change(K::Swapped, shift("F"), shift("N"));
    otherDay.swap = PlanChangeSwap{};
    otherDay.swap->otherDate = QDate(2025, 3, 7);
    QTest::newRow("swap with another day") << otherDay << u"[F] | {⇄} | [N] | {Gegentag Fr 07.03.}"_s;
    // The muted ending belongs to the times item, so there is no " | " in front of it. The duty
    // runs past midnight, and its end is printed as it is, without a mark for the next day.
    QTest::newRow("entered over a free day") << change(K::Entered, std::nullopt, shift("N", t(19), t(7)))
                                             << u"[N] | 19:00–07:00{ statt frei}"_s;
    QTest::newRow("deleted") << change(K::Deleted, early, std::nullopt) << u"[~F~] | ~07:00–15:00~{ jetzt frei}"_s;
    // Without time-off details the whole day counts as free, so the old duty is struck in chip and
    // times alike.
    QTest::newRow("time off, one day") << change(K::TimeOff, early, std::nullopt)
                                       << u"[~F~] | ~07:00–15:00~{ ganzer Tag frei}"_s;
    // Leaving early keeps the duty, so nothing is struck and the new end of 13:00 is only added in
    // the muted ending.
    PlanChange earlyEnd = change(K::TimeOff, early, std::nullopt);
    earlyEnd.timeOff = timeOff(QDate(2025, 3, 5), std::nullopt, 1);
    earlyEnd.timeOff->kind = TimeOffKind::EarlyEnd;
    earlyEnd.timeOff->newEnd = LocalTime(13, 0);
    QTest::newRow("early end") << earlyEnd << u"[F] | 07:00–15:00{ früher gehen ab 13:00}"_s;
    // Over several days the range takes the place of the duty's times. The month is written once,
    // at the end: 3 to 5 March becomes "Mo 03.–Mi 05.03.".
    PlanChange days = change(K::TimeOff, early, std::nullopt);
    days.timeOff = timeOff(QDate(2025, 3, 3), QDate(2025, 3, 5), 3);
    QTest::newRow("time off, three days") << days << u"[~F~] | {Mo 03.–Mi 05.03. · 3 Tage}"_s;
    // Own time has no code, so the chip itself carries the new times and only the old ones follow,
    // struck.
    QTest::newRow("own time extended") << change(K::Extended, ownTime(t(7), t(13)), ownTime(t(7), t(15)))
                                       << u"[07:00–15:00] | ~07:00–13:00~"_s;
    // With the same code on both sides, only the end that differs is struck and followed by its
    // new value. The start of 07:00 is equal and appears once.
    QTest::newRow("duty extended") << change(K::Extended, shift("F", t(7), t(13)), shift("F", t(7), t(15)))
                                   << u"[F] | 07:00–~13:00~ 15:00"_s;
    QTest::newRow("duty moved") << change(K::Changed, shift("F", t(7), t(15)), shift("F", t(9), t(17)))
                                << u"[F] | ~07:00~ 09:00–~15:00~ 17:00"_s;
    // A different code makes it another duty, so both sides are written out in full around the
    // arrow instead of being compared time by time.
    QTest::newRow("changed to another code") << change(K::Changed, early, shift("S", t(11), t(19)))
                                             << u"[~F~] | ~07:00–15:00~ | {→} | [S] | 11:00–19:00"_s;
    // A rejected change altered nothing, so the line keeps the old duty unstruck and leaves out
    // the requested N. The counterpart is shown with a shortened surname.
    PlanChange rejectedSwap = change(K::Swapped, early, shift("N"));
    rejectedSwap.status = PlanChangeStatus::Rejected;
    rejectedSwap.swap = PlanChangeSwap{};
    rejectedSwap.swap->counterpart = ActivityPerson{20, u"Jonas Maier"_s};
    QTest::newRow("rejected swap") << rejectedSwap << u"[F] | 07:00–15:00 | {mit Jonas M.}"_s;
    PlanChange rejectedVacation = change(K::Vacation, early, shift("U"));
    rejectedVacation.status = PlanChangeStatus::Rejected;
    rejectedVacation.timeOff = timeOff(QDate(2025, 3, 3), QDate(2025, 3, 7), 5);
    QTest::newRow("rejected vacation") << rejectedVacation << u"[F] | 07:00–15:00 | {Mo 03.–Fr 07.03. · 5 Tage}"_s;
    // With neither from nor to, the line falls back to the date of the change itself, 5 March.
    PlanChange vacation = change(K::Vacation, early, shift("U"));
    vacation.timeOff = timeOff(std::nullopt, std::nullopt, 1);
    QTest::newRow("vacation from the change's day") << vacation << u"[U] | Mi 05.03."_s;
    // Here the duty given back is the after value, so F is shown and the U that went away does not
    // appear.
    QTest::newRow("revoked") << change(K::TimeOffRevoked, shift("U"), early)
                             << u"[F] | 07:00–15:00{ wieder wie vorher}"_s;
    // Written for a bug: the release read "frei → frei" with the first one struck.
    QTest::newRow("plan released: no cell values") << change(K::PlanReleased, std::nullopt, std::nullopt) << QString();
}

void LogControlsTest::summaryLine()
{
    QFETCH(PlanChange, change);
    QFETCH(QString, expected);
    QCOMPARE(describe(logChangeLineItems(change)), expected);
}

// Lays out the same items once with ample room and once at half their natural width, then compares
// the two results. Half the natural width cannot hold them on one row, so the second layout has to
// wrap.
void LogControlsTest::lineWrapsLikeWords()
{
    PlanChange rejectedVacation = change(PlanChangeKind::Vacation, shift("F", t(7), t(15)), shift("U"));
    rejectedVacation.status = PlanChangeStatus::Rejected;
    rejectedVacation.timeOff = timeOff(QDate(2025, 3, 3), QDate(2025, 3, 7), 5);
    const QList<LogLineItem> items = logChangeLineItems(rejectedVacation);
    const LogLineLayout wide = LogLineLayout::of(items, 13, 2000);
    const qreal natural = LogLineLayout::naturalWidth(items, 13);
    const LogLineLayout narrow = LogLineLayout::of(items, 13, natural / 2);
    // On one row when there is room; more rows, none overfull, when there is not.
    QVERIFY(narrow.size.height() > wide.size.height());
    // Wrapping may move pieces but must not drop, merge or split them, so the count is the same at
    // both widths.
    QCOMPARE(wide.pieces.size(), narrow.pieces.size());
    // The half pixel allows for rounding in the text widths. value(0) gives an empty fragment for
    // a piece without any, so building the failure message cannot read past the end.
    for (const LogLineLayout::Piece &piece : narrow.pieces)
        QVERIFY2(piece.rect.right() <= natural / 2 + 0.5, qPrintable(spanText(piece.fragments.value(0))));
    // Each piece either starts on a lower row or begins at or after the right edge of the one
    // before it. Together this proves reading order and that neighbours do not overlap.
    for (qsizetype i = 1; i < narrow.pieces.size(); ++i) {
        const QRectF &a = narrow.pieces.at(i - 1).rect;
        const QRectF &b = narrow.pieces.at(i).rect;
        QVERIFY(b.top() > a.top() || b.left() >= a.right());
    }
    // The widget answers the same height for the same width.
    LogChangeLine line(rejectedVacation, 13);
    // The widget works in whole pixels: its width drops the fraction and its height is rounded up.
    // The fraction lost must not change where the line wraps, or the two heights would differ.
    QCOMPARE(line.heightForWidth(int(natural / 2)), int(std::ceil(narrow.size.height())));
}

void LogControlsTest::cardLabelsAndParts_data()
{
    QTest::addColumn<PlanChange>("change");
    QTest::addColumn<bool>("showPerson");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("personShown");
    QTest::addColumn<bool>("tagShown");
    using K = PlanChangeKind;
    PlanChange release = change(K::PlanReleased, std::nullopt, std::nullopt);
    release.afterRelease = true;
    // The minutes are set by hand, as the builder does not derive them. They match the duty
    // growing from 13:00 to 15:00 and appear as "+2:00 h" in the label.
    PlanChange late = change(K::Extended, shift("F", t(7), t(13)), shift("F", t(7), t(15)));
    late.deltaMinutes = 120;
    late.afterRelease = true;
    QTest::newRow("release: no pill, three parts")
        << release << true << u"Maria Berger, Mi 05.03., Plan freigegeben"_s << true << true;
    QTest::newRow("after release in the station view")
        << late << true << u"Maria Berger, Mi 05.03., Verlängert, +2:00 h"_s << true << true;
    // The same change as in the row before, still marked as after release. Only showPerson
    // differs, which shows that the tag depends on the view as well as on the change.
    QTest::newRow("own list: neither person nor tag") << late << false << u"Mi 05.03., Verlängert, +2:00 h"_s << false
                                                      << false;
}

void LogControlsTest::cardLabelsAndParts()
{
    QFETCH(PlanChange, change);
    QFETCH(bool, showPerson);
    QFETCH(QString, label);
    QFETCH(bool, personShown);
    QFETCH(bool, tagShown);
    LogChangeCard card(change, {.showPerson = showPerson});
    QCOMPARE(card.accessibleName(), label);
    // The layout holds an optional for each part, so whether a part is shown can be read without
    // painting. The pill is compared with logPill() and therefore needs no column of its own.
    const LogChangeCardData::Layout layout = card.data().layout(420);
    QCOMPARE(layout.person.has_value(), personShown);
    QCOMPARE(layout.afterRelease.has_value(), tagShown);
    QCOMPARE(layout.pill.has_value(), logPill(change).has_value());
    QVERIFY(!layout.station); // no station named
}

// The card has to act as a single button for keyboard, mouse and assistive technology, even with
// person and station shown inside it.
void LogControlsTest::cardIsOneButton()
{
    PlanChange c = change(PlanChangeKind::Deleted, shift("F", t(7), t(15)), std::nullopt);
    c.station = ActivityStation{7, u"Chirurgie <b>2</b>"_s};
    QWidget window;
    auto *card = new LogChangeCard(c, {.showPerson = true, .showStation = true}, &window);
    // No layout manages the card, so its height for this width has to be set by hand. Without it
    // the mouse click could miss the card.
    card->resize(420, card->heightForWidth(420));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(card);
    QVERIFY(face);
    QCOMPARE(face->role(), QAccessible::Button);
    QCOMPARE(face->childCount(), 0);
    QVERIFY(card->data().layout(420).station);
    QSignalSpy clicked(card, &QAbstractButton::clicked);
    card->setFocus();
    QTest::keyClick(card, Qt::Key_Return);
    // The click may come later than the key event, so this keeps the event loop running until it
    // is counted. The signal spy is not cleared, so the mouse click below brings the total to 2.
    QTRY_COMPARE(clicked.count(), 1);
    QTest::mouseClick(card, Qt::LeftButton);
    QCOMPARE(clicked.count(), 2);
}

// 7 to 10 March 2025 run from Friday to Monday, so both edges of the weekend are covered.
void LogControlsTest::weekendTilesAreRed_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("weekday");
    QTest::addColumn<bool>("red");
    QTest::newRow("Friday") << QDate(2025, 3, 7) << u"FR"_s << false;
    QTest::newRow("Saturday") << QDate(2025, 3, 8) << u"SA"_s << true;
    QTest::newRow("Sunday") << QDate(2025, 3, 9) << u"SO"_s << true;
    QTest::newRow("Monday") << QDate(2025, 3, 10) << u"MO"_s << false;
}

void LogControlsTest::weekendTilesAreRed()
{
    QFETCH(QDate, date);
    QFETCH(QString, weekday);
    QFETCH(bool, red);
    const LogDateTileData tile{date};
    const LogColors &colors = DesignTokens::of().log();
    QCOMPARE(tile.weekdayText(), weekday);
    // The day has no leading zero: 7 March gives "7", unlike the "07.03." of the summary lines.
    QCOMPARE(tile.dayText(), QString::number(date.day()));
    QCOMPARE(tile.weekdayColor(), red ? colors.dateTileWeekend : colors.dateTileWeekday);
}

void LogControlsTest::openRequestRows_data()
{
    QTest::addColumn<PlanOpenRequest>("request");
    QTest::addColumn<Icon>("icon");
    QTest::addColumn<PlanChangeKind>("colourOf");
    QTest::addColumn<LogTone>("tone");
    QTest::addColumn<QString>("label");
    PlanOpenRequest swap;
    swap.type = PlanOpenRequestType::Swap;
    swap.status = PlanOpenRequestStatus::AwaitingMyAnswer;
    swap.date = QDate(2025, 3, 5);
    PlanOpenRequest vacation;
    vacation.type = PlanOpenRequestType::TimeOff;
    vacation.status = PlanOpenRequestStatus::AwaitingLead;
    vacation.date = QDate(2025, 3, 5);
    vacation.timeOff = timeOff(QDate(2025, 3, 3), QDate(2025, 3, 4), 2);
    vacation.timeOff->vacation = true;
    vacation.timeOff->accountLabel = u"Urlaub"_s;
    // Starts as a copy of the vacation, so date and range carry over and only flag, account label
    // and status differ. The icon and colour then show the effect of the vacation flag.
    PlanOpenRequest other = vacation;
    other.timeOff->vacation = false;
    other.timeOff->accountLabel = u"ZA"_s;
    other.status = PlanOpenRequestStatus::Open;
    // Type and status are left at their defaults on purpose, to cover the fallback icon, colour
    // and wording.
    PlanOpenRequest unknown;
    unknown.date = QDate(2025, 3, 5);
    QTest::newRow("swap") << swap << Icon::SwapHoriz << PlanChangeKind::Swapped << LogTone::Shortened
                          << u"Tausch, Mi 05.03., Deine Antwort"_s;
    // When there is a range, the label shows it instead of the request's own date: 3 to 4 March,
    // although the date is the 5th. Both ends carry the month here.
    QTest::newRow("vacation") << vacation << Icon::WbSunny << PlanChangeKind::Vacation << LogTone::Neutral
                              << u"Urlaub beantragt, Mo 03.03.–Di 04.03. · 2 Tage, Wartet auf Leitung"_s;
    QTest::newRow("time off") << other << Icon::Nightlight << PlanChangeKind::TimeOff << LogTone::Neutral
                              << u"ZA beantragt, Mo 03.03.–Di 04.03. · 2 Tage, Offen"_s;
    QTest::newRow("unknown") << unknown << Icon::Help << PlanChangeKind::Unknown << LogTone::Neutral
                             << u"Anfrage, Mi 05.03., Offen"_s;
}

void LogControlsTest::openRequestRows()
{
    QFETCH(PlanOpenRequest, request);
    QFETCH(Icon, icon);
    QFETCH(PlanChangeKind, colourOf);
    QFETCH(LogTone, tone);
    QFETCH(QString, label);
    QList<PlanOpenRequest> opened;
    // Passing the same request twice gives two rows, so equal requests are not merged. The
    // callback collects what a click passes on, and the last row is the one checked.
    LogOpenRequests card({request, request}, [&opened](const PlanOpenRequest &r) { opened << r; });
    QCOMPARE(card.rows().size(), 2);
    LogOpenRequestRow *row = card.rows().constLast();
    QCOMPARE(row->data().icon(), icon);
    QCOMPARE(row->data().iconColor(), logKindColor(colourOf));
    const LogToneColors colors = logToneColors(tone);
    const PillTone painted = row->data().statusPill().tone;
    QCOMPARE(painted.fill, colors.fill);
    QCOMPARE(painted.text, colors.text);
    QCOMPARE(painted.border, colors.border);
    QCOMPARE(row->accessibleName(), label);
    row->click();
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.constFirst(), request);
}

VELMORANTHIX_TEST_MAIN(LogControlsTest)

} // namespace log_controls_test
#include "log_controls_test.moc"
