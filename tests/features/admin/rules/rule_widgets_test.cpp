// The rule rows and severity marks, the rule editor and the relax dialog,
// driven as real widgets: what they show for a draft, how they change it,
// and that an editor refreshed after its change callback keeps the field
// that is being typed into.

#include "features/admin/rules/relax_legal_rule_dialog.h"
#include "features/admin/rules/rule_draft.h"
#include "features/admin/rules/rule_editor.h"
#include "features/admin/rules/rule_list.h"
#include "features/admin/rules/rule_weakening.h"

#include "core/models/common_enums.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "features/admin/rules/rule_colors.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/toggle_switch.h"

#include "support/accessibility_probe.h"
#include "support/discard_question.h"
#include "support/samples/rule_samples.h"
#include "support/test_main.h"
#include "support/widget_helpers.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace rule_widgets_test {

using namespace Qt::StringLiterals;
using namespace rule_samples;
using namespace testing_support;

namespace {

// Reads the WindowText role of the widget's palette. The pointer is used unchecked, so a lookup
// that finds nothing must be caught before it gets here.
QColor textColor(QWidget *label)
{
    return label->palette().color(QPalette::WindowText);
}

// A label that is not found yields a text such as "<missing rule-no-params>", so the comparison
// fails with the name in its message instead of crashing on a null pointer.
QString labelText(QWidget *root, const QString &name)
{
    auto *label = findWidget<QLabel>(root, name);
    return label ? label->text() : u"<missing %1>"_s.arg(name);
}

// isVisibleTo() asks whether the widget would be visible if root were, so the answer does not
// depend on root being on screen. A widget that does not exist counts as not shown too: !shown()
// holds both for a hidden widget and for an absent or misspelled name.
bool shown(QWidget *root, const QString &name)
{
    QWidget *widget = findWidget(root, name);
    return widget && widget->isVisibleTo(root);
}

// An editor on draft in a shown window of the given width.
struct EditorHost {
    // Owns the layout and the editor through Qt's parent chain, so both go when the host goes.
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    RuleEditor *editor = nullptr;
    // Counts only when the test passes no onChange of its own; otherwise it stays 0.
    int changes = 0;

    // The editor writes into the caller's draft, so the draft must be declared before the host and
    // outlive it. The default callback captures this, so a host has to stay at the address where
    // it was built.
    EditorHost(RuleDraft &draft, RuleEditorOptions options = {}, int width = 640)
    {
        auto *column = new QVBoxLayout(window.get());
        if (!options.onChange)
            options.onChange = [this] { ++changes; };
        editor = new RuleEditor(draft, std::move(options), window.get());
        column->addWidget(editor);
        window->resize(width, 1100);
        window->show();
        // A failed QVERIFY returns from this constructor only. The failure is recorded, but the
        // test function that built the host may still run on.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    [[nodiscard]] QWidget *root() const { return window.get(); }
};

// Runs the dialog as the save flow does and keeps its answer.
QCoro::Task<void> answerInto(QWidget *context, RuleConfigDto before, RuleConfigDto after,
                             std::shared_ptr<std::optional<std::optional<QString>>> answer)
{
    *answer = co_await showRelaxLegalRuleDialog(context, std::move(before), std::move(after));
}

} // namespace

// QTest runs the private slots in the order they are declared, after initTestCase(), and calls a
// slot with a _data twin once for each row of it. The class carries Q_OBJECT inside a .cpp, so the
// generated .moc has to be included at the end, after the full declaration.
class RuleWidgetsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void severityColours_data();
    void severityColours();
    void disabledRowIsGrey();
    void rowMarks_data();
    void rowMarks();
    void compactRowOpensAPage();
    void rowSwitchIsSmallAndSeparate();

    void ruleWithoutParameters();
    void hintsAndTheirPrefix_data();
    void hintsAndTheirPrefix();
    void resetButtonWritesHoursAndMinutes();
    void offeredSegments_data();
    void offeredSegments();
    void severityHintComesAndGoes();
    void customRuleView();
    void historyLines_data();
    void historyLines();
    void errorsOfTheLastSave();
    void nothingEditableWhileSaving();
    void segmentsTurnCompact();
    void typingKeepsFocusThroughTheCallback();

    void confirmNeedsReasonAndBox_data();
    void confirmNeedsReasonAndBox();
    void reasonComesBackTrimmed();
    void reasonStopsAt500();
    void stateBoxes();
    void dismissedGivesNoReason_data();
    void dismissedGivesNoReason();
};

// Colours and sizes checked below come from the installed theme and fonts, so this has to run
// before any widget is built.
void RuleWidgetsTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    // Static, so that the theme outlives this function and is still there for the tests that
    // follow.
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
}

// ---- rows and marks

void RuleWidgetsTest::severityColours_data()
{
    // The expected colours are written out as numbers instead of being read from the tokens, so a
    // changed token fails here. The QRgb constructor ignores the alpha byte, so six hex digits
    // give an opaque colour.
    QTest::addColumn<RuleSeverity>("severity");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("block") << RuleSeverity::Block << QColor(0x9B1C1F);
    QTest::newRow("violation") << RuleSeverity::Violation << QColor(0xE8343A);
    QTest::newRow("warning") << RuleSeverity::Warning << QColor(0xF0A020);
    QTest::newRow("unclear") << RuleSeverity::Unclear << QColor(0x7C8FA3);
    QTest::newRow("info") << RuleSeverity::Info << QColor(0x1E7FE6);
}

