// The highlights section: the description of a rule, the working copy's
// operations on fixtures, the editor's menus, notice and samples, and the
// section against the loopback server (narrow chips, failed load).

#include "features/admin/admin_commands.h"
#include "features/admin/highlights/highlight_editor.h"
#include "features/admin/highlights/highlight_preview.h"
#include "features/admin/highlights/highlights_section.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/common_enums.h"
#include "core/models/json_utils.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/state_views.h"
#include "core/widgets/form_kit.h"

#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFloat16>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <stdexcept>

namespace highlights_test {

using Reply = HttpTestServer::Reply;
using testing_support::TestScope;
using testing_support::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// The routes the section tests register spell this id out as /api/stations/7, so the constant and
// those paths have to change together.
constexpr qint64 kStation = 7;

// Builds a rule as a fixture. Leaving out shiftTypeId makes it the standard of its kind; giving
// one makes it an exception for that shift type.
HighlightRuleDto rule(HighlightKind kind, LineStyle ring, const QString &ringColor, LineStyle hatch = LineStyle::None,
                      bool badge = false, std::optional<qint64> shiftTypeId = std::nullopt)
{
    HighlightRuleDto r;
    r.kind = kind;
    r.ringStyle = ring;
    r.ringColor = ringColor;
    r.hatchStyle = hatch;
    // Ring and stripes share one colour argument. A rule with stripes only therefore still passes
    // its colour as ringColor, as the violet "dashed stripes" row does.
    r.hatchColor = ringColor;
    r.badge = badge;
    r.shiftTypeId = shiftTypeId;
    // Only an exception gets a code, made from its id: type 9 becomes "C9". A standard keeps both
    // fields empty.
    if (shiftTypeId)
        r.shiftTypeCode = u"C"_s + QString::number(*shiftTypeId);
    return r;
}

// The name is derived from the code, so code "F" yields "Dienst F", and the menu tests can expect
// the entry "F – Dienst F".
ShiftTypeDto shiftType(qint64 id, const QString &code, ShiftCategory category = ShiftCategory::Day, bool active = true)
{
    ShiftTypeDto type;
    type.id = id;
    type.stationId = kStation;
    type.code = code;
    type.name = u"Dienst "_s + code;
    type.category = category;
    type.color = u"#34A65F"_s;
    type.active = active;
    return type;
}

// One changed field, as the editor hands it on.
template<typename F>
HighlightRuleDto::Changes changed(F set)
{
    // The callback assigns just the fields under test; the others keep whatever a fresh Changes
    // holds. Passing a generic lambda saves the tests from spelling out the type.
    HighlightRuleDto::Changes changes;
    set(changes);
    return changes;
}

// Takes the list by value and moves it on, so a caller may pass a braced list or a copy of a
// working copy without sharing it.
HighlightRules rulesOf(QList<HighlightRuleDto> list)
{
    HighlightRules rules;
    rules.rules = std::move(list);
    return rules;
}

// Reads the built-in standard from the working copy of an empty rule set, which has one standard
// per kind. The list is a function static, so the returned reference stays valid for the rest of
// the run.
const HighlightRuleDto &builtIn(HighlightKind kind)
{
    static const QList<HighlightRuleDto> rules = HighlightsSectionState::workingCopyOf(HighlightRules{});
    // The enum's numeric value serves as the list position, so SickDuty must be 0 and
    // VacationRequested 3. A kind that is added or moved has to keep the enum and the working copy
    // in the same order, or this returns another kind's rule.
    return rules.at(int(kind));
}

// The widgets of that name under root that are not on their way out.
QList<QWidget *> shown(QWidget *root, const QString &name)
{
    QList<QWidget *> out;
    for (QWidget *widget : root->findChildren<QWidget *>(name)) {
        // The visibility is judged relative to root, so a widget counts even if root itself is not
        // on screen, while one inside a hidden container does not.
        if (!widget->isHidden() && widget->isVisibleTo(root))
            out.push_back(widget);
    }
    return out;
}

// Brings the widgets to rest after an action that may rebuild them. Call it before looking widgets
// up again, otherwise a search by name can still meet the replaced ones.
void settle()
{
    // Deferred deletions are sent by hand because processEvents, called outside a running event
    // loop, does not deliver them. They go first, so the events handled next already meet the
    // reduced widget tree.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// An editor wired to a working copy, as the section wires it.
struct EditorLoop {
    // Declared before the editor and so destroyed after it: the editor's callbacks reach into this
    // state and must not outlive it.
    HighlightsSectionState state;
    // Set this before start(), since inputs() copies the list into the editor at that moment and
    // again after each action.
    QList<ShiftTypeDto> types;
    std::unique_ptr<HighlightEditor> editor;

    // Takes a snapshot of the state for the editor. Load the state first, because the current rule
    // and the exceptions come from the working copy.
    HighlightEditorInputs inputs() const
    {
        // The values are matched to the fields of HighlightEditorInputs by position, so a
        // reordering there must be repeated here.
        return {state.kind, state.currentRule(), state.exceptionsOf(state.kind), types, state.shiftTypeId, state.dirty,
                state.saving};
    }
    // Wires only the two actions the tests trigger and leaves the others unset. The callbacks
    // capture this, so the loop object must not be moved or copied once it has started.
    void start()
    {
        HighlightEditorActions actions;
        // The editor does not keep the edit itself. The change goes into the state first, and the
        // editor then receives new inputs, so what it shows afterwards is what the state really
        // holds.
        actions.update = [this](const HighlightRuleDto::Changes &changes) {
            state.update(changes);
            editor->setInputs(inputs());
        };
        // Adding an exception also selects it in the state, so the inputs pushed back show the new
        // exception rather than the standard.
        actions.addException = [this](const ShiftTypeDto &type) {
            state.addException(type);
            editor->setInputs(inputs());
        };
        editor = std::make_unique<HighlightEditor>(inputs(), actions);
        editor->resize(720, 1400);
        editor->show();
    }
};

} // namespace

// The tests climb in three layers: plain state and text functions, then the editor on its own or
// in an EditorLoop, then the whole section over HTTP. Qt Test runs init and cleanup around every
// data row, so no row sees another's server, scope or replies.
class HighlightsTest final : public QObject {
    Q_OBJECT
private slots:
    void describesRules_data();
    void describesRules();

