/*
 * Confirms an e-mail address with a six-digit code. build() makes the form for one of two cases:
 * with a pending address only the code is asked for, otherwise an e-mail field is added. A
 * completed code, the submit button and the development hint lead to verify(), the resend button
 * to resend(); each checks its input, sets a flag and starts a coroutine that clears the flag at
 * its end. refreshControls() carries flags, error and cooldown over to the widgets, so a change of
 * that state needs a call to it.
 */
#include "features/auth/verify_screen.h"

#include "core/api/api_exception.h"
#include "core/auth/auth_controller.h"
#include "core/auth/auth_timings.h"
#include "core/router/app_router.h"
#include "core/models/common_enums.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/icons.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/widget_tasks.h"
#include "features/auth/login_controls.h"
#include "features/auth/login_layout.h"
#include "features/auth/sign_in_widgets_p.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns a copy of the state at the moment of the call. The handlers ask again instead of keeping
// the result, because the pending verification can change or vanish while the page is open.
std::optional<PendingVerification> pendingOf(ProviderScope &scope)
{
    return scope.read(authControllerProvider).pendingVerification;
}

} // namespace

VerifyScreen::VerifyScreen(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("verify-screen"));
    // Remembered so that currentEmail() still has an address after the pending verification was
    // dropped.
    if (const std::optional<PendingVerification> pending = pendingOf(scope))
        m_email = pending->email;
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(0, 0, 0, 0);
    m_cooldownTimer = new QTimer(this);
    m_cooldownTimer->setInterval(scope.read(authTimingsProvider).verifyCooldownTick);
    // Takes one off per tick, never below 0, and stops the timer at 0. The refresh updates the
    // number on the resend button and enables it again at the end.
    connect(m_cooldownTimer, &QTimer::timeout, this, [this] {
        m_cooldown = std::max(0, m_cooldown - 1);
        if (m_cooldown == 0)
            m_cooldownTimer->stop();
        refreshControls();
    });
    // followPending() can reach refreshControls(), which uses the widgets without null checks, so
    // it must not run before build() below has created them.
    watchProvider(this, scope, authControllerProvider, [this](const AuthState &) { followPending(); }, false);
    build();
}

VerifyScreen::~VerifyScreen() = default;

// A pending verification with an empty address counts as unknown, and the form then asks for the
// address.
bool VerifyScreen::addressKnown() const
{
    const std::optional<PendingVerification> pending = pendingOf(m_scope);
    return pending && !pending->email.isEmpty();
}

// The field wins while it is shown, then the pending address, then the one remembered in m_email.
// The text is returned as typed, so callers validate it themselves.
QString VerifyScreen::currentEmail() const
{
    if (m_emailField)
        return m_emailField->text();
    const std::optional<PendingVerification> pending = pendingOf(m_scope);
    return pending ? pending->email : m_email;
}

void VerifyScreen::followPending()
{
    // Only towards a known address: a sign-in drops the pending one while the router leads away.
    if (!m_known && addressKnown()) {
        // The address became known (a new code for it was sent): the field goes.
        const QString code = m_code ? m_code->text() : QString();
        // build() points m_code at a new, empty field. The digits typed so far are read before it
        // and put back after it.
        build();
        m_code->setText(code);
        return;
    }
    refreshControls();
}

