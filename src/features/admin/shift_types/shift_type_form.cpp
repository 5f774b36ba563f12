/*
 * Builds the admin form that creates or edits one shift type, checks the input and sends it to the
 * server. The constructor copies the stored type into member state (category, times, colour,
 * absence data), builds the widgets around it and then fills them; code, name, break, sort number
 * and switches live in their widgets alone. Handlers write the state first and then refresh
 * heading, groups and checks from it. save() validates, lets request() merge state and widgets
 * into one body, and runs the command through m_action, whose success callback reports to
 * m_onSaved. The free functions hold the code, colour and key rules, which need no form.
 */
#include "features/admin/shift_types/shift_type_form.h"

#include "core/theme/text_color.h"
#include "features/admin/admin_commands.h"
#include "features/admin/widgets/code_field.h"
#include "features/admin/admin_providers.h"
#include "core/widgets/form_fields.h"
#include "core/widgets/form_kit.h"
#include "features/admin/widgets/color_palette_picker.h"
#include "core/widgets/form_pane.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/wire_enum.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/clock_time_field.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/icons.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/shift_chips.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

using namespace Qt::StringLiterals;

namespace {

// Keep this in step with the {1,10} in validateShiftCode(). The line edit counts blanks too,
// although the check trims them, so a padded code reaches the limit sooner.
constexpr int kCodeMaxLength = 10;
constexpr int kNameMaxLength = 100;
// Counted in minutes, so a break can be 12 hours at most. It bounds the input field as well as
// breakMessage(), which also wants the break shorter than the shift.
constexpr qint64 kBreakMax = 720;
constexpr qint64 kSortMax = 9999;

// Pads hour and minute to two digits, so 7 and 5 give "07:05". An unset time gives an empty
// string, which leaves the picker button blank.
QString timeText(const std::optional<LocalTime> &time)
{
    return time ? u"%1:%2"_s.arg(time->hour(), 2, 10, QLatin1Char('0')).arg(time->minute(), 2, 10, QLatin1Char('0'))
                : QString();
}

QComboBox *choice(const QString &key, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(key);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(12);
    return box;
}

// findData() returns -1 for a value that is not listed, and the max() turns that into the first
// entry. Lists with a "none" entry therefore put it first, so that a missing value lands there.
void selectData(QComboBox *box, const QVariant &value)
{
    const int index = box->findData(value);
    box->setCurrentIndex(std::max(0, index));
}

// Stacks the widgets in the given order. Adding them to the layout makes the box their parent,
// which is why callers may pass widgets created without a parent or with the form as parent.
QWidget *section(const QList<QWidget *> &widgets, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    for (QWidget *widget : widgets)
        column->addWidget(widget);
    return box;
}

// The catalogue's warnings do not stop a save, so they are only counted in the message: 1 gives "1
// Hinweis", 3 gives "3 Hinweise".
QString saveMessage(const ShiftTypeDto &saved)
{
    const qsizetype warnings = saved.catalogWarnings.size();
    if (warnings == 0)
        return u"Dienstart %1 gespeichert."_s.arg(saved.code);
    // All texts go into one arg() call, so a percent sign and digit inside the code would not be
    // taken for a placeholder.
    return u"Dienstart %1 gespeichert – %2 %3 aus dem QZW-Katalog (nur Warnung)."_s.arg(
        saved.code, QString::number(warnings), warnings == 1 ? u"Hinweis"_s : u"Hinweise"_s);
}

} // namespace

// The heading and the break check both count through here, so the duration shown is the one the
// break is measured against.
int shiftDurationMinutes(const LocalTime &start, const LocalTime &end)
{
    return CustomTime::durationMinutes(start, end);
}

// Takes the colour from the current theme's panel colours. Free and Unknown share the free colour.
// changeCategory() compares against this result to tell whether a colour was picked by hand.
QString defaultShiftColor(ShiftCategory category)
{
    const PanelColors &c = DesignTokens::of().panels();
    switch (category) {
    case ShiftCategory::Day:
        return colorToHex(c.shiftDefaultDay);
    case ShiftCategory::Night:
        return colorToHex(c.shiftDefaultNight);
    case ShiftCategory::OnCall:
        return colorToHex(c.shiftDefaultOnCall);
    case ShiftCategory::Training:
        return colorToHex(c.shiftDefaultTraining);
    case ShiftCategory::Absence:
        return colorToHex(c.shiftDefaultAbsence);
    case ShiftCategory::Free:
    case ShiftCategory::Unknown:
        break;
    }
    return colorToHex(c.shiftDefaultFree);
}

// Returns the message to show, or nullopt when the code is fine. The checks run from empty to
// malformed to taken, so the first reason that applies is the one the user reads.
std::optional<QString> validateShiftCode(const QString &text, const QStringList &codesInUse)
{
    const QString code = text.trimmed();
    if (code.isEmpty())
        return u"Bitte ein Kürzel eingeben."_s;
    // Anchored at both ends, so one character outside the set rejects the whole code: "F+1"
    // passes, "F 1" does not. Static, so the pattern is built once and not on each check.
    static const QRegularExpression kPattern(u"^[A-Za-z0-9ÄÖÜäöü+_-]{1,10}$"_s);
    if (!kPattern.match(code).hasMatch())
        return u"Kürzel: 1–10 Buchstaben, Ziffern, +, _ oder -."_s;
    for (const QString &used : codesInUse) {
        // Codes are saved in capitals, so case must not tell them apart: with "FD" in use, typing
        // "fd" is refused too.
        if (used.trimmed().compare(code, Qt::CaseInsensitive) == 0)
            return u"Das Kürzel „%1“ ist auf dieser Station bereits vergeben."_s.arg(code.toUpper());
    }
    return std::nullopt;
}