    void buildsTheWorkingCopy();
    void keepsTheFirstStandardAndTheExceptionsInOrder();
    void loadsOnlyOnce();
    void anExceptionCopiesTheEditedStandard();
    void updatesOnlyTheCurrentRule();
    void removesTheSelectedException();
    void resetsOneKindOnly();
    void keepsTheSelectionAfterSaving();

    void listsShiftTypesWithoutException_data();
    void listsShiftTypesWithoutException();
    void theMenuGoesOnceEveryActiveTypeHasAnException();
    void warnsOfTheRedRingUntilItIsDashed_data();
    void warnsOfTheRedRingUntilItIsDashed();
    void offersNoBadgeForASickFreeDay();
    void choosesPreviewSamples_data();
    void choosesPreviewSamples();

    void narrowChipsReturnToTheStandard();
    void aFailedLoadShowsNoEditor();
    void editsDuringASaveStayUnsaved();
    void aFailureBeforeTheRequestLeavesTheSectionUsable();

    void init();
    void cleanup();

private:
    // Valid only between init and cleanup, since it dereferences the scope that those two create
    // and drop.
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    // The section of station 7 filling a shown window of that size.
    [[nodiscard]] HighlightsSection *showSection(QWidget &window, QSize size)
    {
        // The window owns the section, so the returned raw pointer lives as long as the window. In
        // the tests the window is a local variable and is gone before cleanup drops the scope the
        // section was given.
        auto *section = new HighlightsSection(scope(), kStation, &window);
        window.resize(size);
        // There is no layout in the window, so resizing the window alone would leave the section
        // at its own size. The width matters, as the narrow form depends on it.
        section->resize(size);
        window.show();
        return section;
    }
    // Holds the replies a test registers and records the requests it receives, which lets tests
    // prove that a PUT was not sent.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
};

void HighlightsTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    // The client must be in place before a section is built, because the section finds its API
    // through this scope. The base path /api matches the prefix of the registered routes.
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
}

void HighlightsTest::cleanup()
{
    // This reverses the order of init: the scope holding the client goes before the server that
    // the client talks to.
    m_env.reset();
    m_server.reset();
}

// --- describeHighlight

void HighlightsTest::describesRules_data()
{
    QTest::addColumn<HighlightRuleDto>("rule");
    QTest::addColumn<QString>("text");
    // A palette colour, which the texts name "rot". Colours outside the palette are written as
    // hexadecimal values instead.
    const QString red = u"#E8343A"_s;
    // With no ring, no stripes and no badge nothing is left to describe, so the text falls back to
    // the entry itself. The next two kinds behave alike.
    QTest::newRow("plain sick duty") << rule(HighlightKind::SickDuty, LineStyle::None, red) << u"Nur der Eintrag selbst"_s;
    QTest::newRow("plain time off")
        << rule(HighlightKind::TimeOffRequested, LineStyle::None, red) << u"Nur der Eintrag selbst"_s;
    QTest::newRow("plain vacation")
        << rule(HighlightKind::VacationRequested, LineStyle::None, red) << u"Nur der Eintrag selbst"_s;
    // A sick free day differs from the other kinds: its "K" takes the ring colour even without a
    // ring, so the text has to name that colour instead of the fallback.
    QTest::newRow("plain sick free names its K") << rule(HighlightKind::SickFree, LineStyle::None, red) << u"„K“ rot"_s;
    // A colour without a palette name is printed in upper case, so #abcdef comes out as #ABCDEF.
    QTest::newRow("sick free K outside the palette")
        << rule(HighlightKind::SickFree, LineStyle::None, u"#abcdef"_s) << u"„K“ #ABCDEF"_s;
    // The flag is set here, yet the text equals the row without it, because the "K" of this kind
    // is not governed by the badge.
    QTest::newRow("sick free badge flag is no badge")
        << rule(HighlightKind::SickFree, LineStyle::None, red, LineStyle::None, true) << u"„K“ rot"_s;
    // The built-in rows cover the order of the parts: ring, stripes, badge, joined by a middle
    // dot. A part that is off is skipped, and a solid line goes without a word for its style.
    QTest::newRow("built-in time off") << builtIn(HighlightKind::TimeOffRequested)
                                       << u"Rahmen nachtblau strichliert · „NG?“"_s;
    QTest::newRow("built-in sick duty") << builtIn(HighlightKind::SickDuty) << u"Rahmen rot · Streifen rot · „K“"_s;
    QTest::newRow("built-in vacation") << builtIn(HighlightKind::VacationRequested) << u"Rahmen grün strichliert · „U?“"_s;
    QTest::newRow("ring outside the palette")
        << rule(HighlightKind::SickDuty, LineStyle::Solid, u"#123abc"_s) << u"Rahmen #123ABC"_s;
    // The palette lookup ignores case, so #7b4fc9 is still "violett". The colour reaches the
    // stripes because rule() copies it there.
    QTest::newRow("lower-case palette colour, dashed stripes")
        << rule(HighlightKind::TimeOffRequested, LineStyle::None, u"#7b4fc9"_s, LineStyle::Dashed)
        << u"Streifen violett strichliert"_s;
}

