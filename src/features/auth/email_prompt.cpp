/*
 * Asks a user without an e-mail address to add one, and holds the dialog that adds, changes or
 * withdraws an address. The card's visibility is derived from the current user and a per-account
 * dismissed flag, and the card rebuilds itself whenever a watched provider changes. Its button
 * opens the dialog, which sends the address through the auth controller and closes its overlay
 * with the address the link went to. showOwnEmailDialog hands that result, or nothing after a
 * dismissal, to its caller, which may also be the settings page.
 */
#include "features/auth/email_prompt.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/join/deep_link_handler.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "core/models/common_enums.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/icons.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/snack_bar.h"
#include "features/auth/login_controls.h"
#include "features/auth/sign_in_widgets_p.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>

Q_LOGGING_CATEGORY(lcEmailPrompt, "velmoranthix.auth.emailprompt")

namespace {

// An empty string counts as no address, so after a true result the text can be dereferenced and
// shown.
bool present(const std::optional<QString> &text)
{
    return text && !text->isEmpty();
}

// The dialog's form: the address field and its three actions.
class OwnEmailDialog final : public QWidget {
public:
    // Builds the form in one of two shapes, depending on whether there is a current address. The
    // click handlers use m_write, which is created near the end; that works because they cannot
    // fire before the constructor returns.
    OwnEmailDialog(ProviderScope &scope, ModalOverlay *overlay, std::optional<QString> current, std::optional<QString> pending)
        : m_scope(scope), m_overlay(overlay), m_current(std::move(current)), m_pending(std::move(pending))
    {
        setObjectName(QStringLiteral("own-email-dialog"));
        const DesignTokens &tokens = DesignTokens::of(overlay);
        // Guards the uses of *m_current below: the text for a change dereferences it only when
        // this is true.
        const bool changing = present(m_current);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(DesignTokens::kSpaceM);
        auto *title = signInLabel(changing ? QStringLiteral("E-Mail ändern") : QStringLiteral("E-Mail hinterlegen"), this,
                                  tokens.textPrimary(), 20, true);
        title->setObjectName(QStringLiteral("own-email-title"));
        column->addWidget(title);
        auto *text = signInLabel(
            changing ? QStringLiteral("Zur Sicherheit schicken wir zuerst einen Link an deine bisherige Adresse ") + *m_current
                           + QStringLiteral(". Erst wenn du die Änderung dort freigibst und danach den Link an die neue "
                                            "Adresse öffnest, wird sie übernommen.")
                     : QStringLiteral("Wir schicken dir einen Link zur Bestätigung. Danach kannst du dich auch mit einem "
                                      "Link per E-Mail anmelden."),
            this, tokens.dialogContentText(), 14);
        text->setObjectName(QStringLiteral("own-email-text"));
        column->addWidget(text);
        // Withdrawing needs an address to go back to as well as a pending one. Otherwise
        // m_withdraw stays null, and code that uses it has to check.
        const bool withdrawable = changing && present(m_pending);
        if (withdrawable) {
            auto *change = signInLabel(pendingChangeText(*m_current, *m_pending), this, tokens.dialogContentText(), 14);
            change->setObjectName(QStringLiteral("own-email-pending"));
            column->addWidget(change);
        }
        auto *label = new LoginFieldLabel(QStringLiteral("E-Mail-Adresse"), this);
        m_field = new QLineEdit(this);
        m_field->setObjectName(QStringLiteral("own-email-field"));
        m_field->setMinimumHeight(DesignTokens::kTouchTarget);
        m_field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
        label->setField(m_field);
        m_error = new ErrorLine(ErrorLine::Look::Field, this);
        m_error->setObjectName(QStringLiteral("own-email-error"));
        // Caps the message at three lines plus 2 px, so a line spacing of 16 allows 50 px and a
        // long error cannot stretch the dialog further.
        m_error->setMaximumHeight(m_error->fontMetrics().lineSpacing() * 3 + 2);
        connect(m_field, &QLineEdit::returnPressed, this, [this] { save(); });
        column->addWidget(label);
        column->addWidget(m_field);
        column->addWidget(m_error);

        auto *actions = new QHBoxLayout();
        actions->setSpacing(DesignTokens::kSpaceS);
        if (withdrawable) {
            m_withdraw = signInTextButton(QStringLiteral("Änderung zurückziehen"), this);
            m_withdraw->setObjectName(QStringLiteral("own-email-withdraw"));
            // A withdrawal is an ordinary write that sends the current address again. It skips
            // save(), so the content of the field does not matter.
            connect(m_withdraw, &QPushButton::clicked, this, [this] { send(*m_current); });
            actions->addWidget(m_withdraw);
        }
        actions->addStretch(1);
        m_cancel = signInTextButton(QStringLiteral("Abbrechen"), this);
        m_cancel->setObjectName(QStringLiteral("own-email-cancel"));
        connect(m_cancel, &QPushButton::clicked, this, [this] {
            // While a write runs, the cancel button does nothing, so the dialog stays to show the
            // outcome.
            if (!m_write->isBusy() && m_overlay)
                m_overlay->requestDismiss();
        });
        actions->addWidget(m_cancel);
        m_submit = new LoginPrimaryButton(QStringLiteral("Link senden"), this);
        m_submit->setObjectName(QStringLiteral("own-email-submit"));
        m_submit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        connect(m_submit, &QPushButton::clicked, this, [this] { save(); });
        actions->addWidget(m_submit);
        column->addLayout(actions);
        QList<QWidget *> others{m_cancel};
        if (m_withdraw)
            others.append(m_withdraw);
        // Created after the error line and the buttons because it takes them as arguments. The
        // busy callback makes the field read-only, so the address being sent cannot be edited
        // meanwhile.
        m_write = new GuardedAction(
            this,
            [this](bool busy) {
                m_field->setReadOnly(busy);
                m_submit->setBusy(busy);
            },
            m_error, others);
        m_write->setDescribe([](std::exception_ptr failure) { return describeError(failure, ownEmailErrorTexts); });
        // Focus at once, also when the overlay focuses its first control.
        setFocusProxy(m_field);
    }

private:
    // Enter in the field and the submit button both end here, so the busy check stops a second
    // write from either. A refused address shows its message and sends nothing.
    void save()
    {
        if (m_write->isBusy())
            return;
        if (const std::optional<QString> refused = validateEmail(m_field->text())) {
            m_error->setMessage(refused);
            return;
        }
        send(m_field->text());
    }

