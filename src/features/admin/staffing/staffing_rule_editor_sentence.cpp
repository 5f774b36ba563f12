/*
 * Shows one requirement as a sentence of chips and steppers and writes changes back to the draft.
 * buildSentence lays the controls out for the draft's bound and target at that moment, puts the
 * part into its slot and stores the pointers in m_sentence; refreshSentence then fills in texts,
 * menus and errors as often as needed. The upper stepper and the time fields exist only if they
 * were built, so refreshing tests their pointers. Edits go through edit() and report the field key
 * that errors are looked up by. The days chip differs from the rest: its presets are written to
 * all drafts, not just to rule().
 */
#include "features/admin/staffing/staffing_rule_editor.h"

#include "core/models/custom_time.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/number_stepper.h"
#include "core/widgets/plain_controls.h"
#include "features/admin/staffing/staffing_rule_editor_aids.h"
#include "features/admin/staffing/staffing_sentence.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

// The sentence of a single requirement: the bound, the count, what is counted
// (or the time window) and the days, with the errors beneath each.

using namespace Qt::StringLiterals;

namespace {

// The whole number of a draft's text that the target phrase is counted with.
std::optional<qint64> targetNumber(const StaffingRuleDraft &draft)
{
    // In a range the phrase follows the upper number: for 1 to 3 it is counted with 3, otherwise
    // with the count itself.
    return draft.effectiveBound() == StaffingBound::Range ? draft.upper() : draft.count();
}


} // namespace

void StaffingRuleEditor::buildSentence()
{
    auto sentence = std::make_unique<Sentence>();
    auto *part = new QWidget;
    part->setObjectName(u"staffing-sentence"_s);
    auto *column = new QVBoxLayout(part);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    const StaffingRuleDraft &draft = *rule();

    auto *line = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS);
    sentence->bound = new StaffingMenuChip(u"staffing-bound"_s, part);
    line->addWidget(sentence->bound);
    // This floor is only the starting one; refreshSentence sets it anew, as it comes from the
    // draft.
    sentence->count = staffingStepper(u"staffing-count"_s, u"Anzahl"_s, draft.countFloor(), part);
    connect(sentence->count, &NumberStepper::edited, this, [this](const QString &text) {
        edit([this, text](const StaffingChangeReport &report) {
            // The text is stored as typed, so an emptied field stays empty in the draft and is
            // shown that way again.
            rule()->countInput = text;
            if (report)
                report(rule(), u"minCount"_s);
        });
    });
    line->addWidget(sentence->count);
    // The second stepper is decided here and not in refreshSentence, so a change into or out of a
    // range needs the sentence built again. The same holds for the time fields below.
    if (draft.effectiveBound() == StaffingBound::Range) {
        line->addWidget(staffingWord(u"bis"_s, part, m_inputs.narrow));
        sentence->upper = staffingStepper(u"staffing-upper"_s, u"Höchstanzahl"_s, 1, part);
        connect(sentence->upper, &NumberStepper::edited, this, [this](const QString &text) {
            edit([this, text](const StaffingChangeReport &report) {
                rule()->maxInput = text;
                if (report)
                    report(rule(), u"maxCount"_s);
            });
        });
        line->addWidget(sentence->upper);
    }
    sentence->target = new StaffingMenuChip(u"staffing-target"_s, part);
    line->addWidget(sentence->target);
    line->addWidget(staffingWord(u"an"_s, part, m_inputs.narrow));
    sentence->days = new StaffingMenuChip(u"staffing-days"_s, part);
    line->addWidget(sentence->days);
    column->addLayout(line);

    sentence->targetError = staffingErrorLine(u"staffing-target-error"_s, part);
    sentence->countError = staffingErrorLine(u"staffing-count-error"_s, part);
    column->addWidget(sentence->targetError);
    column->addWidget(sentence->countError);
    // The upper error line exists exactly when the upper stepper does.
    if (sentence->upper) {
        sentence->upperError = staffingErrorLine(u"staffing-upper-error"_s, part);
        column->addWidget(sentence->upperError);
    }
    sentence->helper = plainLabel(QString(), part, DesignTokens::of(this).textSecondary());
    sentence->helper->setObjectName(u"staffing-helper"_s);
    column->addSpacing(DesignTokens::kSpaceXs);
    column->addWidget(sentence->helper);

    if (isStaffingWindowRule(draft)) {
        auto *times = new QHBoxLayout;
        times->setSpacing(DesignTokens::kSpaceM);
        sentence->start = new ClockTimeField(u"staffing-start"_s, u"Beginn"_s, {}, part);
        sentence->end = new ClockTimeField(u"staffing-end"_s, u"Ende"_s, {}, part);
        // Equal stretch gives both time fields the same share of the width.
        times->addWidget(sentence->start, 1);
        times->addWidget(sentence->end, 1);
        column->addSpacing(DesignTokens::kSpaceXs);
        column->addLayout(times);
        sentence->windowText = new QLabel(part);
        sentence->windowText->setObjectName(u"staffing-window-text"_s);
        sentence->windowText->setTextFormat(Qt::PlainText);
        sentence->windowText->setFont(DesignTokens::of(this).textStyle(TextRole::BodyMedium).font());
        setTextColor(sentence->windowText, DesignTokens::of(this).textSecondary());
        column->addWidget(sentence->windowText);
    }
    // The pointers in m_sentence belong to the widgets of this part, so the two are exchanged
    // together.
    m_sentencePart = ContentSlot(m_sentenceSlot).replace(part);
    m_sentence = std::move(sentence);
    // The fields' text is the draft's: an edit, and a typed time the field
    // rewrites ("730" to "07:30"), reports; showing the draft's text does not.
    if (m_sentence->start) {
        // One handler serves both fields: the captured flag picks the draft's text and the
        // matching key, windowStart or windowEnd.
        for (const bool start : {true, false}) {
            ClockTimeField *field = start ? m_sentence->start : m_sentence->end;
            connect(field->lineEdit(), &QLineEdit::textChanged, this, [this, start](const QString &text) {
                if ((start ? rule()->startInput : rule()->endInput) == text)
                    return;
                edit([this, start, text](const StaffingChangeReport &report) {
                    (start ? rule()->startInput : rule()->endInput) = text;
                    if (report)
                        report(rule(), start ? u"windowStart"_s : u"windowEnd"_s);
                });
            });
        }
    }
}

