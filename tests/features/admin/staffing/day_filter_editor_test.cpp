// The day filter editor, headless: what it highlights, what each control
// reports, that it changes nothing on screen until the caller sets the new
// value, the holiday-only mode, the keys under both prefixes and what
// assistive technology sees.

#include "features/admin/staffing/day_filter_editor.h"

#include "core/widgets/form_errors.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/segmented_choice.h"

#include "support/accessibility_probe.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace day_filter_editor_test {

using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

using W = StaffingWeekday;
using H = StaffingHolidays;
using M = StaffingMonthDays;

constexpr StaffingWeekdaySet kMonToFri{W::Mon, W::Tue, W::Wed, W::Thu, W::Fri};
constexpr StaffingWeekdaySet kWeekend{W::Sat, W::Sun};
constexpr StaffingWeekdaySet kAll = StaffingWeekdaySet::everyDay();

const QStringList kPresetKeys{u"all"_s, u"weekdays"_s, u"weekend"_s};

// An editor in a shown window, as a caller places it.
struct Fixture {
    // The editor is made without a parent. In the initializer list, prefix means the constructor's
    // parameter, not the member, which is declared last and not yet set when the editor is built.
    explicit Fixture(const StaffingDays &days, const QString &prefix = u"staffing"_s)
        : window(std::make_unique<QWidget>()), editor(new DayFilterEditor(prefix, days)), prefix(prefix)
    {
        // Adding the editor to this layout makes the window its parent, so the window's unique_ptr
        // deletes both and the raw editor pointer stays valid as long as the window does.
        auto *layout = new QVBoxLayout(window.get());
        layout->addWidget(editor);
        window->resize(400, 420);
        // The window must be shown here, because isVisible() is false for any child of an unshown
        // window, and the note and error checks rely on it.
        window->show();
    }

    [[nodiscard]] QAbstractButton *button(const QString &key) const
    {
        // The key brings its own leading dash: "staffing" and "-preset-all" give the object name
        // "staffing-preset-all".
        return findWidget<QAbstractButton>(window.get(), prefix + key);
    }
    [[nodiscard]] QAbstractButton *day(StaffingWeekday weekday) const { return button(u"-day-"_s + weekday.wire()); }
    [[nodiscard]] QComboBox *holidays() const { return findWidget<QComboBox>(window.get(), prefix + u"-holidays"_s); }
    [[nodiscard]] QStringList highlightedPresets() const
    {
        // The keys come out in the order of kPresetKeys, and every highlighted preset is
        // collected, so two lit at once would fail the comparisons with a single key.
        QStringList keys;
        for (const QString &key : kPresetKeys) {
            if (button(u"-preset-"_s + key)->isChecked())
                keys.append(key);
        }
        return keys;
    }
    [[nodiscard]] StaffingWeekdaySet shownWeekdays() const
    {
        // Built from the checked buttons and not from editor->days(), so it tells what the user
        // sees. with() gives back a new set, which is why the result is assigned.
        StaffingWeekdaySet shown;
        for (const StaffingWeekday weekday : StaffingWeekday::all()) {
            if (day(weekday)->isChecked())
                shown = shown.with(weekday);
        }
        return shown;
    }

    std::unique_ptr<QWidget> window;
    // Owned by the window, so it must not be deleted here.
    DayFilterEditor *editor;
    QString prefix;
};

// The value of the latest daysChanged. The spy must hold at least one signal, because constLast()
// may not be called on an empty list; check the count or the click first.
StaffingDays reported(const QSignalSpy &spy)
{
    // The signal's argument is stored as a QVariant; value() would give a default-constructed
    // StaffingDays if the stored type did not convert.
    return spy.constLast().constFirst().value<StaffingDays>();
}

} // namespace

class DayFilterEditorTest final : public QObject {
    Q_OBJECT

private slots:
    void presetHighlight_data();
    void presetHighlight();
    void presetsKeepMonthDaysAndHolidays();
    void toggleReportsAndWaitsForCaller();
    void togglingLastWeekdayReportsEmptySet();
    void monthDaysAndHolidaysReport();
    void holidayOnlyMode();
    void errorText();
    void keys_data();
    void keys();
    void accessibility();
};

