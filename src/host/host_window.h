#pragma once

#include <QWidget>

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

    explicit HostWindow(QWidget *parent = nullptr);

Q_SIGNALS:
    // Emitted once, right after the window has been painted for the first
    // time, before other queued work.
    void firstFrameShown();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void reportFirstFrame();

    bool m_firstFrameReported = false;
};
