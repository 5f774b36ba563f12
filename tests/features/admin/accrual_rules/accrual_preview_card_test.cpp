// The accrual preview card: what it shows for no preview, a loading one, the
// month's total line with its people, the examples with and without credit,
// and a preview without totals.

#include "features/admin/accrual_rules/accrual_preview_card.h"

#include "core/widgets/busy_ring.h"

#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QLabel>
#include <QTest>

namespace accrual_preview_card_test {

using namespace Qt::StringLiterals;

namespace {

// Minutes are what the people line prints; the count of 1 does not appear in it.
AccrualPreviewPersonDto person(const QString &name, qint64 minutes)
{
    AccrualPreviewPersonDto p;
    p.displayName = name;
    p.count = 1;
    p.creditMinutes = minutes;
    return p;
}

// Sets the three values the total line depends on, so that a test can take away one at a time. The
// person count is independent of the list: totalLine() passes 3 with an empty list. The station
// name stays unset.
AccrualPreviewDto previewWithTotals(qint64 persons, qint64 total, QList<AccrualPreviewPersonDto> people)
{
    AccrualPreviewDto preview;
    preview.summary = u"+2:00 h je Nachtdienst"_s;
    preview.month = YearMonth(2026, 3);
    preview.personCount = persons;
    preview.totalMinutes = total;
    preview.monthTotals = std::move(people);
    return preview;
}

QString textOf(const QWidget &root, const QString &name)
{
    const auto *label = root.findChild<QLabel *>(name);
    // A missing label reads as empty text, so comparing with a non-empty text also proves that the
    // label exists.
    return label ? label->text() : QString();
}

// Every label's text under a widget, in creation order, joined.
QString lineText(const QWidget *line)
{
    // Joined without a separator, so the expected text has to contain the spaces and arrows that
    // the labels carry themselves.
    QString out;
    for (const QLabel *label : line->findChildren<QLabel *>())
        out += label->text();
    return out;
}

} // namespace

// The texts for the total and the people come from free functions, which are checked directly with
// numbers. The card tests then call setPreview() with a preview, a loading flag and an optional
// message, and look up the resulting labels by object name. No event loop or server is needed.
class AccrualPreviewCardTest : public QObject {
    Q_OBJECT

private slots:
    void totalLine_data()
    {
        QTest::addColumn<qint64>("persons");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<QString>("station");  // empty: none given
        QTest::addColumn<QString>("expected");
        // 150 minutes are 2 × 60 + 30, so +2:30 h. The rows also cover the singular "Person", a
        // zero without a plus sign, and the general wording when no station name is given.
        QTest::newRow("one person") << qint64(1) << qint64(150) << u"3B"_s << u"Im März 2026 auf 3B: 1 Person, gesamt +2:30 h"_s;
        QTest::newRow("nobody, no sign on zero")
            << qint64(0) << qint64(0) << QString() << u"Im März 2026 auf der Station: 0 Personen, gesamt 0:00 h"_s;
        QTest::newRow("several") << qint64(3) << qint64(360) << QString() << u"Im März 2026 auf der Station: 3 Personen, gesamt +6:00 h"_s;
    }
    void totalLine()
    {
        QFETCH(qint64, persons);
        QFETCH(qint64, total);
        QFETCH(QString, station);
        QFETCH(QString, expected);
        AccrualPreviewDto preview = previewWithTotals(persons, total, {});
        // The name is left unset rather than set to an empty string, since that is the case the
        // fallback wording is for.
        if (!station.isEmpty())
            preview.stationName = station;
        QCOMPARE(accrualPreviewTotalLine(preview), std::optional<QString>(expected));
    }

    // Four people are the most that are named. A fifth is only counted, as "+ 1 weitere".
    void peopleLine_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("four") << 4 << u"P1 +1:00 h · P2 +2:00 h · P3 +3:00 h · P4 +4:00 h"_s;
        QTest::newRow("five") << 5 << u"P1 +1:00 h · P2 +2:00 h · P3 +3:00 h · P4 +4:00 h · + 1 weitere"_s;
    }
    void peopleLine()
    {
        QFETCH(int, count);
        QFETCH(QString, expected);
        QList<AccrualPreviewPersonDto> people;
        for (int i = 1; i <= count; ++i)
            people << person(u"P%1"_s.arg(i), i * 60);
        // Person i gets i × 60 minutes, so P3 has 180 and reads +3:00 h. Distinct values show that
        // names and credits stay paired and in order.
        QCOMPARE(accrualPreviewPeopleLine(people), expected);
    }

