#pragma once

// The roster's own marks, each a small value with measure() and paint():
// the grid draws them through its pixmap cache, widgets that show the same
// mark call the same paint. The kit's marks (shift chips, sick and severity
// badges, the info dot) live in core/widgets.
//
//   const GapButton gap{.fullyOffered = gapFullyOffered(status, offers)};
//   gap.paint(painter, QRectF(topLeft, gap.measure()));

#include "features/plan/widgets/roster_texts.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;

// A filled circle: the person's colour beside the name, the after-release dot.
struct ColourDot {
    static void paint(QPainter &painter, const QRectF &box, const QColor &color);
};

// The amber dot of a duty changed after the plan's release.
struct AfterReleaseDot {
    static void paint(QPainter &painter, const QRectF &box);
};

// The swap icon in a small rounded box: open (blue box with a border) or
// applied (grey box).
struct SwapMark {
    bool open = false;
    qreal iconSize = 12;

    [[nodiscard]] QSizeF measure() const;
    void paint(QPainter &painter, const QRectF &box) const;
    friend bool operator==(const SwapMark &, const SwapMark &) = default;
};

// The dashed "+" that an add cell of the pool shows while hovered or focused.
struct GhostPlus {
    [[nodiscard]] static QSizeF measure() { return QSizeF(28, 22); }
    static void paint(QPainter &painter, const QRectF &box);
};

// Opens the gap menu of a staffing cell: a red round plus, or "Markt" when
// the market already offers everything the gap misses.
struct GapButton {
    bool fullyOffered = false;
    bool focused = false;  // the 1.5 px keyboard focus frame

    [[nodiscard]] QSizeF measure() const;
    void paint(QPainter &painter, const QRectF &box) const;
    friend bool operator==(const GapButton &, const GapButton &) = default;
};

// The writing state at the end of a name cell; nothing for RowTag::None.
struct RowTagLabel {
    RowTag tag = RowTag::None;

    // "fertig", "schreibt", "Ø ?", "übersprungen"; empty for none.
    [[nodiscard]] static QString textOf(RowTag tag);
    [[nodiscard]] QSizeF measure() const;
    void paint(QPainter &painter, const QRectF &box) const;
    friend bool operator==(const RowTagLabel &, const RowTagLabel &) = default;
};
