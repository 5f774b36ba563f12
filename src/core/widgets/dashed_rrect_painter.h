#pragma once

// A dashed rounded outline: the frame of free shift chips and unclear
// severities. The stroke lies inside the box, so a chip's outline never
// reaches beyond its cell.
//
//   DashedRRectPainter::make(colors.freeOutline, 4, 1, 3, 2).paint(painter, chipRect);

#include <QColor>
#include <QRectF>

#include <optional>

class QPainter;

struct DashedRRectPainter {
    QColor strokeColor{};
    qreal radius = 4;
    qreal strokeWidth = 1;
    qreal dashLength = 3;
    qreal gapLength = 2;
    std::optional<QColor> fillColor{};

    [[nodiscard]] static DashedRRectPainter make(const QColor &stroke, qreal radius, qreal width, qreal dash,
                                                 qreal gap, std::optional<QColor> fill = std::nullopt);

    // The rectangle the stroke runs along: the box shrunk by half the stroke
    // width. Empty when nothing is to be painted.
    [[nodiscard]] QRectF outline(const QRectF &box) const;
    // The radius actually used: at most half the outline's shorter side.
    [[nodiscard]] qreal effectiveRadius(const QRectF &box) const;
    void paint(QPainter &painter, const QRectF &box) const;

    bool operator==(const DashedRRectPainter &) const = default;
};
