/*
 * Takes a login code that was typed, read from a picture or opened as a link, and leads it to
 * redeem(), directly or after a question. submit() handles typed text, while pictures and links
 * meet in apply(), which compares the server named by the code with the current one. The handlers
 * record what is to be shown in optional members, and refresh() brings the widgets in line with
 * them, so a change to these members shows only after refresh(). m_busy is set while a server
 * change or a redemption runs and keeps a second one from starting.
 */
#include "features/auth/login_code_form.h"

#include "core/api/error_texts.h"
#include "core/api/server_address.h"
#include "core/auth/auth_controller.h"
#include "core/auth/server_profiles.h"
#include "core/join/invite_code.h"
#include "core/join/join_link.h"
#include "core/join/link_server.h"
#include "core/qr/join_platform.h"
#include "core/router/app_router.h"
#include "core/join/deep_link_handler.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/widget_tasks.h"
#include "features/auth/login_code_flow.h"
#include "features/auth/login_controls.h"
#include "features/auth/login_flow.h"
#include "features/auth/server_pill.h"
#include "features/auth/sign_in_widgets_p.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kCodeEmptyText = QStringLiteral("Bitte gib deinen Login-Code ein (XXXX-XXXX-XXXX).");
const QString kCodeLengthText = QStringLiteral("Der Login-Code hat 12 Zeichen (XXXX-XXXX-XXXX) – bitte prüfe die Eingabe.");
const QString kNotALoginCodeText = QStringLiteral("Das ist kein Login-Code von Velmoranthix.");
const QString kSeparateAccountText =
    QStringLiteral("Die Anmeldung wird als eigenes Konto mit diesem Server gespeichert – andere Konten bleiben angemeldet.");

// The stretch comes first and pushes both buttons to the right edge. The row has no parent yet;
// the caller hands it over with addLayout().
QHBoxLayout *codeCardButtons(QWidget *card, QPushButton *cancel, QPushButton *confirm)
{
    Q_UNUSED(card);
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(cancel);
    row->addWidget(confirm);
    return row;
}

// "Server: <name>": the readable host, or the profile's own name with it.
QString confirmServerName(const ServerEntry &entry)
{
    // The host stays in the text even when the profile has a name of its own, because the name
    // alone does not tell where the code is sent. A name equal to the label derived from the
    // address adds nothing and is dropped.
    const QString host = displayServerHost(entry.baseUrl);
    if (!entry.displayName.isEmpty() && entry.displayName != serverLabel(entry.baseUrl))
        return entry.displayName + QStringLiteral(" (") + host + QLatin1Char(')');
    return host;
}

} // namespace

