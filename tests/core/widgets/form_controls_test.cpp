/*
 * Checks the controls of a form for shifts: the picker of shift types, the field for a clock time
 * with its picker overlay, the section that joins two such fields, and the notice box. Controls
 * are driven through typing, key presses, focus moves and clicks on named children, and are then
 * read back through their texts and states. Change callbacks are counted throughout, since a form
 * relies on one report for each real change and none for a value it set itself. Widgets are shown
 * first where focus or visibility matters.
 */
#include "core/models/shift_type_models.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/shift_type_picker.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>

namespace form_controls_test {

using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// Makes a type with just the values a row needs. Without times and minutes it has no detail text;
// the name always derives from the code, so "F" becomes "Dienst F".
ShiftTypeDto shiftType(qint64 id, const QString &code, ShiftCategory category, qint64 sortOrder,
                       std::optional<LocalTime> start = std::nullopt, std::optional<LocalTime> end = std::nullopt,
                       qint64 workMinutes = 0)
{
    ShiftTypeDto type;
    type.id = id;
    type.code = code;
    type.name = u"Dienst "_s + code;
    type.category = category;
    type.sortOrder = sortOrder;
    type.startTime = start;
    type.endTime = end;
    type.workMinutes = workMinutes;
    type.color = u"#1E7FE6"_s;
    return type;
}

// Reads the codes in the order the picker holds its options, which is how the tests see its
// sorting.
QStringList optionCodes(const ShiftTypePicker &picker)
{
    QStringList codes;
    for (const ShiftTypeOption *option : picker.options())
        codes << option->type().code;
    return codes;
}

// Returns a list, not one code, so that a second option left selected by mistake would show up
// too.
QStringList selectedCodes(const ShiftTypePicker &picker)
{
    QStringList codes;
    for (const ShiftTypeOption *option : picker.options()) {
        if (option->isSelected())
            codes << option->type().code;
    }
    return codes;
}

// A window with one time field that counts its change actions, and a
// second field to move the focus to.
struct FieldWindow {
    // The change callback holds this, so a FieldWindow must stay where it was built and not be
    // copied or moved.
    FieldWindow()
    {
        auto *column = new QVBoxLayout(&window);
        field = new ClockTimeField(u"custom-start"_s, u"Beginn"_s, [this] { ++changes; }, &window);
        other = new QLineEdit(&window);
        column->addWidget(field);
        column->addWidget(other);
        window.resize(360, 240);
        window.show();
        // On failure this leaves the constructor only; the test that made the window goes on.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QWidget window;
    ClockTimeField *field = nullptr;
    QLineEdit *other = nullptr;
    int changes = 0;
};

// Gives the overlay opened last in this window, or null when none is open, so tests also use it to
// see that a picker has closed.
ModalOverlay *openOverlay(QWidget *window)
{
    const QList<ModalOverlay *> open = ModalOverlay::openOverlays(window);
    return open.isEmpty() ? nullptr : open.last();
}

} // namespace

class FormControlsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        // Static, so the theme lives on after this method, through all the tests that follow.
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
    }

    void pickerOrdersByCategoryThenSortOrder_data()
    {
        QTest::addColumn<QList<ShiftTypeDto>>("types");
        QTest::addColumn<QStringList>("codes");

        // The category decides before the sort order: N has the lowest number, 1, but comes last
        // as a night type, while F (2) and S (5) are ordered within the day types.
        QTest::newRow("night 1, day 5, day 2") << QList<ShiftTypeDto>{shiftType(1, u"N"_s, ShiftCategory::Night, 1),
                                                                      shiftType(2, u"S"_s, ShiftCategory::Day, 5),
                                                                      shiftType(3, u"F"_s, ShiftCategory::Day, 2)}
                                               << QStringList{u"F"_s, u"S"_s, u"N"_s};
        // All sort orders are 0, so the category alone decides. The expected list is the exact
        // reverse of the input, so a picker that did not sort would fail.
        QTest::newRow("every category, reversed")
            << QList<ShiftTypeDto>{shiftType(1, u"?"_s, ShiftCategory::Unknown, 0),
                                   shiftType(2, u"X"_s, ShiftCategory::Free, 0),
                                   shiftType(3, u"U"_s, ShiftCategory::Absence, 0),
                                   shiftType(4, u"FB"_s, ShiftCategory::Training, 0),
                                   shiftType(5, u"R"_s, ShiftCategory::OnCall, 0),
                                   shiftType(6, u"ND"_s, ShiftCategory::Night, 0),
                                   shiftType(7, u"HD"_s, ShiftCategory::Day, 0)}
            << QStringList{u"HD"_s, u"ND"_s, u"R"_s, u"FB"_s, u"U"_s, u"X"_s, u"?"_s};
        // C comes first with 1. B and A share 3 and must stay as given, not go by code, so the
        // sort has to be stable.
        QTest::newRow("equal sort orders keep the list's order")
            << QList<ShiftTypeDto>{shiftType(1, u"B"_s, ShiftCategory::Day, 3), shiftType(2, u"A"_s, ShiftCategory::Day, 3),
                                   shiftType(3, u"C"_s, ShiftCategory::Day, 1)}
            << QStringList{u"C"_s, u"B"_s, u"A"_s};
    }

    void pickerOrdersByCategoryThenSortOrder()
    {
        QFETCH(QList<ShiftTypeDto>, types);
        QFETCH(QStringList, codes);

        // No type is selected and the callback is empty; the picker has to accept both.
        ShiftTypePicker picker(types, std::nullopt, {});
        QCOMPARE(optionCodes(picker), codes);
        for (const QString &code : codes)
            QVERIFY(findWidget(&picker, u"shift-option-"_s + code));
    }

    void pickerWithoutTypesSaysSo()
    {
        ShiftTypePicker picker({}, std::nullopt, {});
        QVERIFY(picker.options().isEmpty());
        QVERIFY(findByText(&picker, u"Für diese Station sind noch keine Dienstarten angelegt."_s));
    }

    // The picker shows what the form says is selected; a tap only reports.
    void pickerSelection()
    {
        const QList<ShiftTypeDto> types{shiftType(1, u"F"_s, ShiftCategory::Day, 1),
                                        shiftType(2, u"S"_s, ShiftCategory::Day, 2)};
        QList<qint64> picked;
        // The second argument is the id of the selected type, so S is marked from the start.
        ShiftTypePicker picker(types, 2, [&picked](const ShiftTypeDto &type) { picked << type.id; });
        picker.resize(520, 120);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QCOMPARE(selectedCodes(picker), QStringList{u"S"_s});

        QVERIFY(clickNamed(&picker, u"shift-option-F"_s));
        QCOMPARE(picked, QList<qint64>{1});
        // The tap has reported id 1, but S stays marked until the form answers with
        // setSelection().
        QCOMPARE(selectedCodes(picker), QStringList{u"S"_s});
        picker.setSelection(1, false);
        QCOMPARE(selectedCodes(picker), QStringList{u"F"_s});

        // Own times: nothing is selected, whatever the id.
        picker.setSelection(1, true);
        QVERIFY(selectedCodes(picker).isEmpty());
        // The last constructor argument means the same as the second one of setSelection(): own
        // times win over the id.
        ShiftTypePicker ownTimes(types, 1, {}, true);
        QVERIFY(selectedCodes(ownTimes).isEmpty());

        // Screen readers hear a selectable button with code, name and detail.
        auto *option = findWidget<ShiftTypeOption>(&picker, u"shift-option-F"_s);
        // Takes back the own times set above; otherwise no option would be selected and the state
        // check below would fail.
        picker.setSelection(1, false);
        QAccessibleInterface *access = QAccessible::queryAccessibleInterface(option);
        QVERIFY(access);
        QCOMPARE(access->role(), QAccessible::Button);
        QVERIFY(access->state().selected);
        // This type has no times, so the name ends after code and name, with no comma and no
        // detail.
        QCOMPARE(access->text(QAccessible::Name), u"F Dienst F"_s);
    }

    void optionDetail_data()
    {
        QTest::addColumn<ShiftTypeDto>("type");
        // An optional, so that "no detail" is told apart from an empty one.
        QTest::addColumn<std::optional<QString>>("detail");

        // Training ignores the times and minutes it carries: they are filled in here to show that
        // they do not reach the detail.
        QTest::newRow("training") << shiftType(1, u"FB"_s, ShiftCategory::Training, 0, LocalTime(8, 0), LocalTime(16, 0), 480)
                                  << std::optional<QString>(u"Zeit selbst eintragen"_s);
        QTest::newRow("no times") << shiftType(1, u"X"_s, ShiftCategory::Free, 0) << std::optional<QString>();
        // The end lies before the start, hence "(+1)". The hours come from the 660 work minutes,
        // 11:00, not from the 12 hours between the two times.
        QTest::newRow("night over midnight")
            << shiftType(1, u"ND"_s, ShiftCategory::Night, 0, LocalTime(19, 0), LocalTime(7, 0), 660)
            << std::optional<QString>(u"19:00–07:00 (+1) · 11:00 h"_s);
        // With 0 work minutes the part with the hours is left out, rather than shown as 0:00.
        QTest::newRow("times without work minutes")
            << shiftType(1, u"R"_s, ShiftCategory::OnCall, 0, LocalTime(7, 0), LocalTime(13, 0), 0)
            << std::optional<QString>(u"07:00–13:00"_s);
    }

    void optionDetail()
    {
        QFETCH(ShiftTypeDto, type);
        QFETCH(std::optional<QString>, detail);

        QCOMPARE(shiftTypeOptionDetail(type), detail);
        ShiftTypeOption option(type);
        QCOMPARE(option.accessibleName(),
                 type.code + u' ' + type.name + (detail ? u", "_s + *detail : QString()));
        // The width follows the text within 148 to 240 px, and the height is at least 48 px.
        QVERIFY(option.sizeHint().width() >= 148 && option.sizeHint().width() <= 240);
        QVERIFY(option.sizeHint().height() >= 48);
    }

    void normalising_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");

        QTest::newRow("hour") << u"7"_s << u"07:00"_s;
        // The last two digits are the minutes, so "730" is 7 and 30.
        QTest::newRow("three digits") << u"730"_s << u"07:30"_s;
        QTest::newRow("four digits") << u"1330"_s << u"13:30"_s;
        QTest::newRow("point") << u"6.30"_s << u"06:30"_s;
        QTest::newRow("midnight as 24:00") << u"24:00"_s << u"00:00"_s;
        // Only a point followed by two digits is read as a time, as in "6.30". Input that cannot
        // be read is left as typed, so the user can correct it.
        QTest::newRow("one digit after the point stays") << u"7.5"_s << u"7.5"_s;
        QTest::newRow("beyond the day stays") << u"25:00"_s << u"25:00"_s;
        QTest::newRow("not a time stays") << u"abc"_s << u"abc"_s;
        QTest::newRow("already in form") << u"07:30"_s << u"07:30"_s;
    }

    // Enter and leaving the field both normalise; each rewrite reports one
    // change, and a field already in form reports none.
    void normalising()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Counts the report that normalising itself adds, none when the text stays as it was.
        const int rewrites = typed == shown ? 0 : 1;

        for (const bool byEnter : {true, false}) {
            FieldWindow w;
            QVERIFY(typeInto(w.field->lineEdit(), typed));
            // Each typed character reports once. For "730" that makes 3, and the rewrite to
            // "07:30" raises the count to 4.
            QCOMPARE(w.changes, typed.size());
            if (byEnter)
                QVERIFY(pressKey(w.field->lineEdit(), Qt::Key_Return));
            else
                w.other->setFocus(Qt::TabFocusReason);
            QCOMPARE(w.field->text(), shown);
            QCOMPARE(w.changes, typed.size() + rewrites);

            // Once in form, submitting and leaving again changes nothing.
            w.field->lineEdit()->setFocus();
            QVERIFY(pressKey(w.field->lineEdit(), Qt::Key_Return));
            w.other->setFocus(Qt::TabFocusReason);
            QCOMPARE(w.field->text(), shown);
            QCOMPARE(w.changes, typed.size() + rewrites);
        }
    }

    void settingTheTextReportsNoChange()
    {
        FieldWindow w;
        // Setting the text neither reports nor normalises: "730" stays until normalize() is
        // called.
        w.field->setText(u"730"_s);
        QCOMPARE(w.changes, 0);
        QVERIFY(w.field->normalize());
        QCOMPARE(w.field->text(), u"07:30"_s);
        QCOMPARE(w.changes, 1);
        // normalize() returns whether it rewrote the text, so a second call in a row gives false
        // and reports nothing.
        QVERIFY(!w.field->normalize());
        QCOMPARE(w.changes, 1);
    }

    void clockPicker_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("preset");

        // The picker has to understand "1415" even though the text was set by code and has not
        // been normalised by then.
        QTest::newRow("a typed time") << u"1415"_s << QTime(14, 15);
        QTest::newRow("no time: 07:00") << u"abc"_s << QTime(7, 0);
        QTest::newRow("empty: 07:00") << QString() << QTime(7, 0);
    }

    void clockPicker()
    {
        QFETCH(QString, typed);
        QFETCH(QTime, preset);

        FieldWindow w;
        w.field->setText(typed);
        QCOMPARE(w.field->clockAction()->toolTip(), plainToolTip(u"Beginn wählen"_s));
        ModalOverlay *picker = w.field->openPicker();
        QVERIFY(picker);
        auto *time = findWidget<QTimeEdit>(picker, u"clock-picker-time"_s);
        QVERIFY(time);
        QCOMPARE(time->time(), preset);
        QCOMPARE(time->displayFormat(), u"HH:mm"_s);
        QVERIFY(findByText(picker, u"Beginn"_s));

        // Dismissed: nothing changes (the field may have normalised when the picker took the focus).
        const QString shown = w.field->text();
        // Both values are taken after the picker has opened, so a rewrite caused by the loss of
        // focus is not blamed on cancelling.
        const int before = w.changes;
        QVERIFY(clickNamed(picker, u"clock-picker-cancel"_s));
        // The overlay may close a little later than the click, so the check waits for it.
        QTRY_VERIFY(!openOverlay(&w.window));
        QCOMPARE(w.field->text(), shown);
        QCOMPARE(w.changes, before);

        ModalOverlay *again = w.field->openPicker();
        QVERIFY(again);
        findWidget<QTimeEdit>(again, u"clock-picker-time"_s)->setTime(QTime(6, 5));
        QVERIFY(clickNamed(again, u"clock-picker-ok"_s));
        QTRY_COMPARE(w.field->text(), u"06:05"_s);
        // Confirming sets the finished text in one go, so a form hears of one change, not one for
        // each character.
        QCOMPARE(w.changes, before + 1);
    }

    void disabledFieldOpensNoPicker()
    {
        FieldWindow w;
        w.field->setEnabled(false);
        // A null result means no picker was opened; the overlay check below confirms it for the
        // window.
        QVERIFY(!w.field->openPicker());
        QVERIFY(!w.field->clockAction()->isEnabled());
        QVERIFY(!openOverlay(&w.window));
    }

    void customTimeSectionShowsFieldErrors()
    {
        int changes = 0;
        // One callback serves both fields, so changes counts the edits of start and end together.
        CustomTimeSection section([&changes] { ++changes; });
        section.resize(480, 240);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        QCOMPARE(section.objectName(), u"editor-custom"_s);
        QCOMPARE(section.start()->lineEdit()->objectName(), u"custom-start"_s);
        QCOMPARE(section.end()->lineEdit()->objectName(), u"custom-end"_s);

        QVERIFY(typeInto(section.start()->lineEdit(), u"7"_s));
        QVERIFY(typeInto(section.end()->lineEdit(), u"15"_s));
        // Three edits, and "7" became "07:00" when the focus left it.
        QCOMPARE(section.start()->text(), u"07:00"_s);
        // "7" gives one report, "15" two, and the rewrite of "7" the fourth. "15" is not rewritten
        // yet because the focus is still in that field.
        QCOMPARE(changes, 4);

        // Errors for the two times go to their fields; the other keys become lines of the
        // section's own.
        section.setFieldErrors({{u"startTime"_s, u"Beginn fehlt"_s},
                                {u"endTime"_s, u"Ende fehlt"_s},
                                {u"shiftTypeId"_s, u"Dienstart fehlt"_s},
                                {u"breakMinutes"_s, u"Pause zu kurz"_s}});
        QCOMPARE(section.start()->error(), std::optional<QString>(u"Beginn fehlt"_s));
        QCOMPARE(section.end()->error(), std::optional<QString>(u"Ende fehlt"_s));
        QStringList lines;
        for (QLabel *line : section.findChildren<QLabel *>(u"custom-error"_s)) {
            // The section may keep labels it does not use at the moment, so only visible ones
            // count as shown lines.
            if (line->isVisible())
                lines << line->text();
        }
        // The lines do not come in the order in which the errors were listed above.
        QCOMPARE(lines, (QStringList{u"Pause zu kurz"_s, u"Dienstart fehlt"_s}));
        // What was typed stays through the errors.
        QCOMPARE(section.end()->text(), u"15"_s);

        // Each call replaces the whole set: the fields lose their errors and the line about the
        // break goes, as neither is named again.
        section.setFieldErrors({{u"shiftTypeId"_s, u"Dienstart fehlt"_s}});
        QVERIFY(!section.start()->error());
        lines.clear();
        for (QLabel *line : section.findChildren<QLabel *>(u"custom-error"_s)) {
            if (line->isVisible())
                lines << line->text();
        }
        QCOMPARE(lines, QStringList{u"Dienstart fehlt"_s});

        // Busy has to lock the clock button as well as the text, or a time could still be changed
        // while a save is under way.
        section.setBusy(true);
        QVERIFY(!section.start()->lineEdit()->isEnabled());
        QVERIFY(!section.end()->clockAction()->isEnabled());
        section.setBusy(false);
        QVERIFY(section.end()->clockAction()->isEnabled());
    }

    // Server texts are shown as they are, never as markup.
    void noticeShowsPlainText()
    {
        NoticeBox box(u"<b>Station</b> &amp; Team"_s, NoticeTone::Violation, u"<i>Titel</i>"_s);
        auto *message = findWidget<QLabel>(&box, u"notice-message"_s);
        QVERIFY(message);
        QCOMPARE(message->textFormat(), Qt::PlainText);
        // The tags and "&amp;" stay in the text letter by letter, so nothing has been stripped or
        // decoded on the way.
        QCOMPARE(message->text(), u"<b>Station</b> &amp; Team"_s);
        QCOMPARE(findWidget<QLabel>(&box, u"notice-title"_s)->textFormat(), Qt::PlainText);
        NoticeBox untitled(u"Hinweis"_s, NoticeTone::Info);
        // Without a title there is no title label at all, not just an empty one.
        QVERIFY(!findWidget(&untitled, u"notice-title"_s));
    }
};

VELMORANTHIX_TEST_MAIN(FormControlsTest)

} // namespace form_controls_test
#include "form_controls_test.moc"
