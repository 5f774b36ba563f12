#pragma once

// The one look at freshly made login codes: the QR picture and code of a
// single one, or the list of several, with the notice that they show only
// now, and the ways to hand them on (print, the PDF to keep, the e-mail of a
// single code). The codes and their secrets live only in the open sheet:
// closing it ("Fertig", the only way) forgets them and the typed address.
//
//   co_await showLoginCodeSheet(this, m_scope, {created}, orgId, u"Login-Code für "_s + member.displayName, member.email);

#include "core/models/login_code_models.h"
#include "core/state/provider.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <optional>

class BusyButton;
class FieldFrame;
class QLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// What a screen reader says of a shown code: "Login-Code K7QM-2XPA", grouped
// as it is shown, so a blind administrator hears the code they hand on.
[[nodiscard]] QString loginCodeAccessibleName(const QString &displayCode);

class LoginCodeResultView final : public QWidget {
    Q_OBJECT
public:
    struct Input {
        qint64 organizationId = 0;
        QList<LoginCodeCreatedDto> codes; // at least one, in the order of creation
        QString title;
        std::optional<QString> presetEmail;
    };

    // wide: the dialog's larger QR picture.
    LoginCodeResultView(ProviderScope &scope, Input input, bool wide, QWidget *parent = nullptr);
    ~LoginCodeResultView() override;

    // Drops the codes and the typed address; the sheet does this as it closes.
    void forget();

    [[nodiscard]] const QList<LoginCodeCreatedDto> &codes() const { return m_codes; }
    [[nodiscard]] bool isPdfBusy() const { return m_pdfBusy; }
    [[nodiscard]] bool isSending() const { return m_sending; }

    // As tall as the whole column, so that the sheet grows with it up to its limit.
    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

Q_SIGNALS:
    // "Fertig".
    void doneRequested();

private:
    QWidget *buildHeader();
    QWidget *buildSingleCard(bool wide);
    QWidget *buildListCard();
    QWidget *buildMailSection();
    void openMailForm();
    void closeMailForm();
    void handOnPdf(bool share);
    void send();
    void refresh();
    static QCoro::Task<void> runPdf(QPointer<LoginCodeResultView> self, bool share);
    static QCoro::Task<void> runSend(QPointer<LoginCodeResultView> self, QString address);

    ProviderScope &m_scope;
    QWidget *m_column = nullptr;
    QLayout *m_footer = nullptr;
    qint64 m_organizationId = 0;
    QList<LoginCodeCreatedDto> m_codes;
    QString m_title;
    bool m_pdfBusy = false;
    bool m_mailOpen = false;
    bool m_sending = false;
    std::optional<QString> m_mailError;
    std::optional<QString> m_sentTo;

    BusyButton *m_print = nullptr;
    QPushButton *m_share = nullptr;
    QPushButton *m_openMail = nullptr;
    QWidget *m_sentRow = nullptr;
    QLabel *m_sentLabel = nullptr;
    QWidget *m_mailForm = nullptr;
    FieldFrame *m_mailField = nullptr;
    QLineEdit *m_mailEdit = nullptr;
    QPushButton *m_cancelMail = nullptr;
    BusyButton *m_sendMail = nullptr;
};

// Opens the sheet over screen and completes when it closed (at once for an
// empty list, which opens nothing). Wide windows get a dialog of at most
// 560 × 760, narrow ones a bottom sheet; neither closes by Escape or a tap
// outside.
QCoro::Task<void> showLoginCodeSheet(QWidget *screen, ProviderScope &scope, QList<LoginCodeCreatedDto> codes,
                                     qint64 organizationId, QString title,
                                     std::optional<QString> presetEmail = std::nullopt);

enum class LoginCodePdfUse { Print, Share };

// The server's PDF of freshly made codes, printed ("Velmoranthix-Login-Codes")
// or shared ("Velmoranthix-Login-Codes.pdf" at the rectangle anchor gives once
// the PDF is there; none without). A failure goes to the error snack bar of
// context; nothing is handed on once context is gone. Never throws. made
// runs once the PDF is made or could not be (before the platform's dialog,
// whose answer may come late), while context exists.
QCoro::Task<void> handOnLoginCodesPdf(ProviderScope &scope, QList<LoginCodeCreatedDto> codes, LoginCodePdfUse use,
                                      QPointer<QWidget> context, std::function<std::optional<QRect>()> anchor = {},
                                      std::function<void()> made = {});

// A failed login-code operation in the error snack bar; nothing for an account change.
void showLoginCodeError(QWidget *context, std::exception_ptr failure);