void RuleWidgetsTest::severityColours()
{
    QFETCH(RuleSeverity, severity);
    QFETCH(QColor, colour);
    // rgb() brings both sides to 8 bits per channel with full alpha. Comparing QColor objects
    // directly would also compare their colour spec and alpha.
    QCOMPARE(ruleSeverityColor(DesignTokens::of(), severity).rgb(), colour.rgb());
    QCOMPARE(RuleSeveritySquare::fillOf(severity, true).rgb(), colour.rgb());
    // Switched off, the square has one grey for all five severities: the severity no longer shows.
    QCOMPARE(RuleSeveritySquare::fillOf(severity, false).rgb(), QColor(0xD5DEE7).rgb());
}

void RuleWidgetsTest::disabledRowIsGrey()
{
    RuleConfigDto rule = dailyRest();
    rule.enabled = false;
    // The row works nothing out from the draft here: summary and changed mark are handed in,
    // computed by the same functions that the other row tests use.
    RuleListRow row({.rule = rule, .summary = ruleValueSummary(rule), .changed = deviatesFromDefaults(rule)});
    row.resize(600, 80);
    row.show();
    auto *tag = findWidget<RuleSeverityTag>(&row, u"rule-severity-tag"_s);
    QVERIFY(tag);
    // The tag gives up the severity's name for "aus" once the rule is off.
    QCOMPARE(tag->shownText(), u"aus"_s);
    QCOMPARE(RuleSeverityTag::labelColorOf(false).rgb(), QColor(0x8A99A8).rgb());
    QCOMPARE(textColor(findWidget(&row, u"rule-row-name"_s)).rgb(), QColor(0x8A99A8).rgb());
    QCOMPARE(textColor(findWidget(&row, u"rule-row-summary"_s)).rgb(), ruleColors().offLabel.rgb());
    // Switched off deviates from the catalogue.
    QVERIFY(findWidget(&row, u"rule-row-changed"_s));

    // The counterpart that is switched on. It is never shown: palette and accessible name can be
    // read as soon as the row is built.
    RuleListRow enabled({.rule = dailyRest(), .summary = u"Ruhezeit 11:00 h"_s});
    QCOMPARE(textColor(findWidget(&enabled, u"rule-row-name"_s)).rgb(), QColor(0x1F2D3A).rgb());
    QCOMPARE(findWidget<RuleSeverityTag>(&enabled, u"rule-severity-tag"_s)->accessibleName(), u"Verstoß"_s);
}

void RuleWidgetsTest::rowMarks_data()
{
    QTest::addColumn<RuleConfigDto>("rule");
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<bool>("changedTag");
    QTest::addColumn<bool>("customTag");
    QTest::newRow("catalogue as default") << dailyRest() << false << false << false;
    // 600 minutes are 10:00 h against the catalogue's 11:00 h, so this rule deviates from its
    // default by its value alone.
    QTest::newRow("catalogue changed, unsaved") << dailyRest(600) << true << true << false;
    // This rule is Block where its default says Info, and it is off as well. A catalogue rule
    // would be marked as changed for either; a custom rule carries only its custom mark.
    RuleConfigDto custom = customRule(CustomRuleTemplate::InRow, RuleSeverity::Block);
    custom.defaultSeverity = RuleSeverity::Info;
    custom.enabled = false;
    QTest::newRow("custom never changed") << custom << false << false << true;
}

void RuleWidgetsTest::rowMarks()
{
    QFETCH(RuleConfigDto, rule);
    QFETCH(bool, unsaved);
    QFETCH(bool, changedTag);
    QFETCH(bool, customTag);
    RuleListRow row({.rule = rule, .summary = ruleValueSummary(rule), .changed = deviatesFromDefaults(rule),
                     .unsaved = unsaved});
    // The pointer turned into bool tests whether the mark exists in the row at all, and gives
    // QCOMPARE two values of the same type.
    QCOMPARE(bool(findWidget(&row, u"rule-row-changed"_s)), changedTag);
    QCOMPARE(bool(findWidget(&row, u"rule-row-custom"_s)), customTag);
    QWidget *dot = findWidget(&row, u"rule-unsaved"_s);
    QCOMPARE(bool(dot), unsaved);
    // Guarded because two of the rows expect no dot, and a null pointer must not be dereferenced
    // for them.
    if (dot)
        QVERIFY(dot->toolTip().contains(u"Ungespeichert"_s));
}

void RuleWidgetsTest::compactRowOpensAPage()
{
    int taps = 0;
    // onToggle is set on purpose: the switch is then missing because the row is compact, not
    // because nobody listens to it.
    RuleListRow row({.rule = dailyRest(), .summary = u"Ruhezeit 11:00 h"_s, .compact = true,
                     .onTap = [&taps] { ++taps; }, .onToggle = [](bool) {}});
    row.resize(380, 64);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QVERIFY(!row.findChild<ToggleSwitch *>());
    QVERIFY(findWidget(&row, u"rule-row-chevron"_s));
    QVERIFY(click(&row));
    QCOMPARE(taps, 1);
    // The height asked for above was 64; whatever the row makes of that, it may not end up below
    // its own minimum.
    QVERIFY(row.height() >= RuleListRow::kMinHeight);
}

