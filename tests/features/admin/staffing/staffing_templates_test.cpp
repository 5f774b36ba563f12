// The six staffing templates made into drafts for three stations (day and
// night types, only a night type, no types at all), and the calculator's
// suggestion: its figures, its text and its hand-over for one station.

#include "features/admin/calculator/staffing_suggestion.h"
#include "features/admin/staffing/staffing_rule.h"
#include "features/admin/staffing/staffing_templates.h"

#include "core/models/staffing_calculator_models.h"
#include "core/state/provider.h"
#include "core/widgets/modal_overlay.h"

#include "support/accessibility_probe.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <any>
#include <memory>

namespace staffing_templates_test {

using namespace Qt::StringLiterals;

namespace {

// The code serves as the name too; the remaining fields keep their defaults. What sets the types
// apart in the tables is the id and the category.
ShiftTypeDto shiftType(qint64 id, const QString &code, ShiftCategory category)
{
    ShiftTypeDto type;
    type.id = id;
    type.code = code;
    type.name = code;
    type.category = category;
    return type;
}

// What a draft holds, in one line.
QString describe(const StaffingRuleDraft &draft)
{
    // Optional parts are added only when they are set, so the expected lines stay short and a
    // setting nobody expected still shows up as an extra part. Their order is fixed, because the
    // lines are compared as whole strings.
    QStringList parts{draft.target.memberName()};
    if (draft.shiftTypeId)
        parts << u"type "_s + QString::number(*draft.shiftTypeId);
    if (draft.target == StaffingTarget::Window)
        parts << draft.startInput + u'–' + draft.endInput;
    if (draft.target == StaffingTarget::Category)
        parts << u"category "_s + QString::number(int(draft.countCategory));
    parts << draft.bound.debugText() << draft.countInput;
    // Left out for a rule that holds every day. Otherwise the month days are named, as in
    // StaffingMonthDays.even.
    if (draft.days != StaffingDays::everyDay())
        parts << draft.days.monthDays().debugText();
    if (draft.qualification)
        parts << u"qualification "_s + QString::number(int(*draft.qualification));
    // Either half of the condition is enough to print it. A count without a shift type reads "when
    // - 1".
    if (draft.whenShiftTypeId || !draft.whenCountInput.isEmpty())
        parts << u"when "_s + (draft.whenShiftTypeId ? QString::number(*draft.whenShiftTypeId) : u"-"_s) + u' '
                     + draft.whenCountInput;
    if (draft.blocking)
        parts << u"blocking"_s;
    return parts.join(u", "_s);
}

// Sets the three figures that the suggestion is tested with; everything else in the result keeps
// its default.
CalculatorResultDto resultOf(double perDay8h, double requiredFte, double dgkpMinFte)
{
    CalculatorResultDto result;
    result.perDay8h = perDay8h;
    result.requiredFte = requiredFte;
    result.dgkpMinFte = dgkpMinFte;
    return result;
}

} // namespace

class StaffingTemplatesTest final : public QObject {
    Q_OBJECT

private slots:
    void create_data();
    void create();
    void catalogueTexts();
    void dialogSelectsBeforeItCloses();
    void everyActionOfACardChoosesIt();
    void dialogCancelGivesNone();

