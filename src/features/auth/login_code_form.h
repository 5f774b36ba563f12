#pragma once
// The body of the sign-in page in its code mode: the personal login code
// typed, pasted or read from a picture of its QR code, and redeemed. A code
// for another server asks before that server is contacted (and refuses an
// unencrypted public one); a station code is recognised and refused; a code
// that arrived by link is confirmed first. Nothing here survives the form.
#include "core/join/login_code.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class ErrorLine;
class ProviderScope;
class QFrame;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QPushButton;
class LoginPrimaryButton;
struct JoinLink;

class LoginCodeForm final : public QWidget {
    Q_OBJECT
public:
    LoginCodeForm(ProviderScope &scope, std::optional<QString> initialCode, QWidget *parent = nullptr);

    [[nodiscard]] bool isBusy() const { return m_busy; }
    [[nodiscard]] std::optional<QString> error() const { return m_error; }
    [[nodiscard]] QLineEdit *codeField() const { return m_field; }

    // A code from a picture or the QR page: a login-code link is applied,
    // a station code refused, anything else answered with an error.
    void handleScannedText(const QString &text);
    // The user chose to type the code: focus the field.
    void focusCodeField();

private:
    void addQuestionCards(QVBoxLayout *column);
    void addCodeField(QVBoxLayout *column);
    QWidget *buildStationHint();
    void clearMessages();
    void refresh();
    void submit();
    void redeem(QString code);
    QCoro::Task<void> redeemTask(QString code);
    void apply(const LoginCodeLink &link, bool byLink);
    void applyExternal();
    void confirmExternalCode();
    void connectOtherServer();
    QCoro::Task<void> connectOtherServerTask(LoginCodeLink link);
    void cancelQuestion();
    void openImage();
    QCoro::Task<void> openImageTask();
    void showStationCode(const QString &code);
    void setBusy(bool busy);
    void onEdited(const QString &text);
    void setFieldText(const QString &text);

    ProviderScope &m_scope;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QString> m_stationCode;
    std::optional<LoginCodeLink> m_otherServerLink;
    bool m_unknownServer = false;
    std::optional<LoginCodeLink> m_linkCode;
    bool m_startedAddAccount = false;
    QString m_lastText;

    ErrorLine *m_errorText;
    QFrame *m_otherServerCard;
    QLabel *m_otherServerTitle;
    QLabel *m_otherServerText;
    QLabel *m_otherServerNote;
    QList<QPushButton *> m_cardButtons;
    QFrame *m_confirmCard;
    QLabel *m_confirmText;
    QLineEdit *m_field;
    QFrame *m_stationHint;
    QLabel *m_stationHintText;
    LoginPrimaryButton *m_submit;
    QPushButton *m_openImage;
};
