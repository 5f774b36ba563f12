/*
 * Lays out the rule form from top to bottom and rebuilds the parts that depend on the chosen
 * trigger and amount mode. Edits are written into m_draft first and reported through changed()
 * afterwards, mostly with the key of the field. The two variable parts work differently: the
 * trigger's widgets are thrown away and made anew from the draft, while the three amount fields
 * live on and are only shown or hidden. The build order matters, because rebuildTrigger needs the
 * name field, and the narrow layout needs the preview card to exist beforehand.
 */
#include "features/admin/accrual_rules/accrual_rule_editor.h"

#include "features/admin/accrual_rules/accrual_preview_card.h"
#include "features/admin/accrual_rules/accrual_rule_editor_parts.h"

#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/choice_chip.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_fields.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/shift_chips.h"
#include "features/admin/staffing/staffing_rule.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVBoxLayout>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAccrualDateFieldWidth = 220;
constexpr int kAccrualRemoveMarkSide = 14;

// The chosen entry ends in an ellipsis where its name is too long for the box.
class ElidingComboBox final : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // Draws the frame and the label in two steps, as the style does, but shortens the text in
    // between. Only the local style option is altered; the entry itself keeps its full name for
    // the popup list.
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        // The icon shares the edit field with the text. In a field of 150 px with an icon 18 px
        // wide, the text may take 132 px less the gap; without an icon it gets all 150.
        const int iconRoom = option.currentIcon.isNull() ? 0 : option.iconSize.width() + DesignTokens::kSpaceXs;
        option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, field.width() - iconRoom);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

} // namespace

QLabel *accrualSectionTitle(const QString &text, QWidget *parent)
{
    return textLabel(text, TextRole::LabelMedium, parent,
                     {.color = DesignTokens::of(parent).textSecondary(), .weight = QFont::Bold});
}

// No message means the text is accepted, so the duration and percent fields raise no complaint of
// their own during typing. Validation results are kept in the editor's state instead.
std::optional<QString> accrualNoCheck(const QString &)
{
    return std::nullopt;
}

// The same draft text has two meanings: the length of the whole shift, or only the time worked
// inside the window. The wording has to tell the user which one applies.
DurationFieldOptions accrualMinimumOptions(bool timeWindow)
{
    return {.label = timeWindow ? u"Mindestzeit im Zeitfenster"_s : u"Mindest-Arbeitszeit je Dienst"_s,
            .hint = timeWindow ? u"z. B. 6:00 = mind. 6 h zwischen 22 und 6 Uhr"_s : u"Leer = keine"_s,
            .required = false,
            .validator = accrualNoCheck};
}

// Returned without a parent, for the caller to place. The order of the calls is both the order on
// screen and a dependency: addNameAndAccount must come before addTrigger, and the minimum field
// appears only with buildConditions.
QWidget *AccrualRuleEditor::buildForm()
{
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    column->setSpacing(DesignTokens::kSpaceM);

    m_banner = new NoticeBox(QString(), NoticeTone::Violation, {}, std::nullopt, form);
    m_banner->setObjectName(u"accrual-error"_s);
    m_banner->hide();
    column->addWidget(m_banner);

    addNameAndAccount(form, column);
    addTrigger(form, column);
    addAmount(form, column);
    // Adding the card to this layout also moves it into the form, so it is done only in the narrow
    // form; the wide dialog has the card in its own column.
    if (!m_wide)
        column->addWidget(m_card);

    column->addWidget(buildConditions());
    addValidity(form, column);
    addNoteAndActive(form, column);
    // Takes up spare height, so the sections stay together at the top.
    column->addStretch(1);
    return form;
}

