/*
 * Shows a member's sign-in state, e-mail and phone number on a card and runs the actions on them.
 * AccountPanel builds the whole card anew from m_member, m_sending and m_lastReply, so an action
 * changes a field and calls rebuild. The two dialogs are coroutines that wait for their overlay:
 * the contact form sends its change itself and closes on success, whereas the phone dialog hands
 * back the text and editPhone sends it. Those coroutines may outlive the panel and so check a
 * QPointer after waiting. A saved change is not written into m_member here; new data comes in
 * through setMember.
 */
#include "features/admin/team/account_panel.h"

#include "core/api/error_texts.h"
#include "core/format/formatters.h"
#include "core/models/wire_enum.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/flow_layout.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/icons.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/pill.h"
#include "core/widgets/plain_controls.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/admin/admin_commands.h"
#include "features/admin/admin_providers.h"
#include "features/admin/login_codes/member_login_code_actions.h"
#include "features/admin/team/team_colors.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Server error codes with the wording for this panel. The array has static storage, so
// accountErrorTexts below can draw on it for the whole run.
constexpr ErrorText kAccountErrorRows[] = {
    {.code = u"EMAIL_LOCKED",
     .text = u"Die E-Mail-Adresse kann nicht mehr geändert werden – die Person hat sich bereits angemeldet."},
    {.code = u"EMAIL_TAKEN", .text = u"Diese E-Mail-Adresse gehört bereits zu einem anderen Konto."},
    {.code = u"NO_EMAIL", .text = u"Für diese Person ist keine E-Mail-Adresse hinterlegt."},
};

// The width of the form alone; showContactDialog adds the overlay's padding to it.
constexpr int kContactDialogContentWidth = 420;
constexpr int kAccountPillIconSize = 12;
constexpr int kAccountLineIconSize = DesignTokens::kIconS;

// An address of nothing but blanks counts as none. The card's wording, its icon and the choice of
// buttons all follow this answer.
bool memberHasEmail(const StationMemberDto &member)
{
    return member.email && !member.email->trimmed().isEmpty();
}

