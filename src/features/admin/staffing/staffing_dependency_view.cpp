/*
 * Shows requirements that depend on the headcount of another shift: a head sentence with target,
 * condition and days shared by all drafts, and below it one line per draft with its own counts.
 * The constructors create the widgets, and refresh() fills them from the editor's current inputs,
 * so it has to run before the chips show anything. A change travels the other way through the
 * editor's edit(), which passes the change function a report callback to name the draft and field
 * touched. The set of lines is fixed at construction; refresh() neither adds nor removes one.
 */
#include "features/admin/staffing/staffing_dependency_view.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/icons.h"
#include "core/widgets/number_stepper.h"
#include "core/widgets/plain_controls.h"
#include "features/admin/staffing/staffing_rule_editor.h"
#include "features/admin/staffing/staffing_rule_editor_aids.h"
#include "features/admin/staffing/staffing_sentence.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

// The editor is kept as a plain pointer and used by the handlers and by refresh(), so it must
// outlive this view.
StaffingDependencyView::StaffingDependencyView(StaffingRuleEditor *editor, QWidget *parent)
    : QWidget(parent), m_editor(editor)
{
    setObjectName(u"staffing-dependency"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);

    auto *head = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS);
    m_target = new StaffingMenuChip(u"staffing-target"_s, this);
    m_when = new StaffingMenuChip(u"staffing-when"_s, this);
    m_days = new StaffingMenuChip(u"staffing-days"_s, this);
    head->addWidget(m_target);
    head->addWidget(staffingWord(u"richtet sich nach"_s, this, editor->inputs().narrow));
    head->addWidget(m_when);
    head->addWidget(staffingWord(u"an"_s, this, editor->inputs().narrow));
    head->addWidget(m_days);
    column->addLayout(head);
    // One error line serves both the target and the condition chip; refresh() decides whose
    // message it shows.
    m_headError = staffingErrorLine(u"staffing-head-error"_s, this);
    column->addWidget(m_headError);

    // Each line keeps the pointer to its draft, so it goes on editing that draft whatever its
    // position in the list.
    for (const StaffingRuleDraftPtr &draft : editor->inputs().drafts) {
        auto *line = new StaffingDependencyLine(editor, draft, this);
        column->addWidget(line);
        m_lines.append(line);
    }

    m_add = new QPushButton(u"Zeile"_s, this);
    m_add->setObjectName(u"staffing-dep-add"_s);
    setThemeVariant(m_add, ThemeVariant::TextButton);
    m_add->setIcon(tintedIcon(Icon::Add, DesignTokens::of(this).primaryButton()));
    connect(m_add, &QPushButton::clicked, this, [editor] {
        // A copy: adding a line hands the editor new inputs.
        const std::function<void()> add = editor->inputs().addLine;
        // Calling an empty std::function throws, hence the test, although refresh() also disables
        // the button when there is no addLine.
        if (add)
            add();
    });
    column->addWidget(m_add, 0, Qt::AlignLeft);
    m_helper = plainLabel(QString(), this, DesignTokens::of(this).textSecondary());
    m_helper->setObjectName(u"staffing-helper"_s);
    column->addWidget(m_helper);
}

