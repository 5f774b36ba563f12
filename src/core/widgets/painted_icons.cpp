/*
 * Draws line icons from vector paths and turns such drawings into pixmaps and icons. paintIcon()
 * can paint straight into a widget; paintedIcon() wraps the same call in a callback for
 * glyphIcon(), which has glyphPixmap() run it once per pixel ratio. Shapes use grid coordinates
 * and the caller's colour, so one description serves every size.
 */
#include "core/widgets/painted_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

// Icons are drawn on a 24 × 24 grid and scaled into the target square.
constexpr qreal kIconGrid = 24.0;

// The two directions mirror each other about x = 12. The path stays open, so stroking it draws no
// line between the arms.
QPainterPath chevron(bool left)
{
    QPainterPath p;
    if (left) {
        p.moveTo(15, 6);
        p.lineTo(9, 12);
        p.lineTo(15, 18);
    } else {
        p.moveTo(9, 6);
        p.lineTo(15, 12);
        p.lineTo(9, 18);
    }
    return p;
}

// Runs from the lower left over the top to the lower right; closing the path draws the flat base
// from (18.6, 18) back to (7, 18).
QPainterPath cloud()
{
    QPainterPath p;
    p.moveTo(7, 18);
    p.cubicTo(4.2, 18, 2.5, 16, 2.5, 13.7);
    p.cubicTo(2.5, 11.5, 4.2, 9.7, 6.4, 9.6);
    p.cubicTo(7.3, 6.9, 9.6, 5, 12.4, 5);
    p.cubicTo(15.9, 5, 18.6, 7.6, 18.9, 11);
    p.cubicTo(20.8, 11.2, 22, 12.8, 22, 14.6);
    p.cubicTo(22, 16.5, 20.5, 18, 18.6, 18);
    p.closeSubpath();
    return p;
}

// Qt counts angles counter-clockwise from three o'clock. The sweep of 290 from 60 ends at 350 and
// leaves a gap of 70 degrees at the upper right, where the head's corner sits; the other case is
// its mirror image. arcMoveTo comes first because arcTo would otherwise draw a line from the
// path's origin to the arc.
QPainterPath arcWithArrow(bool clockwise)
{
    // A three-quarter circle with an arrow head at its open end.
    QPainterPath p;
    const QRectF circle(5, 5, 14, 14);
    if (clockwise) {
        p.arcMoveTo(circle, 60);
        p.arcTo(circle, 60, 290);
        p.moveTo(19.5, 3.5);
        p.lineTo(19.5, 8.5);
        p.lineTo(14.5, 8.5);
    } else {
        p.arcMoveTo(circle, 120);
        p.arcTo(circle, 120, -290);
        p.moveTo(4.5, 3.5);
        p.lineTo(4.5, 8.5);
        p.lineTo(9.5, 8.5);
    }
    return p;
}

} // namespace

