/*
 * Paints cell backgrounds layer by layer, and the note triangle. The cell is first reduced by its
 * coloured edges; fill, hatching, outline, inner border and band go into that inner rectangle, in
 * this order, each over the one before. The edges follow on the cell's own border, and the ring
 * comes last so that nothing covers it. One helper draws all frames, solid or dashed, and another
 * the dashed hatching.
 */
#include "features/roster/grid_cell_painter.h"

#include "core/theme/design_tokens.h"

#include <QLineF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The added 1 keeps a set but fully transparent black, whose rgba is 0, apart from a colour that
// is not set.
size_t hashColor(const std::optional<QColor> &color)
{
    return color ? size_t(color->rgba()) + 1 : 0;
}

// Dashes of dash length starting every period along the line from its start;
// the last one ends with the line.
void dashedLine(QPainter &painter, const QLineF &line, qreal dash, qreal period)
{
    const qreal length = line.length();
    if (length <= 0)
        return;
    // pointAt takes a fraction of the line, hence the divisions. A length of 12 with dash 3 and
    // period 5.5 gives 0 to 3, 5.5 to 8.5 and a shortened 11 to 12.
    for (qreal from = 0; from < length; from += period) {
        const qreal to = qMin(length, from + dash);
        painter.drawLine(line.pointAt(from / length), line.pointAt(to / length));
    }
}

// A frame of the thickness whose stroke runs along centre (so it reaches
// thickness / 2 to either side), solid or as dashes along its perimeter from
// the top left corner clockwise.
void frame(QPainter &painter, const QRectF &centre, qreal thickness, const QColor &color, bool dashed)
{
    // A cell too small for its inset yields a negative size and gets no frame; a size of exactly
    // zero is still drawn.
    if (centre.width() < 0 || centre.height() < 0)
        return;
    const qreal h = thickness / 2;
    const QRectF outer = centre.adjusted(-h, -h, h, h);
    if (!dashed) {
        painter.fillRect(QRectF(outer.left(), outer.top(), outer.width(), thickness), color);
        painter.fillRect(QRectF(outer.left(), outer.bottom() - thickness, outer.width(), thickness), color);
        painter.fillRect(QRectF(outer.left(), outer.top(), thickness, outer.height()), color);
        painter.fillRect(QRectF(outer.right() - thickness, outer.top(), thickness, outer.height()), color);
        return;
    }
    // The four sides as runs along the centre line; each band reaches over
    // the corners by half the thickness so that a dash turning a corner stays whole.
    const qreal w = centre.width();
    const qreal hgt = centre.height();
    const qreal perimeter = 2 * (w + hgt);
    // Paints the stretch from a to b of the perimeter, cut at the corners: each side draws the
    // part that falls on it, so one dash may become two rectangles.
    auto fillRun = [&](qreal a, qreal b) {
        struct Side {
            qreal start;
            qreal length;
        };
        // With w 20 and hgt 10 the sides start at 0, 20, 30 and 50. The dash from 49 to 53 then
        // covers the last 1 of the bottom and the first 3 of the left side.
        const Side sides[4] = {{0, w}, {w, hgt}, {w + hgt, w}, {2 * w + hgt, hgt}};
        for (int s = 0; s < 4; ++s) {
            const qreal lo = qMax(a, sides[s].start);
            const qreal hi = qMin(b, sides[s].start + sides[s].length);
            // A dash that only touches a side's end is skipped there. A side of zero length is let
            // through, as its two corner paddings still make a visible square.
            if (hi < lo || (hi == lo && sides[s].length > 0))
                continue;
            const qreal u = lo - sides[s].start;
            const qreal v = hi - sides[s].start;
            const qreal padLo = u <= 0 ? h : 0;
            const qreal padHi = v >= sides[s].length ? h : 0;
            switch (s) {
            case 0:
                painter.fillRect(QRectF(centre.left() + u - padLo, outer.top(), v - u + padLo + padHi, thickness),
                                 color);
                break;
            case 1:
                painter.fillRect(QRectF(outer.right() - thickness, centre.top() + u - padLo, thickness,
                                        v - u + padLo + padHi),
                                 color);
                break;
            // The bottom is walked from right to left, so distances count back from the right: u 1
            // and v 3 with the right at 100 fill 97 to 99. The left side is likewise walked
            // upwards from the bottom.
            case 2:
                painter.fillRect(QRectF(centre.right() - v - padHi, outer.bottom() - thickness,
                                        v - u + padLo + padHi, thickness),
                                 color);
                break;
            case 3:
                painter.fillRect(QRectF(outer.left(), centre.bottom() - v - padHi, thickness,
                                        v - u + padLo + padHi),
                                 color);
                break;
            }
        }
    };
    // The last dash is cut at the perimeter's end: at 58 it runs from 56 to 58 and does not wrap
    // round to the start.
    for (qreal from = 0; from < perimeter; from += GridCellPainter::kOutlineDashPeriod)
        fillRun(from, qMin(perimeter, from + GridCellPainter::kOutlineDash));
}

} // namespace

