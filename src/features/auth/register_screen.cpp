/*
 * Builds the registration form, checks it locally and hands it to the auth controller once the
 * check passes. The constructor files each field's error line under a string key; local and server
 * errors use the same keys, so showErrors can match all three. Enter in the last field and the
 * button both lead to submit, which validates, marks the screen busy and starts submitTask. That
 * coroutine moves on to the code page or stores the server's errors. The screen may be deleted
 * while the request runs, so the coroutine checks for that before touching members.
 */
#include "features/auth/register_screen.h"

#include "core/api/error_texts.h"
#include "core/auth/auth_controller.h"
#include "core/router/app_router.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/icons.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/widget_tasks.h"
#include "features/auth/login_controls.h"
#include "features/auth/login_layout.h"
#include "features/auth/sign_in_widgets_p.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// These keys link a field's error line with its entries in m_localErrors and m_fieldErrors. An
// error stored under a key that has no line is not shown by showErrors.
const QString kFirstName = QStringLiteral("firstName");
const QString kLastName = QStringLiteral("lastName");
const QString kEmail = QStringLiteral("email");
const QString kPassword = QStringLiteral("password");
// Used for the local comparison only: this key is not in the list given to spreadFieldErrors.
const QString kRepeat = QStringLiteral("passwordRepeat");

// Gives the message for a value that is empty or only blanks, otherwise nothing. Trimming serves
// the test alone: " Anna " passes and stays as typed.
std::optional<QString> requiredName(const QString &value, const QString &message)
{
    return value.trimmed().isEmpty() ? std::optional<QString>(message) : std::nullopt;
}

} // namespace

RegisterScreen::RegisterScreen(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("register-screen"));
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *form = new QWidget();
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, DesignTokens::kSpaceS, 0, 0);
    column->setSpacing(DesignTokens::kSpaceXs);
    m_errorText = new ErrorLine(ErrorLine::Look::Form, form);
    m_errorText->setObjectName(QStringLiteral("register-error"));
    column->addWidget(m_errorText);

    // Adds label, input and error line to a layout and files the error line under its key for
    // showErrors. The object name of the error line is derived: "register-email" gives
    // "register-email-error".
    const auto field = [&](const QString &key, const QString &caption, const QString &objectName, QWidget *box,
                           QVBoxLayout *into) {
        auto *label = new LoginFieldLabel(caption, box);
        auto *edit = new QLineEdit(box);
        edit->setObjectName(objectName);
        edit->setMinimumHeight(loginControlHeight(box));
        label->setField(edit);
        auto *error = new ErrorLine(ErrorLine::Look::Field, box);
        error->setObjectName(objectName + QStringLiteral("-error"));
        m_errorLines.insert(key, error);
        into->addWidget(label);
        into->addWidget(edit);
        into->addWidget(error);
        return edit;
    };

    // Both names share one row. Each has its own box and column, so an error line stands under its
    // own input and not across the row.
    auto *names = new QHBoxLayout();
    names->setSpacing(DesignTokens::kSpaceM);
    for (const bool first : {true, false}) {
        auto *box = new QWidget(form);
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(0, 0, 0, 0);
        boxColumn->setSpacing(DesignTokens::kSpaceXs);
        QLineEdit *edit = first ? field(kFirstName, QStringLiteral("Vorname"), QStringLiteral("register-first-name"), box, boxColumn)
                                : field(kLastName, QStringLiteral("Nachname"), QStringLiteral("register-last-name"), box, boxColumn);
        // Takes up the spare height when the neighbour's error line makes the row taller, so label
        // and input stay at the top.
        boxColumn->addStretch(1);
        (first ? m_firstName : m_lastName) = edit;
        names->addWidget(box, 1);
    }
    column->addLayout(names);
    m_email = field(kEmail, QStringLiteral("E-Mail"), QStringLiteral("register-email"), form, column);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    m_password = field(kPassword, QStringLiteral("Passwort"), QStringLiteral("register-password"), form, column);
    column->addWidget(signInLabel(QStringLiteral("Mindestens 8 Zeichen"), form, tokens.textSecondary(), 12));
    // The icon starts empty; setPasswordHidden fills in icon, text and tip.
    m_reveal = m_password->addAction(QIcon(), QLineEdit::TrailingPosition);
    connect(m_reveal, &QAction::triggered, this, [this] { setPasswordHidden(!m_passwordHidden); });
    m_repeat = field(kRepeat, QStringLiteral("Passwort wiederholen"), QStringLiteral("register-password-repeat"), form, column);
    // Has to follow the creation of m_repeat and m_reveal, which it dereferences. It is needed
    // although m_passwordHidden already starts as true: a new QLineEdit shows its text in clear.
    setPasswordHidden(true);

    // The next-field action of the soft keyboards: Enter moves on.
    connect(m_firstName, &QLineEdit::returnPressed, m_lastName, [this] { m_lastName->setFocus(); });
    connect(m_lastName, &QLineEdit::returnPressed, m_email, [this] { m_email->setFocus(); });
    connect(m_email, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
    connect(m_password, &QLineEdit::returnPressed, m_repeat, [this] { m_repeat->setFocus(); });
    // The last field submits instead of moving on. This path does not pass through the button, so
    // submit tests m_busy itself.
    connect(m_repeat, &QLineEdit::returnPressed, this, &RegisterScreen::submit);

    column->addSpacing(DesignTokens::kSpaceM);
    m_submit = new LoginPrimaryButton(QStringLiteral("Konto erstellen"), form);
    m_submit->setObjectName(QStringLiteral("register-submit"));
    connect(m_submit, &QPushButton::clicked, this, &RegisterScreen::submit);
    column->addWidget(m_submit);
    m_toLogin = new LoginTextLink(QStringLiteral("Ich habe bereits ein Konto"),
                                  [this] { m_scope.read(appRouterProvider)->go(QStringLiteral("/login")); }, form);
    m_toLogin->setObjectName(QStringLiteral("register-to-login"));
    column->addWidget(m_toLogin, 0, Qt::AlignHCenter);

    auto *back = pageBackButton(QStringLiteral("register-back"), QStringLiteral("Zurück zur Anmeldung"),
                                [this] { m_scope.read(appRouterProvider)->go(QStringLiteral("/login")); }, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new AuthScaffold(QStringLiteral("Registrieren"),
                                      QStringLiteral("Nach der Registrierung erhältst du einen 6-stelligen Code per E-Mail."),
                                      form, back, nullptr, this));
}