// Tests for missing and empty without trimming, unlike memberHasEmail, so a text of blanks still
// counts here.
bool hasText(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// Prefers the number as formatted for display, then the plain one. Empty texts are passed over, so
// a result holds at least one character; the card and the phone dialog's first text both use it.
std::optional<QString> shownPhoneOf(const StationMemberDto &member)
{
    if (hasText(member.phoneDisplay))
        return member.phoneDisplay;
    if (hasText(member.phone))
        return member.phone;
    return std::nullopt;
}

Icon accountIcon(AccountStatus status)
{
    switch (status) {
    case AccountStatus::Active:
        return Icon::Check;
    case AccountStatus::Invited:
        return Icon::Mail;
    // Leaves the switch, so NoEmail and any value outside the enum end at the same icon.
    case AccountStatus::NoEmail:
        break;
    }
    return Icon::PersonOff;
}

QLabel *accountDialogLabel(const QString &text, ThemeVariant variant, QWidget *parent)
{
    QLabel *label = plainLabel(text, parent);
    setThemeVariant(label, variant);
    return label;
}

QPushButton *accountDialogCancel(const QString &key, QWidget *parent)
{
    auto *cancel = new QPushButton(u"Abbrechen"_s, parent);
    cancel->setObjectName(key);
    setThemeVariant(cancel, ThemeVariant::TextButton);
    cancel->setMinimumHeight(DesignTokens::kControlHeight);
    return cancel;
}

// A line of the card: an icon, then the content, both at the top.
QHBoxLayout *accountIconLine(Icon icon, QWidget *content, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(DesignTokens::kSpaceS);
    row->addWidget(iconLabel(icon, DesignTokens::of(parent).textSecondary(), kAccountLineIconSize, parent), 0,
                   Qt::AlignVCenter);
    // Takes the free width, so a widget the caller appends, such as the phone line's button, ends
    // up at the right edge.
    row->addWidget(content, 1);
    return row;
}

// Indented under the text of the lines with an icon.
QWidget *accountIndented(QWidget *content, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    // The icon's size plus the row's spacing, the same two values accountIconLine uses. If one of
    // them changes there, this has to follow or the texts no longer line up.
    row->setContentsMargins(kAccountLineIconSize + DesignTokens::kSpaceS, 0, 0, 0);
    row->addWidget(content);
    return box;
}

// The name and e-mail of an account that has never signed in.
class ContactForm final : public QWidget {
public:
    // Builds the form and prepares it for saving. Gender and the two ids have no field; they are
    // kept from the member and go out with the update.
    ContactForm(ProviderScope &scope, const StationMemberDto &member, qint64 stationId, ModalOverlay *overlay)
        : m_scope(&scope), m_stationId(stationId), m_userId(member.userId), m_gender(member.gender), m_overlay(overlay)
    {
        setObjectName(u"contact-dialog"_s);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceM);
        column->addWidget(accountDialogLabel(memberHasEmail(member) ? u"E-Mail ändern"_s : u"E-Mail hinterlegen"_s,
                                      ThemeVariant::DialogTitle, this));
        column->addWidget(accountDialogLabel(u"Möglich, solange sich "_s + member.displayName
                                          + u" noch nie angemeldet hat. Bisher gesendete Anmeldelinks werden ungültig."_s,
                                      ThemeVariant::DialogContent, this));
        m_errorLine = new ErrorLine(ErrorLine::Look::Form, this);
        m_errorLine->setObjectName(u"contact-error"_s);
        column->addWidget(m_errorLine);

        // Splitting the shown name is a guess at where the last name begins, so both parts land in
        // fields that can be corrected before saving.
        const auto [first, last] = splitDisplayName(member.displayName);
        m_first = new QLineEdit(first, this);
        m_first->setObjectName(u"contact-first-name"_s);
        m_last = new QLineEdit(last, this);
        m_last->setObjectName(u"contact-last-name"_s);
        auto *firstFrame = new FieldFrame(u"Vorname"_s, m_first, {}, nullptr, this);
        auto *lastFrame = new FieldFrame(u"Nachname"_s, m_last, {}, nullptr, this);
        auto *names = new QHBoxLayout;
        names->setSpacing(DesignTokens::kSpaceM);
        names->addWidget(firstFrame, 1);
        names->addWidget(lastFrame, 1);
        column->addLayout(names);

        m_email = new QLineEdit(member.email.value_or(QString()), this);
        m_email->setObjectName(u"contact-email"_s);
        m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
        auto *emailFrame =
            new FieldFrame(u"E-Mail-Adresse"_s, m_email, u"Leer lassen = ohne E-Mail (keine Anmeldung möglich)"_s, nullptr, this);
        column->addWidget(emailFrame);
        // Enter in the e-mail field saves like the button does; save itself turns down a second
        // call while the first is running.
        connect(m_email, &QLineEdit::returnPressed, this, [this] { save(); });

        auto *actions = new QHBoxLayout;
        actions->setSpacing(DesignTokens::kSpaceS);
        actions->addStretch(1);
        QPushButton *cancel = accountDialogCancel(u"contact-cancel"_s, this);
        // Closes with an empty std::any, which holds no member and so differs from a saved form.
        // The overlay is held weakly and may already be gone.
        connect(cancel, &QPushButton::clicked, this, [this] {
            if (m_overlay)
                m_overlay->finish(std::any());
        });
        actions->addWidget(cancel);
        auto *saveButton = new BusyButton(u"Speichern"_s, std::nullopt, this);
        saveButton->setObjectName(u"contact-save"_s);
        // The handler looks at m_action and m_validation when it runs, not now, which is why it
        // may be set before the two are created below.
        saveButton->setAction([this] { save(); });
        actions->addWidget(saveButton);
        column->addLayout(actions);

        // The checks that save runs before it sends anything: both names must hold more than
        // blanks, while the e-mail may stay empty.
        m_validation = new ValidateOnSubmit(this);
        m_validation->addField(firstFrame, [this]() -> std::optional<QString> {
            if (m_first->text().trimmed().isEmpty())
                return u"Bitte Vorname eingeben."_s;
            return std::nullopt;
        });
        m_validation->addField(lastFrame, [this]() -> std::optional<QString> {
            if (m_last->text().trimmed().isEmpty())
                return u"Bitte Nachname eingeben."_s;
            return std::nullopt;
        });
        // An empty field is valid, because the account can be kept without an address;
        // validateEmail judges just what was typed.
        m_validation->addField(emailFrame, [this]() -> std::optional<QString> {
            if (m_email->text().trimmed().isEmpty())
                return std::nullopt;
            return validateEmail(m_email->text());
        });
        // The server's field messages stay out of the fields: its wording is the error line's.
        m_action = new GuardedAction(this, saveButton, m_errorLine, {cancel});
        m_action->setDescribe(&describeAccountError);
        // Lets showContactDialog focus the form as a whole and still put the cursor into the
        // e-mail field.
        setFocusProxy(m_email);
    }

    // Checks the fields, sends the update and closes the overlay with the member the server
    // returned. A second call while busy, an invalid field or a scope that has gone ends it before
    // anything is sent.
    void save()
    {
        if (m_action->isBusy() || !m_validation->validateForm() || !m_scope)
            return;
        ContactUpdate update;
        update.firstName = m_first->text().trimmed();
        update.lastName = m_last->text().trimmed();
        const QString email = m_email->text().trimmed();
        // An empty field leaves update.email unset instead of sending an empty text, so the update
        // tells no address apart from a typed one.
        if (!email.isEmpty())
            update.email = email;
        // Sent back as it was read from the member, since the form offers no field for it.
        update.gender = m_gender;
        // Read here rather than in the task, which then needs neither the form nor the scope.
        const auto commands = m_scope->read(adminCommandsProvider);
        // Carries the reply from the task to the closing step. Both lambdas share it, as this
        // function has returned long before the request ends.
        auto saved = std::make_shared<StationMemberDto>();
        QPointer<ModalOverlay> overlay = m_overlay;
        // The lambdas take copies and not this, so they do not depend on the form's fields while
        // the request runs.
        m_action->run(
            [commands, stationId = m_stationId, userId = m_userId, update, saved]() -> QCoro::Task<void> {
                *saved = co_await commands->updateContact(stationId, userId, update);
            },
            [overlay, saved] {
                if (overlay)
                    overlay->finish(*saved);
            });
    }

private:
    // Held weakly; once the scope is destroyed, save returns without doing anything.
    QPointer<ProviderScope> m_scope;
    qint64 m_stationId;
    qint64 m_userId;
    std::optional<Gender> m_gender;
    QPointer<ModalOverlay> m_overlay;
    ErrorLine *m_errorLine;
    // The fields are children of the form, so plain pointers stay valid for as long as it does.
    QLineEdit *m_first;
    QLineEdit *m_last;
    QLineEdit *m_email;
    ValidateOnSubmit *m_validation;
    GuardedAction *m_action;
};

} // namespace

