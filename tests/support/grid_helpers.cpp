/*
 * Turns cell keys into mouse events on a grid's viewport and checks what the grid has painted.
 * Clicks and keyed hovers share one lookup, which scrolls the cell into view and yields the part
 * of it that shows. That part decides where the event lands, and an empty one makes the helper
 * fail with a warning. Other helpers shorten tooltip delays, measure regions and compare the
 * window's pixels with a fresh paint.
 */
#include "support/grid_helpers.h"

#include "core/widgets/hover_tip.h"
#include "core/widgets/pinned_grid_view.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

namespace testing_support {

namespace {

// The centre of what shows of the cell after scrolling it into view; null when nothing does.
QRect shownCellRect(PinnedGridView *view, const QString &key)
{
    if (!view) {
        qWarning("no grid");
        return {};
    }
    const GridCell cell = view->cellForKey(key);
    if (!cell.isValid()) {
        qWarning("no cell with the key %s", qPrintable(key));
        return {};
    }
    // Scrolling has to come first: the visible rectangle depends on the scroll position it leaves
    // behind.
    view->scrollCellIntoView(cell);
    const QRect shown = view->visibleCellRect(cell);
    if (shown.isEmpty())
        qWarning("the cell %s cannot be seen", qPrintable(key));
    return shown;
}

// Expects a grid that is not null; both callers have been through shownCellRect, which turns null
// away.
bool clickAt(PinnedGridView *view, const QPoint &pos)
{
    if (!view->isVisible() || !view->isEnabled()) {
        qWarning("the grid is hidden or disabled");
        return false;
    }
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, pos);
    return true;
}

} // namespace

bool clickKey(PinnedGridView *view, const QString &key)
{
    const QRect shown = shownCellRect(view, key);
    return !shown.isEmpty() && clickAt(view, shown.center());
}

bool clickElement(PinnedGridView *view, const QString &cellKey, const QString &elementKey)
{
    const QRect shown = shownCellRect(view, cellKey);
    if (shown.isEmpty())
        return false;
    for (const GridElement &element : view->elementsIn(cellKey)) {
        // Only the overlap with the shown part of the cell counts. An element scrolled half out is
        // clicked in its visible half, and one fully out of sight ends in the warning below.
        const QRect rect = element.rect & shown;
        if (element.key == elementKey && !rect.isEmpty())
            return clickAt(view, rect.center());
    }
    qWarning("the cell %s shows no %s", qPrintable(cellKey), qPrintable(elementKey));
    return false;
}

void hoverAt(PinnedGridView *view, const QPoint &pos)
{
    QWidget *port = view->viewport();
    QMouseEvent move(QEvent::MouseMove, pos, port->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &move);
}

bool hoverKey(PinnedGridView *view, const QString &key)
{
    const QRect shown = shownCellRect(view, key);
    if (shown.isEmpty())
        return false;
    hoverAt(view, shown.center());
    return true;
}

void leaveGrid(PinnedGridView *view)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(view->viewport(), &leave);
}

void shortenHoverTipDelays()
{
    using namespace std::chrono_literals;
    HoverTip::setDelay(TipKind::Header, 40ms);
    HoverTip::setDelay(TipKind::Label, 60ms);
    HoverTip::setDelay(TipKind::Control, 80ms);
    HoverTip::setDelay(TipKind::Cell, 100ms);
}

QRegion uniteRects(const QList<QRect> &rects)
{
    // A region merges overlaps, so a pixel covered by two rectangles is held once.
    QRegion region;
    for (const QRect &rect : rects)
        region += rect;
    return region;
}

qint64 regionArea(const QRegion &region)
{
    qint64 sum = 0;
    // The rectangles of a region do not overlap, so their areas add up: 10x10 squares at x 0 and x
    // 5 give 150, not 200. The cast comes before the product to keep it out of int range limits.
    for (const QRect &rect : region)
        sum += qint64(rect.width()) * rect.height();
    return sum;
}

QRegion overlayBarsRegion(PinnedGridView *view)
{
    QRegion bars;
    for (const Qt::Orientation o : {Qt::Vertical, Qt::Horizontal}) {
        if (QScrollBar *bar = view->overlayScrollBar(o); bar->isVisible())
            bars += bar->geometry();
    }
    return bars;
}

std::optional<QPoint> stalePixel(PinnedGridView *view)
{
    QWidget *port = view->viewport();
    QWidget *window = port->window();
    // The grab takes window coordinates, so the viewport's corner is mapped first.
    const QPoint origin = port->mapTo(window, QPoint(0, 0));
    const QImage shown = window->screen()
                             ->grabWindow(window->winId(), origin.x(), origin.y(), port->width(), port->height())
                             .toImage()
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage fresh(port->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&fresh);
    view->paintRegions(painter, fresh.rect());
    painter.end();
    // Pixels can only be compared at equal size. On a mismatch (-1, -1) is returned, a point
    // outside the image, so the caller sees a failure and not the nullopt of a match.
    if (shown.size() != fresh.size()) {
        qWarning("the window shows %dx%d of a %dx%d viewport", shown.width(), shown.height(), fresh.width(),
                 fresh.height());
        return QPoint(-1, -1);
    }
    const QRegion bars = overlayBarsRegion(view);
    // Row by row, so the result is the topmost differing pixel, and the leftmost in its row.
    for (int y = 0; y < fresh.height(); ++y) {
        for (int x = 0; x < fresh.width(); ++x) {
            if (!bars.contains(QPoint(x, y)) && shown.pixel(x, y) != fresh.pixel(x, y))
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

} // namespace testing_support
