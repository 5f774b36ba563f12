/*
 * Runs the sign-in page: a stack of three views, namely the form, the waiting page after a mailed
 * link, and the account list. User input, provider changes and timers update member state and then
 * call refresh, which redraws from that state; m_sentLink decides whether the page is waiting.
 * Requests run as coroutines: those the user starts share m_busy, while polling has its own flag.
 * Each coroutine holds a QPointer to the page and checks it after waiting, before it touches a
 * member. Two timers run while a link is out, one polling for the sign-in and one counting
 * seconds.
 */
#include "features/auth/magic_login_screen.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/api/server_address.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/auth/auth_timings.h"
#include "core/join/invite_code.h"
#include "core/router/app_router.h"
#include "core/join/deep_link_handler.h"
#include "core/settings/program_clock.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/text_color.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/content_slot.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/widget_tasks.h"
#include "features/auth/account_chooser.h"
#include "features/auth/login_code_form.h"
#include "features/auth/login_flow.h"
#include "features/auth/login_layout.h"
#include "features/auth/server_pill.h"
#include "features/auth/sign_in_widgets_p.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QLineEdit>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <cmath>

namespace {

const QString kSessionExpiredNotice = QStringLiteral("Deine Anmeldung ist abgelaufen – bitte melde dich neu an.");
const QString kWrongPasswordText = QStringLiteral("E-Mail oder Passwort stimmt nicht.");
const QString kSixDigitsText = QStringLiteral("Bitte den 6-stelligen Code aus der E-Mail eingeben.");

// The first word of the display name, else the account's label.
QString magicFirstName(const StoredAccount &account)
{
    // "  Anna Maria " gives "Anna". A missing name, or one made of blanks only, falls through to
    // the account's label.
    const QString name = account.displayName.value_or(QString()).trimmed();
    if (!name.isEmpty())
        return name.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).value(0);
    return account.label();
}

// The kit's line under a field, as tall as the message needs.
ErrorLine *magicFieldError(QWidget *parent, const QString &objectName)
{
    auto *line = new ErrorLine(ErrorLine::Look::Field, parent);
    line->setObjectName(objectName);
    line->setMaximumHeight(QWIDGETSIZE_MAX);
    return line;
}

QLineEdit *magicField(const QString &objectName, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setMinimumHeight(loginControlHeight(parent));
    QFont font = DesignTokens::of(parent).textStyle(TextRole::BodyLarge).font(field->font());
    // One step larger on narrow windows, in the unit the style set (the other reads -1).
    if (!isWide(parent)) {
        if (font.pixelSize() > 0)
            font.setPixelSize(font.pixelSize() + 1);
        else
            font.setPointSizeF(font.pointSizeF() + 1);
    }
    field->setFont(font);
    return field;
}

} // namespace

QString MagicLoginScreen::resendLabel(int wait)
{
    // Examples: 65 gives "1:05", 5 gives "0:05". Zero and below give the plain label, which
    // matches the moment the button is enabled.
    if (wait <= 0)
        return QStringLiteral("Erneut senden");
    return QStringLiteral("Erneut senden in %1:%2").arg(wait / 60).arg(wait % 60, 2, 10, QLatin1Char('0'));
}


LoginMode loginModeForTab(LoginTab tab)
{
    switch (tab) {
    case LoginTab::Password:
        return LoginMode::Password;
    case LoginTab::Code:
        return LoginMode::Code;
    // Link has no return of its own and shares the one below the switch, so the function yields
    // Link for a value outside the listed cases as well.
    case LoginTab::Link:
        break;
    }
    return LoginMode::Link;
}

// Builds all three views at once, fills in a known address, then subscribes to the providers and
// draws for the first time.
MagicLoginScreen::MagicLoginScreen(ProviderScope &scope, std::chrono::milliseconds pollInterval, LoginMode initialMode,
                                   QWidget *parent)
    : QWidget(parent), m_scope(scope), m_pollInterval(pollInterval), m_mode(initialMode)
{
    setObjectName(QStringLiteral("magicLoginScreen"));
    m_pollTimer.setInterval(m_pollInterval);
    m_secondTimer.setInterval(scope.read(authTimingsProvider).magicLinkTick);
    connect(&m_pollTimer, &QTimer::timeout, this, &MagicLoginScreen::poll);
    connect(&m_secondTimer, &QTimer::timeout, this, &MagicLoginScreen::tick);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_views = new QStackedWidget(this);
    outer->addWidget(m_views);
    // Each view is made inside the stack: moving a built view there would
    // restyle and measure all its text again.
    m_formView = buildFormView();
    m_waitingView = buildWaitingView();
    m_chooserView = new LoginAccountsView(scope, m_views);
    m_views->addWidget(m_formView);
    m_views->addWidget(m_waitingView);
    m_views->addWidget(m_chooserView);

    // The views must exist by now: the address is written into the form's field, and the watchers
    // below end in refresh, which uses the widgets without checking for null.
    const AuthState auth = scope.read(authControllerProvider);
    const std::optional<StoredAccount> relogin = scope.read(reloginAccountProvider);
    // Remembered even when a pending verification supplies the address, because onReloginEmail
    // compares later changes with it.
    m_reloginEmail = relogin ? relogin->email : std::nullopt;
    // The address waiting for verification wins over that of the account to sign in to again.
    if (auth.pendingVerification)
        m_email->setText(auth.pendingVerification->email);
    else if (m_reloginEmail)
        m_email->setText(*m_reloginEmail);

    watchProvider(this, scope, reloginAccountProvider,
                  [this](const std::optional<StoredAccount> &account) {
                      onReloginEmail(account ? account->email : std::nullopt);
                  },
                  false);
    watchProvider(this, scope, serverBaseUrlProvider, [this](const QString &server) { onServerChanged(server); }, false);
    watchProvider(this, scope, authControllerProvider, [this](const AuthState &) { refresh(); }, false);
    watchProvider(this, scope, showAccountChooserProvider, [this](const bool &) { refresh(); }, false);
    watchProvider(this, scope, addingAccountReturnToProvider, [this](const std::optional<StoredAccount> &) { refresh(); },
                  false);
    watchProvider(this, scope, backToAccountsAvailableProvider, [this](const bool &) { refresh(); }, false);
    watchProvider(this, scope, deepLinkLoginProvider, [this](const DeepLinkLoginState &) { refresh(); }, false);
    if (m_mode == LoginMode::Code)
        m_takenOverCode.reset();
    // One explicit draw after all subscriptions, so the page is right before anything changes.
    refresh();
}