// The widgets must all exist before the closing refresh(), which uses each of them without a null
// check and hides the cards and the hint while their members are empty. An initial code is only
// filled in; the person still has to submit it.
LoginCodeForm::LoginCodeForm(ProviderScope &scope, std::optional<QString> initialCode, QWidget *parent)
    : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("loginCodeForm"));
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(DesignTokens::kSpaceS);

    column->addWidget(signInLabel(
        QStringLiteral("Mit dem persönlichen Code von deiner Stationsleitung – vom Ausdruck, aus dem PDF oder aus der E-Mail."),
        this, tokens.textSecondary()));

    m_errorText = new ErrorLine(ErrorLine::Look::Form, this);
    column->addWidget(m_errorText);

    addQuestionCards(column);

    // No camera scanning on this platform: the scan button and its divider never appear.
    const bool cameraScan = scope.read(joinCapabilitiesProvider).cameraScan;

    column->addSpacing(DesignTokens::kSpaceXs);
    addCodeField(column);

    column->addWidget(buildStationHint());

    column->addSpacing(DesignTokens::kSpaceXs);
    m_submit = new LoginPrimaryButton(QStringLiteral("Mit Code anmelden"), this);
    m_submit->setObjectName(QStringLiteral("loginCodeSubmit"));
    connect(m_submit, &QPushButton::clicked, this, &LoginCodeForm::submit);
    column->addWidget(m_submit);

    m_openImage = new LoginTextLink(QStringLiteral("Bild mit QR-Code öffnen …"), [this] { openImage(); }, this);
    m_openImage->setObjectName(QStringLiteral("loginCodeOpenImage"));
    m_openImage->setIcon(tintedIcon(Icon::Image, tokens.scheme().primary));
    // The picture is the way to a QR code where the camera cannot scan.
    m_openImage->setVisible(!cameraScan);
    auto *linkRow = new QHBoxLayout();
    alignLinkStart(m_openImage);
    linkRow->addWidget(m_openImage);
    linkRow->addStretch(1);
    column->addLayout(linkRow);

    if (initialCode)
        setFieldText(formatLoginCode(*initialCode));

    // A code that arrived by link, now or while the form is shown.
    QPointer<LoginCodeForm> self(this);
    // Run from the event loop, so a waiting code is taken only after the constructor has finished.
    // The watch below handles codes that arrive later; if both lead to applyExternal() for the
    // same code, the call that finds nothing to take returns.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->applyExternal();
    });
    watchProvider(this, scope, pendingLoginCodeProvider,
                  [this](const std::optional<ExternalLoginCode> &code) {
                      if (code)
                          applyExternal();
                  },
                  false);
    refresh();
}

// The questions before a code is used: another server it names, a code that came by link.
void LoginCodeForm::addQuestionCards(QVBoxLayout *column)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const QColor cardFill = tokens.severityFill(Severity::Info);
    const QColor cardBorder = tokens.severityRing(Severity::Info);

    // Another server named by the code: nothing is sent there before "Verbinden und anmelden".
    m_otherServerCard = signInCard(QStringLiteral("otherServerCard"), cardFill, cardBorder, this);
    auto *otherColumn = new QVBoxLayout(m_otherServerCard);
    otherColumn->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL,
                                    DesignTokens::kSpaceS);
    otherColumn->setSpacing(DesignTokens::kSpaceS);
    m_otherServerTitle = signInLabel(QString(), m_otherServerCard, tokens.textPrimary(), 0, true);
    otherColumn->addWidget(m_otherServerTitle);
    m_otherServerText = signInLabel(QString(), m_otherServerCard, tokens.textPrimary());
    m_otherServerText->setObjectName(QStringLiteral("otherServerText"));
    otherColumn->addWidget(m_otherServerText);
    // Shown only for an unknown server; for a known one refresh() puts the same sentence into the
    // text above.
    m_otherServerNote = signInLabel(kSeparateAccountText, m_otherServerCard, tokens.textSecondary());
    otherColumn->addWidget(m_otherServerNote);
    auto *otherCancel = signInTextButton(QStringLiteral("Abbrechen"), m_otherServerCard);
    auto *otherConnect = signInTextButton(QStringLiteral("Verbinden und anmelden"), m_otherServerCard);
    otherConnect->setObjectName(QStringLiteral("otherServerConnect"));
    otherColumn->addLayout(codeCardButtons(m_otherServerCard, otherCancel, otherConnect));
    connect(otherCancel, &QPushButton::clicked, this, &LoginCodeForm::cancelQuestion);
    connect(otherConnect, &QPushButton::clicked, this, &LoginCodeForm::connectOtherServer);
    column->addWidget(m_otherServerCard);

    m_confirmCard = signInCard(QStringLiteral("confirmCodeCard"), cardFill, cardBorder, this);
    auto *confirmColumn = new QVBoxLayout(m_confirmCard);
    confirmColumn->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceM, DesignTokens::kSpaceL,
                                      DesignTokens::kSpaceS);
    confirmColumn->addWidget(
        signInLabel(QStringLiteral("Mit diesem Code anmelden?"), m_confirmCard, tokens.textPrimary(), 0, true));
    m_confirmText = signInLabel(QString(), m_confirmCard, tokens.textPrimary());
    confirmColumn->addWidget(m_confirmText);
    auto *confirmCancel = signInTextButton(QStringLiteral("Abbrechen"), m_confirmCard);
    auto *confirmSignIn = signInTextButton(QStringLiteral("Anmelden"), m_confirmCard);
    confirmColumn->addLayout(codeCardButtons(m_confirmCard, confirmCancel, confirmSignIn));
    connect(confirmCancel, &QPushButton::clicked, this, &LoginCodeForm::cancelQuestion);
    connect(confirmSignIn, &QPushButton::clicked, this, &LoginCodeForm::confirmExternalCode);
    column->addWidget(m_confirmCard);
    // Collected so that refresh() can disable the buttons of both cards while a request runs.
    m_cardButtons = {otherCancel, otherConnect, confirmCancel, confirmSignIn};
}

