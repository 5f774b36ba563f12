/*
 * Builds the controls of the further options once and keeps them in step with the drafts.
 * buildOptions makes the widgets, connects their handlers and stores them in m_options;
 * refreshOptions reads m_options unchecked, so it must run after that. A user's change goes
 * through edit(), whose lambda alters the draft and reports a field key, and refreshOptions looks
 * up the error text under the same key. Qualification and days are written to all drafts of
 * m_inputs.drafts, while the condition and the label go to rule() alone.
 */
#include "features/admin/staffing/staffing_rule_editor.h"

#include "core/models/wire_enum.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/plain_controls.h"
#include "features/admin/staffing/day_filter_editor.h"
#include "features/admin/staffing/staffing_preview.h"
#include "features/admin/staffing/staffing_rule_editor_aids.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

// The further options below "Mehr Optionen": qualification, day filter and
// holiday notes, the condition shift type and the label.

using namespace Qt::StringLiterals;

namespace {

constexpr int kStaffingLabelLength = 150;
constexpr qreal kStaffingTypeIconMinWidth = 28;

// Qualifications in their order, without the unknown one.
QList<Qualification> knownQualifications()
{
    // The position in this list is the menu index less one, both when a choice is read and when it
    // is shown, because index 0 means no qualification. Unknown stays out: it is no choice, and
    // refreshOptions appends it only for a draft that holds it.
    return {Qualification::Dgkp, Qualification::Pfa, Qualification::Pa, Qualification::Student, Qualification::Other};
}

QString qualificationEntry(Qualification qualification)
{
    // Pfa and Pa read "nur … oder höher"; the others read "nur …" without the addition.
    const bool orHigher = qualification == Qualification::Pfa || qualification == Qualification::Pa;
    return u"nur "_s + enumLabel(qualification) + (orHigher ? u" oder höher"_s : QString());
}

} // namespace

void StaffingRuleEditor::buildOptions()
{
    auto options = std::make_unique<Options>();
    auto *column = new QVBoxLayout(m_optionsPart);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceL);

    options->qualification = new QComboBox;
    options->qualification->setObjectName(u"staffing-qualification"_s);
    options->qualificationField = new FieldFrame(u"Qualifikation"_s, options->qualification, {}, nullptr, m_optionsPart);
    // activated comes only from a user's choice, not from setCurrentIndex, so a refresh does not
    // return here as an edit.
    connect(options->qualification, &QComboBox::activated, this, [this](int index) {
        const int known = int(knownQualifications().size());
        // With five known qualifications, indexes 0 to 5 are real choices and the unknown entry,
        // if shown, stands at 6.
        if (index < 0 || index > known)
            return;  // the unknown value's entry: nothing to change
        const std::optional<Qualification> chosen =
            index == 0 ? std::nullopt : std::optional<Qualification>(knownQualifications().at(index - 1));
        edit([this, chosen](const StaffingChangeReport &report) {
            changeAllStaffingDrafts(m_inputs.drafts, u"qualification"_s,
                                    [chosen](StaffingRuleDraft &draft) {
                                        draft.qualification = chosen;
                                        // The wire text is what labels the unknown entry; it goes
                                        // once a known value or none replaces it.
                                        draft.qualificationWire.reset();
                                    },
                                    report);
        });
    });
    column->addWidget(options->qualificationField);

    options->dayFilter = new DayFilterEditor(u"staffing"_s, rule()->days, std::nullopt, m_optionsPart);
    connect(options->dayFilter, &DayFilterEditor::daysChanged, this, [this](const StaffingDays &days) {
        edit([this, days](const StaffingChangeReport &report) {
            changeAllStaffingDrafts(m_inputs.drafts, u"weekdays"_s, [days](StaffingRuleDraft &draft) { draft.days = days; },
                                    report);
        });
    });
    column->addWidget(options->dayFilter);
    // Left empty here; refreshOptions fills it when the chosen days give holiday notes.
    options->notesSlot = new QVBoxLayout;
    options->notesSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(options->notesSlot);

    options->conditionPart = new QWidget(m_optionsPart);
    auto *conditionColumn = new QVBoxLayout(options->conditionPart);
    conditionColumn->setContentsMargins(0, 0, 0, 0);
    conditionColumn->setSpacing(DesignTokens::kSpaceS);
    conditionColumn->addWidget(textLabel(u"Bedingung"_s, TextRole::TitleSmall, options->conditionPart,
                                         {.weight = 600, .pixelSize = kStaffingHeadingSize, .wrap = false}));
    options->condition = new QComboBox;
    options->condition->setObjectName(u"staffing-condition"_s);
    options->conditionField =
        new FieldFrame(u"Nur an Tagen mit"_s, options->condition, {}, nullptr, options->conditionPart);
    conditionColumn->addWidget(options->conditionField);
    connect(options->condition, &QComboBox::activated, this, [this](int index) {
        // An index equal to the number of types is still valid, since "immer" takes index 0: with
        // three types, 3 is the last one.
        if (!m_options || index < 0 || index > m_options->conditionTypes.size())
            return;
        const std::optional<qint64> id =
            index == 0 ? std::nullopt : std::optional<qint64>(m_options->conditionTypes.at(index - 1));
        // Stays empty for "immer" and for an id that the shift types do not hold.
        std::optional<QString> code;
        for (const ShiftTypeDto &type : std::as_const(m_inputs.shiftTypes)) {
            if (id && type.id == *id)
                code = type.code;
        }
        edit([this, id, code](const StaffingChangeReport &report) {
            const StaffingRuleDraftPtr draft = rule();
            draft->whenShiftTypeId = id;
            draft->whenShiftCode = code;
            // A condition needs a count, so an empty one becomes 1. A count already typed survives
            // a change of type, and removing the condition leaves it alone.
            if (id && draft->whenCountInput.trimmed().isEmpty())
                draft->whenCountInput = u"1"_s;
            if (report)
                report(draft, u"whenShiftTypeId"_s);
        });
    });
    column->addWidget(options->conditionPart);

    options->label = new QLineEdit;
    options->label->setObjectName(u"staffing-label"_s);
    options->label->setMaxLength(kStaffingLabelLength);
    options->labelField =
        new FieldFrame(u"Bezeichnung im Plan (optional)"_s, options->label, u"Leer = automatisch"_s, nullptr, m_optionsPart);
    connect(options->label, &QLineEdit::textEdited, this, [this](const QString &text) {
        edit([this, text](const StaffingChangeReport &report) {
            // textEdited reports typing only, so the setText in refreshOptions does not lead back
            // here.
            rule()->labelInput = text;
            if (report)
                report(rule(), u"label"_s);
        });
    });
    column->addWidget(options->labelField);
    m_options = std::move(options);
}