MagicLoginScreen::~MagicLoginScreen()
{
    // Requests still running are not cancelled here; they find their QPointer empty when they
    // resume and stop.
    stopTimers();
}

QDateTime MagicLoginScreen::now() const
{
    return programNow(m_scope);
}

// --- Form

QWidget *MagicLoginScreen::buildFormView()
{
    // Creates the widgets of every mode once. What is visible, enabled or filled with a message is
    // decided later in refreshForm, so nothing here depends on the current mode except the
    // switch's first selection.
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *body = new QWidget();
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);

    // An empty place whose heading refreshForm exchanges when the title or subtitle changes.
    m_headingHolder = new QWidget(body);
    new QVBoxLayout(m_headingHolder);
    m_headingHolder->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_headingHolder);
    column->addWidget(new NoAccountOnServerHint(m_scope, body));

    m_formError = new ErrorLine(ErrorLine::Look::Form, body);
    column->addWidget(m_formError);

    m_deepLinkBusy = new QWidget(body);
    auto *busyRow = new QHBoxLayout(m_deepLinkBusy);
    busyRow->setContentsMargins(0, 0, 0, 0);
    busyRow->addWidget(signInLabel(QStringLiteral("Anmeldelink wird geprüft …"), m_deepLinkBusy, tokens.textSecondary()));
    column->addWidget(m_deepLinkBusy);

    m_modeSwitch = new LoginModeSwitch(m_mode, body);
    connect(m_modeSwitch, &LoginModeSwitch::modeChanged, this, &MagicLoginScreen::setMode);
    column->addWidget(m_modeSwitch);
    column->addSpacing(DesignTokens::kSpaceM);

    // Stays empty until refreshForm puts the code form in it, and is emptied again when the code
    // mode is left.
    m_codeHolder = new QWidget(body);
    new QVBoxLayout(m_codeHolder);
    m_codeHolder->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_codeHolder);

    // Must be created before the three calls below, which use it as the parent of their widgets.
    m_credentials = new QWidget(body);
    auto *fields = new QVBoxLayout(m_credentials);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(DesignTokens::kSpaceXs);
    addEmailField(fields);
    fields->addWidget(buildPasswordBlock());
    fields->addWidget(buildLinkHint());
    column->addWidget(m_credentials);

    QWidget *primarySlot = buildPrimarySlot();

    m_registerPrompt = new LoginRegisterPrompt([this] { m_scope.read(appRouterProvider)->go(QStringLiteral("/register")); },
                                               isWide(this));

    QWidget *top = buildTopLinks();

    // The top links, the body, the button slot, the register prompt and the pill are made without
    // a parent. LoginLayout takes them into its column and thereby owns them.
    return new LoginLayout(LoginLayoutParts{.topLink = top,
                                            .body = body,
                                            .primaryAction = primarySlot,
                                            .registerPrompt = m_registerPrompt,
                                            .serverPill = new ServerPill(m_scope)},
                           m_views);
}

