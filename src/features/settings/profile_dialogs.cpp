/*
 * Shows the dialogs for the profile, the password and the phone number and sends their changes
 * through the auth controller. openSettingsDialog() creates the overlay and puts a form derived
 * from DialogFrame in it. The form's save() reads the fields and calls send(), which hands the
 * write to a GuardedAction; success finishes the overlay with true, and the finished handler
 * passes that on to the caller as a bool. A form's constructor must call addButtons() before it
 * uses m_write, which is null until then.
 */
#include "features/settings/profile_dialogs.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/auth/auth_controller.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/form_errors.h"
#include "core/widgets/form_kit.h"
#include "core/widgets/gender_selector.h"
#include "core/widgets/icons.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/plain_controls.h"
#include "features/settings/settings_widgets_p.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kDialogWidth = 480;

// Title, content and the button row shared by the three dialogs.
class DialogFrame : public QWidget {
public:
    // Builds just the top part. The derived constructor adds its fields to m_column and calls
    // addButtons() afterwards, which puts the button row below them.
    DialogFrame(ModalOverlay *overlay, const QString &title, const QString &objectName) : m_overlay(overlay)
    {
        setObjectName(objectName);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(DesignTokens::kSpaceM);
        m_title = dialogTitle(title, this);
        m_column->addWidget(m_title);
        m_formError = new ErrorLine(ErrorLine::Look::Form, this);
        m_formError->setObjectName(QStringLiteral("dialog-form-error"));
        m_column->addWidget(m_formError);
    }

protected:
    // errorLine: where a failure is told; the form's line unless given.
    void addButtons(const QString &saveLabel, QPushButton *extra = nullptr, ErrorLine *errorLine = nullptr)
    {
        auto *row = new QHBoxLayout;
        row->setSpacing(DesignTokens::kSpaceS);
        // The extra button may come without a parent and is adopted here. It stands at the left
        // edge, and the stretch after it pushes cancel and save to the right.
        if (extra) {
            extra->setParent(this);
            row->addWidget(extra);
        }
        row->addStretch(1);
        m_cancel = linkButton(QStringLiteral("Abbrechen"), this);
        m_cancel->setObjectName(QStringLiteral("dialog-cancel"));
        // Cancel does nothing while a write runs. m_write is created further down, but the handler
        // reads it at the click, when it is set.
        connect(m_cancel, &QPushButton::clicked, this, [this] {
            if (!m_write->isBusy() && m_overlay)
                m_overlay->requestFinish(false);
        });
        row->addWidget(m_cancel);
        m_save = new BusyButton(saveLabel, std::nullopt, this);
        m_save->setObjectName(QStringLiteral("dialog-save"));
        m_save->setAction([this] { save(); });
        row->addWidget(m_save);
        m_column->addLayout(row);
        QList<QWidget *> others{m_cancel};
        if (extra)
            others.append(extra);
        // Needs the save button and the error line, so it is created at the end. Calls such as
        // bindField() and setDescribe() have to follow addButtons().
        m_write = new GuardedAction(this, m_save, errorLine ? errorLine : m_formError, others);
    }

    // Reached from the save button and also from Return in the last text field of each dialog, so
    // it cannot rely on the button's state.
    virtual void save() = 0;

    // Sends the write; a success closes the dialog.
    void send(GuardedAction::Write write)
    {
        // A dialog that is no longer visible when the write succeeds has already been left, so its
        // overlay is not finished again.
        m_write->run(std::move(write), [this] {
            if (isVisible())
                close(true);
        });
    }

    // Hides QWidget::close() within these classes and ends the overlay instead. The result has to
    // be a bool, because openSettingsDialog() casts it to exactly that type.
    void close(bool saved)
    {
        if (m_overlay)
            m_overlay->finish(saved);
    }