void HighlightsTest::describesRules()
{
    QFETCH(HighlightRuleDto, rule);
    QFETCH(QString, text);
    QCOMPARE(describeHighlight(rule), text);
}

// --- The working copy

void HighlightsTest::buildsTheWorkingCopy()
{
    // A station without rules: one built-in standard per kind, in the kinds' order.
    HighlightsSectionState state;
    // An object without a "rules" key must parse as an empty rule set, and the first load must
    // report that it was taken.
    QVERIFY(state.load(HighlightRules::fromJson(Json::object())));
    QCOMPARE(state.workingCopy->size(), 4);
    // This order is more than display order: builtIn() relies on it for its lookup by position.
    const QList<HighlightKind> kinds{HighlightKind::SickDuty, HighlightKind::SickFree, HighlightKind::TimeOffRequested,
                                     HighlightKind::VacationRequested};
    for (int i = 0; i < 4; ++i) {
        const HighlightRuleDto &r = state.workingCopy->at(i);
        QCOMPARE(r.kind, kinds.at(i));
        QVERIFY(!r.shiftTypeId);
        // Compares with the separately exposed built-in rules, so the working copy and that table
        // cannot drift apart unnoticed.
        QCOMPARE(r, builtInHighlightRules().standardOf(kinds.at(i)));
        // A standard sends an explicit null. The key has to be present, because at() throws when
        // it is missing.
        QVERIFY(r.toJson().at("shiftTypeId").is_null());
    }
    // Filling in the standards is part of loading and does not count as an unsaved edit.
    QVERIFY(!state.dirty);
}

// Five rules go in and six come out. Of the two sick duty standards the first wins and the second
// is dropped; exceptions 9 and 3 follow it in order of arrival, not by id. Sick free and time off
// get their built-in standards, and vacation keeps the one supplied.
void HighlightsTest::keepsTheFirstStandardAndTheExceptionsInOrder()
{
    const HighlightRuleDto first = rule(HighlightKind::SickDuty, LineStyle::Dashed, u"#7B4FC9"_s);
    const HighlightRuleDto second = rule(HighlightKind::SickDuty, LineStyle::Solid, u"#1E7FE6"_s);
    const HighlightRuleDto exception9 = rule(HighlightKind::SickDuty, LineStyle::None, u"#E8343A"_s, LineStyle::Solid, true, 9);
    const HighlightRuleDto exception3 = rule(HighlightKind::SickDuty, LineStyle::Solid, u"#34A65F"_s, LineStyle::None, false, 3);
    const HighlightRuleDto vacation = rule(HighlightKind::VacationRequested, LineStyle::Solid, u"#13A3A3"_s);
    // Exceptions may arrive before their standard and between other kinds.
    const QList<HighlightRuleDto> copy =
        HighlightsSectionState::workingCopyOf(rulesOf({exception9, vacation, first, second, exception3}));
    const QList<HighlightRuleDto> expected{first, exception9, exception3, builtIn(HighlightKind::SickFree),
                                           builtIn(HighlightKind::TimeOffRequested), vacation};
    QCOMPARE(copy, expected);
}

// A later load must not overwrite edits. The second call returns false and changes nothing: had it
// been taken, the ring would read None and the dirty flag would be gone.
void HighlightsTest::loadsOnlyOnce()
{
    HighlightsSectionState state;
    QVERIFY(state.load(HighlightRules{}));
    // No kind is selected beforehand, so this edit goes to the initial selection, the standard of
    // sick duty.
    state.update(changed([](auto &c) { c.ringStyle = LineStyle::Dashed; }));
    QVERIFY(!state.load(rulesOf({rule(HighlightKind::SickDuty, LineStyle::None, u"#E8343A"_s)})));
    QCOMPARE(state.currentRule().ringStyle, LineStyle::Dashed);
    QVERIFY(state.dirty);
}

