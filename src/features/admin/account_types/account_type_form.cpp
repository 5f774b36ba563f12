/*
 * Lets an administrator create, edit and deactivate an account type. The constructor fills the
 * inputs once from the stored type or from blank defaults, bindChecks ties them to server error
 * keys and local checks, and setInputs later swaps the surrounding data without touching what was
 * typed. On saving, the checks run first, upsert turns the inputs into a request body, and one
 * GuardedAction shared with deactivation sends it. The build steps depend on each other: the
 * buttons and validation come first, and setInputs runs last because it writes to widgets the
 * earlier steps create.
 */
#include "features/admin/account_types/account_type_form.h"

#include "features/accounts/widgets/account_tiles.h"
#include "features/admin/accrual_rules/account_type_rules_block.h"
#include "features/admin/admin_commands.h"
#include "features/admin/widgets/code_field.h"
#include "features/admin/widgets/color_palette_picker.h"

#include "core/format/formatters.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/dialogs.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_fields.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/form_pane.h"
#include "core/widgets/icons.h"
#include "core/widgets/limited_text_edit.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Limits the input and feeds its counter. The pattern message in validateAccountTypeCode spells
// out 30 as text, so a change here needs one there too.
constexpr int kAccountCodeMaxLength = 30;
constexpr int kAccountNameMaxLength = 100;
constexpr int kAccountDescriptionMaxLength = 500;
// Upper bound in months; the field's lower bound is 1, so "no expiry" is expressed by leaving it
// blank, not by 0.
constexpr qint64 kAccountExpiryMax = 120;
constexpr qint64 kAccountSortMax = 9999;
constexpr int kAccountCodeWidth = 170;
constexpr int kAccountExpiryWidth = 220;
constexpr int kAccountCapWidth = 260;
constexpr int kAccountDateWidth = 240;
constexpr int kAccountSortWidth = 200;
constexpr int kAccountHeadingIcon = 44;
constexpr int kAccountFormWidth = 640;

// The one normal form of a code. The check, the heading icon and the request body all go through
// it, so a code is judged exactly as it is sent: " urlaub " becomes "URLAUB".
QString sentCode(const QString &text)
{
    return upperLetters(text.trimmed());
}

// Text of nothing but spaces counts as no value, so an optional field is left unset in the request
// instead of being sent as an empty string.
std::optional<QString> trimmedOrNone(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// Hands the widget back so that the call can sit inside addWidget().
QWidget *fixedWidth(QWidget *widget, int width)
{
    widget->setFixedWidth(width);
    return widget;
}

} // namespace

// Returns the message to show, or nullopt when the code may be used. The tests run from cheap to
// specific: blank, then shape, then duplicate, so only the first problem is reported.
std::optional<QString> validateAccountTypeCode(const QString &text, const QList<AccountTypeDto> &allTypes,
                                               std::optional<qint64> editedId)
{
    const QString code = sentCode(text);
    if (code.isEmpty())
        return u"Bitte einen Code eingeben."_s;
    // Static, so the expression is compiled on the first call only and not on each validation.
    static const QRegularExpression kPattern(QString::fromUtf16(kAccountTypeCodePattern));
    if (!kPattern.match(code).hasMatch())
        return u"Code: 1–30 Zeichen A–Z, 0–9 oder _."_s;
    for (const AccountTypeDto &other : allTypes) {
        // The edited type is in the list under its own code; without this skip, saving it
        // unchanged would be refused as a duplicate. For a new type editedId is empty and every
        // entry is compared.
        if (editedId && other.id == *editedId)
            continue;
        // Both sides are in capitals, so a stored "Urlaub" blocks a typed "urlaub". Whether the
        // other type is active plays no part: a deactivated one still occupies its code.
        if (upperLetters(other.code) == code)
            return u"Eine Kontoart mit dem Code „%1“ gibt es bereits."_s.arg(code);
    }
    return std::nullopt;
}

// One past the highest place in use: 3, 10 and 7 give 11. Gaps are not filled, and an empty list
// gives 1 because the search starts at 0.
qint64 nextAccountTypeSortOrder(const QList<AccountTypeDto> &types)
{
    qint64 largest = 0;
    for (const AccountTypeDto &type : types)
        largest = std::max(largest, type.sortOrder);
    return largest + 1;
}