void RuleWidgetsTest::rowSwitchIsSmallAndSeparate()
{
    int taps = 0;
    QList<bool> toggles;
    // Both callbacks record, so a click that reached the wrong one, or both, shows up in the
    // counts.
    RuleListRow row({.rule = dailyRest(), .summary = u"Ruhezeit 11:00 h"_s, .selected = true,
                     .onTap = [&taps] { ++taps; }, .onToggle = [&toggles](bool on) { toggles << on; }});
    row.resize(600, 64);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    QVERIFY(!findWidget(&row, u"rule-row-chevron"_s));
    auto *toggle = findWidget<ToggleSwitch>(&row, u"rule-row-enabled-AZG-04"_s);
    QVERIFY(toggle);
    QCOMPARE(toggle->switchSize(), ToggleSwitch::Size::ThreeQuarter);
    QVERIFY(toggle->isChecked());
    QVERIFY(click(toggle));
    // The callback gets the state being switched to: the switch starts on, so one click reports
    // false, and exactly once.
    QCOMPARE(toggles, QList<bool>{false});
    // The click on the switch must not count as a tap on the row as well, or toggling a rule would
    // also open it.
    QCOMPARE(taps, 0);
    // A click on the name label still has to reach the row below it.
    QVERIFY(click(findWidget(&row, u"rule-row-name"_s)));
    QCOMPARE(taps, 1);

    // Without an onToggle callback the switch stays in the row to show the state, but is disabled.
    RuleListRow locked({.rule = dailyRest(), .summary = {}});
    QVERIFY(!findWidget<ToggleSwitch>(&locked, u"rule-row-enabled-AZG-04"_s)->isEnabled());
}

// ---- the editor

void RuleWidgetsTest::ruleWithoutParameters()
{
    // The parameter list and the default severity are left empty, so there is no value to edit and
    // no default for the severity hint to compare with.
    RuleDraft draft(rule(u"P-1"_s, u"Plan rechtzeitig"_s, {}, RuleSeverity::Info, {}, RuleCategory::Process));
    EditorHost host(draft);
    QCOMPARE(labelText(host.root(), u"rule-no-params"_s), u"Diese Regel hat keine einstellbaren Werte."_s);
    QVERIFY(!host.root()->findChild<QLineEdit *>());
    QCOMPARE(labelText(host.root(), u"rule-editor-meta"_s), u"P-1 · Prozess"_s);
    QVERIFY(!shown(host.root(), u"rule-severity-hint"_s));
}

void RuleWidgetsTest::hintsAndTheirPrefix_data()
{
    QTest::addColumn<RuleConfigDto>("rule");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");  // empty: none shown
    QTest::addColumn<bool>("assistive"); // set through the accessibility text interface, not typed
    // "10" is read as ten hours. That is less than the minimum rest of 11:00 h, so it is looser.
    // With a single parameter the hint needs no label in front.
    QTest::newRow("one parameter, no prefix")
        << dailyRest() << u"minRestMinutes"_s << u"10"_s << u"Lockerer als der Standard (11:00 h)."_s << false;
    // Here the larger number is the looser one: 6 nights against a default of 5. The rule has two
    // parameters, so the hint starts with the label to say which one it means.
    QTest::newRow("two parameters, labelled")
        << nightsInRow() << u"maxNightsInRow"_s << u"6"_s << u"Nächte: Lockerer als der Standard (5)."_s << false;
    // The direction depends on the parameter: 12 weeks are fewer than the default 17 and count as
    // stricter, while fewer hours of rest count as looser.
    QTest::newRow("stricter") << nightsInRow() << u"weeks"_s << u"12"_s
                              << u"Durchrechnung: Strenger als der Standard (17 Wochen)."_s << false;
    // The rule starts at 10:00 h, away from its default, so the hint has to disappear once "11" is
    // typed. It is compared as a value: "11" equals "11:00".
    QTest::newRow("equal to the default") << dailyRest(600) << u"minRestMinutes"_s << u"11"_s << QString() << false;
    // 75 is not a valid minute part, so there is no value to compare, and no hint may remain from
    // the stored 10:00 h.
    QTest::newRow("does not parse") << dailyRest(600) << u"minRestMinutes"_s << u"10:75"_s << QString() << false;
    // Written for a bug: such text showed in the field and left the draft clean.
    QTest::newRow("set by a screen reader")
        << dailyRest() << u"minRestMinutes"_s << u"10"_s << u"Lockerer als der Standard (11:00 h)."_s << true;
    QTest::newRow("set by a screen reader, second parameter")
        << nightsInRow() << u"maxNightsInRow"_s << u"6"_s << u"Nächte: Lockerer als der Standard (5)."_s << true;
}

void RuleWidgetsTest::hintsAndTheirPrefix()
{
    QFETCH(RuleConfigDto, rule);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    QFETCH(bool, assistive);
    RuleDraft draft(rule);
    EditorHost host(draft);
    auto *field = findWidget<QLineEdit>(host.root(), u"param-"_s + rule.ruleId + u'-' + key);
    QVERIFY(field);
    // The accessibility interface changes the text without key events, so an editor that listened
    // only for typing would miss it. Both ways must end in the same draft and the same hint.
    if (assistive) {
        QAccessibleEditableTextInterface *editable = accessibleOf(field)->editableTextInterface();
        QVERIFY(editable);
        // Replaces from 0 to the current length, which is the whole text, so nothing of the old
        // value is left beside the new one.
        editable->replaceText(0, int(field->text().size()), text);
        QCOMPARE(field->text(), text);
        QVERIFY(draft.dirty());
    } else {
        QVERIFY(typeInto(field, text));
    }
    // The draft keeps the text as entered: "10" stays "10" and is not rewritten as "10:00", and
    // even "10:75" is kept although it does not parse.
    QCOMPARE(draft.paramTexts.value(key), text);
    // Only more than zero, because typing may report once for each character while a replaced text
    // may report once in all.
    QVERIFY(host.changes > 0);
    QCOMPARE(shown(host.root(), u"rule-param-hint-"_s + key), !hint.isEmpty());
    if (!hint.isEmpty())
        QCOMPARE(labelText(host.root(), u"rule-param-hint-"_s + key + u"-text"_s), hint);
    // A change to one parameter must not bring up the hint of its neighbour, which still stands at
    // its default.
    for (const RuleParamDto &other : rule.params) {
        if (other.key != key)
            QVERIFY(!shown(host.root(), u"rule-param-hint-"_s + other.key));
    }
}

