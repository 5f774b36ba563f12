// The label that remembers what it measured answers what a plain QLabel of
// the same settings answers, also after a setting changed since it measured.

#include "core/widgets/measured_label.h"

#include "support/test_main.h"

#include <QTest>

#include <functional>

namespace measured_label_test {

namespace {

using Change = std::function<void(QLabel &)>;

// The settings both labels start with: wrapping plain text at 13 px.
void setUp(QLabel &label)
{
    // Both labels must get exactly these settings, or the comparison would measure the setup and
    // not the change.
    label.setTextFormat(Qt::PlainText);
    label.setWordWrap(true);
    QFont font = label.font();
    font.setPixelSize(13);
    label.setFont(font);
    label.setText(QStringLiteral("Eintrag ist gespeichert. Regeln warnen – Freigabe trotz Verstoß braucht eine Begründung."));
}

} // namespace

// Each row carries a function that is applied to both labels: to the measured one after it has
// answered size questions, to the plain one before it has been asked any. Equal answers then mean
// that nothing outdated was kept.
class MeasuredLabelTest final : public QObject {
    Q_OBJECT

private slots:
    void answersAsAFreshLabelAfterAChange_data()
    {
        QTest::addColumn<Change>("change");
        QTest::newRow("longer text") << Change([](QLabel &l) { l.setText(l.text() + l.text()); });
        QTest::newRow("shorter text") << Change([](QLabel &l) { l.setText(QStringLiteral("7:30 h")); });
        QTest::newRow("larger font") << Change([](QLabel &l) {
            QFont font = l.font();
            font.setPixelSize(26);
            l.setFont(font);
        });
        QTest::newRow("font from a style sheet")
            << Change([](QLabel &l) { l.setStyleSheet(QStringLiteral("QLabel { font-size: 24px; }")); });
        QTest::newRow("contents margins") << Change([](QLabel &l) { l.setContentsMargins(40, 12, 40, 12); });
        QTest::newRow("margin") << Change([](QLabel &l) { l.setMargin(30); });
        QTest::newRow("indent") << Change([](QLabel &l) { l.setIndent(60); });
        QTest::newRow("no wrap") << Change([](QLabel &l) { l.setWordWrap(false); });
        // The measures of an earlier text are remembered: they must not outlive a font change.
        QTest::newRow("back to the first text at a larger font") << Change([](QLabel &l) {
            // The first text was measured at 13 px before this runs. The short text is measured in
            // between, then the font grows to 26 px and the first text returns, so its old heights
            // would be wrong now.
            const QString first = l.text();
            l.setText(QStringLiteral("7:30 h"));
            (void)l.sizeHint();
            (void)l.heightForWidth(140);
            QFont font = l.font();
            font.setPixelSize(26);
            l.setFont(font);
            l.setText(first);
        });
    }
    void answersAsAFreshLabelAfterAChange()
    {
        QFETCH(Change, change);
        const QList<int> widths{80, 140, 246, 400};
        MeasuredLabel measured;
        setUp(measured);
        // The results are dropped: the calls are there to fill the label's memory. Without them
        // there would be nothing outdated to find after the change.
        for (int width : widths)
            (void)measured.heightForWidth(width);
        (void)measured.minimumSizeHint();
        change(measured);
        QLabel plain;
        setUp(plain);
        // Settles the style before the change, so that it cannot come in afterwards and alter what
        // the change has set.
        plain.ensurePolished();
        change(plain);
        // The same widths as before the change, since a height kept from then would show up at
        // these.
        for (int width : widths)
            QCOMPARE(measured.heightForWidth(width), plain.heightForWidth(width));
        QCOMPARE(measured.sizeHint(), plain.sizeHint());
        QCOMPARE(measured.minimumSizeHint(), plain.minimumSizeHint());
    }
};

VELMORANTHIX_TEST_MAIN(MeasuredLabelTest)

} // namespace measured_label_test
#include "measured_label_test.moc"