// The address with its label and error line.
void MagicLoginScreen::addEmailField(QVBoxLayout *fields)
{
    auto *emailLabel = new LoginFieldLabel(QStringLiteral("E-Mail-Adresse"), m_credentials);
    fields->addWidget(emailLabel);
    m_email = magicField(QStringLiteral("loginEmailField"), m_credentials);
    emailLabel->setField(m_email);
    m_email->setPlaceholderText(QStringLiteral("name@klinik.at"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    connect(m_email, &QLineEdit::textChanged, this, &MagicLoginScreen::onEmailChanged);
    // Enter moves on to the password where one is needed; in the link mode the address is all
    // there is, so it sends at once.
    connect(m_email, &QLineEdit::returnPressed, this, [this] {
        if (m_mode == LoginMode::Password)
            m_password->setFocus(Qt::TabFocusReason);
        else
            send();
    });
    fields->addWidget(m_email);
    m_emailError = magicFieldError(m_credentials, QStringLiteral("loginEmailError"));
    fields->addWidget(m_emailError);

}

// The password with its visibility toggle, its errors and the two links below it.
QWidget *MagicLoginScreen::buildPasswordBlock()
{
    m_passwordBlock = new QWidget(m_credentials);
    auto *passwordColumn = new QVBoxLayout(m_passwordBlock);
    passwordColumn->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
    passwordColumn->setSpacing(DesignTokens::kSpaceXs);
    auto *passwordLabel = new LoginFieldLabel(QStringLiteral("Passwort"), m_passwordBlock);
    passwordColumn->addWidget(passwordLabel);
    m_password = magicField(QStringLiteral("loginPasswordField"), m_passwordBlock);
    passwordLabel->setField(m_password);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    // A button of its own inside the field: a line-edit action never takes the keyboard focus.
    m_passwordToggle = new QToolButton(m_password);
    m_passwordToggle->setObjectName(QStringLiteral("passwordVisibilityToggle"));
    m_passwordToggle->setCursor(Qt::ArrowCursor);
    m_passwordToggle->setFocusPolicy(Qt::StrongFocus);
    m_passwordToggle->setAutoRaise(true);
    m_passwordToggle->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_passwordToggle->setIconSize(QSize(20, 20));
    auto *toggleRow = new QHBoxLayout(m_password);
    toggleRow->setContentsMargins(0, 0, DesignTokens::kSpaceXs, 0);
    toggleRow->addStretch(1);
    toggleRow->addWidget(m_passwordToggle);
    // The toggle lies on top of the field. Reserving its width plus the gap keeps long input from
    // running underneath it.
    m_password->setTextMargins(0, 0, m_passwordToggle->sizeHint().width() + DesignTokens::kSpaceXs, 0);
    // Only flips the flag; refreshForm derives the echo mode, icon and tool tip from it, so they
    // cannot disagree.
    connect(m_passwordToggle, &QToolButton::clicked, this, [this] {
        m_passwordHidden = !m_passwordHidden;
        refresh();
    });
    connect(m_password, &QLineEdit::returnPressed, this, &MagicLoginScreen::login);
    // textEdited reports the user's edits but not setText. The first edit after a refused password
    // removes the error line; with the flag down, further edits cost no redraw.
    connect(m_password, &QLineEdit::textEdited, this, [this] {
        if (m_passwordError) {
            m_passwordError = false;
            refresh();
        }
    });
    passwordColumn->addWidget(m_password);
    m_passwordValidationText = magicFieldError(m_passwordBlock, QStringLiteral("loginPasswordError"));
    passwordColumn->addWidget(m_passwordValidationText);
    m_passwordInlineError = new ErrorLine(ErrorLine::Look::Inline, m_passwordBlock);
    m_passwordInlineError->setObjectName(QStringLiteral("loginPasswordInlineError"));
    m_passwordInlineError->setMessageFont(m_passwordInlineError->font());
    passwordColumn->addWidget(m_passwordInlineError);
    m_forgotLink = new LoginTextLink(QStringLiteral("Passwort vergessen? Link per E-Mail schicken"),
                                     [this] { forgotPassword(); }, m_passwordBlock);
    // refreshForm shows this link only while a verification is pending.
    m_verifyLink = new LoginTextLink(QStringLiteral("Ich habe einen Bestätigungscode"), [this] {
        m_scope.read(appRouterProvider)->go(QStringLiteral("/verify"));
    }, m_passwordBlock);
    for (QPushButton *link : {m_forgotLink, m_verifyLink}) {
        auto *row = new QHBoxLayout();
        alignLinkStart(link);
        row->addWidget(link);
        row->addStretch(1);
        passwordColumn->addLayout(row);
    }
    return m_passwordBlock;
}

// The link mode's note that no password is needed.
QWidget *MagicLoginScreen::buildLinkHint()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    m_linkHint = new QWidget(m_credentials);
    auto *hintRow = new QHBoxLayout(m_linkHint);
    hintRow->setContentsMargins(0, DesignTokens::kSpaceS, 0, DesignTokens::kSpaceXs);
    hintRow->setSpacing(DesignTokens::kSpaceS);
    hintRow->addWidget(iconLabel(Icon::Mail, tokens.textSecondary(), 18, m_linkHint), 0, Qt::AlignTop);
    hintRow->addWidget(signInLabel(QStringLiteral("Wir schicken dir einen Link – kein Passwort nötig. Du kannst ihn auch am "
                                                  "Handy öffnen."),
                                   m_linkHint, tokens.textSecondary()),
                       1);
    return m_linkHint;
}

// "Anmelden" or "Anmeldelink senden", and the note on the stored sign-in below them.
QWidget *MagicLoginScreen::buildPrimarySlot()
{
    m_primaryHolder = new QWidget();
    auto *primary = new QVBoxLayout(m_primaryHolder);
    primary->setContentsMargins(0, DesignTokens::kSpaceM, 0, 0);
    m_loginButton = new LoginPrimaryButton(QStringLiteral("Anmelden"), m_primaryHolder);
    m_loginButton->setObjectName(QStringLiteral("loginSubmit"));
    m_sendButton = new LoginPrimaryButton(QStringLiteral("Anmeldelink senden"), m_primaryHolder);
    m_sendButton->setObjectName(QStringLiteral("loginSendLink"));
    connect(m_loginButton, &QPushButton::clicked, this, &MagicLoginScreen::submit);
    connect(m_sendButton, &QPushButton::clicked, this, &MagicLoginScreen::submit);
    primary->addWidget(m_loginButton);
    primary->addWidget(m_sendButton);
    // Under the buttons, and under the code form's own button in the code mode.
    auto *primarySlot = new QWidget();
    auto *slot = new QVBoxLayout(primarySlot);
    slot->setContentsMargins(0, 0, 0, 0);
    slot->setSpacing(DesignTokens::kSpaceS);
    slot->addWidget(m_primaryHolder);
    slot->addWidget(new LoginStorageNote(m_scope, primarySlot));
    return primarySlot;
}

// Back to the account that was signed in, or to the list of accounts.
QWidget *MagicLoginScreen::buildTopLinks()
{
    auto *top = new QWidget();
    auto *topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(0, 0, 0, 0);
    // Both buttons exist all the time, and refreshForm shows at most one of them.
    m_returnToAccount = new ReturnToAccountButton(m_scope, top);
    m_backToAccounts = new BackToAccountsButton(m_scope, top);
    topColumn->addWidget(m_returnToAccount);
    topColumn->addWidget(m_backToAccounts);
    return top;
}


// --- Drawing

void MagicLoginScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The width decides between wide and narrow details, such as the divider of the register
    // prompt and the alignment of the waiting page, so each resize redraws.
    refresh();
}

