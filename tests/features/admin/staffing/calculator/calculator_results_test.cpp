// The calculator's result cards and legal basis on sample states: the signs
// and greys of the calculation lines, the mix bar's segments, the target and
// actual table with its marks and fallbacks, the per-day card's adoption,
// the legal card folded, sparse and full, and the copy of an address that
// opens nothing.

#include "features/admin/staffing/calculator/calculator_legal.h"
#include "features/admin/staffing/calculator/calculator_results.h"
#include "features/admin/staffing/calculator/staffing_calculator_screen.h"

#include "core/format/formatters.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/snack_bar.h"

#include "support/samples/calculator_samples.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace calculator_results_test {

using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

QString labelText(QWidget *root, const QString &key)
{
    auto *label = findWidget<QLabel>(root, key);
    return label ? label->text() : u"<none>"_s;
}

// A missing label counts as not muted, so an expected false would also hold if the label were
// gone. Pair this with a labelText() check of the same key, as calculationLines does.
bool muted(QWidget *root, const QString &key)
{
    auto *label = findWidget<QLabel>(root, key);
    return label && label->palette().color(QPalette::WindowText) == DesignTokens::of(label).textDisabled();
}

// Searches all descendants of the row, at any depth, for a label whose name starts with the
// prefix. The row must not be null, so callers verify it first.
bool hasCheckMark(QWidget *row)
{
    for (QLabel *label : row->findChildren<QLabel *>()) {
        if (label->objectName().startsWith(u"calc-check-"_s))
            return true;
    }
    return false;
}

// Records every address something tries to open.
class UrlCatcher final : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // setUrlHandler() is given this slot's name as the string "open", so renaming it or changing
    // its QUrl parameter breaks the call without a compile error.
    void open(const QUrl &url) { opened.append(url); }
};

}  // namespace

// Qt Test runs each private slot as a test, feeds it from the slot of the same name ending in
// _data, and calls init() and cleanup() around every data row. Each row thus builds its cards in a
// fresh window.
class CalculatorResultsTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void percentTexts_data();
    void percentTexts();
    void calculationLines_data();
    void calculationLines();
    void mixBarSegments_data();
    void mixBarSegments();
    void targetActualTable_data();
    void targetActualTable();
    void checksGiveMarksNoticesAndTheUncounted();
    void perDayOffersAdoptionOnlyWithAnAction();
    void legalHeaderAndReference_data();
    void legalHeaderAndReference();
    void sparseLegalCardShowsTitleCitationAndVersion();
    void fullLegalCardFoldsAndUnfolds();
    void copyingAnAddressOpensNothing();

private:
    // In a column of the window, so that a card grows with its new content.
    template <typename Card>
    Card *place(Card *card)
    {
        // A second card joins the first one's column: a window takes one layout.
        auto *column = qobject_cast<QVBoxLayout *>(m_window->layout());
        // On a new window layout() is null, the cast gives null too, and the column is created
        // once. Later calls in the same test find it and reuse it.
        if (!column) {
            column = new QVBoxLayout(m_window.get());
            // The stretch stays last and takes the spare height, so the cards are not pulled apart
            // to fill the window.
            column->addStretch(1);
        }
        // The index count() - 1 is the stretch's own position, so a card lands just above it: the
        // first at 0, the second at 1. Inserting also makes the card a child of the window, which
        // from then on owns it; that is why the tests create cards with a bare new.
        column->insertWidget(column->count() - 1, card);
        // The window must be shown for isVisible() to be true of anything inside it, as the
        // updating mark's check needs.
        m_window->show();
        return card;
    }

    // Owns the window and, through Qt's parent chain, each card placed in it. Card pointers held
    // by a test are valid only until cleanup().
    std::unique_ptr<QWidget> m_window;
};

void CalculatorResultsTest::init()
{
    m_window = std::make_unique<QWidget>();
    m_window->resize(640, 1400);
}

