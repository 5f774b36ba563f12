/*
 * Shows one highlight rule as a form and reports each edit through callbacks, without keeping an
 * edited copy. A control's signal puts a single field into a Changes and passes it to the update
 * action. Fields that depend on the rule, such as the colour pickers and the preview, follow when
 * setInputs brings in new inputs and rebuilds the fields. The reset and save buttons are made once
 * and outlive the rebuilds, while the focus is carried over by object name, so the names of the
 * controls matter. Two free functions choose the exception candidates and the preview samples
 * without touching a widget.
 */
#include "features/admin/highlights/highlight_editor.h"

#include "core/models/common_enums.h"
#include "core/models/wire_enum.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/icons.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/segmented_choice.h"
#include "features/admin/highlights/highlight_preview.h"
#include "core/widgets/form_kit.h"
#include "features/admin/widgets/color_palette_picker.h"
#include "core/widgets/form_pane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

constexpr int kEditorWidth = 720;

// Decides which types may stand for the standard rule in the preview. A sick free day takes any
// category, the other kinds just day, night and training duties.
bool fitsStandardPreview(HighlightKind kind, ShiftCategory category)
{
    if (kind == HighlightKind::SickFree)
        return true;
    return category == ShiftCategory::Day || category == ShiftCategory::Night || category == ShiftCategory::Training;
}

// The pointer leads into the given list and is good only as long as that list lives unchanged.
// Null means no id was given or no type has it.
const ShiftTypeDto *typeById(const QList<ShiftTypeDto> &types, std::optional<qint64> id)
{
    if (!id)
        return nullptr;
    for (const ShiftTypeDto &type : types) {
        if (type.id == *id)
            return &type;
    }
    return nullptr;
}

// Three segments of the line styles; "Keine" where the noun is feminine.
SegmentedChoice *lineStyleChoice(const QString &prefix, LineStyle selected, const QString &noneLabel,
                                 std::function<void(LineStyle)> chosen)
{
    // Static, so the lambda below can read it without a capture after this function has returned.
    // The order is that of the segments.
    static constexpr std::array kStyles{LineStyle::None, LineStyle::Solid, LineStyle::Dashed};
    QList<SegmentedOption> options;
    for (LineStyle style : kStyles)
        options.push_back({wireValue(style), style == LineStyle::None ? noneLabel : enumLabel(style)});
    // The control knows its options by their wire strings, so the chosen one is turned back into a
    // LineStyle by comparing with each style's string; a string that fits none calls nothing. The
    // callback is captured by copy because the control outlives this call.
    return new SegmentedChoice(prefix, options, wireValue(selected), [chosen](const QString &wire) {
        for (LineStyle style : kStyles) {
            if (wireValue(style) == wire)
                chosen(style);
        }
    });
}

// Puts a caption above an input and takes the input over: it becomes a child of the returned box
// and goes with it. The box itself has no parent yet.
QWidget *labelled(const QString &label, QWidget *input)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    auto *title = new QLabel(label, box);
    // Keeps Qt from guessing at rich text, so markup characters in a label would show as they are.
    title->setTextFormat(Qt::PlainText);
    title->setFont(DesignTokens::of().textStyle(TextRole::LabelLarge).font(title->font()));
    column->addWidget(title);
    input->setParent(box);
    column->addWidget(input);
    return box;
}

// Callers add their chips or samples through layout(), which wraps them onto further lines when
// the width runs out.
QWidget *flowRow(const QString &name)
{
    auto *row = new QWidget;
    row->setObjectName(name);
    auto *flow = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS, row);
    flow->setContentsMargins(0, 0, 0, 0);
    return row;
}

} // namespace

// Active types that have no exception yet, in the order of the list. With types 1 and 3 active, 2
// inactive and an exception for 3, the result is type 1.
QList<ShiftTypeDto> exceptionCandidates(const QList<ShiftTypeDto> &shiftTypes, const QList<HighlightRuleDto> &exceptions)
{
    QList<ShiftTypeDto> out;
    for (const ShiftTypeDto &type : shiftTypes) {
        if (!type.active)
            continue;
        // A rule without a shift type id equals no type's id, so it takes no candidate away.
        const bool taken = std::any_of(exceptions.begin(), exceptions.end(),
                                       [&](const HighlightRuleDto &rule) { return rule.shiftTypeId == type.id; });
        if (!taken)
            out.push_back(type);
    }
    return out;
}

