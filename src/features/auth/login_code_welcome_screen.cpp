/*
 * Builds the page that turns a redeemed personal code into an account, and handles its submission.
 * The constructor reads the pending invitation from loginCodeInviteProvider; with one, buildForm
 * lays out the fields, and without one the page stays empty and routes back to the code form.
 * start clears old errors, validates and hands over to startTask, which sends the entries through
 * the auth controller and then either clears the invitation or sorts the failure into m_error and
 * m_emailError. m_busy spans the request and blocks a second one. The invitation lives in the
 * provider, not in this widget, so success and back both have to clear it there.
 */
#include "features/auth/login_code_welcome_screen.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/auth/auth_controller.h"
#include "core/router/app_router.h"
#include "core/shell/shell_destinations.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/gender_selector.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/auth/email_prompt.h"
#include "features/auth/login_code_flow.h"
#include "features/auth/login_controls.h"
#include "features/auth/login_layout.h"
#include "features/auth/sign_in_widgets_p.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kLockedByLeadText = QStringLiteral("Von der Stationsleitung eingetragen.");

// The kit's line under a field, as tall as the message needs.
ErrorLine *welcomeFieldError(QWidget *parent)
{
    auto *line = new ErrorLine(ErrorLine::Look::Field, parent);
    line->setMaximumHeight(QWIDGETSIZE_MAX);
    return line;
}

// A locked field is read-only rather than disabled, so its text can still be selected and is read
// by validate and startTask like typed text. The lock is also independent of setBusy, which
// toggles only the enabled state.
QLineEdit *welcomeNameField(const QString &objectName, const QString &text, bool locked, QWidget *parent)
{
    const DesignTokens &tokens = DesignTokens::of(parent);
    auto *field = new QLineEdit(text, parent);
    field->setObjectName(objectName);
    field->setMinimumHeight(loginControlHeight(parent));
    field->setReadOnly(locked);
    if (locked) {
        // Own sheet: the locked field's text in the secondary colour; the theme's field rule sets the colour.
        field->setStyleSheet(QStringLiteral("QLineEdit { color: %1; }").arg(tokens.textSecondary().name()));
        auto *lock = field->addAction(tintedIcon(Icon::Lock, tokens.textSecondary()), QLineEdit::TrailingPosition);
        lock->setText(QStringLiteral("von der Stationsleitung eingetragen"));
        lock->setToolTip(QStringLiteral("von der Stationsleitung eingetragen"));
    }
    return field;
}

// "Persönliche Einladung" and where it leads.
QWidget *welcomeInviteBadge(const LoginCodeRedeemResponse &response, QWidget *body)
{
    const DesignTokens &tokens = DesignTokens::of(body);
    // A missing station name becomes an empty string, so absent and empty take the same branch
    // below: station "A" in organisation "B" reads "A · B", without a station just "B".
    const QString stationName = response.stationName.value_or(QString());
    auto *badge = signInCard(QStringLiteral("inviteBadge"), tokens.severityFill(Severity::Info),
                             tokens.severityRing(Severity::Info), body);
    auto *badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL, DesignTokens::kSpaceM);
    badgeRow->setSpacing(DesignTokens::kSpaceM);
    badgeRow->addWidget(iconLabel(Icon::Drafts, tokens.scheme().primary, 24, badge), 0, Qt::AlignTop);
    auto *badgeText = new QVBoxLayout();
    badgeText->setSpacing(DesignTokens::kSpaceXxs);
    badgeText->addWidget(signInLabel(QStringLiteral("Persönliche Einladung"), badge, tokens.textPrimary(), 0, true));
    badgeText->addWidget(signInLabel(stationName.isEmpty() ? response.organizationName
                                                           : stationName + QStringLiteral(" · ") + response.organizationName,
                                     badge, tokens.textSecondary()));
    badgeRow->addLayout(badgeText, 1);
    return badge;
}

} // namespace

