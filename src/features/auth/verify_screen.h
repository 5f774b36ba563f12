#pragma once
// "/verify": the six-digit code of a registration (or of a sign-in that the
// server refused because the address is not verified yet). The sixth digit
// verifies; "Code erneut senden" mails a new code and then waits 30 s. A
// development server's code is offered in a hint.
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

class ErrorLine;
class LoginPrimaryButton;
class ProviderScope;
class ProviderSubscription;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QVBoxLayout;
class VerificationCodeField;

class VerifyScreen final : public QWidget {
    Q_OBJECT
public:
    explicit VerifyScreen(ProviderScope &scope, QWidget *parent = nullptr);
    ~VerifyScreen() override;

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] int cooldown() const { return m_cooldown; }
    void verify();
    void resend();

private:
    void build();
    void followPending();
    QCoro::Task<void> verifyTask(QString code, QString email);
    QCoro::Task<void> resendTask(QString email);
    void startCooldown();
    void refreshControls();
    [[nodiscard]] bool addressKnown() const;
    [[nodiscard]] QString currentEmail() const;

    ProviderScope &m_scope;
    QString m_email;
    bool m_busy = false;
    bool m_resending = false;
    std::optional<QString> m_error;
    int m_cooldown = 0;
    QTimer *m_cooldownTimer = nullptr;
    bool m_known = false;

    QVBoxLayout *m_outer = nullptr;
    QWidget *m_scaffold = nullptr;
    ErrorLine *m_errorText = nullptr;
    QLineEdit *m_emailField = nullptr;
    ErrorLine *m_emailError = nullptr;
    QWidget *m_devHint = nullptr;
    QLabel *m_devText = nullptr;
    VerificationCodeField *m_code = nullptr;
    LoginPrimaryButton *m_submit = nullptr;
    QPushButton *m_resend = nullptr;
};
