// The date field of forms: what stands at its end, clearing, the picker it
// opens (heading, range, today from the program clock) and whose message it shows.

#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/date_picker_dialog.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace date_form_field_test {

using namespace testing_support;
using namespace Qt::StringLiterals;

namespace {

// Not the machine's day: the field must take today from the program clock.
const QDate kClockToday(2031, 5, 6);

} // namespace

// Drives a DateFormField in a window that is really shown. init() fixes the program clock and
// opens an empty window, make() puts a field into it and records each onChanged call in m_changes,
// and cleanup() takes both down again. The tests act through clicks and keys on named widgets,
// then compare the field, its frame and m_changes. Each test, and each data row, starts with a new
// scope, a new window and an empty list.
class DateFormFieldTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        (void)loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        // Static, so the theme lives on after this slot returns and is there for the tests that
        // follow.
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
    }

    void init()
    {
        m_scope = std::make_unique<ProviderScope>();
        // Replaced before make() builds a field from this scope. The late hour makes the day
        // sensitive: moving 23:30 forward by half an hour would already give 7 May 2031 and fail
        // the row without a value.
        m_scope->overrideWithValue(clockProvider, ProgramClock([] { return QDateTime(kClockToday, QTime(23, 30)); }));
        m_window = std::make_unique<QWidget>();
        m_window->resize(600, 400);
        // The window owns this layout. make() adds fields through layout(), which would be null
        // without it.
        new QVBoxLayout(m_window.get());
        m_window->show();
        // The tests ask isVisible(), which is false for a child as long as its window is hidden.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // One test object serves all tests and rows, so changes recorded by the previous one would
        // otherwise be counted again.
        m_changes.clear();
    }

    void cleanup()
    {
        // The window goes first because it owns the fields, and these were built with a reference
        // to the scope.
        m_window.reset();
        m_scope.reset();
    }

    // All four pairs of clearable and value; the button is expected only where both hold.
    void endShowsClearButtonOnlyWhenClearableWithValue_data()
    {
        QTest::addColumn<bool>("clearable");
        QTest::addColumn<std::optional<QDate>>("value");
        QTest::addColumn<bool>("clearShown");
        QTest::newRow("not clearable, a value") << false << std::optional(QDate(2025, 3, 3)) << false;
        QTest::newRow("not clearable, none") << false << std::optional<QDate>() << false;
        QTest::newRow("clearable, a value") << true << std::optional(QDate(2025, 3, 3)) << true;
        QTest::newRow("clearable, none") << true << std::optional<QDate>() << false;
    }

    void endShowsClearButtonOnlyWhenClearableWithValue()
    {
        QFETCH(bool, clearable);
        QFETCH(std::optional<QDate>, value);
        QFETCH(bool, clearShown);
        DateFormField *field = make({.label = u"Gültig bis"_s, .initial = value, .key = u"valid-until"_s,
                                     .clearable = clearable});
        QCOMPARE(field->clearButton()->isVisible(), clearShown);
        // Button and icon share the end of the field: where one shows, the other must not.
        QCOMPARE(field->calendarIcon()->isVisible(), !clearShown);
        QCOMPARE(field->input()->text(), value ? value->toString(u"dd.MM.yyyy"_s) : QString());
        QCOMPARE(field->input()->placeholderText(), u"Gültig bis"_s);
        if (clearShown)
            QCOMPARE(field->clearButton()->toolTip(), u"Datum entfernen"_s);
    }

    void clearingPassesNoneAndTellsTheForm()
    {
        DateFormField *field = make({.label = u"Gültig bis"_s, .initial = QDate(2025, 3, 3), .key = u"valid-until"_s,
                                     .clearable = true});
        // Attached after make(), so only what the click causes is counted.
        QSignalSpy edited(field->frame(), &FieldFrame::edited);
        QVERIFY(clickNamed(m_window.get(), u"valid-until-clear"_s));
        // A list holding one empty optional, not an empty list: the callback ran exactly once and
        // was told that there is no day.
        QCOMPARE(m_changes, QList<std::optional<QDate>>{std::nullopt});
        QCOMPARE(edited.count(), 1);
        QCOMPARE(field->value(), std::nullopt);
        QCOMPARE(field->input()->text(), QString());
        QVERIFY(field->calendarIcon()->isVisible());
        QVERIFY(!field->clearButton()->isVisible());
    }

    // Heading, range and the day it opens on; a confirmed day is taken, a cancel changes nothing.
    void pickerOpensHeadedByTheLabelWithinTheRange_data()
    {
        QTest::addColumn<std::optional<QDate>>("value");
        QTest::addColumn<QDate>("opensOn");
        QTest::newRow("no value: today of the program clock") << std::optional<QDate>() << kClockToday;
        QTest::newRow("a value") << std::optional(QDate(2025, 3, 3)) << QDate(2025, 3, 3);
    }

    void pickerOpensHeadedByTheLabelWithinTheRange()
    {
        QFETCH(std::optional<QDate>, value);
        QFETCH(QDate, opensOn);
        DateFormField *field = make({.label = u"Datum"_s, .initial = value, .key = u"booking-date"_s});
        QVERIFY(click(field->input()));
        // The names of the picker and its parts start with the field's key: "booking-date" gives
        // "booking-date-picker", "booking-date-calendar" and so on.
        auto *picker = waitForWidget<DatePickerDialog>(m_window.get(), u"booking-date-picker"_s);
        QVERIFY(picker);
        QCOMPARE(picker->windowTitle(), u"Datum"_s);
        auto *calendar = findWidget<QCalendarWidget>(picker, u"booking-date-calendar"_s);
        QVERIFY(calendar);
        // The options passed to make() name no range, so these bounds are the field's defaults.
        QCOMPARE(calendar->minimumDate(), QDate(2000, 1, 1));
        QCOMPARE(calendar->maximumDate(), QDate(2100, 12, 31));
        QCOMPARE(calendar->selectedDate(), opensOn);

        // Cancelled: nothing changes.
        QVERIFY(clickNamed(picker, u"booking-date-cancel"_s));
        // The second picker has the same name. Without this wait the next search could return the
        // cancelled one.
        QVERIFY(waitForWidgetGone(m_window.get(), u"booking-date-picker"_s));
        QVERIFY(m_changes.isEmpty());
        QCOMPARE(field->value(), value);

        // Confirmed: the day becomes the value.
        QVERIFY(pressKey(field->input(), Qt::Key_Space));
        // The first picker is gone, so the pointer has to be fetched anew. This time the space key
        // opens it instead of a click.
        picker = waitForWidget<DatePickerDialog>(m_window.get(), u"booking-date-picker"_s);
        QVERIFY(picker);
        QVERIFY(typeIntoNamed(picker, u"booking-date-field"_s, u"24.12.2030"_s));
        QVERIFY(clickNamed(picker, u"booking-date-confirm"_s));
        // The value arrives after the picker has been confirmed, so it is waited for rather than
        // read at once.
        QVERIFY(waitUntil([&] { return field->value() == QDate(2030, 12, 24); }));
        // A single entry also proves that the cancelled round before reported nothing.
        QCOMPARE(m_changes, QList<std::optional<QDate>>{QDate(2030, 12, 24)});
        QCOMPARE(field->input()->text(), u"24.12.2030"_s);
    }

    void neverTypedInto()
    {
        DateFormField *field = make({.label = u"Datum"_s, .initial = QDate(2025, 3, 3), .key = u"booking-date"_s});
        QVERIFY(field->input()->isReadOnly());
        field->input()->setFocus();
        QTest::keyClicks(field->input(), u"1"_s);
        QCOMPARE(field->input()->text(), u"03.03.2025"_s);
    }

    // The form's own check wins; the outside message shows while it is silent, and stays through checks.
    void outsideErrorShowsWhileTheOwnCheckIsSilent()
    {
        // Both messages are in play: the outside one is set from the start, the validator objects
        // only while no day is chosen.
        DateFormField *field =
            make({.label = u"Datum"_s, .initial = std::nullopt, .key = u"booking-date"_s,
                  .errorText = u"Der Tag ist gesperrt."_s,
                  .validator = [](std::optional<QDate> day) -> std::optional<QString> {
                      return day ? std::nullopt : std::optional<QString>(u"Bitte ein Datum wählen."_s);
                  }});
        // No check has run yet, so the outside message is the one shown.
        QCOMPARE(field->frame()->error(), u"Der Tag ist gesperrt."_s);
        QCOMPARE(field->validate(), u"Bitte ein Datum wählen."_s);
        QCOMPARE(field->frame()->errorLine()->text(), u"Bitte ein Datum wählen."_s);
        // With a day set the validator returns nothing, so the next check passes and the outside
        // message comes back.
        field->pick(QDate(2025, 3, 3));
        QCOMPARE(field->validate(), std::nullopt);
        QCOMPARE(field->frame()->error(), u"Der Tag ist gesperrt."_s);
        // A passing check does not remove the outside message; only taking it back here does.
        field->setErrorText(std::nullopt);
        QCOMPARE(field->frame()->error(), std::nullopt);
    }

private:
    // Builds a field from the options and shows it in the window. Needs init() to have run, since
    // it uses both scope and window. The window owns the field, so the returned pointer is valid
    // until cleanup().
    DateFormField *make(DateFieldOptions options)
    {
        // Replaces any onChanged the caller has set; tests read m_changes instead.
        options.onChanged = [this](std::optional<QDate> day) { m_changes.append(day); };
        auto *field = new DateFormField(*m_scope, std::move(options));
        m_window->layout()->addWidget(field);
        // A widget added to a window already on screen does not become visible at once by itself,
        // and the tests check visibility right after make().
        field->show();
        return field;
    }

    // Declared before the window: members are destroyed in reverse order, so the window and its
    // fields go first here too.
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QWidget> m_window;
    QList<std::optional<QDate>> m_changes;
};

VELMORANTHIX_TEST_MAIN(DateFormFieldTest)

} // namespace date_form_field_test
#include "date_form_field_test.moc"