// Covers the same fields as the defaulted comparison. A field hashed here but left out of the
// comparison would let equal painters hash differently.
size_t qHash(const GridCellPainter &p, size_t seed) noexcept
{
    return qHashMulti(seed, p.fill.rgba(), hashColor(p.rightEdge), p.rightEdgeWidth, hashColor(p.leftEdge),
                      p.leftEdgeWidth, hashColor(p.bottomEdge), hashColor(p.topEdge), hashColor(p.stripes),
                      p.dashedStripes, hashColor(p.outline), p.dashedOutline, hashColor(p.ring), hashColor(p.band),
                      p.bandHeight, hashColor(p.innerBorder), p.ringInset);
}

QRectF GridCellPainter::innerRect(const QRectF &cell) const
{
    // A width counts only when its colour is set, so the default width of 1 alone takes nothing
    // away. A 40 by 30 cell with a right edge of 2 and a bottom edge leaves 38 by 29.
    const qreal right = rightEdge ? rightEdgeWidth : 0;
    const qreal left = leftEdge ? leftEdgeWidth : 0;
    const qreal top = topEdge ? 1 : 0;
    const qreal bottom = bottomEdge ? 1 : 0;
    return QRectF(QPointF(cell.left() + left, cell.top() + top),
                  QPointF(cell.right() - right, cell.bottom() - bottom));
}

void GridCellPainter::paint(QPainter &painter, const QRectF &cell) const
{
    const QRectF inner = innerRect(cell);
    painter.save();
    // Lines are whole pixels; antialiasing would smear them over two.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(inner, fill);

    if (stripes && inner.width() > 0 && inner.height() > 0) {
        painter.save();
        // Stripes begin and end outside the rectangle and must be cut off; intersecting keeps a
        // clip the caller has already set.
        painter.setClipRect(inner, Qt::IntersectClip);
        painter.setPen(QPen(*stripes, 1, Qt::SolidLine, Qt::FlatCap));
        const qreal h = inner.height();
        const qreal step = dashedStripes ? kDashedStripeStep : kStripeStep;
        // Each stripe rises by h over a width of h, so starting h to the left also covers the
        // upper left corner. For 0 to 40 with h 20 and step 6, x runs from -20 to 34.
        for (qreal x = inner.left() - h; x < inner.right(); x += step) {
            const QLineF line(QPointF(x, inner.bottom()), QPointF(x + h, inner.top()));
            if (dashedStripes)
                dashedLine(painter, line, kStripeDash, kStripeDashPeriod);
            else
                painter.drawLine(line);
        }
        painter.restore();
    }
    // The inset is half the thickness, so the stroke ends flush with the inner rectangle and stays
    // off the edges.
    if (outline)
        frame(painter, inner.adjusted(1, 1, -1, -1), 2, *outline, dashedOutline);
    if (innerBorder)
        frame(painter, inner.adjusted(0.5, 0.5, -0.5, -0.5), 1, *innerBorder, false);
    if (band)
        painter.fillRect(QRectF(QPointF(inner.left(), inner.bottom() - bandHeight), inner.bottomRight()), *band);

    if (rightEdge)
        painter.fillRect(QRectF(QPointF(cell.right() - rightEdgeWidth, cell.top()), cell.bottomRight()), *rightEdge);
    if (leftEdge)
        painter.fillRect(QRectF(cell.topLeft(), QPointF(cell.left() + leftEdgeWidth, cell.bottom())), *leftEdge);
    // Painted over the full width after the side edges, so the horizontal lines win in the
    // corners.
    if (bottomEdge)
        painter.fillRect(QRectF(QPointF(cell.left(), cell.bottom() - 1), cell.bottomRight()), *bottomEdge);
    if (topEdge)
        painter.fillRect(QRectF(cell.topLeft(), QPointF(cell.right(), cell.top() + 1)), *topEdge);

    if (ring) {
        // The ring spans the cell's whole width, over a right edge too.
        const QRectF span(inner.topLeft(), QPointF(cell.right(), inner.bottom()));
        // The inset is measured to the middle of the 2 px stroke: with the default of 4 it covers
        // 3 to 5 px from the border.
        frame(painter, span.adjusted(ringInset, ringInset, -ringInset, -ringInset), 2, *ring, false);
    }
    painter.restore();
}

void NoteCorner::paint(QPainter &painter, const QRectF &box)
{
    QPainterPath path;
    path.moveTo(box.topLeft());
    path.lineTo(box.topRight());
    path.lineTo(box.bottomLeft());
    path.closeSubpath();
    painter.save();
    // Unlike the cell's straight lines, the slanted side needs smoothing.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, DesignTokens::of().roster().noteCorner);
    painter.restore();
}