    void suggestionOf_data();
    void suggestionOf();
    void suggestionDescription();
    void pendingTake();
};

void StaffingTemplatesTest::create_data()
{
    // The template travels through the table as an int and is turned back into a StaffingTemplate
    // in create().
    QTest::addColumn<int>("member");
    QTest::addColumn<QList<ShiftTypeDto>>("types");
    QTest::addColumn<QString>("draft");

    // The night type stands first, so the day type is not simply the first.
    const QList<ShiftTypeDto> dayAndNight{shiftType(5, u"ND"_s, ShiftCategory::Night),
                                          shiftType(6, u"HD"_s, ShiftCategory::Day),
                                          shiftType(7, u"FD"_s, ShiftCategory::Day)};
    const QList<ShiftTypeDto> nightOnly{shiftType(5, u"ND"_s, ShiftCategory::Night)};
    const QList<ShiftTypeDto> none;
    using T = StaffingTemplate;
    // Names the row after the template and the station, for example "maxPerShift, day and night",
    // so a failure tells which of the 18 combinations it was.
    const auto row = [](T member, const char *station, const QList<ShiftTypeDto> &types, const QString &draft) {
        QTest::addRow("%s, %s", qPrintable(member.memberName()), station) << int(member) << types << draft;
    };

    // Type 6 is the first day type in the list; the night type 5 before it is passed over, and 7
    // comes too late.
    row(T::MaxPerShift, "day and night", dayAndNight, u"shiftType, type 6, StaffingBound.atMost, 2, blocking"_s);
    // This template looks for a night type and so takes 5, not a day type.
    row(T::Exact, "day and night", dayAndNight,
        u"shiftType, type 5, StaffingBound.exactly, 2, StaffingMonthDays.even, blocking"_s);
    row(T::Minimum, "day and night", dayAndNight, u"shiftType, type 5, StaffingBound.atLeast, 1, qualification 0"_s);
    row(T::Window, "day and night", dayAndNight, u"window, 07:00–19:30, StaffingBound.atLeast, 3"_s);
    // Both kinds are used at once: the rule counts the day type 6, and its condition asks for one
    // person in the night type 5.
    row(T::Dependency, "day and night", dayAndNight, u"shiftType, type 6, StaffingBound.exactly, 2, when 5 1"_s);
    // Counts a category instead of a shift type, which is why the draft is the same for all three
    // stations.
    row(T::AllDay, "day and night", dayAndNight, u"category, category 0, StaffingBound.atMost, 4, blocking"_s);

    // Without a day type the template falls back to the type there is, here the night type 5.
    row(T::MaxPerShift, "night only", nightOnly, u"shiftType, type 5, StaffingBound.atMost, 2, blocking"_s);
    row(T::Exact, "night only", nightOnly,
        u"shiftType, type 5, StaffingBound.exactly, 2, StaffingMonthDays.even, blocking"_s);
    row(T::Minimum, "night only", nightOnly, u"shiftType, type 5, StaffingBound.atLeast, 1, qualification 0"_s);
    row(T::Window, "night only", nightOnly, u"window, 07:00–19:30, StaffingBound.atLeast, 3"_s);
    // Kept as the catalogue asks: the night type then depends on itself.
    row(T::Dependency, "night only", nightOnly, u"shiftType, type 5, StaffingBound.exactly, 2, when 5 1"_s);
    row(T::AllDay, "night only", nightOnly, u"category, category 0, StaffingBound.atMost, 4, blocking"_s);

    // With no type to point at, the rule turns to the window 07:00–19:30; bound, count and
    // blocking stay as they were.
    row(T::MaxPerShift, "no types", none, u"window, 07:00–19:30, StaffingBound.atMost, 2, blocking"_s);
    row(T::Exact, "no types", none,
        u"window, 07:00–19:30, StaffingBound.exactly, 2, StaffingMonthDays.even, blocking"_s);
    row(T::Minimum, "no types", none, u"window, 07:00–19:30, StaffingBound.atLeast, 1, qualification 0"_s);
    row(T::Window, "no types", none, u"window, 07:00–19:30, StaffingBound.atLeast, 3"_s);
    // The condition keeps its count but has no type to name. create() checks that validate()
    // accepts this as well.
    row(T::Dependency, "no types", none, u"window, 07:00–19:30, StaffingBound.exactly, 2, when - 1"_s);
    row(T::AllDay, "no types", none, u"category, category 0, StaffingBound.atMost, 4, blocking"_s);
}

void StaffingTemplatesTest::create()
{
    QFETCH(int, member);
    QFETCH(QList<ShiftTypeDto>, types);
    QFETCH(QString, draft);

    // 41 is just a key that can be recognised again: create() has to put the key it is given into
    // the draft.
    const auto made = StaffingTemplate(StaffingTemplate::Value(member)).create(41, types);
    QVERIFY(made);
    QCOMPARE(made->key, 41);
    QVERIFY(made->labelInput.isEmpty());
    QVERIFY(made->active);
    QCOMPARE(describe(*made), draft);
    // Every template gives a rule that can be saved as it is.
    QCOMPARE(made->validate(), StaffingFieldErrors{});
}

void StaffingTemplatesTest::catalogueTexts()
{
    QStringList names;
    for (const StaffingTemplate member : StaffingTemplate::all()) {
        names << member.memberName();
        QVERIFY(!member.title().isEmpty());
        QVERIFY(!member.description().isEmpty());
    }
    // Fixes the order as well as the names. The dialog tests find the cards by these names, as in
    // staffing-template-minimum, so renaming one breaks those lookups too.
    QCOMPARE(names.join(u','), u"maxPerShift,exact,minimum,window,dependency,allDay"_s);
    QCOMPARE(StaffingTemplate(StaffingTemplate::Dependency).title(), u"Abhängigkeit"_s);
    QCOMPARE(StaffingTemplate(StaffingTemplate::Exact).example(), u"Genau 2 Nachtdienste an geraden Tagen"_s);
}

void StaffingTemplatesTest::dialogSelectsBeforeItCloses()
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    // Held in a QPointer, as the overlay belongs to the window and may be deleted without the
    // test.
    QPointer<ModalOverlay> overlay = openStaffingTemplateDialog(&window);
    QVERIFY(overlay);
    QVERIFY(overlay->findChild<QWidget *>(u"staffing-templates"_s));
    auto *next = overlay->findChild<QPushButton *>(u"staffing-template-next"_s);
    QVERIFY(next);
    QVERIFY(!next->isEnabled());
    for (const StaffingTemplate member : StaffingTemplate::all()) {
        auto *card = overlay->findChild<QAbstractButton *>(u"staffing-template-"_s + member.memberName());
        QVERIFY2(card, qPrintable(member.memberName()));
        QVERIFY(!card->isChecked());
    }
    // Two columns at this width: the second card stands beside the first.
    auto *first = overlay->findChild<QAbstractButton *>(u"staffing-template-maxPerShift"_s);
    auto *exact = overlay->findChild<QAbstractButton *>(u"staffing-template-exact"_s);
    // The positions are set by the layout, which may need a few turns of the event loop, hence the
    // check that tries again.
    QTRY_COMPARE(exact->y(), first->y());