void DayFilterEditorTest::presetHighlight_data()
{
    // In these rows the month days and holidays vary while the highlight follows the weekdays
    // alone.
    QTest::addColumn<StaffingDays>("days");
    QTest::addColumn<QStringList>("highlighted");
    QTest::newRow("every day") << StaffingDays::everyDay() << QStringList{u"all"_s};
    QTest::newRow("seven days, even") << StaffingDays(kAll, M::Even, H::AsSunday) << QStringList{u"all"_s};
    QTest::newRow("seven days, excluded") << StaffingDays(kAll, M::All, H::Exclude) << QStringList{u"all"_s};
    QTest::newRow("mon-fri, ignored") << StaffingDays(kMonToFri, M::Odd, H::Ignore) << QStringList{u"weekdays"_s};
    QTest::newRow("weekend, excluded") << StaffingDays(kWeekend, M::All, H::Exclude) << QStringList{u"weekend"_s};
    // A subset of Monday to Friday lights nothing: a preset must match the weekday set exactly.
    QTest::newRow("mon-thu") << StaffingDays({W::Mon, W::Tue, W::Wed, W::Thu}, M::All, H::AsSunday) << QStringList();
}

void DayFilterEditorTest::presetHighlight()
{
    QFETCH(StaffingDays, days);
    QFETCH(QStringList, highlighted);
    Fixture f(days);
    QCOMPARE(f.highlightedPresets(), highlighted);
    // The toggles must show the same set the highlight was derived from, whichever preset is lit.
    QCOMPARE(f.shownWeekdays(), days.weekdays());
}

void DayFilterEditorTest::presetsKeepMonthDaysAndHolidays()
{
    // Odd month days and excluded holidays differ from what StaffingDays::everyDay() and the
    // weekend would suggest, so a preset that reset them would be noticed. Monday alone matches no
    // preset.
    const StaffingDays days({W::Mon}, M::Odd, H::Exclude);
    Fixture f(days);
    QSignalSpy spy(f.editor, &DayFilterEditor::daysChanged);
    QVERIFY(click(f.button(u"-preset-weekend"_s)));
    QCOMPARE(spy.count(), 1);
    // The preset replaces the weekdays, Monday giving way to Saturday and Sunday, and passes the
    // other two parts through.
    QVERIFY(reported(spy) == StaffingDays(kWeekend, M::Odd, H::Exclude));
    QVERIFY(click(f.button(u"-preset-all"_s)));
    QVERIFY(reported(spy) == StaffingDays(kAll, M::Odd, H::Exclude));
    // Still what the caller gave.
    QCOMPARE(f.shownWeekdays(), StaffingWeekdaySet{W::Mon});
    // Neither clicked preset stays lit, since the editor still holds Monday only.
    QCOMPARE(f.highlightedPresets(), QStringList());
}

void DayFilterEditorTest::toggleReportsAndWaitsForCaller()
{
    Fixture f(StaffingDays::workingDays());
    QSignalSpy spy(f.editor, &DayFilterEditor::daysChanged);
    QVERIFY(click(f.day(W::Sat)));
    QCOMPARE(spy.count(), 1);
    // Kept as a copy, so it can be handed back with setDays below just as a caller would do it.
    const StaffingDays withSaturday = reported(spy);
    QVERIFY(withSaturday == StaffingDays(kMonToFri.with(W::Sat), M::All, H::Exclude));
    // The click was reported, yet the button still reads unchecked: what is shown follows the
    // value the caller has set, not the click.
    QVERIFY(!f.day(W::Sat)->isChecked());
    QCOMPARE(f.highlightedPresets(), QStringList{u"weekdays"_s});
    QVERIFY(f.editor->days() == StaffingDays::workingDays());

    // The caller's half of the round trip. Only after this does Saturday count as chosen for the
    // next click.
    f.editor->setDays(withSaturday);
    QVERIFY(f.day(W::Sat)->isChecked());
    // Monday to Saturday is six days and fits no preset, so the highlight on the weekdays goes
    // out.
    QCOMPARE(f.highlightedPresets(), QStringList());
    QVERIFY(click(f.day(W::Tue)));
    // Tuesday was chosen, so the click takes it out. Saturday is in the result because the report
    // starts from the value set last.
    QVERIFY(reported(spy) == StaffingDays({W::Mon, W::Wed, W::Thu, W::Fri, W::Sat}, M::All, H::Exclude));
    QVERIFY(f.day(W::Tue)->isChecked());
    // The keyboard takes the same road.
    f.day(W::Sun)->setFocus();
    // Space activates the focused button without a mouse event, so a handler bound to the mouse
    // alone would miss it.
    QTest::keyClick(f.day(W::Sun), Qt::Key_Space);
    // One report each for Saturday, Tuesday and Sunday. The setDays call in between added none; if
    // it did, a caller answering each report with setDays could loop.
    QCOMPARE(spy.count(), 3);
    QVERIFY(reported(spy).weekdays().contains(W::Sun));
    QVERIFY(!f.day(W::Sun)->isChecked());
}

