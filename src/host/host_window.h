#pragma once

#include <QWidget>

class QScreen;

// The one top-level window of the program. The application library puts its
// root into it; the host only owns title, geometry and lifetime.
class HostWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOriginX = 10;
    static constexpr int kOriginY = 10;
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 820;
    static constexpr int kMinimumWidth = 400;
    static constexpr int kMinimumHeight = 600;

    // Room kept for the window manager's frame (title bar, borders) when the
    // first size is fitted to the screen's work area.
    static constexpr int kFrameAllowanceWidth = 16;
    static constexpr int kFrameAllowanceHeight = 48;

    explicit HostWindow(QWidget *parent = nullptr);

    // The window's geometry wanted, moved and shrunk to lie with its frame
    // inside the work area available; never below minimum.
    [[nodiscard]] static QRect fitted(const QRect &wanted, const QRect &available, const QSize &minimum);

    // Shown, not minimised, raised and asked for the focus (a second start).
    void bringToFront();

Q_SIGNALS:
    // Emitted once, right after the window has been painted for the first
    // time, before other queued work.
    void firstFrameShown();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void reportFirstFrame();
    // Fits the normal geometry to the work area of the screen the window is on.
    void fitToScreen(const QScreen *screen = nullptr);

    bool m_firstFrameReported = false;
    bool m_watchingScreen = false;
};