// Lists the codes a new entry may not reuse. Inactive types are left out, so their codes are free
// again, and so is the edited type, which would otherwise collide with itself on an unchanged
// save. With active 1 "F" and inactive 2 "N", editing 1 yields an empty list, a new type yields
// "F".
QStringList shiftCodesInUse(const QList<ShiftTypeDto> &allTypes, std::optional<qint64> editedId)
{
    QStringList codes;
    for (const ShiftTypeDto &type : allTypes) {
        if (type.active && (!editedId || type.id != *editedId))
            codes << type.code;
    }
    return codes;
}

// Gives the suffix for the time fields' object names, for example "shift-type-start-day". These
// names are looked up as plain strings, so changing a key renames the widgets.
QString shiftCategoryKey(ShiftCategory category)
{
    switch (category) {
    case ShiftCategory::Day:
        return u"day"_s;
    case ShiftCategory::Night:
        return u"night"_s;
    case ShiftCategory::OnCall:
        return u"onCall"_s;
    case ShiftCategory::Training:
        return u"training"_s;
    case ShiftCategory::Absence:
        return u"absence"_s;
    case ShiftCategory::Free:
        return u"free"_s;
    case ShiftCategory::Unknown:
        break;
    }
    return u"unknown"_s;
}

// ---------------------------------------------------------------------------

TimeFormField::TimeFormField(TimeFieldOptions options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    // Must be set before refresh() at the end, which derives the button text and the choice
    // between clear button and clock icon from it.
    m_value = m_options.initial;
    const DesignTokens &t = DesignTokens::of(parent);
    auto *input = new QWidget(this);
    auto *row = new QHBoxLayout(input);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceXs);
    m_button = new QPushButton(input);
    m_button->setObjectName(m_options.key);
    m_button->setAccessibleName(m_options.label);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setMinimumWidth(96);
    // Own sheet: a picker button reads like a field, its text at the start.
    m_button->setStyleSheet(u"text-align: left; padding-left: 10px;"_s);
    row->addWidget(m_button, 1);
    m_clear = new QToolButton(input);
    m_clear->setObjectName(m_options.key + u"-clear"_s);
    m_clear->setToolTip(u"Leeren"_s);
    m_clear->setAccessibleName(u"Leeren"_s);
    m_clear->setIcon(tintedIcon(Icon::Close, t.textSecondary()));
    m_clear->setAutoRaise(true);
    row->addWidget(m_clear);
    m_clock = iconLabel(Icon::Schedule, t.textSecondary(), 20, input);
    row->addWidget(m_clock);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_frame = new FieldFrame(m_options.label, input, {}, nullptr, this);
    column->addWidget(m_frame);
    connect(m_button, &QPushButton::clicked, this, &TimeFormField::openPicker);
    connect(m_clear, &QToolButton::clicked, this, [this] { pick(std::nullopt); });
    refresh();
}

// The clear button and the clock icon share one place: exactly one is meant to show. The clear
// button needs both a value and allowClear, so an empty or a mandatory field shows the clock.
void TimeFormField::refresh()
{
    m_button->setText(timeText(m_value));
    const bool clearable = m_value && m_options.allowClear;
    m_clear->setVisible(clearable);
    m_clock->setVisible(!clearable);
}

// The one way a value changes after construction, used by the picker and by the clear button. The
// owner's onChanged runs before edited() is emitted, so whoever listens to the frame already finds
// the owner's copy of the time updated.
void TimeFormField::pick(std::optional<LocalTime> value)
{
    m_value = value;
    refresh();
    if (m_options.onChanged)
        m_options.onChanged(value);
    Q_EMIT m_frame->edited();
}

void TimeFormField::openPicker()
{
    if (!isEnabled())
        return;
    // The program's one time dialog (text entry in 24 hours) on every width:
    // Qt has no dial to offer on narrow windows.
    QPointer<TimeFormField> self(this);
    // Starts at the current time, or at 07:00 when none is set. The field may be deleted while the
    // dialog is open, since the form replaces its time fields on a category change; the QPointer
    // then drops the late answer.
    pickClockTime(this, m_value.value_or(LocalTime(7, 0)), m_options.label, [self](LocalTime picked) {
        if (self)
            self->pick(picked);
    });
}

// Hands the result to the frame even when it is nullopt, so an earlier message does not stay
// behind once the value is fine.
std::optional<QString> TimeFormField::validate()
{
    const std::optional<QString> message = m_options.validator ? m_options.validator() : std::nullopt;
    m_frame->setError(message);
    return message;
}

// ---------------------------------------------------------------------------

