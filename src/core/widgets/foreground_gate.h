#pragma once

// Whether a page that refreshes itself on a timer should do so now: the page
// is shown (its stack's visible page), its window is not minimised, and the
// program is active, or has not reported its state yet. On Linux a window
// that loses the focus makes the program inactive, so the ticks pause then too.
//
//   m_gate = new ForegroundGate(this);
//   connect(timer, &QTimer::timeout, this, [this] { if (m_gate->isOpen()) reload(); });

#include <QObject>

#include <optional>

class QWidget;

class ForegroundGate final : public QObject {
    Q_OBJECT
public:
    explicit ForegroundGate(QWidget *page);

    // Shown in a window that is not minimised.
    [[nodiscard]] bool isPageShown() const;
    // Shown, and the program active or its state unknown.
    [[nodiscard]] bool isOpen() const;

private:
    QWidget *m_page;
    std::optional<Qt::ApplicationState> m_appState; // none until the first report: counts as active
};