// The rule's name and the account it credits, side by side where wide.
void AccrualRuleEditor::addNameAndAccount(QWidget *form, QVBoxLayout *column)
{
    auto *nameAndAccount = m_wide ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
    nameAndAccount->setSpacing(DesignTokens::kSpaceM);
    m_name = new QLineEdit(m_draft.name, form);
    m_name->setObjectName(u"accrual-name"_s);
    m_name->setAccessibleName(u"Name"_s);
    m_name->setPlaceholderText(u"z. B. Nachtdienst-Gutstunden"_s);
    m_name->setMaxLength(100);
    // textEdited reports typing only. Setting the text from code would neither update the draft
    // nor count as a change.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_draft.name = text;
        changed(u"name"_s);
    });
    auto *nameBox = new QVBoxLayout;
    nameBox->addWidget(new FieldFrame(u"Name"_s, m_name, {}, nullptr, form));
    m_nameError = new ErrorLine(ErrorLine::Look::Field, form);
    nameBox->addWidget(m_nameError);
    nameAndAccount->addLayout(nameBox, 1);
    // Created without entries. Whoever fills it must store the account type's id as item data,
    // because the handler below reads the choice from there.
    m_account = new ElidingComboBox(form);
    m_account->setObjectName(u"accrual-account"_s);
    m_account->setAccessibleName(u"Konto"_s);
    m_account->setIconSize(QSize(kAccrualAccountIconSize, kAccrualAccountIconSize));
    // Long names end in an ellipsis instead of widening the form.
    m_account->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The width is asked for by this many characters and the icon, not by the longest entry; the
    // rest is left to the eliding paint.
    m_account->setMinimumContentsLength(12);
    // activated fires only when the user picks an entry, even the current one again, so selecting
    // the draft's account from code does not mark the form as changed. Item data that is no number
    // would read as 0.
    connect(m_account, &QComboBox::activated, this, [this](int index) {
        m_draft.accountTypeId = m_account->itemData(index).toLongLong();
        changed(u"accountTypeId"_s);
    });
    auto *accountBox = new QVBoxLayout;
    accountBox->addWidget(new FieldFrame(u"Konto"_s, m_account, {}, nullptr, form));
    m_accountError = new ErrorLine(ErrorLine::Look::Field, form);
    accountBox->addWidget(m_accountError);
    nameAndAccount->addLayout(accountBox, 1);
    column->addLayout(nameAndAccount);
}

// "Auslöser": category, shift types or time window, and the chosen trigger's fields.
void AccrualRuleEditor::addTrigger(QWidget *form, QVBoxLayout *column)
{
    column->addWidget(accrualSectionTitle(u"Auslöser"_s, form));
    QList<SegmentedOption> triggers{{enumWire(AccrualTrigger::ShiftCategory), enumLabel(AccrualTrigger::ShiftCategory)},
                                    {enumWire(AccrualTrigger::ShiftTypes), enumLabel(AccrualTrigger::ShiftTypes)},
                                    {enumWire(AccrualTrigger::TimeWindow), enumLabel(AccrualTrigger::TimeWindow)}};
    // The indexes rely on the order of the list above; reordering the triggers means reordering
    // the icons too.
    if (m_wide) {
        triggers[0].icon = Icon::Tune;
        triggers[1].icon = Icon::Badge;
        triggers[2].icon = Icon::Schedule;
    }
    auto *triggerChoice = new SegmentedChoice(u"accrual-trigger"_s, triggers, enumWire(m_draft.trigger),
                                              [this](const QString &wire) {
                                                  // The draft is set first because rebuildTrigger
                                                  // reads the trigger from it, and changed() runs
                                                  // last, when the member pointers refer to the new
                                                  // widgets. This control stands outside
                                                  // m_triggerBody, so the rebuild does not remove the
                                                  // control that is calling. Categories, codes and
                                                  // window times of the other triggers are not reset
                                                  // here.
                                                  m_draft.trigger = accrualChosenValue<AccrualTrigger>(wire);
                                                  rebuildTrigger();
                                                  changed();
                                              },
                                              SegmentedChoice::Width::Full, form);
    triggerChoice->setIconSize(18);
    column->addWidget(triggerChoice);
    // The empty body joins the form's layout before it is filled, so the widgets added to it later
    // end up as children of the form.
    m_triggerBody = new QVBoxLayout;
    m_triggerBody->setSpacing(DesignTokens::kSpaceS);
    column->addLayout(m_triggerBody);
    rebuildTrigger();
}