// Can run again on a living page: it creates a complete new form, points the members at it and
// retires the old content at the end. Error, busy flag and cooldown live in members and so carry
// over.
void VerifyScreen::build()
{
    m_known = addressKnown();
    const std::optional<PendingVerification> pending = pendingOf(m_scope);
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *form = new QWidget();
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);
    m_errorText = new ErrorLine(ErrorLine::Look::Form, form, m_error);
    m_errorText->setObjectName(QStringLiteral("verify-error"));
    column->addWidget(m_errorText);

    // verify() and currentEmail() take a non-null pointer to mean that the field is shown. Without
    // the reset, a rebuild for a known address would leave both pointing into the old form.
    m_emailField = nullptr;
    m_emailError = nullptr;
    if (!m_known) {
        auto *label = new LoginFieldLabel(QStringLiteral("E-Mail"), form);
        m_emailField = new QLineEdit(m_email, form);
        m_emailField->setObjectName(QStringLiteral("verify-email"));
        m_emailField->setMinimumHeight(loginControlHeight(form));
        m_emailField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
        label->setField(m_emailField);
        m_emailError = new ErrorLine(ErrorLine::Look::Field, form);
        m_emailError->setObjectName(QStringLiteral("verify-email-error"));
        // Keeps m_email in step with the user's typing, so a rebuilt field starts with the same
        // text.
        connect(m_emailField, &QLineEdit::textEdited, this, [this](const QString &text) { m_email = text; });
        column->addWidget(label);
        column->addWidget(m_emailField);
        column->addWidget(m_emailError);
    }

    // Built in both cases and shown by refreshControls() only while there is a development code,
    // since one can arrive after the form was built.
    m_devHint = signInCard(QStringLiteral("verify-dev-hint"), tokens.severityFill(Severity::Info),
                           tokens.severityRing(Severity::Info), form);
    auto *hintRow = new QHBoxLayout(m_devHint);
    hintRow->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceS, DesignTokens::kSpaceS, DesignTokens::kSpaceS);
    hintRow->setSpacing(DesignTokens::kSpaceS);
    hintRow->addWidget(iconLabel(Icon::Terminal, tokens.severityText(Severity::Info), 20, m_devHint));
    m_devText = signInLabel(QString(), m_devHint, tokens.textPrimary(), 13);
    m_devText->setObjectName(QStringLiteral("verify-dev-code"));
    hintRow->addWidget(m_devText, 1);
    auto *apply = signInTextButton(QStringLiteral("Übernehmen"), m_devHint);
    apply->setObjectName(QStringLiteral("verify-dev-apply"));
    connect(apply, &QPushButton::clicked, this, [this] {
        const std::optional<PendingVerification> current = pendingOf(m_scope);
        if (!current || !current->devCode || m_busy)
            return;
        // Should setting the text already report a completed code, the verify() below finds m_busy
        // set and returns.
        m_code->setText(*current->devCode);
        verify();
    });
    hintRow->addWidget(apply);
    column->addWidget(m_devHint);

    auto *codeLabel = new LoginFieldLabel(QStringLiteral("Bestätigungscode"), form);
    m_code = new VerificationCodeField(form);
    m_code->setObjectName(QStringLiteral("verify-code"));
    codeLabel->setField(m_code);
    connect(m_code, &VerificationCodeField::completed, this, [this] { verify(); });
    column->addWidget(codeLabel);
    column->addWidget(m_code);
    column->addSpacing(DesignTokens::kSpaceS);

    m_submit = new LoginPrimaryButton(QStringLiteral("Bestätigen"), form);
    m_submit->setObjectName(QStringLiteral("verify-submit"));
    connect(m_submit, &QPushButton::clicked, this, &VerifyScreen::verify);
    column->addWidget(m_submit);
    m_resend = signInTextButton(QString(), form);
    m_resend->setObjectName(QStringLiteral("verify-resend"));
    connect(m_resend, &QPushButton::clicked, this, &VerifyScreen::resend);
    column->addWidget(m_resend, 0, Qt::AlignHCenter);

    // m_known comes from the same state as pending, so pending holds a value in the branch that
    // reads its address.
    const QString subtitle = m_known ? QStringLiteral("Wir haben einen 6-stelligen Code an ") + pending->email
                                           + QStringLiteral(" gesendet.")
                                     : QStringLiteral("Gib deine E-Mail-Adresse und den 6-stelligen Code aus der E-Mail ein.");
    auto *back = pageBackButton(QStringLiteral("verify-back"), QStringLiteral("Zurück zur Anmeldung"), [this] {
        // Dropped before the navigation, so the login page does not start with this verification
        // still pending.
        m_scope.controller(authControllerProvider).clearPendingVerification();
        m_scope.read(appRouterProvider)->go(QStringLiteral("/login"));
    }, this);
    auto *scaffold = new AuthScaffold(QStringLiteral("E-Mail bestätigen"), subtitle, form, back, nullptr, this);
    // Has to come before m_scaffold is overwritten, or the old content would stay in the layout
    // with no pointer to it. On the first build the pointer is still null.
    retireContent(m_scaffold);
    m_scaffold = scaffold;
    m_outer->addWidget(scaffold);
    refreshControls();
}