    // Guarded because a write can end after the overlay is gone.
    QPointer<ModalOverlay> m_overlay;
    QVBoxLayout *m_column;
    QLabel *m_title;
    ErrorLine *m_formError;
    QPushButton *m_cancel = nullptr;
    BusyButton *m_save = nullptr;
    GuardedAction *m_write = nullptr;
};

// Both names are required, while the gender may stay unset. The fields start with the values of
// the user passed in and do not follow later changes.
class EditProfileDialog final : public DialogFrame {
public:
    EditProfileDialog(ProviderScope &scope, ModalOverlay *overlay, const UserDto &user)
        : DialogFrame(overlay, QStringLiteral("Profil bearbeiten"), QStringLiteral("edit-profile-dialog")), m_scope(&scope),
          m_gender(user.gender)
    {
        // Names are taken as typed: a desktop keyboard has no word capitalisation to ask for.
        m_first = settingsField(QStringLiteral("Vorname"), QStringLiteral("profile-first-name"), this);
        m_first.edit->setText(user.firstName);
        m_column->addWidget(m_first.box);
        m_last = settingsField(QStringLiteral("Nachname"), QStringLiteral("profile-last-name"), this);
        m_last.edit->setText(user.lastName);
        connect(m_last.edit, &QLineEdit::returnPressed, this, [this] { save(); });
        m_column->addWidget(m_last.box);
        // The selector reports each choice into m_gender, which is what save() sends; the widget
        // itself is not asked again.
        auto *gender = new GenderSelector(m_gender, [this](std::optional<Gender> g) { m_gender = g; }, {}, this);
        gender->setObjectName(QStringLiteral("profile-gender"));
        m_column->addWidget(gender);
        addButtons(QStringLiteral("Speichern"));
        // The server checks the names together: its messages stay until it names fields again.
        m_write->setKeepsFieldMessages(true);
        // The keys are the field names the server uses in its errors, so a message about
        // "firstName" appears at the matching box. They must stay equal to the server's names.
        m_write->bindField(QStringLiteral("firstName"), m_first.box);
        m_write->bindField(QStringLiteral("lastName"), m_last.box);
        setFocusProxy(m_first.edit);
    }

private:
    void save() override
    {
        // Return in the last name field gets here without the button, so a running write has to be
        // ruled out first.
        if (m_write->isBusy())
            return;
        // Trimming serves only the test for emptiness: "   " is refused, but " A " is sent with
        // its spaces.
        const bool firstMissing = m_first.edit->text().trimmed().isEmpty();
        const bool lastMissing = m_last.edit->text().trimmed().isEmpty();
        // Both fields are judged before the return, so two missing names show two messages at
        // once. std::nullopt removes a message left from an earlier attempt.
        m_first.box->setError(firstMissing ? std::optional(QStringLiteral("Bitte Vorname eingeben.")) : std::nullopt);
        m_last.box->setError(lastMissing ? std::optional(QStringLiteral("Bitte Nachname eingeben.")) : std::nullopt);
        if (firstMissing || lastMissing)
            return;
        // The values are copied at the moment of sending, so later typing does not change them and
        // the task does not need the dialog. The gender stands between the two names in the
        // controller's call.
        send([scope = m_scope, first = m_first.edit->text(), last = m_last.edit->text(),
              gender = m_gender]() -> QCoro::Task<void> {
            if (scope)
                co_await scope->controller(authControllerProvider).updateProfile(first, gender, last);
        });
    }

    QPointer<ProviderScope> m_scope;
    SettingsField m_first;
    SettingsField m_last;
    std::optional<Gender> m_gender;
};