void RuleWidgetsTest::resetButtonWritesHoursAndMinutes()
{
    // 600 minutes is the stored value, so field, hint and reset button start out at 10:00 against
    // a default of 11:00.
    RuleDraft draft(dailyRest(600));
    EditorHost host(draft);
    auto *field = findWidget<QLineEdit>(host.root(), u"param-AZG-04-minRestMinutes"_s);
    QCOMPARE(field->text(), u"10:00"_s);
    auto *reset = findWidget<QPushButton>(host.root(), u"rule-param-reset-minRestMinutes"_s);
    QVERIFY(reset && reset->isVisible());
    QCOMPARE(reset->text(), u"Auf 11:00 h zurücksetzen"_s);
    QVERIFY(click(reset));
    // The reset writes the text in the field's own format, not the plain number of minutes:
    // "11:00" and not "660".
    QCOMPARE(draft.paramTexts.value(u"minRestMinutes"_s), u"11:00"_s);
    QCOMPARE(field->text(), u"11:00"_s);
    QVERIFY(!shown(host.root(), u"rule-param-hint-minRestMinutes"_s));
    // The stored value was 10:00: back at the default is an unsaved change.
    QVERIFY(draft.dirty());
    // Draft and field both change on this one click, yet the callback may run only once. Writing
    // the text into the field must not report a second change.
    QCOMPARE(host.changes, 1);
}

void RuleWidgetsTest::offeredSegments_data()
{
    QTest::addColumn<RuleConfigDto>("rule");
    QTest::addColumn<QStringList>("segments");
    QTest::addColumn<QString>("selected");  // empty: none
    QTest::newRow("catalogue") << dailyRest() << QStringList{u"INFO"_s, u"WARNING"_s, u"VIOLATION"_s, u"BLOCK"_s}
                               << u"VIOLATION"_s;
    // UNCLEAR is offered only where the rule already has to do with it: as its default here, as
    // its current severity in the next row. The plain catalogue rule above does not get it.
    QTest::newRow("default unclear")
        << rule(u"L-3"_s, u"Übergabe"_s, {}, RuleSeverity::Warning, RuleSeverity::Unclear)
        << QStringList{u"INFO"_s, u"UNCLEAR"_s, u"WARNING"_s, u"VIOLATION"_s, u"BLOCK"_s} << u"WARNING"_s;
    QTest::newRow("current unclear") << rule(u"L-4"_s, u"Übergabe"_s, {}, RuleSeverity::Unclear, RuleSeverity::Info)
                                     << QStringList{u"INFO"_s, u"UNCLEAR"_s, u"WARNING"_s, u"VIOLATION"_s, u"BLOCK"_s}
                                     << u"UNCLEAR"_s;
    // These custom templates do not offer BLOCK. A rule stored as Block then matches none of the
    // segments, so none is checked, rather than a neighbour that would misstate the stored
    // severity.
    QTest::newRow("custom minInRow stored as block")
        << customRule(CustomRuleTemplate::MinInRow, RuleSeverity::Block)
        << QStringList{u"INFO"_s, u"WARNING"_s, u"VIOLATION"_s} << QString();
    QTest::newRow("custom weekendTogether") << customRule(CustomRuleTemplate::WeekendTogether)
                                            << QStringList{u"INFO"_s, u"WARNING"_s, u"VIOLATION"_s} << u"WARNING"_s;
}

void RuleWidgetsTest::offeredSegments()
{
    QFETCH(RuleConfigDto, rule);
    QFETCH(QStringList, segments);
    QFETCH(QString, selected);
    RuleDraft draft(rule);
    EditorHost host(draft);
    auto *control = findWidget<RuleSeveritySegments>(host.root(), u"rule-severity-"_s + rule.ruleId);
    QVERIFY(control);
    QStringList keys;
    QString checked;
    for (QAbstractButton *button : control->findChildren<QAbstractButton *>()) {
        // Cuts the severity off the object name. For rule-severity-AZG-04-INFO that skips 14 + 6 +
        // 1 = 21 characters and leaves "INFO".
        const QString wire = button->objectName().mid(u"rule-severity-"_s.size() + rule.ruleId.size() + 1);
        keys << wire;
        if (button->isChecked())
            checked = wire;
    }
    // Comparing whole lists checks the order of the segments as well as their number.
    QCOMPARE(keys, segments);
    QCOMPARE(checked, selected);
    // An invalid QColor stands for "nothing to check", so only the row with UNCLEAR selected
    // compares a fill. What is compared is the colour in the table, not painted pixels.
    const QColor fill = selected == u"UNCLEAR"_s ? QColor(0xEEF1F4) : QColor();
    if (fill.isValid())
        QCOMPARE(ruleColors().unclearSelected.rgb(), fill.rgb());
}

