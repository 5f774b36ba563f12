// The number stepper: which buttons a text allows, what a press writes
// (from the floor when empty, clamped to floor and ceiling), what it reports,
// that typing keeps only digits up to the limit, and that showing the same
// text again leaves cursor and selection alone.

#include "core/widgets/number_stepper.h"

#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace number_stepper_test {

using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// The stepper has no parent, so the returned pointer is its only owner and it goes away with the
// calling test. The text is set before any spy can be attached, which keeps this first setText()
// out of the report counts. The stepper is shown because the tests send it clicks, key presses and
// focus.
std::unique_ptr<NumberStepper> shownStepper(NumberStepperOptions options, const QString &text)
{
    auto stepper = std::make_unique<NumberStepper>(std::move(options));
    stepper->setText(text);
    stepper->show();
    return stepper;
}

} // namespace

class NumberStepperTest : public QObject {
    Q_OBJECT

private slots:
    // No row sets a ceiling, so the first two rest on the stepper's default of 100. A button's
    // expected state follows from the text alone: minus is off at or below the floor, plus at or
    // above the ceiling.
    void pressesFromText_data()
    {
        QTest::addColumn<qint64>("floor");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("minusEnabled");
        QTest::addColumn<bool>("plusEnabled");
        QTest::addColumn<QString>("press");  // "minus", "plus"
        QTest::addColumn<QString>("written");

        // 250 - 1 = 249 is still over the ceiling, so the press writes 100.
        QTest::newRow("beyond the ceiling: minus writes the ceiling") << qint64(1) << u"250"_s << true << false << u"minus"_s << u"100"_s;
        QTest::newRow("at the ceiling") << qint64(0) << u"100"_s << true << false << u"minus"_s << u"99"_s;
        // Empty text counts as the floor, 1, so plus gives 2 and minus has nowhere to go.
        QTest::newRow("empty: plus writes floor + 1") << qint64(1) << QString() << false << true << u"plus"_s << u"2"_s;
        QTest::newRow("empty, floor 0") << qint64(0) << QString() << false << true << u"plus"_s << u"1"_s;
        QTest::newRow("floor 0 at 0") << qint64(0) << u"0"_s << false << true << u"plus"_s << u"1"_s;
        QTest::newRow("floor 1 at 1 never goes below") << qint64(1) << u"1"_s << false << true << u"plus"_s << u"2"_s;
        // A number under the floor is stepped from itself: 0 + 1 = 1. Raising it to the floor
        // first would give 2.
        QTest::newRow("below the floor: plus clamps up") << qint64(1) << u"0"_s << false << true << u"plus"_s << u"1"_s;
        QTest::newRow("blanks around the number") << qint64(0) << u" 7 "_s << true << true << u"minus"_s << u"6"_s;
        // Text that is no number is read like empty text: floor 2, plus 1, gives 3.
        QTest::newRow("no number counts as empty") << qint64(2) << u"x"_s << false << true << u"plus"_s << u"3"_s;
    }

