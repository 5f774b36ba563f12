#pragma once

// The roster's own marks, each a small value with measure() and paint():
// the grid draws them through its pixmap cache, widgets that show the same
// mark call the same paint. The kit's marks (shift chips, sick and severity
// badges, the info dot) live in core/widgets. Other features' marks reach the
// roster as the plan's records (a time-off marker, open and applied swaps),
// so their looks are here and the roster needs none of those features.
//
//   const GapButton gap{.fullyOffered = gapFullyOffered(status, offers)};
//   gap.paint(painter, QRectF(topLeft, gap.measure()));

#include "features/roster/roster_texts.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QPainter;
struct TimeOffMarkerDto;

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

// The time-off label of a cell: "NG?" while requested, "NG" for a decided
// day, "NG 2h" for an early end. Measured once when the cell is laid out;
// paint measures nothing.
struct TimeOffCellBadge {
    QString text;
    bool requested = false;  // a white label with a thin border; decided ones are filled
    bool compact = false;    // the dense grid's smaller text
    QSizeF size;             // the measured size

    [[nodiscard]] static TimeOffCellBadge of(const TimeOffMarkerDto &marker, bool compact);
    [[nodiscard]] static QString textOf(const TimeOffMarkerDto &marker);

    [[nodiscard]] QSizeF measure() const { return size; }
    // Centred in box at its measured size.
    void paint(QPainter &painter, const QRectF &box) const;

    friend bool operator==(const TimeOffCellBadge &, const TimeOffCellBadge &) = default;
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