// The one place that picks the view. It can be called at any time after construction and works
// from the current state alone, so callers change members first and call it last.
void MagicLoginScreen::refresh()
{
    // A sent link outranks everything else: neither the chooser nor the form can replace the
    // waiting page until otherAddress clears m_sentLink.
    if (m_sentLink) {
        m_views->setCurrentWidget(m_waitingView);
        refreshWaiting();
        return;
    }
    // The code mode always shows the form, even when an account list would be available.
    const bool chooser = m_mode != LoginMode::Code && m_scope.read(showAccountChooserProvider);
    m_views->setCurrentWidget(chooser ? m_chooserView : m_formView);
    // Also runs while the chooser is in front, so the hidden form is up to date when it comes
    // forward.
    refreshForm();
}

// Brings every widget of the form in line with the mode, the busy flag, the stored messages and
// the providers.
void MagicLoginScreen::refreshForm()
{
    const AuthState auth = m_scope.read(authControllerProvider);
    const std::optional<StoredAccount> returnTo = m_scope.read(addingAccountReturnToProvider);
    m_returnToAccount->setVisible(returnTo.has_value());
    // The way back to the earlier account has precedence; the account list is offered only without
    // it.
    m_backToAccounts->setVisible(!returnTo && m_scope.read(backToAccountsAvailableProvider));

    const QString title = returnTo ? QStringLiteral("Konto hinzufügen") : QStringLiteral("Anmelden");
    const std::optional<QString> subtitle =
        returnTo ? std::optional<QString>(magicFirstName(*returnTo)
                                          + QStringLiteral(" bleibt angemeldet. Du wechselst später mit einem Tipp aufs Profilbild."))
                 : std::nullopt;
    const QString key = title + subtitle.value_or(QString());
    // refresh runs on every resize and state change. Comparing the text first keeps the heading
    // widget in place unless its words really differ.
    if (key != m_headingKey) {
        m_headingKey = key;
        ContentSlot(m_headingHolder->layout()).replace(new LoginHeading(title, subtitle, m_headingHolder));
    }

    const DeepLinkLoginState deepLink = m_scope.read(deepLinkLoginProvider);
    // One line serves three sources in this order: the page's own error, the deep link's error,
    // then the notice of an expired session. With none of them the message is empty and the line
    // is cleared.
    std::optional<QString> shown = m_error ? m_error : deepLink.error;
    if (!shown && auth.sessionExpired)
        shown = kSessionExpiredNotice;
    m_formError->setMessage(shown);
    m_deepLinkBusy->setVisible(deepLink.busy);

    m_modeSwitch->setSelected(m_mode);
    m_modeSwitch->setSwitchEnabled(!m_busy);
    m_modeSwitch->setEnabled(!m_busy);

    const bool code = m_mode == LoginMode::Code;
    // The form is created on entering the code mode and receives a code taken over from the e-mail
    // field through its constructor only. Leaving the mode deletes it, so the next entry starts
    // with a new one.
    if (code && !m_codeForm) {
        m_codeForm = new LoginCodeForm(m_scope, m_takenOverCode, m_codeHolder);
        m_codeHolder->layout()->addWidget(m_codeForm);
    } else if (!code && m_codeForm) {
        // Leaving the code mode drops any unanswered question of the form.
        delete m_codeForm.data();
    }
    m_codeHolder->setVisible(code);
    m_credentials->setVisible(!code);
    m_primaryHolder->setVisible(!code);

    const bool password = m_mode == LoginMode::Password;
    m_passwordBlock->setVisible(password);
    m_linkHint->setVisible(m_mode == LoginMode::Link);
    m_loginButton->setVisible(password);
    m_sendButton->setVisible(m_mode == LoginMode::Link);
    // Both buttons get the busy state although one of them is hidden, so a change of mode cannot
    // reveal a stale one.
    m_loginButton->setBusy(m_busy);
    m_sendButton->setBusy(m_busy);
    m_email->setEnabled(!m_busy);
    m_password->setEnabled(!m_busy);
    m_password->setEchoMode(m_passwordHidden ? QLineEdit::Password : QLineEdit::Normal);
    const DesignTokens &tokens = DesignTokens::of(this);
    // Icon and tool tip name what a click will do, not the present state: a hidden password offers
    // to show it.
    m_passwordToggle->setIcon(
        tintedIcon(m_passwordHidden ? Icon::Visibility : Icon::VisibilityOff, tokens.textSecondary()));
    m_passwordToggle->setToolTip(m_passwordHidden ? QStringLiteral("Passwort anzeigen") : QStringLiteral("Passwort verbergen"));
    // Not drawn, since the button is icon-only, but it gives assistive technology a name that
    // changes with the state.
    m_passwordToggle->setText(m_passwordToggle->toolTip());
    // The local check comes first; the server's message about the address appears only when the
    // local check has nothing to say.
    m_emailError->setMessage(m_emailValidation ? m_emailValidation : m_emailFieldError);
    m_passwordValidationText->setMessage(m_passwordValidation);
    m_passwordInlineError->setMessage(m_passwordError ? std::optional(kWrongPasswordText) : std::nullopt);
    m_forgotLink->setEnabled(!m_busy);
    m_verifyLink->setVisible(auth.pendingVerification.has_value());
    m_verifyLink->setEnabled(!m_busy);
    m_registerPrompt->setEnabled(!m_busy);
    m_registerPrompt->setDivider(isWide(this));
}

