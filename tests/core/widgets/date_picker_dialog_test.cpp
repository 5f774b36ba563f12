// The shared calendar-day picker: range, refused days, typed days, and the wait.

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/date_picker_dialog.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <memory>
#include <optional>

namespace date_picker_dialog_test {

using namespace testing_support;

namespace {

// The first allowed day in these tests. With 31 January 2027 as the usual last day, the range
// crosses a year's end and holds days of December for januaryOnly to refuse.
const QDate kToday(2026, 12, 15);

// What a waiting pickInto() leaves for the test. An empty day is a valid outcome, as after a
// cancel, so done tells "ended without a day" from "still open".
struct Answer {
    bool done = false;
    std::optional<QDate> day;
};

// Carries the result of the awaited picker out to the test. The parameters are taken by value, so
// they live in the coroutine across the wait, and the shared answer stays valid for whichever side
// finishes last.
QCoro::Task<void> pickInto(QWidget *context, DatePickerOptions options, std::shared_ptr<Answer> answer)
{
    // The day is stored before done is set, so a test that sees done reads the final day.
    answer->day = co_await pickDate(context, std::move(options));
    answer->done = true;
}

// Days of January only, as a form offers the months that have a plan.
bool januaryOnly(QDate day)
{
    return day.month() == 1;
}

} // namespace

// Checks the picker in two ways. Where only the dialog's own state matters, a DatePickerDialog is
// built directly on the stack; where the wait matters, pickInto() awaits pickDate() and the test
// finds the open dialog by name, operates it and watches the shared Answer. Each test and row gets
// its own shown window as the parent or context.
class DatePickerDialogTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        (void)loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        // Static, so the theme outlives this slot and serves the tests after it.
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
    }

    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(800, 600);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() { m_window.reset(); }

    // Days outside 15 December 2026 to 31 January 2027 move to the nearer end: 1 November becomes
    // 15 December, 1 June becomes 31 January. An invalid date, meaning none given, ends on 15
    // December.
    void initialDayIsClampedIntoTheRange_data()
    {
        QTest::addColumn<QDate>("initial");
        QTest::addColumn<QDate>("shown");
        QTest::newRow("inside") << QDate(2026, 12, 20) << QDate(2026, 12, 20);
        QTest::newRow("before the first") << QDate(2026, 11, 1) << kToday;
        QTest::newRow("after the last") << QDate(2027, 6, 1) << QDate(2027, 1, 31);
        QTest::newRow("none") << QDate() << kToday;
    }

    void initialDayIsClampedIntoTheRange()
    {
        QFETCH(QDate, initial);
        QFETCH(QDate, shown);
        // Never opened: calendar and field must agree as soon as the dialog is constructed. Being
        // local, it is destroyed before cleanup() deletes its parent.
        DatePickerDialog dialog({.helpText = QStringLiteral("Tag des Dienstes"), .first = kToday,
                                 .last = QDate(2027, 1, 31), .initial = initial},
                                m_window.get());
        auto *calendar = findWidget<QCalendarWidget>(&dialog, QStringLiteral("date-calendar"));
        QVERIFY(calendar);
        QCOMPARE(calendar->selectedDate(), shown);
        QCOMPARE(calendar->minimumDate(), kToday);
        QCOMPARE(calendar->maximumDate(), QDate(2027, 1, 31));
        QCOMPARE(findWidget<QLineEdit>(&dialog, QStringLiteral("date-field"))->text(), shown.toString("dd.MM.yyyy"));
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
    }

    // A refused day is neither taken from the calendar nor from the field.
    void refusedDaysCannotBeChosen()
    {
        auto answer = std::make_shared<Answer>();
        // Runs until the picker is open and then returns here with the wait pending, so the test
        // can operate the dialog.
        auto task = pickInto(m_window.get(),
                             {.helpText = QStringLiteral("Tag des Dienstes"), .first = kToday,
                              .last = QDate(2027, 1, 31), .initial = QDate(2027, 1, 4), .selectable = januaryOnly},
                             answer);
        auto *dialog = waitForWidget<DatePickerDialog>(m_window.get(), QStringLiteral("date-picker"));
        QVERIFY(dialog);
        auto *calendar = findWidget<QCalendarWidget>(dialog, QStringLiteral("date-calendar"));
        auto *field = findWidget<QLineEdit>(dialog, QStringLiteral("date-field"));

        // 30 December lies within the range but not in January, so only selectable refuses it and
        // the selection returns to 4 January.
        calendar->setSelectedDate(QDate(2026, 12, 30)); // as a click would
        QCOMPARE(calendar->selectedDate(), QDate(2027, 1, 4));
        QCOMPARE(field->text(), QStringLiteral("04.01.2027"));

        // Text is not refused while it is entered; the check comes with the confirm button, which
        // shows the error and leaves the dialog open.
        field->setText(QStringLiteral("31.12.2026"));
        QVERIFY(clickNamed(dialog, QStringLiteral("date-confirm")));
        auto *error = findWidget<QLabel>(dialog, QStringLiteral("date-error"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Dieser Tag ist nicht möglich."));
        QVERIFY(!answer->done);

        // An allowed day from the calendar hides the error and replaces the refused text:
        // confirming now gives 7 January, not 31 December.
        calendar->setSelectedDate(QDate(2027, 1, 7));
        QVERIFY(!error->isVisible());
        QVERIFY(clickNamed(dialog, QStringLiteral("date-confirm")));
        QVERIFY(waitUntil([&] { return answer->done; }));
        QCOMPARE(answer->day, std::optional<QDate>(QDate(2027, 1, 7)));
    }

    void typedDays_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QDate>("day");
        // Blanks around the text and single digits for day and month are accepted.
        QTest::newRow("valid") << QStringLiteral(" 3.1.2027 ") << QString() << QDate(2027, 1, 3);
        QTest::newRow("malformed") << QStringLiteral("3.1.") << QStringLiteral("Bitte als TT.MM.JJJJ angeben.")
                                   << QDate();
        // 30 February has the right form but is no date, so it gets the message about the form,
        // not the one about a day that is not possible.
        QTest::newRow("no such day") << QStringLiteral("30.02.2027") << QStringLiteral("Bitte als TT.MM.JJJJ angeben.")
                                     << QDate();
        // One day outside the range at either end, 14 December here and 1 February below, so a
        // bound that is off by one fails.
        QTest::newRow("before the first") << QStringLiteral("14.12.2026")
                                          << QStringLiteral("Dieser Tag ist nicht möglich.") << QDate();
        QTest::newRow("after the last") << QStringLiteral("01.02.2027")
                                        << QStringLiteral("Dieser Tag ist nicht möglich.") << QDate();
    }

    void typedDays()
    {
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(QDate, day);
        DatePickerDialog dialog({.first = kToday, .last = QDate(2027, 1, 31), .initial = kToday}, m_window.get());
        // Shows the dialog without blocking, unlike exec(). The error label could not count as
        // visible in a dialog that is not shown.
        dialog.open();
        findWidget<QLineEdit>(&dialog, QStringLiteral("date-field"))->setText(typed);
        QVERIFY(clickNamed(&dialog, QStringLiteral("date-confirm")));
        auto *message = findWidget<QLabel>(&dialog, QStringLiteral("date-error"));
        // A hidden label counts as an empty text, so one column covers both the message and its
        // absence.
        QCOMPARE(message->isVisible() ? message->text() : QString(), error);
        // An invalid date stands for "nothing chosen", matching the rows that expect an error.
        QCOMPARE(dialog.chosen().value_or(QDate()), day);
        // Only a valid day may close the dialog as accepted.
        QCOMPARE(dialog.result() == QDialog::Accepted, day.isValid());
    }

    // Every day refused (all plan months lie in the past): it opens, chooses
    // nothing by itself, and can only be cancelled.
    void nothingSelectableStillOpens()
    {
        auto answer = std::make_shared<Answer>();
        auto task = pickInto(m_window.get(),
                             {.first = kToday, .last = kToday.addDays(10), .initial = kToday,
                              .selectable = [](QDate) { return false; }},
                             answer);
        auto *dialog = waitForWidget<DatePickerDialog>(m_window.get(), QStringLiteral("date-picker"));
        QVERIFY(dialog);
        auto *calendar = findWidget<QCalendarWidget>(dialog, QStringLiteral("date-calendar"));
        // The initial day is shown although it is refused too; showing it does not choose it.
        QCOMPARE(calendar->selectedDate(), kToday);
        // Sent to the table inside the calendar, which takes the keys. The next day, 16 December,
        // is within the range, so only selectable holds the selection back.
        QTest::keyClick(calendar->findChild<QTableView *>(), Qt::Key_Right);
        QCOMPARE(calendar->selectedDate(), kToday);
        // The day shown is refused, so confirming must not end the wait.
        QVERIFY(clickNamed(dialog, QStringLiteral("date-confirm")));
        QVERIFY(!answer->done);
        QVERIFY(clickNamed(dialog, QStringLiteral("date-cancel")));
        QVERIFY(waitUntil([&] { return answer->done; }));
        QCOMPARE(answer->day, std::nullopt);
    }

    // The window going while the picker is open ends the wait with no day.
    void windowGoingEndsTheWait()
    {
        auto answer = std::make_shared<Answer>();
        auto task = pickInto(m_window.get(), {.first = kToday, .last = QDate(2027, 1, 31), .initial = kToday}, answer);
        QVERIFY(waitForWidget<DatePickerDialog>(m_window.get(), QStringLiteral("date-picker")));
        // Deletes the window under the open picker. cleanup() resets the same pointer again, which
        // does nothing once it is empty.
        m_window.reset();
        // The wait has to end by itself here, as no button was pressed; the outcome is the same as
        // after a cancel.
        QVERIFY(waitUntil([&] { return answer->done; }));
        QCOMPARE(answer->day, std::nullopt);
    }

private:
    std::unique_ptr<QWidget> m_window;
};

VELMORANTHIX_TEST_MAIN(DatePickerDialogTest)

} // namespace date_picker_dialog_test
#include "date_picker_dialog_test.moc"