LoginCodeWelcomeScreen::LoginCodeWelcomeScreen(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("loginCodeWelcomeScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const std::optional<LoginCodeInvite> invite = scope.read(loginCodeInviteProvider);
    if (!invite) {
        // Opened without an invitation: an empty page, then back to the code form.
        QPointer<LoginCodeWelcomeScreen> self(this);
        // The redirect waits for the event loop, so navigation does not start while this
        // constructor is still running. The invitation is read again then, because one set in the
        // meantime must not be sent away.
        QTimer::singleShot(0, this, [self] {
            if (self && !self->m_scope.read(loginCodeInviteProvider))
                self->m_scope.read(appRouterProvider)->go(QStringLiteral("/login?tab=code"));
        });
        return;
    }
    // Set only on this path. Without an invitation the control pointers stay null, and start
    // relies on this flag to return before it touches them.
    m_hasInvite = true;
    // The screen keeps its own copy of the code, so the request does not depend on what the
    // provider holds by then.
    m_code = invite->code;
    buildForm();
}

// Needs an invitation in the provider, since it dereferences the value unchecked; the constructor
// tests for one before calling. The layout must also be installed on this widget already, because
// the last line adds to it.
void LoginCodeWelcomeScreen::buildForm()
{
    // A copy, not a reference into the provider: response below refers into it and has to stay
    // valid while the whole form is built.
    const LoginCodeInvite invite = *m_scope.read(loginCodeInviteProvider);
    const LoginCodeRedeemResponse &response = invite.response;
    const std::optional<LoginCodePrefill> prefill = response.prefill;
    const QString firstName = prefill ? prefill->firstName.value_or(QString()) : QString();
    const QString lastName = prefill ? prefill->lastName.value_or(QString()) : QString();
    // A name counts as entered by the lead only if something is left after trimming. A prefill of
    // "  " therefore leaves the field editable, where validate will ask for a real name.
    m_firstLocked = !firstName.trimmed().isEmpty();
    m_lastLocked = !lastName.trimmed().isEmpty();
    // Starts with the prefilled gender or none; startTask sends whatever is here, whether it came
    // from the lead or from the selector.
    m_gender = prefill ? prefill->gender : std::nullopt;
    m_genderLocked = m_gender.has_value();

    const DesignTokens &tokens = DesignTokens::of(this);
    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);

    const QString stationName = response.stationName.value_or(QString());
    column->addWidget(welcomeInviteBadge(response, body));
    column->addSpacing(DesignTokens::kSpaceM);

    const QString greeting = stationName.isEmpty() ? response.organizationName : shortStationName(stationName);
    // The reassuring text appears only when both names are locked; with one of them open the
    // person is asked to check the name.
    const QString subtitle =
        m_firstLocked && m_lastLocked
            ? QStringLiteral("Dein Name ist von der Stationsleitung eingetragen – danach bist du sofort im Team und siehst den Dienstplan.")
            : QStringLiteral("Prüf deinen Namen – danach bist du sofort im Team und siehst den Dienstplan.");
    column->addWidget(new LoginHeading(QStringLiteral("Willkommen bei ") + greeting, subtitle, body));

    m_errorText = new ErrorLine(ErrorLine::Look::Form, body);
    column->addWidget(m_errorText);

    addNameFields(column, body, firstName, lastName);

    column->addSpacing(DesignTokens::kSpaceXs);
    addGender(column, body);

    column->addSpacing(DesignTokens::kSpaceXs);
    addEmailField(column, body);
    column->addSpacing(DesignTokens::kSpaceM);

    m_startButton = new LoginPrimaryButton(QStringLiteral("Loslegen"));
    m_startButton->setObjectName(QStringLiteral("welcomeStart"));
    m_startButton->setIcon(tintedIcon(Icon::ArrowForward, tokens.textOnAccent()));
    // Mirrors the button so that the arrow icon comes after the word instead of before it.
    m_startButton->setLayoutDirection(Qt::RightToLeft);
    connect(m_startButton, &QPushButton::clicked, this, &LoginCodeWelcomeScreen::start);

    m_backLink = new LoginTextLink(QStringLiteral("Anderen Code eingeben"), [this] { back(); });
    m_backLink->setIcon(tintedIcon(Icon::ArrowBack, tokens.scheme().primary));

    auto *layout = new LoginLayout(LoginLayoutParts{.topLink = m_backLink, .body = body, .primaryAction = m_startButton},
                                   this);
    // The cast holds because the constructor installed a QVBoxLayout on this widget before calling
    // here. The explicit this-> is needed, as the local variable layout hides the method of that
    // name.
    static_cast<QVBoxLayout *>(this->layout())->addWidget(layout);
}