// ---------------------------------------------------------------------------

AccountTypeForm::AccountTypeForm(ProviderScope &scope, AccountTypeFormInputs inputs, QWidget *parent)
    : QWidget(parent), m_scope(&scope), m_inputs(std::move(inputs))
{
    const std::optional<AccountTypeDto> &type = m_inputs.accountType;
    setObjectName(type ? u"account-type-form-%1"_s.arg(type->id) : u"new-account-type-form"_s);
    // A new type starts from the blank upsert, a stored one from its own.
    const AccountTypeUpsert start = type ? AccountTypeUpsert::fromAccountType(*type) : AccountTypeUpsert{};
    // m_color, not the picker, is what the heading and upsert() read, and it is kept in upper case
    // here and on each choice.
    m_color = start.color.toUpper();
    // Must come before bindChecks(), which hands the save button, error line and deactivate button
    // to the guarded action and adds the fields to m_validation.
    buildActions();
    QWidget *heading = buildHeading();
    QWidget *names = buildNameRow(start);
    m_description = new LimitedTextEdit(kAccountDescriptionMaxLength, 1, 3, this);
    m_description->setObjectName(u"account-type-description"_s);
    m_description->setText(start.description.value_or(QString()));
    m_descriptionFrame = new FieldFrame(u"Beschreibung (optional)"_s, m_description, {}, nullptr, this);

    auto *rules = new AccountTypeRulesBlock(scope, m_inputs.organizationId, type, this);
    QWidget *limits = buildLimits(scope, start);
    m_payable = new SwitchRow(u"Auszahlbar"_s, u"Erlaubt Buchungen der Art „Auszahlung“."_s, start.payable, this);
    m_payable->setObjectName(u"account-type-payable"_s);
    m_allowNegative = new SwitchRow(u"Darf negativ werden"_s, u"z. B. Zeitausgleich im Vorgriff."_s,
                                    start.allowNegative, this);
    m_allowNegative->setObjectName(u"account-type-negative"_s);

    QWidget *colorFrame = buildLook(start);
    bindChecks();

    // m_sort and m_active are created inside buildLook() and m_errorLine inside buildActions(), so
    // this list may only be put together after both have run.
    auto *pane = new FormPane({heading, m_errorLine, names, m_descriptionFrame, rules,
                               new FormGroupTitle(u"Verfall und Grenzen"_s, {}, this), limits, m_payable,
                               m_allowNegative, new FormGroupTitle(u"Darstellung"_s, {}, this), colorFrame, m_sort,
                               m_active},
                              {m_deactivate, m_saveButton}, kAccountFormWidth, this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pane);
    // Sets the title, the buttons and the first heading icon, which are still unset at this point.
    // The argument is a copy, so moving it back into m_inputs is harmless.
    setInputs(m_inputs);
}

// The form's error line and its two buttons, "Anlegen"/"Speichern" and "Deaktivieren".
void AccountTypeForm::buildActions()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    m_validation = new ValidateOnSubmit(this);
    m_errorLine = new ErrorLine(ErrorLine::Look::Form, this);
    m_saveButton = new BusyButton(isNew() ? u"Anlegen"_s : u"Speichern"_s, std::nullopt, this);
    m_saveButton->setObjectName(u"save-account-type"_s);
    m_saveButton->setAction([this] { save(); });
    // Created for a new type as well; setInputs() shows it only for a stored type that is active.
    m_deactivate = new QPushButton(tintedIcon(Icon::Block, tokens.fieldErrorText()), u"Deaktivieren"_s, this);
    m_deactivate->setObjectName(u"deactivate-account-type"_s);
    setThemeVariant(m_deactivate, ThemeVariant::TextButton);
    setButtonTone(m_deactivate, ButtonTone::ErrorText);
    connect(m_deactivate, &QPushButton::clicked, this, &AccountTypeForm::deactivate);
}