const ErrorTexts accountErrorTexts{kAccountErrorRows};

// Puts an error into words with this panel's codes. The contact form and the sending of login
// links both use it, so they word the same code alike.
QString describeAccountError(std::exception_ptr error)
{
    return describeError(std::move(error), accountErrorTexts);
}

// Takes the last word as the last name and the rest as the first: "Eva  Maria Muster" gives "Eva
// Maria" and "Muster", with the double blank reduced to one. A last name of two words is divided,
// with its first word going to the first name.
std::pair<QString, QString> splitDisplayName(const QString &displayName)
{
    // Static, so the pattern is compiled once and not on each call.
    static const QRegularExpression blanks(u"\\s+"_s);
    const QString trimmed = displayName.trimmed();
    QStringList parts = trimmed.split(blanks, Qt::SkipEmptyParts);
    // A single word is taken as the first name and leaves the last one empty; an empty name leaves
    // both empty. The contact form then asks for what is missing.
    if (parts.size() < 2)
        return {trimmed, QString()};
    const QString last = parts.takeLast();
    return {parts.join(u' '), last};
}

// Picks one line by rank and not by date: a sign-in on 01.03. is shown even if a link was sent on
// 05.03. The missing e-mail is named just when there is neither a sign-in nor a sent link, and
// dates that are not valid are passed over.
QString accountActivity(const StationMemberDto &member)
{
    if (member.lastLoginAt && member.lastLoginAt->isValid())
        return u"Zuletzt angemeldet "_s + formatTimestamp(*member.lastLoginAt);
    if (member.loginLinkSentAt && member.loginLinkSentAt->isValid())
        return u"Anmeldelink gesendet "_s + formatTimestamp(*member.loginLinkSentAt);
    if (!memberHasEmail(member))
        return u"Kann sich ohne E-Mail nicht anmelden"_s;
    return u"Noch nie angemeldet"_s;
}