void CalculatorResultsTest::cleanup()
{
    // Deletes the cards together with the window, so no state of one row reaches the next.
    m_window.reset();
}

void CalculatorResultsTest::percentTexts_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 30.0 << u"30 %"_s;
    QTest::newRow("one place") << 12.5 << u"12,5 %"_s;
    // Shows the limit of two decimals; 33.3333 gives 33,33 whether the formatter rounds or
    // truncates, so this row does not tell the two apart. The other rows show that trailing zeros
    // are dropped: 30.0 reads 30 and 12.5 reads 12,5.
    QTest::newRow("cut to two") << 33.3333 << u"33,33 %"_s;
    QTest::newRow("zero") << 0.0 << u"0 %"_s;
}

void CalculatorResultsTest::percentTexts()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(_percent(value), text);
}

void CalculatorResultsTest::calculationLines_data()
{
    QTest::addColumn<double>("reductionPercent");
    QTest::addColumn<double>("reductionFte");
    QTest::addColumn<double>("additionalFte");
    QTest::addColumn<QString>("reduction");
    QTest::addColumn<bool>("reductionMuted");
    QTest::addColumn<QString>("additional");
    QTest::addColumn<bool>("additionalMuted");

    // Zero carries no sign on either line, and both are grey.
    QTest::newRow("nothing off, nothing added")
        << 0.0 << 0.0 << 0.0 << u"0,00 VZÄ"_s << true << u"0,00 VZÄ"_s << true;
    // The reduction is a positive number in the result and gets its minus only when shown: 1.5
    // becomes −1,50, while 0.5 added becomes +0,50.
    QTest::newRow("a reduction of 1.5")
        << 7.5 << 1.5 << 0.5 << u"\u22121,50 VZÄ"_s << false << u"+0,50 VZÄ"_s << false;
}

void CalculatorResultsTest::calculationLines()
{
    QFETCH(double, reductionPercent);
    QFETCH(double, reductionFte);
    QFETCH(double, additionalFte);
    QFETCH(QString, reduction);
    QFETCH(bool, reductionMuted);
    QFETCH(QString, additional);
    QFETCH(bool, additionalMuted);

    // Only three fields of the sample change per row; everything else on the card keeps the
    // sample's values.
    StaffingCalculatorDto state = sampleCalculatorState();
    state.result.reductionPercent = reductionPercent;
    state.result.reductionFte = reductionFte;
    state.result.additionalFte = additionalFte;
    auto *card = place(new RequiredStaffCard);
    card->setState(state, 38.5);

    // The card shows the totals it is given and does not add them up: 18,95 is expected in both
    // rows, although 18.45 + 0.50 fits only the second one.
    QCOMPARE(labelText(card, u"calc-required-fte"_s), u"18,95 VZÄ"_s);
    QCOMPARE(labelText(card, u"calc-weekly-hours"_s), u"758:00 h pro Woche · Vollzeit 38,5 h · 35 Bewohner"_s);
    QCOMPARE(labelText(card, u"calc-min-fte"_s), u"18,45 VZÄ"_s);
    QCOMPARE(labelText(card, u"calc-reduction-fte"_s), reduction);
    QCOMPARE(muted(card, u"calc-reduction-fte"_s), reductionMuted);
    QCOMPARE(labelText(card, u"calc-additional-fte-result"_s), additional);
    QCOMPARE(muted(card, u"calc-additional-fte-result"_s), additionalMuted);
    // The line's own minus is U+2212 as well.
    QVERIFY(findByText(card, u"\u2212 Unterschreitung § 4 Abs. 2 ("_s + _percent(reductionPercent) + u")"_s));

    // The progress mark and the stale notice come and go without a new state.
    QVERIFY(!findWidget(card, u"calc-updating"_s)->isVisible());
    card->setUpdating(true);
    QVERIFY(findWidget(card, u"calc-updating"_s)->isVisible());
    QVERIFY(!findWidget(card, u"calc-stale"_s));
    card->setStale(u"Ergebnis veraltet"_s);
    QVERIFY(findWidget(card, u"calc-stale"_s));
    card->setStale(std::nullopt);
    // Waits for the notice to go, so the card may remove it in a later turn of the event loop.
    QVERIFY(waitForWidgetGone(card, u"calc-stale"_s));
}

