// The staffing rule editor, headless, on drafts built here and a caller that
// acts as the staffing section does: it records each change report and hands
// the editor its inputs again. Covered: the bound switch and its numbers,
// the target menu (night category, time window), the days chip, when the more
// options stay open, the condition editor, which control reports and shows
// which field key, the dependency group's head and lines, the disabled state
// while saving, and that typing survives the refresh after each report.

#include "features/admin/staffing/staffing_rule_editor.h"

#include "core/widgets/clock_time_field.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/number_stepper.h"
#include "features/admin/staffing/day_filter_editor.h"
#include "features/admin/staffing/staffing_sentence.h"

#include "support/accessibility_probe.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace staffing_rule_editor_test {

using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

using B = StaffingBound;

// Night types run 19:00 to 07:00, across midnight, and all others 07:00 to 15:00. The short code
// and the long name differ on purpose in what they prove: some chips show the code, the menus show
// the name.
ShiftTypeDto shiftType(qint64 id, const QString &code, const QString &name, ShiftCategory category)
{
    ShiftTypeDto type;
    type.id = id;
    type.code = code;
    type.name = name;
    type.category = category;
    type.color = u"#1E7FE6"_s;
    type.startTime = LocalTime(category == ShiftCategory::Night ? 19 : 7, 0);
    type.endTime = LocalTime(category == ShiftCategory::Night ? 7 : 15, 0);
    return type;
}

// Ids are not list positions: id 3 sits at index 1. In the condition combo box the same type is
// entry 2, because entry 0 stands for no condition. Checks that use 1, 2 and 3 rely on this gap.
const QList<ShiftTypeDto> kTypes{shiftType(1, u"F"_s, u"Frühdienst"_s, ShiftCategory::Day),
                                 shiftType(3, u"N"_s, u"Nachtdienst"_s, ShiftCategory::Night)};

// The fields a test wants to vary, with defaults for the rest: one rule of at least 2 on a shift
// type. Tests fill it with designated initializers, which C++ accepts only in declaration order,
// so a new field has to go where the existing calls still name their fields in sequence.
struct DraftSpec {
    qint64 key = 1;
    StaffingTarget target = StaffingTarget::ShiftType;
    StaffingBound bound = B::AtLeast;
    QString count = u"2"_s;
    QString max{};
    std::optional<bool> offersRange{};
    ShiftCategory category = ShiftCategory::Day;
    StaffingDays days{};
    std::optional<qint64> when{};
    QString whenCount{};
    bool blocking = false;
};

// Builds a draft from the spec. A shift type target is fixed to id 3, the night type, so a test
// that expects another type has to choose it in the menu. Every other target starts without a
// shift type id.
StaffingRuleDraftPtr makeDraft(const DraftSpec &spec)
{
    StaffingRuleDraftOptions options;
    options.bound = spec.bound;
    options.offersRange = spec.offersRange;
    options.countCategory = spec.category;
    options.whenShiftTypeId = spec.when;
    options.blocking = spec.blocking;
    auto draft = std::make_shared<StaffingRuleDraft>(
        spec.days, spec.key, QString(), 1, std::nullopt,
        spec.target == StaffingTarget::ShiftType ? std::optional<qint64>(3) : std::nullopt, spec.target, std::nullopt,
        std::nullopt, options);
    // The number fields are raw text and are set after construction, so a test can start from what
    // a user may leave in a field, such as an empty count or an upper number of one blank.
    draft->countInput = spec.count;
    draft->maxInput = spec.max;
    draft->whenCountInput = spec.whenCount;
    return draft;
}

using Report = std::pair<qint64, QString>;

// The editor in a shown window with a caller that behaves like the section:
// every report is recorded and answered with the same inputs again.
struct Fixture {
    // The member list is complete before the body runs, so inputs() can already read every field,
    // while the editor pointer is still null. The callbacks handed over capture this fixture, so
    // it must stay at its address as long as the editor lives; tests that pick a setup at run time
    // hold it by unique_ptr.
    explicit Fixture(QList<StaffingRuleDraftPtr> groupDrafts, bool group = false)
        : drafts(std::move(groupDrafts)), dependency(group), window(std::make_unique<QWidget>())
    {
        auto *layout = new QVBoxLayout(window.get());
        editor = new StaffingRuleEditor(inputs());
        layout->addWidget(editor);
        window->resize(640, 900);
        window->show();
    }

    // Takes a fresh snapshot of the fixture's fields at each call. The draft pointers in it are
    // shared, so the editor and the test work on the same objects. A changed field such as errors,
    // types, narrow or enabled reaches the editor only with the next update() or report.
    StaffingRuleEditorInputs inputs()
    {
        StaffingRuleEditorInputs in;
        in.drafts = drafts;
        in.shiftTypes = types;
        // 25 December 2026 is a Friday, so this month has a holiday on a working day. The holiday
        // notes test needs that; another month could leave its notes without content.
        in.month = YearMonth(2026, 12);
        // Looks a message up by draft key and field key together, so the same field key on two
        // lines of a group stays apart. A miss gives nullopt, which the editor can tell from a
        // message.
        in.errorAt = [this](const StaffingRuleDraft &draft, const QString &key) -> std::optional<QString> {
            const auto found = errors.constFind({draft.key, key});
            return found == errors.constEnd() ? std::nullopt : std::optional<QString>(*found);
        };
        // Records the report first and then refreshes, all inside the editor's own callback. The
        // control that reported is therefore still handling its event when new inputs arrive, and
        // this is the situation the typing test depends on. The null check covers a report made
        // before the constructor has stored the pointer.
        in.changed = [this](const StaffingRuleDraftPtr &draft, const QString &key) {
            reports.append({draft->key, key});
            if (editor)
                editor->setInputs(inputs());
        };
        in.dependency = dependency;
        // With lineActions off both callbacks stay unset. The editor then keeps the add and remove
        // buttons but shows them disabled.
        if (lineActions) {
            in.addLine = [this] { ++added; };
            in.removeLine = [this](const StaffingRuleDraftPtr &draft) { removed.append(draft->key); };
        }
        in.narrow = narrow;
        in.enabled = enabled;
        return in;
    }
    // Refreshes without a report, for changes that a test makes itself and not through a control.
    void update() { editor->setInputs(inputs()); }

