/*
 * Paints line symbols with QPainter and hands them out as pixmaps or icons. Both public functions
 * wrap a symbol and its colour in a painter closure, which glyphPixmap or glyphIcon receives
 * together with the wanted size. The closure first scales the painter to the 24-unit grid and then
 * draws, so coordinates and stroke widths below are grid units, not pixels. Nothing is kept
 * between calls.
 */
#include "core/widgets/sign_in_icons.h"

#include "core/widgets/painted_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Drawn on a 24 × 24 grid with round strokes.
void paintSignInGlyph(QPainter &p, SignInIcon icon, const QColor &color)
{
    // The width is in grid units and scales with the symbol: at 20 pixels a stroke is 2 × 20 / 24,
    // about 1.7 pixels wide.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    auto envelope = [&p] {
        p.drawRoundedRect(QRectF(3, 5.5, 18, 13), 2, 2);
    };
    // There is no default branch, so a new enumerator draws nothing until it gets its own case
    // here.
    switch (icon) {
    case SignInIcon::Mail:
        envelope();
        p.drawPolyline(QPolygonF({{3.5, 7}, {12, 13}, {20.5, 7}}));
        break;
    case SignInIcon::MailUnread:
        p.drawRoundedRect(QRectF(3, 6.5, 15, 12), 2, 2);
        p.drawPolyline(QPolygonF({{3.5, 8}, {10.5, 13}, {17.5, 8}}));
        // The brush is set after the envelope is drawn; set earlier, it would fill the envelope's
        // rectangle as well.
        p.setBrush(color);
        p.drawEllipse(QPointF(19, 5.5), 2.5, 2.5);
        break;
    case SignInIcon::MailRead:
        p.drawPolygon(QPolygonF({{3, 10}, {12, 4}, {21, 10}, {21, 19}, {3, 19}}));
        p.drawPolyline(QPolygonF({{3.5, 10.5}, {12, 15}, {20.5, 10.5}}));
        break;
    case SignInIcon::Eye:
    case SignInIcon::EyeOff: {
        QPainterPath eye;
        // A quadratic curve reaches only halfway to its control point: with 2.5 and 21.5 the lids
        // peak at y = 7.25 and 16.75, which leaves room for the iris from 9 to 15.
        eye.moveTo(2.5, 12);
        eye.quadTo(12, 2.5, 21.5, 12);
        eye.quadTo(12, 21.5, 2.5, 12);
        p.drawPath(eye);
        p.drawEllipse(QPointF(12, 12), 3, 3);
        if (icon == SignInIcon::EyeOff)
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    }
    case SignInIcon::Image:
    case SignInIcon::Photo:
        p.drawRoundedRect(QRectF(3.5, 4.5, 17, 15), 2, 2);
        p.drawPolyline(QPolygonF({{4, 17}, {9, 12}, {13, 16}, {15.5, 13.5}, {20, 18}}));
        p.drawEllipse(QPointF(15.5, 8.5), 1.5, 1.5);
        if (icon == SignInIcon::Photo)
            p.drawLine(QPointF(6.5, 2.5), QPointF(17.5, 2.5));
        break;
    case SignInIcon::Pin:
        p.drawRoundedRect(QRectF(2.5, 7, 19, 10), 2, 2);
        // Filled from here on for the dots; the box above must stay an outline.
        p.setBrush(color);
        for (qreal x : {7.0, 12.0, 17.0})
            p.drawEllipse(QPointF(x, 12), 1.4, 1.4);
        break;
    case SignInIcon::Building:
        p.drawRect(QRectF(5, 4, 10, 16));
        p.drawRect(QRectF(15, 10, 4.5, 10));
        // A point takes the pen's round cap, so each window becomes a dot 2 units wide.
        for (qreal y : {8.0, 12.0, 16.0}) {
            p.drawPoint(QPointF(8, y));
            p.drawPoint(QPointF(12, y));
        }
        break;
    case SignInIcon::Lock:
        p.drawRoundedRect(QRectF(5, 10.5, 14, 10), 2, 2);
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // This upper half ends at y = 10, the middle of its box, so two short lines join it to the
        // body at 10.5.
        p.drawArc(QRectF(8, 4, 8, 12), 0, 180 * 16);
        p.drawLine(QPointF(8, 10), QPointF(8, 10.5));
        p.drawLine(QPointF(16, 10), QPointF(16, 10.5));
        break;
    case SignInIcon::ArrowForward:
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        p.drawPolyline(QPolygonF({{14, 6}, {20, 12}, {14, 18}}));
        break;
    case SignInIcon::ArrowBack:
        p.drawLine(QPointF(4, 12), QPointF(20, 12));
        p.drawPolyline(QPolygonF({{10, 6}, {4, 12}, {10, 18}}));
        break;
    case SignInIcon::Refresh:
        // Starts at 40° and sweeps 290° to 330°, which leaves a gap of 70° on the right. The arrow
        // head's corner at (18.5, 8) sits near the arc's start.
        p.drawArc(QRectF(4.5, 4.5, 15, 15), 40 * 16, 290 * 16);
        p.drawPolyline(QPolygonF({{18.5, 3.5}, {18.5, 8}, {14, 8}}));
        break;
    case SignInIcon::DevMode:
        p.drawPolyline(QPolygonF({{8, 7}, {3, 12}, {8, 17}}));
        p.drawPolyline(QPolygonF({{16, 7}, {21, 12}, {16, 17}}));
        p.drawLine(QPointF(13.5, 5), QPointF(10.5, 19));
        break;
    case SignInIcon::Copy:
        p.drawRoundedRect(QRectF(8, 8, 12, 13), 2, 2);
        p.drawPolyline(QPolygonF({{16, 5}, {16, 3.5}, {4, 3.5}, {4, 17}, {5.5, 17}}));
        break;
    case SignInIcon::QrScanner:
        for (const QPolygonF &corner :
             {QPolygonF({{3, 8}, {3, 3}, {8, 3}}), QPolygonF({{16, 3}, {21, 3}, {21, 8}}),
              QPolygonF({{21, 16}, {21, 21}, {16, 21}}), QPolygonF({{8, 21}, {3, 21}, {3, 16}})})
            p.drawPolyline(corner);
        p.drawLine(QPointF(6, 12), QPointF(18, 12));
        break;
    case SignInIcon::CameraOff:
        p.drawRoundedRect(QRectF(3, 7, 14, 11), 2, 2);
        p.drawPolygon(QPolygonF({{17, 10.5}, {21, 8}, {21, 17}, {17, 14.5}}));
        p.drawLine(QPointF(3, 3), QPointF(21, 21));
        break;
    case SignInIcon::Keyboard:
        p.drawRoundedRect(QRectF(2.5, 6, 19, 12), 2, 2);
        for (qreal x : {6.5, 10.0, 13.5, 17.0})
            p.drawPoint(QPointF(x, 10));
        p.drawLine(QPointF(8, 14.5), QPointF(16, 14.5));
        break;
    case SignInIcon::Torch:
    case SignInIcon::TorchOff:
        p.drawPolygon(QPolygonF({{7, 3}, {17, 3}, {17, 7}, {14.5, 11}, {14.5, 21}, {9.5, 21}, {9.5, 11}, {7, 7}}));
        p.drawLine(QPointF(12, 13), QPointF(12, 15));
        if (icon == SignInIcon::TorchOff)
            p.drawLine(QPointF(4, 4), QPointF(20, 20));
        break;
    case SignInIcon::Close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    }
}

} // namespace

namespace {

// Captures the icon and colour by value, so the closure stays valid after this call has returned.
GlyphPainter signInGlyph(SignInIcon icon, const QColor &color)
{
    return [icon, color](QPainter &painter, const QRectF &square) {
        // The glyphs are drawn on a 24-unit grid.
        painter.scale(square.width() / 24.0, square.height() / 24.0);
        paintSignInGlyph(painter, icon, color);
    };
}

} // namespace

QPixmap signInPixmap(SignInIcon icon, const QColor &color, int size, qreal devicePixelRatio)
{
    return glyphPixmap(signInGlyph(icon, color), size, devicePixelRatio);
}

QIcon signInIcon(SignInIcon icon, const QColor &color, int size)
{
    return glyphIcon(signInGlyph(icon, color), size);
}