    auto *minimum = overlay->findChild<QAbstractButton *>(u"staffing-template-minimum"_s);
    QTest::mouseClick(minimum, Qt::LeftButton);
    // A click on a card only ticks it and enables the button; the dialog closes on that button
    // alone. Until then the choice can change, as the next click shows.
    QVERIFY(!overlay->isFinished());
    QVERIFY(minimum->isChecked());
    QVERIFY(next->isEnabled());
    auto *window2 = overlay->findChild<QAbstractButton *>(u"staffing-template-window"_s);
    QTest::mouseClick(window2, Qt::LeftButton);
    QVERIFY(!minimum->isChecked());
    QVERIFY(!overlay->isFinished());

    QTest::mouseClick(next, Qt::LeftButton);
    QVERIFY(overlay->isFinished());
    // The pointer form of any_cast gives null for an empty result or another type instead of
    // throwing, so the check below can report it.
    const auto *chosen = std::any_cast<StaffingTemplate>(&overlay->result());
    QVERIFY(chosen);
    QCOMPARE(int(*chosen), int(StaffingTemplate::Window));
}

// Written for a bug: the accessibility action "Toggle" ticked a card and
// left "Weiter" disabled. Each action a card offers chooses it, as a click does.
void StaffingTemplatesTest::everyActionOfACardChoosesIt()
{
    QWidget window;
    window.resize(900, 700);
    window.show();
    QPointer<ModalOverlay> overlay = openStaffingTemplateDialog(&window);
    QVERIFY(overlay);
    auto *next = overlay->findChild<QPushButton *>(u"staffing-template-next"_s);
    QVERIFY(next);
    auto *card = overlay->findChild<QAbstractButton *>(u"staffing-template-minimum"_s);
    QVERIFY(card);
    QAccessibleActionInterface *actions = testing_support::accessibleOf(card)->actionInterface();
    QVERIFY(actions);
    const QStringList names = actions->actionNames();
    // Makes sure there is something to try. Without an action other than focus the loop would pass
    // without testing anything.
    QVERIFY(names.contains(QAccessibleActionInterface::pressAction()));
    for (const QString &name : names) {
        // Moving the focus to a card is not a choice, so this action is left out.
        if (name == QAccessibleActionInterface::setFocusAction())
            continue;
        // Holds in each round because the dialog is opened anew after an action; a card still
        // ticked from the last round would hide one that does nothing.
        QVERIFY(!next->isEnabled());
        actions->doAction(name);
        QVERIFY2(card->isChecked(), qPrintable(name));
        QVERIFY2(next->isEnabled(), qPrintable(name));
        overlay->dismiss();
        overlay = openStaffingTemplateDialog(&window);
        // The pointers of the last round belong to the dismissed overlay, so button, card and
        // action interface are all looked up again in the new one.
        next = overlay->findChild<QPushButton *>(u"staffing-template-next"_s);
        card = overlay->findChild<QAbstractButton *>(u"staffing-template-minimum"_s);
        actions = testing_support::accessibleOf(card)->actionInterface();
    }
    // The cards exclude one another, and a screen reader should announce them that way.
    QCOMPARE(testing_support::accessibleOf(card)->role(), QAccessible::RadioButton);
    overlay->dismiss();
}