void RuleWidgetsTest::severityHintComesAndGoes()
{
    RuleDraft draft(dailyRest());
    EditorHost host(draft);
    QVERIFY(!shown(host.root(), u"rule-severity-hint"_s));
    QCOMPARE(labelText(host.root(), u"rule-severity-explanation"_s),
             u"Wird im Plan rot markiert – freigeben nur mit Begründung."_s);

    // The default is Violation, so Warning lies below it and reads as looser; Block, further down,
    // lies above it and reads as stricter.
    QVERIFY(clickNamed(host.root(), u"rule-severity-AZG-04-WARNING"_s));
    QCOMPARE(draft.severity, RuleSeverity::Warning);
    QVERIFY(shown(host.root(), u"rule-severity-hint"_s));
    QCOMPARE(labelText(host.root(), u"rule-severity-hint-text"_s), u"Lockerer als der Standard (Verstoß)."_s);
    QCOMPARE(labelText(host.root(), u"rule-severity-explanation"_s),
             u"Wird im Plan gelb markiert – der Plan kann trotzdem freigegeben werden."_s);
    QVERIFY(findWidget<QAbstractButton>(host.root(), u"rule-severity-AZG-04-WARNING"_s)->isChecked());
    // Choosing one segment has to release the one checked before, as only one severity can hold.
    QVERIFY(!findWidget<QAbstractButton>(host.root(), u"rule-severity-AZG-04-VIOLATION"_s)->isChecked());

    QVERIFY(clickNamed(host.root(), u"rule-severity-AZG-04-BLOCK"_s));
    QCOMPARE(labelText(host.root(), u"rule-severity-hint-text"_s), u"Strenger als der Standard (Verstoß)."_s);
    QCOMPARE(findWidget<QPushButton>(host.root(), u"rule-severity-reset"_s)->text(), u"Auf Verstoß zurücksetzen"_s);

    // Returning to the default by hand hides the hint just as the reset button does.
    QVERIFY(clickNamed(host.root(), u"rule-severity-AZG-04-VIOLATION"_s));
    QVERIFY(!shown(host.root(), u"rule-severity-hint"_s));
    // Info brings the hint back first: the reset button belongs to it and could not be clicked
    // while the severity is at its default.
    QVERIFY(clickNamed(host.root(), u"rule-severity-AZG-04-INFO"_s));
    QVERIFY(clickNamed(host.root(), u"rule-severity-reset"_s));
    QCOMPARE(draft.severity, RuleSeverity::Violation);
    QVERIFY(!shown(host.root(), u"rule-severity-hint"_s));

    // Custom rules never show it, whatever their severity.
    RuleConfigDto custom = customRule(CustomRuleTemplate::InRow, RuleSeverity::Block);
    // Severity and default differ on purpose, as a catalogue rule would show the hint in that
    // case. The click on WARNING below keeps them different.
    custom.defaultSeverity = RuleSeverity::Info;
    RuleDraft customDraft(custom);
    EditorHost customHost(customDraft);
    QVERIFY(!shown(customHost.root(), u"rule-severity-hint"_s));
    QVERIFY(clickNamed(customHost.root(), u"rule-severity-C-1-WARNING"_s));
    QVERIFY(!shown(customHost.root(), u"rule-severity-hint"_s));
}

void RuleWidgetsTest::customRuleView()
{
    RuleConfigDto rule = customRule(CustomRuleTemplate::InRow);
    rule.custom->qualifications = {u"DGKP"_s, u"PFA"_s};
    rule.custom->stationId = 7;
    int edits = 0;
    int deletes = 0;
    RuleDraft draft(rule);
    // The two buttons only report through their callbacks. The editor itself neither opens
    // anything nor deletes the rule.
    EditorHost host(draft, {.onEdit = [&edits] { ++edits; }, .onDelete = [&deletes] { ++deletes; }});
    QCOMPARE(labelText(host.root(), u"custom-sentence-C-1"_s), u"Höchstens 3 Nachtdienste in Folge"_s);
    QCOMPARE(labelText(host.root(), u"custom-who-C-1"_s), u"Gilt für: DGKP, PFA"_s);
    QCOMPARE(labelText(host.root(), u"custom-where-C-1"_s), u"Gilt in: nur eine Station"_s);
    QCOMPARE(labelText(host.root(), u"rule-editor-description"_s),
             u"Eigene Regel der Organisation – du kannst sie jederzeit ändern oder löschen."_s);
    // A custom rule shows sentences instead of fields, and must not claim to have no values to set
    // either.
    QVERIFY(!host.root()->findChild<QLineEdit *>());
    QVERIFY(!findWidget(host.root(), u"rule-no-params"_s));
    QVERIFY(clickNamed(host.root(), u"custom-edit-C-1"_s));
    QVERIFY(clickNamed(host.root(), u"custom-delete-C-1"_s));
    QCOMPARE(edits, 1);
    QCOMPARE(deletes, 1);

    // For this template the qualifications do not narrow the people concerned: DGKP is set, yet
    // the rule applies to all staff. With no station set it applies to all stations.
    RuleConfigDto everywhere = customRule(CustomRuleTemplate::OnlyQualified);
    everywhere.custom->qualifications = {u"DGKP"_s};
    RuleDraft everywhereDraft(everywhere);
    EditorHost everywhereHost(everywhereDraft);
    QCOMPARE(labelText(everywhereHost.root(), u"custom-who-C-1"_s), u"Gilt für: alle Mitarbeiter"_s);
    QCOMPARE(labelText(everywhereHost.root(), u"custom-where-C-1"_s), u"Gilt in: alle Stationen"_s);
}

