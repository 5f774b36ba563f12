/*
 * Builds the swap widgets directly from sample items and inspects the finished widget tree, with
 * no server involved. Parts are found by object name, and the dates or ids inside those names say
 * which day or finding a part belongs to, so renaming a key in a widget breaks these checks. Fonts
 * and theme are installed once, before the first test. Layout matters in one test, which shows a
 * host window and resizes it; the others read a widget that is never shown.
 */
#include "features/swaps/swap_displays.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/pill.h"

#include "support/test_main.h"
#include "support/widget_helpers.h"
#include "swap_samples.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QTest>

#include <memory>

namespace swap_displays_test {

using namespace Qt::StringLiterals;
using namespace swap_samples;

namespace {

const QDate kMon(2025, 3, 3);
const QDate kTue(2025, 3, 4);

// Searches the whole subtree below the root, not just direct children. Labels without text are
// skipped so that they add no empty strings.
QStringList labelTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts << label->text();
    }
    return texts;
}

Finding finding(const char *rule, Severity severity, std::optional<qint64> user, std::optional<QDate> date)
{
    Finding f;
    f.ruleId = QString::fromLatin1(rule);
    f.severity = severity;
    f.userId = user;
    f.date = date;
    // The title carries markup so that findingsAreSortedAndKeyed can check that the tags stay
    // literal text.
    f.title = u"Ruhezeit <b>kurz</b>"_s;
    return f;
}

} // namespace

class SwapDisplaysTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void statusPill_data();
    void statusPill();
    void shiftChipForms();
    void exchangeMarker_data();
    void exchangeMarker();
    void exchangeForOthersShowsBothParties();
    void afterTableHighlightsChangedCells();
    void findingsAreSortedAndKeyed();
    void personTileHoursLine_data();
    void personTileHoursLine();
    void peopleSwitchAtTheBreakpoint();
    void quoteIsPlainAndQuoted();
};

void SwapDisplaysTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    // static keeps the theme alive after this slot has returned, while the tests run.
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
}

void SwapDisplaysTest::statusPill_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<QRgb>>("fill");
    QTest::addColumn<QRgb>("ring");
    QTest::addColumn<QRgb>("ink");
    QTest::addColumn<bool>("bold");
    // An empty fill stands for a pill that is merely outlined, and an empty label for the status's
    // default text. Outlined pills take the accent colour for the ring and the text colour for the
    // ink, and are not bold.
    QTest::newRow("outlined") << int(SwapStatus::Pending) << false << QString() << u"Offen"_s << std::optional<QRgb>()
                              << QRgb(0xFF1E7FE6) << QRgb(0xFF0E4A86) << false;
    // The two filled rows differ in kind: applied uses its dark text colour 1B6A3C for fill and
    // ring with white ink, while awaiting approval gets a pale fill and keeps its accent ring and
    // dark ink.
    QTest::newRow("filled") << int(SwapStatus::Applied) << true << QString() << u"Bestätigt"_s
                            << std::optional<QRgb>(0xFF1B6A3C) << QRgb(0xFF1B6A3C) << QRgb(0xFFFFFFFF) << true;
    QTest::newRow("filled, awaiting approval") << int(SwapStatus::AwaitingApproval) << true << QString() << u"In Prüfung"_s
                                               << std::optional<QRgb>(0xFFFFF2D9) << QRgb(0xFFF0A020) << QRgb(0xFF7A4D00)
                                               << true;
    QTest::newRow("own label") << int(SwapStatus::Rejected) << false << u"Abgelehnt von Leitung"_s
                               << u"Abgelehnt von Leitung"_s << std::optional<QRgb>() << QRgb(0xFFE8343A)
                               << QRgb(0xFF9B1C1F) << false;
}

void SwapDisplaysTest::statusPill()
{
    QFETCH(int, status);
    QFETCH(bool, filled);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(std::optional<QRgb>, fill);
    QFETCH(QRgb, ring);
    QFETCH(QRgb, ink);
    QFETCH(bool, bold);
    // No parent is passed, so the unique_ptr has to delete the pill.
    const std::unique_ptr<Pill> pill(
        swapStatusPill(SwapStatus(status), label.isEmpty() ? std::nullopt : std::optional<QString>(label), filled));
    QCOMPARE(pill->text(), text);
    QCOMPARE(pill->accessibleName(), u"Status: "_s + text);
    // An invalid QColor still reports opaque black from rgba(). Validity is asked first, or "no
    // fill" would look like a black fill.
    QCOMPARE(pill->tone().fill.isValid() ? std::optional<QRgb>(pill->tone().fill.rgba()) : std::nullopt, fill);
    QCOMPARE(pill->tone().border.rgba(), ring);
    QCOMPARE(pill->tone().text.rgba(), ink);
    QCOMPARE(pill->data().effectiveMetrics().weight == QFont::Bold, bold);
}