    void send(const QString &address)
    {
        // Carries the answer from the work to the follow-up. Both closures hold a share, so it
        // lives as long as either of them.
        const auto user = std::make_shared<std::optional<UserDto>>();
        m_write->run(
            [scope = QPointer<ProviderScope>(&m_scope), address, user]() -> QCoro::Task<void> {
                if (scope)
                    *user = co_await scope->controller(authControllerProvider).updateOwnEmail(address);
            },
            [this, address, user] {
                // Prefers the pending address of the returned user, which is what the server
                // stored. Without one it falls back to the typed text without outer spaces, so " x
                // " becomes "x".
                const QString sentTo = *user && present((*user)->pendingEmail) ? *(*user)->pendingEmail : address.trimmed();
                if (m_overlay)
                    m_overlay->finish(sentTo);
            });
    }

    ProviderScope &m_scope;
    // Weak, because the overlay can be gone before a write ends; finish() and requestDismiss() are
    // called only after a check.
    QPointer<ModalOverlay> m_overlay;
    std::optional<QString> m_current;
    std::optional<QString> m_pending;
    GuardedAction *m_write = nullptr;
    QLineEdit *m_field = nullptr;
    ErrorLine *m_error = nullptr;
    QPushButton *m_withdraw = nullptr;
    QPushButton *m_cancel = nullptr;
    LoginPrimaryButton *m_submit = nullptr;
};

} // namespace

// The flag belongs to the active account, so switching accounts computes it anew. Both providers
// are watched before the early return, which keeps the two dependencies even while no account is
// active. A missing entry counts as not dismissed.
bool EmailPromptDismissed::build(Ref &ref)
{
    const std::optional<QString> account = ref.watch(activeAccountIdProvider);
    const std::shared_ptr<PreferencesStore> preferences = ref.watch(sharedPreferencesProvider);
    if (!account)
        return false;
    return preferences->getBool(PreferenceKeys::emailPromptDismissedFor(*account)).value_or(false);
}

