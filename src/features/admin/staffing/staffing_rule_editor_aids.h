#pragma once

// What the parts of the staffing rule editor share (the editor itself, its
// sentence, its further options and the dependency view): control heights,
// the sentence's fixed words, steppers and bound menu, and the structs that
// hold each part's controls.

#include "core/theme/design_tokens.h"
#include "features/admin/staffing/staffing_editor_parts.h"
#include "features/admin/staffing/staffing_load.h"
#include "features/admin/staffing/staffing_rule_editor.h"

#include <QStringList>

#include <optional>

// The editor's header declares the control classes named here.

inline constexpr int kStaffingStepperHeight = 38;
inline constexpr int kStaffingStepperTallHeight = DesignTokens::kTouchTarget;
inline constexpr int kStaffingStepperCompactButton = 30;
inline constexpr qreal kStaffingHeadingSize = 13;

// "atLeast" of "StaffingBound.atLeast": the member name the control keys end in.
[[nodiscard]] QString staffingMemberName(const QString &debugText);
// A fixed word of the sentence, as high as the chips beside it so that it reads on their middle.
[[nodiscard]] QLabel *staffingWord(const QString &text, QWidget *parent, bool tall, bool bold = false);
[[nodiscard]] ErrorLine *staffingErrorLine(const QString &key, QWidget *parent);
[[nodiscard]] bool isStaffingWindowRule(const StaffingRuleDraft &draft);
// The bound menu's entries: "range" only where the draft offers it; keys are keyPrefix and the member name.
[[nodiscard]] QList<StaffingMenuItem> staffingBoundItems(const StaffingRuleDraft &draft, const QString &keyPrefix);
[[nodiscard]] std::optional<StaffingBound> staffingBoundOf(const QString &member);
void setStaffingStepperMetrics(NumberStepper *stepper, bool tall, bool compact);
[[nodiscard]] NumberStepper *staffingStepper(const QString &key, const QString &name, qint64 floor, QWidget *parent);

struct StaffingRuleEditor::Sentence {
    StaffingMenuChip *bound = nullptr;
    NumberStepper *count = nullptr;
    NumberStepper *upper = nullptr;
    StaffingMenuChip *target = nullptr;
    StaffingMenuChip *days = nullptr;
    ErrorLine *targetError = nullptr;
    ErrorLine *countError = nullptr;
    ErrorLine *upperError = nullptr;
    QLabel *helper = nullptr;
    ClockTimeField *start = nullptr;
    ClockTimeField *end = nullptr;
    QLabel *windowText = nullptr;
};

struct StaffingRuleEditor::Options {
    FieldFrame *qualificationField = nullptr;
    QComboBox *qualification = nullptr;
    QStringList qualificationLabels;
    DayFilterEditor *dayFilter = nullptr;
    QVBoxLayout *notesSlot = nullptr;
    std::optional<QList<StaffingHolidayNote>> notes;
    QWidget *conditionPart = nullptr;
    FieldFrame *conditionField = nullptr;
    QComboBox *condition = nullptr;
    QList<qint64> conditionTypes;
    FieldFrame *labelField = nullptr;
    QLineEdit *label = nullptr;
};