void StaffingDependencyView::refresh()
{
    StaffingRuleEditor *editor = m_editor;
    const StaffingRuleEditorInputs &inputs = editor->inputs();
    // The head speaks for all drafts, so it is read from the first one, while its changes go to
    // the whole list. The list must not be empty here.
    const StaffingRuleDraft &rule = *inputs.drafts.first();
    const QList<ShiftTypeDto> &types = inputs.shiftTypes;
    const bool tall = inputs.narrow;
    // Looks up the message for a field of the first draft. An empty message counts as none, so
    // has_value() alone can decide whether a chip is marked.
    const auto error = [&inputs, &rule](const QString &key) -> std::optional<QString> {
        if (!inputs.errorAt)
            return std::nullopt;
        std::optional<QString> message = inputs.errorAt(rule, key);
        return message && !message->isEmpty() ? message : std::nullopt;
    };

    // The callbacks capture the editor and not the inputs reference above, because the inputs may
    // have been replaced by the time a menu entry is chosen.
    m_target->setContent(staffingTargetCode(rule, types), staffingTargetItems(rule, types, std::nullopt, false, true),
                         [editor](const QString &value) {
                             editor->edit([editor, value](const StaffingChangeReport &report) {
                                 setStaffingTarget(editor->inputs().drafts, value, report);
                             });
                         });
    m_target->setError(error(u"shiftTypeId"_s).has_value());
    m_target->setTall(tall);

    // Starts with the code the draft itself gives, or "?" without one. If the condition's id is
    // among the station's shift types, the loop replaces it with that type's code and marks the
    // entry as current.
    QString whenText = rule.conditionCode(types).value_or(u"?"_s);
    QList<StaffingMenuItem> whenItems;
    for (const ShiftTypeDto &type : types) {
        if (rule.whenShiftTypeId && type.id == *rule.whenShiftTypeId)
            whenText = type.code;
        whenItems.append({.value = QString::number(type.id), .label = type.name,
                          .key = u"staffing-when-"_s + QString::number(type.id), .type = type,
                          .current = rule.whenShiftTypeId && type.id == *rule.whenShiftTypeId});
    }
    // The menu hands back the id as text, "7" for type 7, and the matching code is looked up in
    // the inputs of that moment. An id no longer listed leaves the code empty.
    m_when->setContent(whenText, whenItems, [editor](const QString &value) {
        const qint64 id = value.toLongLong();
        std::optional<QString> code;
        for (const ShiftTypeDto &type : editor->inputs().shiftTypes) {
            if (type.id == id)
                code = type.code;
        }
        // Id and code are written in the same step, so that a draft does not name one shift by id
        // and another by code.
        editor->edit([editor, id, code](const StaffingChangeReport &report) {
            changeAllStaffingDrafts(editor->inputs().drafts, u"whenShiftTypeId"_s,
                                    [id, code](StaffingRuleDraft &draft) {
                                        draft.whenShiftTypeId = id;
                                        draft.whenShiftCode = code;
                                    },
                                    report);
        });
    });
    m_when->setError(error(u"whenShiftTypeId"_s).has_value());
    m_when->setTall(tall);
    editor->refreshDaysChip(m_days);
    // The target's message comes first; the condition's appears only once the target has none,
    // though both chips are marked.
    m_headError->setMessage(error(u"shiftTypeId"_s) ? error(u"shiftTypeId"_s) : error(u"whenShiftTypeId"_s));

    for (StaffingDependencyLine *line : std::as_const(m_lines))
        line->refresh();
    m_add->setEnabled(bool(inputs.addLine));
    const std::optional<QString> code = rule.conditionCode(types);
    m_helper->setText(staffingHelperText(rule, types, false) + u" Jede Zeile gilt nur an Tagen mit genau dieser Anzahl "_s
                      + code.value_or(QString()) + u'.');
}