void VerifyScreen::refreshControls()
{
    const std::optional<PendingVerification> pending = pendingOf(m_scope);
    const bool dev = pending && pending->devCode;
    m_devHint->setVisible(dev);
    if (dev)
        m_devText->setText(QStringLiteral("Entwicklungsmodus – Code: ") + *pending->devCode);
    m_errorText->setMessage(m_error);
    m_code->setEnabled(!m_busy);
    m_submit->setBusy(m_busy);
    const DesignTokens &tokens = DesignTokens::of(this);
    m_resend->setText(m_cooldown > 0 ? QStringLiteral("Code erneut senden (%1 s)").arg(m_cooldown)
                                     : QStringLiteral("Code erneut senden"));
    m_resend->setIcon(m_resending ? QIcon() : tintedIcon(Icon::Refresh, tokens.scheme().primary, tokens.textDisabled()));
    // The same three conditions as the guard in resend(); keep the two in step.
    m_resend->setEnabled(!m_busy && !m_resending && m_cooldown == 0);
}

// Reached from the button, the completed signal and the hint, so m_busy keeps a second request
// from starting while one runs. The address is checked before the code, and each refusal returns
// before the flag is set.
void VerifyScreen::verify()
{
    if (m_busy)
        return;
    if (m_emailField) {
        const std::optional<QString> refused = validateEmail(m_emailField->text());
        // Set in both cases: an accepted address clears the message left by an earlier refusal.
        m_emailError->setMessage(refused);
        if (refused)
            return;
    }
    if (m_code->text().size() != VerificationCodeField::kCodeLength) {
        m_error = QStringLiteral("Bitte den 6-stelligen Code eingeben.");
        refreshControls();
        return;
    }
    m_busy = true;
    m_error.reset();
    refreshControls();
    runReported(this, verifyTask(m_code->text(), currentEmail()));
}

// Code and address are taken by value, because the coroutine outlives the call and the form may be
// rebuilt while it waits.
QCoro::Task<void> VerifyScreen::verifyTask(QString code, QString email)
{
    QPointer<VerifyScreen> self(this);
    ProviderScope *scope = &m_scope;
    std::exception_ptr failure;
    try {
        // Signed in, the router leads on; this page does not navigate.
        co_await scope->controller(authControllerProvider).verify(code, email);
    } catch (...) {
        failure = std::current_exception();
    }
    // The page may be gone after the wait, so members are used only past this check. The failure
    // is stored first and turned into a message here for the same reason.
    if (!self)
        co_return;
    if (failure) {
        if (const std::optional<ApiException> api = asApiException(unwrapError(failure))) {
            if (api->code() == QLatin1String("INVALID_CODE"))
                m_error = QStringLiteral("Der Code ist ungültig. Bitte prüfen und erneut eingeben.");
            else if (api->code() == QLatin1String("CODE_EXPIRED"))
                m_error = QStringLiteral("Der Code ist abgelaufen. Bitte einen neuen Code anfordern.");
            else
                m_error = api->message();
            // Empty, so that the next six digits verify again.
            m_code->clear();
        } else {
            // A failure that is no ApiException leaves the digits in place, so the button can send
            // them again.
            m_error = describeError(failure);
        }
    }
    m_busy = false;
    refreshControls();
}

// Checks the address even when it is the pending one, and reports a refusal in the form's error
// line rather than at the field.
void VerifyScreen::resend()
{
    if (m_busy || m_resending || m_cooldown > 0)
        return;
    const QString email = currentEmail();
    if (const std::optional<QString> refused = validateEmail(email)) {
        m_error = refused;
        refreshControls();
        return;
    }
    m_resending = true;
    m_error.reset();
    refreshControls();
    runReported(this, resendTask(email));
}

QCoro::Task<void> VerifyScreen::resendTask(QString email)
{
    QPointer<VerifyScreen> self(this);
    ProviderScope *scope = &m_scope;
    std::exception_ptr failure;
    try {
        (void)co_await scope->controller(authControllerProvider).resendCode(email);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // No cooldown after a failure: the button is available again as soon as m_resending is
        // cleared.
        m_error = describeError(failure);
    } else {
        showInfoSnackBar(self, QStringLiteral("Ein neuer Code wurde an ") + email.trimmed() + QStringLiteral(" gesendet."));
        startCooldown();
    }
    m_resending = false;
    refreshControls();
}

// Stopping first makes the first step a full interval even if the timer was running. The count
// then goes from 30 to 0 in thirty ticks.
void VerifyScreen::startCooldown()
{
    m_cooldownTimer->stop();
    m_cooldown = 30;
    m_cooldownTimer->start();
    refreshControls();
}
