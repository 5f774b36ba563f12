#pragma once

// The handful of line icons the shared controls draw. They are painted, not
// loaded, so that they take any colour and stay sharp at every scale.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>

#include <functional>

class QPainter;

enum class PaintedIcon {
    ChevronLeft,
    ChevronRight,
    CloudOff,      // no connection
    Lock,          // forbidden
    ErrorOutline,  // exclamation mark in a circle
    Exclamation,   // a bare exclamation mark
    Refresh,
    Check,
    Redo,
    Pencil,
    CalendarMonth,
    Inbox,         // nothing here yet
    Warning,       // triangle with exclamation mark
};

// Draws the icon into rect (a square works best) in the colour.
void paintIcon(QPainter &painter, const QRectF &rect, PaintedIcon icon, const QColor &color);
// The icon as a QIcon of the logical size, sharp on 1× and 2× screens.
[[nodiscard]] QIcon paintedIcon(PaintedIcon icon, const QColor &color, int size = 24);

// Renders a painted glyph at a logical size: paint draws into the square
// (0, 0, size, size). Every icon set of the program goes through these.
using GlyphPainter = std::function<void(QPainter &painter, const QRectF &square)>;
[[nodiscard]] QPixmap glyphPixmap(const GlyphPainter &paint, int size, qreal devicePixelRatio = 2.0);
// Sharp on 1× and 2× screens.
[[nodiscard]] QIcon glyphIcon(const GlyphPainter &paint, int size);
