#pragma once

// The background of every roster cell, header and footer cell, pool cell
// and legend sample: fill, edges, stripes, frames, a bottom band and the
// selection ring, always in the same order. A value: two painters that
// compare equal paint the same pixels, so a cell repaints only when its
// painter changed.
//
//   GridCellPainter look{.fill = colors.plainFill};
//   look.rightEdge = colors.line;
//   look.bottomEdge = colors.line;
//   look.outline = tokens.cellRing(Severity::Unclear);
//   look.dashedOutline = true;
//   look.paint(painter, cellRect);
//
// No colour, no element; sizes are logical pixels.

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

struct GridCellPainter {
    QColor fill{};                        // the inner rectangle
    std::optional<QColor> rightEdge{};
    qreal rightEdgeWidth = 1;
    std::optional<QColor> leftEdge{};
    qreal leftEdgeWidth = 1;
    std::optional<QColor> bottomEdge{};     // 1 px
    std::optional<QColor> topEdge{};        // 1 px
    std::optional<QColor> stripes{};        // 45° hatching over the inner rectangle
    bool dashedStripes = false;
    std::optional<QColor> outline{};        // 2 px just inside the inner rectangle
    bool dashedOutline = false;
    std::optional<QColor> ring{};           // 2 px, set in by ringInset: the selection
    std::optional<QColor> band{};           // along the bottom of the inner rectangle
    qreal bandHeight = 3;
    std::optional<QColor> innerBorder{};    // 1 px on the inner rectangle's edge
    qreal ringInset = 4;

    // The cell less its edges: what the fill covers.
    [[nodiscard]] QRectF innerRect(const QRectF &cell) const;
    void paint(QPainter &painter, const QRectF &cell) const;

    // Solid stripes repeat every 6 px, dashed ones every 7; dashes of 3 start
    // every 5.5 px along a stripe. Dashed outlines are dashes of 4 every 7.
    static constexpr qreal kStripeStep = 6;
    static constexpr qreal kDashedStripeStep = 7;
    static constexpr qreal kStripeDash = 3;
    static constexpr qreal kStripeDashPeriod = 5.5;
    static constexpr qreal kOutlineDash = 4;
    static constexpr qreal kOutlineDashPeriod = 7;

    friend bool operator==(const GridCellPainter &, const GridCellPainter &) = default;
};

[[nodiscard]] size_t qHash(const GridCellPainter &painter, size_t seed = 0) noexcept;

// The filled triangle in the top left corner that marks a cell's note.
struct NoteCorner {
    static void paint(QPainter &painter, const QRectF &box);
};