void SwapDisplaysTest::shiftChipForms()
{
    const SwapShiftChip empty(std::nullopt, ShiftChipSize::Regular);
    QCOMPARE(empty.accessibleName(), u"leer"_s);
    QVERIFY(empty.findChild<QWidget *>(u"swap-empty-chip"_s));

    const SwapShiftChip own(ownTime(std::nullopt, std::nullopt), ShiftChipSize::Regular);
    auto *custom = own.findChild<CustomTimeChip *>(u"swap-custom-time"_s);
    QVERIFY(custom);
    QVERIFY(custom->data().isMissingTime());
    QCOMPARE(custom->data().tooltip, u"Eigene Zeit"_s);
    QCOMPARE(custom->data().layout, CustomTimeLayout::Inline);

    const SwapShiftChip free(typeShift(u"X"_s, 0, ShiftCategory::Free), ShiftChipSize::Small);
    auto *chip = free.findChild<ShiftChip *>();
    QVERIFY(chip);
    QVERIFY(chip->data().free);
    QCOMPARE(chip->data().code, u"X"_s);
    // The tooltip is built from the name and times of the sample shift, not from its code, which
    // is why X still reads Frühdienst.
    QCOMPARE(chip->data().tooltip, u"Frühdienst 07:00–14:30"_s);
}

void SwapDisplaysTest::exchangeMarker_data()
{
    QTest::addColumn<bool>("applied");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("awaiting");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // The flags overlap on purpose. This row sets all three and the next one two, which fixes the
    // precedence: applied, refused, awaiting, then open.
    QTest::newRow("applied wins") << true << true << true << u"swap-done-check"_s << u"getauscht"_s;
    QTest::newRow("refused") << false << true << true << u"swap-rejected-x"_s << u"abgelehnt"_s;
    QTest::newRow("awaiting the lead") << false << false << true << u"swap-review-clock"_s
                                       << u"wartet auf die Stationsleitung"_s;
    QTest::newRow("open") << false << false << false << u"swap-exchange-arrows"_s << u"tauscht mit"_s;
}

void SwapDisplaysTest::exchangeMarker()
{
    QFETCH(bool, applied);
    QFETCH(bool, refused);
    QFETCH(bool, awaiting);
    QFETCH(QString, key);
    QFETCH(QString, text);
    // A handover seen by its target: nothing to give, the colleague's day to get.
    const QList<SwapItemDto> items{item(kMon, typeShift(u"F"_s, 450), std::nullopt)};
    // The constructor takes awaiting before refused, the reverse of the column order. The two
    // booleans ahead of them say which party is looking, here the target, so the wording addresses
    // the viewer directly.
    const SwapExchange exchange(items, u"Bernd Maier"_s, u"Anna Huber"_s, false, true, applied, awaiting, refused);
    auto *marker = exchange.findChild<QWidget *>(key);
    QVERIFY(marker);
    QCOMPARE(marker->accessibleName(), text);
    auto *gives = exchange.findChild<QWidget *>(u"swap-gives"_s);
    auto *gets = exchange.findChild<QWidget *>(u"swap-gets"_s);
    QVERIFY(gives && gets);
    QVERIFY(labelTexts(gives).contains(u"DU GIBST AB"_s));
    QVERIFY(labelTexts(gives).contains(u"Kein Dienst"_s));
    QVERIFY(gets->findChild<QWidget *>(u"swap-gets-2025-03-03"_s));
    // Monday's F of 450 minutes is what the target receives, hence 7:30 h on this side.
    QVERIFY(labelTexts(gets).contains(u"7:30 h"_s));
    QVERIFY(!exchange.findChild<QWidget *>(u"swap-summary"_s));
}

