/*
 * Builds the dialog that books time on one account type for one or several people, and the overlay
 * that shows it. The chosen account type, kind and date are kept in m_state, while amount and
 * comment stay in their fields; the refresh methods derive the summary, the payout segment and the
 * comment hint from these. A booking runs from submit(), which checks, to send(), which waits for
 * the server and then emits booked() or spreads the failure over the fields. The free functions
 * hold the rules for amounts, so that field, form check, summary and request agree. The overlay
 * turns the dialog's signals into a count, which showBookingDialog() awaits.
 */
#include "features/admin/station_accounts/booking_dialog.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/date_form_field.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_fields.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/notice_box.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/admin_commands.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <any>
#include <array>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// The server's field names the dialog has a field for; messages for other names are not shown.
const QString kTypeField = u"accountTypeId"_s;
const QString kKindField = u"kind"_s;
const QString kMinutesField = u"minutes"_s;
const QString kDateField = u"date"_s;
const QString kCommentField = u"comment"_s;

// The texts are plain UTF-16 pointers because a QString could not be part of a constexpr table;
// amountOptions() converts them when a field needs them.
struct BookingKindRow {
    AccountEntryKind kind;
    const char16_t *amountLabel;
    const char16_t *amountHelp;
};

// The kinds the dialog offers, in this order; the segment label is the kind's own.
constexpr std::array kBookingKinds{
    BookingKindRow{AccountEntryKind::Allotment, u"Stunden", u"z. B. 200:00 oder 200"},
    BookingKindRow{AccountEntryKind::Adjustment, u"Stunden", u"Mit „-“ abbuchen, z. B. -8:00"},
    BookingKindRow{AccountEntryKind::Payout, u"Auszuzahlen", u"Wird vom Saldo abgebucht"},
};

// A kind without a row gets the first one, Allotment, so callers always receive a valid reference
// into the static table.
const BookingKindRow &kindRow(AccountEntryKind kind)
{
    for (const BookingKindRow &row : kBookingKinds) {
        if (row.kind == kind)
            return row;
    }
    return kBookingKinds.front();
}

// Only an adjustment may be negative, with a range from -kBookingLimitMinutes to
// kBookingLimitMinutes; the other kinds get no lower limit here. The validator captures the kind
// by value, so a change of kind needs newly built options, which applyKind() provides.
DurationFieldOptions amountOptions(AccountEntryKind kind)
{
    const BookingKindRow &row = kindRow(kind);
    const bool signedAmount = kind == AccountEntryKind::Adjustment;
    DurationFieldOptions options;
    options.label = QString::fromUtf16(row.amountLabel);
    options.hint = QString::fromUtf16(row.amountHelp);
    options.allowNegative = signedAmount;
    options.minimum = signedAmount ? std::optional<qint64>(-kBookingLimitMinutes) : std::nullopt;
    options.maximum = kBookingLimitMinutes;
    options.validator = [kind](const QString &text) { return validateBookingMinutes(text, kind); };
    return options;
}

} // namespace

// Returns the message to show, or none for an amount that may be booked. The shared duration check
// comes first, with the same sign and limits as amountOptions(), and its message wins over the one
// for zero.
std::optional<QString> validateBookingMinutes(const QString &text, AccountEntryKind kind)
{
    const bool adjustment = kind == AccountEntryKind::Adjustment;
    const std::optional<QString> shared = validateDurationInput(
        text, kBookingLimitMinutes,
        {.allowNegative = adjustment, .minMinutes = adjustment ? std::optional<qint64>(-kBookingLimitMinutes) : std::nullopt});
    if (shared)
        return shared;
    // An empty optional never equals 0, so this matches just a text that parses to zero, such as
    // 0:00.
    if (parseDurationInput(text) == 0)
        return u"Bitte eine Dauer ungleich 0:00 eingeben."_s;
    return std::nullopt;
}

