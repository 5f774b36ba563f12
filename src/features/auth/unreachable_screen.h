#pragma once
// The page at "/offline": the restore of the active account failed without
// a 401. It retries by itself after 15 s, 30 s and then every 60 s, counting
// down visibly; a manual retry counts as an attempt too.
#include <QTimer>
#include <QWidget>

class ProviderScope;
class QLabel;
class QProgressBar;
class QPushButton;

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

private:
    void refresh();
    ProviderScope &m_scope;
    int m_attempt = 1;
    int m_remaining = 15;
    bool m_retrying = false;
    bool m_offline = false;
    QTimer m_ticker;
    QLabel *m_title;
    QLabel *m_explanation;
    QLabel *m_server;
    QLabel *m_status;
    QLabel *m_detail;
    QProgressBar *m_progress;
    QPushButton *m_retryButton;
    QWidget *m_checklist;
    QLabel *m_account;
};