Pill *accountStatusPill(AccountStatus status, QWidget *parent)
{
    const AccountPillColors &colors = teamColors().accountPill(status);
    // A copy of the style's measures, so the smaller icon applies to this pill alone.
    PillMetrics metrics = pillMetrics(PillStyle::Status);
    metrics.iconSize = kAccountPillIconSize;
    auto *pill = new Pill({.text = enumLabel(status),
                           .tone = {Qt::transparent, colors.text, colors.line},
                           .style = PillStyle::Status,
                           .icon = accountIcon(status),
                           .metrics = metrics},
                          parent);
    pill->setObjectName(u"account-status-"_s + enumWire(status));
    // The visible text is just the status; the prefix tells someone who hears it what the status
    // belongs to.
    pill->setAccessibleName(u"Konto: "_s + pill->text());
    return pill;
}

// Opens the contact form and waits until the overlay ends. The member is taken by value, because a
// coroutine's frame can outlast the caller's argument; the scope's reference is used before the
// first wait and not after it.
QCoro::Task<std::optional<StationMemberDto>> showContactDialog(QWidget *context, ProviderScope &scope,
                                                               StationMemberDto member, qint64 stationId)
{
    if (!context)
        co_return std::nullopt;
    // The overlay's limit includes its padding, so both sides are added to the content's width:
    // with 24 on each side, 420 would become 468.
    const QMargins padding = ModalOverlay::Options{}.padding;
    auto *overlay = new ModalOverlay(context, {.form = ModalOverlay::Form::Dialog,
                                               .maxWidth = kContactDialogContentWidth + padding.left() + padding.right()});
    auto *form = new ContactForm(scope, member, stationId, overlay);
    overlay->setContent(form);
    overlay->open();
    // Goes to the form, whose focus proxy passes it on to the e-mail field.
    form->setFocus(Qt::OtherFocusReason);
    const std::any result = co_await awaitModalOverlay(overlay);
    co_return sheetResult<StationMemberDto>(result);
}

