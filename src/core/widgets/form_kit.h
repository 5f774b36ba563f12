#pragma once

// The form kit: what every form of the program is built from (the frame of
// an editor is form_pane.h, the numeric fields form_fields.h, the one error
// line form_errors.h).
//
// - FieldFrame: label, input, hint and the field's own error line
//   (ErrorLine, Look::Field) under the input, for every kind of field.
// - ValidateOnSubmit: fields register their checks; nothing is checked until
//   the first validateForm(), which switches the form for good to checking
//   each field on every change, then checks all.
// - GuardedAction: one write of the form. Busy button and disabled actions
//   while it runs, error line and field messages cleared first; on failure
//   they are filled (the server's message in the form's error line, each
//   field message under its field) and the failure goes no further; the
//   success step runs only after a success. After the wait nothing happens
//   once the form is gone. Typed input is never touched.
// - SwitchRow with its ToggleSwitch (core/widgets/toggle_switch.h).
// - formHeading: a form's bold title over its introduction.
//
//   auto *validation = new ValidateOnSubmit(this);
//   validation->addField(m_name, [this] { return requiredName(m_name->text()); });
//   m_errorLine = new ErrorLine(ErrorLine::Look::Form, this);
//   m_save = new GuardedAction(this, saveButton, m_errorLine, {cancelButton});
//   m_save->bindField(u"name"_s, m_name);
//   ... on save: if (!validation->validateForm()) return;
//   m_save->run([=]() -> QCoro::Task<void> { co_await commands->updateStation(id, name, description); },
//               [this] { showInfoSnackBar(this, u"Gespeichert"_s); emit saved(); });

#include "core/widgets/toggle_switch.h"

#include <QAbstractButton>
#include <QHash>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

class BusyButton;
class ErrorLine;
struct ErrorTexts;
class QColor;
enum class TextRole;

namespace QCoro {
template<typename T>
class Task;
} // namespace QCoro

// A form's heading: the title in bold over a short introduction in the
// secondary text colour, in introRole where given.
[[nodiscard]] QWidget *formHeading(const QString &title, const QString &intro, QWidget *parent,
                                   std::optional<TextRole> introRole = std::nullopt);

// For describeError: the server's message, then the field messages in the
// server's order, one blank between each; without field errors its message.
extern const ErrorTexts summaryAndFieldErrorTexts;

class FieldFrame final : public QWidget {
    Q_OBJECT
public:
    // input: the field's control (taken over); trailing: e.g. a unit after it.
    FieldFrame(const QString &label, QWidget *input, const QString &hint = {}, QWidget *trailing = nullptr,
               QWidget *parent = nullptr);

    [[nodiscard]] QWidget *input() const { return m_input; }
    [[nodiscard]] QString label() const;
    void setLabel(const QString &label);
    // The caption in another text role and colour, for a form with a look of its own.
    void setLabelStyle(TextRole role, const QColor &color);
    void setHint(const QString &hint);
    [[nodiscard]] QString hint() const;
    // The field's own check; it wins over a message from outside.
    void setError(const std::optional<QString> &message);
    // A message from outside (the server's field message), shown while the
    // field's own check reports nothing; it stays through the field's checks.
    void setOutsideError(const std::optional<QString> &message);
    // What the field shows now: its own message, else the one from outside.
    [[nodiscard]] std::optional<QString> error() const;
    [[nodiscard]] ErrorLine *errorLine() const { return m_error; }

Q_SIGNALS:
    // The user changed the input (typing, pasting, choosing).
    void edited();

private:
    void showError();

    QLabel *m_label;
    QWidget *m_input;
    QLabel *m_hint;
    ErrorLine *m_error;
    std::optional<QString> m_ownError;
    std::optional<QString> m_outsideError;
};

using FieldValidator = std::function<std::optional<QString>()>;

class ValidateOnSubmit final : public QObject {
    Q_OBJECT
public:
    // form: the editor the fields belong to; once it is gone nothing validates.
    explicit ValidateOnSubmit(QWidget *form);

    void addField(FieldFrame *field, FieldValidator validator);
    [[nodiscard]] bool validatesOnChange() const { return m_onChange; }
    // Switches to checking on every change (for good), then checks every
    // field; true when the form exists and every field is valid.
    [[nodiscard]] bool validateForm();

Q_SIGNALS:
    void modeChanged();

private:
    struct Entry {
        QPointer<FieldFrame> field;
        FieldValidator validator;
    };
    bool validate(const Entry &entry);

    QPointer<QWidget> m_form;
    QList<Entry> m_fields;
    bool m_onChange = false;
};

class GuardedAction final : public QObject {
    Q_OBJECT
public:
    using Write = std::function<QCoro::Task<void>()>;
    using Describe = std::function<QString(std::exception_ptr)>;

    // editor: the form whose write this is (the action goes with it). others:
    // the form's other actions, disabled while the write runs.
    GuardedAction(QWidget *editor, BusyButton *button, ErrorLine *errorLine, QList<QWidget *> others = {});
    // A form whose action shows its wait its own way (the sign-in's primary
    // button): showBusy(true) while the write runs, showBusy(false) after.
    GuardedAction(QWidget *editor, std::function<void(bool)> showBusy, ErrorLine *errorLine,
                  QList<QWidget *> others = {});

    // Where the server's field error of that key is shown.
    void bindField(const QString &key, FieldFrame *field);
    // The wording of failures; describeError unless given.
    void setDescribe(Describe describe) { m_describe = std::move(describe); }
    // The server's field messages stand beside the form's own checks
    // (FieldFrame::setOutsideError) and stay until a refusal names fields
    // again: a failure without field messages leaves the earlier ones.
    void setKeepsFieldMessages(bool keeps) { m_keepsFieldMessages = keeps; }
    [[nodiscard]] bool isBusy() const { return m_busy; }

    // Runs write unless one runs already; onSuccess only after it succeeded.
    void run(Write write, std::function<void()> onSuccess = {});

Q_SIGNALS:
    // After each run whose editor still exists.
    void completed(bool succeeded);

private:
    static QCoro::Task<void> guarded(QPointer<GuardedAction> self, Write write, std::function<void()> onSuccess);
    void setBusy(bool busy);
    void clearMessages();
    void showFailure(std::exception_ptr error);

    QPointer<QWidget> m_editor;
    std::function<void(bool)> m_showBusy;
    QPointer<ErrorLine> m_errorLine;
    QList<QPointer<QWidget>> m_others;
    QHash<QString, QPointer<FieldFrame>> m_fields;
    Describe m_describe;
    bool m_busy = false;
    bool m_keepsFieldMessages = false;
};

