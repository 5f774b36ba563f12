/*
 * Draws an arc that a timer turns while the ring is busy, visible and motion is not reduced.
 * Changes to any of these conditions lead to followState, the one place that starts or stops the
 * timer. Each tick advances m_angle and asks for a repaint, and paintEvent hands the angle to the
 * static paint.
 */
#include "core/widgets/busy_ring.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/skeletons.h"

#include <QAccessibleWidget>
#include <QPainter>
#include <QTimerEvent>

namespace {

class BusyRingAccessible final : public QAccessibleWidget {
public:
    explicit BusyRingAccessible(BusyRing *ring) : QAccessibleWidget(ring, QAccessible::ProgressBar) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Read from the ring at each query, so no copy of the flag can go stale.
        state.busy = static_cast<const BusyRing *>(object())->isBusy();
        return state;
    }
};

} // namespace

BusyRing::BusyRing(BusyRingLook look, QWidget *parent) : QWidget(parent), m_look(look)
{
    setObjectName(QStringLiteral("busy-ring"));
    // Lets clicks on the ring reach the button it lies on.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(m_look.size, m_look.size);
    setAccessibleName(QStringLiteral("Wird geladen …"));
    replaceAccessibleInterface(this, new BusyRingAccessible(this));
    connect(&ReducedMotion::instance(), &ReducedMotion::changed, this, [this] { followState(); });
}

void BusyRing::setLook(const BusyRingLook &look)
{
    if (look == m_look)
        return;
    m_look = look;
    setFixedSize(m_look.size, m_look.size);
    // setFixedSize alone repaints nothing when only the colour, line or sweep differs.
    update();
}

void BusyRing::setColor(const QColor &color)
{
    BusyRingLook next = m_look;
    next.color = color;
    setLook(next);
}

void BusyRing::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    followState();
    update();
    QAccessible::State changed;
    // The event names the flag that changed, not its new value, so busy is set here for both
    // directions; the value comes from state().
    changed.busy = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

// m_angle is not reset when the timer stops, so the arc goes on from where it stood.
void BusyRing::followState()
{
    if (m_busy && isVisible() && !ReducedMotion::requested()) {
        if (!m_timer.isActive())
            m_timer.start(kIntervalMs, this);
    } else {
        m_timer.stop();
    }
}

void BusyRing::paint(QPainter &painter, const QRectF &rect, const QColor &color, qreal lineWidth, int angle, int sweep)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(color, lineWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // drawArc counts sixteenths of a degree counterclockwise from three o'clock. Angle 0 thus
    // starts at 90 * 16 = 1440, twelve o'clock, and the negative sweep runs clockwise; angle 15
    // starts at 75 * 16 = 1200.
    painter.drawArc(rect, (90 - angle) * 16, -sweep * 16);
    painter.restore();
}

QSize BusyRing::sizeHint() const
{
    return {m_look.size, m_look.size};
}

void BusyRing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followState();
}

void BusyRing::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    followState();
}

void BusyRing::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_timer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // 15 degrees every 40 ms make a full turn in 24 ticks, about 960 ms.
    m_angle = (m_angle + kStepDegrees) % 360;
    update();
}

void BusyRing::paintEvent(QPaintEvent *)
{
    if (!m_busy)
        return;
    QPainter painter(this);
    const qreal inset = m_look.inset;
    paint(painter, QRectF(rect()).adjusted(inset, inset, -inset, -inset),
          m_look.color.value_or(DesignTokens::of(this).scheme().primary), m_look.lineWidth, m_angle, m_look.sweep);
}