// Asks for a number without saving it. The caller must tell two results apart: no value means
// cancelled, while an empty text means that the number is to be removed.
QCoro::Task<std::optional<QString>> showPhoneDialog(QWidget *context, StationMemberDto member)
{
    if (!context)
        co_return std::nullopt;
    auto *content = new QWidget;
    content->setObjectName(u"phone-dialog"_s);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceM);
    column->addWidget(accountDialogLabel(u"Telefonnummer von "_s + member.displayName, ThemeVariant::DialogTitle, content));
    // Starts from the number as the card shows it, or from an empty field when there is none.
    auto *input = new QLineEdit(shownPhoneOf(member).value_or(QString()), content);
    input->setObjectName(u"phone-input"_s);
    input->setPlaceholderText(u"z. B. 0664 1234567"_s);
    input->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(
        new FieldFrame(u"Telefonnummer"_s, input, u"Nur für Leitungen sichtbar – leer lassen zum Entfernen"_s, nullptr, content));
    auto *actions = new QHBoxLayout;
    actions->setSpacing(DesignTokens::kSpaceS);
    actions->addStretch(1);
    QPushButton *cancel = accountDialogCancel(u"phone-cancel"_s, content);
    actions->addWidget(cancel);
    auto *save = new QPushButton(u"Speichern"_s, content);
    save->setObjectName(u"phone-save"_s);
    setThemeVariant(save, ThemeVariant::FilledButton);
    save->setMinimumHeight(DesignTokens::kControlHeight);
    actions->addWidget(save);
    column->addLayout(actions);

    auto *overlay = new ModalOverlay(context, {.form = ModalOverlay::Form::Dialog, .maxWidth = 440});
    overlay->setContent(content);
    // Shared by the button and the Enter key. The text is trimmed, so a field holding just blanks
    // counts as removal too.
    const auto finishWithText = [overlay, input] { overlay->finish(input->text().trimmed()); };
    // An empty std::any holds no text, which keeps cancelling apart from saving an empty field.
    QObject::connect(cancel, &QPushButton::clicked, overlay, [overlay] { overlay->finish(std::any()); });
    QObject::connect(save, &QPushButton::clicked, overlay, finishWithText);
    QObject::connect(input, &QLineEdit::returnPressed, overlay, finishWithText);
    overlay->open();
    input->setFocus(Qt::OtherFocusReason);
    const std::any result = co_await awaitModalOverlay(overlay);
    co_return sheetResult<QString>(result);
}

// The callback given to m_canIssue builds the card again when the answer on issuing login codes
// changes, because the code actions belong to the card.
AccountPanel::AccountPanel(ProviderScope &scope, qint64 organizationId, qint64 stationId, StationMemberDto member,
                           QWidget *parent)
    : QWidget(parent), m_scope(scope), m_organizationId(organizationId), m_stationId(stationId),
      m_member(std::move(member)), m_layout(new QVBoxLayout(this)),
      m_canIssue(scope, canIssueLoginCodeProvider, [this](bool) { rebuild(); })
{
    setObjectName(u"account-panel"_s);
    m_layout->setContentsMargins(0, 0, 0, 0);
    // Takes the ordinary way for new data, which starts following the answer for this member as
    // well as building the first card.
    setMember(m_member);
}

// Stores the member before following its key, since a rebuild started by the callback already
// reads m_member. When follow returns false, the card is built here instead.
void AccountPanel::setMember(StationMemberDto member)
{
    m_member = std::move(member);
    if (!m_canIssue.follow(loginCodeIssueKey(m_member, m_organizationId)))
        rebuild();
}