void RuleWidgetsTest::historyLines_data()
{
    QTest::addColumn<QList<RuleChangeDto>>("history");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("none") << QList<RuleChangeDto>{} << QStringList{u"Noch keine Änderungen"_s};
    // An empty reason counts as none, so neither the dash nor an empty pair of quotes may follow
    // the text.
    QTest::newRow("without changer, empty reason")
        << QList<RuleChangeDto>{change(u"Ruhezeit auf 10:00 h"_s, std::nullopt, u""_s)}
        << QStringList{u"05.03.2026 · Ruhezeit auf 10:00 h"_s};
    // The name contains markup on purpose: it must come out letter for letter. The entries keep
    // the order of the history list.
    QTest::newRow("changer and reason, in order")
        << QList<RuleChangeDto>{change(u"Ausgeschaltet"_s, u"Eva <b>Berger</b>"_s, u"BV vom 01.10.2026"_s),
                                change(u"Angelegt"_s)}
        << QStringList{u"05.03.2026 · Eva <b>Berger</b> · Ausgeschaltet – „BV vom 01.10.2026“"_s,
                       u"05.03.2026 · Angelegt"_s};
}

void RuleWidgetsTest::historyLines()
{
    QFETCH(QList<RuleChangeDto>, history);
    QFETCH(QStringList, lines);
    RuleConfigDto rule = dailyRest();
    rule.history = history;
    RuleDraft draft(rule);
    EditorHost host(draft);
    // An empty history uses a label with a name of its own, so the numbered lookup below would
    // find nothing.
    if (history.isEmpty()) {
        QCOMPARE(labelText(host.root(), u"rule-history-empty"_s), lines.first());
        return;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        auto *label = findWidget<QLabel>(host.root(), u"rule-history-"_s + QString::number(i));
        QVERIFY(label);
        QCOMPARE(label->text(), lines.at(i));
        // label->text() returns the tags whether or not they are rendered, so the text comparison
        // alone would not notice bold type. Only the PlainText format makes sure that names and
        // reasons are never read as markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(ruleChangeLine(history.at(i)), lines.at(i));
    }
}

void RuleWidgetsTest::errorsOfTheLastSave()
{
    RuleDraft draft(nightsInRow());
    draft.error = u"Der Server hat die Änderung abgelehnt."_s;
    // The server names a field "params." followed by the parameter's key; the editor has to match
    // that to the error line of weeks.
    draft.fieldErrors.insert(u"params.weeks"_s, u"Höchstens 26 Wochen."_s);
    EditorHost host(draft);
    // This pointer and the one to the error line are used again after several calls to refresh(),
    // which therefore has to update the widgets in place and not rebuild them.
    auto *notice = findWidget<NoticeBox>(host.root(), u"rule-error"_s);
    QVERIFY(notice && notice->isVisible());
    QCOMPARE(notice->message(), *draft.error);
    QCOMPARE(notice->tone(), NoticeTone::Violation);
    auto *weeks = findWidget<ErrorLine>(host.root(), u"param-error-weeks"_s);
    QCOMPARE(weeks->message(), std::optional<QString>(u"Höchstens 26 Wochen."_s));
    QCOMPARE(findWidget<ErrorLine>(host.root(), u"param-error-maxNightsInRow"_s)->message(), std::nullopt);

    // The field's own check comes before the server's message once typed into.
    QVERIFY(typeIntoNamed(host.root(), u"param-AZG-07-weeks"_s, u"60"_s));
    // 60 is above the field's own limit of 52, so its own message replaces the server's one about
    // 26 weeks.
    QCOMPARE(weeks->message(), std::optional<QString>(u"Höchstens 52."_s));
    // A field not touched shows its check only when the section asks for all.
    draft.paramTexts[u"maxNightsInRow"_s] = QString();
    // The line above writes to the draft directly, past the field, so the editor learns of it only
    // through refresh().
    host.editor->refresh();
    QCOMPARE(findWidget<ErrorLine>(host.root(), u"param-error-maxNightsInRow"_s)->message(), std::nullopt);
    host.editor->setShowAllErrors(true);
    QCOMPARE(findWidget<ErrorLine>(host.root(), u"param-error-maxNightsInRow"_s)->message(),
             std::optional<QString>(u"Bitte eine Zahl eingeben."_s));

    // Showing all errors is still switched on. The empty error line below therefore also proves
    // that reset() brought back the valid text in place of 60, besides clearing the server's
    // errors.
    draft.reset();
    host.editor->refresh();
    QVERIFY(!notice->isVisible());
    QCOMPARE(weeks->message(), std::nullopt);
}

void RuleWidgetsTest::nothingEditableWhileSaving()
{
    // A value away from the default is needed, or there would be no reset button in use whose
    // state could be checked.
    RuleDraft draft(dailyRest(600));
    EditorHost host(draft, {.enabled = false});
    QVERIFY(!findWidget<ToggleSwitch>(host.root(), u"rule-enabled-AZG-04"_s)->isEnabled());
    QVERIFY(!findWidget<QLineEdit>(host.root(), u"param-AZG-04-minRestMinutes"_s)->isEnabled());
    QVERIFY(!findWidget<QPushButton>(host.root(), u"rule-param-reset-minRestMinutes"_s)->isEnabled());
    for (QAbstractButton *segment :
         findWidget(host.root(), u"rule-severity-AZG-04"_s)->findChildren<QAbstractButton *>())
        QVERIFY2(!segment->isEnabled(), qPrintable(segment->objectName()));
    // The lock can be lifted on the living editor, without building a new one, so the text typed
    // so far and the focus need not be lost.
    host.editor->setEditable(true);
    QVERIFY(findWidget<QLineEdit>(host.root(), u"param-AZG-04-minRestMinutes"_s)->isEnabled());
    QVERIFY(findWidget<QAbstractButton>(host.root(), u"rule-severity-AZG-04-INFO"_s)->isEnabled());

    RuleDraft customDraft(customRule(CustomRuleTemplate::InRow));
    // Both callbacks are set, so the buttons are disabled because of the enabled option and not
    // for want of a listener.
    EditorHost customHost(customDraft, {.onEdit = [] {}, .onDelete = [] {}, .enabled = false});
    QVERIFY(!findWidget<QPushButton>(customHost.root(), u"custom-edit-C-1"_s)->isEnabled());
    QVERIFY(!findWidget<QPushButton>(customHost.root(), u"custom-delete-C-1"_s)->isEnabled());
}

