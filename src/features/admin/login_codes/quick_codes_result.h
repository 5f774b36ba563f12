#pragma once

// The result of the quick login codes: every code made in the view, once,
// with its QR picture, the person's data and the code, and the ways to hand
// them out (copy one or all, share one code's PDF, print the PDF of all).
// The view holds the codes and their secrets until it closes.

#include "features/admin/login_codes/quick_login_codes.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class BusyButton;
class ProviderScope;
class QPushButton;
class QVBoxLayout;

// The person's name, or "ohne Namen".
[[nodiscard]] QString quickCodeName(const QuickCodeDraft &draft);
// "DGKP · 38:30 h · Interne 3": qualification and hours when given, always the short station name.
[[nodiscard]] QString quickCodeDetails(const QuickCodeDraft &draft, const QString &stationName);
// The local day of an instant without leading zeros: "7.3.2026".
[[nodiscard]] QString quickCodeShortDate(const QDateTime &instant);
// The earliest expiry of the codes: what every one of them is valid until at least.
[[nodiscard]] std::optional<QDateTime> quickCodesValidUntil(const QList<QuickCodeCreated> &codes);
// The head line, one line per code and the validity, joined by line feeds.
[[nodiscard]] QString quickCodesCopyText(const QList<QuickCodeCreated> &codes, const QString &stationName);

class QuickCodesResultView final : public QWidget {
    Q_OBJECT
public:
    // page: the full-screen page's smaller pictures and codes.
    QuickCodesResultView(ProviderScope &scope, QList<QuickCodeCreated> codes, QString stationName, bool page,
                         QWidget *parent = nullptr);
    ~QuickCodesResultView() override;

    // Drops the codes and their secrets.
    void forget();
    [[nodiscard]] const QList<QuickCodeCreated> &codes() const { return m_codes; }
    [[nodiscard]] bool isPdfBusy() const { return m_pdfBusy; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;

Q_SIGNALS:
    // "Fertig".
    void doneRequested();

private:
    QWidget *buildHeader();
    QWidget *buildCard(qsizetype index);
    QWidget *buildFooter();
    void copy(const QString &text, const QString &confirmation);
    // index: one code's PDF to share; none: all codes' PDF to print.
    void handOnPdf(std::optional<qsizetype> index);
    void refresh();
    static QCoro::Task<void> runPdf(QPointer<QuickCodesResultView> self, QList<LoginCodeCreatedDto> codes, bool share);

    ProviderScope &m_scope;
    QList<QuickCodeCreated> m_codes;
    QString m_stationName;
    bool m_page = false;
    bool m_pdfBusy = false;
    QWidget *m_column = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_footer = nullptr;
    BusyButton *m_print = nullptr;
    QList<QPushButton *> m_cardPdfs;
};