    void pressesFromText()
    {
        QFETCH(qint64, floor);
        QFETCH(QString, text);
        QFETCH(bool, minusEnabled);
        QFETCH(bool, plusEnabled);
        QFETCH(QString, press);
        QFETCH(QString, written);

        auto stepper = shownStepper({.key = u"count"_s, .floor = floor}, text);
        QCOMPARE(stepper->minusButton()->isEnabled(), minusEnabled);
        QCOMPARE(stepper->plusButton()->isEnabled(), plusEnabled);

        // Attached after the text was set, so the count covers the press alone.
        QSignalSpy edited(stepper.get(), &NumberStepper::edited);
        // Every value other than "minus" presses plus, so a misspelt row would test the wrong
        // button.
        QToolButton *button = press == u"minus"_s ? stepper->minusButton() : stepper->plusButton();
        QVERIFY(click(button));
        QCOMPARE(stepper->text(), written);
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.at(0).at(0).toString(), written);
    }

    void aDisabledButtonWritesNothing()
    {
        auto stepper = shownStepper({.key = u"count"_s, .floor = 1}, u"1"_s);
        QSignalSpy edited(stepper.get(), &NumberStepper::edited);
        // The click is sent straight to the disabled button; at floor 1 a step would have written
        // "0".
        QTest::mouseClick(stepper->minusButton(), Qt::LeftButton);
        QCOMPARE(stepper->text(), u"1"_s);
        QCOMPARE(edited.count(), 0);
        // The arrow keys step like the buttons, and stop where they do.
        stepper->lineEdit()->setFocus();
        QTest::keyClick(stepper->lineEdit(), Qt::Key_Down);
        QCOMPARE(stepper->text(), u"1"_s);
        QTest::keyClick(stepper->lineEdit(), Qt::Key_Up);
        QCOMPARE(stepper->text(), u"2"_s);
        // Two arrow keys, one report: Down at the floor changed nothing and so reported nothing.
        QCOMPARE(edited.count(), 1);
    }

    // With clampPress off the ceiling no longer pulls a press back: 250 gives 249, not 100. The
    // floor still holds, also one set later: with floor 5, plus on "3" would give 4 and is raised
    // to 5.
    void withoutClampAPressStepsFromTheTypedNumber()
    {
        auto stepper = shownStepper({.key = u"residents"_s, .floor = 1, .clampPress = false}, u"250"_s);
        QVERIFY(click(stepper->minusButton()));
        QCOMPARE(stepper->text(), u"249"_s);
        stepper->setFloor(5);
        stepper->setText(u"3"_s);
        QVERIFY(!stepper->minusButton()->isEnabled());
        QVERIFY(click(stepper->plusButton()));
        QCOMPARE(stepper->text(), u"5"_s);  // never below the floor
    }

    void typingKeepsDigitsUpToTheLimitAndReports()
    {
        auto stepper = shownStepper({.key = u"count"_s, .floor = 0}, QString());
        QSignalSpy edited(stepper.get(), &NumberStepper::edited);
        // The letter and the hyphen are dropped and the limit of three digits stops the 4, so
        // "123" is left. That is over the ceiling, which turns plus off.
        QVERIFY(typeInto(stepper->lineEdit(), u"1a2-34"_s));
        QCOMPARE(stepper->text(), u"123"_s);
        QCOMPARE(edited.last().at(0).toString(), u"123"_s);
        QVERIFY(!stepper->plusButton()->isEnabled());

        // Shown from outside: no report.
        const int reports = int(edited.count());
        // The buttons must follow a text set from outside even though no signal is sent.
        stepper->setText(u"5"_s);
        QCOMPARE(edited.count(), reports);
        QVERIFY(stepper->plusButton()->isEnabled());
    }

    void showingTheSameTextKeepsCursorAndSelection()
    {
        auto stepper = shownStepper({.key = u"count"_s}, u"42"_s);
        QLineEdit *edit = stepper->lineEdit();
        edit->setFocus();
        edit->setSelection(0, 1);
        // A plain QLineEdit::setText() clears the selection and moves the cursor to the end even
        // for equal text, so the stepper has to leave the field untouched here. The change to "43"
        // below shows that a different text still gets through.
        stepper->setText(u"42"_s);
        QCOMPARE(edit->selectedText(), u"4"_s);
        stepper->setText(u"43"_s);
        QCOMPARE(edit->text(), u"43"_s);
    }

    void keysTipsSizesAndError()
    {
        auto stepper = shownStepper({.key = u"staffing-count"_s, .accessibleName = u"Anzahl"_s}, u"3"_s);
        // The key names the field itself; the buttons append "-minus" and "-plus" to it.
        QCOMPARE(findWidget<QLineEdit>(stepper.get(), u"staffing-count"_s), stepper->lineEdit());
        QCOMPARE(findWidget<QToolButton>(stepper.get(), u"staffing-count-minus"_s), stepper->minusButton());
        QCOMPARE(findWidget<QToolButton>(stepper.get(), u"staffing-count-plus"_s), stepper->plusButton());
        QCOMPARE(toolTipAsRead(stepper->minusButton()->toolTip()), u"Eins weniger"_s);
        QCOMPARE(toolTipAsRead(stepper->plusButton()->toolTip()), u"Eins mehr"_s);
        QCOMPARE(stepper->lineEdit()->accessibleName(), u"Anzahl"_s);
        QCOMPARE(stepper->lineEdit()->maxLength(), 3);

        QCOMPARE(stepper->height(), 38);
        QCOMPARE(stepper->minusButton()->width(), stepper->minusButton()->height());  // square
        QCOMPARE(stepper->lineEdit()->width(), 36);
        // The first number is the stepper's height, the second the width of its buttons, which
        // need not be square any more.
        stepper->setMetrics(44, 30);
        QCOMPARE(stepper->height(), 44);
        QCOMPARE(stepper->plusButton()->width(), 30);

        QVERIFY(!stepper->hasError());
        stepper->setError(true);
        QVERIFY(stepper->hasError());
    }
};

// The .moc include below has to stay at the end: a Q_OBJECT class defined in a .cpp needs its
// meta-object code included there.
VELMORANTHIX_TEST_MAIN(NumberStepperTest)

} // namespace number_stepper_test
#include "number_stepper_test.moc"