void LoginCodeForm::addCodeField(QVBoxLayout *column)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *fieldLabel = new LoginFieldLabel(QStringLiteral("Login-Code"), this);
    column->addWidget(fieldLabel);
    m_field = new QLineEdit(this);
    fieldLabel->setField(m_field);
    m_field->setObjectName(QStringLiteral("loginCodeField"));
    m_field->setPlaceholderText(QStringLiteral("XXXX-XXXX-XXXX"));
    m_field->setMinimumHeight(loginControlHeight(this));
    QFont codeFont = tokens.textStyle(TextRole::BodyLarge).font(font());
    // pixelSize() is -1 for a font that was set in points, hence the fixed 18. A font of 16 pixels
    // also becomes 18.
    codeFont.setPixelSize(codeFont.pixelSize() > 0 ? codeFont.pixelSize() + 2 : 18);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    m_field->setFont(codeFont);
    // ImhSensitiveData asks the input method not to keep the typed code, for example in its
    // dictionary.
    m_field->setInputMethodHints(Qt::ImhUppercaseOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase
                                 | Qt::ImhSensitiveData);
    // textEdited is sent for input by the person but not for setText(), so the corrected text that
    // onEdited() writes back does not call it again.
    connect(m_field, &QLineEdit::textEdited, this, &LoginCodeForm::onEdited);
    connect(m_field, &QLineEdit::returnPressed, this, &LoginCodeForm::submit);
    column->addWidget(m_field);
    column->addWidget(signInLabel(QStringLiteral("12 Zeichen, Bindestriche kommen von selbst."), this,
                                  tokens.textSecondary(), 12));
}

// A station's code is no login code: the hint says where it belongs.
QWidget *LoginCodeForm::buildStationHint()
{
    const DesignTokens &tokens = DesignTokens::of(this);
    m_stationHint = signInCard(QStringLiteral("stationCodeHint"), tokens.severityFill(Severity::Warning),
                               tokens.severityRing(Severity::Warning), this);
    auto *hintRow = new QHBoxLayout(m_stationHint);
    hintRow->setContentsMargins(DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM, DesignTokens::kSpaceM);
    hintRow->setSpacing(DesignTokens::kSpaceS);
    hintRow->addWidget(iconLabel(Icon::Domain, tokens.severityText(Severity::Warning), 20, m_stationHint), 0,
                       Qt::AlignTop);
    // Left empty here, as the text names the code and is written by refresh() when there is one.
    m_stationHintText = signInLabel(QString(), m_stationHint, tokens.textPrimary());
    m_stationHintText->setObjectName(QStringLiteral("stationCodeHintText"));
    hintRow->addWidget(m_stationHintText, 1);
    return m_stationHint;
}

// Any text set by the program has to go through here: m_lastText is the "before" side of the next
// edit, and a stale value would make the formatter compare the input with text that is no longer
// in the field.
void LoginCodeForm::setFieldText(const QString &text)
{
    m_field->setText(text);
    m_field->setCursorPosition(int(text.size()));
    m_lastText = text;
}