void CalculatorResultsTest::mixBarSegments_data()
{
    QTest::addColumn<double>("dgkp");
    QTest::addColumn<double>("care");
    QTest::addColumn<double>("support");
    QTest::addColumn<QList<qint64>>("weights");

    // The expected weights are the values in thousandths. A zero gets no segment, so three zeros
    // leave an empty list.
    QTest::newRow("all zero: one grey area") << 0.0 << 0.0 << 0.0 << QList<qint64>{};
    QTest::newRow("no support: two segments") << 5.69 << 9.47 << 0.0 << QList<qint64>{5690, 9470};
    // The negative middle value is skipped, neither clamped to a segment nor allowed to shift the
    // others: 2.0 and 1.0 remain as 2000 and 1000.
    QTest::newRow("negative left out") << 2.0 << -1.0 << 1.0 << QList<qint64>{2000, 1000};
    // 0.0001 times 1000 is 0.1, which would vanish as an integer; a positive value keeps at least
    // weight 1 so that its segment survives.
    QTest::newRow("tiny value weighs 1") << 0.0001 << 1.0 << 1.0 << QList<qint64>{1, 1000, 1000};
    // 5e9 times 1000 is 5e12, which is held at 2^30 = 1073741824. The zero for support again gives
    // no segment.
    QTest::newRow("huge value bounded") << 5e9 << 1.0 << 0.0 << QList<qint64>{qint64(1) << 30, 1000};
}

void CalculatorResultsTest::mixBarSegments()
{
    QFETCH(double, dgkp);
    QFETCH(double, care);
    QFETCH(double, support);
    QFETCH(QList<qint64>, weights);

    StaffingCalculatorDto state = sampleCalculatorState();
    state.result.dgkpMinFte = dgkp;
    state.result.careMinFte = care;
    state.result.supportMaxFte = support;
    auto *card = place(new StaffMixCard);
    // The 30 and 20 are the shares quoted in the texts checked below, the minimum first and the
    // maximum second.
    card->setState(state, 30, 20);
    auto *bar = findWidget<StaffMixBar>(card, u"calc-mix-bar"_s);
    QVERIFY(bar);
    QList<qint64> shown;
    for (const StaffMixSegment &segment : bar->segments())
        shown << segment.weight;
    // Comparing whole lists checks the number and order of the segments as well as their weights.
    QCOMPARE(shown, weights);
    // The label shows the value itself, not the bar's weight, so the row with 5e9 expects the full
    // figure here although its segment is capped.
    QCOMPARE(labelText(card, u"calc-dgkp-min"_s), u"mind. "_s + formatFte(dgkp));
    QVERIFY(findByText(card, u"mindestens 30 % · § 6 Abs. 1"_s));
    QVERIFY(findByText(card, u"höchstens 20 % · § 6 Abs. 2 · z. B. Heimhilfe"_s));
}

