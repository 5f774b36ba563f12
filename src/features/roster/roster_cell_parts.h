#pragma once

// The pieces the roster's cell looks are made of: the grid's fonts and
// colours, a cell's texts and marks, a day column's edges. Shared by the
// files of RosterCellStyle (the header row and names, member cells, pool
// rows, the staffing footer).

#include "features/roster/roster_cell_style.h"

struct RosterColors;

namespace cell_parts {

// A neighbour month's day is drawn at this opacity.
inline constexpr qreal kNeighbourOpacity = 0.6;
inline constexpr qreal kTextPadding = 8;

[[nodiscard]] const RosterColors &styleColors();
// The grid's numeric font at size and weight; made once per pair.
[[nodiscard]] QFont font(qreal size, int weight = QFont::Normal);
[[nodiscard]] qreal lineHeight(const QFont &f);
[[nodiscard]] QColor withOpacity(QColor color, qreal opacity);
// colour at opacity laid over an opaque base, as one opaque colour.
[[nodiscard]] QColor blended(const QColor &over, const QColor &base, qreal opacity);
[[nodiscard]] QRectF centredIn(const QRectF &box, const QSizeF &size);
[[nodiscard]] CellText text(QString value, const QRectF &rect, const QFont &f, const QColor &color,
                            Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter, QString key = {});
[[nodiscard]] CellMark mark(CellMarkKind kind, const QRectF &rect, CellMarkData data = {}, QString key = {},
                            qreal opacity = 1);
[[nodiscard]] CellMark iconMark(Icon icon, const QRectF &rect, const QColor &color, QString key = {});
// The edges of a day column: a 2 px separator towards the neighbour month.
void dayEdges(GridCellPainter &p, const std::optional<NeighbourEdge> &edge);
// The area of a neighbour day's layers: inset by 1 towards the separator.
[[nodiscard]] QRectF fadedArea(const QRectF &area, const std::optional<NeighbourEdge> &edge);

} // namespace cell_parts