// The code with its help and counter (typed in capitals), beside the name.
QWidget *AccountTypeForm::buildNameRow(const AccountTypeUpsert &start)
{
    m_code = new QLineEdit(start.code, this);
    m_code->setObjectName(u"account-type-code"_s);
    m_code->setMaxLength(kAccountCodeMaxLength);
    m_codeFrame = new FieldFrame(u"Code"_s, m_code, {}, nullptr, this);
    // The column is narrow: the code's messages may take a third line.
    ErrorLine *codeError = m_codeFrame->errorLine();
    // Room for three lines plus 2 px: with a line spacing of 16 the limit is 50.
    codeError->setMaximumHeight(3 * codeError->fontMetrics().lineSpacing() + 2);
    auto *codeCounter = new QLabel(this);
    codeCounter->setObjectName(u"account-type-code-counter"_s);
    codeCounter->setTextFormat(Qt::PlainText);
    codeCounter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setThemeVariant(codeCounter, ThemeVariant::FieldHelp);
    // Counts the raw text, as the input's maximum length does, including outer spaces that
    // sentCode() later drops: " URLAUB" shows 7/30 although six characters are sent.
    const auto countCode = [this, codeCounter] {
        const qsizetype length = m_code->text().size();
        codeCounter->setText(u"%1/%2"_s.arg(length).arg(kAccountCodeMaxLength));
        codeCounter->setAccessibleName(u"%1 von %2 Zeichen"_s.arg(length).arg(kAccountCodeMaxLength));
    };
    // The starting text was set before the connection below exists, so the first count has to be
    // made by hand.
    countCode();
    // The counter label is the connection's context, so the lambda that writes to it is
    // disconnected when the label is destroyed.
    connect(m_code, &QLineEdit::textChanged, codeCounter, countCode);
    typeInCapitals(m_code, [this] { refreshHeading(); });
    auto *codeBox = new QWidget(this);
    auto *codeColumn = new QVBoxLayout(codeBox);
    codeColumn->setContentsMargins(0, 0, 0, 0);
    codeColumn->setSpacing(0);
    codeColumn->addWidget(m_codeFrame);
    // The help text and the counter share the line under the input.
    auto *codeHelp = new QLabel(u"z. B. URLAUB"_s, this);
    codeHelp->setTextFormat(Qt::PlainText);
    setThemeVariant(codeHelp, ThemeVariant::FieldHelp);
    auto *codeLine = new QHBoxLayout;
    codeLine->setContentsMargins(0, 0, 0, 0);
    codeLine->addWidget(codeHelp, 1);
    codeLine->addWidget(codeCounter);
    codeColumn->addLayout(codeLine);
    codeBox->setFixedWidth(kAccountCodeWidth);

    m_name = new QLineEdit(start.name, this);
    m_name->setObjectName(u"account-type-name"_s);
    m_name->setMaxLength(kAccountNameMaxLength);
    m_nameFrame = new FieldFrame(u"Name"_s, m_name, {}, nullptr, this);
    auto *names = new QWidget(this);
    auto *namesRow = new QHBoxLayout(names);
    namesRow->setContentsMargins(0, 0, 0, 0);
    namesRow->setSpacing(DesignTokens::kSpaceM);
    // Both columns stay at the top, so an error message that makes one taller does not move the
    // other's input down.
    namesRow->addWidget(codeBox, 0, Qt::AlignTop);
    namesRow->addWidget(m_nameFrame, 1, Qt::AlignTop);
    return names;
}