void SwapDisplaysTest::exchangeForOthersShowsBothParties()
{
    const QList<SwapItemDto> items{item(kMon, typeShift(u"F"_s, 450), typeShift(u"S"_s, 450)),
                                   item(kTue, typeShift(u"X"_s, 0, ShiftCategory::Free), typeShift(u"N"_s, 600))};
    // With both viewer flags false nobody involved is looking, so the sides are keyed by requester
    // and target, and the summary line appears that exchangeMarker expects to be absent.
    const SwapExchange exchange(items, u"Bernd Maier"_s, u"Anna Huber"_s, false, false, false, false, false);
    QVERIFY(exchange.findChild<QWidget *>(u"swap-requester-gives-2025-03-03"_s));
    // The free day X is no duty to give, so Tuesday has no entry on the requester's side.
    QVERIFY(!exchange.findChild<QWidget *>(u"swap-requester-gives-2025-03-04"_s));
    QVERIFY(exchange.findChild<QWidget *>(u"swap-target-gives-2025-03-04"_s));
    auto *summary = exchange.findChild<QWidget *>(u"swap-summary"_s);
    QVERIFY(summary);
    // The target gives 450 + 600 = 1050 minutes, which is 17:30 h. "1 : 1" is no count of days: it
    // stays although one day stands against two.
    QCOMPARE(summary->accessibleName(), u"1 : 1 getauscht · Bernd M. 7:30 h, Anna H. 17:30 h"_s);
    QVERIFY(!exchange.findChild<QWidget *>(u"swap-gives"_s));
}

void SwapDisplaysTest::afterTableHighlightsChangedCells()
{
    // After the swap each cell holds the other person's shift of that day. Monday changes for
    // both, F against nothing; Tuesday for neither, as the codes match; on Wednesday the target's
    // absence moves to the requester, although an absence does not count as something given.
    const QList<SwapItemDto> items{
        item(kMon, typeShift(u"F"_s, 450), std::nullopt),                     // handover
        item(kTue, typeShift(u"F"_s, 450), typeShift(u"F"_s, 450)),           // equal codes
        item(QDate(2025, 3, 5), std::nullopt, typeShift(u"U"_s, 0, ShiftCategory::Absence)),  // takeover of an absence
    };
    const SwapAfterTable table(items, u"Bernd Maier"_s, u"Anna Huber"_s);
    QCOMPARE(table.objectName(), u"swap-after-table"_s);
    // A cell that is not found reads as unchanged, so the lambda does not dereference null.
    const auto changed = [&](const QString &key) {
        const QWidget *cell = table.findChild<QWidget *>(key);
        return cell ? cell->property("changed").toBool() : false;
    };
    QVERIFY(changed(u"swap-after-requester-2025-03-03"_s));
    QVERIFY(changed(u"swap-after-target-2025-03-03"_s));
    QVERIFY(!changed(u"swap-after-requester-2025-03-04"_s));
    QVERIFY(!changed(u"swap-after-target-2025-03-04"_s));
    // The absence still shows in the requester's row after the swap.
    QVERIFY(table.findChild<QWidget *>(u"swap-after-requester-2025-03-05"_s)->findChild<ShiftChip *>());
    // The requester handed over F and received nothing, so the cell shows a dash.
    QVERIFY(labelTexts(table.findChild<QWidget *>(u"swap-after-requester-2025-03-03"_s)).contains(u"–"_s));
    const QStringList texts = labelTexts(&table);
    QVERIFY(texts.contains(u"Nach dem Tausch im Plan"_s));
    QVERIFY(texts.contains(u"Mo 03.03."_s));
}

void SwapDisplaysTest::findingsAreSortedAndKeyed()
{
    // Info, violation, warning: no finding is in its final place yet, so an unsorted view cannot
    // pass.
    const QList<Finding> findings{finding("R01", Severity::Info, kMe, QDate(2025, 3, 3)),
                                  finding("R02", Severity::Violation, std::nullopt, QDate(2025, 3, 4)),
                                  finding("R03", Severity::Warning, kColleague, std::nullopt)};
    const SwapFindings view(findings, {{kMe, u"Anna Huber"_s}});
    QStringList keys;
    // Direct children come in the order the view holds them, so the collected names show the
    // sorting; nested widgets would blur it.
    for (QWidget *child : view.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->objectName().startsWith(u"swap-finding-"_s))
            keys << child->objectName();
    }
    // A key joins rule, user id, date and the index after sorting, with null for a missing user or
    // date. R01 is passed first and ends with index 2, behind the violation and the warning.
    QCOMPARE(keys, QStringList({u"swap-finding-R02-null-2025-03-04-0"_s, u"swap-finding-R03-101-null-1"_s,
                                u"swap-finding-R01-100-2025-03-03-2"_s}));
    QStringList texts = labelTexts(&view);
    QVERIFY(texts.contains(u"Ruhezeit <b>kurz</b>"_s));
    QVERIFY(texts.contains(u"Regeln sperren nicht – die Stationsleitung sieht die Markierung."_s));
    // The note that rules do not block a swap has to appear even without a single finding.
    const SwapFindings none({}, {});
    QVERIFY(labelTexts(&none).contains(u"Regeln sperren nicht – die Stationsleitung sieht die Markierung."_s));
}