ShiftTypeForm::ShiftTypeForm(ProviderScope &scope, ShiftTypeFormInputs inputs, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_inputs(std::move(inputs))
{
    setObjectName(m_inputs.shiftType ? u"shift-type-form-%1"_s.arg(m_inputs.shiftType->id) : u"new-shift-type-form"_s);
    const std::optional<ShiftTypeDto> &type = m_inputs.shiftType;
    m_category = type ? type->category : ShiftCategory::Day;
    // The wire text is kept beside the enum so that a category this program does not know can be
    // shown and sent back as it was received.
    m_categoryWire = type ? type->categoryWire : std::nullopt;
    m_startTime = type ? type->startTime : std::nullopt;
    m_endTime = type ? type->endTime : std::nullopt;
    // Stored colours are put in capitals like those chosen in the palette; the default is taken as
    // the theme gives it, which is why changeCategory() compares without regard to case.
    m_color = type ? type->color.toUpper() : defaultShiftColor(m_category);
    m_absenceKind = type ? type->absenceKind : std::nullopt;
    m_accountTypeId = type ? type->accountTypeId : std::nullopt;
    m_creditMode = type ? type->creditMode : CreditMode::None;
    m_qualification = type ? type->requiredQualification : std::nullopt;
    m_qualificationWire = type ? type->requiredQualificationWire : std::nullopt;

    // The order of the build steps matters: the heading reads m_color, the switches must exist
    // before the time and display groups place them, and m_action, made in bindFields(), needs the
    // buttons, the error line and the frames from the groups.
    buildActions();
    QWidget *heading = buildHeading();
    buildNotices();
    buildIdentityFields();
    buildSwitches();

    QWidget *times = buildTimesGroup();
    QWidget *absence = buildAbsenceGroup();
    QWidget *display = buildDisplayGroup();

    bindFields();
    // Comes after bindFields() because it registers the time fields with m_action as well as with
    // m_validation, and after buildTimesGroup() because it inserts its row there.
    rebuildTimeInputs();
    addChecks();

    auto *pane = new FormPane({heading, m_warnings, m_scopeNotice, m_errorLine, m_codeFrame, m_nameFrame,
                               m_categoryFrame, times, absence, display},
                              {m_deactivate, m_saveButton}, 640, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pane);

    watchProvider(this, m_scope, accountTypesProvider(m_inputs.organizationId),
                  [this](const AsyncValue<QList<AccountTypeDto>> &value) {
                      // Without a value, while loading or after an error, the present list stays
                      // as it is, so a stored account keeps its entry.
                      if (!value.hasValue())
                          return;
                      m_accountTypes = value.value();
                      m_accountTypesLoaded = true;
                      rebuildAccountChoice();
                  });
    // Only now do the choices, the visibility of the groups and the heading take on the state
    // gathered above; the build steps leave most of that open.
    refreshInputs();
    // The parameter is taken by value, so this passes a copy that is then moved back into
    // m_inputs. It runs the same path as a later update and sets title, notices and button labels.
    setInputs(m_inputs);
}

// The form's error line and its two buttons, "Anlegen"/"Speichern" and "Deaktivieren".
void ShiftTypeForm::buildActions()
{
    m_validation = new ValidateOnSubmit(this);
    m_errorLine = new ErrorLine(ErrorLine::Look::Form, this);
    m_saveButton = new BusyButton(isNew() ? u"Anlegen"_s : u"Speichern"_s, std::nullopt, this);
    m_saveButton->setObjectName(u"save-shift-type"_s);
    m_saveButton->setAction([this] { save(); });
    m_deactivate = new QPushButton(u"Deaktivieren"_s, this);
    m_deactivate->setObjectName(u"deactivate-shift-type"_s);
    setThemeVariant(m_deactivate, ThemeVariant::TextButton);
    setButtonTone(m_deactivate, ButtonTone::ErrorText);
    connect(m_deactivate, &QPushButton::clicked, this, &ShiftTypeForm::deactivate);

}

// The catalogue's warnings and what a change of a stored type applies to.
void ShiftTypeForm::buildNotices()
{
    m_warnings = new NoticeBox(QString(), NoticeTone::Warning, u"QZW-Dienstkatalog (R21) – nur Hinweis"_s, std::nullopt, this);
    m_warnings->setObjectName(u"catalog-warnings"_s);
    m_scopeNotice = new NoticeBox(
        u"Geänderte Zeiten und Pausen gelten für Pläne in Schreibphase und Prüfung. Freigegebene und abgeschlossene "
        "Pläne behalten die bisherigen Werte. Kategorie, Abwesenheitsart, Anrechnung und Konto lassen sich nicht mehr "
        "ändern, sobald die Dienstart in einem freigegebenen Plan steht – dann eine neue Dienstart anlegen."_s,
        NoticeTone::Info, {}, std::nullopt, this);
    m_scopeNotice->setObjectName(u"shift-type-change-scope"_s);
}

// The code (typed in capitals), the name and the category.
void ShiftTypeForm::buildIdentityFields()
{
    const std::optional<ShiftTypeDto> &type = m_inputs.shiftType;
    m_code = new QLineEdit(type ? type->code : QString(), this);
    m_code->setObjectName(u"shift-type-code"_s);
    m_code->setMaxLength(kCodeMaxLength);
    m_codeFrame = new FieldFrame(u"Kürzel"_s, m_code, {}, nullptr, this);
    // The chip shows the code while it is typed. The heading's widgets have to exist by then, so
    // buildHeading() runs before this.
    typeInCapitals(m_code, [this] { refreshHeading(); });
    m_name = new QLineEdit(type ? type->name : QString(), this);
    m_name->setObjectName(u"shift-type-name"_s);
    m_name->setMaxLength(kNameMaxLength);
    m_nameFrame = new FieldFrame(u"Bezeichnung"_s, m_name, {}, nullptr, this);
    m_categoryChoice = choice(u"shift-type-category"_s, this);
    m_categoryFrame = new FieldFrame(u"Kategorie"_s, m_categoryChoice, {}, nullptr, this);
    rebuildCategoryChoice();
    // activated() fires for a user's choice only, not for setCurrentIndex(). Rebuilding and
    // reselecting the list in code therefore does not come back here.
    connect(m_categoryChoice, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        const auto chosen = ShiftCategory(m_categoryChoice->itemData(index).toInt());
        // activated() also fires when the current entry is picked again. Without this test that
        // would rebuild the time fields and reset a new form's switches for no change.
        if (chosen != m_category)
            changeCategory(chosen);
    });
}