// The names, locked where the lead entered them.
void LoginCodeWelcomeScreen::addNameFields(QVBoxLayout *column, QWidget *body, const QString &firstName,
                                          const QString &lastName)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *firstNameLabel = new LoginFieldLabel(QStringLiteral("Vorname"), body);
    column->addWidget(firstNameLabel);
    m_firstName = welcomeNameField(QStringLiteral("welcomeFirstName"), firstName, m_firstLocked, body);
    firstNameLabel->setField(m_firstName);
    column->addWidget(m_firstName);
    m_firstNameError = welcomeFieldError(body);
    column->addWidget(m_firstNameError);
    auto *lastNameLabel = new LoginFieldLabel(QStringLiteral("Nachname"), body);
    column->addWidget(lastNameLabel);
    m_lastName = welcomeNameField(QStringLiteral("welcomeLastName"), lastName, m_lastLocked, body);
    lastNameLabel->setField(m_lastName);
    column->addWidget(m_lastName);
    m_lastNameError = welcomeFieldError(body);
    column->addWidget(m_lastNameError);
    // Return walks from the first name to the last name; sending the form by Return is wired to
    // the e-mail field only.
    connect(m_firstName, &QLineEdit::returnPressed, m_lastName, [this] { m_lastName->setFocus(); });
    // One hint covers both fields, so it is added once even if both names are locked.
    if (m_firstLocked || m_lastLocked)
        column->addWidget(signInLabel(kLockedByLeadText, body, tokens.textSecondary(), 12));
}

// The gender as the lead entered it, or the choice of it.
void LoginCodeWelcomeScreen::addGender(QVBoxLayout *column, QWidget *body)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    // A gender set by the lead is shown as plain text. No selector is created, so m_genderSelector
    // stays null and setBusy has to check for that.
    if (m_genderLocked) {
        auto *locked = new QWidget(body);
        locked->setObjectName(QStringLiteral("welcomeLockedGender"));
        auto *lockedColumn = new QVBoxLayout(locked);
        lockedColumn->setContentsMargins(0, 0, 0, 0);
        lockedColumn->setSpacing(DesignTokens::kSpaceXs);
        lockedColumn->addWidget(new LoginFieldLabel(QStringLiteral("Geschlecht"), locked));
        auto *row = new QHBoxLayout();
        row->addWidget(signInLabel(enumLabel(*m_gender), locked, tokens.textSecondary()));
        auto *lock = iconLabel(Icon::Lock, tokens.textSecondary(), 16, locked);
        lock->setAccessibleName(QStringLiteral("von der Stationsleitung eingetragen"));
        row->addWidget(lock);
        row->addStretch(1);
        lockedColumn->addLayout(row);
        lockedColumn->addWidget(signInLabel(kLockedByLeadText, locked, tokens.textSecondary(), 12));
        column->addWidget(locked);
    } else {
        m_genderSelector = new GenderSelector(
            m_gender,
            [this](std::optional<Gender> gender) {
                // A choice made while the request runs is undone in the selector, so what it shows
                // stays equal to the m_gender that was sent.
                if (m_busy) {
                    m_genderSelector->setCurrent(m_gender);
                    return;
                }
                m_gender = gender;
            },
            QStringLiteral("Optional – bestimmt nur die Anrede in Texten über dich."), body);
        m_genderSelector->setObjectName(QStringLiteral("welcomeGender"));
        column->addWidget(m_genderSelector);
    }
}

// The optional address for signing in without a code later.
void LoginCodeWelcomeScreen::addEmailField(QVBoxLayout *column, QWidget *body)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *emailLabel = new LoginFieldLabel(QStringLiteral("E-Mail-Adresse (optional)"), body);
    column->addWidget(emailLabel);
    m_email = new QLineEdit(body);
    emailLabel->setField(m_email);
    m_email->setObjectName(QStringLiteral("welcomeEmail"));
    m_email->setPlaceholderText(QStringLiteral("name@klinik.at"));
    m_email->setMinimumHeight(loginControlHeight(body));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    connect(m_email, &QLineEdit::returnPressed, this, &LoginCodeWelcomeScreen::start);
    // textEdited fires for typing but not for setText. The first keystroke removes the old
    // message, whether it came from validate or from the server, and the check for an existing one
    // saves a refresh on each further key.
    connect(m_email, &QLineEdit::textEdited, this, [this] {
        if (m_emailError) {
            m_emailError.reset();
            refreshErrors();
        }
    });
    column->addWidget(m_email);
    m_emailErrorText = welcomeFieldError(body);
    m_emailErrorText->setObjectName(QStringLiteral("welcomeEmailError"));
    column->addWidget(m_emailErrorText);
    column->addWidget(signInLabel(QStringLiteral("Damit kannst du dich später auch ohne Code anmelden. Wir schicken dir "
                                                 "einen Link zur Bestätigung."),
                                  body, tokens.textSecondary(), 12));
}