// Draws the waiting page in one of two faces, link valid or link expired. It reads m_sentLink
// without checking it, so it may run only while a link is out; refresh ensures that. The second
// timer brings it here about once per tick.
void MagicLoginScreen::refreshWaiting()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const bool expired = m_linkExpired;
    const bool wide = isWide(this);
    m_waitingTopLink->setVisible(m_scope.read(addingAccountReturnToProvider).has_value());

    const QColor symbolColour = expired ? tokens.textSecondary() : tokens.scheme().primary;
    m_mailSymbol->setPixmap(
        iconPixmap(expired ? Icon::MarkEmailUnread : Icon::Mail, symbolColour, 32, m_mailSymbol->devicePixelRatioF()));
    setFillLook(m_mailSymbol, expired ? tokens.scheme().surfaceContainerHigh : tokens.severityFill(Severity::Info), 32);
    m_waitingTitle->setText(expired ? QStringLiteral("Link abgelaufen") : QStringLiteral("Prüfe dein Postfach"));
    // The message is rich text for the sake of the bold address. Escaping makes characters such as
    // & or < in the typed address appear as they are.
    const QString address = QStringLiteral("<b>") + m_sentEmail.toHtmlEscaped() + QStringLiteral("</b>");
    if (expired) {
        m_waitingMessage->setText(QStringLiteral("Der Anmeldelink an ") + address
                                  + QStringLiteral(" ist nicht mehr gültig. Fordere einfach einen neuen an."));
    } else {
        // Measured from the time of sending, not from now, so the stated duration stays the same
        // while the seconds pass.
        const int minutes = validityMinutes(m_sentAt, m_sentLink->expiresAt);
        // arg works on the last literal only, before the parts are joined; a %1 inside the address
        // would therefore stay untouched.
        m_waitingMessage->setText(QStringLiteral("Wir haben einen Anmeldelink an ") + address
                                  + QStringLiteral(" geschickt. Er ist %1 %2 gültig.")
                                        .arg(minutes)
                                        .arg(minutes == 1 ? QStringLiteral("Minute") : QStringLiteral("Minuten")));
    }
    // Read out when it changes (sent, expired), not on every tick.
    const QString spoken = QTextDocumentFragment::fromHtml(m_waitingMessage->text()).toPlainText();
    // The text depends on the address, the validity and the expiry but not on the countdown, so it
    // compares equal on ordinary ticks. After a resend with the same address and duration it is
    // equal too, unless the expired text came in between.
    if (spoken != m_waitingSpoken) {
        m_waitingSpoken = spoken;
        announceAlert(m_waitingMessage, spoken);
    }
    m_waitingCard->setVisible(!expired);
    m_waitingError->setMessage(m_error);

    const bool devCode = m_sentLink->devCode.has_value();
    const bool devLink = m_sentLink->devLink.has_value();
    // Code and link are optional parts of the server's answer. The frame shows if either came, and
    // each line inside depends on its own value.
    m_devHint->setVisible(devCode || devLink);
    m_devCodeText->setVisible(devCode);
    if (devCode) {
        m_devCodeText->setText(QStringLiteral("Entwicklungsmodus – Code: <b>") + m_sentLink->devCode->toHtmlEscaped()
                               + QStringLiteral("</b>"));
    }
    m_devLinkText->setVisible(devLink);
    m_devLinkText->setText(m_sentLink->devLink.value_or(QString()));
    m_devCopy->setVisible(devLink);
    // Applying the code makes no sense once the link has expired, while the texts themselves stay
    // readable.
    m_devApply->setVisible(devCode && !expired);

    // The code field and the link that reveals it exclude each other, and both vanish on expiry.
    m_codeEntry->setVisible(!expired && m_codeEntryShown);
    m_showCodeLink->setVisible(!expired && !m_codeEntryShown);
    m_showCodeLink->setEnabled(!m_busy);
    m_codeField->setEnabled(!m_busy);
    m_codeSubmit->setEnabled(!m_busy);

    m_newLinkButton->setVisible(expired);
    m_newLinkButton->setBusy(m_busy);
    m_resendButton->setVisible(!expired);
    m_resendButton->setText(resendLabel(m_resendWait));
    // Needs both: no request under way and a countdown that has reached 0. The label above shows
    // the same counter.
    m_resendButton->setEnabled(!m_busy && m_resendWait == 0);
    m_resendRow->setDirection(wide && !expired ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // The same action in two shapes, a button on wide windows and a text link on narrow ones. Both
    // are kept enabled or disabled together.
    m_otherAddressButton->setVisible(wide);
    m_otherAddressLink->setVisible(!wide);
    m_otherAddressButton->setEnabled(!m_busy);
    m_otherAddressLink->setEnabled(!m_busy);
    m_spamLine->setVisible(!expired);
    m_spamText->setAlignment(wide ? Qt::AlignLeft : Qt::AlignHCenter);
    m_spamLine->layout()->setAlignment(m_spamLink, wide ? Qt::AlignLeft : Qt::AlignHCenter);
    m_spamLink->setEnabled(!m_busy);
}