// The four switches; a training's defaults differ.
void ShiftTypeForm::buildSwitches()
{
    const std::optional<ShiftTypeDto> &type = m_inputs.shiftType;
    const bool training = m_category == ShiftCategory::Training;
    // A new form starts as a day shift, so it opens with the break on and free times and note off;
    // changeCategory() applies the training defaults later. The blank subtitles are placeholders
    // until refreshGroups() writes the text that fits the switch.
    m_breakEntry = new SwitchRow(u"Pausendauer angeben"_s, u" "_s, type ? type->breakEntry : !training, this);
    m_breakEntry->setObjectName(u"shift-type-break-entry"_s);
    m_freeTimes = new SwitchRow(u"Uhrzeit frei eingeben"_s, u" "_s, type ? type->freeTimes : training, this);
    m_freeTimes->setObjectName(u"shift-type-free-times"_s);
    m_noteEntry = new SwitchRow(u"Notiz beim Eintragen"_s, u"Beim Eintragen gibt es ein Notizfeld, z. B. für Thema oder Ort."_s,
                                type ? type->noteEntry : training, this);
    m_noteEntry->setObjectName(u"shift-type-note-entry"_s);
    m_active = new SwitchRow(u"Aktiv"_s, u"Inaktive Dienstarten können nicht mehr eingetragen werden."_s,
                             type ? type->active : true, this);
    m_active->setObjectName(u"shift-type-active"_s);
}

// The server's field errors by key.
void ShiftTypeForm::bindFields()
{
    // The keys bound below are the names under which field errors arrive. The two time fields are
    // missing here because they are recreated on a category change; rebuildTimeInputs() binds
    // them.
    m_action = new GuardedAction(this, m_saveButton, m_errorLine,
                                 {m_deactivate, m_breakEntry, m_freeTimes, m_noteEntry});
    m_action->bindField(u"code"_s, m_codeFrame);
    m_action->bindField(u"name"_s, m_nameFrame);
    m_action->bindField(u"category"_s, m_categoryFrame);
    m_action->bindField(u"breakMinutes"_s, m_break->frame());
    m_action->bindField(u"accountTypeId"_s, m_accountFrame);
    m_action->bindField(u"color"_s, m_colorFrame);
}

// The checks before a save.
void ShiftTypeForm::addChecks()
{
    // Reads m_inputs when the check runs, not when it is registered, so a list refreshed through
    // setInputs() counts at once for the duplicate test.
    m_validation->addField(m_codeFrame, [this] {
        return validateShiftCode(m_code->text(), shiftCodesInUse(m_inputs.allTypes,
                                                                 m_inputs.shiftType ? std::optional(m_inputs.shiftType->id)
                                                                                    : std::nullopt));
    });
    m_validation->addField(m_nameFrame, [this]() -> std::optional<QString> {
        if (m_name->text().trimmed().isEmpty())
            return u"Bitte eine Bezeichnung eingeben."_s;
        return std::nullopt;
    });
    m_validation->addField(m_break->frame(), [this] { return breakMessage(); });
    m_validation->addField(m_sort->frame(), [this] { return validateIntegerInput(m_sort->text(), kSortMax); });
}

QWidget *ShiftTypeForm::buildHeading()
{
    const DesignTokens &t = DesignTokens::of(this);
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceM);
    // Only a placeholder; refreshHeading() puts in the real code and colour once the fields exist.
    m_chip = ShiftChip::hex(u"?"_s, m_color, ShiftChipSize::Large, {.minWidth = 36}, box);
    m_chip->setObjectName(u"shift-type-chip"_s);
    row->addWidget(m_chip, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(DesignTokens::kSpaceXxs);
    m_title = new QLabel(box);
    m_title->setObjectName(u"shift-type-title"_s);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(t.textStyle(TextRole::TitleMedium).withWeight(600).font(m_title->font()));
    texts->addWidget(m_title);
    m_duration = new QLabel(box);
    m_duration->setObjectName(u"shift-type-duration"_s);
    m_duration->setTextFormat(Qt::PlainText);
    m_duration->setWordWrap(true);
    m_duration->setFont(t.numeric(t.textStyle(TextRole::BodySmall)).font(m_duration->font()));
    setTextColor(m_duration, t.textSecondary());
    texts->addWidget(m_duration);
    row->addLayout(texts, 1);
    return box;
}

QWidget *ShiftTypeForm::buildTimesGroup()
{
    m_timesGroup = new QWidget(this);
    auto *column = new QVBoxLayout(m_timesGroup);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    // The validator and the registered check both use breakMessage(), so typing and saving judge
    // the break alike. onChanged updates the working time in the heading.
    m_break = new IntegerFormField({.label = u"Pause"_s,
                                    .minimum = 0,
                                    .maximum = kBreakMax,
                                    .suffix = u"min"_s,
                                    .validator = [this](const QString &) { return breakMessage(); },
                                    .onChanged = [this](const QString &) { refreshHeading(); }},
                                   m_timesGroup);
    m_break->lineEdit()->setObjectName(u"shift-type-break"_s);
    // A new type is offered a 30 minute break. The text can trigger onChanged and through it
    // countedBreak(), so m_breakEntry must already exist here.
    m_break->setText(m_inputs.shiftType ? QString::number(m_inputs.shiftType->breakMinutes) : u"30"_s);
    column->addWidget(m_break);
    column->addWidget(m_breakEntry);
    column->addWidget(m_freeTimes);
    // The break switch changes the working time, hence the heading; the free times switch changes
    // only its own subtitle.
    connect(m_breakEntry, &SwitchRow::toggled, this, [this] {
        refreshGroups();
        refreshHeading();
    });
    connect(m_freeTimes, &SwitchRow::toggled, this, [this] { refreshGroups(); });
    return m_timesGroup;
}

