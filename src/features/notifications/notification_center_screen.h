#pragma once

// The notification centre at "/notifications": what was unread when it was
// opened, grouped into today, yesterday and earlier. A tile opens its
// notification; wide windows delete with a button, narrow ones by dragging
// a tile to the left. F5 and the header's refresh button load the list anew.
// A failed marking as read is told once, as an error message.

#include <QWidget>

#include <functional>

class ProviderScope;
class QPushButton;
class QToolButton;

class NotificationCenterScreen final : public QWidget {
    Q_OBJECT

public:
    explicit NotificationCenterScreen(ProviderScope &scope, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateHeader();

    ProviderScope &m_scope;
    QPushButton *m_settingsWide = nullptr;
    QToolButton *m_settingsNarrow = nullptr;
    QToolButton *m_back = nullptr;
    std::function<void()> m_bodyLayoutChanged;
    int m_markFailuresTold = 0;
    bool m_left = false;  // another page was shown since this visit
};
