/*
 * Fills and strokes a rounded rectangle with dashes, keeping the stroke within the given box.
 * paint() takes its path from outline() and effectiveRadius(), so both report exactly what is
 * drawn.
 */
#include "core/widgets/dashed_rrect_painter.h"

#include <QPainter>
#include <QPainterPath>

DashedRRectPainter DashedRRectPainter::make(const QColor &stroke, qreal radius, qreal width, qreal dash, qreal gap,
                                            std::optional<QColor> fill)
{
    DashedRRectPainter p;
    p.strokeColor = stroke;
    p.radius = radius;
    p.strokeWidth = width;
    p.dashLength = dash;
    p.gapLength = gap;
    p.fillColor = std::move(fill);
    return p;
}

QRectF DashedRRectPainter::outline(const QRectF &box) const
{
    const qreal half = strokeWidth / 2;
    // Half the stroke falls on either side of the path: a box of 40 by 20 with a stroke of 1 gives
    // 39 by 19, starting at 0.5.
    const QRectF rect(QPointF(box.left() + half, box.top() + half), QPointF(box.right() - half, box.bottom() - half));
    // Written as negations so that NaN coordinates also count as empty.
    if (!(rect.left() < rect.right()) || !(rect.top() < rect.bottom()))
        return {};
    return rect;
}

qreal DashedRRectPainter::effectiveRadius(const QRectF &box) const
{
    const QRectF rect = outline(box);
    if (rect.isEmpty())
        return 0;
    // For an outline of 39 by 19 a radius of 30 becomes 9.5, and a negative one 0.
    return qBound<qreal>(0, radius, qMin(rect.width(), rect.height()) / 2);
}

void DashedRRectPainter::paint(QPainter &painter, const QRectF &box) const
{
    const QRectF rect = outline(box);
    if (rect.isEmpty())
        return;
    const qreal r = effectiveRadius(box);
    QPainterPath path;
    path.addRoundedRect(rect, r, r);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (fillColor) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*fillColor);
        painter.drawPath(path);
    }
    // A width of 0 would divide by zero below.
    if (strokeWidth > 0 && dashLength > 0) {
        // Dash patterns count in stroke widths; flat caps keep dashes at their length.
        QPen pen(strokeColor, strokeWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // A stroke of 2 with dash 3 and gap 2 gives {1.5, 1}. The lower limit keeps the gap entry
        // above zero.
        pen.setDashPattern({dashLength / strokeWidth, qMax<qreal>(gapLength, 0.01) / strokeWidth});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    painter.restore();
}