void StaffingRuleEditor::refreshSentence()
{
    // Nothing to fill before buildSentence has run.
    if (!m_sentence)
        return;
    Sentence &s = *m_sentence;
    const StaffingRuleDraftPtr &draft = rule();
    const QList<ShiftTypeDto> &types = m_inputs.shiftTypes;
    const bool tall = m_inputs.narrow;
    const StaffingBound bound = draft->effectiveBound();

    // A time window offers no choice of bound: the chip shows the label of "at least" with an
    // empty menu and no handler.
    if (isStaffingWindowRule(*draft)) {
        s.bound->setContent(StaffingBound(StaffingBound::AtLeast).label(), {}, {});
    } else {
        s.bound->setContent(bound.label(), staffingBoundItems(*draft, u"staffing-bound-"_s), [this](const QString &member) {
            // The menu hands back a member name; one that names no bound leaves the draft as it
            // is.
            const std::optional<StaffingBound> chosen = staffingBoundOf(member);
            if (!chosen)
                return;
            edit([this, chosen](const StaffingChangeReport &report) { setStaffingBound(rule(), *chosen, report); });
        });
    }
    s.bound->setTall(tall);

    // Both keys share one error line, and an error on the shift type goes before one on the
    // category.
    const std::optional<QString> targetError = errorAt(*draft, u"shiftTypeId"_s) ? errorAt(*draft, u"shiftTypeId"_s)
                                                                                 : errorAt(*draft, u"countCategory"_s);
    std::optional<QString> countError = errorAt(*draft, u"minCount"_s);
    // At most and exactly have just the one stepper, so an error on maxCount shows there unless
    // minCount has its own. In a range the same error belongs to the upper stepper instead.
    if (!countError && (bound == StaffingBound::AtMost || bound == StaffingBound::Exactly))
        countError = errorAt(*draft, u"maxCount"_s);
    const std::optional<QString> upperError =
        bound == StaffingBound::Range ? errorAt(*draft, u"maxCount"_s) : std::nullopt;

    // The floor comes from the draft's present state, so it is renewed on each pass.
    s.count->setFloor(draft->countFloor());
    s.count->setText(draft->countInput);
    s.count->setError(countError.has_value());
    setStaffingStepperMetrics(s.count, tall, false);
    if (s.upper) {
        s.upper->setText(draft->maxInput);
        s.upper->setError(upperError.has_value());
        setStaffingStepperMetrics(s.upper, tall, false);
    }

    // Phrase and menu entries are counted with the same number, so that the chip reads like the
    // entry chosen from its menu.
    s.target->setContent(staffingTargetPhrase(*draft, types, targetNumber(*draft)),
                         staffingTargetItems(*draft, types, targetNumber(*draft), true),
                         [this](const QString &value) {
                             edit([this, value](const StaffingChangeReport &report) {
                                 // The list holds this rule alone; other drafts keep their target.
                                 setStaffingTarget({rule()}, value, report);
                             });
                         });
    s.target->setError(targetError.has_value());
    s.target->setTall(tall);
    refreshDaysChip(s.days);

    s.targetError->setMessage(targetError);
    s.countError->setMessage(countError);
    if (s.upperError)
        s.upperError->setMessage(upperError);
    s.helper->setText(staffingHelperText(*draft, types));

    if (s.start) {
        // Sets a time only if it differs, which keeps the cursor in place while the user types.
        // The draft is captured by reference, which is enough because the lambda is used only
        // within this call.
        const auto showTime = [this, &draft](ClockTimeField *field, const QString &input, const QString &key) {
            if (field->text() != input)
                field->setText(input);
            field->setError(errorAt(*draft, key));
        };
        showTime(s.start, draft->startInput, u"windowStart"_s);
        showTime(s.end, draft->endInput, u"windowEnd"_s);
        const std::optional<LocalTime> start = CustomTime::parseTime(draft->startInput);
        const std::optional<LocalTime> end = CustomTime::parseTime(draft->endInput);
        // The line needs both times: with "22:00" and an empty end it is hidden and its text
        // cleared.
        s.windowText->setVisible(start && end);
        s.windowText->setText(start && end ? staffingWindowText(*start, *end) : QString());
    }
}