// Serves both for changing a password and for setting the first one. Without an existing password
// the field for the current one is not built, so each use of m_current has to allow for that.
class ChangePasswordDialog final : public DialogFrame {
public:
    ChangePasswordDialog(ProviderScope &scope, ModalOverlay *overlay, bool hasPassword)
        : DialogFrame(overlay, hasPassword ? QStringLiteral("Passwort ändern") : QStringLiteral("Passwort festlegen"),
                      QStringLiteral("change-password-dialog")),
          m_scope(&scope), m_hasPassword(hasPassword)
    {
        const DesignTokens &t = DesignTokens::of();
        // No password-manager hints: a desktop field has nothing to offer them to.
        if (hasPassword) {
            m_current = settingsField(QStringLiteral("Aktuelles Passwort"), QStringLiteral("password-current"), this);
            m_column->addWidget(m_current.box);
        } else {
            auto *note = textLabel(QStringLiteral("Du meldest dich bisher per E-Mail-Link an. Mit einem Passwort kannst "
                                                  "du dich zusätzlich klassisch anmelden."),
                                   TextRole::BodyMedium, this, {.color = t.dialogContentText()});
            note->setObjectName(QStringLiteral("password-note"));
            m_column->addWidget(note);
        }
        m_new = settingsField(QStringLiteral("Neues Passwort"), QStringLiteral("password-new"), this,
                              QStringLiteral("Mindestens 8 Zeichen"));
        m_column->addWidget(m_new.box);
        m_repeat = settingsField(QStringLiteral("Neues Passwort wiederholen"), QStringLiteral("password-repeat"), this);
        connect(m_repeat.edit, &QLineEdit::returnPressed, this, [this] { save(); });
        m_column->addWidget(m_repeat.box);
        // One switch shows or hides all three fields.
        m_reveal = new QToolButton(this);
        m_reveal->setObjectName(QStringLiteral("password-reveal"));
        m_reveal->setAutoRaise(true);
        m_reveal->setCursor(Qt::PointingHandCursor);
        connect(m_reveal, &QToolButton::clicked, this, [this] {
            m_hidden = !m_hidden;
            showHidden();
        });
        // The switch sits in the topmost field, which is the new password when there is no current
        // one.
        QLineEdit *first = hasPassword ? m_current.edit : m_new.edit;
        // A layout on the line edit itself keeps the button at its right edge and makes it a child
        // of the field.
        auto *revealRow = new QHBoxLayout(first);
        revealRow->setContentsMargins(0, 0, DesignTokens::kSpaceXs, 0);
        revealRow->addStretch(1);
        revealRow->addWidget(m_reveal);
        // Keeps 32 pixels free on the right, so that long text does not run under the button.
        first->setTextMargins(0, 0, 32, 0);
        // Applies the hidden state to the fields and gives the button its icon and tip, so the
        // fields and the button must exist by now.
        showHidden();
        // The save button repeats the title and so names the same action, changing or setting the
        // password.
        addButtons(m_title->text());
        if (hasPassword)
            m_write->bindField(QStringLiteral("currentPassword"), m_current.box);
        m_write->bindField(QStringLiteral("newPassword"), m_new.box);
        // A wrong current password gets a sentence of its own. Other server errors show the
        // server's message, and failures that did not come from the server's API get the general
        // description.
        m_write->setDescribe([](std::exception_ptr failure) {
            if (const std::optional<ApiException> api = asApiException(failure)) {
                return api->code() == QLatin1String("INVALID_CREDENTIALS") ? QStringLiteral("Das aktuelle Passwort ist falsch.")
                                                                           : api->message();
            }
            return describeError(failure);
        });
        setFocusProxy(first);
    }

private:
    // Puts m_hidden into effect on the fields and the button. Icon and tip name what a click will
    // do, not the present state: while the text is hidden they offer to show it.
    void showHidden()
    {
        const QLineEdit::EchoMode mode = m_hidden ? QLineEdit::Password : QLineEdit::Normal;
        // The field for the current password is missing when the person has none yet, hence the
        // test for null.
        for (QLineEdit *edit : {m_current.edit, m_new.edit, m_repeat.edit}) {
            if (edit)
                edit->setEchoMode(mode);
        }
        const QString tip = m_hidden ? QStringLiteral("Passwörter anzeigen") : QStringLiteral("Passwörter verbergen");
        setPlainToolTip(m_reveal, tip);
        m_reveal->setAccessibleName(tip);
        m_reveal->setIcon(tintedIcon(m_hidden ? Icon::Visibility : Icon::VisibilityOff, DesignTokens::of().textSecondary()));
    }