    void withoutTotalsNoBox_data()
    {
        QTest::addColumn<int>("missing");  // 0: monthTotals, 1: totalMinutes, 2: personCount
        QTest::newRow("no month totals") << 0;
        QTest::newRow("no total") << 1;
        QTest::newRow("no person count") << 2;
    }
    // Each of the three values is needed: if one is missing, there is neither a line nor a box,
    // even though the other two are set. The summary does not depend on them and still appears.
    void withoutTotalsNoBox()
    {
        QFETCH(int, missing);
        AccrualPreviewDto preview = previewWithTotals(1, 60, {person(u"Anna"_s, 60)});
        if (missing == 0)
            preview.monthTotals.reset();
        else if (missing == 1)
            preview.totalMinutes.reset();
        else
            preview.personCount.reset();
        QVERIFY(!accrualPreviewTotalLine(preview));
        AccrualPreviewCard card;
        card.setPreview(preview, false, std::nullopt);
        QVERIFY(!card.findChild<QWidget *>(u"accrual-preview-total"_s));
        QCOMPARE(textOf(card, u"accrual-preview-summary"_s), preview.summary);
    }

    // The state before the first setPreview() call.
    void openingShowsOnlyWaiting()
    {
        AccrualPreviewCard card;
        QCOMPARE(textOf(card, u"accrual-preview-waiting"_s), u"Wird berechnet …"_s);
        // The card is not shown in this test, so isVisible() would be false in any case.
        // isHidden() reads the ring's own flag.
        QVERIFY(card.findChild<BusyRing *>()->isHidden());
        QVERIFY(!card.findChild<QLabel *>(u"accrual-preview-summary"_s));
    }

    // Loading and a message can both apply while an older preview is still there. Neither of them
    // clears its summary or its people.
    void loadingKeepsOldPreviewUnderMessage()
    {
        AccrualPreviewCard card;
        card.setPreview(previewWithTotals(1, 60, {person(u"Anna"_s, 60)}), true, u"Vorschau nach vollständiger Eingabe – x"_s);
        QVERIFY(!card.findChild<BusyRing *>()->isHidden());
        QCOMPARE(textOf(card, u"accrual-preview-error"_s), u"Vorschau nach vollständiger Eingabe – x"_s);
        QCOMPARE(textOf(card, u"accrual-preview-summary"_s), u"+2:00 h je Nachtdienst"_s);
        QCOMPARE(textOf(card, u"accrual-preview-people"_s), u"Anna +1:00 h"_s);
        QVERIFY(!card.findChild<QLabel *>(u"accrual-preview-waiting"_s));
        // Loading alone: no waiting text either.
        card.setPreview(std::nullopt, true, std::nullopt);
        // So the waiting text belongs to the untouched card: once loading has begun, its absence
        // holds even without a preview.
        QVERIFY(!card.findChild<QLabel *>(u"accrual-preview-waiting"_s));
    }

    void examplesAndWarnings()
    {
        AccrualPreviewDto preview;
        preview.summary = u"<b>fett</b>"_s;
        AccrualPreviewExampleDto credited;
        credited.label = u"ND"_s;
        credited.creditMinutes = 120;
        // A note explains why there is no credit. This example has one, so its note must not turn
        // up in the line.
        credited.note = u"unsichtbar"_s;
        AccrualPreviewExampleDto none;
        none.label = u"TD"_s;
        // Zero minutes is written as "keine Gutschrift" with the note in brackets, not as 0:00 h.
        none.creditMinutes = 0;
        none.note = u"außerhalb des Fensters"_s;
        preview.examples = {credited, none};
        preview.warnings = {u"Monat ist abgeschlossen."_s};
        AccrualPreviewCard card;
        card.setPreview(preview, false, std::nullopt);
        QCOMPARE(lineText(card.findChild<QWidget *>(u"accrual-example-ND"_s)), u"ND → +2:00 h"_s);
        QCOMPARE(lineText(card.findChild<QWidget *>(u"accrual-example-TD"_s)),
                 u"TD → keine Gutschrift (außerhalb des Fensters)"_s);
        QCOMPARE(textOf(card, u"accrual-preview-warning"_s), u"Monat ist abgeschlossen."_s);
        // Server text stays plain.
        QCOMPARE(card.findChild<QLabel *>(u"accrual-preview-summary"_s)->textFormat(), Qt::PlainText);

        // The note's tool tip too.
        none.note = u"<b>x</b> außerhalb"_s;
        preview.examples = {none};
        // A second call replaces the content, so the TD line found below is the new one with the
        // markup in its note.
        card.setPreview(preview, false, std::nullopt);
        QStringList tips;
        // Qt decides from a tool tip's content whether to render it as rich text, and there is no
        // format to query as on a label. The test therefore compares the text as the user would
        // read it.
        for (const QLabel *label : card.findChild<QWidget *>(u"accrual-example-TD"_s)->findChildren<QLabel *>()) {
            if (!label->toolTip().isEmpty())
                tips << testing_support::toolTipAsRead(label->toolTip());
        }
        // Exactly one label of the line carries a tool tip, and the tags in it are read as
        // ordinary characters.
        QCOMPARE(tips, QStringList{u"<b>x</b> außerhalb"_s});
    }
};

VELMORANTHIX_TEST_MAIN(AccrualPreviewCardTest)

} // namespace accrual_preview_card_test
#include "accrual_preview_card_test.moc"