// A new exception starts from the standard as edited so far, not from the built-in one, so both
// unsaved changes must show up in it.
void HighlightsTest::anExceptionCopiesTheEditedStandard()
{
    HighlightsSectionState state;
    state.load(HighlightRules{});
    state.selectKind(HighlightKind::TimeOffRequested);
    state.update(changed([](auto &c) { c.ringColor = u"#7B4FC9"_s; }));
    state.update(changed([](auto &c) { c.hatchStyle = LineStyle::Dashed; }));
    state.addException(shiftType(5, u"N"_s, ShiftCategory::Night));

    // The new exception becomes the selected target, which is why currentRule() below returns it.
    QCOMPARE(state.shiftTypeId, std::optional<qint64>(5));
    QVERIFY(state.dirty);
    const HighlightRuleDto exception = state.currentRule();
    QCOMPARE(exception.kind, HighlightKind::TimeOffRequested);
    QCOMPARE(exception.shiftTypeId, std::optional<qint64>(5));
    QCOMPARE(exception.shiftTypeCode, std::optional<QString>(u"N"_s));
    QCOMPARE(exception.ringColor, u"#7B4FC9"_s);
    // The test did not set the ring style. Dashed comes from the built-in time off standard, which
    // shows that untouched fields are copied as well.
    QCOMPARE(exception.ringStyle, LineStyle::Dashed);
    QCOMPARE(exception.hatchStyle, LineStyle::Dashed);
    // Appended after everything else.
    QCOMPARE(state.workingCopy->size(), 5);
    // Four standards plus one exception make five. A new exception goes to the very end, even
    // though its kind is not the last one.
    QCOMPARE(state.workingCopy->last().shiftTypeId, std::optional<qint64>(5));
    // The code is shown, never sent.
    QVERIFY(!exception.toJson().contains("shiftTypeCode"));
}

void HighlightsTest::updatesOnlyTheCurrentRule()
{
    HighlightsSectionState state;
    // The standard has the badge flag and the exception for type 4 does not, so a change that hits
    // the wrong rule becomes visible.
    state.load(rulesOf({rule(HighlightKind::SickFree, LineStyle::None, u"#E8343A"_s, LineStyle::None, true),
                        rule(HighlightKind::SickFree, LineStyle::None, u"#E8343A"_s, LineStyle::None, false, 4)}));
    state.selectKind(HighlightKind::SickFree);
    state.selectTarget(4);
    state.update(changed([](auto &c) { c.ringColor = u"#2F4253"_s; }));
    // With type 4 selected only the exception takes the new colour; the standard of the same kind
    // keeps red.
    QCOMPARE(state.exceptionsOf(HighlightKind::SickFree).at(0).ringColor, u"#2F4253"_s);
    QCOMPARE(state.standardOf(HighlightKind::SickFree).ringColor, u"#E8343A"_s);

    // The standard's stored badge flag stays, though nothing shows it.
    state.selectTarget(std::nullopt);
    state.update(changed([](auto &c) { c.ringStyle = LineStyle::Solid; }));
    const HighlightRuleDto standard = state.standardOf(HighlightKind::SickFree);
    QCOMPARE(standard.ringStyle, LineStyle::Solid);
    QVERIFY(standard.badge);
    // The flag must survive into the JSON as well, otherwise saving an unrelated change would
    // silently clear it on the server.
    QCOMPARE(standard.toJson().at("badge").get<bool>(), true);
    // Four standards and one exception: updating replaces rules in place and adds none.
    QCOMPARE(state.workingCopy->size(), 5);
}

void HighlightsTest::removesTheSelectedException()
{
    HighlightsSectionState state;
    // Sick duty has two exceptions for type 4, and time off has one for the same type. Removal
    // goes by kind and shift type together, so both of the former go and the latter stays.
    state.load(rulesOf({rule(HighlightKind::SickDuty, LineStyle::Solid, u"#E8343A"_s, LineStyle::None, false, 4),
                        rule(HighlightKind::TimeOffRequested, LineStyle::Solid, u"#E8343A"_s, LineStyle::None, false, 4),
                        rule(HighlightKind::SickDuty, LineStyle::Dashed, u"#E8343A"_s, LineStyle::None, false, 4)}));
    state.selectTarget(4);
    state.removeException();
    QVERIFY(state.exceptionsOf(HighlightKind::SickDuty).isEmpty());
    QCOMPARE(state.exceptionsOf(HighlightKind::TimeOffRequested).size(), 1);
    // Once the selected exception is gone the selection falls back to the standard; otherwise it
    // would point at a rule that no longer exists.
    QVERIFY(!state.shiftTypeId);
    QVERIFY(state.dirty);
}