void DayFilterEditorTest::togglingLastWeekdayReportsEmptySet()
{
    Fixture f(StaffingDays({W::Wed}, M::Even, H::AsSunday));
    QSignalSpy spy(f.editor, &DayFilterEditor::daysChanged);
    QVERIFY(click(f.day(W::Wed)));
    QCOMPARE(spy.count(), 1);
    // The editor reports the empty set and does not refuse it; an error text, if wanted, comes
    // from the caller through setErrorText.
    QVERIFY(reported(spy).weekdays().isEmpty());
    QCOMPARE(reported(spy).monthDays(), M::Even);
    // The empty set must also be accepted as input, leaving all toggles unchecked.
    f.editor->setDays(reported(spy));
    QCOMPARE(f.shownWeekdays(), StaffingWeekdaySet());
}

void DayFilterEditorTest::monthDaysAndHolidaysReport()
{
    Fixture f(StaffingDays::workingDays());
    auto *monthDays = findWidget<SegmentedChoice>(f.window.get(), u"staffing-monthdays"_s);
    QVERIFY(monthDays);
    QSignalSpy spy(f.editor, &DayFilterEditor::daysChanged);
    // Each segment is a button of its own under the choice's key plus the wire value, so
    // "-monthdays-EVEN" is clicked directly.
    QVERIFY(click(f.button(u"-monthdays-EVEN"_s)));
    QCOMPARE(spy.count(), 1);
    QVERIFY(reported(spy) == StaffingDays(kMonToFri, M::Even, H::Exclude));
    // The choice's selected value and the buttons' checked states are tested apart, since the
    // click could alter one and leave the other.
    QCOMPARE(monthDays->selected(), u"ALL"_s);
    QVERIFY(f.button(u"-monthdays-ALL"_s)->isChecked());
    QVERIFY(!f.button(u"-monthdays-EVEN"_s)->isChecked());

    // Down from "nie an Feiertagen" picks "nur an Feiertagen".
    QComboBox *holidays = f.holidays();
    QCOMPARE(holidays->currentText(), u"nie an Feiertagen"_s);
    holidays->setFocus();
    // On a closed combo box the Down key moves to the next entry, so this also relies on the entry
    // for Only standing right after the one for Exclude.
    QTest::keyClick(holidays, Qt::Key_Down);
    QCOMPARE(spy.count(), 2);
    // The month days are All again, not Even: the earlier report was never set, so it has no part
    // in this one.
    QVERIFY(reported(spy) == StaffingDays(kMonToFri, M::All, H::Only));
    // The key press would normally move the combo box to the new entry; the text must be back at
    // the caller's value.
    QCOMPARE(holidays->currentText(), u"nie an Feiertagen"_s);

    f.editor->setDays(reported(spy));
    QCOMPARE(holidays->currentText(), u"nur an Feiertagen"_s);
}