void EmailPromptDismissed::dismiss()
{
    // Set before the write, so the card hides even when storing fails. Without an active account
    // this state is all that changes, as there is no key to store under.
    setState(true);
    const std::optional<QString> account = ref().read(activeAccountIdProvider);
    if (!account)
        return;
    // Only PreferencesError is caught and logged; another exception would reach the caller.
    try {
        ref().read(sharedPreferencesProvider)->setBool(PreferenceKeys::emailPromptDismissedFor(*account), true);
    } catch (const PreferencesError &error) {
        // The card stays hidden for this run; the next start asks again.
        qCWarning(lcEmailPrompt).noquote() << QStringLiteral("E-Mail-Hinweis konnte nicht gespeichert werden: ")
                                                  + QString::fromStdString(error.what());
    }
}

// True only for a signed-in user without an address who has not dismissed the prompt. A pending
// address does not count as one, so the card stays and can report the link that was sent. The
// dismissed flag is watched only once the user qualifies.
bool buildEmailPromptVisible(Ref &ref)
{
    const std::optional<UserDto> user = ref.watch(currentUserProvider);
    if (!user || present(user->email))
        return false;
    return !ref.watch(emailPromptDismissedProvider);
}

QString pendingEmailText(const QString &address)
{
    return QStringLiteral("Bestätigungslink an ") + address + QStringLiteral(" gesendet");
}

// The two addresses appear in the opposite order to the parameters: current A and pending B read
// "Gib die Änderung auf B über den Link an A frei". Swapping the arguments would send the user to
// the wrong mailbox.
QString pendingChangeText(const QString &current, const QString &pending)
{
    return QStringLiteral("Gib die Änderung auf ") + pending + QStringLiteral(" über den Link an ") + current
           + QStringLiteral(" frei – danach kommt ein Link an die neue Adresse.");
}

namespace {

// The first two codes get a fixed sentence. The third has no text and selects a wording mode
// instead.
constexpr ErrorText kOwnEmailErrorRows[] = {
    {.code = u"EMAIL_TAKEN", .text = u"Diese E-Mail-Adresse gehört bereits zu einem anderen Konto."},
    {.code = u"EMAIL_LOCKED", .text = u"Deine E-Mail-Adresse ist bereits bestätigt."},
    // The dialog sends the address alone: its field's message.
    {.code = u"VALIDATION_ERROR", .wording = ErrorWording::FieldLines},
};

} // namespace

const ErrorTexts ownEmailErrorTexts{kOwnEmailErrorRows};

EmailPromptCard::EmailPromptCard(ProviderScope &scope, QMargins margin, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("email-prompt"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin);
    // Ignores the new value, since rebuild() reads all it needs from the scope; one handler can
    // therefore serve three providers of different types. The layout must exist before the first
    // rebuild() below, which adds the card to it.
    const auto follow = [this](const auto &) { rebuild(); };
    watchProvider(this, scope, emailPromptVisibleProvider, follow, false);
    watchProvider(this, scope, currentUserProvider, follow, false);
    watchProvider(this, scope, emailConfirmationProvider, follow, false);
    rebuild();
}

EmailPromptCard::~EmailPromptCard() = default;

