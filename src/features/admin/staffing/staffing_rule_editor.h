#pragma once

// Edits one staffing requirement, or one group of requirements that depend on
// a condition shift type, as a German sentence of menu chips and steppers:
// the bound, the count, what is counted and on which days; then what happens
// at the limit and the further options (qualification, day filter, holiday
// notes, condition, label). It changes the caller's drafts in place and
// reports each change by draft and field key; it never talks to the server.
//
//   auto *editor = new StaffingRuleEditor({.drafts = group, .shiftTypes = types, .month = month,
//       .errorAt = [this](const StaffingRuleDraft &d, const QString &key) { return errorOf(d, key); },
//       .changed = [this](const StaffingRuleDraftPtr &d, const QString &key) { recordChange(d, key); }});
//   editor->setInputs(inputs);   // after each change: refreshed in place
//
// A refresh keeps the controls and only updates texts, entries and error
// states, so a field being typed into keeps its focus, cursor and selection;
// a part is made again only when its structure changes (a time window, a
// range, the dependency view). The caller makes a new editor when
// identity() changes ("staffing-editor-" and the first draft's key).
//
// Field keys of the lookup and the report are the requirement's JSON keys
// ("shiftTypeId", "minCount", "maxCount", "windowStart", "windowEnd",
// "weekdays", "qualification", "label", "blocking", "whenShiftTypeId",
// "whenCount"); the empty key is a draft's general error.

#include "core/models/calendar_types.h"
#include "features/admin/staffing/staffing_editor_parts.h"
#include "features/admin/staffing/staffing_rule.h"

#include <QFrame>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ClockTimeField;
class DayFilterEditor;
class ErrorLine;
class FieldFrame;
class NumberStepper;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class StaffingDependencyView;
class StaffingEffectCard;

using StaffingErrorLookup = std::function<std::optional<QString>(const StaffingRuleDraft &, const QString &)>;
using StaffingChangeReport = std::function<void(const StaffingRuleDraftPtr &, const QString &)>;

struct StaffingRuleEditorInputs {
    QList<StaffingRuleDraftPtr> drafts{};  // never empty; the first is the rule the group shares
    QList<ShiftTypeDto> shiftTypes{};
    YearMonth month{1970, 1};               // whose holidays the notes list
    StaffingErrorLookup errorAt{};
    StaffingChangeReport changed{};
    bool dependency = false;                // a group of requirements with a condition type
    std::function<void()> addLine{};        // none: "Zeile" is disabled
    std::function<void(const StaffingRuleDraftPtr &)> removeLine{};  // none: the remove buttons are disabled
    bool narrow = false;                    // the narrow page: taller controls, effect cards stacked
    bool enabled = true;                    // off while the section saves: no control takes input
};

// The target menu's entries for a draft: every shift type ("type-" and its
// id), the day category, the night category only while the draft counts it,
// and the window when asked. With codes the types show their names and the
// categories "Alle Tagdienste"/"Alle Nachtdienste"; else phrases for n.
[[nodiscard]] QList<StaffingMenuItem> staffingTargetItems(const StaffingRuleDraft &draft,
                                                          const QList<ShiftTypeDto> &types, std::optional<qint64> n,
                                                          bool offerWindow, bool codes = false);
// Makes each draft count the chosen target ("window" fills blank times with
// 07:00 and 19:30) and reports "shiftTypeId" for it.
void setStaffingTarget(QList<StaffingRuleDraftPtr> drafts, const QString &value,
                       const StaffingChangeReport &report);
// Stores the bound; a range gets an upper number when it has none, at least a
// count of at least 1. Reports "maxCount".
void setStaffingBound(const StaffingRuleDraftPtr &draft, StaffingBound bound, const StaffingChangeReport &report);
// Applies change to every draft in order and reports key for each.
void changeAllStaffingDrafts(QList<StaffingRuleDraftPtr> drafts, const QString &key,
                             const std::function<void(StaffingRuleDraft &)> &change,
                             const StaffingChangeReport &report);

class StaffingRuleEditor final : public QFrame {
    Q_OBJECT
public:
    explicit StaffingRuleEditor(StaffingRuleEditorInputs inputs, QWidget *parent = nullptr);
    ~StaffingRuleEditor() override;

    // New inputs (the same group): refreshed in place.
    void setInputs(StaffingRuleEditorInputs inputs);
    // Shows the drafts again after a change made elsewhere.
    void refresh();

    [[nodiscard]] const StaffingRuleEditorInputs &inputs() const { return m_inputs; }
    // "staffing-editor-" and the first draft's key: another identity needs another editor.
    [[nodiscard]] QString identity() const;
    [[nodiscard]] static QString identityOf(const QList<StaffingRuleDraftPtr> &drafts);
    // Whether the more options are shown, and the flag the bar toggles.
    [[nodiscard]] bool moreOptionsOpen() const;
    [[nodiscard]] bool expanded() const { return m_expanded; }

private:
    friend class StaffingDependencyView;
    friend class StaffingDependencyLine;
    struct Sentence;
    struct Options;

    [[nodiscard]] const StaffingRuleDraftPtr &rule() const { return m_inputs.drafts.first(); }
    [[nodiscard]] std::optional<QString> errorAt(const StaffingRuleDraft &draft, const QString &key) const;
    [[nodiscard]] bool hasHiddenError() const;
    // Runs one change of the drafts (which reports through the copied report), then refreshes.
    void edit(const std::function<void(const StaffingChangeReport &)> &change);
    [[nodiscard]] QString sentenceStructure() const;

    void build();
    void buildSentence();
    void refreshSentence();
    void buildOptions();
    void refreshOptions();
    void refreshGeneralErrors();
    void refreshEffect();
    void refreshDaysChip(StaffingMenuChip *chip);
    void chooseDays(const QString &value);
    [[nodiscard]] QWidget *tabStopBefore(QWidget *part) const;
    void fixTabOrder(QWidget *anchor);
    void applyEnabled();

    StaffingRuleEditorInputs m_inputs;
    bool m_expanded = false;
    bool m_builtNarrow = false;

    QVBoxLayout *m_sentenceSlot = nullptr;
    QWidget *m_sentencePart = nullptr;
    QString m_sentenceStructure;
    std::unique_ptr<Sentence> m_sentence;
    StaffingDependencyView *m_dependency = nullptr;
    QVBoxLayout *m_generalErrors = nullptr;
    QLabel *m_effectNote = nullptr;
    QWidget *m_effectCards = nullptr;
    StaffingEffectCard *m_blockCard = nullptr;
    StaffingEffectCard *m_warnCard = nullptr;
    QPushButton *m_moreBar = nullptr;
    QWidget *m_optionsPart = nullptr;
    std::unique_ptr<Options> m_options;
};