// --- Form operations

void MagicLoginScreen::setInitialMode(LoginMode mode)
{
    // While a link is out the wish is dropped, so the waiting page and its mode stay as they are.
    if (!m_sentLink)
        setMode(mode);
}

// Changes the mode and clears the messages that belonged to the old one. The typed address and
// password are kept, so switching back and forth loses no input.
void MagicLoginScreen::setMode(LoginMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    // A code taken over survives only on the way into the code mode; onEmailChanged stores it just
    // before calling here.
    if (mode != LoginMode::Code)
        m_takenOverCode.reset();
    m_error.reset();
    m_passwordError = false;
    m_emailFieldError.reset();
    m_emailValidation.reset();
    m_passwordValidation.reset();
    refresh();
}

void MagicLoginScreen::onEmailChanged(const QString &text)
{
    if (!looksLikeLoginCode(text))
        return;
    // A login code typed into the e-mail field goes to the code form.
    const QString code = normalizeInviteCode(text);
    {
        // Clearing the field would emit textChanged and enter this method a second time.
        const QSignalBlocker block(m_email);
        m_email->clear();
    }
    // Must be set before setMode, whose refresh builds the code form with it.
    m_takenOverCode = code;
    setMode(LoginMode::Code);
}

// Follows the address of the account to sign in to again without overwriting what the user is
// doing.
void MagicLoginScreen::onReloginEmail(const std::optional<QString> &email)
{
    const std::optional<QString> previous = m_reloginEmail;
    m_reloginEmail = email;
    // The new address is already stored at this point, but a page waiting for a link leaves the
    // field alone. A resend reads that field, so it must keep the address the link went to.
    if (m_sentLink || email == previous)
        return;
    // A new address replaces the content of the field. If the address disappears, the field is
    // cleared only when it still holds exactly that address; anything else typed there stays.
    if (email)
        m_email->setText(*email);
    else if (previous && m_email->text() == *previous)
        m_email->clear();
}

void MagicLoginScreen::onServerChanged(const QString &server)
{
    // A link is valid only for the server that sent it, so a move to another server ends the wait.
    // Two spellings that sameServer treats as equal do not.
    if (m_sentLink && m_sentServer && !sameServer(server, *m_sentServer))
        otherAddress();
}

bool MagicLoginScreen::validateForm()
{
    // Both checks run before the result is formed, so an empty form shows both messages at once.
    // Outside the password mode the second message is always cleared.
    m_emailValidation = validateEmail(m_email->text());
    m_passwordValidation = (m_mode == LoginMode::Password && m_password->text().isEmpty())
                               ? std::optional<QString>(QStringLiteral("Bitte Passwort eingeben."))
                               : std::nullopt;
    return !m_emailValidation && !m_passwordValidation;
}

void MagicLoginScreen::submit()
{
    if (m_mode == LoginMode::Password)
        login();
    else
        send();
}

void MagicLoginScreen::login()
{
    // Enter in the password field arrives here directly, not through the button, so the busy check
    // cannot be left to the button.
    if (m_busy)
        return;
    m_error.reset();
    m_passwordError = false;
    m_emailFieldError.reset();
    const bool valid = validateForm();
    if (!valid) {
        refresh();
        return;
    }
    // Set before the task starts, so a second trigger returns at the top; the refresh then
    // disables the fields and shows the progress mark.
    m_busy = true;
    refresh();
    runReported(this, loginTask(m_email->text(), m_password->text()));
}