void StaffingTemplatesTest::dialogCancelGivesNone()
{
    QWidget window;
    window.resize(420, 700);
    window.show();
    QPointer<ModalOverlay> overlay = openStaffingTemplateDialog(&window);
    QVERIFY(overlay);
    // One column on a narrow window.
    auto *first = overlay->findChild<QAbstractButton *>(u"staffing-template-maxPerShift"_s);
    auto *exact = overlay->findChild<QAbstractButton *>(u"staffing-template-exact"_s);
    QTRY_VERIFY(exact->y() > first->y());
    // A card is ticked before the dialog is cancelled, so the empty result shows that cancelling
    // drops a choice already made.
    QTest::mouseClick(exact, Qt::LeftButton);
    QTest::mouseClick(overlay->findChild<QPushButton *>(u"staffing-template-cancel"_s), Qt::LeftButton);
    QVERIFY(overlay->isFinished());
    QVERIFY(!overlay->result().has_value());
    // Without a parent widget no dialog is opened, and the caller gets null.
    QVERIFY(!openStaffingTemplateDialog(nullptr));
}

void StaffingTemplatesTest::suggestionOf_data()
{
    QTest::addColumn<double>("perDay8h");
    QTest::addColumn<double>("requiredFte");
    QTest::addColumn<double>("dgkpMinFte");
    QTest::addColumn<qint64>("persons");
    QTest::addColumn<qint64>("dgkpPersons");

    // The need is rounded up, 4.2 to 5 persons. The share is 3 / 10 = 0.3, and 0.3 × 4.2 = 1.26 is
    // rounded up to 2.
    QTest::newRow("4.2 with a share of 0.3") << 4.2 << 10.0 << 3.0 << qint64(5) << qint64(2);
    // A tiny excess is not rounded up: 4.0000000003 stays at 4 instead of becoming 5. The share
    // then gives 1.2, so 2.
    QTest::newRow("rounding left by the server") << 4.0000000003 << 10.0 << 3.0 << qint64(4) << qint64(2);
    // The share is 0 here, yet one is still suggested as soon as there is anybody at all; the next
    // row shows that nobody needs none.
    QTest::newRow("at least one DGKP") << 0.3 << 10.0 << 0.0 << qint64(1) << qint64(1);
    QTest::newRow("nobody") << 0.0 << 10.0 << 3.0 << qint64(0) << qint64(0);
    // Persons stop at 100, but the share is taken from the need before that cap and before
    // rounding: 0.3 × 100.4 = 30.12 gives 31, where 0.3 × 100 would give 30.
    QTest::newRow("just above 100") << 100.4 << 10.0 << 3.0 << qint64(100) << qint64(31);
    // The share is 10 / 10 = 1, so both figures would be 250 and both stop at 100.
    QTest::newRow("far above 100") << 250.0 << 10.0 << 10.0 << qint64(100) << qint64(100);
    // There is no share to work out with a divisor of 0, so the minimum of one applies.
    QTest::newRow("no required FTE") << 4.2 << 0.0 << 3.0 << qint64(5) << qint64(1);
    QTest::newRow("a negative figure") << -2.0 << 10.0 << 3.0 << qint64(0) << qint64(0);
}

