#pragma once

// The fill and border of a painted control that move to new colours over a
// short time, at once while reduced motion is requested. The owner paints
// with fill() and border() and is updated on every step.
//
//   m_colors.moveTo(selected ? c.optionSelectedFill : c.optionFill, ...);

#include <QColor>
#include <QObject>
#include <QPointer>

#include <chrono>

class QVariantAnimation;
class QWidget;

class ColorTransition final : public QObject {
    Q_OBJECT
public:
    ColorTransition(QWidget *owner, std::chrono::milliseconds duration = std::chrono::milliseconds(200));

    [[nodiscard]] QColor fill() const { return m_fill; }
    [[nodiscard]] QColor border() const { return m_border; }
    [[nodiscard]] QColor targetFill() const { return m_toFill; }
    [[nodiscard]] QColor targetBorder() const { return m_toBorder; }
    [[nodiscard]] bool isRunning() const;

    // The first call sets the colours at once.
    void moveTo(const QColor &fill, const QColor &border);

private:
    QPointer<QWidget> m_owner;
    QVariantAnimation *m_animation;
    QColor m_fill, m_border;
    QColor m_fromFill, m_fromBorder;
    QColor m_toFill, m_toBorder;
    bool m_started = false;
};