// "Gutschrift": per shift, per hour or a percentage, with the one field of the chosen mode.
void AccrualRuleEditor::addAmount(QWidget *form, QVBoxLayout *column)
{
    column->addWidget(accrualSectionTitle(u"Gutschrift"_s, form));
    column->addWidget(new SegmentedChoice(
        u"accrual-mode"_s,
        {{enumWire(AccrualAmountMode::PerShift), enumLabel(AccrualAmountMode::PerShift)},
         {enumWire(AccrualAmountMode::PerHour), enumLabel(AccrualAmountMode::PerHour)},
         {enumWire(AccrualAmountMode::Percent), enumLabel(AccrualAmountMode::Percent)}},
        enumWire(m_draft.mode),
        [this](const QString &wire) {
            // Each mode has its own text in the draft, so trying another mode does not overwrite
            // what was typed. All of them report the key amountValue, since they describe one
            // amount.
            m_draft.mode = accrualChosenValue<AccrualAmountMode>(wire);
            rebuildAmount();
            changed(u"amountValue"_s);
        },
        SegmentedChoice::Width::Full, form));
    m_amountBody = new QVBoxLayout;
    column->addLayout(m_amountBody);
    // All three fields are made at once and filled from the draft, whatever the mode;
    // rebuildAmount then picks the visible one.
    m_perShift = new DurationFormField({.label = u"Gutschrift je Dienst"_s, .hint = u"h:mm, z. B. 2:00"_s,
                                        .validator = accrualNoCheck,
                                        .onChanged = [this](const QString &text) {
                                            m_draft.perShift = text;
                                            changed(u"amountValue"_s);
                                        }},
                                       form);
    m_perShift->lineEdit()->setObjectName(u"accrual-amount-shift"_s);
    m_perShift->setText(m_draft.perShift);
    m_perHour = new DurationFormField(
        {.label = u"Gutschrift je Stunde"_s, .hint = u"h:mm je Arbeitsstunde, minutengenau anteilig – z. B. 0:10"_s,
         .validator = accrualNoCheck,
         .onChanged = [this](const QString &text) {
             m_draft.perHour = text;
             changed(u"amountValue"_s);
         }},
        form);
    m_perHour->lineEdit()->setObjectName(u"accrual-amount-hour"_s);
    m_perHour->setText(m_draft.perHour);
    m_percent = new IntegerFormField({.label = u"Prozent der Arbeitszeit"_s, .suffix = u"%"_s,
                                      .hint = u"1–100, je Dienst auf Minuten gerundet"_s, .validator = accrualNoCheck,
                                      .onChanged = [this](const QString &text) {
                                          m_draft.percent = text;
                                          changed(u"amountValue"_s);
                                      }},
                                     form);
    m_percent->lineEdit()->setObjectName(u"accrual-amount-percent"_s);
    m_percent->setText(m_draft.percent);
    // The casts give the list one element type; the fields are of two different classes.
    for (QWidget *field : {static_cast<QWidget *>(m_perShift), static_cast<QWidget *>(m_perHour),
                           static_cast<QWidget *>(m_percent)}) {
        field->setMaximumWidth(kAccrualPreviewColumnWidth);
        m_amountBody->addWidget(field);  // left, up to its maximum
    }
    rebuildAmount();
}