void RuleWidgetsTest::segmentsTurnCompact()
{
    RuleDraft draft(dailyRest());
    EditorHost host(draft, {}, 760);
    auto *segments = findWidget<RuleSeveritySegments>(host.root(), u"rule-severity-AZG-04"_s);
    QVERIFY(!segments->isCompact());
    // Only the window is resized. The new width reaches the segments through the layout, which is
    // why the next line waits for it.
    host.window->resize(360, 1100);
    // The limit applies to one segment, and this catalogue rule offers four, so the control's
    // width is divided by 4.
    QTRY_VERIFY(segments->width() / 4 < RuleSeveritySegments::kCompactBelow);
    QVERIFY(segments->isCompact());
}

void RuleWidgetsTest::typingKeepsFocusThroughTheCallback()
{
    RuleDraft draft(nightsInRow());
    // Stays null while the host is being built, because the callback has to exist before the
    // editor does. The callback checks for that.
    RuleEditor *editor = nullptr;
    QStringList seen;
    // The section answers each change by refreshing the editor from the draft.
    EditorHost host(draft, {.onChange = [&] {
                        seen << draft.paramTexts.value(u"maxNightsInRow"_s);
                        if (editor)
                            editor->refresh();
                    }});
    editor = host.editor;
    // A widget has keyboard focus only in an active window, so without this the wait for
    // hasFocus() could run out.
    host.window->activateWindow();
    auto *field = findWidget<QLineEdit>(host.root(), u"param-AZG-07-maxNightsInRow"_s);
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    // The field holds "5". Typing "1" and then "2" at the start gives "15" and "125" with the
    // cursor at 2. If refresh() wrote the text anew, the cursor would jump to the end after the
    // first key and the result would be "152".
    field->setCursorPosition(0);
    QTest::keyClicks(field, u"1"_s);
    QTest::keyClicks(field, u"2"_s);
    // Looking the field up again shows that it is still the same object and was not replaced
    // during a refresh.
    QCOMPARE(findWidget<QLineEdit>(host.root(), u"param-AZG-07-maxNightsInRow"_s), field);
    QVERIFY(field->hasFocus());
    QCOMPARE(field->text(), u"125"_s);
    QCOMPARE(field->cursorPosition(), 2);
    // The callback finds the new text already in the draft, so the draft is written before the
    // change is reported.
    QCOMPARE(seen, (QStringList{u"15"_s, u"125"_s}));
    QVERIFY(shown(host.root(), u"rule-param-hint-maxNightsInRow"_s));
    // Letters never reach a field of whole numbers.
    QTest::keyClicks(field, u"x"_s);
    QCOMPARE(field->text(), u"125"_s);
}

// ---- the relax dialog

void RuleWidgetsTest::confirmNeedsReasonAndBox_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("ready");
    // Blanks do not count as a reason, even though the field is not empty.
    QTest::newRow("blanks only, ticked") << u"   "_s << true << false;
    QTest::newRow("box without reason") << QString() << true << false;
    QTest::newRow("reason without box") << u"BV 2026"_s << false << false;
    QTest::newRow("both") << u"BV 2026"_s << true << true;
}

void RuleWidgetsTest::confirmNeedsReasonAndBox()
{
    QFETCH(QString, reason);
    QFETCH(bool, ticked);
    QFETCH(bool, ready);
    RelaxLegalRuleDialog dialog(dailyRest(), dailyRest(600));
    dialog.show();
    auto *confirm = findWidget<QPushButton>(&dialog, u"relax-confirm"_s);
    // Neither condition is met at the start, so the button has to be disabled before the first
    // input and not just after one.
    QVERIFY(!confirm->isEnabled());
    // Rows without a reason leave the field untouched, which also covers the case where it never
    // reports a change.
    if (!reason.isEmpty())
        QVERIFY(typeIntoNamed(&dialog, u"relax-reason"_s, reason));
    if (ticked)
        QVERIFY(click(findWidget(&dialog, u"relax-covered"_s)));
    QCOMPARE(dialog.ready(), ready);
    QCOMPARE(confirm->isEnabled(), ready);
}

void RuleWidgetsTest::reasonComesBackTrimmed()
{
    QWidget window;
    window.resize(1280, 820);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The outer optional is empty until the dialog has closed; the inner one is the reason, or
    // nullopt after a dismissal. It is shared so that the coroutine still has a place to write to
    // if the test returns early.
    auto answer = std::make_shared<std::optional<std::optional<QString>>>();
    RuleConfigDto after = dailyRest(600);
    // The dialog answers only after later input, so the task is kept in a variable while the test
    // goes on driving the window.
    auto task = answerInto(&window, dailyRest(), after, answer);
    auto *reason = waitForWidget<LimitedTextEdit>(&window, u"relax-reason"_s);
    QVERIFY(reason);
    QVERIFY(reason->hasFocus());
    QVERIFY(typeInto(reason, u"  BV vom 01.10.2026  "_s));
    // The box's text ticks it as well.
    QVERIFY(clickNamed(&window, u"relax-covered-text"_s));
    QVERIFY(findWidget<QCheckBox>(&window, u"relax-covered"_s)->isChecked());
    QVERIFY(clickNamed(&window, u"relax-confirm"_s));
    QTRY_VERIFY(answer->has_value());
    // The first * goes through the shared pointer, the second through the outer optional, which
    // QTRY_VERIFY has just shown to be filled. What is left is the reason, without the blanks
    // around it.
    QCOMPARE(**answer, std::optional<QString>(u"BV vom 01.10.2026"_s));
    QVERIFY(waitForWidgetGone(&window, u"relax-legal-rule-dialog"_s));
}