QWidget *ShiftTypeForm::buildAbsenceGroup()
{
    m_absenceKindChoice = choice(u"shift-type-absence-kind"_s, this);
    for (const auto &member : wireMembers<AbsenceKind>())
        m_absenceKindChoice->addItem(toQString(member.label), int(member.value));
    connect(m_absenceKindChoice, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_absenceKind = AbsenceKind(m_absenceKindChoice->itemData(index).toInt());
    });
    m_accountChoice = choice(u"shift-type-account"_s, this);
    m_accountFrame = new FieldFrame(u"Abbuchung vom Konto"_s, m_accountChoice, {}, nullptr, this);
    connect(m_accountChoice, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        // Copied out before rebuildAccountChoice() clears the list. An invalid QVariant stands for
        // the "Kein Konto" entry and becomes nullopt.
        const QVariant data = m_accountChoice->itemData(index);
        m_accountTypeId = data.isValid() ? std::optional<qint64>(data.toLongLong()) : std::nullopt;
        // The rebuild drops an inactive account from the list as soon as another one is chosen,
        // because it is kept only while selected.
        rebuildAccountChoice();
    });
    m_creditChoice = choice(u"shift-type-credit-mode"_s, this);
    for (const auto &member : wireMembers<CreditMode>())
        m_creditChoice->addItem(toQString(member.label), int(member.value));
    connect(m_creditChoice, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            m_creditMode = CreditMode(m_creditChoice->itemData(index).toInt());
    });
    // The account types have not arrived yet, so a stored account with id 7 reads "Kontoart #7"
    // until the provider delivers the names.
    rebuildAccountChoice();
    m_absenceGroup = section({new FormGroupTitle(u"Abwesenheit"_s,
                                                 u"Bei Monatsabschluss wird die Abwesenheit vom verknüpften Konto abgebucht."_s),
                              new FieldFrame(u"Art der Abwesenheit"_s, m_absenceKindChoice, {}, nullptr, this),
                              m_accountFrame,
                              new FieldFrame(u"Anrechnung auf das Monatssoll"_s, m_creditChoice,
                                             u"Tagessoll: nur Mo–Fr ohne Feiertag (vorab geplanter Urlaub, R77)."_s,
                                             nullptr, this)},
                             this);
    return m_absenceGroup;
}

QWidget *ShiftTypeForm::buildDisplayGroup()
{
    m_picker = new ColorPalettePicker(m_color, {}, this);
    m_colorFrame = new FieldFrame(u"Farbe"_s, m_picker, {}, nullptr, this);
    connect(m_picker, &ColorPalettePicker::colorChosen, this, [this](const QString &color) {
        // Put in capitals so that the colour sent does not depend on how the palette writes it.
        m_color = color.toUpper();
        refreshHeading();
    });
    m_qualificationChoice = choice(u"shift-type-qualification"_s, this);
    m_qualificationChoice->addItem(u"Keine Vorgabe"_s, QVariant());
    for (const auto &member : wireMembers<Qualification>()) {
        if (member.value != Qualification::Unknown)
            m_qualificationChoice->addItem(toQString(member.label) + u" – "_s + toQString(member.longLabel),
                                           int(member.value));
    }
    // The unknown entry is offered only when the stored type has such a value. It keeps the
    // selection truthful, as selectData() would otherwise fall back to "Keine Vorgabe".
    if (m_qualification == Qualification::Unknown)
        m_qualificationChoice->addItem(unknownWireLabel(m_qualificationWire), int(Qualification::Unknown));
    selectData(m_qualificationChoice, m_qualification ? QVariant(int(*m_qualification)) : QVariant());
    connect(m_qualificationChoice, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        const QVariant data = m_qualificationChoice->itemData(index);
        const std::optional<Qualification> chosen = data.isValid() ? std::optional(Qualification(data.toInt())) : std::nullopt;
        // The wire text belongs to the unknown value alone, so it goes once a known qualification
        // or none is picked.
        if (chosen != Qualification::Unknown)
            m_qualificationWire.reset();
        m_qualification = chosen;
    });
    m_sort = new IntegerFormField({.label = u"Reihenfolge"_s, .maximum = kSortMax, .hint = u"Position in Auswahllisten"_s},
                                  this);
    m_sort->lineEdit()->setObjectName(u"shift-type-sort"_s);
    // A new type gets the next position handed in by the caller, an existing one keeps its own.
    m_sort->setText(QString::number(m_inputs.shiftType ? m_inputs.shiftType->sortOrder : m_inputs.nextSortOrder));
    return section({new FormGroupTitle(u"Darstellung und Vorgaben"_s), m_colorFrame,
                    new FieldFrame(u"Erforderliche Qualifikation"_s, m_qualificationChoice, {}, nullptr, this), m_sort,
                    m_noteEntry, m_active},
                   this);
}

// Unknown is listed only while it is the current category. As changeCategory() rebuilds the list,
// the entry disappears once the user moves to a known category.
void ShiftTypeForm::rebuildCategoryChoice()
{
    m_categoryChoice->clear();
    for (const auto &member : wireMembers<ShiftCategory>()) {
        if (member.value != ShiftCategory::Unknown)
            m_categoryChoice->addItem(toQString(member.label), int(member.value));
    }
    if (m_category == ShiftCategory::Unknown)
        m_categoryChoice->addItem(unknownWireLabel(m_categoryWire), int(ShiftCategory::Unknown));
    selectData(m_categoryChoice, int(m_category));
}