// "Gültigkeit": from and until, both optional.
void AccrualRuleEditor::addValidity(QWidget *form, QVBoxLayout *column)
{
    column->addWidget(accrualSectionTitle(u"Gültigkeit"_s, form));
    auto *dates = m_wide ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
    m_validFrom = new DateFormField(m_scope, {.label = u"Gültig von"_s, .initial = m_draft.validFrom,
                                              .key = u"accrual-valid-from"_s, .clearable = true,
                                              .helperText = u"Leer = schon immer"_s,
                                              .onChanged = [this](std::optional<QDate> date) {
                                                  // A cleared field arrives as none, which stands for
                                                  // an open start; the end date below works the same
                                                  // way.
                                                  m_draft.validFrom = date;
                                                  changed(u"validFrom"_s);
                                              }},
                                    form);
    m_validUntil = new DateFormField(m_scope, {.label = u"Gültig bis"_s, .initial = m_draft.validUntil,
                                               .key = u"accrual-valid-until"_s, .clearable = true,
                                               .helperText = u"Leer = unbegrenzt"_s,
                                               .onChanged = [this](std::optional<QDate> date) {
                                                   m_draft.validUntil = date;
                                                   changed(u"validUntil"_s);
                                               }},
                                     form);
    for (DateFormField *field : {m_validFrom, m_validUntil}) {
        // Wide, both fields keep a fixed width and the stretch after them takes the remaining
        // room, so they stay at the left. Narrow, each spans the form on a row of its own.
        if (m_wide)
            field->setFixedWidth(kAccrualDateFieldWidth);
        dates->addWidget(field);
    }
    if (m_wide)
        dates->addStretch(1);
    column->addLayout(dates);
}

// The note, the switch and the notice about closed months.
void AccrualRuleEditor::addNoteAndActive(QWidget *form, QVBoxLayout *column)
{
    m_note = new LimitedTextEdit(500, 1, 3, form);
    m_note->setObjectName(u"accrual-note"_s);
    m_note->setAccessibleName(u"Notiz (optional)"_s);
    // Filled before the signal is connected, so opening a rule with a note does not count as a
    // change.
    m_note->setText(m_draft.note);
    connect(m_note, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged can also fire when the text is the same as before, for instance after a
        // formatting change. Comparing with the draft keeps such signals from marking the form as
        // changed.
        if (m_note->text() == m_draft.note)
            return;
        m_draft.note = m_note->text();
        changed(u"note"_s);
    });
    m_noteFrame = new FieldFrame(u"Notiz (optional)"_s, m_note, {}, nullptr, form);
    column->addWidget(m_noteFrame);
    column->addWidget(m_note->createCounter(form), 0, Qt::AlignRight);

    auto *active = new SwitchRow(u"Aktiv"_s, u"Ausgeschaltete Regeln schreiben nichts gut."_s, m_draft.active, form);
    active->setObjectName(u"accrual-active"_s);
    connect(active, &SwitchRow::toggled, this, [this](bool on) {
        m_draft.active = on;
        changed();
    });
    column->addWidget(active);

    auto *closedMonths = new NoticeBox(
        u"Änderungen gelten sofort für offene Monate (Prognose). Abgeschlossene Monate behalten ihre Buchungen – "
        u"erst nach Rücknahme des Monatsabschlusses wird mit den neuen Regeln gerechnet."_s,
        NoticeTone::Info, {}, std::nullopt, form);
    closedMonths->setObjectName(u"accrual-closed-months"_s);
    column->addWidget(closedMonths);
}

// Replaces the body below the trigger choice with the widgets of the current trigger, filled from
// the draft. It runs on the first build, after a change of trigger and after the removal of a code
// without a type; before addTrigger has made the body it does nothing.
void AccrualRuleEditor::rebuildTrigger()
{
    if (!m_triggerBody)
        return;
    // Only a starting parent: the layout moves what it takes in to the widget it is installed on.
    // m_name must exist by now.
    QWidget *form = m_name->parentWidget();
    ContentSlot(m_triggerBody).clear();
    // These point to widgets of the previous trigger. They are reset because the branches below
    // set only their own: the window texts exist only for a time window, the error line only for
    // the chips.
    m_windowStart = nullptr;
    m_windowEnd = nullptr;
    m_windowText = nullptr;
    m_triggerError = nullptr;
    const DesignTokens &tokens = DesignTokens::of(this);
    QString hint;
    if (m_draft.trigger == AccrualTrigger::TimeWindow) {
        hint = addWindowFields(form);
    } else {
        auto *chips = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS);
        hint = m_draft.trigger == AccrualTrigger::ShiftCategory ? addCategoryChips(chips, form) : addCodeChips(chips, form);
        m_triggerBody->addLayout(chips);
        m_triggerError = new ErrorLine(ErrorLine::Look::Field, form);
        m_triggerBody->addWidget(m_triggerError);
    }
    m_triggerBody->addWidget(plainLabel(hint, form, tokens.textSecondary(), 12));
    // Still null on the first build, when the conditions section comes later and picks its own
    // wording.
    if (m_min) {
        // The minimum reads as time in the window for that trigger.
        const bool window = m_draft.trigger == AccrualTrigger::TimeWindow;
        m_min->setOptions(accrualMinimumOptions(window));
    }
    // The new widgets start without messages, so these are shown again. On the first build the
    // amount, conditions, validity and note fields do not exist yet, and showMessages meets null
    // pointers for them.
    showMessages();
    // Recreated widgets would otherwise come last in the tab order. During the build this is
    // skipped, as more sections are still to follow.
    if (!m_building)
        setTabOrderByLayout(this);  // the new chips or fields where they stand
}