void HighlightsTest::resetsOneKindOnly()
{
    // Even without any change the reset counts as one.
    HighlightsSectionState untouched;
    untouched.load(HighlightRules{});
    untouched.resetKind();
    QVERIFY(untouched.dirty);
    // The rules equal the built-in ones before and after, so the dirty flag comes from the reset
    // itself and not from a comparison.
    QCOMPARE(*untouched.workingCopy, HighlightsSectionState::workingCopyOf(HighlightRules{}));

    const HighlightRuleDto sick = rule(HighlightKind::SickDuty, LineStyle::Dashed, u"#7B4FC9"_s);
    const HighlightRuleDto sickException = rule(HighlightKind::SickDuty, LineStyle::None, u"#7B4FC9"_s, LineStyle::None, false, 2);
    const HighlightRuleDto timeOff = rule(HighlightKind::TimeOffRequested, LineStyle::Solid, u"#13A3A3"_s);
    // Uses shift type 2 just like the sick duty exception, so a reset that matched by shift type
    // alone would lose it.
    const HighlightRuleDto timeOffException =
        rule(HighlightKind::TimeOffRequested, LineStyle::None, u"#13A3A3"_s, LineStyle::None, true, 2);
    HighlightsSectionState state;
    state.load(rulesOf({sick, sickException, timeOff, timeOffException}));
    state.selectTarget(2);
    state.resetKind();
    // Sick duty gets its built-in standard back in the same position and loses its exception. Time
    // off keeps both of its rules, and the other two kinds were built in from the start.
    const QList<HighlightRuleDto> expected{builtIn(HighlightKind::SickDuty), builtIn(HighlightKind::SickFree), timeOff,
                                           timeOffException, builtIn(HighlightKind::VacationRequested)};
    QCOMPARE(*state.workingCopy, expected);
    // The selected exception was removed by the reset, so the target returns to the standard.
    QVERIFY(!state.shiftTypeId);
    QVERIFY(state.dirty);
}

void HighlightsTest::keepsTheSelectionAfterSaving()
{
    HighlightsSectionState state;
    state.load(HighlightRules{});
    state.selectKind(HighlightKind::VacationRequested);
    state.addException(shiftType(3, u"T"_s));
    // Stands for a server that accepts everything: it returns exactly the rules that were sent,
    // including the new exception.
    const HighlightRules reply = rulesOf(*state.workingCopy);
    state.saved(reply);
    // Saving replaces the rules but not the selection, so kind and target stay where they were.
    // Only the dirty flag is cleared, as the reply matches the working copy.
    QCOMPARE(state.kind, HighlightKind::VacationRequested);
    QCOMPARE(state.shiftTypeId, std::optional<qint64>(3));
    QVERIFY(!state.dirty);
}

// --- The editor

void HighlightsTest::listsShiftTypesWithoutException_data()
{
    QTest::addColumn<QList<HighlightRuleDto>>("exceptions");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("no exception") << QList<HighlightRuleDto>{} << QStringList{u"F – Dienst F"_s, u"N – Dienst N"_s};
    // Type 3 already has an exception, so its entry "N – Dienst N" disappears and only F is left
    // to choose.
    QTest::newRow("one taken") << QList<HighlightRuleDto>{rule(HighlightKind::SickDuty, LineStyle::None, u"#E8343A"_s,
                                                               LineStyle::None, false, 3)}
                               << QStringList{u"F – Dienst F"_s};
}

void HighlightsTest::listsShiftTypesWithoutException()
{
    QFETCH(QList<HighlightRuleDto>, exceptions);
    QFETCH(QStringList, entries);
    // In the station's order; the inactive type never.
    const QList<ShiftTypeDto> types{shiftType(1, u"F"_s), shiftType(2, u"X"_s, ShiftCategory::Free, false),
                                    shiftType(3, u"N"_s, ShiftCategory::Night)};
    HighlightEditorInputs inputs;
    inputs.rule = builtIn(HighlightKind::SickDuty);
    inputs.exceptions = exceptions;
    inputs.shiftTypes = types;
    // No callbacks are passed because the menu is only read here and none of its entries is
    // triggered.
    HighlightEditor editor(inputs, {});
    // The pointer is null when there is nothing to offer, so it is checked before the menu is
    // read.
    QPushButton *button = editor.exceptionMenuButton();
    QVERIFY(button);
    QStringList texts;
    for (QAction *action : button->menu()->actions())
        texts << action->text();
    QCOMPARE(texts, entries);
}

void HighlightsTest::theMenuGoesOnceEveryActiveTypeHasAnException()
{
    EditorLoop loop;
    loop.types = {shiftType(1, u"F"_s), shiftType(2, u"X"_s, ShiftCategory::Day, false), shiftType(3, u"N"_s)};
    loop.state.load(HighlightRules{});
    loop.start();
    // In the first pass the menu starts with type 1. In the second it starts with type 3, because
    // 1 has an exception by then and 2 is inactive.
    for (qint64 id : {1, 3}) {
        // The previous pass left the new exception selected. Going back to the standard, and
        // handing that to the editor, restores the starting point for the next one.
        loop.state.selectTarget(std::nullopt);
        loop.editor->setInputs(loop.inputs());
        QPushButton *button = loop.editor->exceptionMenuButton();
        QVERIFY(button);
        const QList<QAction *> actions = button->menu()->actions();
        QCOMPARE(actions.first()->objectName(), u"highlight-add-exception-"_s + QString::number(id));
        actions.first()->trigger();
        settle();
    }
    QCOMPARE(loop.state.exceptionsOf(HighlightKind::SickDuty).size(), 2);
    // With types 1 and 3 taken only the inactive type 2 remains, so the whole button goes rather
    // than opening an empty menu.
    QVERIFY(!loop.editor->exceptionMenuButton());
    // The exceptions' chips, in the working copy's order.
    QCOMPARE(shown(loop.editor.get(), u"highlight-target-1"_s).size(), 1);
    QCOMPARE(shown(loop.editor.get(), u"highlight-target-3"_s).size(), 1);
    QVERIFY(shown(loop.editor.get(), u"highlight-target-2"_s).isEmpty());
}