// Discards the card and builds it from the panel's fields. Whatever has to last beyond one build
// belongs in a field, as the widgets and what was set on them are replaced.
void AccountPanel::rebuild()
{
    // Comes before the test for a status, so a member without one does not keep the former card.
    ContentSlot(m_layout).clear();
    const std::optional<AccountStatus> status = m_member.accountStatus;
    // Without an account status the panel hides itself and stays empty, and rebuilt is not
    // emitted.
    setVisible(status.has_value());
    if (!status)
        return;
    const DesignTokens &tokens = DesignTokens::of(this);
    const TeamColors &colors = teamColors();
    QFrame *card = cardFrame(u"account-card"_s, nullptr, colors.panelFill);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    column->setSpacing(DesignTokens::kSpaceS);

    auto *heading = new QWidget(card);
    auto *headingFlow = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceXs, heading);
    headingFlow->setContentsMargins(0, 0, 0, 0);
    QLabel *title = plainLabel(u"Anmeldung"_s, heading, tokens.textPrimary());
    title->setFont(tokens.textStyle(TextRole::TitleSmall).withWeight(QFont::Bold).font(title->font()));
    title->setWordWrap(false);
    headingFlow->addWidget(title);
    headingFlow->addWidget(accountStatusPill(*status, heading));
    // The chip appears just for a member who has a login code; the condition tests the optional
    // and not the code's state.
    if (const std::optional<LoginCodeSummary> &code = m_member.loginCode)
        headingFlow->addWidget(loginCodeStatusChip(code->status, code->expiresAt, code->redeemedAt, heading));
    column->addWidget(heading);

    // Decides the icon, the text and its colour, whether a login link can be sent, and the wording
    // of the edit button.
    const bool withEmail = memberHasEmail(m_member);
    QLabel *email = withEmail ? plainLabel(*m_member.email, card, tokens.textPrimary())
                              : plainLabel(u"Keine E-Mail-Adresse hinterlegt"_s, card, teamColors().phoneMissing);
    email->setObjectName(u"account-email"_s);
    column->addLayout(accountIconLine(withEmail ? Icon::AlternateEmail : Icon::MailLock, email, card));
    QLabel *activity = plainLabel(accountActivity(m_member), card, tokens.textSecondary());
    activity->setObjectName(u"account-activity"_s);
    activity->setFont(DesignTokens::numeric(tokens.textStyle(TextRole::BodySmall)).font(activity->font()));
    column->addWidget(accountIndented(activity, card));

    const std::optional<QString> phone = shownPhoneOf(m_member);
    QLabel *phoneText = phone
        ? plainLabel(*phone, card, tokens.textPrimary())
        : plainLabel(u"Keine Telefonnummer (für Rückrufe bei Krankmeldung)"_s, card, teamColors().phoneMissing);
    phoneText->setObjectName(u"account-phone"_s);
    QHBoxLayout *phoneLine = accountIconLine(Icon::Call, phoneText, card);
    QPushButton *phoneButton = linkButton(phone ? u"Ändern"_s : u"Hinterlegen"_s, card);
    phoneButton->setObjectName(u"account-phone-edit"_s);
    connect(phoneButton, &QPushButton::clicked, this, &AccountPanel::editPhone);
    // Appended after the stretched text, which pushes it to the right edge of the line.
    phoneLine->addWidget(phoneButton, 0, Qt::AlignVCenter);
    column->addLayout(phoneLine);

    // A missing value counts as not editable, so the edit button appears on an explicit yes alone.
    const bool emailEditable = m_member.emailEditable.value_or(false);
    // The note says that the person has already signed in, so it is limited to active accounts; in
    // other states a locked address stays without an explanation.
    if (!emailEditable && *status == AccountStatus::Active) {
        QLabel *note = plainLabel(
            u"Die E-Mail-Adresse verwaltet die Person selbst – sie hat sich bereits angemeldet."_s, card,
            teamColors().phoneMissing);
        note->setObjectName(u"account-email-note"_s);
        column->addWidget(accountIndented(note, card));
    }

    // The reply to the last sent link is kept in a field and so outlasts the rebuild after
    // sending. The box appears when that reply holds a code or a link.
    if (m_lastReply && (hasText(m_lastReply->devCode) || hasText(m_lastReply->devLink)))
        column->addWidget(buildDevelopmentBox(*m_lastReply, card));

    // Created in the row's order, so that Tab follows it.
    auto *buttons = new QWidget(card);
    buttons->setObjectName(u"account-actions"_s);
    auto *flow = new FlowLayout(DesignTokens::kSpaceS, DesignTokens::kSpaceS, buttons);
    flow->setContentsMargins(0, DesignTokens::kSpaceXs, 0, 0);
    if (withEmail) {
        auto *send = new BusyButton(u"Anmeldelink senden"_s, Icon::Send, buttons);
        send->setObjectName(u"account-send-login-link"_s);
        send->setOutlined(DesignTokens::kControlHeight);
        send->setAction([this] { sendLoginLink(); });
        // The button is a new one after each rebuild, so its busy state has to be set again from
        // the field.
        send->setBusy(m_sending);
        flow->addWidget(send);
    }
    if (emailEditable) {
        auto *edit = outlinedButton(withEmail ? u"E-Mail ändern"_s : u"E-Mail hinterlegen"_s,
                                    DesignTokens::kControlHeight, buttons);
        edit->setObjectName(u"account-edit-email"_s);
        edit->setIcon(tintedIcon(Icon::Edit, tokens.scheme().primary, tokens.textDisabled()));
        connect(edit, &QPushButton::clicked, this, &AccountPanel::editContact);
        flow->addWidget(edit);
    }
    // The panel is the flows' view: it stays while the card is built again, and so does a code's sheet.
    for (QPushButton *button : loginCodeMemberActions(this, m_scope, m_member, m_organizationId, m_stationId)) {
        // Moves the button under the row, so that it is destroyed along with the card at the next
        // rebuild and does not stay behind on the panel.
        button->setParent(buttons);
        flow->addWidget(button);
    }
    // An empty row would still take up its margin and the column's spacing, so it is deleted,
    // which also takes it out of the card's children.
    if (flow->count() > 0)
        column->addWidget(buttons);
    else
        delete buttons;
    m_layout->addWidget(card);
    // Sent once the new card is in place, so a listener finds the current widgets. Pointers to
    // widgets of the former card must not be used after it.
    Q_EMIT rebuilt();
}