void DayFilterEditorTest::holidayOnlyMode()
{
    // Differs from the fixture's value in the holidays alone, so whatever changes on screen comes
    // from the mode.
    const StaffingDays only({W::Mon, W::Tue}, M::All, H::Only);
    Fixture f(StaffingDays({W::Mon, W::Tue}, M::All, H::Exclude));
    auto *note = findWidget<NoticeBox>(f.window.get(), u"staffing-only-note"_s);
    QVERIFY(note);
    QVERIFY(!note->isVisible());
    // Pictures of two chosen days while enabled. Monday's is compared with the struck one,
    // Tuesday's with the look after the mode is left.
    const QImage enabledSelected = f.day(W::Mon)->grab().toImage();
    const QImage enabledTuesday = f.day(W::Tue)->grab().toImage();

    f.editor->setDays(only);
    QVERIFY(note->isVisible());
    QCOMPARE(note->message(), u"Gilt nur an Feiertagen – die Wochentage zählen dann nicht."_s);
    for (const QString &key : kPresetKeys)
        QVERIFY(!f.button(u"-preset-"_s + key)->isEnabled());
    for (const StaffingWeekday weekday : StaffingWeekday::all())
        QVERIFY(!f.day(weekday)->isEnabled());
    // Disabled toggles still show the chosen weekdays, so nothing seems lost while the mode is on.
    QCOMPARE(f.shownWeekdays(), only.weekdays());
    // Month days still count in this mode, and the holiday box must stay usable because it is the
    // way out of it.
    QVERIFY(f.button(u"-monthdays-ODD"_s)->isEnabled());
    QVERIFY(f.holidays()->isEnabled());

    // A chosen day is struck through: it differs from an unchosen one drawn the same way.
    const QImage struck = f.day(W::Mon)->grab().toImage();
    // Only Monday's choice changes here; the mode stays on. Both pictures then show a disabled
    // Monday, so the difference between them comes from its being chosen.
    f.editor->setDays(only.copyWith({.weekdays = StaffingWeekdaySet{W::Tue}}));
    const QImage plain = f.day(W::Mon)->grab().toImage();
    QVERIFY(struck != plain);
    // Rules out that the chosen day is simply drawn as it was when enabled.
    QVERIFY(struck != enabledSelected);

    QSignalSpy spy(f.editor, &DayFilterEditor::daysChanged);
    // click() answers false for the disabled day, and the spy confirms that nothing was reported.
    QVERIFY(!click(f.day(W::Wed)));
    QCOMPARE(spy.count(), 0);
    QVERIFY(click(f.button(u"-monthdays-ODD"_s)));
    // Tuesday comes from the value set last, Odd from the click and Only from the mode, which a
    // month day choice does not end.
    QVERIFY(reported(spy) == StaffingDays({W::Tue}, M::Odd, H::Only));

    // Leaving the mode brings the toggles back with the weekdays kept.
    f.editor->setDays(StaffingDays({W::Tue}, M::Odd, H::Ignore));
    QVERIFY(!note->isVisible());
    QVERIFY(f.day(W::Wed)->isEnabled());
    QCOMPARE(f.shownWeekdays(), StaffingWeekdaySet{W::Tue});
    // Tuesday is chosen and enabled in both pictures, so they must match pixel for pixel with no
    // trace of the strike left.
    QCOMPARE(f.day(W::Tue)->grab().toImage(), enabledTuesday);
}

void DayFilterEditorTest::errorText()
{
    // No weekday is chosen, yet no error shows: the editor does not judge the value by itself.
    Fixture f(StaffingDays({}, M::All, H::AsSunday));
    auto *error = findWidget<ErrorLine>(f.window.get(), u"staffing-days-error"_s);
    QVERIFY(error);
    QVERIFY(!error->isVisible());
    f.editor->setErrorText(u"Mindestens einen Wochentag wählen."_s);
    QVERIFY(error->isVisible());
    QCOMPARE(error->text(), u"Mindestens einen Wochentag wählen."_s);
    // The error stands below the day row it speaks about.
    QVERIFY(error->y() > f.day(W::Mon)->y());
    // Passing nullopt takes the line away again.
    f.editor->setErrorText(std::nullopt);
    QVERIFY(!error->isVisible());

    // An error can also be given at construction. This editor has no window and is never shown, so
    // the message is checked and not the visibility.
    DayFilterEditor given(u"accrual"_s, StaffingDays::everyDay(), u"Bitte wählen."_s);
    QCOMPARE(findWidget<ErrorLine>(&given, u"accrual-days-error"_s)->message(), std::optional<QString>(u"Bitte wählen."_s));
}

void DayFilterEditorTest::keys_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("staffing") << u"staffing"_s;
    QTest::newRow("accrual") << u"accrual"_s;
}