void HighlightsTest::warnsOfTheRedRingUntilItIsDashed_data()
{
    QTest::addColumn<HighlightKind>("kind");
    QTest::addColumn<LineStyle>("ring");
    QTest::addColumn<QString>("color");
    QTest::addColumn<bool>("warned");
    // The notice needs three things together: sick duty, a solid ring and the palette red,
    // compared without regard to case. The two rows that expect no notice each break one of them.
    QTest::newRow("solid red, lower case") << HighlightKind::SickDuty << LineStyle::Solid << u"#e8343a"_s << true;
    QTest::newRow("solid red") << HighlightKind::SickDuty << LineStyle::Solid << u"#E8343A"_s << true;
    QTest::newRow("solid violet") << HighlightKind::SickDuty << LineStyle::Solid << u"#7B4FC9"_s << false;
    QTest::newRow("another kind") << HighlightKind::TimeOffRequested << LineStyle::Solid << u"#E8343A"_s << false;
}

void HighlightsTest::warnsOfTheRedRingUntilItIsDashed()
{
    QFETCH(HighlightKind, kind);
    QFETCH(LineStyle, ring);
    QFETCH(QString, color);
    QFETCH(bool, warned);
    EditorLoop loop;
    loop.state.load(rulesOf({rule(kind, ring, color)}));
    loop.state.selectKind(kind);
    loop.start();
    // Checks the notice before any click, so the final check is meaningful for the warned rows.
    // The rows that start without it must also still lack it after the change.
    QCOMPARE(shown(loop.editor.get(), u"highlight-red-ring-notice"_s).size(), warned ? 1 : 0);

    // Choosing the dashed ring goes through the section's update and back.
    auto *choice = shown(loop.editor.get(), u"highlight-ring"_s).value(0);
    QVERIFY(choice);
    // The cast is unchecked and relies on the object name "highlight-ring" belonging to a
    // SegmentedChoice. Segments are found by the value string of the line style, not by their
    // label.
    QVERIFY(testing_support::click(static_cast<SegmentedChoice *>(choice)->segment(u"DASHED"_s)));
    settle();
    // The state is checked apart from the widgets, which shows that the click went through the
    // update action and not just into the control's own display.
    QCOMPARE(loop.state.currentRule().ringStyle, LineStyle::Dashed);
    QVERIFY(shown(loop.editor.get(), u"highlight-red-ring-notice"_s).isEmpty());
}

void HighlightsTest::offersNoBadgeForASickFreeDay()
{
    for (HighlightKind kind : {HighlightKind::SickFree, HighlightKind::SickDuty}) {
        // Each kind gets its own loop, because a state accepts only one load.
        EditorLoop loop;
        loop.state.load(HighlightRules{});
        loop.state.selectKind(kind);
        loop.start();
        // One comparison covers both directions: the badge control must be missing for sick free
        // and present for sick duty.
        QCOMPARE(shown(loop.editor.get(), u"highlight-badge"_s).isEmpty(), kind == HighlightKind::SickFree);
        // The "K" of a sick free day takes the ring colour: its picker stays without a ring.
        QCOMPARE(shown(loop.editor.get(), u"highlight-ring-color"_s).size(), 1);
    }
}

void HighlightsTest::choosesPreviewSamples_data()
{
    QTest::addColumn<HighlightKind>("kind");
    QTest::addColumn<QList<ShiftTypeDto>>("types");
    QTest::addColumn<std::optional<qint64>>("selected");
    QTest::addColumn<QStringList>("samples");  // caption:code
    // The list mixes free, inactive and training types so that every filter has something to drop.
    // Its order matters, because samples are taken from the front.
    const QList<ShiftTypeDto> types{shiftType(1, u"F"_s),
                                    shiftType(2, u"X"_s, ShiftCategory::Free),
                                    shiftType(3, u"OFF"_s, ShiftCategory::Day, false),
                                    shiftType(4, u"N"_s, ShiftCategory::Night),
                                    shiftType(5, u"FB"_s, ShiftCategory::Training),
                                    shiftType(6, u"S"_s)};
    // X is skipped as a free day and OFF as inactive, which leaves F, N, FB and S. The limit of
    // three then cuts off S.
    QTest::newRow("standard: three active duties") << HighlightKind::SickDuty << types << std::optional<qint64>()
                                                   << QStringList{u"F:F"_s, u"N:N"_s, u"FB:FB"_s};
    // Free days count here, so X is taken and N becomes the third sample. The caption keeps the
    // type's own code, while the sample itself shows "K".
    QTest::newRow("sick free: any category, always K")
        << HighlightKind::SickFree << types << std::optional<qint64>() << QStringList{u"F:K"_s, u"X:K"_s, u"N:K"_s};
    QTest::newRow("no shift types") << HighlightKind::TimeOffRequested << QList<ShiftTypeDto>{} << std::optional<qint64>()
                                    << QStringList{u"HD:HD"_s};
    // A selected type is the only sample and is shown even though it is inactive, since its
    // exception can still be edited.
    QTest::newRow("selected inactive type") << HighlightKind::VacationRequested << types << std::optional<qint64>(3)
                                            << QStringList{u"OFF:OFF"_s};
}

