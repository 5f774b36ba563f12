/*
 * Builds the widgets that present swap options directly from data rows, without server or router,
 * and compares what they show with fixed German texts and ARGB fills. The helpers finding() and
 * option() make the input, and shownTexts() reads the result back as the list of label texts.
 * Fonts and theme are installed once in initTestCase(), before the first widget exists, because
 * the expected fills and sizes come from them. Throughout the rows, a findings value without a
 * list means something else than an empty list: the first gives no rule tag, the second a green
 * one.
 */
#include "features/swaps/swap_option_views.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/pill.h"
#include "features/swaps/swap_displays.h"

#include "support/test_main.h"
#include "support/widget_helpers.h"
#include "swap_samples.h"

#include <QLabel>
#include <QTest>

namespace swap_option_views_test {

using namespace Qt::StringLiterals;
using namespace swap_samples;

namespace {

// A real Monday and Wednesday: the expected texts "Mo 03.03.", "Mi 05.03." and "am Mo" derive
// their weekday from these dates, so moving a date means changing the texts too.
const QDate kMon(2025, 3, 3);
const QDate kWed(2025, 3, 5);

// Every text the user reads under root, whole even where a label cuts it.
QStringList shownTexts(const QWidget *root)
{
    // findChildren walks the descendants at any depth, hidden ones included, but not root itself.
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        // An elided label paints a shortened text, so the full string is asked for instead. Unlike
        // a plain label it is added even when empty, so a test that expects no empty text also
        // requires that no elided label is blank.
        if (const auto *elided = dynamic_cast<const ElidedTextLabel *>(label))
            texts << elided->fullText();
        else if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

// Without a title the finding stays untitled, which the note tests use to reach the fallback text.
Finding finding(const QString &rule, Severity severity, const QString &title = {})
{
    Finding f;
    f.ruleId = rule;
    f.severity = severity;
    f.title = title;
    return f;
}

// The default for findings is a present but empty list; pass an empty optional to get an option
// without a list. sameDay is stored as given and not derived from the dates, so callers must pass
// true exactly when both dates are equal.
SwapOptionDto option(QDate mine, QDate theirs, bool sameDay, std::optional<QList<Finding>> findings = QList<Finding>())
{
    SwapOptionDto o;
    // One date when both duties lie on the same day, otherwise mine first and then theirs.
    o.dates = {mine};
    if (theirs != mine)
        o.dates.append(theirs);
    o.myDate = mine;
    o.theirDate = theirs;
    o.sameDay = sameDay;
    o.myShift = typeShift(u"F"_s, 450);
    o.theirShift = typeShift(u"N"_s, 600);
    o.findings = std::move(findings);
    return o;
}

using Findings = std::optional<QList<Finding>>;

} // namespace

class SwapOptionViewsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void ruleTag_data();
    void ruleTag();
    void optionCardNote_data();
    void optionCardNote();
    void optionCardDutiesFollowTheView_data();
    void optionCardDutiesFollowTheView();
    void colleagueRow_data();
    void colleagueRow();
    void dutyTimes_data();
    void dutyTimes();
    void namesArePlainText();
};

void SwapOptionViewsTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    // Static, so the theme outlives this slot whatever installAppTheme keeps of it.
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
}

void SwapOptionViewsTest::ruleTag_data()
{
    QTest::addColumn<Findings>("findings");
    QTest::addColumn<bool>("compact");
    QTest::addColumn<QString>("text");
    // Fills are written as 0xAARRGGBB, so the leading FF means fully opaque.
    QTest::addColumn<QRgb>("fill");
    QTest::addColumn<bool>("check");

    // The info comes first and still loses to the warnings. Of the two equal warnings R07 stands
    // before R09 and has to win, so both the severity and the position are tested.
    const QList<Finding> twoWarnings{finding(u"R12"_s, Severity::Info), finding(u"R07"_s, Severity::Warning),
                                     finding(u"R09"_s, Severity::Warning)};
    // Rising in severity toward the end, so a tag that took the first finding would show R01
    // instead of R03.
    const QList<Finding> violationLast{finding(u"R01"_s, Severity::Warning), finding(u"R02"_s, Severity::Unclear),
                                       finding(u"R03"_s, Severity::Violation)};
    // An empty expected text tells ruleTag() that no tag may be made; fill and check are not read
    // for such rows.
    QTest::newRow("no list, full") << Findings() << false << QString() << QRgb(0) << false;
    QTest::newRow("no list, compact") << Findings() << true << QString() << QRgb(0) << false;
    // The inner QList makes the optional hold a list. Findings() alone would be the row without a
    // list above.
    QTest::newRow("empty, full") << Findings(QList<Finding>()) << false << u"Keine Auffälligkeiten"_s << 0xFFE8F5ECu << true;
    // The compact form shortens the text and drops the check icon but keeps the green fill.
    QTest::newRow("empty, compact") << Findings(QList<Finding>()) << true << u"passt"_s << 0xFFE8F5ECu << false;
    QTest::newRow("equal worst: the first, full") << Findings(twoWarnings) << false << u"Warnung · R07"_s << 0xFFFFF2D9u
                                                  << false;
    QTest::newRow("equal worst: the first, compact") << Findings(twoWarnings) << true << u"Warnung"_s << 0xFFFFF2D9u << false;
    QTest::newRow("violation anywhere wins") << Findings(violationLast) << false << u"Verstoß · R03"_s << 0xFFFDE3E4u
                                             << false;
    QTest::newRow("info is calm") << Findings(QList<Finding>{finding(u"R30"_s, Severity::Info)}) << true << u"Hinweis"_s
                                  << 0xFFEEF1F4u << false;
}