// The formatter gets the text before and after the edit and returns the one to show. An error or
// station hint belongs to the old input, so the first edit removes it; without either, refresh()
// is skipped on a key press.
void LoginCodeForm::onEdited(const QString &text)
{
    const CodeFieldValue before{m_lastText, int(m_lastText.size()), int(m_lastText.size())};
    const CodeFieldValue typed{text, m_field->cursorPosition(), m_field->cursorPosition()};
    const CodeFieldValue shown = LoginCodeInputFormatter::formatEditUpdate(before, typed);
    setFieldText(shown.text);
    if (m_error || m_stationCode) {
        clearMessages();
        refresh();
    }
}

// Empties the error, the station hint and both questions together. Handlers call it before they
// set the one that applies now, so nothing from an earlier code stays beside it.
// m_startedAddAccount is left alone because cancelQuestion() still needs it after this call.
void LoginCodeForm::clearMessages()
{
    m_error.reset();
    m_stationCode.reset();
    m_otherServerLink.reset();
    m_linkCode.reset();
    m_unknownServer = false;
}

// Derives everything from the members and keeps no state of its own, so it can be called at any
// time once the widgets exist.
void LoginCodeForm::refresh()
{
    m_errorText->setMessage(m_error);
    m_stationHint->setVisible(m_stationCode.has_value());
    if (m_stationCode) {
        m_stationHintText->setText(formatInviteCode(*m_stationCode)
                                   + QStringLiteral(" ist ein Stations-Code – damit kann man nicht mehr beitreten. "
                                                    "Bitte deine Stationsleitung um deinen persönlichen Login-Code."));
    }
    m_otherServerCard->setVisible(m_otherServerLink.has_value());
    if (m_otherServerLink && m_otherServerLink->server) {
        const QString linkServer = *m_otherServerLink->server;
        // Read anew on each refresh, so the question names the server that is current now and not
        // the one from when the code arrived.
        const QString current = m_scope.read(serverBaseUrlProvider);
        m_otherServerTitle->setText(QStringLiteral("Mit ") + displayServerHost(linkServer) + QStringLiteral(" verbinden?"));
        if (m_unknownServer) {
            m_otherServerText->setText(linkServerQuestionText(
                linkServer, QStringLiteral("Der Login-Code gehört zu diesem Server; du bist gerade mit ")
                                + displayServerHost(current) + QStringLiteral(" verbunden.")));
        } else {
            m_otherServerText->setText(QStringLiteral("Dieser Login-Code gehört zu ") + displayServerHost(linkServer)
                                       + QStringLiteral(". Du bist gerade mit ") + displayServerHost(current)
                                       + QStringLiteral(" verbunden. ") + kSeparateAccountText);
        }
        // For an unknown server the text comes from linkServerQuestionText(), so the remark about
        // the separate account needs its own label.
        m_otherServerNote->setVisible(m_unknownServer);
    }
    m_confirmCard->setVisible(m_linkCode.has_value());
    if (m_linkCode) {
        m_confirmText->setText(QStringLiteral("Server: ") + confirmServerName(m_scope.read(currentServerProvider))
                               + QStringLiteral(". Der Code kommt aus einem Link – melde dich nur an, wenn du ihn "
                                                "selbst geöffnet hast."));
    }
    // Disabling the controls is not the only guard: submit(), redeem() and the handlers of the
    // card buttons test m_busy as well.
    m_field->setEnabled(!m_busy);
    m_submit->setBusy(m_busy);
    m_openImage->setEnabled(!m_busy);
    for (QPushButton *button : std::as_const(m_cardButtons))
        button->setEnabled(!m_busy);
}