    void save() override
    {
        if (m_write->isBusy())
            return;
        // Passwords are never trimmed.
        const QString current = m_hasPassword ? m_current.edit->text() : QString();
        const QString next = m_new.edit->text();
        bool valid = true;
        // No check returns early, so an empty current password, a refused new one and a wrong
        // repetition are all reported together.
        if (m_hasPassword) {
            const std::optional<QString> refused =
                current.isEmpty() ? std::optional(QStringLiteral("Bitte aktuelles Passwort eingeben.")) : std::nullopt;
            m_current.box->setError(refused);
            valid = valid && !refused;
        }
        const std::optional<QString> newRefused = validateNewPassword(next);
        m_new.box->setError(newRefused);
        // Compared exactly, spaces included: "geheim12" and "geheim12 " do not match.
        const std::optional<QString> repeatRefused =
            m_repeat.edit->text() != next ? std::optional(QStringLiteral("Die Passwörter stimmen nicht überein."))
                                          : std::nullopt;
        m_repeat.box->setError(repeatRefused);
        if (!valid || newRefused || repeatRefused)
            return;
        // A person without a password sends std::nullopt and not an empty string, so that setting
        // a first password differs from giving an empty current one.
        send([scope = m_scope, current = m_hasPassword ? std::optional(current) : std::nullopt,
              next]() -> QCoro::Task<void> {
            if (scope)
                co_await scope->controller(authControllerProvider).changePassword(current, next);
        });
    }

    QPointer<ProviderScope> m_scope;
    bool m_hasPassword;
    bool m_hidden = true;
    SettingsField m_current;
    SettingsField m_new;
    SettingsField m_repeat;
    QToolButton *m_reveal;
};

// An empty number stands for removal, so emptying the field and saving sends the same as the
// remove button.
class PhoneDialog final : public DialogFrame {
public:
    PhoneDialog(ProviderScope &scope, ModalOverlay *overlay, const UserDto &user)
        : DialogFrame(overlay, QStringLiteral("Telefonnummer"), QStringLiteral("phone-dialog")), m_scope(&scope)
    {
        const DesignTokens &t = DesignTokens::of();
        // This dialog tells its failures under the field, so the form line from the frame is put
        // away.
        m_formError->hide();
        m_phone = settingsField(QStringLiteral("Telefonnummer"), QStringLiteral("phone-field"), this);
        m_phone.edit->setPlaceholderText(QStringLiteral("z. B. 0664 123 45 67"));
        m_phone.edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        // Prefers the number in its display form, then the stored number, then an empty field.
        m_phone.edit->setText(user.phoneDisplay.value_or(user.phone.value_or(QString())));
        connect(m_phone.edit, &QLineEdit::returnPressed, this, [this] { save(); });
        m_column->addWidget(m_phone.box);
        auto *note = new QHBoxLayout;
        note->setSpacing(DesignTokens::kSpaceS);
        note->addWidget(iconLabel(Icon::Lock, t.textSecondary(), 16, this), 0, Qt::AlignTop);
        note->addWidget(textLabel(QStringLiteral("Optional – nur für Leitungen sichtbar, damit sie dich nach einer "
                                                 "Krankmeldung zurückrufen können."),
                                  TextRole::BodySmall, this, {.color = t.textSecondary()}),
                        1);
        m_column->addLayout(note);
        QPushButton *remove = nullptr;
        // Without a stored number there is nothing to remove, and addButtons() gets a null
        // pointer, which leaves the button out.
        if (user.phone && !user.phone->isEmpty()) {
            remove = linkButton(QStringLiteral("Entfernen"), nullptr, t.scheme().error);
            remove->setObjectName(QStringLiteral("phone-remove"));
            // Sends the removal whatever stands in the field at that moment.
            connect(remove, &QPushButton::clicked, this, [this] { sendPhone(QString()); });
        }
        // The dialog has no form line: every message stands under the field.
        addButtons(QStringLiteral("Speichern"), remove, m_phone.error);
        // The bound field and the error line given to addButtons() belong together, so messages
        // about "phone" and general failures appear in the same place.
        m_write->bindField(QStringLiteral("phone"), m_phone.box);
        m_write->setDescribe([](std::exception_ptr failure) {
            const std::optional<ApiException> api = asApiException(failure);
            return api ? api->message() : describeError(failure);
        });
        setFocusProxy(m_phone.edit);
    }

private:
    void save() override { sendPhone(m_phone.edit->text()); }