void CalculatorResultsTest::targetActualTable_data()
{
    QTest::addColumn<StaffingCalculatorDto>("state");
    QTest::addColumn<QString>("key");       // a label's key, or empty to look for the text
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("unmarked");  // a row without status mark, or empty

    const StaffingCalculatorDto sample = sampleCalculatorState();
    QTest::newRow("groups by id") << sample << u"calc-actual-DGKP-target"_s << u"mind. 5,69"_s << u"calc-actual-CARE"_s;
    QTest::newRow("support target") << sample << u"calc-actual-SUPPORT-target"_s << u"höchst. 3,79"_s
                                    << u"calc-actual-SUPPORT"_s;

    // The appended group has an id without a target of its own. Its row still appears, with an
    // empty target label and no status mark.
    StaffingCalculatorDto unknown = sample;
    unknown.actual.groups.append({u"TRAINEE"_s, u"Auszubildende"_s, {}, 2, 1.5, 60});
    QTest::newRow("unknown group: no target") << unknown << u"calc-actual-TRAINEE-target"_s << QString()
                                              << u"calc-actual-TRAINEE"_s;
    QTest::newRow("two members") << unknown << QString() << u"2 Personen · 60:00 h/Woche"_s << QString();
    QTest::newRow("one member") << sample << QString() << u"1 Person · 100:00 h/Woche"_s << QString();

    // In the sample, the check at index 1 is the one behind the nursing row. This row and the next
    // depend on that order, so reordering the sample's checks breaks them.
    StaffingCalculatorDto checked = sample;
    checked.checks[1].target = 14;
    QTest::newRow("nursing target from the check") << checked << u"calc-actual-nursing-target"_s << u"mind. 14,00"_s
                                                   << QString();
    // Without the check the target falls back to 15,16 from the rest of the state, and the row
    // loses its mark, since there is no outcome to show.
    StaffingCalculatorDto unchecked = sample;
    unchecked.checks.removeAt(1);
    QTest::newRow("nursing target without the check") << unchecked << u"calc-actual-nursing-target"_s
                                                      << u"mind. 15,16"_s << u"calc-actual-nursing"_s;

    QTest::newRow("dgkp share") << sample << u"calc-dgkp-share-actual"_s
                                << u"DGKP-Anteil: 27,4 % des Bedarfs (Soll mind. 30 %)"_s << QString();
    // A missing actual share replaces the whole sentence, so no target share is quoted, even
    // though the fallback of 30 % would be available.
    StaffingCalculatorDto noShare = sample;
    noShare.actual.dgkpSharePercent.reset();
    noShare.input.dgkpMinShare.reset();
    QTest::newRow("no dgkp share") << noShare << u"calc-dgkp-share-actual"_s
                                   << u"DGKP-Anteil: – (kein Bedarf berechnet)"_s << QString();
    // With both shares absent from the input, the card still has to quote figures, and it falls
    // back to 30 % and 20 %. One row checks each of them.
    StaffingCalculatorDto noInputShares = sample;
    noInputShares.input.dgkpMinShare.reset();
    noInputShares.input.supportMaxShare.reset();
    QTest::newRow("input without shares quotes 30 %") << noInputShares << u"calc-dgkp-share-actual"_s
                                                      << u"DGKP-Anteil: 27,4 % des Bedarfs (Soll mind. 30 %)"_s
                                                      << QString();
    QTest::newRow("input without shares quotes 20 %") << noInputShares << QString()
                                                      << u"Betreuung/Hilfe deckt höchstens 20 % des Bedarfs"_s
                                                      << QString();
    QTest::newRow("total") << sample << u"calc-actual-total-actual"_s << u"15,50"_s << QString();
}

void CalculatorResultsTest::targetActualTable()
{
    QFETCH(StaffingCalculatorDto, state);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, unmarked);

    auto *card = place(new TargetActualCard);
    card->setState(state, {});
    // An empty key means the row names only a text, which may be anywhere on the card.
    if (key.isEmpty())
        QVERIFY2(findByText(card, text), qPrintable(text));
    else
        QCOMPARE(labelText(card, key), text);
    if (!unmarked.isEmpty()) {
        QWidget *row = findWidget(card, unmarked);
        QVERIFY(row);
        QVERIFY(!hasCheckMark(row));
    }
}