// The result has at least one sample: the selected type for an exception, up to three fitting
// types for the standard, or else a stand-alone "HD".
QList<HighlightPreviewSampleSpec> previewSamplesFor(const HighlightEditorInputs &inputs)
{
    const bool sickFree = inputs.kind == HighlightKind::SickFree;
    // For a sick free day the cell shows "K" in place of the duty's code, while the caption still
    // names the type.
    auto sample = [sickFree](const ShiftTypeDto &type) {
        return HighlightPreviewSampleSpec{type.code, sickFree ? QStringLiteral("K") : type.code, type.color};
    };
    QList<HighlightPreviewSampleSpec> out;
    if (inputs.shiftTypeId) {
        // The selected type also when it is no longer active.
        if (const ShiftTypeDto *type = typeById(inputs.shiftTypes, inputs.shiftTypeId))
            out.push_back(sample(*type));
    } else {
        for (const ShiftTypeDto &type : inputs.shiftTypes) {
            // The first three fitting types in list order are enough, so later ones are not looked
            // at.
            if (out.size() == 3)
                break;
            if (type.active && fitsStandardPreview(inputs.kind, type.category))
                out.push_back(sample(type));
        }
    }
    // Reached when no active type fits the standard, or when the selected id is not in the list.
    // The sample has no colour of its own.
    if (out.isEmpty())
        out.push_back({QStringLiteral("HD"), sickFree ? QStringLiteral("K") : QStringLiteral("HD"), std::nullopt});
    return out;
}