// Shows the code and the link that came with a reply. Both parts are optional; rebuild calls this
// when at least one of them has text.
QWidget *AccountPanel::buildDevelopmentBox(const LoginLinkResponse &reply, QWidget *parent)
{
    const TeamColors &colors = teamColors();
    const DesignTokens &tokens = DesignTokens::of(this);
    QFrame *box = cardFrame(u"account-dev-box"_s, parent, colors.devFill, colors.devBorder);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceS, DesignTokens::kSpaceS);
    row->setSpacing(DesignTokens::kSpaceS);
    row->addWidget(iconLabel(Icon::DeveloperBoard, colors.devContent, DesignTokens::kIconM, box), 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(DesignTokens::kSpaceXs);
    if (hasText(reply.devCode)) {
        QLabel *code = plainLabel(u"Entwicklungsmodus – Code: "_s + *reply.devCode, box, colors.devContent);
        code->setObjectName(u"account-dev-code"_s);
        code->setFont(DesignTokens::numeric(tokens.textStyle(TextRole::BodyMedium)).font(code->font()));
        code->setTextInteractionFlags(Qt::TextSelectableByMouse);
        lines->addWidget(code);
    }
    if (hasText(reply.devLink)) {
        // A read-only field keeps a long link on one line and scrolls inside itself, so the link's
        // length does not widen the card.
        auto *link = new QLineEdit(*reply.devLink, box);
        link->setObjectName(u"account-dev-link"_s);
        link->setReadOnly(true);
        link->setFrame(false);
        // Shows the beginning of the link; otherwise a text longer than the field would be
        // scrolled to its end.
        link->setCursorPosition(0);
        link->setTextMargins(0, 0, 0, 0);
        link->setAccessibleName(u"Anmeldelink (Entwicklungsmodus)"_s);
        // Own sheet: a bare read-only field in the panel's colour; the theme's field rule sets the colour.
        link->setStyleSheet(u"QLineEdit { background: transparent; border: none; padding: 0; color: %1; }"_s.arg(colors.devContent.name()));
        lines->addWidget(link);
    }
    row->addLayout(lines, 1);
    if (hasText(reply.devLink)) {
        auto *copy = new QToolButton(box);
        copy->setObjectName(u"account-dev-copy"_s);
        copy->setIcon(tintedIcon(Icon::ContentCopy, colors.devContent));
        copy->setToolTip(u"Link kopieren"_s);
        copy->setAccessibleName(u"Link kopieren"_s);
        copy->setAutoRaise(true);
        copy->setCursor(Qt::PointingHandCursor);
        // A copy for the handler, because the reply belongs to the panel and the next sending
        // replaces it.
        const QString text = *reply.devLink;
        connect(copy, &QToolButton::clicked, copy, [text] { QGuiApplication::clipboard()->setText(text); });
        row->addWidget(copy, 0, Qt::AlignVCenter);
    }
    return box;
}