void RuleWidgetsTest::reasonStopsAt500()
{
    RelaxLegalRuleDialog dialog(dailyRest(), dailyRest(600));
    dialog.show();
    LimitedTextEdit *reason = dialog.reasonField();
    reason->setText(QString(499, u'a'));
    auto *counter = findWidget<QLabel>(&dialog, u"limited-text-counter"_s);
    QVERIFY(counter);
    QCOMPARE(counter->text(), u"499/500"_s);
    // Typing goes in at the cursor, so it is moved behind the last character first; the check for
    // "ab" depends on that.
    reason->moveCursor(QTextCursor::End);
    QVERIFY(typeInto(reason, u"bc"_s, true));
    // One place is left after 499 characters: "b" fits, "c" is refused. The text ends in "ab", and
    // nothing already written is cut.
    QCOMPARE(reason->text().size(), 500);
    QVERIFY(reason->text().endsWith(u"ab"_s));
    QCOMPARE(counter->text(), u"500/500"_s);
}

void RuleWidgetsTest::stateBoxes()
{
    // A rule without parameters, so the two boxes differ only in whether it is switched on.
    RuleConfigDto before = rule(u"AZG-09"_s, u"Pause nach sechs Stunden"_s);
    before.source = u"§ 11 AZG"_s;
    RuleConfigDto after = before;
    after.enabled = false;
    RelaxLegalRuleDialog dialog(before, after);
    dialog.resize(RelaxLegalRuleDialog::kContentWidth, dialog.sizeHint().height());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(labelText(&dialog, u"relax-rule"_s), u"AZG-09 · Pause nach sechs Stunden · § 11 AZG"_s);
    QWidget *old = findWidget(&dialog, u"relax-state-before"_s);
    QWidget *neu = findWidget(&dialog, u"relax-state-after"_s);
    QVERIFY(old && neu);
    // The box for the switched-off state holds less, yet both must be laid out at the same size.
    QCOMPARE(old->size(), neu->size());
    QVERIFY(findWidget(neu, u"relax-state-off"_s));
    QCOMPARE(labelText(neu, u"relax-state-off"_s), u"ausgeschaltet"_s);
    // Off takes the place of the severity: this box has no tag, while the box for the old state
    // keeps it.
    QVERIFY(!neu->findChild<RuleSeverityTag *>());
    QVERIFY(old->findChild<RuleSeverityTag *>());
    // With no parameters there is no values line at all, not an empty one.
    QVERIFY(!findWidget(&dialog, u"relax-state-values"_s));

    RelaxLegalRuleDialog valued(dailyRest(), dailyRest(600));
    // Both boxes use the same object name for their values, so the search has to start in the box
    // and not in the dialog. The values change from 11:00 h to 10:00 h.
    QCOMPARE(labelText(findWidget(&valued, u"relax-state-before"_s), u"relax-state-values"_s), u"Ruhezeit 11:00 h"_s);
    QCOMPARE(labelText(findWidget(&valued, u"relax-state-after"_s), u"relax-state-values"_s), u"Ruhezeit 10:00 h"_s);
}

void RuleWidgetsTest::dismissedGivesNoReason_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel") << u"cancel"_s;
    QTest::newRow("escape") << u"escape"_s;
    QTest::newRow("click outside") << u"outside"_s;
}

void RuleWidgetsTest::dismissedGivesNoReason()
{
    QFETCH(QString, how);
    QWidget window;
    window.resize(1280, 820);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto answer = std::make_shared<std::optional<std::optional<QString>>>();
    auto task = answerInto(&window, dailyRest(), dailyRest(600), answer);
    // Reason and box are both filled in, so the dialog could have been confirmed. Leaving it must
    // still give no reason.
    QVERIFY(typeInto(waitForWidget(&window, u"relax-reason"_s), u"BV 2026"_s));
    QVERIFY(clickNamed(&window, u"relax-covered"_s));
    if (how == u"cancel"_s) {
        QVERIFY(clickNamed(&window, u"relax-cancel"_s));
    } else if (how == u"escape"_s) {
        QVERIFY(pressKey(Qt::Key_Escape));
    } else {
        // The click has to land on the overlay beside the dialog. The point (5, 5) is in its upper
        // left corner, away from the content.
        const QList<ModalOverlay *> overlays = ModalOverlay::openOverlays(&window);
        QCOMPARE(overlays.size(), 1);
        QTest::mouseClick(overlays.first(), Qt::LeftButton, {}, QPoint(5, 5));
    }
    // The reason typed is not dropped without asking.
    QVERIFY(answerDiscardQuestion(&window, true));
    QTRY_VERIFY(answer->has_value());
    // The outer optional is filled, so the dialog has answered; the inner one is empty, so a
    // caller can tell a dismissal from a reason.
    QCOMPARE(**answer, std::nullopt);
}

VELMORANTHIX_TEST_MAIN(RuleWidgetsTest)

} // namespace rule_widgets_test
#include "rule_widgets_test.moc"