// The same editor is used with two prefixes; every part must be found under the one it was given.
void DayFilterEditorTest::keys()
{
    QFETCH(QString, prefix);
    Fixture f(StaffingDays::everyDay(), prefix);
    QStringList keys{u"-monthdays"_s, u"-holidays"_s, u"-only-note"_s};
    for (const QString &key : kPresetKeys)
        keys.append(u"-preset-"_s + key);
    for (const StaffingWeekday weekday : StaffingWeekday::all())
        keys.append(u"-day-"_s + weekday.wire());
    for (const StaffingMonthDays value : StaffingMonthDays::all())
        keys.append(u"-monthdays-"_s + value.wire());
    // The full key is the failure message, so a missing widget is named in the log.
    for (const QString &key : keys)
        QVERIFY2(findWidget(f.window.get(), prefix + key), qPrintable(prefix + key));
    QComboBox *holidays = f.holidays();
    QCOMPARE(holidays->count(), StaffingHolidays::kCount);
    for (const StaffingHolidays value : StaffingHolidays::all()) {
        // The items carry their key as data. findData gives -1 when there is none, so the next
        // comparison catches a missing entry as well as a wrong order.
        const int index = holidays->findData(prefix + u"-holidays-"_s + value.wire());
        // An entry's position equals the value's number, the count above having ruled out extra
        // entries.
        QCOMPARE(index, int(value));
        QCOMPARE(holidays->itemText(index), value.label());
    }
    QCOMPARE(findWidget<QAbstractButton>(f.window.get(), prefix + u"-monthdays-ALL"_s)->text(), u"Alle"_s);
}

void DayFilterEditorTest::accessibility()
{
    Fixture f(StaffingDays({W::Mon}, M::All, H::AsSunday));
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    QAccessibleInterface *monday = accessibleOf(f.day(W::Mon));
    QCOMPARE(monday->role(), QAccessible::Button);
    QCOMPARE(monday->text(QAccessible::Name), u"Mo"_s);
    // A chosen day is told through the selected state, as its role is that of a plain button.
    QVERIFY(monday->state().selected);
    QVERIFY(!accessibleOf(f.day(W::Tue))->state().selected);
    f.editor->setDays(StaffingDays({W::Mon}, M::All, H::Only));
    QVERIFY(accessibleOf(f.day(W::Mon))->state().disabled);
    // Back to an enabled mode before the tab order is read, since disabled presets and days take
    // no focus.
    f.editor->setDays(StaffingDays({W::Mon}, M::All, H::AsSunday));

    // Reading order: presets, days, month days, holidays; every stop named.
    QStringList order;
    for (QWidget *stop : tabStops(f.window.get())) {
        QVERIFY2(!accessibleName(stop).isEmpty(), qPrintable(stop->objectName()));
        order.append(stop->objectName());
    }
    QStringList expected;
    for (const QString &key : kPresetKeys)
        expected.append(u"staffing-preset-"_s + key);
    for (const StaffingWeekday weekday : StaffingWeekday::all())
        expected.append(u"staffing-day-"_s + weekday.wire());
    // The segments are one stop, the chosen one; the arrows move between them.
    expected.append(u"staffing-monthdays-ALL"_s);
    expected.append(u"staffing-holidays"_s);
    // Joined into one string, so a failure prints both whole orders instead of the first differing
    // index.
    QCOMPARE(order.join(u' '), expected.join(u' '));
    // Qt on Linux names a combo box by its current entry and tells its label by
    // relation; elsewhere the name is the label.
    QCOMPARE(f.holidays()->accessibleName(), u"Feiertage"_s);

    // Sizes the fingers need: presets at least 44 × 36, days 44 high and equally wide.
    for (const QString &key : kPresetKeys) {
        const QSize size = f.button(u"-preset-"_s + key)->size();
        QVERIFY2(size.width() >= 44 && size.height() >= 36, qPrintable(key));
    }
    for (const StaffingWeekday weekday : StaffingWeekday::all()) {
        QCOMPARE(f.day(weekday)->height(), 44);
        // A row width that seven does not divide leaves spare pixels for some of the days, so one
        // pixel of difference is allowed.
        QVERIFY(qAbs(f.day(weekday)->width() - f.day(W::Mon)->width()) <= 1);
    }
}

VELMORANTHIX_TEST_MAIN(DayFilterEditorTest)

} // namespace day_filter_editor_test
#include "day_filter_editor_test.moc"