void paintIcon(QPainter &painter, const QRectF &rect, PaintedIcon icon, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the scale and the square is centred, so an oblong rect does not
    // distort the icon: in 40 × 24 it is 24 wide and starts 8 from the left.
    const qreal side = qMin(rect.width(), rect.height());
    painter.translate(rect.center().x() - side / 2, rect.center().y() - side / 2);
    painter.scale(side / kIconGrid, side / kIconGrid);
    // The width is in grid units and scales along: 2.0 becomes 1.5 px in an 18 px square.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    switch (icon) {
    case PaintedIcon::ChevronLeft: painter.drawPath(chevron(true)); break;
    case PaintedIcon::ChevronRight: painter.drawPath(chevron(false)); break;
    case PaintedIcon::CloudOff:
        painter.drawPath(cloud());
        painter.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case PaintedIcon::Lock:
        painter.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
        // drawArc takes sixteenths of a degree, so this is the upper half of the ellipse. It ends
        // at y = 8.5, where the two lines carry the shackle down to the body at 10.5.
        painter.drawArc(QRectF(8, 4, 8, 9), 0, 180 * 16);
        painter.drawLine(QPointF(8, 8.5), QPointF(8, 10.5));
        painter.drawLine(QPointF(16, 8.5), QPointF(16, 10.5));
        painter.drawPoint(QPointF(12, 15.5));
        break;
    case PaintedIcon::ErrorOutline:
        painter.drawEllipse(QRectF(3, 3, 18, 18));
        painter.drawLine(QPointF(12, 7.5), QPointF(12, 13));
        // A point drawn with a round cap is a dot as wide as the pen, so the pen is changed to
        // size the dot.
        painter.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawPoint(QPointF(12, 16.5));
        break;
    case PaintedIcon::Exclamation:
        painter.setPen(QPen(color, 2.6, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(12, 4.5), QPointF(12, 14));
        painter.setPen(QPen(color, 3.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawPoint(QPointF(12, 19));
        break;
    case PaintedIcon::Refresh: painter.drawPath(arcWithArrow(true)); break;
    // Shares its drawing with Refresh; the two look identical.
    case PaintedIcon::Redo: painter.drawPath(arcWithArrow(true)); break;
    case PaintedIcon::Check: {
        QPainterPath p;
        p.moveTo(5, 12.5);
        p.lineTo(10, 17.5);
        p.lineTo(19.5, 7);
        painter.setPen(QPen(color, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(p);
        break;
    }
    case PaintedIcon::Pencil: {
        QPainterPath p;
        p.moveTo(4, 20);
        p.lineTo(5, 15.5);
        p.lineTo(15.5, 5);
        p.lineTo(19, 8.5);
        p.lineTo(8.5, 19);
        p.closeSubpath();
        // The one filled shape here; the thin pen in the same colour just rounds its corners.
        painter.setBrush(color);
        painter.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(p);
        break;
    }
    case PaintedIcon::CalendarMonth:
        painter.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
        painter.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
        painter.drawLine(QPointF(8, 3), QPointF(8, 6.5));
        painter.drawLine(QPointF(16, 3), QPointF(16, 6.5));
        painter.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
        // Two rows of three day dots, at x = 8, 12, 16 and y = 13, 17, below the header line at
        // 9.5.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                painter.drawPoint(QPointF(8 + col * 4, 13 + row * 4));
        break;
    case PaintedIcon::Inbox: {
        QPainterPath p;
        p.moveTo(3.5, 13);
        p.lineTo(6.5, 5);
        p.lineTo(17.5, 5);
        p.lineTo(20.5, 13);
        p.lineTo(20.5, 19);
        p.lineTo(3.5, 19);
        p.closeSubpath();
        painter.drawPath(p);
        // A separate open path whose ends lie on the outline at y = 13, so the tray's edge joins
        // the sides without being closed by a line across.
        QPainterPath tray;
        tray.moveTo(3.5, 13);
        tray.lineTo(8.5, 13);
        tray.lineTo(10, 15.5);
        tray.lineTo(14, 15.5);
        tray.lineTo(15.5, 13);
        tray.lineTo(20.5, 13);
        painter.drawPath(tray);
        break;
    }
    case PaintedIcon::Warning: {
        QPainterPath p;
        p.moveTo(12, 3.5);
        p.lineTo(21.5, 20);
        p.lineTo(2.5, 20);
        p.closeSubpath();
        painter.drawPath(p);
        painter.drawLine(QPointF(12, 9.5), QPointF(12, 13.5));
        painter.setPen(QPen(color, 2.4, Qt::SolidLine, Qt::RoundCap));
        painter.drawPoint(QPointF(12, 16.8));
        break;
    }
    }
    // Takes back the scaling, pen and brush, so the caller's painter is unchanged for its next
    // drawing.
    painter.restore();
}

QIcon paintedIcon(PaintedIcon icon, const QColor &color, int size)
{
    // Capturing by reference works because glyphIcon() runs the callback before it returns and
    // does not keep it.
    return glyphIcon([&](QPainter &painter, const QRectF &square) { paintIcon(painter, square, icon, color); }, size);
}

// size is in logical pixels. Rounding up keeps the last partial pixel: 15 at ratio 1.5 is 22.5 and
// gets 23 pixels.
QPixmap glyphPixmap(const GlyphPainter &paint, int size, qreal devicePixelRatio)
{
    const int pixels = int(std::ceil(size * devicePixelRatio));
    QPixmap pixmap(pixels, pixels);
    // Set before the painter is opened, so that paint() draws in logical units, 0 to size, at any
    // ratio.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(0, 0, size, size));
    painter.end();
    return pixmap;
}

QIcon glyphIcon(const GlyphPainter &paint, int size)
{
    QIcon result;
    // An 18 px icon holds pixmaps of 18 and 36 pixels, from which QIcon picks by the screen's
    // ratio. paint runs twice and should draw the same both times.
    for (const qreal ratio : {1.0, 2.0})
        result.addPixmap(glyphPixmap(paint, size, ratio));
    return result;
}
