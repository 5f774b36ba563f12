#pragma once
// "/login-code/welcome": a personal invitation without an account yet. The
// person checks or enters the name (locked where the station lead entered
// it), may choose a gender for the form of address and give an e-mail
// address; "Loslegen" completes the code, creates the account and signs in.
#include "core/models/common_enums.h"

#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class ErrorLine;
class GenderSelector;
class LoginPrimaryButton;
class ProviderScope;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class LoginCodeWelcomeScreen final : public QWidget {
    Q_OBJECT
public:
    explicit LoginCodeWelcomeScreen(ProviderScope &scope, QWidget *parent = nullptr);

    [[nodiscard]] bool isBusy() const { return m_busy; }

private:
    void buildForm();
    void addNameFields(QVBoxLayout *column, QWidget *body, const QString &firstName, const QString &lastName);
    void addGender(QVBoxLayout *column, QWidget *body);
    void addEmailField(QVBoxLayout *column, QWidget *body);
    void start();
    QCoro::Task<void> startTask();
    void back();
    bool validate();
    void setBusy(bool busy);
    void refreshErrors();

    ProviderScope &m_scope;
    QString m_code;
    bool m_hasInvite = false;
    bool m_firstLocked = false;
    bool m_lastLocked = false;
    bool m_genderLocked = false;
    std::optional<Gender> m_gender;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QString> m_emailError;

    ErrorLine *m_errorText = nullptr;
    QLineEdit *m_firstName = nullptr;
    QLineEdit *m_lastName = nullptr;
    QLineEdit *m_email = nullptr;
    ErrorLine *m_firstNameError = nullptr;
    ErrorLine *m_lastNameError = nullptr;
    ErrorLine *m_emailErrorText = nullptr;
    GenderSelector *m_genderSelector = nullptr;
    LoginPrimaryButton *m_startButton = nullptr;
    QPushButton *m_backLink = nullptr;
};