// One filter chip per category; returns the trigger's hint.
QString AccrualRuleEditor::addCategoryChips(FlowLayout *chips, QWidget *form)
{
    // The order of this list is the order of the chips; a category missing from it cannot be
    // chosen here.
    for (const ShiftCategory category :
         {ShiftCategory::Day, ShiftCategory::Night, ShiftCategory::OnCall, ShiftCategory::Training}) {
        auto *chip = new ChoiceChip(enumLabel(category), form, ChoiceChip::Form::Filter);
        chip->setObjectName(u"accrual-category-"_s + enumWire(category));
        chip->setChecked(m_draft.categories.contains(category));
        // The set is changed in a copy and stored before changed() is called, so the draft is
        // complete by the time anything reads it.
        connect(chip, &QAbstractButton::clicked, this, [this, category](bool on) {
            QSet<ShiftCategory> next = m_draft.categories;
            on ? (void)next.insert(category) : (void)next.remove(category);
            m_draft.categories = next;
            changed(u"categories"_s);
        });
        chips->addWidget(chip);
    }
    return u"Zählt jeden eingetragenen Dienst dieser Kategorie – auch eigene Zeiten (z. B. 19:00–07:30 als "
           u"Nachtdienst). Abwesenheiten wie Krankenstand zählen nie."_s;
}

// One chip per shift type of the station, then the chosen codes no type has; returns the trigger's hint.
QString AccrualRuleEditor::addCodeChips(FlowLayout *chips, QWidget *form)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    // Remembers which codes already have a chip. With types T and N at the station and N and X in
    // the draft, T appears unselected, N selected, and X follows as a chip for removal.
    QSet<QString> offered;
    for (const ShiftTypeDto &type : m_shiftTypes) {
        offered.insert(type.code);
        // The type's own code chip before its name; selected without a check mark.
        auto *chip = new ChoiceChip(type.name, form, ChoiceChip::Form::Choice);
        chip->setObjectName(u"accrual-code-"_s + type.code);
        chip->setAccessibleName(type.code + u" – "_s + type.name);
        const ShiftChipData code = ShiftChipData::forType(type, {.size = ShiftChipSize::Small});
        // The mark's width is measured beforehand so that the chip can reserve the room. The
        // painter holds its own copy of the chip data, as it is called long after this loop.
        chip->setLeadingMark(code.measure().width(),
                             [code](QPainter &painter, const QRectF &square) { code.paint(painter, square); });
        chip->setChecked(m_draft.codes.contains(type.code));
        // A copy, because type is only a reference into m_shiftTypes and the handler outlives the
        // loop.
        const QString wire = type.code;
        connect(chip, &QAbstractButton::clicked, this, [this, wire](bool on) {
            QSet<QString> next = m_draft.codes;
            on ? (void)next.insert(wire) : (void)next.remove(wire);
            m_draft.codes = next;
            changed(u"shiftTypeCodes"_s);
        });
        chips->addWidget(chip);
    }
    QStringList missing;
    for (const QString &code : m_draft.codes) {
        if (!offered.contains(code))
            missing << code;
    }
    // The codes come from a set without a stable order; sorting keeps the chips in place from one
    // rebuild to the next.
    std::sort(missing.begin(), missing.end());
    for (const QString &code : missing) {
        // A code no type of this station has: shown chosen, only to be removed.
        auto *chip = new ChoiceChip(code, form, ChoiceChip::Form::Choice);
        chip->setObjectName(u"accrual-code-"_s + code);
        chip->setAccessibleName(code + u" entfernen"_s);
        chip->setToolTip(u"Kürzel entfernen"_s);
        chip->setChecked(true);
        const QColor ink = tokens.panels().optionCheck;
        chip->setLeadingMark(kAccrualRemoveMarkSide, [ink](QPainter &painter, const QRectF &square) {
            paintIcon(painter, square, Icon::Close, ink);
        });
        // The rebuild drops the chip, since its code is then in neither the draft nor the
        // station's types. It must stay the last call: it clears the body that holds the very chip
        // whose click is being handled.
        connect(chip, &QAbstractButton::clicked, this, [this, code] {
            QSet<QString> next = m_draft.codes;
            next.remove(code);
            m_draft.codes = next;
            changed(u"shiftTypeCodes"_s);
            rebuildTrigger();
        });
        chips->addWidget(chip);
    }
    return u"Kürzel gelten organisationsweit – auf allen Stationen mit diesem Kürzel."_s;
}