// "Verfall nach", "Obergrenze" and "Gültig bis", flowing onto a second line where narrow.
QWidget *AccountTypeForm::buildLimits(ProviderScope &scope, const AccountTypeUpsert &start)
{
    // Blank passes because the field is not required, and upsert() then sends no expiry. A number
    // has to lie between 1 and 120.
    m_expiry = new IntegerFormField({.label = u"Verfall nach"_s,
                                     .required = false,
                                     .minimum = 1,
                                     .maximum = kAccountExpiryMax,
                                     .suffix = u"Monaten"_s,
                                     .hint = u"Leer = kein Verfall (FIFO, R98)"_s},
                                    this);
    m_expiry->lineEdit()->setObjectName(u"account-type-expiry"_s);
    m_expiry->setText(start.expiryMonths ? QString::number(*start.expiryMonths) : QString());
    m_cap = new DurationFormField({.label = u"Obergrenze"_s,
                                   .hint = u"Leer = keine; darüber Warnung (R94)"_s,
                                   .required = false,
                                   .allowNegative = false},
                                  this);
    m_cap->lineEdit()->setObjectName(u"account-type-cap"_s);
    m_cap->setText(durationInputText(start.capMinutes));
    m_validUntil = new DateFormField(scope,
                                     {.label = u"Gültig bis"_s,
                                      .initial = start.validUntil,
                                      .key = u"account-type-valid-until"_s,
                                      .clearable = true,
                                      .helperText = u"Leer = unbegrenzt"_s},
                                     this);
    auto *limits = new QWidget(this);
    auto *limitsFlow = new FlowLayout(DesignTokens::kSpaceM, DesignTokens::kSpaceM, limits);
    limitsFlow->setContentsMargins(0, 0, 0, 0);
    // The three widths add up to 220 + 260 + 240 = 720 before gaps, more than the form width of
    // 640, so the date wraps to a second row at that width.
    limitsFlow->addWidget(fixedWidth(m_expiry, kAccountExpiryWidth));
    limitsFlow->addWidget(fixedWidth(m_cap, kAccountCapWidth));
    limitsFlow->addWidget(fixedWidth(m_validUntil, kAccountDateWidth));
    return limits;
}

// The colour, the place in lists and whether the type is active; returns the colour's field.
QWidget *AccountTypeForm::buildLook(const AccountTypeUpsert &start)
{
    const std::optional<AccountTypeDto> &type = m_inputs.accountType;
    m_picker = new ColorPalettePicker(m_color, {}, this);
    auto *colorFrame = new FieldFrame(u"Farbe"_s, m_picker, {}, nullptr, this);
    connect(m_picker, &ColorPalettePicker::colorChosen, this, [this](const QString &color) {
        m_color = color.toUpper();
        refreshHeading();
    });
    m_sort = new IntegerFormField({.label = u"Reihenfolge"_s, .maximum = kAccountSortMax, .hint = u"Position in Listen"_s},
                                  this);
    m_sort->lineEdit()->setObjectName(u"account-type-sort"_s);
    // A new type takes the proposed place from the inputs rather than the blank upsert's default;
    // a stored one keeps its own.
    m_sort->setText(QString::number(type ? start.sortOrder : m_inputs.nextSortOrder));
    fixedWidth(m_sort, kAccountSortWidth);
    m_active = new SwitchRow(u"Aktiv"_s, u"Auf deaktivierte Kontoarten kann nicht mehr gebucht werden."_s, start.active,
                             this);
    m_active->setObjectName(u"account-type-active"_s);
    return colorFrame;
}

// The server's field errors by key, and the checks before a save.
void AccountTypeForm::bindChecks()
{
    // Saving and deactivating both run through this one action, so its busy state covers either,
    // and each method checks it before starting.
    m_action = new GuardedAction(this, m_saveButton, m_errorLine, {m_deactivate});
    // The keys have to match the field names in the server's answer; they are what leads an error
    // to the right frame.
    m_action->bindField(u"code"_s, m_codeFrame);
    m_action->bindField(u"name"_s, m_nameFrame);
    m_action->bindField(u"description"_s, m_descriptionFrame);
    m_action->bindField(u"expiryMonths"_s, m_expiry->frame());
    m_action->bindField(u"capMinutes"_s, m_cap->frame());
    m_action->bindField(u"validUntil"_s, m_validUntil->frame());

    // Reads m_inputs at the time of the check, so a list or type replaced by setInputs() counts
    // from the next validation on.
    m_validation->addField(m_codeFrame, [this] {
        return validateAccountTypeCode(m_code->text(), m_inputs.allTypes,
                                       m_inputs.accountType ? std::optional(m_inputs.accountType->id) : std::nullopt);
    });
    m_validation->addField(m_nameFrame, [this]() -> std::optional<QString> {
        // Trimmed as in upsert(), so a name of spaces is refused here instead of being sent empty.
        if (m_name->text().trimmed().isEmpty())
            return u"Bitte einen Namen eingeben."_s;
        return std::nullopt;
    });
    m_validation->addField(m_expiry->frame(), [this] { return m_expiry->validate(); });
    m_validation->addField(m_cap->frame(), [this] { return m_cap->validate(); });
    m_validation->addField(m_sort->frame(), [this] { return m_sort->validate(); });
}

