#pragma once
// "/login": the one sign-in page, for e-mail link (the default), password
// and personal login code. It shows the waiting view of an e-mail sign-in
// once a link was sent, else the account chooser when the flow says so,
// else the form. It never navigates after a sign-in: the router's redirect
// takes the user away when the sign-in state turns authenticated.
//
// The e-mail sign-in polls every poll interval (never two polls at once),
// counts the 60 s resend wait down once a second, and watches the link's
// expiry on the program clock; tick() and poll() are the timers' steps.
#include "core/models/auth_models.h"
#include "core/router/app_routes.h"
#include "features/auth/login_code_form.h"
#include "features/auth/login_controls.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>

class ErrorLine;
class LoginCodeForm;
class LoginModeSwitch;
class LoginPrimaryButton;
class LoginRegisterPrompt;
class ProviderScope;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QPushButton;
class QStackedWidget;
class QToolButton;
class VerificationCodeField;

// The route's "tab": "password" and "code" choose their modes, anything else the link.
[[nodiscard]] LoginMode loginModeForTab(LoginTab tab);

class MagicLoginScreen final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kResendWaitSeconds = 60;
    static constexpr int kDefaultValidityMinutes = 15;

    MagicLoginScreen(ProviderScope &scope, std::chrono::milliseconds pollInterval, LoginMode initialMode,
                     QWidget *parent = nullptr);
    ~MagicLoginScreen() override;

    // The route was opened again with another "tab".
    void setInitialMode(LoginMode mode);

    [[nodiscard]] LoginMode mode() const { return m_mode; }
    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] bool isWaiting() const { return m_sentLink.has_value(); }
    [[nodiscard]] bool isExpired() const { return m_linkExpired; }
    [[nodiscard]] int resendWait() const { return m_resendWait; }
    [[nodiscard]] std::optional<QString> error() const { return m_error; }
    [[nodiscard]] LoginCodeForm *codeForm() const { return m_codeForm; }

    // One second of the waiting view: the resend wait and the expiry.
    void tick();
    // One poll of the e-mail sign-in; skipped while one runs.
    void poll();

    // The validity shown for a link sent at sentAt (15 when implausible).
    [[nodiscard]] static int validityMinutes(const std::optional<QDateTime> &sentAt, const QDateTime &expiresAt);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildFormView();
    void addEmailField(QVBoxLayout *fields);
    QWidget *buildPasswordBlock();
    QWidget *buildLinkHint();
    QWidget *buildPrimarySlot();
    QWidget *buildTopLinks();
    // In magic_login_waiting.cpp.
    QWidget *buildWaitingView();
    QWidget *buildWaitingCard(QWidget *body);
    QWidget *buildDevHint(QWidget *body);
    QWidget *buildCodeEntry(QWidget *body);
    void buildWaitingActions();
    // "Erneut senden", with the wait left while it counts down.
    [[nodiscard]] static QString resendLabel(int wait);
    void refresh();
    void refreshForm();
    void refreshWaiting();
    void setMode(LoginMode mode);
    void onEmailChanged(const QString &text);
    void submit();
    void login();
    QCoro::Task<void> loginTask(QString email, QString password);
    void forgotPassword();
    void send();
    QCoro::Task<void> sendTask(QString email, QString server);
    QCoro::Task<void> pollTask(MagicLinkStartResponse answer);
    void startTimers();
    void stopTimers();
    void markExpired();
    void submitCode();
    QCoro::Task<void> submitCodeTask(QString code, QString email);
    void otherAddress(std::optional<LoginMode> mode = std::nullopt);
    bool validateForm();
    void onServerChanged(const QString &server);
    void onReloginEmail(const std::optional<QString> &email);
    [[nodiscard]] QDateTime now() const;

    ProviderScope &m_scope;
    std::chrono::milliseconds m_pollInterval;
    LoginMode m_mode;
    std::optional<QString> m_takenOverCode;
    bool m_passwordHidden = true;
    bool m_busy = false;
    std::optional<QString> m_error;
    bool m_passwordError = false;
    std::optional<QString> m_emailFieldError; // the server's field error for "email"
    std::optional<QString> m_emailValidation;
    std::optional<QString> m_passwordValidation;
    std::optional<MagicLinkStartResponse> m_sentLink;
    std::optional<QString> m_sentServer;
    QString m_sentEmail;
    std::optional<QDateTime> m_sentAt;
    bool m_pollRunning = false;
    bool m_linkExpired = false;
    bool m_codeEntryShown = false;
    int m_resendWait = 0;
    std::optional<QString> m_reloginEmail;
    QTimer m_pollTimer;
    QTimer m_secondTimer;

    QStackedWidget *m_views = nullptr;
    QWidget *m_formView = nullptr;
    QWidget *m_waitingView = nullptr;
    QWidget *m_chooserView = nullptr;

    // Form.
    QWidget *m_returnToAccount = nullptr;
    QWidget *m_backToAccounts = nullptr;
    QWidget *m_headingHolder = nullptr;
    QString m_headingKey;
    ErrorLine *m_formError = nullptr;
    QWidget *m_deepLinkBusy = nullptr;
    LoginModeSwitch *m_modeSwitch = nullptr;
    QWidget *m_codeHolder = nullptr;
    QPointer<LoginCodeForm> m_codeForm;
    QWidget *m_credentials = nullptr;
    QLineEdit *m_email = nullptr;
    ErrorLine *m_emailError = nullptr;
    QWidget *m_passwordBlock = nullptr;
    QLineEdit *m_password = nullptr;
    QToolButton *m_passwordToggle = nullptr;
    ErrorLine *m_passwordValidationText = nullptr;
    ErrorLine *m_passwordInlineError = nullptr;
    QPushButton *m_forgotLink = nullptr;
    QPushButton *m_verifyLink = nullptr;
    QWidget *m_linkHint = nullptr;
    QWidget *m_primaryHolder = nullptr;
    LoginPrimaryButton *m_loginButton = nullptr;
    LoginPrimaryButton *m_sendButton = nullptr;
    LoginRegisterPrompt *m_registerPrompt = nullptr;

    // Waiting view.
    QWidget *m_waitingTopLink = nullptr;
    QLabel *m_mailSymbol = nullptr;
    QLabel *m_waitingTitle = nullptr;
    QLabel *m_waitingMessage = nullptr;
    QString m_waitingSpoken;
    QWidget *m_waitingCard = nullptr;
    ErrorLine *m_waitingError = nullptr;
    QWidget *m_devHint = nullptr;
    QLabel *m_devCodeText = nullptr;
    QLabel *m_devLinkText = nullptr;
    QPushButton *m_devCopy = nullptr;
    QPushButton *m_devApply = nullptr;
    QWidget *m_codeEntry = nullptr;
    VerificationCodeField *m_codeField = nullptr;
    QPushButton *m_codeSubmit = nullptr;
    QPushButton *m_showCodeLink = nullptr;
    QWidget *m_waitingActions = nullptr;
    QBoxLayout *m_resendRow = nullptr;
    QPushButton *m_resendButton = nullptr;
    QPushButton *m_otherAddressButton = nullptr;
    QPushButton *m_otherAddressLink = nullptr;
    QWidget *m_spamLine = nullptr;
    QLabel *m_spamText = nullptr;
    QPushButton *m_spamLink = nullptr;
    LoginPrimaryButton *m_newLinkButton = nullptr;
};