// Offers the active accounts plus the one already chosen, even if inactive, so that opening and
// saving a type does not silently change its account. Runs at build time, when the account types
// arrive and after each choice.
void ShiftTypeForm::rebuildAccountChoice()
{
    m_accountChoice->clear();
    m_accountChoice->addItem(u"Kein Konto (z. B. Krankenstand)"_s, QVariant());
    bool listed = false;
    for (const AccountTypeDto &account : std::as_const(m_accountTypes)) {
        const bool chosen = m_accountTypeId && account.id == *m_accountTypeId;
        if (!account.active && !chosen)
            continue;
        listed = listed || chosen;
        m_accountChoice->addItem(u"%1 (%2)"_s.arg(account.name, account.code), account.id);
    }
    // The chosen id is not among the loaded accounts, or they are not loaded yet. An entry with
    // the bare id keeps the selection; without it the list would show "Kein Konto" while
    // m_accountTypeId still holds a value.
    if (m_accountTypeId && !listed)
        m_accountChoice->addItem(u"Kontoart #%1"_s.arg(*m_accountTypeId), *m_accountTypeId);
    selectData(m_accountChoice, m_accountTypeId ? QVariant(*m_accountTypeId) : QVariant());
}

// Replaces title and both time fields, because hint text, object names and the clear button depend
// on the category. Do not call it from a time field's own callback: it deletes that field at once,
// and pick() still uses its frame after onChanged.
void ShiftTypeForm::rebuildTimeInputs()
{
    auto *column = static_cast<QVBoxLayout *>(m_timesGroup->layout());
    if (m_timeRow)
        delete m_timeRow;
    m_timeRow = new QWidget(m_timesGroup);
    auto *layout = new QVBoxLayout(m_timeRow);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DesignTokens::kSpaceM);
    layout->addWidget(new FormGroupTitle(u"Zeiten"_s,
                                         m_category == ShiftCategory::Absence
                                             ? u"Optional: Zeiten nur angeben, wenn die Abwesenheit eine feste Dauer hat."_s
                                             : u"Endet der Dienst vor dem Beginn, liegt das Ende am Folgetag."_s,
                                         m_timeRow));
    auto *pair = new QHBoxLayout;
    pair->setSpacing(DesignTokens::kSpaceM);
    const QString key = shiftCategoryKey(m_category);
    // Where times are required a field offers no clear button, so a set time can be changed but
    // not emptied.
    const bool clearable = !timesRequired();
    const auto timeField = [&](bool isStart) {
        // Refers to the member itself, so the onChanged lambda may capture it by reference and
        // still write to m_startTime or m_endTime long after timeField() has returned.
        std::optional<LocalTime> &value = isStart ? m_startTime : m_endTime;
        return new TimeFormField({.label = isStart ? u"Beginn"_s : u"Ende"_s,
                                  .key = (isStart ? u"shift-type-start-"_s : u"shift-type-end-"_s) + key,
                                  .allowClear = clearable,
                                  .initial = value,
                                  .onChanged = [this, &value](std::optional<LocalTime> time) {
                                      // Store first: both the heading and the checks read the
                                      // member, not the field.
                                      value = time;
                                      refreshHeading();
                                      revalidate();
                                  },
                                  .validator = [this, isStart] { return timeMessage(isStart); }},
                                 m_timeRow);
    };
    m_start = timeField(true);
    m_end = timeField(false);
    pair->addWidget(m_start, 1);
    pair->addWidget(m_end, 1);
    layout->addLayout(pair);
    // Index 0 keeps the row above the break and the switches, which were placed in the column
    // earlier.
    column->insertWidget(0, m_timeRow);
    // The frames are new after each rebuild, so the checks and the server's error keys have to be
    // attached to them again.
    m_validation->addField(m_start->frame(), [this] { return timeMessage(true); });
    m_validation->addField(m_end->frame(), [this] { return timeMessage(false); });
    m_action->bindField(u"startTime"_s, m_start->frame());
    m_action->bindField(u"endTime"_s, m_end->frame());
}

// Absence and Free can do without times; the other categories, Unknown included, need both. It
// decides the message in timeMessage() and whether a time can be cleared.
bool ShiftTypeForm::timesRequired() const
{
    return m_category != ShiftCategory::Absence && m_category != ShiftCategory::Free;
}

// The break as it counts for the working time: 0 with the switch off or with text that is no
// number, so "abc" gives 0 and "45" gives 45. It does not check the range; breakMessage() does.
qint64 ShiftTypeForm::countedBreak() const
{
    if (!m_breakEntry->isChecked())
        return 0;
    bool ok = false;
    const qint64 minutes = m_break->text().trimmed().toLongLong(&ok);
    return ok ? minutes : 0;
}

// For required times each field reports only its own gap, so a missing end leaves the start
// unmarked. For optional times the message appears at both fields, since either one can settle it.
std::optional<QString> ShiftTypeForm::timeMessage(bool isStart) const
{
    if (!timesAllowed())
        return std::nullopt;
    const std::optional<LocalTime> &own = isStart ? m_startTime : m_endTime;
    if (timesRequired()) {
        if (!own)
            return isStart ? u"Beginn fehlt."_s : u"Ende fehlt."_s;
        return std::nullopt;
    }
    // Both set or both empty is fine, one alone is not: 08:00 without an end is refused.
    if (m_startTime.has_value() != m_endTime.has_value())
        return u"Beginn und Ende nur gemeinsam."_s;
    return std::nullopt;
}