void SwapDisplaysTest::personTileHoursLine_data()
{
    QTest::addColumn<qint64>("delta");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRgb>("ink");
    // Surplus and deficit share one ink; an even balance falls back to the secondary text colour.
    QTest::newRow("more") << qint64(90) << u"+1:30 h"_s << QRgb(0xFF7A4D00);
    QTest::newRow("less") << qint64(-45) << u"-0:45 h"_s << QRgb(0xFF7A4D00);
    QTest::newRow("even") << qint64(0) << u"±0:00 h"_s << DesignTokens::of().textSecondary().rgba();
}

void SwapDisplaysTest::personTileHoursLine()
{
    QFETCH(qint64, delta);
    QFETCH(QString, text);
    QFETCH(QRgb, ink);
    const SwapPersonTile tile(u"Anna Huber"_s, {{kMon, typeShift(u"F"_s, 450)}}, {}, u"swap-target-gives"_s, delta);
    auto *hours = tile.findChild<QLabel *>(u"swap-target-gives-hours"_s);
    QVERIFY(hours);
    QCOMPARE(hours->text(), text);
    QCOMPARE(hours->property("ink").value<QColor>().rgba(), ink);
    QVERIFY(tile.findChild<QWidget *>(u"swap-target-gives-2025-03-03"_s));
    QVERIFY(labelTexts(&tile).contains(u"nichts"_s));
    // Leaving the delta out differs from passing 0: zero shows "±0:00 h", no delta shows no hours
    // label.
    const SwapPersonTile plain(u"Anna Huber"_s, {}, {}, u"swap-x"_s);
    QVERIFY(!plain.findChild<QLabel *>(u"swap-x-hours"_s));
}

void SwapDisplaysTest::peopleSwitchAtTheBreakpoint()
{
    QWidget host;
    auto *layout = new QVBoxLayout(&host);
    // Without margins the people widget is exactly as wide as the host, so the resizes below set
    // its width directly.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *people = new SwapPeople(new SwapPersonTile(u"Bernd Maier"_s, {}, {}, u"a"_s),
                                  new SwapPersonTile(u"Anna Huber"_s, {}, {}, u"b"_s), 520);
    layout->addWidget(people);
    // 520 is still side by side and 519 is not, which pins the breakpoint as inclusive. The new
    // width is awaited before the arrangement is read, because a resize reaches the child through
    // the layout and may come later.
    host.resize(520, 400);
    host.show();
    QVERIFY(testing_support::waitUntil([&] { return people->width() == 520; }));
    QVERIFY(people->sideBySide());
    host.resize(519, 400);
    QVERIFY(testing_support::waitUntil([&] { return people->width() == 519; }));
    QVERIFY(!people->sideBySide());
    host.resize(700, 400);
    QVERIFY(testing_support::waitUntil([&] { return people->sideBySide(); }));
}

void SwapDisplaysTest::quoteIsPlainAndQuoted()
{
    // QLabel guesses the format by default and would render the <i> tags as rich text. Plain text
    // keeps a comment as it was typed, set between German quotation marks.
    const SwapQuote quote(u"Danke <i>dir</i>"_s, u"Kommentar"_s);
    auto *text = quote.findChild<QLabel *>(u"swap-quote-text"_s);
    QCOMPARE(text->text(), u"„Danke <i>dir</i>“"_s);
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QVERIFY(labelTexts(&quote).contains(u"Kommentar"_s));
}

VELMORANTHIX_TEST_MAIN(SwapDisplaysTest)

} // namespace swap_displays_test
#include "swap_displays_test.moc"
