#pragma once
// The page at "/offline": the restore of the active account failed without
// a 401. It retries by itself after 15 s, 30 s and then every 60 s, counting
// down visibly; a manual retry counts as an attempt too.
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

#include "core/api/api_exception.h"

class ProviderScope;
class QLabel;
class QProgressBar;
class QPushButton;
class QFrame;
class QHBoxLayout;
class QBoxLayout;
class QVBoxLayout;

// What the page says about the failure: offline (the device has no
// network) or server trouble, its title, and the detail line (none when no
// reply came, or when the title says it all).
struct UnreachableWording {
    bool offline = false;
    QString title;
    QString detail;
};
[[nodiscard]] UnreachableWording unreachableWording(const std::optional<ApiException> &error);

class UnreachableScreen final : public QWidget {
    Q_OBJECT
public:
    explicit UnreachableScreen(ProviderScope &scope, QWidget *parent = nullptr);

    [[nodiscard]] static int delayFor(int attempt);
    [[nodiscard]] int attempt() const { return m_attempt; }
    [[nodiscard]] int remaining() const { return m_remaining; }
    [[nodiscard]] bool isRetrying() const { return m_retrying; }
    [[nodiscard]] bool isOffline() const { return m_offline; }

    // One step of the countdown; the page's timer calls it every second.
    void tick();
    void retry();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildIntro(QWidget *column, QVBoxLayout *layout);
    QFrame *buildStatusCard(QWidget *column);
    QBoxLayout *buildActions(QWidget *column);
    QWidget *buildChecklist(QWidget *column);
    QFrame *buildFooter();
    void refresh();
    void refreshFooter();
    ProviderScope &m_scope;
    int m_attempt = 1;
    int m_remaining = 15;
    bool m_retrying = false;
    bool m_offline = false;
    QTimer m_ticker;
    QLabel *m_badge;
    QLabel *m_title;
    QLabel *m_explanation;
    QFrame *m_card;
    QLabel *m_dot;
    QLabel *m_server;
    QWidget *m_spinner;
    QLabel *m_status;
    QLabel *m_attemptLabel;
    QLabel *m_detail;
    QProgressBar *m_progress;
    QPushButton *m_retryButton;
    QPushButton *m_serverButton;
    QBoxLayout *m_actions;
    QWidget *m_checklist;
    QHBoxLayout *m_footerAccount;
    QWidget *m_footerAccountBox = nullptr;
    std::optional<QString> m_footerFor;
};