// Skips a break that would not be sent, so a hidden field cannot block the save. The number itself
// is checked first, which lets the comparison with the shift rely on a readable value.
std::optional<QString> ShiftTypeForm::breakMessage() const
{
    if (!timesAllowed() || !m_breakEntry->isChecked())
        return std::nullopt;
    if (auto integer = validateIntegerInput(m_break->text(), kBreakMax, 0))
        return integer;
    // Equal is refused too: 07:00 to 15:00 is 480 minutes, so 479 passes and 480 does not. With a
    // time missing there is nothing to compare against.
    if (m_startTime && m_endTime && countedBreak() >= shiftDurationMinutes(*m_startTime, *m_endTime))
        return u"Die Pause muss kürzer als der Dienst sein."_s;
    return std::nullopt;
}

void ShiftTypeForm::revalidate()
{
    // A time changes the checks of the other time and of the break too.
    if (m_validation->validatesOnChange())
        Q_UNUSED(m_validation->validateForm());
}

// Derives chip and duration line from the present input, saved or not. The title is left alone,
// since it shows the stored name and is set in setInputs().
void ShiftTypeForm::refreshHeading()
{
    const QString code = m_code->text().trimmed().toUpper();
    m_chip->setData(ShiftChipData::hex(code.isEmpty() ? u"?"_s : code, m_color, ShiftChipSize::Large,
                                       {.free = m_category == ShiftCategory::Free, .minWidth = 36}));
    if (m_startTime && m_endTime) {
        const int duration = shiftDurationMinutes(*m_startTime, *m_endTime);
        // Example: 07:00 to 15:30 with a 30 minute break gives a duration of 510 minutes and 480
        // minutes of work. With the break switched off both figures are 510.
        m_duration->setText(QStringList{formatShiftTimes(m_startTime, m_endTime),
                                        u"Dauer "_s + formatMinutes(duration, {.withUnit = true}),
                                        u"Arbeit "_s + formatMinutes(duration - countedBreak(), {.withUnit = true})}
                                .join(u" · "_s));
        m_duration->show();
    } else {
        m_duration->clear();
        m_duration->hide();
    }
}

// Pushes the member state into the widgets, never the other way round. Call it after changing the
// state in code, as the constructor and changeCategory() do.
void ShiftTypeForm::refreshInputs()
{
    m_picker->setCurrentColor(m_color);
    // An unset kind is shown as Other without being stored; request() uses the same fallback, so
    // what is displayed is what is sent.
    selectData(m_absenceKindChoice, int(m_absenceKind.value_or(AbsenceKind::Other)));
    selectData(m_creditChoice, int(m_creditMode));
    refreshGroups();
    refreshHeading();
}

// Shows the parts that fit the category and the switches. Hidden fields keep their content, so
// switching the break off and on again brings back the old minutes; breakMessage() and request()
// leave hidden values out.
void ShiftTypeForm::refreshGroups()
{
    m_timesGroup->setVisible(timesAllowed());
    m_absenceGroup->setVisible(m_category == ShiftCategory::Absence);
    m_break->setVisible(m_breakEntry->isChecked());
    m_breakEntry->setSubtitle(m_breakEntry->isChecked() ? u"Beim Eintragen wird eine Pause angegeben."_s
                                                        : u"Ohne Pause – beim Eintragen gibt es kein Pausenfeld."_s);
    m_freeTimes->setSubtitle(m_freeTimes->isChecked()
                                 ? u"Beginn und Ende werden bei jedem Eintrag frei eingegeben."_s
                                 : u"Beim Eintragen gelten fest die Zeiten oben – eigene Uhrzeiten sind nicht möglich."_s);
}

// Takes over newer data from outside without touching what the user has entered: only title,
// notices, button labels and the checks follow. Category, times, colour and text fields keep their
// current values.
void ShiftTypeForm::setInputs(ShiftTypeFormInputs inputs)
{
    m_inputs = std::move(inputs);
    const std::optional<ShiftTypeDto> &type = m_inputs.shiftType;
    m_title->setText(type ? type->name : u"Neue Dienstart"_s);
    const bool warned = type && !type->catalogWarnings.isEmpty();
    if (warned) {
        QStringList lines;
        for (const QString &warning : type->catalogWarnings)
            lines << u"• "_s + warning;
        m_warnings->setMessage(lines.join(QLatin1Char('\n')));
    }
    m_warnings->setVisible(warned);
    m_scopeNotice->setVisible(type.has_value());
    m_deactivate->setVisible(type && type->active);
    m_saveButton->setText(type ? u"Speichern"_s : u"Anlegen"_s);
    // The list of types may have changed, and with it the answer to whether the typed code is
    // already taken.
    if (m_validation->validatesOnChange())
        Q_UNUSED(m_validation->validateForm());
}

// Moves the form to another category. The state is settled first, then the category list and the
// time fields are rebuilt, then the widgets are refreshed, and last the checks run on the new
// fields.
void ShiftTypeForm::changeCategory(ShiftCategory category)
{
    // Has to be read before m_category changes, as it is the default of the category being left.
    const QString previousDefault = defaultShiftColor(m_category);
    m_category = category;
    if (category != ShiftCategory::Unknown)
        m_categoryWire.reset();
    // Defaults follow the category only for a new type; a stored type keeps its colour and
    // switches. A colour equal to the old default counts as untouched: going from Day to Night
    // swaps it, while a colour picked by hand stays.
    if (isNew()) {
        if (m_color.compare(previousDefault, Qt::CaseInsensitive) == 0)
            m_color = defaultShiftColor(category);
        const bool training = category == ShiftCategory::Training;
        m_breakEntry->setChecked(!training);
        m_noteEntry->setChecked(training);
        m_freeTimes->setChecked(training);
    }
    // The times are dropped for good, so going from Free back to Day starts with empty fields.
    if (category == ShiftCategory::Free) {
        m_startTime.reset();
        m_endTime.reset();
    }
    // Fills in only what is unset, for stored types as well. The absence values are not cleared on
    // leaving the category; request() leaves them out, and returning to Absence finds them again.
    if (category == ShiftCategory::Absence) {
        if (!m_absenceKind)
            m_absenceKind = AbsenceKind::Vacation;
        if (m_creditMode == CreditMode::None)
            m_creditMode = CreditMode::DailyTarget;
    }
    rebuildCategoryChoice();
    rebuildTimeInputs();
    refreshInputs();
    revalidate();
}