// Takes its arguments by value, because the fields may change or vanish while the request runs.
// All outcomes meet at the end, where the busy state is lifted.
QCoro::Task<void> MagicLoginScreen::loginTask(QString email, QString password)
{
    QPointer<MagicLoginScreen> self(this);
    ProviderScope *scope = &m_scope;
    // Read before waiting: the server may be changed in the meantime, and the attempt must be
    // noted for the one that was asked.
    const QString server = scope->read(serverBaseUrlProvider);
    std::exception_ptr failure;
    try {
        co_await scope->controller(authControllerProvider).login(std::move(email), std::move(password));
    } catch (...) {
        // Kept instead of handled on the spot, so success and failure pass the same check for the
        // page and the same note of the attempt.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    noteSignInAttempt(*scope, server, failure);
    if (failure) {
        const std::optional<ApiException> api = asApiException(unwrapError(failure));
        if (api && api->code() == QLatin1String("EMAIL_NOT_VERIFIED")) {
            // Changing the route may destroy this page, hence the second check of self before any
            // member is written.
            scope->read(appRouterProvider)->go(QStringLiteral("/verify"));
            if (!self)
                co_return;
        } else if (api && api->code() == QLatin1String("INVALID_CREDENTIALS")) {
            // A refused password gets its own line under the field instead of the general one at
            // the top.
            m_passwordError = true;
        } else if (api) {
            m_error = api->message();
            // The general message and the one about the address can both be present; the latter
            // appears under the e-mail field.
            m_emailFieldError = api->fieldError(QStringLiteral("email"));
        } else {
            // Errors that did not come as an API answer are turned into a text here.
            m_error = describeError(failure);
        }
    }
    m_busy = false;
    refresh();
}

void MagicLoginScreen::forgotPassword()
{
    // The order matters: setMode clears the old messages, then send checks the address already in
    // the field. If it is empty or malformed, the message appears in the link mode and nothing is
    // sent.
    setMode(LoginMode::Link);
    send();
}

// --- E-mail sign-in

int MagicLoginScreen::validityMinutes(const std::optional<QDateTime> &sentAt, const QDateTime &expiresAt)
{
    // Without a time of sending or a valid expiry there is nothing to measure, so the default is
    // stated.
    if (!sentAt || !expiresAt.isValid())
        return kDefaultValidityMinutes;
    const qint64 seconds = sentAt->secsTo(expiresAt);
    // Rounded to the nearest minute, which absorbs the seconds the answer took: 890 s is 14.83 and
    // gives 15.
    const auto minutes = static_cast<qint64>(std::llround(double(seconds) / 60.0));
    // A result outside 1 to 10080 is replaced by the default. 20 s rounds to 0 and an expiry
    // before the sending turns negative, so both end there.
    return minutes >= 1 && minutes <= 10080 ? int(minutes) : kDefaultValidityMinutes;
}

// Serves the first sending from the form as well as both ways of asking again from the waiting
// page.
void MagicLoginScreen::send()
{
    if (m_busy)
        return;
    // The address is checked for the first sending only. On a resend it has passed this check
    // before, and the form with its error line is not in view.
    if (!m_sentLink) {
        m_passwordValidation.reset();
        m_emailValidation = validateEmail(m_email->text());
        if (m_emailValidation) {
            refresh();
            return;
        }
    }
    m_busy = true;
    m_error.reset();
    refresh();
    runReported(this, sendTask(m_email->text().trimmed(), m_scope.read(serverBaseUrlProvider)));
}

// On success it writes the whole state of the wait in one go; on failure it leaves an earlier link
// untouched.
QCoro::Task<void> MagicLoginScreen::sendTask(QString email, QString server)
{
    QPointer<MagicLoginScreen> self(this);
    ProviderScope *scope = &m_scope;
    std::exception_ptr failure;
    std::optional<MagicLinkStartResponse> answer;
    try {
        // The address is passed on without being moved, since it is stored below as m_sentEmail.
        answer = co_await scope->controller(authControllerProvider).startMagicLink(email);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    noteSignInAttempt(*scope, server, failure);
    if (answer) {
        scope->controller(deepLinkLoginProvider).clear();
        // This value turns the page into the waiting page at the next refresh. A resend simply
        // replaces it, which also brings an expired page back to life together with the cleared
        // flag below.
        m_sentLink = *answer;
        // Kept for onServerChanged and for noting a later attempt with the code.
        m_sentServer = server;
        m_sentEmail = email;
        m_sentAt = now();
        m_linkExpired = false;
        m_codeField->clear();
        // The countdown starts anew with every link sent and blocks the resend button until tick
        // has brought it to 0.
        m_resendWait = kResendWaitSeconds;
        startTimers();
    } else {
        // m_sentLink is unchanged here, so the message appears where the user is: on the form
        // after a first attempt, on the waiting page after a resend.
        m_error = describeError(failure, magicLinkErrorTexts);
    }
    m_busy = false;
    refresh();
}

void MagicLoginScreen::startTimers()
{
    stopTimers();
    m_pollTimer.start();
    m_secondTimer.start();
}

void MagicLoginScreen::stopTimers()
{
    m_pollTimer.stop();
    m_secondTimer.stop();
}

// Runs once per tick of the second timer: counts down the resend wait and notices the expiry
// without asking the server.
void MagicLoginScreen::tick()
{
    if (m_resendWait > 0)
        --m_resendWait;
    // The exact moment of expiry already counts as expired. Either branch redraws once, because
    // markExpired refreshes by itself.
    if (m_sentLink && !m_linkExpired && now() >= m_sentLink->expiresAt)
        markExpired();
    else
        refresh();
}

void MagicLoginScreen::markExpired()
{
    m_linkExpired = true;
    // Only the polling ends. The second timer goes on, so m_resendWait still reaches 0 after the
    // expiry.
    m_pollTimer.stop();
    refresh();
}

void MagicLoginScreen::poll()
{
    // A slow reply is never overlapped: the next tick waits for it.
    if (!m_sentLink || m_pollRunning || m_linkExpired)
        return;
    // Separate from m_busy, so the polling in the background does not disable the page's controls.
    m_pollRunning = true;
    // The task gets its own copy of the answer, because m_sentLink can be replaced or cleared
    // while the request is under way.
    runReported(this, pollTask(*m_sentLink));
}

// Asks once whether the link has been opened. Only a sign-in or one of the three codes below
// changes the page; everything else waits for the next poll.
QCoro::Task<void> MagicLoginScreen::pollTask(MagicLinkStartResponse answer)
{
    QPointer<MagicLoginScreen> self(this);
    ProviderScope *scope = &m_scope;
    bool signedIn = false;
    std::exception_ptr failure;
    try {
        signedIn = co_await scope->controller(authControllerProvider).pollMagicLink(std::move(answer));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Lowered before any of the returns below; otherwise one unsuccessful poll would be the last.
    m_pollRunning = false;
    if (signedIn) {
        // Nothing is left to poll or to count once the sign-in has come through.
        stopTimers();
        co_return;
    }
    // No error and no sign-in: the link has not been used yet, and the timer asks again.
    if (!failure)
        co_return;
    const std::optional<ApiException> api = asApiException(unwrapError(failure));
    // A failure that is no API answer, such as a lost connection, is passed over in silence and
    // the polling goes on.
    if (!api)
        co_return;
    if (api->code() == QLatin1String("LINK_EXPIRED") || api->code() == QLatin1String("NOT_FOUND")) {
        markExpired();
    } else if (api->code() == QLatin1String("LINK_USED")) {
        // The expired face alone would not explain a used link, so the reason is shown with it. It
        // is set first because markExpired redraws.
        m_error = describeError(failure, magicLinkErrorTexts);
        markExpired();
    }
}

void MagicLoginScreen::submitCode()
{
    if (m_busy || !m_sentLink)
        return;
    QString code = m_codeField->text();
    // Blanks are removed before counting, so "123 456" counts as six. Any other length is refused
    // here without a request.
    code.remove(QRegularExpression(QStringLiteral("\\s")));
    if (code.size() != VerificationCodeField::kCodeLength) {
        m_error = kSixDigitsText;
        refresh();
        return;
    }
    m_busy = true;
    m_error.reset();
    refresh();
    // Uses the address the link was sent to, not the present content of the e-mail field.
    runReported(this, submitCodeTask(code, m_sentEmail));
}

QCoro::Task<void> MagicLoginScreen::submitCodeTask(QString code, QString email)
{
    QPointer<MagicLoginScreen> self(this);
    ProviderScope *scope = &m_scope;
    std::exception_ptr failure;
    try {
        co_await scope->controller(authControllerProvider).loginWithMagicCode(std::move(code), std::move(email));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The attempt counts for the server the link came from. The current server stands in only if
    // the wait was given up meanwhile and m_sentServer is empty.
    noteSignInAttempt(*scope, m_sentServer.value_or(scope->read(serverBaseUrlProvider)), failure);
    if (!failure) {
        stopTimers();
    } else {
        m_error = describeError(failure, magicLinkErrorTexts);
        // A refused code is removed, so the next one can be typed straight away.
        m_codeField->clear();
        const std::optional<ApiException> api = asApiException(unwrapError(failure));
        if (api && api->code() == QLatin1String("LINK_EXPIRED")) {
            // The same two steps as markExpired but without its redraw, since the refresh below
            // follows anyway.
            m_linkExpired = true;
            m_pollTimer.stop();
        }
    }
    m_busy = false;
    refresh();
}

// Gives up the sent link and returns to the form, in the given mode if there is one. The address
// stays in its field and can be corrected there.
void MagicLoginScreen::otherAddress(std::optional<LoginMode> mode)
{
    stopTimers();
    // Has to be cleared before setMode or refresh, which would otherwise draw the waiting page
    // again.
    m_sentLink.reset();
    m_sentServer.reset();
    m_linkExpired = false;
    m_error.reset();
    m_passwordError = false;
    m_resendWait = 0;
    m_codeEntryShown = false;
    m_codeField->clear();
    // setMode returns without drawing when the mode is unchanged. It is therefore used only for a
    // real change, and every other case redraws below.
    if (mode && *mode != m_mode) {
        setMode(*mode);
        return;
    }
    refresh();
}
