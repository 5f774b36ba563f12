/*
 * Paints the sign-in symbols as vector strokes and hands them out as a pixmap or an icon.
 * authPixmap and authIcon both wrap symbol and colour in a painter function through authGlyph and
 * pass it to the shared glyph helpers. That function scales the painter to the target square and
 * then calls paintAuthIcon, whose coordinates therefore stay the same at every size.
 */
#include "features/auth/auth_icons.h"

#include "core/widgets/painted_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Drawn on a 24 × 24 grid.
void paintAuthIcon(QPainter &painter, AuthIcon icon, const QColor &color)
{
    // The width is in grid units and scales with the drawing: 2 px in a 24 px square, 4 px in a 48
    // px one. Shapes start as outlines, and a case that needs a filled dot sets the brush itself.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (icon) {
    case AuthIcon::Server:
        painter.drawRoundedRect(QRectF(4, 4, 16, 7), 2, 2);
        painter.drawRoundedRect(QRectF(4, 13, 16, 7), 2, 2);
        painter.setBrush(color);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(8, 7.5), 1.2, 1.2);
        painter.drawEllipse(QPointF(8, 16.5), 1.2, 1.2);
        break;
    case AuthIcon::WifiOff:
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // Start 45 and span 90 give the top quarter, from 45 to 135 degrees; both arcs share the
        // centre (12, 15).
        painter.drawArc(QRectF(2, 5, 20, 20), 45 * 16, 90 * 16);
        painter.drawArc(QRectF(6, 9, 12, 12), 45 * 16, 90 * 16);
        painter.setBrush(color);
        painter.drawEllipse(QPointF(12, 18), 1.4, 1.4);
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    case AuthIcon::Clock:
        painter.drawEllipse(QRectF(3, 3, 18, 18));
        painter.drawLine(QPointF(12, 12), QPointF(12, 7));
        painter.drawLine(QPointF(12, 12), QPointF(15.5, 14));
        break;
    case AuthIcon::Bell: {
        QPainterPath bell;
        bell.moveTo(6, 17);
        bell.lineTo(6, 11);
        bell.cubicTo(6, 7, 8.5, 5, 12, 5);
        bell.cubicTo(15.5, 5, 18, 7, 18, 11);
        bell.lineTo(18, 17);
        bell.closeSubpath();
        painter.drawPath(bell);
        painter.drawLine(QPointF(4.5, 17), QPointF(19.5, 17));
        // The lower half of a circle around (12, 19) with radius 2, so the clapper hangs from y 19
        // down to 21.
        painter.drawArc(QRectF(10, 17, 4, 4), 180 * 16, 180 * 16);
        break;
    }
    case AuthIcon::Plus:
        painter.drawLine(QPointF(12, 5), QPointF(12, 19));
        painter.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case AuthIcon::Settings: {
        painter.drawEllipse(QPointF(12, 12), 3, 3);
        for (int i = 0; i < 8; ++i) {
            // Eight teeth, 45 degrees apart, from radius 6 to 8.5. For i = 1 the line runs from
            // about (16.24, 16.24) to (18.01, 18.01).
            const double angle = i * M_PI / 4;
            painter.drawLine(QPointF(12 + 6 * std::cos(angle), 12 + 6 * std::sin(angle)),
                             QPointF(12 + 8.5 * std::cos(angle), 12 + 8.5 * std::sin(angle)));
        }
        painter.drawEllipse(QPointF(12, 12), 6, 6);
        break;
    }
    case AuthIcon::Logout:
        painter.drawLine(QPointF(10, 4), QPointF(5, 4));
        painter.drawLine(QPointF(5, 4), QPointF(5, 20));
        painter.drawLine(QPointF(5, 20), QPointF(10, 20));
        painter.drawLine(QPointF(10, 12), QPointF(20, 12));
        painter.drawLine(QPointF(16, 8), QPointF(20, 12));
        painter.drawLine(QPointF(16, 16), QPointF(20, 12));
        break;
    }
}

} // namespace

namespace {

GlyphPainter authGlyph(AuthIcon icon, const QColor &color)
{
    // Captures by value, because the function is called after authGlyph has returned.
    return [icon, color](QPainter &painter, const QRectF &square) {
        // The glyphs are drawn on a 24-unit grid.
        painter.scale(square.width() / 24.0, square.height() / 24.0);
        paintAuthIcon(painter, icon, color);
    };
}

} // namespace

QPixmap authPixmap(AuthIcon icon, const QColor &color, int size, qreal devicePixelRatio)
{
    return glyphPixmap(authGlyph(icon, color), size, devicePixelRatio);
}

QIcon authIcon(AuthIcon icon, const QColor &color, int size)
{
    return glyphIcon(authGlyph(icon, color), size);
}