    // Passes the text on as typed. The optional is always filled here, with an empty string for
    // removal.
    void sendPhone(const QString &text)
    {
        send([scope = m_scope, phone = std::optional<QString>(text)]() -> QCoro::Task<void> {
            // The returned value is dropped on purpose: the dialog only needs to know that the
            // call did not fail.
            if (scope)
                (void)co_await scope->controller(authControllerProvider).updatePhone(phone);
        });
    }

    QPointer<ProviderScope> m_scope;
    SettingsField m_phone;
};

// build gets the overlay because the form needs it to finish. It runs before this function
// returns, which is why the callers' lambdas may capture their arguments by reference.
template<typename Build>
ModalOverlay *openSettingsDialog(QWidget *context, const QString &name, Build build, SettingsDialogResult onResult)
{
    auto *overlay = new ModalOverlay(context, {.form = ModalOverlay::Form::Dialog, .maxWidth = kDialogWidth});
    overlay->setObjectName(name);
    overlay->setContent(build(overlay));
    QPointer<QWidget> guard(context);
    // context as the receiver ends the connection when it is destroyed, so onResult does not run
    // after that. The overlay is the sender and exists during the call.
    QObject::connect(overlay, &ModalOverlay::finished, context, [overlay, guard, onResult = std::move(onResult)] {
        if (!guard || !onResult)
            return;
        const std::any &result = overlay->result();
        // An overlay that ended without a value counts as not saved. The test comes first, because
        // casting an empty result would throw.
        onResult(result.has_value() && std::any_cast<bool>(result));
    });
    // Content and handler must be in place before the dialog is shown.
    overlay->open();
    return overlay;
}

} // namespace

ModalOverlay *showEditProfileDialog(QWidget *context, ProviderScope &scope, const UserDto &user, SettingsDialogResult onResult)
{
    return openSettingsDialog(context, QStringLiteral("edit-profile-overlay"),
                              [&](ModalOverlay *o) { return new EditProfileDialog(scope, o, user); }, std::move(onResult));
}

ModalOverlay *showChangePasswordDialog(QWidget *context, ProviderScope &scope, SettingsDialogResult onResult)
{
    const std::optional<UserDto> user = scope.read(currentUserProvider);
    // While no user is loaded, a password is assumed, so the dialog asks for the current one
    // instead of offering to set a first one.
    const bool hasPassword = !user || user->hasPassword;
    return openSettingsDialog(context, QStringLiteral("change-password-overlay"),
                              [&](ModalOverlay *o) { return new ChangePasswordDialog(scope, o, hasPassword); },
                              std::move(onResult));
}

ModalOverlay *showOwnPhoneDialog(QWidget *context, ProviderScope &scope, const UserDto &user, SettingsDialogResult onResult)
{
    return openSettingsDialog(context, QStringLiteral("phone-overlay"),
                              [&](ModalOverlay *o) { return new PhoneDialog(scope, o, user); }, std::move(onResult));
}