void SwapOptionViewsTest::ruleTag()
{
    QFETCH(Findings, findings);
    QFETCH(bool, compact);
    QFETCH(QString, text);
    QFETCH(QRgb, fill);
    QFETCH(bool, check);

    QWidget host;
    // The host becomes the parent and deletes the tag, so the test must not delete it.
    Pill *tag = swapRuleTag(findings, compact, &host);
    if (text.isEmpty()) {
        // No list from the server: no tag at all.
        QVERIFY(!tag);
        // A null result is not enough: a pill left behind in the host would still be seen by the
        // user.
        QVERIFY(!host.findChild<Pill *>());
        return;
    }
    QVERIFY(tag);
    // A child counts as visible once its parent is shown, so this has to come before isVisible().
    host.show();
    QVERIFY(tag->isVisible());
    QCOMPARE(tag->text(), text);
    QCOMPARE(tag->accessibleName(), text);
    QCOMPARE(tag->tone().fill.rgba(), fill);
    // Compares two booleans, so rows without a check also fail if the check icon appears.
    QCOMPARE(tag->data().icon == Icon::Check, check);
}

void SwapOptionViewsTest::optionCardNote_data()
{
    QTest::addColumn<Findings>("findings");
    QTest::addColumn<bool>("sameDay");
    QTest::addColumn<QString>("note");

    // R05 and R06 are equally severe, so the title of R05, the earlier one, leads. The other
    // findings are counted whatever their severity: 3 findings minus the one named gives "und 2
    // weitere".
    const QList<Finding> three{finding(u"R02"_s, Severity::Warning, u"Wenig Ruhe"_s),
                               finding(u"R05"_s, Severity::Violation, u"Ruhezeit unterschritten"_s),
                               finding(u"R06"_s, Severity::Violation, u"Zu viele Nächte"_s)};
    const QList<Finding> untitled{finding(u"R05"_s, Severity::Violation)};
    QTest::newRow("titled worst of three") << Findings(three) << false << u"Ruhezeit unterschritten · und 2 weitere"_s;
    // A single finding gives its title alone, without a count of others.
    QTest::newRow("one titled finding") << Findings(QList<Finding>{three[0]}) << false << u"Wenig Ruhe"_s;
    // With no title to show, the note falls back to the same-day sentence; on different days, as
    // in the rows below, nothing is left to say and the note is empty.
    QTest::newRow("untitled worst, same day") << Findings(untitled) << true << u"Ihr tauscht nur die Dienste dieses Tages."_s;
    QTest::newRow("no list, same day") << Findings() << true << u"Ihr tauscht nur die Dienste dieses Tages."_s;
    QTest::newRow("untitled worst, other days") << Findings(untitled) << false << QString();
    QTest::newRow("clean, other days") << Findings(QList<Finding>()) << false << QString();
}

void SwapOptionViewsTest::optionCardNote()
{
    QFETCH(Findings, findings);
    QFETCH(bool, sameDay);
    QFETCH(QString, note);

    SwapOptionCard card(option(kMon, sameDay ? kMon : kWed, sameDay, findings), SwapOptionView::Both, u"Bernd Maier"_s, {});
    QCOMPARE(card.note(), note);
    // Checks both directions: a note must appear as a whole label text, and an empty note must not
    // leave a blank elided label behind.
    QCOMPARE(shownTexts(&card).contains(note), !note.isEmpty());
    // The full tag only where the server gave a list.
    const auto *tag = card.findChild<Pill *>(u"swap-rule-tag"_s);
    // A missing pill and a pill without text both count as no tag.
    QCOMPARE(tag != nullptr && !tag->text().isEmpty(), findings.has_value());
}