void StaffingTemplatesTest::suggestionOf()
{
    QFETCH(double, perDay8h);
    QFETCH(double, requiredFte);
    QFETCH(double, dgkpMinFte);
    QFETCH(qint64, persons);
    QFETCH(qint64, dgkpPersons);

    const auto suggestion = StaffingSuggestion::of(9, resultOf(perDay8h, requiredFte, dgkpMinFte));
    QCOMPARE(suggestion.stationId, 9);
    QCOMPARE(suggestion.persons, persons);
    QCOMPARE(suggestion.dgkpPersons, dgkpPersons);
    // The figure is kept as it came, unrounded and uncapped, even where the persons are limited;
    // the description quotes it.
    QCOMPARE(suggestion.perDay8h, perDay8h);
}

void StaffingTemplatesTest::suggestionDescription()
{
    const auto suggestion = StaffingSuggestion::of(9, resultOf(4.2, 10, 3));
    QCOMPARE(suggestion.description(),
             u"07:00–19:30 täglich: mind. 5, davon mind. 2 DGKP (aus ≈ 4,2 Personen pro Tag bei 8-h-Diensten)"_s);
    // The same times as in the window templates above, and the ones written out in the
    // description.
    QCOMPARE(StaffingSuggestion::window().start, LocalTime(7, 0));
    QCOMPARE(StaffingSuggestion::window().end, LocalTime(19, 30));
}

void StaffingTemplatesTest::pendingTake()
{
    ProviderScope scope;
    auto &pending = scope.controller(pendingStaffingSuggestionProvider);
    QVERIFY(!scope.read(pendingStaffingSuggestionProvider).has_value());

    const auto first = StaffingSuggestion::of(9, resultOf(4.2, 10, 3));
    // The need differs from the first, so the comparisons below can tell which of the two
    // suggestions is waiting.
    const auto second = StaffingSuggestion::of(9, resultOf(6.5, 10, 3));
    pending.set(first);
    pending.set(second);  // a second adoption replaces the first

    // Asking for another station gives nothing and leaves the suggestion for station 9 where it
    // is.
    QVERIFY(!pending.take(8).has_value());
    QCOMPARE(scope.read(pendingStaffingSuggestionProvider), std::optional(second));
    // The right station gets the suggestion and empties the provider with the same call, so it
    // cannot be taken over twice.
    QCOMPARE(pending.take(9), std::optional(second));
    QVERIFY(!pending.take(9).has_value());
    QVERIFY(!scope.read(pendingStaffingSuggestionProvider).has_value());
}

VELMORANTHIX_TEST_MAIN(StaffingTemplatesTest)

} // namespace staffing_templates_test

#include "staffing_templates_test.moc"
