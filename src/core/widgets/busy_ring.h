#pragma once

// The one spinning ring of the program: an arc with round caps that turns
// while something runs and its end is unknown. One timer, running only while
// the ring is busy, shown and motion is not reduced; assistive technology
// sees a busy progress indicator named by its label. Buttons that show
// progress on their face (BusyButton, the sign-in button) hold one too.
//
//   auto *ring = new BusyRing({.size = 20, .inset = 3});
//   ring->setBusy(loading);              // paints nothing while idle
//
//   BusyRing::paint(painter, arcRect, color, 2, ring->angle());  // inside a painted control

#include <QBasicTimer>
#include <QColor>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

struct BusyRingLook {
    int size = 16;                   // the widget's side
    qreal inset = 1;                 // from the widget's edge to the arc's middle line
    qreal lineWidth = 2;
    std::optional<QColor> color{};   // else the theme's primary colour
    int sweep = 270;                 // degrees of the arc

    bool operator==(const BusyRingLook &) const = default;
};

class BusyRing final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 40;
    static constexpr int kStepDegrees = 15;

    explicit BusyRing(BusyRingLook look = {}, QWidget *parent = nullptr);

    [[nodiscard]] const BusyRingLook &look() const { return m_look; }
    void setLook(const BusyRingLook &look);
    void setColor(const QColor &color);

    // Busy by default; an idle ring keeps its place and paints nothing.
    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const { return m_busy; }
    // Whether the timer runs.
    [[nodiscard]] bool isSpinning() const { return m_timer.isActive(); }
    [[nodiscard]] int angle() const { return m_angle; }

    // The arc in rect, turned by angle (clockwise, 0: it starts at twelve o'clock).
    static void paint(QPainter &painter, const QRectF &rect, const QColor &color, qreal lineWidth, int angle,
                      int sweep = 270);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void followState();

    BusyRingLook m_look;
    bool m_busy = true;
    int m_angle = 0;
    QBasicTimer m_timer;
};