void HighlightsTest::choosesPreviewSamples()
{
    QFETCH(HighlightKind, kind);
    QFETCH(QList<ShiftTypeDto>, types);
    QFETCH(std::optional<qint64>, selected);
    QFETCH(QStringList, samples);
    HighlightEditorInputs inputs;
    inputs.kind = kind;
    inputs.rule = builtIn(kind);
    inputs.shiftTypes = types;
    inputs.shiftTypeId = selected;
    QStringList got;
    // Asks the selection function directly, so no editor widget is needed. Caption and code are
    // joined to let one string list check both, along with the order.
    for (const HighlightPreviewSampleSpec &spec : previewSamplesFor(inputs))
        got << spec.caption + u':' + spec.code;
    QCOMPARE(got, samples);
}

// --- The section against the loopback server

void HighlightsTest::narrowChipsReturnToTheStandard()
{
    // The only rule sent is an exception for type 1, so the standard behind the
    // "highlight-target-standard" chip is the built-in one.
    m_server->on("GET", u"/api/stations/7/highlights"_s,
                 Reply::json({{"rules", Json::array({rule(HighlightKind::SickDuty, LineStyle::Solid, u"#7B4FC9"_s,
                                                          LineStyle::None, true, 1)
                                                         .toJson()})}}));
    m_server->on("GET", u"/api/stations/7/shift-types"_s,
                 Reply::json(Json::array({{{"id", 1}, {"stationId", 7}, {"code", "F"}, {"name", "Früh"},
                                           {"category", "DAY"}, {"color", "#DCEBFB"}, {"sortOrder", 1}}})));
    QWidget window;
    // A width of 400 selects the narrow form; the failed-load test uses 1000 and the save tests
    // 1200.
    HighlightsSection *section = showSection(window, QSize(400, 700));
    // The narrow form follows the first resize and the shift types load on
    // their own: wait for both, not just for an editor.
    QVERIFY(waitUntil([&] {
        return !shown(section, u"highlights-narrow"_s).isEmpty() && section->editor()
            && !shown(section->editor(), u"highlight-target-1"_s).isEmpty();
    }));
    // The violation tile is not shown in the narrow form.
    QVERIFY(shown(section, u"highlight-violation-tile"_s).isEmpty());

    QVERIFY(testing_support::click(shown(section->editor(), u"highlight-target-1"_s).value(0)));
    settle();
    // Confirms that the exception is really selected first; without that, the check for the
    // standard at the end would prove nothing.
    QCOMPARE(section->state().shiftTypeId, std::optional<qint64>(1));
    // Leaving sick duty and coming back must drop the selected exception, so each change of kind
    // starts at the standard again.
    QVERIFY(testing_support::click(shown(section, u"highlight-chip-sick-free"_s).value(0)));
    settle();
    QVERIFY(testing_support::click(shown(section, u"highlight-chip-sick-duty"_s).value(0)));
    settle();
    QCOMPARE(section->state().kind, HighlightKind::SickDuty);
    // Checks what the editor was given and not only the section's state, as the two are
    // synchronised by a separate step.
    QVERIFY(!section->editor()->inputs().shiftTypeId);
    auto *standard = qobject_cast<ChoiceChip *>(shown(section->editor(), u"highlight-target-standard"_s).value(0));
    QVERIFY(standard && standard->isChecked());
    QVERIFY(qobject_cast<ChoiceChip *>(shown(section, u"highlight-chip-sick-duty"_s).value(0))->isChecked());
}