// Leaves the title without text and the icon slot empty; setInputs() and refreshHeading() fill
// them once the code input exists.
QWidget *AccountTypeForm::buildHeading()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceM);
    m_iconSlot = new QHBoxLayout;
    m_iconSlot->setContentsMargins(0, 0, 0, 0);
    row->addLayout(m_iconSlot);
    m_title = new QLabel(box);
    m_title->setObjectName(u"account-type-title"_s);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(tokens.textStyle(TextRole::TitleMedium).withWeight(700).font(m_title->font()));
    row->addWidget(m_title, 1);
    return box;
}

// Needs m_code and m_iconSlot. A fresh icon is built for each change and replaces the one in the
// slot; the preview type carries just a code and a colour.
void AccountTypeForm::refreshHeading()
{
    // The icon follows the typed code and the chosen colour.
    AccountTypeDto preview;
    preview.code = sentCode(m_code->text());
    preview.color = m_color;
    auto *icon = new AccountTypeIcon(preview, kAccountHeadingIcon, this);
    icon->setObjectName(u"account-type-heading-icon"_s);
    ContentSlot(m_iconSlot).replace(icon);
}

// Replaces the data around the form: title, buttons, and the list used for the duplicate check.
// The inputs keep what the user typed, so new data arriving mid-edit loses nothing. Once a stored
// type is passed, save() sends its id.
void AccountTypeForm::setInputs(AccountTypeFormInputs inputs)
{
    m_inputs = std::move(inputs);
    const std::optional<AccountTypeDto> &type = m_inputs.accountType;
    m_title->setText(type ? type->name : u"Neue Kontoart"_s);
    m_deactivate->setVisible(type && type->active);
    m_saveButton->setText(type ? u"Speichern"_s : u"Anlegen"_s);
    refreshHeading();
    // Fresh data can change a verdict, for instance when another type now holds the typed code. It
    // is checked again only if the form already validates on change, so an untouched form shows no
    // errors. The result is not needed, just the refreshed messages.
    if (m_validation->validatesOnChange())
        Q_UNUSED(m_validation->validateForm());
}

std::optional<QDate> AccountTypeForm::validUntil() const
{
    return m_validUntil->value();
}

// True while either a save or a deactivation is running.
bool AccountTypeForm::isBusy() const
{
    return m_action->isBusy();
}

// Expects validated inputs, as save() ensures. It reports no errors itself: an unreadable number
// would turn into 0 and an unreadable duration into "no cap".
AccountTypeUpsert AccountTypeForm::upsert() const
{
    AccountTypeUpsert body;
    body.code = sentCode(m_code->text());
    body.name = m_name->text().trimmed();
    body.description = trimmedOrNone(m_description->text());
    body.color = m_color;
    // The form offers no input for the night credit: it goes back as stored.
    if (m_inputs.accountType) {
        // Without this copy, saving any other change would replace the stored night credit with
        // the blank default. A new type keeps that default.
        body.nightCreditMinutes = m_inputs.accountType->nightCreditMinutes;
        body.nightCreditCondition = m_inputs.accountType->nightCreditCondition;
    }
    // "12" gives 12 months; blank gives no value, which means no expiry.
    const std::optional<QString> expiry = trimmedOrNone(m_expiry->text());
    body.expiryMonths = expiry ? std::optional<qint64>(expiry->toLongLong()) : std::nullopt;
    body.validUntil = m_validUntil->value();
    const std::optional<QString> cap = trimmedOrNone(m_cap->text());
    // The parser yields int minutes and the body holds qint64, hence the second step, which also
    // carries "no cap" through unchanged.
    const std::optional<int> capMinutes = cap ? parseDurationInput(cap) : std::nullopt;
    body.capMinutes = capMinutes ? std::optional<qint64>(*capMinutes) : std::nullopt;
    body.payable = m_payable->isChecked();
    body.allowNegative = m_allowNegative->isChecked();
    body.sortOrder = m_sort->text().trimmed().toLongLong();
    body.active = m_active->isChecked();
    // timeOffUsable and timeOffLabel stay unset: the form never sends them.
    return body;
}