void SwapOptionViewsTest::optionCardDutiesFollowTheView_data()
{
    QTest::addColumn<int>("view");
    QTest::addColumn<bool>("sameDay");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // The lists are matched by whole, case-sensitive label texts, so "Du gibst" does not count as
    // "du".
    QTest::newRow("both") << int(SwapOptionView::Both) << false << QStringList{u"Du gibst"_s, u"Du bekommst"_s, u"Mo 03.03."_s, u"Mi 05.03."_s}
                          << QStringList{u"du"_s};
    QTest::newRow("give: my day only") << int(SwapOptionView::Give) << false << QStringList{u"Mo 03.03."_s}
                                       << QStringList{u"Mi 05.03."_s, u"Du gibst"_s};
    QTest::newRow("take: their day only") << int(SwapOptionView::Take) << false << QStringList{u"Mi 05.03."_s}
                                          << QStringList{u"Mo 03.03."_s, u"Du bekommst"_s};
    // On a shared day both duties stand under one date, told apart by "du" and the colleague's
    // short name, "Bernd M." from "Bernd Maier".
    QTest::newRow("same day: one line with both") << int(SwapOptionView::Both) << true
                                                  << QStringList{u"Mo 03.03."_s, u"du"_s, u"Bernd M."_s}
                                                  << QStringList{u"Du gibst"_s};
}

void SwapOptionViewsTest::optionCardDutiesFollowTheView()
{
    QFETCH(int, view);
    QFETCH(bool, sameDay);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);

    int taps = 0;
    SwapOptionCard card(option(kMon, sameDay ? kMon : kWed, sameDay), SwapOptionView(view), u"Bernd Maier"_s, [&taps] { ++taps; });
    // The height is taken from the size hint, so the card has its natural size when it is shown
    // and clicked.
    card.resize(420, card.sizeHint().height());
    card.show();
    const QStringList texts = shownTexts(&card);
    for (const QString &text : present)
        QVERIFY2(texts.contains(text), qPrintable(text + u" in "_s + texts.join(u'|')));
    for (const QString &text : absent)
        QVERIFY2(!texts.contains(text), qPrintable(text));
    // A tap anywhere on the card, also on a label, is the card's.
    QVERIFY(testing_support::click(&card));
    // Exactly one call: a tap handled by both a label and the card would count 2.
    QCOMPARE(taps, 1);
    QVERIFY(!card.isCheckable());
}

void SwapOptionViewsTest::colleagueRow_data()
{
    QTest::addColumn<QList<SwapOptionDto>>("options");
    QTest::addColumn<QDate>("myDate");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QRgb>("tagFill");

    const SwapOptionDto other = option(kMon, kWed, false);
    const SwapOptionDto same = option(kMon, kMon, true);
    SwapOptionDto sameWithoutDuty = same;
    // The same-day option again, but with the colleague having no duty on that day.
    sameWithoutDuty.theirShift.reset();

    // An invalid date stands for no chosen day: options are then counted regardless of their day,
    // and no day tag is shown.
    QTest::newRow("no day, one") << QList<SwapOptionDto>{other} << QDate() << 1 << u"Möglichkeit"_s << QString() << QRgb(0);
    QTest::newRow("no day, same-day ones count too") << QList<SwapOptionDto>{other, same, same} << QDate() << 3
                                                     << u"Möglichkeiten"_s << QString() << QRgb(0);
    // With a chosen day, options on another day take precedence: of the two options only the
    // other-day one counts, giving 1 and the singular unit.
    QTest::newRow("my day, one other day") << QList<SwapOptionDto>{same, other} << kMon << 1 << u"passender Tag"_s
                                           << u"am Mo frei"_s << 0xFFE8F5ECu;
    QTest::newRow("my day, two other days") << QList<SwapOptionDto>{other, other, same} << kMon << 2 << u"passende Tage"_s
                                            << u"am Mo frei"_s << 0xFFE8F5ECu;
    // With no option on another day, the same-day ones are counted instead, and the tag turns grey
    // and loses "frei".
    QTest::newRow("my day, only same day") << QList<SwapOptionDto>{same, same} << kMon << 2 << u"am selben Tag"_s
                                           << u"am Mo"_s << 0xFFEEF1F4u;
    // Both options still count, but the tag is gone although the first option has a duty to show.
    QTest::newRow("my day, last same day without duty") << QList<SwapOptionDto>{same, sameWithoutDuty} << kMon << 2
                                                        << u"am selben Tag"_s << QString() << QRgb(0);
}