void CalculatorResultsTest::checksGiveMarksNoticesAndTheUncounted()
{
    StaffingCalculatorDto state = sampleCalculatorState();
    // This entry has no id, and its widget is expected under the name ending in NONE. The sample
    // itself brings the PRAKT entry.
    state.actual.unmapped.append({std::nullopt, u"Ohne Qualifikation"_s, 1, 0.5, 20, u"Bitte Qualifikation eintragen."_s});
    auto *card = place(new TargetActualCard);
    // Takes the sample's first hint, which the check for TEAM_INCOMPLETE below expects, so the
    // sample must list at least that one and list it first.
    const CalculatorHintDto general = state.hints.first();
    card->setState(state, {general});

    // The mark's name joins the check's code and its outcome, so finding it proves both at once.
    auto *failed = findWidget<QLabel>(card, u"calc-check-DGKP_MIN-failed"_s);
    QVERIFY(failed);
    QCOMPARE(toolTipAsRead(failed->toolTip()), u"DGKP-Minimum um 0,49 VZÄ unterschritten."_s);
    QVERIFY(findWidget(card, u"calc-check-SUPPORT_MAX-ok"_s));
    QVERIFY(findWidget(card, u"calc-check-TOTAL-failed"_s));
    // Only the failed checks warn, in the server's order.
    QVERIFY(findWidget(card, u"calc-check-message-DGKP_MIN"_s));
    QVERIFY(findWidget(card, u"calc-check-message-TOTAL"_s));
    QVERIFY(!findWidget(card, u"calc-check-message-SUPPORT_MAX"_s));
    QVERIFY(findWidget(card, u"calc-unmapped-PRAKT"_s));
    QVERIFY(findWidget(card, u"calc-unmapped-NONE"_s));
    QVERIFY(findByText(card, u"Praktikum · 2 Personen · 1,00 VZÄ (40:00 h/Woche)"_s));
    QVERIFY(findByText(card, u"Ohne Qualifikation · 1 Person · 0,50 VZÄ (20:00 h/Woche)"_s));
    QVERIFY(findWidget(card, u"calc-hint-TEAM_INCOMPLETE"_s));

    // Server texts stay plain text.
    state.actual.groups[0].label = u"<b>DGKP</b>"_s;
    // The second setState() on the same card must replace the old group label with the new one.
    card->setState(state, {});
    auto *label = findByText<QLabel>(card, u"<b>DGKP</b>"_s);
    QVERIFY(label);
    // text() returns the raw string even when a QLabel renders it as rich text, so finding the
    // text is not enough. The format check is what proves the tags are not interpreted.
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

void CalculatorResultsTest::perDayOffersAdoptionOnlyWithAnAction()
{
    const StaffingCalculatorDto state = sampleCalculatorState();
    auto *card = place(new PerDayCard);
    card->setResult(state.result, {});
    // The per-day figures fit the sample's 758 hours a week: 758 / 7 is about 108.29 h, or 108:17.
    // Divided by shifts of 8 h that is 13.5, and by 12 h it is 9.0.
    QCOMPARE(labelText(card, u"calc-per-day-hours"_s), u"≈ 108:17 h"_s);
    QCOMPARE(labelText(card, u"calc-per-day-8h"_s), u"≈ 13,5"_s);
    QCOMPARE(labelText(card, u"calc-per-day-12h"_s), u"≈ 9,0"_s);
    QCOMPARE(labelText(card, u"calc-per-day-note"_s), state.result.perDayNote);
    // An empty callback means that there is no button at all, not a disabled one.
    QVERIFY(!findWidget(card, u"calc-adopt"_s));

    int adopted = 0;
    // The same card gets the result again, now with an action, so the button has to appear on an
    // update and not only on first display.
    card->setResult(state.result, [&adopted] { ++adopted; });
    auto *adopt = waitForWidget<QPushButton>(card, u"calc-adopt"_s);
    QVERIFY(adopt);
    QVERIFY(click(adopt));
    QCOMPARE(adopted, 1);
}

void CalculatorResultsTest::legalHeaderAndReference_data()
{
    QTest::addColumn<QString>("shortTitle");
    QTest::addColumn<QString>("header");
    QTest::newRow("server's short title") << u"NÖ PHG-VO"_s << u"NÖ PHG-VO § 4 · LGBl. Nr. 33/2023"_s;
    QTest::newRow("PBR") << u"PBR"_s << u"PBR § 4 · LGBl. Nr. 33/2023"_s;
    // An empty short title falls back to WWPG-DVO. The header, the reference line and the heading
    // of the required staff card must all agree on that.
    QTest::newRow("empty: WWPG-DVO") << QString() << u"WWPG-DVO § 4 · LGBl. Nr. 33/2023"_s;
}

void CalculatorResultsTest::legalHeaderAndReference()
{
    QFETCH(QString, shortTitle);
    QFETCH(QString, header);
    LegalBasisDto legal = sampleLegalBasis();
    legal.shortTitle = shortTitle;
    auto *card = place(new CalculatorLegalCard);
    // The card is folded here, so the header line has to be readable without the details.
    card->setLegal(legal, false, {});
    QCOMPARE(labelText(card, u"calc-legal-version"_s), header);
    QCOMPARE(calculatorLegalReference(legal), u"Rechtsgrundlage: "_s + header);
    QVERIFY(!findWidget(card, u"calc-legal-details"_s));

    // Written for a bug: the result's heading named one regulation whatever the server's basis.
    StaffingCalculatorDto state = sampleCalculatorState();
    state.legal = legal;
    // This second card joins the same column below the legal card. Each lookup starts from its own
    // card, so the two cannot be confused.
    auto *required = place(new RequiredStaffCard);
    required->setState(state, 38.5);
    QCOMPARE(labelText(required, u"calc-required-heading"_s),
             u"Personalbedarf nach § 4 "_s + (shortTitle.isEmpty() ? u"WWPG-DVO"_s : shortTitle));
}

void CalculatorResultsTest::sparseLegalCardShowsTitleCitationAndVersion()
{
    // Only three fields are set and the rest keep their defaults, which stands for a server that
    // knows little about the regulation.
    LegalBasisDto legal;
    legal.title = u"Verordnung"_s;
    legal.citation = u"LGBl. Nr. 1/2020"_s;
    legal.version = u"Stammfassung"_s;
    auto *card = place(new CalculatorLegalCard);
    card->setLegal(legal, true, {});
    QVERIFY(findWidget(card, u"calc-legal-details"_s));
    QCOMPARE(labelText(card, u"calc-legal-title"_s), u"Verordnung"_s);
    QCOMPARE(labelText(card, u"calc-legal-citation"_s), u"LGBl. Nr. 1/2020"_s);
    QCOMPARE(labelText(card, u"calc-legal-fact-version"_s), u"Stammfassung"_s);
    // An absent value must leave no widget behind, not even an empty one. For the address that
    // includes its copy button.
    for (const QString &absent : {u"calc-legal-in-force"_s, u"calc-legal-checked"_s, u"calc-legal-interpretation"_s,
                                  u"calc-legal-eli"_s, u"calc-legal-consolidated"_s, u"calc-copy-eli"_s})
        QVERIFY2(!findWidget(card, absent), qPrintable(absent));
    QVERIFY(!findByText(card, u"Inhalt (Zusammenfassung)"_s));
}

void CalculatorResultsTest::fullLegalCardFoldsAndUnfolds()
{
    const LegalBasisDto legal = sampleLegalBasis();
    auto *card = place(new CalculatorLegalCard);
    // The card does not keep the fold state itself: the caller holds it and passes it in with each
    // setLegal().
    bool open = false;
    std::function<void()> toggle;
    // The callback hands itself back to the card, so it has to be a named std::function declared
    // beforehand and captured by reference. It and the other captured locals live only as long as
    // this function, so the card must not be clicked after it returns.
    toggle = [&] {
        open = !open;
        card->setLegal(legal, open, toggle);
    };
    card->setLegal(legal, open, toggle);
    QVERIFY(!findWidget(card, u"calc-legal-details"_s));
    QVERIFY(waitForWidget(card, u"calc-legal"_s));
    QVERIFY(clickNamed(card, u"calc-legal"_s));
    QVERIFY(waitForWidget(card, u"calc-legal-details"_s));
    QCOMPARE(labelText(card, u"calc-legal-in-force"_s), u"01.07.2023"_s);
    QCOMPARE(labelText(card, u"calc-legal-checked"_s), u"15.01.2026"_s);
    QVERIFY(findByText(card, u"Inhalt (Zusammenfassung)"_s));
    QVERIFY(findByText(card, u"§ 4 Abs. 2"_s));
    QVERIFY(findWidget(card, u"calc-legal-interpretation"_s));
    QCOMPARE(labelText(card, u"calc-legal-eli"_s), *legal.eli);
    QCOMPARE(labelText(card, u"calc-legal-consolidated"_s), *legal.consolidatedUrl);
    // The header is looked up afresh before the second click, because the toggle has called
    // setLegal() in between.
    QVERIFY(waitForWidget(card, u"calc-legal"_s));
    QVERIFY(clickNamed(card, u"calc-legal"_s));
    QVERIFY(waitForWidgetGone(card, u"calc-legal-details"_s));
}

void CalculatorResultsTest::copyingAnAddressOpensNothing()
{
    // Must be declared before the scope guard: locals are destroyed in reverse order, so the
    // handlers are removed while the catcher still exists.
    UrlCatcher catcher;
    // URL handlers apply to the whole process. While these are set, an http or https address
    // opened through QDesktopServices reaches the catcher and no browser starts.
    QDesktopServices::setUrlHandler(u"https"_s, &catcher, "open");
    QDesktopServices::setUrlHandler(u"http"_s, &catcher, "open");
    // Runs on every exit, including the early return of a failed QVERIFY, so later tests never
    // meet a handler that points to a destroyed catcher.
    const auto unset = qScopeGuard([] {
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QDesktopServices::unsetUrlHandler(u"http"_s);
    });
    const LegalBasisDto legal = sampleLegalBasis();
    auto *card = place(new CalculatorLegalCard);
    card->setLegal(legal, true, {});

    auto *address = waitForWidget<QLabel>(card, u"calc-legal-eli"_s);
    QVERIFY(address);
    QCOMPARE(address->textFormat(), Qt::PlainText);
    QVERIFY(!address->openExternalLinks());
    QVERIFY(address->textInteractionFlags().testFlag(Qt::TextSelectableByMouse));
    QVERIFY(!address->textInteractionFlags().testFlag(Qt::LinksAccessibleByMouse));
    // Clicks near the left edge at half height, where the text of a left-aligned label starts,
    // because a click beside the text would prove nothing.
    QTest::mouseClick(address, Qt::LeftButton, {}, QPoint(5, address->height() / 2));

    auto *copy = waitForWidget<QToolButton>(card, u"calc-copy-consolidated"_s);
    QVERIFY(copy);
    QCOMPARE(toolTipAsRead(copy->toolTip()), u"Link kopieren"_s);
    QVERIFY(click(copy));
    QCOMPARE(QGuiApplication::clipboard()->text(), *legal.consolidatedUrl);
    // The message may appear only after the click has been handled, so it is waited for before its
    // text is read; current() is null until then.
    QVERIFY(waitUntil([&] { return SnackBar::current(card) != nullptr; }));
    QCOMPARE(SnackBar::current(card)->text(), u"Link kopiert – im Browser einfügen."_s);
    // Checked last so that it covers both the click on the address and the one on the copy button.
    QVERIFY(catcher.opened.isEmpty());
}

VELMORANTHIX_TEST_MAIN(CalculatorResultsTest)

}  // namespace calculator_results_test

#include "calculator_results_test.moc"