void StaffingRuleEditor::refreshDaysChip(StaffingMenuChip *chip)
{
    const StaffingDays &days = rule()->days;
    // The preset is worked out from the days themselves, so the menu's mark follows changes made
    // in the day filter too.
    const StaffingDayPreset current = StaffingDayPreset::of(days);
    QList<StaffingMenuItem> items;
    for (const StaffingDayPreset preset : StaffingDayPreset::all()) {
        // The member name is the entry's value, and chooseDays finds the preset by the same name.
        const QString member = staffingMemberName(preset.debugText());
        items.append({.value = member, .label = preset.label(), .key = u"staffing-days-"_s + member,
                      .current = preset == current});
    }
    chip->setContent(staffingDayChoiceText(days), items, [this](const QString &value) { chooseDays(value); });
    bool error = false;
    // The chip shows the days of rule(), but it turns to its error state if any one of the drafts
    // has an error on its days.
    for (const StaffingRuleDraftPtr &draft : std::as_const(m_inputs.drafts))
        error = error || errorAt(*draft, u"weekdays"_s).has_value();
    chip->setError(error);
    chip->setTall(m_inputs.narrow);
}

void StaffingRuleEditor::chooseDays(const QString &value)
{
    // A value that matches no preset runs through the loop and changes nothing.
    for (const StaffingDayPreset preset : StaffingDayPreset::all()) {
        if (staffingMemberName(preset.debugText()) != value)
            continue;
        // This choice writes nothing to the drafts.
        if (preset == StaffingDayPreset::Custom) {
            // The day filter in the more options is where a custom choice is made.
            m_expanded = true;
            refresh();
            return;
        }
        edit([this, preset](const StaffingChangeReport &report) {
            // The preset is applied to each draft's own days, not to those of rule().
            changeAllStaffingDrafts(m_inputs.drafts, u"weekdays"_s,
                                    [preset](StaffingRuleDraft &draft) { draft.days = preset.apply(draft.days); },
                                    report);
        });
        return;
    }
}