void StaffingRuleEditor::refreshOptions()
{
    Options &o = *m_options;
    const StaffingRuleDraft &draft = *rule();
    const QList<ShiftTypeDto> &types = m_inputs.shiftTypes;

    QStringList labels{u"alle zählen"_s};
    for (const Qualification qualification : knownQualifications())
        labels.append(qualificationEntry(qualification));
    const bool unknown = draft.qualification == Qualification::Unknown;
    if (unknown)
        labels.append(unknownWireLabel(draft.qualificationWire));
    {
        // Clearing, refilling and selecting would each emit index signals; none of them is a
        // choice by the user.
        const QSignalBlocker blocker(o.qualification);
        // The entries are rebuilt only when their texts differ, which happens when the unknown
        // entry comes, goes or changes its label.
        if (labels != o.qualificationLabels) {
            o.qualification->clear();
            o.qualification->addItems(labels);
            o.qualificationLabels = labels;
        }
        // Example: Pa is at position 2 of the known ones and so at menu index 3. An unknown value
        // makes seven labels and selects the last, index 6.
        int index = 0;
        if (unknown)
            index = int(labels.size()) - 1;
        else if (draft.qualification)
            index = int(knownQualifications().indexOf(*draft.qualification)) + 1;
        o.qualification->setCurrentIndex(index);
    }
    o.qualificationField->setError(errorAt(draft, u"qualification"_s));

    // Days that already agree are not set again, so the filter is left alone after its own edit.
    if (o.dayFilter->days() != draft.days)
        o.dayFilter->setDays(draft.days);
    o.dayFilter->setErrorText(errorAt(draft, u"weekdays"_s));

    const QList<StaffingHolidayNote> notes = StaffingDayPreview::of(draft.days, m_inputs.month).notes;
    // o.notes is empty before the first pass, so that pass always stores the list. Later the
    // widget is rebuilt only for other notes.
    if (!o.notes || *o.notes != notes) {
        o.notes = notes;
        ContentSlot(o.notesSlot).clear();
        if (!notes.isEmpty()) {
            auto *shown = new StaffingHolidayNotes(notes, m_optionsPart);
            shown->setObjectName(u"staffing-holiday-notes"_s);
            o.notesSlot->addWidget(shown);
            shown->show();
        }
    }

    // Dependencies and time windows have no condition here. While it is hidden its entries are not
    // updated; they catch up on the pass that shows it.
    const bool conditionShown = !m_inputs.dependency && !isStaffingWindowRule(draft);
    o.conditionPart->setVisible(conditionShown);
    if (conditionShown) {
        QList<qint64> ids;
        for (const ShiftTypeDto &type : types)
            ids.append(type.id);
        const QSignalBlocker blocker(o.condition);
        // The count check covers a first pass without shift types: both id lists are empty then,
        // yet the "immer" entry is still missing.
        if (ids != o.conditionTypes || o.condition->count() == 0) {
            o.condition->clear();
            o.condition->addItem(u"immer (keine Bedingung)"_s);
            QSize iconSize;
            for (const ShiftTypeDto &type : types) {
                QSize size;
                o.condition->addItem(staffingTypeChipIcon(type, kStaffingTypeIconMinWidth, &size), type.name);
                // Collects the greatest width and height of the chips, so one icon size holds them
                // all. Without types it stays invalid and is not applied.
                iconSize = iconSize.expandedTo(size);
            }
            if (iconSize.isValid())
                o.condition->setIconSize(iconSize);
            o.conditionTypes = ids;
        }
        int index = 0;
        if (draft.whenShiftTypeId) {
            const qsizetype found = ids.indexOf(*draft.whenShiftTypeId);
            // A type missing from the list selects nothing; index 0 would wrongly read as "immer".
            index = found < 0 ? -1 : int(found) + 1;
        }
        o.condition->setCurrentIndex(index);
        o.conditionField->setError(errorAt(draft, u"whenShiftTypeId"_s));
    }

    o.labelField->setVisible(!m_inputs.dependency);
    // setText moves the cursor to the end, so it must not run while the user types and the texts
    // already match.
    if (o.label->text() != draft.labelInput)
        o.label->setText(draft.labelInput);
    // An empty label shows the automatic one as its placeholder.
    o.label->setPlaceholderText(draft.defaultLabel(types));
    o.labelField->setError(errorAt(draft, u"label"_s));
}