// The container of the fields and both buttons have to exist before rebuildFields runs at the end,
// since it fills the one and sets the state of the save button.
HighlightEditor::HighlightEditor(HighlightEditorInputs inputs, HighlightEditorActions actions, QWidget *parent)
    : QWidget(parent), m_inputs(std::move(inputs)), m_actions(std::move(actions))
{
    setObjectName(QStringLiteral("highlight-editor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    // The part that rebuildFields empties and fills again; the buttons stay outside it, so they
    // keep their identity and their focus.
    m_fields = new QWidget;
    m_fields->setObjectName(QStringLiteral("highlight-editor-fields"));
    auto *fieldColumn = new QVBoxLayout(m_fields);
    fieldColumn->setContentsMargins(0, 0, 0, 0);
    fieldColumn->setSpacing(DesignTokens::kSpaceL);

    m_reset = new QPushButton(QStringLiteral("Standard wiederherstellen"));
    m_reset->setObjectName(QStringLiteral("highlight-reset"));
    setThemeVariant(m_reset, ThemeVariant::TextButton);
    // The action is looked up at the time of the click and may be unset, in which case the click
    // does nothing.
    connect(m_reset, &QPushButton::clicked, this, [this] {
        if (m_actions.resetKind)
            m_actions.resetKind();
    });
    m_save = new BusyButton(QStringLiteral("Speichern"));
    m_save->setObjectName(QStringLiteral("highlight-save"));

    column->addWidget(new FormPane({m_fields}, {m_reset, m_save}, kEditorWidth, this));
    rebuildFields();
}

// Replaces the inputs as a whole, so the caller must pass the complete state and not just what
// changed.
void HighlightEditor::setInputs(HighlightEditorInputs inputs)
{
    m_inputs = std::move(inputs);
    rebuildFields();
}

// Looked up by name on each call, because every rebuild makes a new button. Null when no shift
// type is left to add an exception for.
QPushButton *HighlightEditor::exceptionMenuButton() const
{
    return m_fields->findChild<QPushButton *>(QStringLiteral("highlight-add-exception"));
}

// Save gets its action only with unsaved changes and no save under way; otherwise an empty one
// replaces it, so an action from earlier inputs does not linger.
void HighlightEditor::updateActions()
{
    m_save->setBusy(m_inputs.saving);
    if (m_inputs.dirty && !m_inputs.saving && m_actions.save)
        m_save->setAction(m_actions.save);
    else
        m_save->setAction({});
}

void HighlightEditor::rebuildFields()
{
    // The control that was used may be the one that asked for this: it goes
    // later, and its namesake in the new fields takes the focus.
    QString focusName;
    // The name has to be read before the fields are cleared. Focus on the reset or save button is
    // left alone, since these are not inside m_fields.
    if (QWidget *focus = focusWidget(); focus && m_fields->isAncestorOf(focus))
        focusName = focus->objectName();
    // The cast holds because the constructor gave m_fields a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(m_fields->layout());
    ContentSlot(column).clear();
    for (QWidget *field : buildFields())
        column->addWidget(field);
    // Added after the last field, so spare height gathers below the fields instead of between
    // them.
    column->addStretch(1);
    updateActions();
    // After a click on the chip "highlight-target-7" the new chip of that name is focused. A
    // control without a name, or one that is not built again, such as the remove button once the
    // standard is selected, passes its focus to nothing here.
    if (!focusName.isEmpty()) {
        // More than one widget can bear the name; the first that is not hidden gets the focus and
        // the search ends.
        const QList<QWidget *> named = m_fields->findChildren<QWidget *>(focusName);
        for (QWidget *widget : named) {
            if (!widget->isHidden()) {
                widget->setFocus(Qt::OtherFocusReason);
                break;
            }
        }
    }
}

// The order here is the order on screen. The badge, the notice and the remove row return null when
// they do not apply and are left out. The widgets have no parent until rebuildFields adds them to
// the column.
QList<QWidget *> HighlightEditor::buildFields()
{
    QList<QWidget *> fields{kindField(), targetField(), ringField(), hatchField()};
    if (QWidget *badge = badgeField())
        fields << badge;
    fields << previewField();
    if (QWidget *notice = redRingNotice())
        fields << notice;
    if (QWidget *remove = removeExceptionRow())
        fields << remove;
    return fields;
}

// The common way out for edits of the rule. m_inputs stays as it is: the new value arrives with
// the next setInputs.
void HighlightEditor::change(const HighlightRuleDto::Changes &changes)
{
    if (m_actions.update)
        m_actions.update(changes);
}

// The kind, as title and description.
QWidget *HighlightEditor::kindField()
{
    const HighlightKind kind = m_inputs.kind;
    auto *head = new QWidget;
    head->setLayout(titleWithSubtitle(enumLabel(kind), highlightKindDescription(kind), TextRole::TitleMedium, 700, head,
                                      QStringLiteral("highlight-editor-title")));
    // The layout comes ready made from titleWithSubtitle, so its margins can be cleared only after
    // it exists.
    head->layout()->setContentsMargins(0, 0, 0, 0);
    return head;
}

// Standard or one shift type's exception, and the menu that adds one.
QWidget *HighlightEditor::targetField()
{
    auto *target = new QWidget;
    auto *targetColumn = new QVBoxLayout(target);
    targetColumn->setContentsMargins(0, 0, 0, 0);
    targetColumn->addWidget(new FormGroupTitle(QStringLiteral("Gilt für"),
                                               QStringLiteral("Der Standard gilt für alle Dienstarten, Ausnahmen nur für eine.")));
    QWidget *chips = flowRow(QStringLiteral("highlight-targets"));
    auto *standard = new ChoiceChip(QStringLiteral("Standard"), chips);
    standard->setObjectName(QStringLiteral("highlight-target-standard"));
    standard->setChecked(!m_inputs.shiftTypeId);
    connect(standard, &QAbstractButton::clicked, this, [this, standard] {
        // The click has already toggled a checkable button, so the mark is set back to what the
        // inputs say. It moves to another chip only when new inputs select that target.
        standard->setChecked(!m_inputs.shiftTypeId);
        // A click on the standard while it is already selected asks for nothing.
        if (m_inputs.shiftTypeId && m_actions.selectTarget)
            m_actions.selectTarget(std::nullopt);
    });
    chips->layout()->addWidget(standard);
    for (const HighlightRuleDto &exception : m_inputs.exceptions) {
        // An exception without a code shows just the word, and one without an id gets 0 in its
        // object name.
        auto *chip = new ChoiceChip(QStringLiteral("Ausnahme ") + exception.shiftTypeCode.value_or(QString()), chips);
        chip->setObjectName(QStringLiteral("highlight-target-") + QString::number(exception.shiftTypeId.value_or(0)));
        // The first test matters while the standard is selected: without it an exception lacking
        // an id would compare equal to the empty selection and be marked as well.
        chip->setChecked(m_inputs.shiftTypeId && exception.shiftTypeId == m_inputs.shiftTypeId);
        // Copied for the lambda, since the exception is an element of m_inputs, which setInputs
        // replaces.
        const std::optional<qint64> id = exception.shiftTypeId;
        connect(chip, &QAbstractButton::clicked, this, [this, id, chip] {
            chip->setChecked(m_inputs.shiftTypeId == id);
            // Compared with the inputs as they are at the click, not as they were when the chip
            // was built.
            if (m_inputs.shiftTypeId != id && m_actions.selectTarget)
                m_actions.selectTarget(id);
        });
        chips->layout()->addWidget(chip);
    }
    if (QPushButton *add = addExceptionButton(chips))
        chips->layout()->addWidget(add);
    targetColumn->addWidget(chips);
    return target;
}

// "+ Ausnahme für Dienstart" with a menu of the shift types that have none yet; none when all have one.
QPushButton *HighlightEditor::addExceptionButton(QWidget *parent)
{
    const QList<ShiftTypeDto> candidates = exceptionCandidates(m_inputs.shiftTypes, m_inputs.exceptions);
    if (candidates.isEmpty())
        return nullptr;
    auto *add = new QPushButton(QStringLiteral("+ Ausnahme für Dienstart"), parent);
    add->setObjectName(QStringLiteral("highlight-add-exception"));
    add->setToolTip(QStringLiteral("Ausnahme für eine Dienstart"));
    setThemeVariant(add, ThemeVariant::TextButton);
    hideMenuArrow(add);
    QFont font = add->font();
    font.setWeight(QFont::DemiBold);
    add->setFont(font);
    // The button's setMenu does not take ownership, so the menu is made its child and is deleted
    // with it at the next rebuild.
    auto *menu = new QMenu(add);
    menu->setObjectName(QStringLiteral("highlight-add-exception-menu"));
    for (const ShiftTypeDto &type : candidates) {
        // Codes and names are the station's own text: an "&" is no mnemonic.
        QString text = type.code + QStringLiteral(" – ") + type.name;
        text.replace(u'&', QStringLiteral("&&"));
        QAction *action = menu->addAction(text);
        action->setObjectName(QStringLiteral("highlight-add-exception-") + QString::number(type.id));
        // The type is captured by copy because the list of candidates ends with this function.
        connect(action, &QAction::triggered, this, [this, type] {
            if (m_actions.addException)
                m_actions.addException(type);
        });
    }
    add->setMenu(menu);
    return add;
}

// The ring (and for a sick free day the "K"): its line style and colour.
QWidget *HighlightEditor::ringField()
{
    const HighlightRuleDto &rule = m_inputs.rule;
    const bool sickFree = m_inputs.kind == HighlightKind::SickFree;
    auto *ring = new QWidget;
    auto *ringColumn = new QVBoxLayout(ring);
    ringColumn->setContentsMargins(0, 0, 0, 0);
    ringColumn->setSpacing(DesignTokens::kSpaceS);
    ringColumn->addWidget(new FormGroupTitle(sickFree ? QStringLiteral("„K“ und Rahmen") : QStringLiteral("Rahmen")));
    // Left alignment keeps the segments at their natural width; without it the column would
    // stretch them across the form.
    ringColumn->addWidget(lineStyleChoice(QStringLiteral("highlight-ring"), rule.ringStyle, QStringLiteral("Keiner"),
                                          [this](LineStyle style) { HighlightRuleDto::Changes c; c.ringStyle = style; change(c); }),
                          0, Qt::AlignLeft);
    // The colour is offered only where it is used. For a sick free day it also colours the "K", so
    // the picker stays even with the ring set to none.
    if (rule.ringStyle != LineStyle::None || sickFree) {
        auto *picker = new ColorPalettePicker(rule.ringColor);
        picker->setObjectName(QStringLiteral("highlight-ring-color"));
        connect(picker, &ColorPalettePicker::colorChosen, this,
                [this](const QString &color) { HighlightRuleDto::Changes c; c.ringColor = color; change(c); });
        ringColumn->addWidget(labelled(sickFree ? QStringLiteral("Farbe des „K“ und des Rahmens")
                                                : QStringLiteral("Farbe des Rahmens"),
                                       picker));
    }
    return ring;
}

// The stripes: their line style and colour.
QWidget *HighlightEditor::hatchField()
{
    const HighlightRuleDto &rule = m_inputs.rule;
    auto *hatch = new QWidget;
    auto *hatchColumn = new QVBoxLayout(hatch);
    hatchColumn->setContentsMargins(0, 0, 0, 0);
    hatchColumn->setSpacing(DesignTokens::kSpaceS);
    hatchColumn->addWidget(new FormGroupTitle(QStringLiteral("Streifen")));
    hatchColumn->addWidget(lineStyleChoice(QStringLiteral("highlight-hatch"), rule.hatchStyle, QStringLiteral("Keine"),
                                           [this](LineStyle style) { HighlightRuleDto::Changes c; c.hatchStyle = style; change(c); }),
                           0, Qt::AlignLeft);
    // Unlike the ring's, this colour has no second use, so the picker goes for every kind when
    // there are no stripes.
    if (rule.hatchStyle != LineStyle::None) {
        auto *picker = new ColorPalettePicker(rule.hatchColor);
        picker->setObjectName(QStringLiteral("highlight-hatch-color"));
        connect(picker, &ColorPalettePicker::colorChosen, this,
                [this](const QString &color) { HighlightRuleDto::Changes c; c.hatchColor = color; change(c); });
        hatchColumn->addWidget(labelled(QStringLiteral("Farbe der Streifen"), picker));
    }
    return hatch;
}

// The badge; none for a sick free day, whose "K" is its content, not a badge.
QWidget *HighlightEditor::badgeField()
{
    const HighlightKind kind = m_inputs.kind;
    if (kind == HighlightKind::SickFree)
        return nullptr;
    // For a sick duty the mark is a "K" in the corner, with fixed texts; the other kinds put their
    // own marker into the label.
    const bool sickDuty = kind == HighlightKind::SickDuty;
    auto *badge = new SwitchRow(sickDuty ? QStringLiteral("„K“ in der Ecke")
                                         : QStringLiteral("„") + highlightKindMarker(kind) + QStringLiteral("“ anzeigen"),
                                sickDuty ? QStringLiteral("Links oben in der Farbe des Rahmens")
                                         : QStringLiteral("Über dem Dienst"),
                                m_inputs.rule.badge);
    badge->setObjectName(QStringLiteral("highlight-badge"));
    connect(badge, &SwitchRow::toggled, this, [this](bool on) { HighlightRuleDto::Changes c; c.badge = on; change(c); });
    return badge;
}

// The preview: the rule on sample cells beside a violation's look.
QWidget *HighlightEditor::previewField()
{
    auto *preview = new QWidget;
    auto *previewColumn = new QVBoxLayout(preview);
    previewColumn->setContentsMargins(0, 0, 0, 0);
    previewColumn->addWidget(new FormGroupTitle(QStringLiteral("Vorschau im Dienstplan")));
    QWidget *samples = flowRow(QStringLiteral("highlight-preview"));
    // The cells are drawn from the rule in the inputs, so an edit appears here after the next
    // rebuild.
    for (const HighlightPreviewSampleSpec &spec : previewSamplesFor(m_inputs)) {
        // A sample without a colour, such as the "HD" one, passes on none instead of having an
        // absent value parsed.
        const std::optional<QColor> color = spec.color ? std::optional<QColor>(parseHexColor(spec.color)) : std::nullopt;
        samples->layout()->addWidget(
            new HighlightPreviewSample(spec.caption, new HighlightPreviewCell(m_inputs.rule, spec.code, color), samples));
    }
    // Added after the samples and independent of the rule, so that the two looks can be compared
    // side by side.
    samples->layout()->addWidget(
        new HighlightPreviewSample(QStringLiteral("Regelverstoß"), new ViolationPreviewCell, samples));
    previewColumn->addWidget(samples);
    return preview;
}

// A solid red ring is nearly the violation's look: a warning while a sick duty has one.
QWidget *HighlightEditor::redRingNotice()
{
    const HighlightRuleDto &rule = m_inputs.rule;
    // All three conditions must hold: a dashed ring in the same red gives no notice. The colour is
    // compared exactly apart from case, so "#e8343a" matches and a neighbouring red such as
    // "#E8343B" does not.
    if (m_inputs.kind != HighlightKind::SickDuty || rule.ringStyle != LineStyle::Solid
        || rule.ringColor.toUpper() != QStringLiteral("#E8343A"))
        return nullptr;
    auto *notice = new NoticeBox(QStringLiteral("Roter durchgehender Rahmen sieht fast aus wie ein Regelverstoß – "
                                                "unterscheidbar am „K“, an den Streifen und am weißen Hintergrund."),
                                 NoticeTone::Warning);
    notice->setObjectName(QStringLiteral("highlight-red-ring-notice"));
    return notice;
}

// Removing the selected exception; none while the standard is selected.
QWidget *HighlightEditor::removeExceptionRow()
{
    if (!m_inputs.shiftTypeId)
        return nullptr;
    // The icon's tint is fixed when it is made; a rebuild makes the button again with the scheme's
    // error colour of that moment.
    const DesignTokens &t = DesignTokens::of(this);
    auto *remove = new QPushButton(tintedIcon(Icon::Delete, t.scheme().error), QStringLiteral("Ausnahme entfernen"));
    remove->setObjectName(QStringLiteral("highlight-remove-exception"));
    setThemeVariant(remove, ThemeVariant::TextButton);
    setButtonTone(remove, ButtonTone::Error);
    // The action gets no id, so its owner has to know which exception is selected.
    connect(remove, &QPushButton::clicked, this, [this] {
        if (m_actions.removeException)
            m_actions.removeException();
    });
    auto *row = new QWidget;
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addWidget(remove);
    // Takes up the rest of the row, so the button stays at the left in its natural width.
    rowLayout->addStretch(1);
    return row;
}