// Replaces the whole card instead of updating its labels. m_card is cleared before the visibility
// check, so a hidden prompt keeps no pointer to retired content.
void EmailPromptCard::rebuild()
{
    retireContent(m_card);
    m_card = nullptr;
    const bool visible = m_scope.read(emailPromptVisibleProvider);
    setVisible(visible);
    if (!visible)
        return;
    const std::optional<UserDto> user = m_scope.read(currentUserProvider);
    // Turns an empty pending address into no value, so the checks below need only test pending.
    const std::optional<QString> pending =
        user && present(user->pendingEmail) ? user->pendingEmail : std::optional<QString>();
    // The confirmation error belongs to a link already sent, so it is read only while an address
    // is pending.
    const std::optional<QString> confirmationError = pending ? m_scope.read(emailConfirmationProvider) : std::nullopt;

    const DesignTokens &tokens = DesignTokens::of(this);
    auto *card = signInCard(QStringLiteral("email-prompt-card"), tokens.severityFill(Severity::Info),
                            tokens.severityRing(Severity::Info), this);
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceXs);
    row->setSpacing(DesignTokens::kSpaceM);
    row->addWidget(iconLabel(Icon::AlternateEmail, tokens.scheme().primary, 24, card), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout();
    column->setSpacing(DesignTokens::kSpaceXxs);
    auto *title = signInLabel(pending ? pendingEmailText(*pending) : QStringLiteral("E-Mail hinterlegen"), card,
                              tokens.textPrimary(), 14, true);
    title->setObjectName(QStringLiteral("email-prompt-title"));
    column->addWidget(title);
    auto *text = signInLabel(pending ? QStringLiteral("Öffne den Link in der E-Mail – erst dann gehört die Adresse zu "
                                                      "deinem Konto.")
                                     : QStringLiteral("Damit kannst du dich auch ohne Code anmelden – z. B. auf einem "
                                                      "neuen Handy."),
                             card, tokens.textSecondary(), 13);
    text->setObjectName(QStringLiteral("email-prompt-text"));
    column->addWidget(text);
    if (confirmationError) {
        auto *error = signInLabel(*confirmationError, card, tokens.fieldErrorText(), 13);
        error->setObjectName(QStringLiteral("email-prompt-error"));
        column->addWidget(error);
    }
    auto *buttons = new QHBoxLayout();
    // The negative left margin moves the buttons kSpaceS to the left of the texts above.
    buttons->setContentsMargins(-DesignTokens::kSpaceS, 0, 0, 0);
    buttons->setSpacing(0);
    auto *open = signInTextButton(pending ? QStringLiteral("Andere Adresse") : QStringLiteral("E-Mail hinterlegen"), card);
    open->setObjectName(QStringLiteral("email-prompt-open"));
    QPointer<EmailPromptCard> self(this);
    connect(open, &QPushButton::clicked, this, [this, self] {
        // Opens without a current address, because the card shows only for users who have none;
        // the dialog then offers no withdrawal. The callback can come after the card is gone or
        // hidden, hence the weak pointer and the visibility check. No address means the dialog was
        // dismissed, and nothing is shown.
        showOwnEmailDialog(this, m_scope, std::nullopt, std::nullopt, [self](std::optional<QString> sentTo) {
            if (!self || !sentTo || !self->isVisible())
                return;
            showInfoSnackBar(self, QStringLiteral("Fast geschafft – bitte bestätige den Link, den wir an ") + *sentTo
                                       + QStringLiteral(" geschickt haben."));
        });
    });
    buttons->addWidget(open);
    auto *later = signInTextButton(QStringLiteral("Später"), card);
    later->setObjectName(QStringLiteral("email-prompt-later"));
    // dismiss() changes the flag that emailPromptVisibleProvider watches, and that change leads
    // back to rebuild(), which hides the card.
    connect(later, &QPushButton::clicked, this, [this] { m_scope.controller(emailPromptDismissedProvider).dismiss(); });
    buttons->addWidget(later);
    buttons->addStretch(1);
    column->addLayout(buttons);
    row->addLayout(column, 1);
    layout()->addWidget(card);
    m_card = card;
}

// Opens the dialog over context and returns its overlay. onResult may be empty; otherwise it gets
// the address a link was sent to, or no value when the overlay finished without a result.
ModalOverlay *showOwnEmailDialog(QWidget *context, ProviderScope &scope, std::optional<QString> current,
                                 std::optional<QString> pending, std::function<void(std::optional<QString>)> onResult)
{
    auto *overlay = new ModalOverlay(context, {.form = ModalOverlay::Form::Dialog, .maxWidth = 480});
    overlay->setObjectName(QStringLiteral("own-email-overlay"));
    overlay->setContent(new OwnEmailDialog(scope, overlay, std::move(current), std::move(pending)));
    QPointer<QWidget> guard(context);
    // Connected before open(), so no finish can be missed. With context as the receiver, the
    // connection ends when that widget is destroyed.
    QObject::connect(overlay, &ModalOverlay::finished, context, [overlay, guard, onResult = std::move(onResult)] {
        if (!guard || !onResult)
            return;
        const std::any &result = overlay->result();
        // The cast requires a QString, the type send() passes to finish(); a result of another
        // type would make std::any_cast throw.
        onResult(result.has_value() ? std::optional<QString>(std::any_cast<QString>(result)) : std::nullopt);
    });
    overlay->open();
    return overlay;
}

// Holds the dismissed flag: build() supplies the starting value and dismiss() sets it to true.
const ControllerProvider<EmailPromptDismissed> emailPromptDismissedProvider(QStringLiteral("emailPromptDismissed"));

// Derived from the user and the flag above, with nothing to set directly: to change it, change one
// of those.
const Provider<bool> emailPromptVisibleProvider(QStringLiteral("emailPromptVisible"), buildEmailPromptVisible);