// Sends a login link and shows the outcome. The card is built twice, once to show the button busy
// and once more after the reply or the error.
void AccountPanel::sendLoginLink()
{
    if (m_sending)
        return;
    // Set before the rebuild, which reads it for the new button. It also turns away a second call
    // until the request has ended.
    m_sending = true;
    rebuild();
    QPointer<AccountPanel> self(this);
    const auto commands = m_scope.read(adminCommandsProvider);
    // Works on copies of the station and the member, so a setMember during the request does not
    // change whom the link goes to.
    runReported(this, [self, commands, stationId = m_stationId, member = m_member]() -> QCoro::Task<void> {
        try {
            LoginLinkResponse reply = co_await commands->sendLoginLink(stationId, member.userId);
            // The panel may have been destroyed during the request, and then there is nothing left
            // to update.
            if (!self)
                co_return;
            // Prefers the address the server names and falls back to the member's own. It has to
            // be read before the next line moves the reply away.
            const QString recipient = reply.sentTo.isEmpty() ? member.email.value_or(QString()) : reply.sentTo;
            self->m_lastReply = std::move(reply);
            showInfoSnackBar(self, u"Anmeldelink an "_s + recipient + u" gesendet."_s);
        } catch (...) {
            if (self)
                showErrorMessage(self, describeAccountError(std::current_exception()));
        }
        // Runs after success and after an error alike, so the button does not stay busy. This
        // rebuild is also the one that shows the code or link just stored.
        if (self) {
            self->m_sending = false;
            self->rebuild();
        }
    });
}

// Opens the contact dialog and confirms the saved change. It needs no error handling for the
// request, since the form shows a failure in its own error line and stays open.
void AccountPanel::editContact()
{
    QPointer<AccountPanel> self(this);
    // m_scope is a reference and cannot tell when its object is gone, so the coroutine gets a weak
    // pointer instead.
    QPointer<ProviderScope> scope(&m_scope);
    runReported(this, [self, scope, member = m_member, stationId = m_stationId]() -> QCoro::Task<void> {
        if (!self || !scope)
            co_return;
        const std::optional<StationMemberDto> saved = co_await showContactDialog(self, *scope, member, stationId);
        // Ends quietly when the dialog was cancelled, and also when the panel was destroyed while
        // it was open.
        if (!saved || !self)
            co_return;
        // Worded after what the server returned and not after what was typed; without an address
        // the message speaks of contact data in general.
        showInfoSnackBar(self, memberHasEmail(*saved) ? u"E-Mail-Adresse "_s + *saved->email + u" gespeichert."_s
                                                : u"Kontaktdaten gespeichert."_s);
    });
}

// Asks for the number first and sends it after the dialog has closed. A failed request therefore
// shows as a message on the panel, and the typed number has to be entered again.
void AccountPanel::editPhone()
{
    QPointer<AccountPanel> self(this);
    const auto commands = m_scope.read(adminCommandsProvider);
    runReported(this, [self, commands, member = m_member, stationId = m_stationId]() -> QCoro::Task<void> {
        const std::optional<QString> typed = co_await showPhoneDialog(self, member);
        // No value means cancelled and ends here. An empty text goes on, because it asks for the
        // number to be removed.
        if (!typed || !self)
            co_return;
        // Named first: GCC 12 destroys a temporary made inside the co_await expression twice, and
        // the number's text then goes back to the heap while still in use.
        std::optional<QString> phone;
        // Translates the dialog's empty text into no value, so the command receives either a
        // number or nothing, but not an empty text.
        if (!typed->isEmpty())
            phone = *typed;
        try {
            (void)co_await commands->updateMemberPhone(stationId, member.userId, std::move(phone));
            // Checked again after the second wait, as the panel can disappear during the request
            // as well as during the dialog.
            if (self)
                showInfoSnackBar(self, u"Telefonnummer gespeichert."_s);
        } catch (...) {
            // Uses another set of texts than the login link does. The dialog and its field have
            // gone by now, so the message has to carry the whole error.
            if (self)
                showErrorMessage(self, describeError(std::current_exception(), summaryAndFieldErrorTexts));
        }
    });
}