void SwapOptionViewsTest::colleagueRow()
{
    QFETCH(QList<SwapOptionDto>, options);
    QFETCH(QDate, myDate);
    QFETCH(int, count);
    QFETCH(QString, unit);
    QFETCH(QString, tag);
    QFETCH(QRgb, tagFill);

    SwapColleagueRow row(u"Bernd Maier"_s, u"DGKP"_s, options, {}, myDate);
    QCOMPARE(row.count(), count);
    QCOMPARE(row.unit(), unit);
    const QStringList texts = shownTexts(&row);
    QVERIFY(texts.contains(QString::number(count)));
    QVERIFY(texts.contains(unit));
    QVERIFY(texts.contains(u"DGKP"_s));
    if (tag.isEmpty()) {
        // No tag means a null pointer, not a tag with empty text, so the later checks would have
        // nothing to read.
        QVERIFY(!row.dayTag());
        return;
    }
    QVERIFY(row.dayTag());
    QCOMPARE(row.dayTag()->text(), tag);
    QCOMPARE(row.dayTag()->fill().rgba(), tagFill);
    // The grey same-day tag carries the colleague's duty of that day.
    QCOMPARE(row.dayTag()->findChildren<QWidget *>().size() > 1, tag == u"am Mo");
}

void SwapOptionViewsTest::dutyTimes_data()
{
    QTest::addColumn<std::optional<SwapShiftDto>>("duty");
    QTest::addColumn<bool>("showTimes");
    QTest::addColumn<QString>("times");
    QTest::addColumn<bool>("empty");

    // The times agree with the length: 07:00 plus 450 minutes is 14:30.
    QTest::newRow("typed duty with times") << std::optional<SwapShiftDto>(typeShift(u"F"_s, 450)) << true << u"07:00–14:30"_s
                                           << false;
    QTest::newRow("typed duty, times off") << std::optional<SwapShiftDto>(typeShift(u"F"_s, 450)) << false << QString()
                                           << false;
    // 09:00 to 13:00 is 240 minutes. The chip already carries these times, so the line must not
    // repeat them.
    QTest::newRow("own time: its chip shows them")
        << std::optional<SwapShiftDto>(ownTime(LocalTime(9, 0), LocalTime(13, 0), 240)) << true << QString() << false;
    QTest::newRow("no duty: leer") << std::optional<SwapShiftDto>() << true << QString() << true;
}

void SwapOptionViewsTest::dutyTimes()
{
    QFETCH(std::optional<SwapShiftDto>, duty);
    QFETCH(bool, showTimes);
    QFETCH(QString, times);
    QFETCH(bool, empty);

    SwapDutyLine line(kMon, duty, std::nullopt, 15, showTimes);
    QCOMPARE(line.timesText(), times);
    QCOMPARE(shownTexts(&line).contains(times), !times.isEmpty());
    const auto *chip = line.findChild<SwapShiftChip *>();
    QVERIFY(chip);
    // Also fails when a real duty is announced as "leer".
    QCOMPARE(chip->accessibleName() == u"leer", empty);

    // The side card follows the same rule; it always shows times where there are any.
    SwapSideCard side(u"Du bekommst"_s, kMon, duty, u"von Bernd M."_s, true);
    // showTimes does not reach the side card, so the row with times off still expects them here.
    // One literal is enough because the typed rows share the same duty.
    QCOMPARE(side.timesText(), duty && !duty->custom ? u"07:00–14:30"_s : QString());
}

void SwapOptionViewsTest::namesArePlainText()
{
    // QLabel detects markup by default and would render this name in bold; plain text has to be
    // set on the labels explicitly.
    const QString name = u"<b>Bernd</b> Maier"_s;
    SwapColleagueRow row(name, u"<i>DGKP</i>"_s, {option(kMon, kWed, false)}, {});
    SwapNoOptionRow none(name, u"<a href=x>krank</a>"_s);
    // The casts give the list one element type, as the two rows are different classes.
    for (const QWidget *root : {static_cast<const QWidget *>(&row), static_cast<const QWidget *>(&none)}) {
        for (const QLabel *label : root->findChildren<QLabel *>()) {
            if (!label->text().isEmpty())
                QCOMPARE(label->textFormat(), Qt::PlainText);
        }
    }
    QVERIFY(shownTexts(&none).contains(u"<a href=x>krank</a>"_s));

    // Placeholders in a name are its own characters, not the count's.
    SwapColleagueRow percent(u"Anna %2 %3"_s, u"DGKP"_s, {option(kMon, kWed, false)}, {});
    // QString::arg() replaces the lowest-numbered marker it finds, so filling in the name first
    // and the count afterwards would overwrite the %2 inside the name.
    QCOMPARE(percent.accessibleName(), u"Anna %2 %3, 1 Möglichkeit"_s);
}

VELMORANTHIX_TEST_MAIN(SwapOptionViewsTest)

} // namespace swap_option_views_test
#include "swap_option_views_test.moc"