void AccountTypeForm::save()
{
    // The order matters: while busy, the form is not validated again, and validateForm() is called
    // for its visible effect too, since it shows the messages that explain why nothing was sent.
    if (m_action->isBusy() || !m_validation->validateForm() || !m_scope)
        return;
    // A snapshot taken before the request starts, so typing while it runs does not alter what is
    // sent.
    const AccountTypeUpsert body = upsert();
    const auto commands = m_scope->read(adminCommandsProvider);
    const qint64 organizationId = m_inputs.organizationId;
    // No id means create, an id means update; the same command serves both.
    const std::optional<qint64> id = m_inputs.accountType ? std::optional(m_inputs.accountType->id) : std::nullopt;
    // Carries the server's answer from the task to the success callback, which takes no argument.
    // Shared ownership keeps it alive for both.
    auto saved = std::make_shared<AccountTypeDto>();
    // The form may be destroyed while the request runs; the pointer then turns null and the
    // callback does nothing. The task itself uses only captured values, not the form.
    QPointer<AccountTypeForm> self(this);
    m_action->run(
        [commands, organizationId, id, body, saved]() -> QCoro::Task<void> {
            const AccountTypeDto answer = co_await commands->saveAccountType(organizationId, id, body);
            *saved = answer;
        },
        [self, saved] {
            if (!self)
                return;
            // Names the type as the server stored it, not as it was typed.
            showInfoSnackBar(self, u"Kontoart „%1“ gespeichert."_s.arg(saved->name));
            // Called last: nothing here touches the form after the listener has run.
            if (self->m_onSaved)
                self->m_onSaved(*saved);
        });
}

void AccountTypeForm::deactivate()
{
    if (m_action->isBusy() || isNew() || !m_scope)
        return;
    // A copy, because setInputs() may replace m_inputs while the dialog is open. The question, the
    // id sent and the closing message then all speak of the same type.
    const AccountTypeDto type = *m_inputs.accountType;
    QPointer<AccountTypeForm> self(this);
    runReported(this, [self, type]() -> QCoro::Task<void> {
        const QString title = u"Kontoart „%1“ deaktivieren?"_s.arg(type.name);
        const QString message =
            u"Es kann nicht mehr darauf gebucht werden und Gutschriften aus Regeln entfallen. Bestehende Buchungen und "
            u"Salden bleiben erhalten; du kannst die Kontoart wieder aktivieren."_s;
        const QString confirm = u"Deaktivieren"_s;
        const ConfirmDialogOptions options{.destructive = true};
        const bool confirmed = co_await awaitConfirmDialog(self, title, message, confirm, options);
        // Everything tested before the dialog has to be tested again: while it was open the form
        // may have been destroyed or another action started.
        if (!confirmed || !self || !self->m_scope || self->m_action->isBusy())
            co_return;
        const auto commands = self->m_scope->read(adminCommandsProvider);
        const qint64 organizationId = self->m_inputs.organizationId;
        self->m_action->run(
            [commands, organizationId, id = type.id]() -> QCoro::Task<void> {
                co_await commands->deactivateAccountType(organizationId, id);
            },
            [self, name = type.name] {
                if (!self)
                    return;
                // The form stays open (wide): its switch must say what the server now holds,
                // or the next save would quietly make the type active again.
                self->m_active->setChecked(false);
                // Matches what setInputs() does for an inactive type.
                self->m_deactivate->hide();
                showInfoSnackBar(self, u"Kontoart „%1“ deaktiviert."_s.arg(name));
                if (self->m_onDeactivated)
                    self->m_onDeactivated();
            });
    });
}