// Start and end of the window and the text of its length; returns the trigger's hint.
QString AccrualRuleEditor::addWindowFields(QWidget *form)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *times = new QHBoxLayout;
    times->setSpacing(DesignTokens::kSpaceM);
    // The handler reads the field through the member, which is assigned only once the constructor
    // has returned. Therefore the text is set afterwards and not from within the construction.
    m_windowStart = new ClockTimeField(u"accrual-window-start"_s, u"Beginn"_s, [this] {
        m_draft.windowStart = m_windowStart->text();
        changed(u"windowStart"_s);
    }, form);
    m_windowStart->setText(m_draft.windowStart);
    m_windowEnd = new ClockTimeField(u"accrual-window-end"_s, u"Ende"_s, [this] {
        m_draft.windowEnd = m_windowEnd->text();
        changed(u"windowEnd"_s);
    }, form);
    m_windowEnd->setText(m_draft.windowEnd);
    times->addWidget(m_windowStart, 1);
    times->addWidget(m_windowEnd, 1);
    // Three equal stretch factors, so each field takes about a third of the row.
    if (m_wide)
        times->addStretch(1);
    m_triggerBody->addLayout(times);
    m_windowText = plainLabel(QString(), form, tokens.textPrimary());
    m_windowText->setObjectName(u"accrual-window-text"_s);
    m_windowText->setFont(styleFont(DesignTokens::numeric(), 13, 500));
    m_triggerBody->addWidget(m_windowText);
    // Needs the label from the lines above; a rule that already has both times shows its window
    // length at once.
    showWindowText();
    return u"Zählt die Arbeitszeit im Fenster (Pause anteilig abgezogen), auch den Nachtdienst vom Vortag. Ende "
           u"vor Beginn = über Mitternacht · gleiche Zeit = 24 h."_s;
}

// Shows the length only while both draft times can be read. If either yields none, the label is
// hidden, so the text of an earlier window does not linger beside a half-typed time. With another
// trigger there is no label and nothing happens.
void AccrualRuleEditor::showWindowText()
{
    if (!m_windowText)
        return;
    const std::optional<LocalTime> start = m_draft.start();
    const std::optional<LocalTime> end = m_draft.end();
    m_windowText->setVisible(start && end);
    if (start && end)
        m_windowText->setText(staffingWindowText(*start, *end));
}

// Shows exactly the field of the current mode. The texts are not touched, so 2:00 typed per shift
// is still there after a detour through percent. All three fields must exist, which is why
// addAmount calls this last.
void AccrualRuleEditor::rebuildAmount()
{
    m_perShift->setVisible(m_draft.mode == AccrualAmountMode::PerShift);
    m_perHour->setVisible(m_draft.mode == AccrualAmountMode::PerHour);
    m_percent->setVisible(m_draft.mode == AccrualAmountMode::Percent);
}