// Switches both password fields together, so one reveal action serves the two and they cannot
// differ.
void RegisterScreen::setPasswordHidden(bool hidden)
{
    m_passwordHidden = hidden;
    const QLineEdit::EchoMode mode = hidden ? QLineEdit::Password : QLineEdit::Normal;
    m_password->setEchoMode(mode);
    m_repeat->setEchoMode(mode);
    const QColor color = DesignTokens::of(this).textSecondary();
    // Icon and text describe what the next click does, not the present state: while hidden, the
    // action offers to show.
    m_reveal->setIcon(tintedIcon(hidden ? Icon::Visibility : Icon::VisibilityOff, color));
    m_reveal->setText(hidden ? QStringLiteral("Passwort anzeigen") : QStringLiteral("Passwort verbergen"));
    // An action's tip is also its button's description: a fixed text.
    m_reveal->setToolTip(hidden ? QStringLiteral("Passwort anzeigen") : QStringLiteral("Passwort verbergen"));
}

// Rebuilds the local errors from scratch and checks all fields without stopping at the first
// fault, so the user sees them together. Errors from the server are left alone here; submit drops
// them once this returns true.
bool RegisterScreen::validate()
{
    m_localErrors.clear();
    const auto put = [this](const QString &key, const std::optional<QString> &message) {
        if (message)
            m_localErrors.insert(key, *message);
    };
    put(kFirstName, requiredName(m_firstName->text(), QStringLiteral("Bitte Vorname eingeben.")));
    put(kLastName, requiredName(m_lastName->text(), QStringLiteral("Bitte Nachname eingeben.")));
    put(kEmail, validateEmail(m_email->text()));
    put(kPassword, validateNewPassword(m_password->text()));
    // Compared exactly, without trimming. Two empty fields count as equal, so an empty password is
    // left to validateNewPassword.
    if (m_repeat->text() != m_password->text())
        m_localErrors.insert(kRepeat, QStringLiteral("Die Passwörter stimmen nicht überein."));
    showErrors();
    return m_localErrors.isEmpty();
}

// Writes the state of both error maps to every line, including lines without an error, which get
// an empty optional. A local error wins: if the e-mail has an entry in both maps, the server's
// text stays hidden until the local one is gone.
void RegisterScreen::showErrors()
{
    m_errorText->setMessage(m_formError);
    for (auto it = m_errorLines.cbegin(); it != m_errorLines.cend(); ++it) {
        std::optional<QString> message;
        if (m_localErrors.contains(it.key()))
            message = m_localErrors.value(it.key());
        else if (m_fieldErrors.contains(it.key()))
            message = m_fieldErrors.value(it.key());
        it.value()->setMessage(message);
    }
}

void RegisterScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_submit->setBusy(busy);
    m_toLogin->setEnabled(!busy);
}

// The busy test comes first, so a second call during a running request neither validates again nor
// sends again.
void RegisterScreen::submit()
{
    if (m_busy || !validate())
        return;
    setBusy(true);
    // The last attempt's server errors go only now that the local check has passed. validate has
    // just drawn the lines with them still in place, hence the second showErrors.
    m_formError.reset();
    m_fieldErrors.clear();
    showErrors();
    runReported(this, submitTask());
}

// Sends the form and handles the outcome. The input texts are read before the first suspension;
// after it, no member may be used until self has been tested.
QCoro::Task<void> RegisterScreen::submitTask()
{
    QPointer<RegisterScreen> self(this);
    ProviderScope *scope = &m_scope;
    // The exception is kept and handled below, so success and failure both pass the test of self
    // first.
    std::exception_ptr failure;
    try {
        (void)co_await scope->controller(authControllerProvider)
            .registerAccount(m_email->text(), m_firstName->text(), m_lastName->text(), m_password->text());
    } catch (...) {
        failure = std::current_exception();
    }
    // The screen was deleted during the request: there is nothing left to update, and no
    // navigation follows.
    if (!self)
        co_return;
    if (!failure) {
        scope->read(appRouterProvider)->go(QStringLiteral("/verify"));
    } else {
        // Only the four fields of the form show the server's texts.
        const FormErrors errors = spreadFieldErrors(failure, {kFirstName, kLastName, kEmail, kPassword},
                                                    {.unplaced = UnplacedFields::Hidden});
        m_formError = errors.general;
        // Merges into the map, which submit emptied before the request, so only errors of this
        // attempt are in it.
        m_fieldErrors.insert(errors.fields);
    }
    // Tested again because the change of route above may already have deleted this screen.
    if (!self)
        co_return;
    showErrors();
    setBusy(false);
}