// A payout is typed as a plain amount but lowers the balance: 480 typed minutes become -480.
// Taking the absolute value first means that -480 also gives -480, so a payout can't raise a
// balance. Other kinds keep their sign, so an adjustment of -480 stays -480.
qint64 bookedMinutes(AccountEntryKind kind, qint64 typed)
{
    return kind == AccountEntryKind::Payout ? -std::llabs(typed) : typed;
}

// The sentence shows the minutes after bookedMinutes(), so a payout appears with the minus it is
// booked with. There is no sentence while the account type is missing or the text is no duration
// or zero.
std::optional<QString> bookingSummary(AccountEntryKind kind, const QString &minutesText, const AccountTypeDto *type,
                                      const BookingPeople &people)
{
    const std::optional<int> typed = parseDurationInput(minutesText);
    if (!type || !typed || *typed == 0)
        return std::nullopt;
    // One person is named by the label; for three ids the text reads "3 Personen", as it does by
    // number for any size other than one.
    const QString whom = people.userIds.size() == 1 ? people.label
                                                   : QString::number(people.userIds.size()) + u" Personen"_s;
    return enumLabel(kind) + u": "_s
           + formatMinutes(bookedMinutes(kind, *typed), {.signedValue = true, .withUnit = true}) + u" auf „"_s
           + type->name + u"“ für "_s + whom + u" buchen."_s;
}

// ---------------------------------------------------------------------------