    // Searches the whole window at each call and gives null when the key is absent, which tests
    // use to prove that a control is gone. Fetch again after a change of structure or layout,
    // since a pointer from before may belong to a replaced widget.
    template<typename T = QWidget>
    T *widget(const QString &key) const
    {
        return findWidget<T>(window.get(), key);
    }
    StaffingMenuChip *chip(const QString &key) const { return widget<StaffingMenuChip>(key); }
    // A stepper has two names: the plain key finds its text field, and the key with the suffix
    // finds the stepper around it. So "staffing-count" is the line edit to type into and
    // "staffing-count-stepper" the widget with the floor and the error state.
    NumberStepper *stepper(const QString &key) const
    {
        return widget<NumberStepper>(key + u"-stepper"_s);
    }
    // Reads the entries from the chip itself, in order and without opening the menu. The chip has
    // to exist.
    [[nodiscard]] QStringList itemKeys(const QString &chipKey) const
    {
        QStringList keys;
        for (const StaffingMenuItem &item : chip(chipKey)->items())
            keys << item.key;
        return keys;
    }
    // Returns a list and not one key, so a test can tell no marked entry from one and from
    // several.
    [[nodiscard]] QStringList currentKeys(const QString &chipKey) const
    {
        QStringList keys;
        for (const StaffingMenuItem &item : chip(chipKey)->items()) {
            if (item.current)
                keys << item.key;
        }
        return keys;
    }
    // Opens the chip's menu as a tap does and picks the entry.
    [[nodiscard]] bool choose(const QString &chipKey, const QString &entryKey) const
    {
        StaffingMenuChip *target = chip(chipKey);
        if (!target || !click(target))
            return false;
        QMenu *menu = target->menu();
        // The menu appears through the event loop, so the entry is looked up only once the menu is
        // visible.
        if (!menu || !waitUntil([menu] { return menu->isVisible(); }))
            return false;
        // The menu's actions carry the entry key as object name, the same key that the chip lists
        // in its items.
        auto *action = menu->findChild<QAction *>(entryKey);
        if (!action)
            return false;
        action->trigger();
        return true;
    }
    // False both when the options are hidden and when they do not exist. It asks for real
    // visibility, so the window has to be shown.
    [[nodiscard]] bool optionsShown() const
    {
        QWidget *options = widget(u"staffing-more-options"_s);
        return options && options->isVisible();
    }

    QList<StaffingRuleDraftPtr> drafts;
    QList<ShiftTypeDto> types = kTypes;
    // Filled by a test and then shown with update(); the key is the draft's key and the field key.
    QHash<Report, QString> errors;
    QList<Report> reports;
    bool dependency;
    bool lineActions = true;
    bool narrow = false;
    bool enabled = true;
    int added = 0;
    QList<qint64> removed;
    // Owns the editor through the widget tree. The tab order test puts a larger window here, and
    // lookups then search that one.
    std::unique_ptr<QWidget> window;
    // A guarded pointer, since the widget tree and not this field owns the editor.
    QPointer<StaffingRuleEditor> editor;
};

// Two lines with one condition type: on days with exactly 1 F at least 1 N, on days with exactly 2
// F at most 2 N. The keys 4 and 7 are neither row numbers nor neighbours, so a line addressed by
// position would show up as a wrong key in the reports.
QList<StaffingRuleDraftPtr> conditionGroup()
{
    return {makeDraft({.key = 4, .bound = B::AtLeast, .count = u"1"_s, .when = 1, .whenCount = u"1"_s}),
            makeDraft({.key = 7, .bound = B::AtMost, .count = u"2"_s, .when = 1, .whenCount = u"2"_s})};
}

} // namespace

// A slot whose name ends in _data fills the table for its partner, which then runs once per row.
// Each test builds its own drafts and fixture, so rows do not affect each other.
class StaffingRuleEditorTest final : public QObject {
    Q_OBJECT

private slots:
    // The rows pin what a new bound does to the numbers. At least lifts an empty count or 0 to 1,
    // a range fills only a blank upper number, and at most and exactly change neither number, even
    // when the count is empty or 0.
    void boundSwitch_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("max");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("countAfter");
        QTest::addColumn<QString>("maxAfter");