// m_key is built from m_draft because the parameter has already been moved from. Members are
// initialised in the order of their declaration, so m_draft must stay declared before m_key. A
// draft with key 3 gives "staffing-dep-3", and its controls add their suffix, as in
// "staffing-dep-3-count".
StaffingDependencyLine::StaffingDependencyLine(StaffingRuleEditor *editor, StaffingRuleDraftPtr draft, QWidget *parent)
    : QFrame(parent), m_editor(editor), m_draft(std::move(draft)), m_key(u"staffing-dep-"_s + QString::number(m_draft->key))
{
    setObjectName(m_key);
    const DesignTokens &tokens = DesignTokens::of(this);
    setBoxLook(this, tokens.cardDecoration(tokens.scheme().surfaceContainerLow, tokens.scheme().outlineVariant));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(DesignTokens::kSpaceSM, DesignTokens::kSpaceS, DesignTokens::kSpaceSM, DesignTokens::kSpaceS);
    column->setSpacing(DesignTokens::kSpaceXs);

    const StaffingRuleDraftPtr lineDraft = m_draft;
    // Makes the slot for one stepper from the draft member it writes and the field key it reports.
    // Typing "3" into the count stores "3" in countInput and reports "minCount". The text is
    // stored as typed, without parsing, so an unfinished entry survives the next refresh() and can
    // be shown with its error.
    const auto reportText = [editor, lineDraft](QString StaffingRuleDraft::*input, const QString &key) {
        return [editor, lineDraft, input, key](const QString &text) {
            editor->edit([lineDraft, input, key, text](const StaffingChangeReport &report) {
                (*lineDraft).*input = text;
                if (report)
                    report(lineDraft, key);
            });
        };
    };

    // The condition may be zero people, so its floor is 0, while the upper number of a range
    // starts at 1.
    m_when = staffingStepper(m_key + u"-when"_s, u"Anzahl der Bedingung"_s, 0, this);
    connect(m_when, &NumberStepper::edited, this, reportText(&StaffingRuleDraft::whenCountInput, u"whenCount"_s));
    const bool tall = editor->inputs().narrow;
    m_whenCode = staffingWord(QString(), this, tall, true);
    m_bound = new StaffingMenuChip(m_key + u"-bound"_s, this);
    m_count = staffingStepper(m_key + u"-count"_s, u"Anzahl"_s, m_draft->countFloor(), this);
    connect(m_count, &NumberStepper::edited, this, reportText(&StaffingRuleDraft::countInput, u"minCount"_s));
    m_targetCode = staffingWord(QString(), this, tall, true);
    // Units that wrap as wholes: the condition, the bound with its count, and
    // for a range the upper number (the narrow page has no room for both on one line).
    auto *units = new FlowLayout(DesignTokens::kSpaceM, DesignTokens::kSpaceXs);
    units->addWidget(unit({staffingWord(u"Bei"_s, this, tall), m_when, m_whenCode}));
    // The bound is looked at once, here. Outside a range m_upper stays null, and refresh() does
    // not create it later, so changing to or from a range shows the right fields only in a newly
    // built line. A range of 2 to 4 puts 2 beside the bound and 4 after "bis", with the target
    // code following the last number.
    if (m_draft->effectiveBound() == StaffingBound::Range) {
        m_upper = staffingStepper(m_key + u"-upper"_s, u"Höchstanzahl"_s, 1, this);
        connect(m_upper, &NumberStepper::edited, this, reportText(&StaffingRuleDraft::maxInput, u"maxCount"_s));
        units->addWidget(unit({staffingWord(u"→"_s, this, tall), m_bound, m_count}));
        units->addWidget(unit({staffingWord(u"bis"_s, this, tall), m_upper, m_targetCode}));
    } else {
        units->addWidget(unit({staffingWord(u"→"_s, this, tall), m_bound, m_count, m_targetCode}));
    }
    m_remove = new QToolButton(this);
    m_remove->setObjectName(m_key + u"-remove"_s);
    m_remove->setIcon(tintedIcon(Icon::Close, tokens.textSecondary()));
    m_remove->setIconSize(QSize(DesignTokens::kIconM, DesignTokens::kIconM));
    m_remove->setToolTip(u"Zeile entfernen"_s);
    m_remove->setAccessibleName(u"Zeile entfernen"_s);
    m_remove->setFixedSize(DesignTokens::kControlHeightM, DesignTokens::kControlHeightM);
    connect(m_remove, &QToolButton::clicked, this, [editor, lineDraft] {
        // Held as a copy, since removing the line may replace the inputs that own the function
        // while it is still running.
        const auto remove = editor->inputs().removeLine;
        if (remove)
            remove(lineDraft);
    });

    // At the end of the line, wrapping with it: a flow nested in a row would lose its height.
    units->addWidget(m_remove);
    column->addLayout(units);

    m_whenError = staffingErrorLine(m_key + u"-when-error"_s, this);
    m_countError = staffingErrorLine(m_key + u"-count-error"_s, this);
    column->addWidget(m_whenError);
    column->addWidget(m_countError);
}

