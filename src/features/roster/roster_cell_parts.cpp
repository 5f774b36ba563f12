/*
 * Computes the small pieces a cell's look is put together from: fonts, line heights, mixed
 * colours, and filled-in text and mark values. The functions return plain values, except dayEdges,
 * which writes into the painter it is given. Colours and the base text style are read from
 * DesignTokens, while fonts and heights are kept in per-thread maps after the first request.
 */
#include "features/roster/roster_cell_parts.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/paint_helpers.h"

#include <QFontMetricsF>

namespace cell_parts {

const RosterColors &styleColors()
{
    return DesignTokens::of().roster();
}

// Every cell asks for the same few fonts and their heights: made once.
QFont font(qreal size, int weight)
{
    // Each thread has its own map, so no lock is needed. Size and weight together form the key: 11
    // Medium and 11 DemiBold are two entries.
    thread_local QHash<std::pair<qreal, int>, QFont> fonts;
    const std::pair key{size, weight};
    if (const auto it = fonts.constFind(key); it != fonts.constEnd())
        return *it;
    return *fonts.insert(key, styleFont(DesignTokens::numeric(DesignTokens::of().textStyle(TextRole::BodySmall)),
                                        size, weight));
}

qreal lineHeight(const QFont &f)
{
    thread_local QHash<QFont, qreal> heights;
    if (const auto it = heights.constFind(f); it != heights.constEnd())
        return *it;
    return *heights.insert(f, QFontMetricsF(f).height());
}

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

// colour at opacity laid over an opaque base, as one opaque colour.
QColor blended(const QColor &over, const QColor &base, qreal opacity)
{
    // A weighted mean per channel: 200 over 100 at opacity 0.6 gives 120 + 40 = 160.
    const auto mix = [opacity](int a, int b) { return qRound(a * opacity + b * (1 - opacity)); };
    return QColor(mix(over.red(), base.red()), mix(over.green(), base.green()), mix(over.blue(), base.blue()));
}

QRectF centredIn(const QRectF &box, const QSizeF &size)
{
    return QRectF(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                  size.height());
}

CellText text(QString value, const QRectF &rect, const QFont &f, const QColor &color, Qt::Alignment alignment,
              QString key)
{
    CellText t;
    t.text = std::move(value);
    t.key = std::move(key);
    t.rect = rect;
    t.font = f;
    t.color = color;
    t.alignment = alignment;
    return t;
}

CellMark mark(CellMarkKind kind, const QRectF &rect, CellMarkData data, QString key, qreal opacity)
{
    CellMark m;
    m.kind = kind;
    m.key = std::move(key);
    m.rect = rect;
    m.opacity = opacity;
    m.data = std::move(data);
    return m;
}

CellMark iconMark(Icon icon, const QRectF &rect, const QColor &color, QString key)
{
    // The colour travels in the mark's data, because CellMark::paint and cacheKey read an icon's
    // colour from there.
    CellMark m = mark(CellMarkKind::Icon, rect, color, std::move(key));
    m.icon = icon;
    return m;
}

// The edges of a day column: a 2 px separator towards the neighbour month.
void dayEdges(GridCellPainter &p, const std::optional<NeighbourEdge> &edge)
{
    const RosterColors &c = styleColors();
    if (edge == NeighbourEdge::Previous) {
        p.rightEdge = c.separator;
        p.rightEdgeWidth = 2;
    } else {
        p.rightEdge = c.line;
        p.rightEdgeWidth = 1;
    }
    // A next-month day gets its separator on the left and keeps the thin line on the right set
    // above.
    if (edge == NeighbourEdge::Next) {
        p.leftEdge = c.separator;
        p.leftEdgeWidth = 2;
    }
}

// The area of a neighbour day's layers: inset by 1 towards the separator.
QRectF fadedArea(const QRectF &area, const std::optional<NeighbourEdge> &edge)
{
    if (edge == NeighbourEdge::Previous)
        return area.adjusted(0, 0, -1, 0);
    if (edge == NeighbourEdge::Next)
        return area.adjusted(1, 0, 0, 0);
    return area;
}

} // namespace cell_parts