        QTest::newRow("at least from a count of 0") << int(B::AtMost) << u"0"_s << QString() << u"atLeast"_s << u"1"_s << QString();
        QTest::newRow("at least from no count") << int(B::Exactly) << QString() << QString() << u"atLeast"_s << u"1"_s << QString();
        QTest::newRow("at least keeps a count") << int(B::AtMost) << u"4"_s << QString() << u"atLeast"_s << u"4"_s << QString();
        // The count of 3 gives an upper number of 4, so the new range starts out valid with its
        // lower end untouched.
        QTest::newRow("range without upper: count + 1") << int(B::AtLeast) << u"3"_s << QString() << u"range"_s << u"3"_s << u"4"_s;
        // A single blank counts as no upper number. Without a count there is nothing to add 1 to,
        // so the upper number becomes 2, and the count itself stays empty instead of being
        // guessed.
        QTest::newRow("range without count: 2") << int(B::AtMost) << QString() << u" "_s << u"range"_s << QString() << u"2"_s;
        QTest::newRow("range keeps an upper number") << int(B::AtLeast) << u"3"_s << u"9"_s << u"range"_s << u"3"_s << u"9"_s;
        // The upper number 5 stays stored although at most has no field for it, so a later switch
        // to a range finds it again.
        QTest::newRow("at most keeps 0") << int(B::Exactly) << u"0"_s << u"5"_s << u"atMost"_s << u"0"_s << u"5"_s;
        QTest::newRow("exactly keeps an empty count") << int(B::AtLeast) << QString() << QString() << u"exactly"_s << QString() << QString();
    }

    void boundSwitch()
    {
        QFETCH(int, from);
        QFETCH(QString, count);
        QFETCH(QString, max);
        QFETCH(QString, entry);
        QFETCH(QString, countAfter);
        QFETCH(QString, maxAfter);

        // Every row offers the range, since otherwise the rows that choose it would find no such
        // entry.
        Fixture f({makeDraft({.bound = B::Value(from), .count = count, .max = max, .offersRange = true})});
        QVERIFY(f.choose(u"staffing-bound"_s, u"staffing-bound-"_s + entry));
        const StaffingRuleDraft &draft = *f.drafts.first();
        QCOMPARE(staffingMemberOf(draft.bound), entry);
        QCOMPARE(draft.countInput, countAfter);
        QCOMPARE(draft.maxInput, maxAfter);
        // A new bound is reported under the key of the maximum, and just once. In the range rows
        // the bound and the upper number may both change, yet the caller still gets a single
        // report.
        QCOMPARE(f.reports, (QList<Report>{{1, u"maxCount"_s}}));
        // The sentence follows: the upper stepper exactly for a range, the count's floor by the bound.
        QCOMPARE(f.stepper(u"staffing-upper"_s) != nullptr, entry == u"range"_s);
        QCOMPARE(f.stepper(u"staffing-count"_s)->options().floor, draft.countFloor());
        QCOMPARE(f.chip(u"staffing-bound"_s)->chipText(), draft.bound.label());
    }

    void rangeEntryOnlyWhereOffered_data()
    {
        QTest::addColumn<bool>("offersRange");
        QTest::newRow("offered") << true;
        QTest::newRow("not offered") << false;
    }

    // The range entry depends on the draft's own flag and not on the bound in use. It is read
    // before and after a change, because a menu that offered the range only for the current bound
    // would lose it on the first switch.
    void rangeEntryOnlyWhereOffered()
    {
        QFETCH(bool, offersRange);
        Fixture f({makeDraft({.bound = B::AtMost, .offersRange = offersRange})});
        const QStringList keys{u"staffing-bound-atLeast"_s, u"staffing-bound-atMost"_s, u"staffing-bound-exactly"_s};
        const QStringList expected = offersRange ? keys + QStringList{u"staffing-bound-range"_s} : keys;
        QCOMPARE(f.itemKeys(u"staffing-bound"_s), expected);
        QVERIFY(f.choose(u"staffing-bound"_s, u"staffing-bound-exactly"_s));
        QCOMPARE(f.itemKeys(u"staffing-bound"_s), expected);  // still after another bound
        QCOMPARE(f.currentKeys(u"staffing-bound"_s), QStringList{u"staffing-bound-exactly"_s});
    }

    // Written for a bug: at 400 px the bar read "Mehr Optionen: …, B…".
    void theMoreOptionsBarShowsItsWholeListWhenNarrow()
    {
        Fixture f({makeDraft({.bound = B::AtMost})});
        f.window->resize(300, 900);
        auto *text = f.widget<QLabel>(u"staffing-more-text"_s);
        QVERIFY(text);
        QCOMPARE(text->text(), u"Mehr Optionen: Qualifikation, Feiertage, Bedingung"_s);
        // The layout follows the resize with a delay, so this retries. Comparing with the width of
        // the text on one line proves that the case is a real one; with a wide label the checks
        // after it would mean nothing.
        QTRY_VERIFY(text->width() < text->fontMetrics().horizontalAdvance(text->text()));  // too narrow for one line
        // It takes a second line instead of being cut.
        QTRY_VERIFY(text->height() >= text->heightForWidth(text->width()));
        // One line needs about one font height, two lines about two, so the limit lies halfway.
        // With a font height of 16 px the limit is 24: a single line stays below it and two lines,
        // at about 32, pass, whatever the exact line spacing.
        QVERIFY(text->heightForWidth(text->width()) > text->fontMetrics().height() * 3 / 2);
    }

    // The night category has a menu entry only while the rule counts it. Once another target is
    // chosen the entry disappears and only the plain category is left, so a user cannot pick the
    // night category anew from this menu.
    void nightCategoryOnlyWhileCounted()
    {
        Fixture f({makeDraft({.target = StaffingTarget::Category, .category = ShiftCategory::Night})});
        QVERIFY(f.itemKeys(u"staffing-target"_s).contains(u"staffing-target-category-night"_s));
        QCOMPARE(f.currentKeys(u"staffing-target"_s), QStringList{u"staffing-target-category-night"_s});
        QCOMPARE(f.chip(u"staffing-target"_s)->chipText(), u"Personen im Nachtdienst"_s);

        QVERIFY(f.choose(u"staffing-target"_s, u"staffing-target-type-1"_s));
        const StaffingRuleDraft &draft = *f.drafts.first();
        QCOMPARE(draft.target, StaffingTarget(StaffingTarget::ShiftType));
        QCOMPARE(draft.shiftTypeId, std::optional<qint64>(1));
        QCOMPARE(f.itemKeys(u"staffing-target"_s),
                 (QStringList{u"staffing-target-type-1"_s, u"staffing-target-type-3"_s, u"staffing-target-category"_s,
                              u"staffing-target-window"_s}));
        QCOMPARE(f.currentKeys(u"staffing-target"_s), QStringList{u"staffing-target-type-1"_s});
        // The target and the shift type id change together but come as one report under the shift
        // type's key.
        QCOMPARE(f.reports, (QList<Report>{{1, u"shiftTypeId"_s}}));
    }

    // Each time is filled on its own: 07:00 for the start and 19:30 for the end, and only where
    // the field is blank. Two blanks count as blank, and a typed 06:15 stays while its empty end
    // still becomes 19:30.
    void windowFillsOnlyBlankTimes_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("startAfter");
        QTest::addColumn<QString>("endAfter");
        QTest::newRow("blank") << QString() << u"  "_s << u"07:00"_s << u"19:30"_s;
        QTest::newRow("start typed") << u"06:15"_s << QString() << u"06:15"_s << u"19:30"_s;
        QTest::newRow("both typed") << u"20:00"_s << u"23:00"_s << u"20:00"_s << u"23:00"_s;
    }

    void windowFillsOnlyBlankTimes()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, startAfter);
        QFETCH(QString, endAfter);
        StaffingRuleDraftPtr draft = makeDraft({.bound = B::AtMost, .blocking = true});
        draft->startInput = start;
        draft->endInput = end;
        Fixture f({draft});
        QVERIFY(f.choose(u"staffing-target"_s, u"staffing-target-window"_s));
        QCOMPARE(draft->startInput, startAfter);
        QCOMPARE(draft->endInput, endAfter);
        // The fields have to show what the draft now holds, so a default written to the draft
        // alone would fail here.
        QCOMPARE(f.widget<QLineEdit>(u"staffing-start"_s)->text(), startAfter);
        QCOMPARE(f.widget<QLineEdit>(u"staffing-end"_s)->text(), endAfter);
        QVERIFY(f.widget<QLabel>(u"staffing-window-text"_s)->isVisible());
    }

    // A time window is treated as an at least rule whatever bound is stored. The chip says so and
    // cannot be used, and the blocking card gives way to a note. Going back to a shift type brings
    // the stored values into view again.
    void windowRuleCountsAtLeastAndKeepsItsBound()
    {
        StaffingRuleDraftPtr draft = makeDraft({.bound = B::AtMost, .blocking = true});
        Fixture f({draft});
        QVERIFY(f.widget(u"staffing-effect-block"_s)->isVisible());
        QVERIFY(f.choose(u"staffing-target"_s, u"staffing-target-window"_s));

        StaffingMenuChip *bound = f.chip(u"staffing-bound"_s);
        QCOMPARE(bound->chipText(), u"Mindestens"_s);
        QVERIFY(bound->isInert());
        QVERIFY(!bound->isEnabled());
        QVERIFY(!f.widget(u"staffing-effect-block"_s)->isVisible());
        QCOMPARE(f.widget<QLabel>(u"staffing-effect-note"_s)->text(),
                 u"Mindestens-Regeln warnen nur – zu wenige markiert der Plan."_s);
        QCOMPARE(f.widget<QLabel>(u"staffing-more-text"_s)->text(), u"Mehr Optionen: Qualifikation, Feiertage"_s);
        QVERIFY(!f.widget(u"staffing-condition"_s)->isVisibleTo(f.window.get()));
        // Stored, not shown: the bound and the blocking mark wait for another target.
        QCOMPARE(draft->bound, B(B::AtMost));
        QVERIFY(draft->blocking);
        // The stored mark and canBlock() answer different questions: the mark is what the user
        // once chose, canBlock() is whether the rule in its present form may block. Code that acts
        // on blocking needs both.
        QVERIFY(!draft->canBlock());

        QVERIFY(f.choose(u"staffing-target"_s, u"staffing-target-type-3"_s));
        QCOMPARE(f.chip(u"staffing-bound"_s)->chipText(), u"Höchstens"_s);
        QVERIFY(f.widget<QAbstractButton>(u"staffing-effect-block"_s)->isChecked());
        // The time fields leave the widget tree with the window target instead of staying hidden,
        // so a lookup finds nothing.
        QVERIFY(f.stepper(u"staffing-start"_s) == nullptr && f.widget(u"staffing-start"_s) == nullptr);
    }

    void windowTimesReport()
    {
        StaffingRuleDraftPtr draft = makeDraft({.target = StaffingTarget::Window});
        draft->startInput = u"07:00"_s;
        draft->endInput = u"19:30"_s;
        Fixture f({draft});
        QCOMPARE(f.widget<QLabel>(u"staffing-window-text"_s)->text(), staffingWindowText(LocalTime(7, 0), LocalTime(19, 30)));
        auto *end = f.widget<QLineEdit>(u"staffing-end"_s);
        // Each keystroke makes a report, so only the last one is compared. The text "7.5" is no
        // time, but it still goes to the draft as typed; dropping it would take away the user's
        // input in the middle of typing.
        QVERIFY(typeInto(end, u"7.5"_s));
        QCOMPARE(draft->endInput, u"7.5"_s);
        QCOMPARE(f.reports.last(), (Report{1, u"windowEnd"_s}));
        QVERIFY(!f.widget(u"staffing-window-text"_s)->isVisible());  // no time
        // The window text has just been hidden by the refresh, and the field must not lose the
        // focus through that, or the next key would go elsewhere.
        QVERIFY(end->hasFocus());
        QVERIFY(typeInto(end, u"22:00"_s));
        QCOMPARE(draft->endInput, u"22:00"_s);
        QVERIFY(f.widget(u"staffing-window-text"_s)->isVisible());
    }

    // In a group the days belong to all lines, so one choice writes the same filter to each draft
    // and reports each of them, in list order.
    void daysChip()
    {
        QList<StaffingRuleDraftPtr> group = conditionGroup();
        group.first()->days = StaffingDays::workingDays();
        group.last()->days = StaffingDays::workingDays();
        Fixture f(group, true);
        QCOMPARE(f.chip(u"staffing-days"_s)->chipText(), StaffingDayPreset(StaffingDayPreset::Weekdays).label());
        QVERIFY(!f.optionsShown());

        // Custom changes nothing but opens the day filter.
        QVERIFY(f.choose(u"staffing-days"_s, u"staffing-days-custom"_s));
        QVERIFY(f.reports.isEmpty());
        QVERIFY(f.optionsShown());
        QVERIFY(group.first()->days == StaffingDays::workingDays());

        QVERIFY(f.choose(u"staffing-days"_s, u"staffing-days-even"_s));
        // The even days entry sets all three parts of the filter: every weekday, even days of the
        // month, and holidays counted as Sundays. Whatever the working days filter held before is
        // replaced.
        const StaffingDays even(StaffingWeekdaySet::everyDay(), StaffingMonthDays::Even, StaffingHolidays::AsSunday);
        for (const StaffingRuleDraftPtr &draft : group)
            QVERIFY(draft->days == even);
        QCOMPARE(f.reports, (QList<Report>{{4, u"weekdays"_s}, {7, u"weekdays"_s}}));
        QCOMPARE(f.currentKeys(u"staffing-days"_s), QStringList{u"staffing-days-even"_s});
    }

    // The options stay open while something inside them needs to be seen: a day filter that the
    // chip has no preset for, or a message on one of their fields. The first row is the
    // counterpart with nothing to show.
    void moreOptionsHeldOpen_data()
    {
        QTest::addColumn<bool>("customDays");
        QTest::addColumn<QString>("errorKey");
        QTest::addColumn<bool>("heldOpen");
        QTest::newRow("nothing holds them") << false << QString() << false;
        QTest::newRow("custom day filter") << true << QString() << true;
        QTest::newRow("label error") << false << u"label"_s << true;
        QTest::newRow("qualification error") << false << u"qualification"_s << true;
        QTest::newRow("condition count error") << false << u"whenCount"_s << true;
    }

    void moreOptionsHeldOpen()
    {
        QFETCH(bool, customDays);
        QFETCH(QString, errorKey);
        QFETCH(bool, heldOpen);
        StaffingRuleDraftPtr draft = makeDraft({});
        if (customDays)
            draft->days = StaffingDays({StaffingWeekday::Mon, StaffingWeekday::Wed}, StaffingMonthDays::All,
                                       StaffingHolidays::AsSunday);
        Fixture f({draft});
        if (!errorKey.isEmpty()) {
            // The message is added after construction, so this also proves that a refresh can open
            // the options and not just the first build.
            f.errors.insert({1, errorKey}, u"Fehler"_s);
            f.update();
        }
        QCOMPARE(f.optionsShown(), heldOpen);
        QVERIFY(click(f.widget(u"staffing-more"_s)));
        QVERIFY(f.optionsShown());
        QCOMPARE(f.editor->expanded(), !heldOpen);  // a tap on held-open options only clears the flag
        // Without a reason to stay open, the first tap opened the options and this one closes
        // them. With a reason, they are still shown after both taps, so a message cannot be folded
        // away.
        QVERIFY(click(f.widget(u"staffing-more"_s)));
        QCOMPARE(f.optionsShown(), heldOpen);
    }

    void conditionType_data()
    {
        QTest::addColumn<QString>("whenCount");
        QTest::addColumn<QString>("whenCountAfter");
        QTest::newRow("blank count gets 1") << u" "_s << u"1"_s;
        QTest::newRow("a count stays") << u"3"_s << u"3"_s;
    }

    // Choosing a condition type also needs a number of people, so a blank condition count becomes
    // 1 while a typed 3 stays. Both changes go out as one report, under the key of the type.
    void conditionType()
    {
        QFETCH(QString, whenCount);
        QFETCH(QString, whenCountAfter);
        StaffingRuleDraftPtr draft = makeDraft({.whenCount = whenCount});
        Fixture f({draft});
        QVERIFY(click(f.widget(u"staffing-more"_s)));
        auto *condition = f.widget<QComboBox>(u"staffing-condition"_s);
        QVERIFY(condition->isVisible());
        QCOMPARE(condition->currentText(), u"immer (keine Bedingung)"_s);
        QCOMPARE(condition->itemText(2), u"Nachtdienst"_s);
        QVERIFY(!condition->itemIcon(2).isNull());  // the type's chip before its name
        // The signal is sent by hand because Qt emits activated only for a choice by the user, not
        // for a current index set from code. Entry 0 is no condition, so entry 2 is the second
        // shift type, id 3.
        emit condition->activated(2);
        QCOMPARE(draft->whenShiftTypeId, std::optional<qint64>(3));
        QCOMPARE(draft->whenCountInput, whenCountAfter);
        QCOMPARE(f.reports, (QList<Report>{{1, u"whenShiftTypeId"_s}}));
        QCOMPARE(f.widget<QLabel>(u"staffing-effect-note"_s)->text(),
                 u"Regeln mit Bedingung warnen nur – der Tag wird im Plan markiert."_s);
    }

    // Which control reports which field key.
    void reportedKeys_data()
    {
        QTest::addColumn<QString>("setup");    // "atMost", "range", "window", "group"
        QTest::addColumn<QString>("control");  // a button to click, a chip with "/" and its entry, a field with "=" and a text
        QTest::addColumn<QList<Report>>("reported");
        // Short form for the rows with a single draft, whose key is 1 by default.
        const auto one = [](const QString &key) { return QList<Report>{{1, key}}; };
        QTest::newRow("count stepper") << u"atMost"_s << u"staffing-count-plus"_s << one(u"minCount"_s);
        // This row and the other typed ones use a single character, because every keystroke
        // reports. A longer text would give one report per character and fail the comparison with
        // one entry.
        QTest::newRow("count typed") << u"atMost"_s << u"staffing-count=5"_s << one(u"minCount"_s);
        QTest::newRow("upper stepper") << u"range"_s << u"staffing-upper-minus"_s << one(u"maxCount"_s);
        QTest::newRow("bound menu") << u"atMost"_s << u"staffing-bound/staffing-bound-exactly"_s << one(u"maxCount"_s);
        QTest::newRow("target menu") << u"atMost"_s << u"staffing-target/staffing-target-category"_s << one(u"shiftTypeId"_s);
        QTest::newRow("days chip") << u"atMost"_s << u"staffing-days/staffing-days-weekend"_s << one(u"weekdays"_s);
        QTest::newRow("day filter") << u"atMost"_s << u"staffing-day-MON"_s << one(u"weekdays"_s);
        QTest::newRow("qualification") << u"atMost"_s << u"staffing-qualification#2"_s << one(u"qualification"_s);
        QTest::newRow("condition") << u"atMost"_s << u"staffing-condition#1"_s << one(u"whenShiftTypeId"_s);
        QTest::newRow("label") << u"atMost"_s << u"staffing-label=S"_s << one(u"label"_s);
        QTest::newRow("effect card") << u"atMost"_s << u"staffing-effect-block"_s << one(u"blocking"_s);
        QTest::newRow("window start") << u"window"_s << u"staffing-start=6"_s << one(u"windowStart"_s);
        // A control on a line reports that line's key alone, here 7, while the head controls in
        // the last rows report 4 and then 7.
        QTest::newRow("line condition count") << u"group"_s << u"staffing-dep-7-when-plus"_s
                                              << QList<Report>{{7, u"whenCount"_s}};
        QTest::newRow("line count") << u"group"_s << u"staffing-dep-4-count-plus"_s << QList<Report>{{4, u"minCount"_s}};
        QTest::newRow("line bound") << u"group"_s << u"staffing-dep-7-bound/staffing-dep-7-bound-atLeast"_s
                                    << QList<Report>{{7, u"maxCount"_s}};
        QTest::newRow("head condition") << u"group"_s << u"staffing-when/staffing-when-3"_s
                                        << QList<Report>{{4, u"whenShiftTypeId"_s}, {7, u"whenShiftTypeId"_s}};
        QTest::newRow("head target") << u"group"_s << u"staffing-target/staffing-target-category"_s
                                     << QList<Report>{{4, u"shiftTypeId"_s}, {7, u"shiftTypeId"_s}};
    }

    void reportedKeys()
    {
        QFETCH(QString, setup);
        QFETCH(QString, control);
        QFETCH(QList<Report>, reported);
        std::unique_ptr<Fixture> f;
        if (setup == u"group"_s) {
            f = std::make_unique<Fixture>(conditionGroup(), true);
        } else {
            // The upper number starts at 4 against a count of 2, so the minus button of the range
            // still has room: it goes to 3 and reports. An upper number close to the count could
            // leave the button without effect.
            DraftSpec spec{.bound = setup == u"range"_s ? B::Range : B::AtMost, .max = u"4"_s, .offersRange = true};
            if (setup == u"window"_s)
                spec.target = StaffingTarget::Window;
            f = std::make_unique<Fixture>(QList<StaffingRuleDraftPtr>{makeDraft(spec)});
        }
        // The day filter, the combo boxes and the label are inside the more options, which have to
        // be opened before a click or a key can reach them. The prefix ends in a hyphen so that it
        // does not match "staffing-days", the chip in the sentence.
        if (control.startsWith(u"staffing-day-"_s) || control.contains(u'#') || control.startsWith(u"staffing-label"_s))
            QVERIFY(click(f->widget(u"staffing-more"_s)));

        if (control.contains(u'/')) {
            QVERIFY(f->choose(control.section(u'/', 0, 0), control.section(u'/', 1)));
        } else if (control.contains(u'=')) {
            QVERIFY(typeInto(f->widget(control.section(u'=', 0, 0)), control.section(u'=', 1)));
        } else if (control.contains(u'#')) {
            auto *combo = f->widget<QComboBox>(control.section(u'#', 0, 0));
            QVERIFY(combo && combo->isVisible());
            emit combo->activated(control.section(u'#', 1).toInt());
        } else {
            QVERIFY(click(f->widget(control)));
        }
        // The whole list is compared, so an additional report fails the row too. That includes one
        // caused by opening the more options, which must not count as a change.
        QCOMPARE(f->reports, reported);
    }

    // Where a message of each field key shows.
    void errorPlaces_data()
    {
        QTest::addColumn<int>("bound");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("place");  // a chip or stepper that turns red, or a field whose message shows
        QTest::newRow("count") << int(B::AtLeast) << u"minCount"_s << u"stepper:staffing-count"_s;
        QTest::newRow("maximum of at most") << int(B::AtMost) << u"maxCount"_s << u"stepper:staffing-count"_s;
        QTest::newRow("maximum of a range") << int(B::Range) << u"maxCount"_s << u"stepper:staffing-upper"_s;
        QTest::newRow("shift type") << int(B::AtLeast) << u"shiftTypeId"_s << u"chip:staffing-target"_s;
        QTest::newRow("category") << int(B::AtLeast) << u"countCategory"_s << u"chip:staffing-target"_s;
        QTest::newRow("weekdays") << int(B::AtLeast) << u"weekdays"_s << u"chip:staffing-days"_s;
        QTest::newRow("qualification") << int(B::AtLeast) << u"qualification"_s << u"field:staffing-qualification"_s;
        QTest::newRow("label") << int(B::AtLeast) << u"label"_s << u"field:staffing-label"_s;
        QTest::newRow("condition") << int(B::AtLeast) << u"whenShiftTypeId"_s << u"field:staffing-condition"_s;
        QTest::newRow("general") << int(B::AtLeast) << QString() << u"line:staffing-error-general"_s;
    }

    void errorPlaces()
    {
        QFETCH(int, bound);
        QFETCH(QString, key);
        QFETCH(QString, place);
        // Every row has an upper number and offers the range, so the rows differ only in the bound
        // and the field key.
        Fixture f({makeDraft({.bound = B::Value(bound), .max = u"5"_s, .offersRange = true})});
        f.errors.insert({1, key}, u"Meldung"_s);
        f.update();
        const QString kind = place.section(u':', 0, 0);
        const QString name = place.section(u':', 1);
        if (kind == u"stepper"_s) {
            QVERIFY(f.stepper(name)->hasError());
            QStringList red;
            // The upper stepper exists only for a range, hence the null check. Collecting all red
            // steppers proves that the other number stays unmarked, which a check of the expected
            // one alone would not.
            for (const QString &other : {u"staffing-count"_s, u"staffing-upper"_s}) {
                if (f.stepper(other) && f.stepper(other)->hasError())
                    red << other;
            }
            QCOMPARE(red, QStringList{name});
        } else if (kind == u"chip"_s) {
            QVERIFY(f.chip(name)->hasError());
            QVERIFY(!f.chip(u"staffing-bound"_s)->hasError());  // the bound chip never shows one
        } else if (kind == u"field"_s) {
            // The options count as open through the message itself, as no tap is made here. For
            // the condition type the check passes whether they are open or closed.
            QVERIFY(f.optionsShown() || key == u"whenShiftTypeId"_s);
            // The message is held by the frame around the input, which is its direct parent.
            // Another widget between the two would make this cast null and fail the row.
            auto *field = qobject_cast<FieldFrame *>(f.widget(name)->parentWidget());
            QVERIFY(field);
            QCOMPARE(field->error(), std::optional<QString>(u"Meldung"_s));
        } else {
            auto *line = f.widget<ErrorLine>(name);
            QVERIFY(line && line->isVisible());
            QCOMPARE(line->message(), std::optional<QString>(u"Meldung"_s));
        }
        // The first lines under the sentence show the target's and the count's messages.
        if (key == u"minCount"_s)
            QCOMPARE(f.widget<ErrorLine>(u"staffing-count-error"_s)->message(), std::optional<QString>(u"Meldung"_s));
    }

    // The head holds what the lines share: target, condition type and days. The lines hold the
    // condition count, the bound and the numbers. First the texts are checked, then that a head
    // choice reaches both drafts and a line choice only its own.
    void dependencyHeadAndLines()
    {
        QList<StaffingRuleDraftPtr> group = conditionGroup();
        Fixture f(group, true);
        QCOMPARE(f.chip(u"staffing-target"_s)->chipText(), u"N"_s);
        QCOMPARE(f.chip(u"staffing-when"_s)->chipText(), u"F"_s);
        QCOMPARE(f.currentKeys(u"staffing-when"_s), QStringList{u"staffing-when-1"_s});
        // Codes in the head's target menu, no window.
        QCOMPARE(f.itemKeys(u"staffing-target"_s),
                 (QStringList{u"staffing-target-type-1"_s, u"staffing-target-type-3"_s, u"staffing-target-category"_s}));
        // The chip is short and shows the code N, while the entry behind it has the full name, so
        // a check on one does not cover the other.
        QCOMPARE(f.chip(u"staffing-target"_s)->items().at(1).label, u"Nachtdienst"_s);
        QCOMPARE(f.chip(u"staffing-dep-4-bound"_s)->chipText(), u"mindestens"_s);
        QVERIFY(f.widget<QLabel>(u"staffing-helper"_s)->text().endsWith(u" Jede Zeile gilt nur an Tagen mit genau dieser Anzahl F."_s));
        QCOMPARE(f.widget<QLabel>(u"staffing-effect-note"_s)->text(),
                 u"Regeln mit Bedingung warnen nur – der Tag wird im Plan markiert."_s);
        QCOMPARE(f.widget<QLabel>(u"staffing-more-text"_s)->text(), u"Mehr Optionen: Qualifikation, Feiertage"_s);
        QVERIFY(!f.widget(u"staffing-label"_s)->isVisibleTo(f.window.get()));

        // The head acts on the group, a line on itself.
        QVERIFY(f.choose(u"staffing-when"_s, u"staffing-when-3"_s));
        for (const StaffingRuleDraftPtr &draft : group)
            QCOMPARE(draft->whenShiftTypeId, std::optional<qint64>(3));
        QVERIFY(f.choose(u"staffing-target"_s, u"staffing-target-category"_s));
        for (const StaffingRuleDraftPtr &draft : group)
            QCOMPARE(draft->target, StaffingTarget(StaffingTarget::Category));
        // The head's chip uses a short word for the category, unlike the sentence of a single
        // rule, which speaks of persons.
        QCOMPARE(f.chip(u"staffing-target"_s)->chipText(), u"Tagdienst"_s);

        // The two head choices have each reported both lines. Clearing the list lets the
        // comparison below show that the line controls report key 7 alone.
        f.reports.clear();
        QVERIFY(f.choose(u"staffing-dep-7-bound"_s, u"staffing-dep-7-bound-exactly"_s));
        // The count goes from 2 to 3. The bound was changed just before, so this also shows that
        // the steppers still work after that refresh.
        QVERIFY(click(f.widget(u"staffing-dep-7-count-plus"_s)));
        QCOMPARE(group.last()->bound, B(B::Exactly));
        QCOMPARE(group.last()->countInput, u"3"_s);
        QCOMPARE(group.first()->bound, B(B::AtLeast));
        QCOMPARE(group.first()->countInput, u"1"_s);
        QCOMPARE(f.reports, (QList<Report>{{7, u"maxCount"_s}, {7, u"minCount"_s}}));

        // A condition count of 0 is a line for days without the condition type.
        auto *when = f.widget<QLineEdit>(u"staffing-dep-4-when"_s);
        QVERIFY(typeInto(when, u"0"_s));
        QCOMPARE(group.first()->whenCountInput, u"0"_s);
        // 0 is the lowest condition count, so the minus button is off there, while the draft
        // remains valid: the line then asks for at least 1 N on days without F.
        QVERIFY(!f.widget(u"staffing-dep-4-when-minus"_s)->isEnabled());
        QVERIFY(group.first()->validate().isEmpty());
    }

    void lineActions_data()
    {
        QTest::addColumn<bool>("actions");
        QTest::newRow("with actions") << true;
        QTest::newRow("while saving: none") << false;
    }

    // The buttons keep their place, text and tooltip in both rows; only their use depends on the
    // callbacks. That way the lines do not shift when saving starts or ends.
    void lineActions()
    {
        QFETCH(bool, actions);
        QList<StaffingRuleDraftPtr> group = conditionGroup();
        Fixture f(group, true);
        f.lineActions = actions;
        f.update();
        auto *add = f.widget<QAbstractButton>(u"staffing-dep-add"_s);
        auto *remove = f.widget<QAbstractButton>(u"staffing-dep-7-remove"_s);
        QCOMPARE(add->text(), u"Zeile"_s);
        QCOMPARE(remove->toolTip(), u"Zeile entfernen"_s);
        QCOMPARE(add->isEnabled(), actions);
        QCOMPARE(remove->isEnabled(), actions);
        QCOMPARE(f.widget(u"staffing-dep-4-remove"_s)->isEnabled(), actions);
        if (actions) {
            QVERIFY(click(add));
            // The fixture merely counts the add click and leaves the drafts alone, so no line is
            // rebuilt in between and the remove button fetched earlier is still the one on screen.
            QVERIFY(click(remove));
            QCOMPARE(f.added, 1);
            QCOMPARE(f.removed, QList<qint64>{7});
        }
    }

    void lineAndGroupStructureChanges()
    {
        QList<StaffingRuleDraftPtr> group = conditionGroup();
        Fixture f(group, true);
        QVERIFY(!f.widget(u"staffing-dep-8"_s));
        // The section adds a line: the view is made again with it.
        f.drafts.append(makeDraft({.key = 8, .bound = B::AtMost, .count = u"3"_s, .when = 1, .whenCount = u"3"_s}));
        f.update();
        QVERIFY(f.widget(u"staffing-dep-8"_s));
        // The identity comes from the first draft's key, so a line added at the end does not
        // change it.
        QCOMPARE(f.editor->identity(), u"staffing-editor-4"_s);
        // A range grows an upper stepper on its line only.
        group.last()->offersRange = true;
        f.update();
        QVERIFY(f.choose(u"staffing-dep-7-bound"_s, u"staffing-dep-7-bound-range"_s));
        QVERIFY(f.stepper(u"staffing-dep-7-upper"_s));
        QVERIFY(!f.stepper(u"staffing-dep-4-upper"_s));
        // The blank upper number is filled by the same rule as in a single rule: the count of 2
        // gives 3.
        QCOMPARE(group.last()->maxInput, u"3"_s);
    }

    // Id 99 is in no list the editor gets, as with a shift type that has been removed since. The
    // chip and the lines fall back to the code stored in the draft, the menu offers just the known
    // types, and none of them is marked as current.
    void missingConditionTypeShowsItsStoredCode()
    {
        QList<StaffingRuleDraftPtr> group = conditionGroup();
        for (const StaffingRuleDraftPtr &draft : group) {
            draft->whenShiftTypeId = 99;
            draft->whenShiftCode = u"XD"_s;
        }
        Fixture f(group, true);
        QCOMPARE(f.chip(u"staffing-when"_s)->chipText(), u"XD"_s);
        QVERIFY(f.currentKeys(u"staffing-when"_s).isEmpty());
        QCOMPARE(f.itemKeys(u"staffing-when"_s), (QStringList{u"staffing-when-1"_s, u"staffing-when-3"_s}));
        QVERIFY(findByText<QLabel>(f.widget(u"staffing-dep-7"_s), u"XD"_s));
    }

    // An at least line has no maximum on screen, so a message for one must not turn its count red.
    // For an at most line the count is the maximum, and the same key has to show there.
    void lineCountErrors_data()
    {
        QTest::addColumn<qint64>("line");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("shown");
        QTest::newRow("at least: no maximum message") << qint64(4) << u"maxCount"_s << false;
        QTest::newRow("at least: the count's message") << qint64(4) << u"minCount"_s << true;
        QTest::newRow("at most: the maximum's message") << qint64(7) << u"maxCount"_s << true;
    }

    void lineCountErrors()
    {
        QFETCH(qint64, line);
        QFETCH(QString, key);
        QFETCH(bool, shown);
        Fixture f(conditionGroup(), true);
        f.errors.insert({line, key}, u"Zu viele"_s);
        f.update();
        const QString prefix = u"staffing-dep-"_s + QString::number(line);
        QCOMPARE(f.stepper(prefix + u"-count"_s)->hasError(), shown);
        // The error line exists in either case and holds no message when there is nothing to show,
        // so it can be read without a null check. The red stepper and the text have to agree.
        QCOMPARE(f.widget<ErrorLine>(prefix + u"-count-error"_s)->message().has_value(), shown);
    }

    void disabledWhileSaving_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::newRow("ordinary rule") << u"atMost"_s;
        QTest::newRow("time window") << u"window"_s;
        QTest::newRow("dependency group") << u"group"_s;
    }

    // Every visible input has to be locked while saving, found by its widget class and not by a
    // list of names, so that a control added later is covered as well.
    void disabledWhileSaving()
    {
        QFETCH(QString, setup);
        std::unique_ptr<Fixture> f;
        if (setup == u"group"_s) {
            f = std::make_unique<Fixture>(conditionGroup(), true);
        } else {
            StaffingRuleDraftPtr draft = makeDraft({.target = setup == u"window"_s ? StaffingTarget::Window
                                                                                    : StaffingTarget::ShiftType,
                                                    .bound = B::AtMost});
            // A custom day filter keeps the more options open.
            draft->days = StaffingDays({StaffingWeekday::Tue}, StaffingMonthDays::All, StaffingHolidays::AsSunday);
            f = std::make_unique<Fixture>(QList<StaffingRuleDraftPtr>{draft});
        }
        // The ordinary and the window rule are already open through their day filter, and the
        // click leaves them so. The group is closed and needs the click. The next line checks the
        // result for all three.
        QVERIFY(click(f->widget(u"staffing-more"_s)) || f->optionsShown());
        QVERIFY(f->optionsShown());
        // Searches again at each call, because a refresh may have replaced widgets. Hidden
        // controls are left out, and so is the button for the more options, which stays usable.
        const auto controls = [&f] {
            QList<QWidget *> found;
            for (QWidget *w : f->editor->findChildren<QWidget *>()) {
                if (w->isVisibleTo(f->window.get()) && w->objectName() != u"staffing-more"_s
                    && (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)))
                    found << w;
            }
            return found;
        };
        // Guards the loop below: with an empty list it would pass without checking one control.
        QVERIFY(controls().size() > 10);
        f->enabled = false;
        f->update();
        for (QWidget *w : controls())
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        // Opening the options changes no data, so a user may still look at them while the rule is
        // being saved.
        QVERIFY(f->widget(u"staffing-more"_s)->isEnabled());

        f->enabled = true;
        f->update();
        // A group has no single count field, so keys that a setup lacks are skipped.
        for (const QString &key : {u"staffing-count"_s, u"staffing-label"_s, u"staffing-qualification"_s})
            QVERIFY(!f->widget(key) || f->widget(key)->isEnabled());
    }

    // The caller answers each report with new inputs, so a field that was made anew on refresh
    // would lose focus, cursor and selection after the first letter. The guarded pointers would
    // turn null in that case.
    void typingSurvivesTheRefresh()
    {
        StaffingRuleDraftPtr draft = makeDraft({});
        Fixture f({draft});
        QVERIFY(click(f.widget(u"staffing-more"_s)));
        QPointer<QLineEdit> label = f.widget<QLineEdit>(u"staffing-label"_s);
        const QString hint = label->placeholderText();
        QVERIFY(typeInto(label, u"Nacht"_s));
        // Five letters, five reports, and so five refreshes while typing. The checks after this
        // one hold only if the field survived all of them.
        QCOMPARE(f.reports.size(), 5);
        QVERIFY(label);
        QCOMPARE(f.widget<QLineEdit>(u"staffing-label"_s), label.data());
        QVERIFY(label->hasFocus());
        QCOMPARE(label->text(), u"Nacht"_s);
        // The cursor stands behind the fifth letter. Writing the text back on refresh, even the
        // same text, could move it, and in the middle of a word the next letter would then land in
        // the wrong place.
        QCOMPARE(label->cursorPosition(), 5);
        QCOMPARE(draft->labelInput, u"Nacht"_s);
        // The hint is the default label made from the rule itself. A typed label is no part of it,
        // so it is unchanged here, while the new bound further down does change it.
        QCOMPARE(label->placeholderText(), hint);

        // A change made elsewhere (the section's) keeps the selection and updates the hint in place.
        label->setSelection(1, 2);
        draft->bound = B::Exactly;
        f.update();
        QCOMPARE(f.widget<QLineEdit>(u"staffing-label"_s), label.data());
        QCOMPARE(label->selectedText(), u"ac"_s);
        QCOMPARE(label->placeholderText(), draft->defaultLabel(kTypes));
        QVERIFY(label->placeholderText() != hint);

        // The same for the count: the stepper stays while its number changes the target's phrase.
        QPointer<QLineEdit> count = f.widget<QLineEdit>(u"staffing-count"_s);
        QVERIFY(typeInto(count, u"1"_s));
        // The last argument adds to the text instead of replacing it, so 1 and then 2 give 12.
        // Each key causes a refresh, and the second has to land behind the first for this to come
        // out right.
        QVERIFY(typeInto(count, u"2"_s, true));
        QVERIFY(count && count->hasFocus());
        QCOMPARE(count->text(), u"12"_s);
        QCOMPARE(count->cursorPosition(), 2);
        QCOMPARE(f.chip(u"staffing-target"_s)->chipText(), staffingTargetPhrase(*draft, kTypes, 12));
    }

    // A shift type's name is user text. It must appear literally wherever it is shown, neither
    // read as markup in the chip nor turned into a keyboard shortcut in the menu.
    void labelFieldLimitAndPlainText()
    {
        QList<ShiftTypeDto> types = kTypes;
        // Index 1 is the type with id 3, the target of the default draft, so the changed name
        // appears in the chip as well as in its menu.
        types[1].name = u"<b>Nacht</b> & Bereitschaft"_s;
        Fixture f({makeDraft({})});
        f.types = types;
        f.update();
        QVERIFY(click(f.widget(u"staffing-more"_s)));
        auto *label = f.widget<QLineEdit>(u"staffing-label"_s);
        QCOMPARE(label->maxLength(), 150);
        QVERIFY(typeInto(label, QString(160, u'a')));
        // The field takes no more than 150 characters, so of the 160 typed the last ten never
        // reach the draft.
        QCOMPARE(f.drafts.first()->labelInput.size(), 150);
        QCOMPARE(f.chip(u"staffing-target"_s)->chipText(), staffingTargetPhrase(*f.drafts.first(), types, 2));
        QVERIFY(f.chip(u"staffing-target"_s)->chipText().contains(u"<b>"_s));

        QVERIFY(click(f.chip(u"staffing-target"_s)));
        QMenu *menu = f.chip(u"staffing-target"_s)->menu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->isVisible());
        auto *entry = menu->findChild<QAction *>(u"staffing-target-type-3"_s);
        // In a Qt menu text a single ampersand marks the next character as the shortcut and is not
        // drawn. Doubling it keeps the name readable.
        QVERIFY(entry->text().contains(u"&&"_s));  // no mnemonic made of the name
        QVERIFY(entry->isChecked());
        QVERIFY(!menu->findChild<QAction *>(u"staffing-target-type-1"_s)->isChecked());
        // The menu must not open above the top edge of its chip.
        QVERIFY(menu->geometry().top() >= f.chip(u"staffing-target"_s)->mapToGlobal(QPoint(0, 0)).y());
        // An open popup takes mouse and keyboard input, so it is closed before the test ends.
        menu->close();
    }

    void holidayNotesFollowTheDays()
    {
        StaffingRuleDraftPtr draft = makeDraft({});
        draft->days = StaffingDays::workingDays();  // December has holidays on working days
        Fixture f({draft});
        QVERIFY(click(f.widget(u"staffing-more"_s)));
        QVERIFY(f.widget(u"staffing-holiday-notes"_s));
        // The weekend preset is looked up inside the day filter, so no preset elsewhere in the
        // window can be hit instead.
        QVERIFY(click(f.widget(u"staffing-day-filter"_s)->findChild<QAbstractButton *>(u"staffing-preset-weekend"_s)));
        QVERIFY(draft->days.weekdays() == (StaffingWeekdaySet{StaffingWeekday::Sat, StaffingWeekday::Sun}));
        // The filter has to show the new days after the refresh too, not just pass them to the
        // draft.
        QCOMPARE(f.widget<DayFilterEditor>(u"staffing-day-filter"_s)->days().weekdays(), draft->days.weekdays());
    }

    // The two cards exclude each other, and assistive technology gets them as radio buttons with a
    // checked state. Exactly 2 is used as the rule because a bound of at least cannot block and
    // would show a note in place of the card.
    void effectCardsAndTheirRole()
    {
        StaffingRuleDraftPtr draft = makeDraft({.bound = B::Exactly, .blocking = false});
        Fixture f({draft});
        auto *block = f.widget<QAbstractButton>(u"staffing-effect-block"_s);
        auto *warn = f.widget<QAbstractButton>(u"staffing-effect-warn"_s);
        QVERIFY(warn->isChecked() && !block->isChecked());
        QCOMPARE(accessibleOf(block)->role(), QAccessible::RadioButton);
        QVERIFY(click(block));
        QVERIFY(draft->blocking);
        QVERIFY(block->isChecked() && !warn->isChecked());
        QVERIFY(accessibleOf(block)->state().checked);
        // Side by side in the pane, stacked on the narrow page.
        QCOMPARE(block->y(), warn->y());
        f.narrow = true;
        f.update();
        // Both cards are fetched again, since the narrow layout may have made new widgets.
        block = f.widget<QAbstractButton>(u"staffing-effect-block"_s);
        warn = f.widget<QAbstractButton>(u"staffing-effect-warn"_s);
        QTRY_VERIFY(warn->y() > block->y());
        // On the narrow page the chip and the stepper are 44 px high, so they line up within the
        // sentence and are easier to tap.
        QTRY_COMPARE(f.chip(u"staffing-target"_s)->height(), 44);
        QCOMPARE(f.stepper(u"staffing-count"_s)->height(), 44);
    }

    // The range adds its upper stepper after the other controls exist, and Qt puts a new widget at
    // the end of the tab chain. Without a corrected order the Tab key would reach the upper number
    // last, even behind the section's own button.
    void tabOrderFollowsTheSentenceAfterARebuild()
    {
        // Between two controls of the section, as in its detail pane.
        auto window = std::make_unique<QWidget>();
        auto *column = new QVBoxLayout(window.get());
        auto *before = new QPushButton(u"Liste"_s, window.get());
        before->setObjectName(u"before"_s);
        column->addWidget(before);
        Fixture f({makeDraft({.bound = B::AtMost, .offersRange = true})});
        // The layout makes the fixture's window a child of the outer one, so the outer window now
        // owns it and the fixture has to let go of it. Two lines further down the fixture takes
        // the outer window in return, and lookups cover both buttons as well.
        column->addWidget(f.window.release());
        auto *after = new QPushButton(u"Speichern"_s, window.get());
        after->setObjectName(u"after"_s);
        column->addWidget(after);
        f.window.reset(window.release());
        f.window->show();
        QVERIFY(f.choose(u"staffing-bound"_s, u"staffing-bound-range"_s));
        const QList<QWidget *> stops = tabStops(f.window.get());
        QStringList names;
        for (QWidget *stop : stops)
            names << stop->objectName();
        // A missing stop gives -1, which is smaller than any position and would pass as coming
        // first. The first check therefore demands that the chain starts at 0 or above, and each
        // stop up to the target then has to lie behind a known one.
        const auto at = [&names](const QString &name) { return names.indexOf(name); };
        QVERIFY(at(u"before"_s) >= 0 && at(u"before"_s) < at(u"staffing-bound"_s));
        QVERIFY(at(u"staffing-bound"_s) < at(u"staffing-count"_s));
        QVERIFY(at(u"staffing-count"_s) < at(u"staffing-upper"_s));
        QVERIFY(at(u"staffing-upper"_s) < at(u"staffing-target"_s));
        QVERIFY(at(u"staffing-days"_s) < at(u"staffing-effect-block"_s));
        QVERIFY(at(u"staffing-effect-warn"_s) < at(u"staffing-more"_s));
        QVERIFY(at(u"staffing-more"_s) < at(u"after"_s));
        for (QWidget *stop : stops)
            QVERIFY2(!accessibleName(stop).isEmpty(), qPrintable(stop->objectName()));
    }

private:
    // Drops everything up to the first dot of the debug text and keeps the member name, for
    // example atLeast. The menu entries end in the same names, so a chosen entry can be compared
    // with the bound directly.
    static QString staffingMemberOf(StaffingBound bound) { return bound.debugText().section(u'.', 1); }
};

VELMORANTHIX_TEST_MAIN(StaffingRuleEditorTest)

} // namespace staffing_rule_editor_test
#include "staffing_rule_editor_test.moc"