// Checks all three fields before returning, so the person sees every problem at once. With "Anna",
// a blank last name and no e-mail, only the last name gets a message and the result is false. The
// name messages go straight to their lines, while the e-mail message is kept in a member because
// the server's answer can replace it later.
bool LoginCodeWelcomeScreen::validate()
{
    const std::optional<QString> first = m_firstName->text().trimmed().isEmpty()
                                             ? std::optional<QString>(QStringLiteral("Bitte Vorname eingeben."))
                                             : std::nullopt;
    const std::optional<QString> last = m_lastName->text().trimmed().isEmpty()
                                            ? std::optional<QString>(QStringLiteral("Bitte Nachname eingeben."))
                                            : std::nullopt;
    const QString email = m_email->text().trimmed();
    // The address is optional: blank input is no error, and only a non-empty one goes through
    // validateEmail.
    m_emailError = email.isEmpty() ? std::nullopt : validateEmail(email);
    m_firstNameError->setMessage(first);
    m_lastNameError->setMessage(last);
    refreshErrors();
    return !first && !last && !m_emailError;
}

// Redraws only the two messages held in members. The lines under the names are not touched here;
// validate alone writes them.
void LoginCodeWelcomeScreen::refreshErrors()
{
    m_errorText->setMessage(m_error);
    m_emailErrorText->setMessage(m_emailError);
}

// Re-enabling does not unlock a prefilled name, since read-only is a separate property of the
// field.
void LoginCodeWelcomeScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_startButton->setBusy(busy);
    m_backLink->setEnabled(!busy);
    m_firstName->setEnabled(!busy);
    m_lastName->setEnabled(!busy);
    m_email->setEnabled(!busy);
    if (m_genderSelector)
        m_genderSelector->setEnabled(!busy);
}

// Reached from the button and from Return in the e-mail field, so the busy check is what keeps a
// second request from starting beside the first.
void LoginCodeWelcomeScreen::start()
{
    if (m_busy || !m_hasInvite)
        return;
    // Messages of the previous attempt go first; m_error in particular is not reset by validate
    // and would otherwise stay visible during the new request.
    m_error.reset();
    m_emailError.reset();
    refreshErrors();
    if (!validate())
        return;
    runReported(this, startTask());
}

// The screen may be deleted while the request is pending, so self is checked after the wait before
// any member is used. The scope is held in a local pointer for the same reason: the success branch
// uses it without reading from this object.
QCoro::Task<void> LoginCodeWelcomeScreen::startTask()
{
    QPointer<LoginCodeWelcomeScreen> self(this);
    ProviderScope *scope = &m_scope;
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await scope->controller(authControllerProvider)
            .completeLoginCode(m_code, m_email->text(), m_firstName->text(), m_gender, m_lastName->text());
    } catch (...) {
        // The failure is stored instead of handled here, so that the check on self comes before
        // the members are written.
        failure = std::current_exception();
    }
    if (!failure) {
        const std::optional<UserDto> user = scope->read(currentUserProvider);
        // The notice needs the screen as its anchor and appears only when the signed-in user has
        // an address waiting for confirmation.
        if (self && user && user->pendingEmail) {
            showInfoSnackBar(self, pendingEmailText(*user->pendingEmail)
                                       + QStringLiteral(" – öffne ihn, dann gehört die Adresse zu deinem Konto."));
        }
        // Runs even if the screen is gone, as a used invitation must not remain in the provider.
        scope->controller(loginCodeInviteProvider).set(std::nullopt);
    }
    if (!self)
        co_return;
    if (failure) {
        // An address already taken is shown under the e-mail field alone. A validation error with
        // field details fills both places: its message above the form, its "email" entry under the
        // field. Everything else, including a validation error without field details, becomes one
        // message above the form.
        const std::optional<ApiException> api = asApiException(unwrapError(failure));
        if (api && api->code() == QLatin1String("EMAIL_TAKEN")) {
            m_emailError = describeError(failure, loginCodeErrorTexts);
        } else if (api && api->code() == QLatin1String("VALIDATION_ERROR") && !api->fieldErrors().isEmpty()) {
            m_error = api->message();
            m_emailError = api->fieldError(QStringLiteral("email"));
        } else {
            m_error = describeError(failure, loginCodeErrorTexts);
        }
        refreshErrors();
    }
    // Reached after success as well as after failure, so the controls are released in both cases.
    setBusy(false);
}

// Gives up the invitation before navigating, so a later visit to this page without a new one leads
// back to the code form.
void LoginCodeWelcomeScreen::back()
{
    m_scope.controller(loginCodeInviteProvider).set(std::nullopt);
    m_scope.read(appRouterProvider)->go(QStringLiteral("/login?tab=code"));
}