// Packs widgets into one box of fixed size, so that the flow layout moves them to the next row
// together and does not part a number from its word. The widgets are created as children of the
// line and change their parent to the box here.
QWidget *StaffingDependencyLine::unit(const QList<QWidget *> &widgets)
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceXsS);
    for (QWidget *widget : widgets) {
        widget->setParent(box);
        row->addWidget(widget, 0, Qt::AlignVCenter);
    }
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

// Picks the one message for the line below the counts: that of "minCount" first, then that of
// "maxCount" unless the bound is "at least", which has no maximum. In a range where only the
// maximum is wrong, the lower stepper is marked too, as refresh() uses this result for it.
std::optional<QString> StaffingDependencyLine::countError() const
{
    const StaffingErrorLookup &lookup = m_editor->inputs().errorAt;
    if (!lookup)
        return std::nullopt;
    const auto at = [&](const QString &key) -> std::optional<QString> {
        std::optional<QString> message = lookup(*m_draft, key);
        return message && !message->isEmpty() ? message : std::nullopt;
    };
    if (auto message = at(u"minCount"_s))
        return message;
    if (m_draft->effectiveBound() != StaffingBound::AtLeast)
        return at(u"maxCount"_s);
    return std::nullopt;
}

// Writes the draft's current texts, errors and codes into the existing widgets. It runs from the
// view's refresh() and reads the inputs anew each time.
void StaffingDependencyLine::refresh()
{
    const StaffingRuleEditorInputs &inputs = m_editor->inputs();
    const QList<ShiftTypeDto> &types = inputs.shiftTypes;
    const bool tall = inputs.narrow;
    const bool compact = !inputs.narrow;
    const auto at = [&](const QString &key) -> std::optional<QString> {
        if (!inputs.errorAt)
            return std::nullopt;
        std::optional<QString> message = inputs.errorAt(*m_draft, key);
        return message && !message->isEmpty() ? message : std::nullopt;
    };

    const std::optional<QString> whenError = at(u"whenCount"_s);
    m_when->setText(m_draft->whenCountInput);
    m_when->setError(whenError.has_value());
    setStaffingStepperMetrics(m_when, tall, compact);
    m_whenCode->setText(m_draft->conditionCode(types).value_or(u"?"_s));

    StaffingRuleEditor *editor = m_editor;
    const StaffingRuleDraftPtr draft = m_draft;
    QList<StaffingMenuItem> items = staffingBoundItems(*m_draft, m_key + u"-bound-"_s);
    // The menu is rebuilt on each refresh, since its entries come from the draft's current state.
    m_bound->setContent(m_draft->effectiveBound().label().toLower(), items, [editor, draft](const QString &member) {
        // A menu value that stands for no bound is ignored and leaves the draft untouched.
        const std::optional<StaffingBound> chosen = staffingBoundOf(member);
        if (!chosen)
            return;
        // Changes this draft only, so lines under the same head can have different bounds, unlike
        // target and condition.
        editor->edit([draft, chosen](const StaffingChangeReport &report) { setStaffingBound(draft, *chosen, report); });
    });
    m_bound->setTall(tall);

    const std::optional<QString> countError = this->countError();
    // The floor comes from the draft and can differ from the one given at construction, so it is
    // set again along with the text.
    m_count->setFloor(m_draft->countFloor());
    m_count->setText(m_draft->countInput);
    m_count->setError(countError.has_value());
    setStaffingStepperMetrics(m_count, tall, compact);
    // Null unless the line was built for a range.
    if (m_upper) {
        m_upper->setText(m_draft->maxInput);
        m_upper->setError(at(u"maxCount"_s).has_value());
        setStaffingStepperMetrics(m_upper, tall, compact);
    }
    m_targetCode->setText(staffingTargetCode(*m_draft, types));
    // Without a removeLine function the line cannot be removed, and the button shows this by being
    // disabled.
    m_remove->setEnabled(bool(inputs.removeLine));
    m_whenError->setMessage(whenError);
    m_countError->setMessage(countError);
}
