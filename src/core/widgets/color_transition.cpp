/*
 * Blends a fill and a border colour from the values now shown to new targets, driven by one
 * animation from 0 to 1. Each step stores the mixed colours before asking the owner to repaint, so
 * its paint code reads matching values.
 */
#include "core/widgets/color_transition.h"

#include "core/widgets/skeletons.h"

#include <QVariantAnimation>
#include <QWidget>

namespace {

// Mixes each channel linearly, alpha included: 0.2 to 1 at t 0.25 gives 0.4.
QColor mixColors(const QColor &from, const QColor &to, qreal t)
{
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

} // namespace

ColorTransition::ColorTransition(QWidget *owner, std::chrono::milliseconds duration)
    : QObject(owner), m_owner(owner), m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(int(duration.count()));
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        const qreal t = value.toReal();
        m_fill = mixColors(m_fromFill, m_toFill, t);
        m_border = mixColors(m_fromBorder, m_toBorder, t);
        if (m_owner)
            m_owner->update();
    });
}

bool ColorTransition::isRunning() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void ColorTransition::moveTo(const QColor &fill, const QColor &border)
{
    // Repeating the current target must not restart a running blend.
    if (m_started && fill == m_toFill && border == m_toBorder)
        return;
    m_toFill = fill;
    m_toBorder = border;
    m_animation->stop();
    if (!m_started || ReducedMotion::requested()) {
        m_started = true;
        m_fill = fill;
        m_border = border;
        if (m_owner)
            m_owner->update();
        return;
    }
    // Starts from the colours on screen, not the old target, so a change midway does not jump.
    m_fromFill = m_fill;
    m_fromBorder = m_border;
    m_animation->start();
}
