#pragma once
// "/register": first and last name, e-mail and password; the server mails a
// six-digit code, which "/verify" takes. The server's field errors stand
// under their fields; typed values stay on failure.
#include <QHash>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class ErrorLine;
class LoginPrimaryButton;
class ProviderScope;
class QAction;
class QLineEdit;
class QPushButton;

class RegisterScreen final : public QWidget {
    Q_OBJECT
public:
    explicit RegisterScreen(ProviderScope &scope, QWidget *parent = nullptr);

    [[nodiscard]] bool isBusy() const { return m_busy; }
    void submit();

private:
    QCoro::Task<void> submitTask();
    [[nodiscard]] bool validate();
    void showErrors();
    void setBusy(bool busy);
    void setPasswordHidden(bool hidden);

    ProviderScope &m_scope;
    bool m_busy = false;
    bool m_passwordHidden = true;
    std::optional<QString> m_formError;
    QHash<QString, QString> m_fieldErrors;   // from the server, by field key
    QHash<QString, QString> m_localErrors;   // from the validators, by field key

    ErrorLine *m_errorText = nullptr;
    QLineEdit *m_firstName = nullptr;
    QLineEdit *m_lastName = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_password = nullptr;
    QLineEdit *m_repeat = nullptr;
    QHash<QString, ErrorLine *> m_errorLines;
    QAction *m_reveal = nullptr;
    LoginPrimaryButton *m_submit = nullptr;
    QPushButton *m_toLogin = nullptr;
};
