/*
 * Strokes two nested rounded outlines, a coloured ring and a thin line within it. The widget
 * overload only adds the focus check, then hands its rectangle to the other one.
 */
#include "core/theme/focus_ring.h"

#include "core/theme/design_tokens.h"

#include <QPainter>
#include <QWidget>

namespace {

// As wide as a focused field's border, in the same colour.
constexpr qreal kFocusRingWidth = 2;
constexpr qreal kFocusRingGap = 1;

} // namespace

void paintFocusRing(QPainter &painter, const QRectF &rect, qreal radius)
{
    const DesignTokens &tokens = DesignTokens::of();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so insetting by half the pen keeps the ring within rect: it
    // covers 0 to 2 from the edge.
    const qreal half = kFocusRingWidth / 2;
    painter.setPen(QPen(tokens.scheme().primary, kFocusRingWidth));
    painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius, radius);
    // The hairline's path lies at 2.5, so it covers 2 to 3 and meets the ring without overlap.
    const qreal inner = kFocusRingWidth + kFocusRingGap / 2;
    // A radius of 6 becomes 4; below 2 the clamp gives square corners rather than a negative
    // radius.
    const qreal innerRadius = qMax<qreal>(0, radius - kFocusRingWidth);
    painter.setPen(QPen(tokens.canvas(), kFocusRingGap));
    painter.drawRoundedRect(rect.adjusted(inner, inner, -inner, -inner), innerRadius, innerRadius);
    painter.restore();
}

void paintFocusRing(QPainter &painter, const QWidget &widget, qreal radius)
{
    if (widget.hasFocus())
        paintFocusRing(painter, QRectF(widget.rect()), radius);
}