// Builds the body from state and widgets and drops whatever does not belong to the category, so
// leftovers from an earlier choice are not sent. It does not check the input; save() calls it only
// after the form has validated.
ShiftTypeUpsert ShiftTypeForm::request() const
{
    ShiftTypeUpsert body;
    body.code = m_code->text().trimmed().toUpper();
    body.name = m_name->text().trimmed();
    body.category = m_category;
    body.categoryWire = m_category == ShiftCategory::Unknown ? m_categoryWire : std::nullopt;
    // Times go out as a pair or not at all.
    const bool sendTimes = timesAllowed() && m_startTime && m_endTime;
    if (sendTimes) {
        body.startTime = m_startTime;
        body.endTime = m_endTime;
    }
    // A break without times makes no sense, so an absence with no times sends 0 even if the field
    // still says 30. The switch being off has the same effect.
    body.breakMinutes = sendTimes && m_breakEntry->isChecked() ? m_break->text().trimmed().toLongLong() : 0;
    body.color = m_color;
    const bool absence = m_category == ShiftCategory::Absence;
    body.absenceKind = absence ? std::optional(m_absenceKind.value_or(AbsenceKind::Other)) : std::nullopt;
    body.accountTypeId = absence ? m_accountTypeId : std::nullopt;
    body.creditMode = absence ? m_creditMode : CreditMode::None;
    body.requiredQualification = m_qualification;
    body.requiredQualificationWire = m_qualification == Qualification::Unknown ? m_qualificationWire : std::nullopt;
    body.sortOrder = m_sort->text().trimmed().toLongLong();
    body.active = m_active->isChecked();
    body.breakEntry = m_breakEntry->isChecked();
    body.noteEntry = m_noteEntry->isChecked();
    // Free has no times to enter, so the flag is sent as false there even if the switch is still
    // on from another category.
    body.freeTimes = m_category != ShiftCategory::Free && m_freeTimes->isChecked();
    return body;
}

void ShiftTypeForm::save()
{
    // While an action runs a second click does nothing, not even a validation. A failed check ends
    // here with the messages already at the fields.
    if (m_action->isBusy() || !m_validation->validateForm())
        return;
    const ShiftTypeUpsert body = request();
    const auto commands = m_scope.read(adminCommandsProvider);
    const qint64 stationId = m_inputs.stationId;
    // No id means the command creates a type, an id means it changes that one.
    const std::optional<qint64> id = m_inputs.shiftType ? std::optional(m_inputs.shiftType->id) : std::nullopt;
    // Carries the result from the task to the success callback, which are separate closures.
    // Shared ownership keeps it alive even if the form is gone by then.
    auto saved = std::make_shared<ShiftTypeDto>();
    QPointer<ShiftTypeForm> self(this);
    // The task works on copies taken before it starts, so edits made while it runs do not reach
    // the request. The callback checks self first, because the form may be deleted before the
    // server answers.
    m_action->run(
        [commands, stationId, id, body, saved]() -> QCoro::Task<void> {
            *saved = co_await commands->saveShiftType(stationId, id, body);
        },
        [self, saved] {
            if (!self)
                return;
            showInfoSnackBar(self, saveMessage(*saved));
            if (self->m_onSaved)
                self->m_onSaved(*saved);
        });
}

// Asks first and then runs the command through m_action, so busy state and error line work as they
// do for save(). A type that is not stored yet has nothing to deactivate.
void ShiftTypeForm::deactivate()
{
    if (m_action->isBusy() || isNew())
        return;
    // A copy, so code and id stay those the user was asked about, even if setInputs() brings other
    // data while the dialog is open.
    const ShiftTypeDto type = *m_inputs.shiftType;
    QPointer<ShiftTypeForm> self(this);
    runReported(this, [self, type]() -> QCoro::Task<void> {
        const bool confirmed = co_await awaitConfirmDialog(
            self, u"Dienstart %1 deaktivieren?"_s.arg(type.code),
            u"Sie kann danach nicht mehr eingetragen werden. Bestehende Einträge in Plänen bleiben erhalten; du kannst "
            "sie jederzeit wieder aktivieren."_s,
            u"Deaktivieren"_s, {.destructive = true});
        // The form can vanish while the dialog waits, so self has to be tested again before the
        // lines below read its scope and inputs.
        if (!confirmed || !self)
            co_return;
        const auto commands = self->m_scope.read(adminCommandsProvider);
        const qint64 stationId = self->m_inputs.stationId;
        self->m_action->run(
            [commands, stationId, id = type.id]() -> QCoro::Task<void> {
                co_await commands->deactivateShiftType(stationId, id);
            },
            [self, code = type.code] {
                if (!self)
                    return;
                showInfoSnackBar(self, u"Dienstart %1 deaktiviert."_s.arg(code));
                if (self->m_onDeactivated)
                    self->m_onDeactivated();
            });
    });
}