BookingDialog::BookingDialog(ProviderScope &scope, BookingDialogInputs inputs, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_inputs(std::move(inputs))
{
    setObjectName(u"booking-dialog"_s);
    // Later code works on m_types, not on the inputs, so an inactive type can be neither listed
    // nor preselected.
    for (const AccountTypeDto &type : std::as_const(m_inputs.accountTypes)) {
        if (type.active)
            m_types.append(type);
    }
    // A wanted type that is not given, unknown or inactive falls back to the first active one.
    // With no active type accountTypeId stays empty, which chosenType() and submit() both test.
    const auto initial = std::find_if(m_types.cbegin(), m_types.cend(), [this](const AccountTypeDto &type) {
        return m_inputs.initialAccountTypeId && type.id == *m_inputs.initialAccountTypeId;
    });
    if (initial != m_types.cend())
        m_state.accountTypeId = initial->id;
    else if (!m_types.isEmpty())
        m_state.accountTypeId = m_types.first().id;
    // Must be set before buildAmountRow(), which hands it to the date field as its initial value.
    m_state.date = programNow(scope).date();

    const DesignTokens &t = DesignTokens::of(parent);
    // Anything but exactly one person counts as several, an empty list included; send() splits
    // single and bulk bookings by the same test.
    const bool several = m_inputs.people.userIds.size() != 1;
    m_validation = new ValidateOnSubmit(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(DesignTokens::kSpaceXs);
    QLabel *title = textLabel(several ? u"Sammelbuchung"_s : u"Buchung hinzufügen"_s, TextRole::TitleLarge, this,
                              {.color = t.textPrimary(), .objectName = u"booking-title"_s});
    setThemeVariant(title, ThemeVariant::DialogTitle);
    heading->addWidget(title);
    heading->addWidget(textLabel(m_inputs.people.label, TextRole::BodyMedium, this,
                                 {.color = t.textSecondary(), .objectName = u"booking-people"_s}));
    column->addLayout(heading);

    m_errorLine = new ErrorLine(ErrorLine::Look::Form, this);
    m_errorLine->setObjectName(u"booking-error"_s);
    column->addWidget(m_errorLine);

    addAccountChoice(column);
    addKindChoice(column);
    column->addWidget(buildAmountRow());

    m_comment = new QLineEdit(this);
    m_comment->setObjectName(u"booking-comment"_s);
    m_comment->setMaxLength(kCommentLimit);
    m_commentFrame = new FieldFrame(u"Kommentar"_s, m_comment, {}, nullptr, this);
    column->addWidget(m_commentFrame);

    m_summary = new NoticeBox({}, NoticeTone::Info, {}, Icon::Receipt, this);
    m_summary->setObjectName(u"booking-summary"_s);
    column->addWidget(m_summary);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(DesignTokens::kSpaceS);
    actions->addStretch(1);
    m_cancel = outlinedButton(u"Abbrechen"_s, DesignTokens::kControlHeight, this);
    m_cancel->setObjectName(u"booking-cancel"_s);
    actions->addWidget(m_cancel);
    m_confirm = new BusyButton(several ? QString::number(m_inputs.people.userIds.size()) + u" Buchungen erstellen"_s
                                       : u"Buchen"_s,
                               std::nullopt, this);
    m_confirm->setObjectName(u"confirm-booking"_s);
    // Without an active account type the button gets no action, as there would be nothing to book
    // on.
    if (!m_types.isEmpty())
        m_confirm->setAction([this] { submit(); });
    actions->addWidget(m_confirm);
    column->addLayout(actions);
    connect(m_cancel, &QPushButton::clicked, this, &BookingDialog::requestCancel);

    // Reads m_state.kind at the time of the check, so this one registration stays right after the
    // kind changes.
    m_validation->addField(m_minutes->frame(), [this] { return validateBookingMinutes(m_minutes->text(), m_state.kind); });
    m_validation->addField(m_date->frame(), [this] { return m_date->check(); });

    // These read the kind choice, the amount field, the summary box and the comment field, so they
    // can run only once all of them exist.
    refreshPayout();
    refreshSummary();
    refreshCommentHint();
}

// "Konto": the active account types, or a notice that there is none.
void BookingDialog::addAccountChoice(QVBoxLayout *column)
{
    // This branch makes neither combo box nor frame, which is why showMessages() tests m_typeFrame
    // before using it.
    if (m_types.isEmpty()) {
        auto *none = new NoticeBox(u"Es gibt keine aktive Kontoart."_s, NoticeTone::Warning, {}, std::nullopt, this);
        none->setObjectName(u"booking-no-account-type"_s);
        column->addWidget(none);
    } else {
        m_typeChoice = new QComboBox(this);
        m_typeChoice->setObjectName(u"booking-account-type"_s);
        // One line each, cut at the end; the field never grows with a long name.
        m_typeChoice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_typeChoice->setMinimumContentsLength(8);
        m_typeChoice->view()->setTextElideMode(Qt::ElideRight);
        // Items are added in the order of m_types, so a combo box index is also an index into that
        // list; chooseType() relies on this. The id is stored as item data to find the initial
        // entry.
        for (const AccountTypeDto &type : std::as_const(m_types))
            m_typeChoice->addItem(type.name, type.id);
        m_typeChoice->setCurrentIndex(m_typeChoice->findData(*m_state.accountTypeId));
        m_typeFrame = new FieldFrame(u"Konto"_s, m_typeChoice, {}, nullptr, this);
        column->addWidget(m_typeFrame);
        // The activated signal comes from a choice by the user, not from setCurrentIndex(), so the
        // preselection above doesn't run chooseType() while the kind choice is still to be built.
        connect(m_typeChoice, &QComboBox::activated, this, &BookingDialog::chooseType);
    }
}

// "Art": the booking kinds side by side.
void BookingDialog::addKindChoice(QVBoxLayout *column)
{
    QList<SegmentedOption> kinds;
    for (const BookingKindRow &row : kBookingKinds)
        kinds.append({.wire = wireValue(row.kind), .label = enumLabel(row.kind)});
    m_kindChoice = new SegmentedChoice(
        u"booking-kind"_s, kinds, wireValue(m_state.kind),
        [this](const QString &wire) {
            // The segments know their option by its wire string, so it is mapped back through the
            // same table that filled them; a string without a match changes nothing.
            for (const BookingKindRow &row : kBookingKinds) {
                if (wireValue(row.kind) == wire)
                    chooseKind(row.kind);
            }
        },
        SegmentedChoice::Width::Full, this);
    m_kindFrame = new FieldFrame(u"Art"_s, m_kindChoice, {}, nullptr, this);
    m_kindFrame->setObjectName(u"booking-kind-frame"_s);
    column->addWidget(m_kindFrame);
}

QWidget *BookingDialog::buildAmountRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(DesignTokens::kSpaceM);
    DurationFieldOptions options = amountOptions(m_state.kind);
    options.onChanged = [this](const QString &) { refreshSummary(); };
    m_minutes = new DurationFormField(std::move(options), row);
    m_minutes->lineEdit()->setObjectName(u"booking-minutes"_s);
    m_date = new DateFormField(m_scope,
                               {.label = u"Datum"_s,
                                .initial = m_state.date,
                                .key = u"booking-date"_s,
                                .validator = [](std::optional<QDate> day) -> std::optional<QString> {
                                    if (!day)
                                        return u"Bitte ein Datum wählen."_s;
                                    return std::nullopt;
                                },
                                .onChanged =
                                    [this](std::optional<QDate> day) {
                                        // Emptying the field keeps the last date in m_state; the
                                        // validator above reports the empty field, while the
                                        // comment hint still has a year to work with.
                                        if (day)
                                            m_state.date = *day;
                                        refreshCommentHint();
                                    }},
                               row);
    // Equal widths, whatever the texts under them need.
    for (QWidget *half : {static_cast<QWidget *>(m_minutes), static_cast<QWidget *>(m_date)}) {
        QSizePolicy policy = half->sizePolicy();
        // With Ignored the layout disregards the size hints, so the equal stretch of 1 alone
        // divides the row.
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        half->setSizePolicy(policy);
        layout->addWidget(half, 1, Qt::AlignTop);
    }
    return row;
}

// The pointer leads into m_types, so it must not be kept across a change of that list. Null means
// that no type is chosen, and bookingSummary() accepts that.
const AccountTypeDto *BookingDialog::chosenType() const
{
    if (!m_state.accountTypeId)
        return nullptr;
    for (const AccountTypeDto &type : m_types) {
        if (type.id == *m_state.accountTypeId)
            return &type;
    }
    return nullptr;
}

std::optional<QString> BookingDialog::summary() const
{
    return bookingSummary(m_state.kind, m_minutes->text(), chosenType(), m_inputs.people);
}

// The index is checked because a combo box reports -1 for no entry, and m_types.at() must not be
// called outside the list.
void BookingDialog::chooseType(int index)
{
    if (index < 0 || index >= m_types.size())
        return;
    m_state.accountTypeId = m_types.at(index).id;
    // A payout can't stay selected on a type that isn't payable, so both the visible segment and
    // the state move to Allotment before refreshPayout() disables the payout segment.
    if (m_state.kind == AccountEntryKind::Payout && !m_types.at(index).payable) {
        m_kindChoice->setSelected(wireValue(AccountEntryKind::Allotment));
        chooseKind(AccountEntryKind::Allotment);
    }
    refreshPayout();
    refreshSummary();
}

// The state is set first because the three calls after it read m_state.kind instead of taking the
// kind as a parameter.
void BookingDialog::chooseKind(AccountEntryKind kind)
{
    m_state.kind = kind;
    applyKind();
    refreshSummary();
    refreshCommentHint();
}

void BookingDialog::applyKind()
{
    DurationFieldOptions options = amountOptions(m_state.kind);
    m_minutes->setOptions(std::move(options));
    // A form that checks on every change checks the amount against the new kind at once.
    if (m_validation->validatesOnChange())
        m_minutes->validate();
}

// Must follow every change of the account type, since payable belongs to the type; with no type
// chosen the payout segment is disabled too.
void BookingDialog::refreshPayout()
{
    const AccountTypeDto *type = chosenType();
    m_kindChoice->setSegmentEnabled(wireValue(AccountEntryKind::Payout), type && type->payable,
                                    u"Diese Kontoart ist nicht auszahlbar."_s);
}

// The box is hidden, not just emptied, while bookingSummary() has no sentence to show.
void BookingDialog::refreshSummary()
{
    const std::optional<QString> text = summary();
    m_summary->setMessage(text.value_or(QString()));
    m_summary->setVisible(text.has_value());
}

// Depends on both kind and date, so a change of either calls it. The text is a placeholder only:
// send() reads the field's own text, so an untouched field sends no note.
void BookingDialog::refreshCommentHint()
{
    // An allotment dated in 2025 is mostly the holiday allotment of 2026.
    m_comment->setPlaceholderText(m_state.kind == AccountEntryKind::Allotment
                                      ? u"z. B. Urlaubskontingent "_s + QString::number(m_state.date.year() + 1)
                                      : QString());
}

// Writes the whole error state to the fields each time. A field without an entry gets an empty
// optional, which takes back its earlier message; send() uses this to clear the form before a new
// attempt.
void BookingDialog::showMessages()
{
    m_errorLine->setMessage(m_state.error);
    const auto fieldMessage = [this](const QString &key) -> std::optional<QString> {
        const auto found = m_state.fieldErrors.constFind(key);
        return found == m_state.fieldErrors.cend() ? std::nullopt : std::optional<QString>(*found);
    };
    if (m_typeFrame)
        m_typeFrame->setOutsideError(fieldMessage(kTypeField));
    m_kindFrame->setOutsideError(fieldMessage(kKindField));
    m_minutes->setErrorText(fieldMessage(kMinutesField));
    m_date->setErrorText(fieldMessage(kDateField));
    m_commentFrame->setOutsideError(fieldMessage(kCommentField));
}

// The flag in m_state is what submit() and requestCancel() test, so it has to change together with
// the look of the buttons.
void BookingDialog::setBusy(bool busy)
{
    m_state.busy = busy;
    m_confirm->setBusy(busy);
    m_cancel->setEnabled(!busy);
}

void BookingDialog::requestCancel()
{
    // While the booking runs only its answer closes the dialog.
    if (!m_state.busy)
        Q_EMIT cancelled();
}

void BookingDialog::submit()
{
    // The busy test keeps a second trigger from booking twice while the first is under way. The
    // test of the account type also covers send(), which dereferences it unchecked.
    if (m_state.busy || !m_state.accountTypeId)
        return;
    if (!m_validation->validateForm())
        return;
    runReported(this, [this] { return send(); });
}

QCoro::Task<void> BookingDialog::send()
{
    // The same conversion as in the summary, so what is sent carries the sign the user was shown:
    // a payout typed as 480 minutes goes out as -480.
    const qint64 minutes = bookedMinutes(m_state.kind, parseDurationInput(m_minutes->text()).value_or(0));
    const QString comment = m_comment->text().trimmed();
    // A comment of blanks alone is sent as no note instead of an empty one.
    const std::optional<QString> note = comment.isEmpty() ? std::nullopt : std::optional<QString>(comment);
    setBusy(true);
    m_state.error.reset();
    m_state.fieldErrors.clear();
    showMessages();

    // Read before the wait: the dialog may be gone when the answer comes, the
    // booking and the commands' reloads go on all the same.
    const std::shared_ptr<AdminCommands> commands = m_scope.read(adminCommandsProvider);
    const qint64 organizationId = m_inputs.organizationId;
    const QList<qint64> userIds = m_inputs.people.userIds;
    const qint64 typeId = *m_state.accountTypeId;
    const AccountEntryKind kind = m_state.kind;
    const QDate date = m_state.date;
    // Turns null when the dialog is destroyed during the wait. Until it has been tested, code
    // after a co_await may use the local copies but no member.
    QPointer<BookingDialog> self(this);
    int count = 0;
    // The exception is kept instead of handled in the catch block, so that the test for a living
    // dialog and the end of the busy state are shared by success and failure.
    std::exception_ptr failure;
    try {
        // The bodies are named before the wait: a temporary inside a co_await
        // expression is destroyed twice by GCC 12.
        if (userIds.size() == 1) {
            AccountEntryCreate entry{typeId, date, minutes, kind, note};
            co_await commands->createAccountEntry(organizationId, userIds.first(), std::move(entry));
            count = 1;
        } else {
            BulkAccountEntryCreate entries{typeId, date, minutes, kind, note, userIds};
            const QList<AccountEntryDto> made =
                co_await commands->createBulkAccountEntries(organizationId, std::move(entries));
            // Counts the entries the server returned, not the people asked for, so the caller
            // learns what was really made.
            count = int(made.size());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    setBusy(false);
    if (!failure) {
        // The receiver may close the dialog on this signal, so nothing touches a member after it.
        Q_EMIT booked(count);
        co_return;
    }
    const std::exception_ptr inner = unwrapError(failure);
    const FormErrors errors = spreadFieldErrors(
        inner, {kTypeField, kKindField, kMinutesField, kDateField, kCommentField}, {.unplaced = UnplacedFields::Hidden});
    m_state.error = describeError(inner);
    // Field messages are taken from an API error only; for any other failure the map is empty and
    // the error line alone tells what happened.
    m_state.fieldErrors = asApiException(inner) ? errors.fields : QHash<QString, QString>{};
    showMessages();
}

// ---------------------------------------------------------------------------

ModalOverlay *openBookingDialog(QWidget *context, ProviderScope &scope, BookingDialogInputs inputs)
{
    if (!context)
        return nullptr;
    auto *dialog = new BookingDialog(scope, std::move(inputs));
    ModalOverlay::Options options;
    // The padding is added on both sides so that the content itself can reach kContentWidth.
    options.maxWidth = BookingDialog::kContentWidth + options.padding.left() + options.padding.right();
    options.scrollable = true;
    auto *overlay = new ModalOverlay(context, options);
    overlay->setContent(dialog);
    // The overlay is the context object of both connections, so they end with it and the lambdas
    // can't run on a deleted overlay.
    QObject::connect(dialog, &BookingDialog::booked, overlay, [overlay](int count) { overlay->finish(count); });
    // Asks before it drops what was typed.
    QObject::connect(dialog, &BookingDialog::cancelled, overlay, [overlay] { overlay->requestFinish(0); });
    // Escape and a tap beside it go through the dialog, which stays open while its booking runs.
    overlay->setCancelHandler([dialog] { dialog->requestCancel(); });
    overlay->open();
    return overlay;
}

// Opens the dialog and resumes when its overlay is finished. The result is the number of bookings
// made, or 0 if the dialog was cancelled or could not be opened.
QCoro::Task<int> showBookingDialog(QWidget *context, ProviderScope &scope, QList<AccountTypeDto> accountTypes,
                                   qint64 organizationId, BookingPeople people, std::optional<qint64> initialAccountTypeId)
{
    BookingDialogInputs inputs{.accountTypes = std::move(accountTypes), .organizationId = organizationId,
                               .people = std::move(people), .initialAccountTypeId = initialAccountTypeId};
    ModalOverlay *overlay = openBookingDialog(context, scope, std::move(inputs));
    if (!overlay)
        co_return 0;
    const std::any result = co_await awaitModalOverlay(overlay);
    // The pointer form of any_cast gives null instead of throwing when the result is empty or of
    // another type. It matches the exact type, so the overlay has to be finished with an int; a
    // qint64 would end up as 0 here.
    if (const int *count = std::any_cast<int>(&result))
        co_return *count;
    co_return 0;
}
