#pragma once
// The animated brand mark of the start page: a small calendar whose cells
// fill one after the other, three figures popping up and a clock. With
// reduced motion requested it stands complete and does not move.
#include <QWidget>

class QVariantAnimation;

class LoadingMark final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 2800;

    explicit LoadingMark(qreal size = 96, QWidget *parent = nullptr);

    // Fill of calendar cell 0..11 and pop of figure 0..2 (green, blue, red) at t in [0, 1).
    [[nodiscard]] static qreal cellFill(int cell, qreal t);
    [[nodiscard]] static qreal figurePop(int figure, qreal t);

    [[nodiscard]] bool isAnimating() const;
    [[nodiscard]] qreal value() const { return m_t; }
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void followMotionSetting();
    qreal m_size;
    qreal m_t = 0.5;
    QVariantAnimation *m_animation;
};
