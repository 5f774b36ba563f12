/*
 * Fills the whole widget with one colour and fixes its size across the orientation, leaving the
 * length to the parent layout.
 */
#include "core/widgets/divider.h"

#include "core/theme/design_tokens.h"

#include <QPainter>

Divider::Divider(Qt::Orientation orientation, DividerOptions options, QWidget *parent)
    : QWidget(parent), m_orientation(orientation), m_options(options)
{
    setObjectName(QStringLiteral("divider"));
    // A thickness of 0 or below still gives one pixel; sizeHint clamps the same way, so both
    // agree.
    const int thickness = qMax(1, m_options.thickness);
    if (orientation == Qt::Horizontal) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(thickness);
    } else {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setFixedWidth(thickness);
    }
}

QColor Divider::color() const
{
    // Looked up at each paint, so without a colour of its own a repaint picks up the token's
    // present one.
    return m_options.color.value_or(DesignTokens::of(this).divider());
}

void Divider::setColor(const QColor &color)
{
    m_options.color = color;
    update();
}

QSize Divider::sizeHint() const
{
    const int thickness = qMax(1, m_options.thickness);
    // The 0 asks for no length: horizontal with thickness 3 hints 0 by 3.
    return m_orientation == Qt::Horizontal ? QSize(0, thickness) : QSize(thickness, 0);
}

QSize Divider::minimumSizeHint() const
{
    return sizeHint();
}

void Divider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), color());
}

Divider *divider(Qt::Orientation orientation, DividerOptions options, QWidget *parent)
{
    return new Divider(orientation, options, parent);
}