void LoginCodeForm::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void LoginCodeForm::submit()
{
    if (m_busy)
        return;
    const QString code = normalizeInviteCode(m_field->text());
    // Comes after the test of m_busy, so a submit during a running request leaves the display as
    // it is.
    clearMessages();
    switch (classifyTypedCode(code)) {
    case TypedCodeKind::Incomplete:
        // An empty field counts as Incomplete too, so the two texts are told apart here.
        m_error = code.isEmpty() ? kCodeEmptyText : kCodeLengthText;
        refresh();
        return;
    case TypedCodeKind::StationCode:
        // Never sent: station codes cannot join any more.
        m_stationCode = code;
        refresh();
        return;
    case TypedCodeKind::LoginCode:
        refresh();
        redeem(code);
        return;
    }
}

// A call during a running request is dropped, not queued. connectOtherServerTask() therefore has
// to end its own busy state before it calls this.
void LoginCodeForm::redeem(QString code)
{
    if (m_busy)
        return;
    runReported(this, redeemTask(std::move(code)));
}

QCoro::Task<void> LoginCodeForm::redeemTask(QString code)
{
    // The form can be destroyed while the request runs. After each point where that may happen
    // self is tested before a member is touched.
    QPointer<LoginCodeForm> self(this);
    setBusy(true);
    ProviderScope *scope = &m_scope;
    // Read before the request, because the current server may be another one when the answer
    // arrives, and the attempt has to be noted for the server it went to.
    const QString server = scope->read(serverBaseUrlProvider);
    std::exception_ptr failure;
    std::optional<LoginCodeOutcome> outcome;
    try {
        outcome = co_await redeemLoginCode(*scope, code);
    } catch (...) {
        // The exception is kept instead of handled here, so success and failure share the one test
        // of self and the one call of noteSignInAttempt() below.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    noteSignInAttempt(*scope, server, failure);
    if (failure) {
        // Needs no refresh() of its own, since setBusy(false) at the end does it. The code stays
        // in the field for correction.
        m_error = describeError(failure, loginCodeErrorTexts);
    } else if (outcome == LoginCodeOutcome::Invite) {
        scope->read(appRouterProvider)->go(QStringLiteral("/login-code/welcome"));
        // Changing the page can destroy this form, so self is tested a second time before
        // setBusy().
        if (!self)
            co_return;
    }
    // A sign-in leaves the page to the router's redirect.
    setBusy(false);
}

// byLink tells a link from a picture the person chose. For the current server, a picture is
// redeemed at once and a link is asked about first. For another server both are asked about,
// unless the address is refused as insecure. Example: with A as current server and B among the
// known ones, a code for B sets m_otherServerLink, leaves m_unknownServer false and waits for
// connectOtherServer().
void LoginCodeForm::apply(const LoginCodeLink &link, bool byLink)
{
    // A code from a picture replaces whatever a link began, so a later cancel must not end the
    // adding of an account.
    if (!byLink)
        m_startedAddAccount = false;
    clearMessages();
    setFieldText(formatLoginCode(link.code));
    const QString current = m_scope.read(serverBaseUrlProvider);
    // A code that names no server is meant for the current one.
    if (!link.server || !link.isForOtherServer(current)) {
        if (byLink) {
            m_linkCode = link;
            refresh();
        } else {
            refresh();
            redeem(link.code);
        }
        return;
    }
    QStringList known;
    for (const ServerEntry &entry : m_scope.read(knownServersProvider))
        known << entry.baseUrl;
    const LinkServerTrust trust = classifyLinkServer(*link.server, current, known);
    if (trust == LinkServerTrust::Insecure) {
        // The field is emptied so that the code of the refused server cannot be submitted to the
        // current one.
        setFieldText(QString());
        m_error = insecureServerMessage(*link.server);
    } else {
        m_otherServerLink = link;
        m_unknownServer = trust == LinkServerTrust::Unknown;
    }
    refresh();
}

// Taking the code from the controller is what claims it; with none waiting the form stays
// unchanged.
void LoginCodeForm::applyExternal()
{
    std::optional<ExternalLoginCode> code = m_scope.controller(pendingLoginCodeProvider).take();
    if (!code)
        return;
    // Remembers that the link also began adding an account, which cancelQuestion() then has to
    // undo.
    m_startedAddAccount = code->addsAccount;
    apply(code->link, true);
}

void LoginCodeForm::confirmExternalCode()
{
    if (!m_linkCode || m_busy)
        return;
    // Copied first, as the reset below destroys the link. With the link gone the card closes, and
    // a second click finds nothing to confirm.
    const QString code = m_linkCode->code;
    m_linkCode.reset();
    refresh();
    redeem(code);
}

void LoginCodeForm::connectOtherServer()
{
    if (!m_otherServerLink || !m_otherServerLink->server || m_busy)
        return;
    // The task gets its own copy, because the member is cleared before the task runs to close the
    // question.
    const LoginCodeLink link = *m_otherServerLink;
    m_otherServerLink.reset();
    m_unknownServer = false;
    refresh();
    runReported(this, connectOtherServerTask(link));
}

// Changes the server first and redeems only after that has succeeded, so the code does not go to
// the server that was current before. The caller has checked that link.server holds a value.
QCoro::Task<void> LoginCodeForm::connectOtherServerTask(LoginCodeLink link)
{
    QPointer<LoginCodeForm> self(this);
    setBusy(true);
    std::exception_ptr failure;
    try {
        co_await applyLoginServer(m_scope, *link.server);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // Must come before redeem(), which returns without doing anything while m_busy is set.
    setBusy(false);
    if (failure) {
        m_error = describeError(failure, loginCodeErrorTexts);
        refresh();
        co_return;
    }
    redeem(link.code);
}

// Serves the cancel button of both cards. It drops the code together with the question, and if a
// link had begun adding an account, it ends that as well.
void LoginCodeForm::cancelQuestion()
{
    if (m_busy)
        return;
    clearMessages();
    setFieldText(QString());
    refresh();
    if (!m_startedAddAccount)
        return;
    // Cleared before the task starts, so a second cancel does not end the adding twice.
    m_startedAddAccount = false;
    if (m_scope.read(addingAccountReturnToProvider)) {
        // The coroutine uses the scope and not the form, so its body does not depend on the form
        // still being there.
        ProviderScope *scope = &m_scope;
        runReported(this, [scope]() -> QCoro::Task<void> {
            co_await scope->controller(authControllerProvider).cancelAddAccount();
        });
    }
}

void LoginCodeForm::openImage()
{
    if (m_busy)
        return;
    runReported(this, openImageTask());
}

QCoro::Task<void> LoginCodeForm::openImageTask()
{
    QPointer<LoginCodeForm> self(this);
    const std::optional<QString> text = co_await pickQrFromImage(QPointer<QWidget>(this), m_scope);
    // No text, for example after a cancelled choice, leaves field and messages as they were.
    if (!self || !text)
        co_return;
    handleScannedText(*text);
}

// Tries the text as a login code first, then as a station link, and reports an error only when
// neither fits. That error leaves the field as it is, while the other two outcomes replace or
// empty its text.
void LoginCodeForm::handleScannedText(const QString &text)
{
    if (const std::optional<LoginCodeLink> link = parseLoginCodePayload(text)) {
        apply(*link, false);
    } else if (const std::optional<JoinLink> join = parseJoinPayload(text)) {
        showStationCode(join->code);
    } else {
        clearMessages();
        m_error = kNotALoginCodeText;
        refresh();
    }
}

void LoginCodeForm::focusCodeField()
{
    m_field->setFocus(Qt::OtherFocusReason);
}

// Unlike a typed station code, which stays in the field, one from a picture appears only in the
// hint, so there is nothing left to submit.
void LoginCodeForm::showStationCode(const QString &code)
{
    clearMessages();
    setFieldText(QString());
    m_stationCode = code;
    refresh();
}