void HighlightsTest::aFailedLoadShowsNoEditor()
{
    m_server->on("GET", u"/api/stations/7/highlights"_s,
                 Reply::json(500, {{"code", "INTERNAL"}, {"message", "Serverfehler"}}));
    QWidget window;
    HighlightsSection *section = showSection(window, QSize(1000, 700));
    auto *loading = section->findChild<AsyncValueViewBase *>(u"highlights-loading"_s);
    QVERIFY(loading);
    // The load runs asynchronously, so the test waits for the error view before it checks that
    // neither an editor nor a working copy exists.
    QVERIFY(waitUntil([&] { return loading->shown() == AsyncValueViewBase::Shown::Error; }));
    QVERIFY(!section->editor());
    QVERIFY(!section->state().workingCopy);
    // Without a working copy there is nothing to send. Saving here must not write an empty rule
    // set over the station's real one.
    section->save();
    QVERIFY(waitUntil([] { return true; }, 50));
    for (const auto &request : m_server->requests())
        QVERIFY(request.method != "PUT");

    // The retry loads again; only then the editor comes.
    m_server->on("GET", u"/api/stations/7/highlights"_s, Reply::json(Json::object()));
    // The route for the highlights is replaced before the retry is clicked, so the second attempt
    // meets working replies.
    m_server->on("GET", u"/api/stations/7/shift-types"_s, Reply::json(Json::array()));
    QPushButton *retry = nullptr;
    for (QPushButton *button : loading->findChildren<QPushButton *>()) {
        // The view may hold buttons for states it is not showing, so the visible one is taken as
        // the retry.
        if (button->isVisibleTo(loading))
            retry = button;
    }
    QVERIFY(retry);
    QVERIFY(testing_support::click(retry));
    QVERIFY(waitUntil([&] { return section->editor() != nullptr; }));
    // The retry returns an empty object, which yields the four built-in standards.
    QCOMPARE(section->state().workingCopy->size(), 4);
}

void HighlightsTest::editsDuringASaveStayUnsaved()
{
    m_server->on("GET", u"/api/stations/7/highlights"_s, Reply::json(Json::object()));
    m_server->on("GET", u"/api/stations/7/shift-types"_s, Reply::json(Json::array()));
    // Echoes the rules it receives, but only after a delay. That keeps the save in flight long
    // enough for a second edit to fall between request and reply.
    m_server->on("PUT", u"/api/stations/7/highlights"_s,
                 [](const HttpTestServer::Request &request) { return Reply::json(request.json()).delayed(300); });
    QWidget window;
    HighlightsSection *section = showSection(window, QSize(1200, 900));
    QVERIFY(waitUntil([&] { return section->editor() != nullptr; }));
    // Looks the control up anew on each attempt and takes a visible one, because an update may
    // have rebuilt the editor and left a hidden or outdated control behind.
    auto dash = [&](const QString &choice) {
        QAbstractButton *dashed = nullptr;
        const bool found = waitUntil([&] {
            for (auto *widget : section->findChildren<SegmentedChoice *>(choice)) {
                if (widget->isVisible())
                    dashed = widget->segment(u"DASHED"_s);
            }
            return dashed != nullptr;
        });
        return found && testing_support::click(dashed);
    };
    QVERIFY(dash(u"highlight-ring"_s));
    settle();
    section->save();
    // The flag is already set when save() returns, so it can be checked without waiting.
    QVERIFY(section->state().saving);
    // While a save runs the button has no action, so a second click cannot start another one.
    QVERIFY(!section->editor()->saveButton()->hasAction());
    // The reply carries the ring only; the stripes changed after the request went.
    QVERIFY(dash(u"highlight-hatch"_s));
    settle();
    QVERIFY(waitUntil([&] { return !section->state().saving; }));
    // The reply describes an older state than the screen. Taking it over completely would lose the
    // new stripes, so the section keeps the edit and stays dirty.
    QVERIFY(section->state().dirty);
    QCOMPARE(section->state().currentRule().ringStyle, LineStyle::Dashed);
    QCOMPARE(section->state().currentRule().hatchStyle, LineStyle::Dashed);
    // The later edit still has to be sent, so the button must offer saving again once the first
    // request is finished.
    QVERIFY(section->editor()->saveButton()->hasAction());
}

void HighlightsTest::aFailureBeforeTheRequestLeavesTheSectionUsable()
{
    m_server->on("GET", u"/api/stations/7/highlights"_s, Reply::json(Json::object()));
    m_server->on("GET", u"/api/stations/7/shift-types"_s, Reply::json(Json::array()));
    QWidget window;
    HighlightsSection *section = showSection(window, QSize(1200, 900));
    QVERIFY(waitUntil([&] { return section->editor() != nullptr; }));
    QAbstractButton *dashed = nullptr;
    QVERIFY(waitUntil([&] {
        for (auto *widget : section->findChildren<SegmentedChoice *>(u"highlight-ring"_s)) {
            if (widget->isVisible())
                dashed = widget->segment(u"DASHED"_s);
        }
        return dashed != nullptr;
    }));
    QVERIFY(testing_support::click(dashed));
    settle();
    QVERIFY(section->state().dirty);
    // The write facade cannot be had: the save fails before any request.
    scope().overrideWith(adminCommandsProvider, [](Ref &) -> std::shared_ptr<AdminCommands> {
        // The provider throws while it is being read, so the failure arises on the client and not
        // from a server reply.
        throw std::runtime_error("no commands");
    });
    section->save();
    // The saving flag has to be cleared on this path too; if it stayed set, the section could not
    // save again.
    QVERIFY(waitUntil([&] { return !section->state().saving; }));
    // The edit survives the failure and the button is active, so the user can simply try again.
    QVERIFY(section->state().dirty);
    QVERIFY(section->editor()->saveButton()->hasAction());
    for (const auto &request : m_server->requests())
        QVERIFY(request.method != "PUT");
}

VELMORANTHIX_TEST_MAIN(HighlightsTest)

} // namespace highlights_test
#include "highlights_test.moc"
