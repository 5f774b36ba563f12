/*
 * Draws and drives a table whose header rows, footer rows and leading columns stay put while the
 * body scrolls. Two axes hold the row and column extents in content coordinates; the geometry
 * functions turn them and the scroll values into viewport rectangles, and painting, hit testing
 * and scrolling all go through those functions so that they agree. A subclass supplies the content
 * through hooks that paint, key and describe the cells. New axes come in through setGrid, which
 * settles the counts and the bars before it drops what referred to the old content. Pointer, key
 * and scroll events change the hovered, pressed, selected and focused state, repaint the cells
 * concerned and tell the accessible record.
 */
#include "core/widgets/pinned_grid_view.h"

#include "core/widgets/hover_tip.h"
#include "core/widgets/pinned_grid_accessible.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QScroller>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace {

// paintRegions subtracts these from the dirty area and fills the rest with background. A region
// left out here would be filled first and then painted over. The order has no effect on the
// result.
constexpr std::array kGridRegions{GridRegion::HeaderCorner, GridRegion::Header, GridRegion::Leading,
                                  GridRegion::Body,         GridRegion::FooterCorner, GridRegion::Footer};

// Right and bottom are exclusive. Edges that cross give an empty side instead of a negative one:
// left 80 and right 50 make a width of 0, so callers can pass band edges without comparing them
// first.
QRect gridRectFromEdges(int left, int top, int right, int bottom)
{
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Cuts a half-open range to begin..end: 2..9 cut to 4..7 gives 4..7. When nothing is left the
// default range is returned, so crossed ends such as 4..3 are not passed on.
GridAxis::Range clampGridRange(GridAxis::Range range, int begin, int end)
{
    range.begin = std::max(range.begin, begin);
    range.end = std::min(range.end, end);
    return range.isEmpty() ? GridAxis::Range{} : range;
}

bool isLeadingRegion(GridRegion region)
{
    return region == GridRegion::HeaderCorner || region == GridRegion::Leading || region == GridRegion::FooterCorner;
}

} // namespace

// --- PinnedGridView

PinnedGridView::PinnedGridView(QWidget *parent) : QAbstractScrollArea(parent)
{
    installPinnedGridAccessible();
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // The area's own bars would take room from the viewport; thin bars lie over it instead.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QWidget *port = viewport();
    // This promises Qt that every pixel of an update gets painted, which is why paintRegions also
    // fills the area beside and below the cells.
    port->setAttribute(Qt::WA_OpaquePaintEvent);
    port->setAutoFillBackground(false);
    // Without tracking, moves arrive only while a button is held, and hover and tips would not
    // follow a free pointer.
    port->setMouseTracking(true);
    QScroller::grabGesture(port, QScroller::TouchGesture);

    m_tip = new HoverTip(port);
    m_accessible = std::make_unique<PinnedGridAccessibleCells>(this);

    // Children of the viewport: a sibling over it would stop QWidget::scroll from moving pixels.
    const auto overlay = [this, port](QScrollBar *area, Qt::Orientation orientation, const char *name) {
        auto *bar = new QScrollBar(orientation, port);
        bar->setObjectName(QLatin1String(name));
        bar->setFocusPolicy(Qt::NoFocus);
        bar->hide();
        // The area's own bar is never shown but still holds the range and value; the thin bar
        // copies them. The bars are placed again because the horizontal one is shorter while the
        // vertical one shows.
        connect(area, &QScrollBar::rangeChanged, bar, [this, bar](int min, int max) {
            bar->setRange(min, max);
            bar->setVisible(max > min);
            placeOverlayBars();
        });
        // These two connections feed each other, which ends after one round because a scroll bar
        // emits valueChanged only when its value really changes.
        connect(area, &QScrollBar::valueChanged, bar, &QScrollBar::setValue);
        connect(bar, &QScrollBar::valueChanged, area, &QScrollBar::setValue);
        return bar;
    };
    m_vBar = overlay(verticalScrollBar(), Qt::Vertical, "grid-scrollbar-vertical");
    m_hBar = overlay(horizontalScrollBar(), Qt::Horizontal, "grid-scrollbar-horizontal");
}

PinnedGridView::~PinnedGridView()
{
    // The accessible children call the hooks; they go before the subclass is half gone.
    m_accessible.reset();
}

// The axes are stored first because the clamps read their counts. Header rows win over footer
// rows: with 5 rows, 4 header rows and 3 footer rows asked for, the footer gets 1. A selection
// outside the new grid is cleared without an accessible event; one inside keeps its row and
// column, whatever the cell now shows. The bars are updated before contentChanged, whose hit test
// depends on the scroll position.
void PinnedGridView::setGrid(GridAxis rows, int headerRows, int footerRows, GridAxis columns, int leadingColumns)
{
    m_rows = std::move(rows);
    m_columns = std::move(columns);
    m_headerRows = std::clamp(headerRows, 0, m_rows.count());
    m_footerRows = std::clamp(footerRows, 0, m_rows.count() - m_headerRows);
    m_leadingColumns = std::clamp(leadingColumns, 0, m_columns.count());
    if (m_selected.row >= m_rows.count() || m_selected.column >= m_columns.count())
        m_selected = {};
    updateScrollBars();
    contentChanged();
}

// Also the call for new content on unchanged axes. The pending press is dropped so that a release
// after the change activates nothing, a focused item survives only if focusItems still lists it,
// and the hover is worked out again from the last pointer position.
void PinnedGridView::contentChanged()
{
    viewport()->update();
    m_tip->hide();
    m_pressed = {};
    if (m_focusedItem.isValid() && !focusItems().contains(m_focusedItem))
        m_focusedItem = {};
    refreshHover();
    m_accessible->reset();
}

void PinnedGridView::setOverflowing(bool overflowing)
{
    if (overflowing == m_overflowing)
        return;
    m_overflowing = overflowing;
    updateScrollBars();
    viewport()->update();
    m_accessible->viewChanged();
}

void PinnedGridView::setHorizontalBarBeneath(bool beneath)
{
    if (beneath == m_barBeneath)
        return;
    m_barBeneath = beneath;
    // Beneath the viewport the bar is the area's child: the viewport's scrolls leave it alone.
    const bool shown = !m_hBar->isHidden();
    m_hBar->setParent(beneath ? static_cast<QWidget *>(this) : viewport());
    m_hBar->setVisible(shown);
    updateScrollBars();
}

// The offset of the first body row equals the height of the rows above it. m_headerRows may equal
// the row count, so the axis is also asked for the offset one past its last row.
int PinnedGridView::headerBand() const
{
    return m_rows.offset(m_headerRows);
}

// With a total of 500, the first footer row at offset 460 and an extra of 1, the band is 41 high.
// The examples below use these numbers.
int PinnedGridView::footerBand() const
{
    return m_rows.total() - m_rows.offset(firstFooterRow()) + footerExtra();
}

int PinnedGridView::leadingBand() const
{
    return m_columns.offset(m_leadingColumns);
}

int PinnedGridView::contentHeight() const
{
    return m_rows.total() + footerExtra();
}

// With a viewport 300 high and content of 501 the footer starts at 259; with content of 200 it
// starts at 159, right under the last body row. In a viewport lower than the footer band the
// result is negative.
int PinnedGridView::footerTop() const
{
    // Pinned to the viewport's bottom, or right below content that is shorter.
    return std::min(viewport()->height(), contentHeight()) - footerBand();
}

// The body ends at the footer or at the scrolled end of its last row, whichever comes first. With
// the rows ending at 460, a scroll of 100 and the footer at 259 that is min(259, 360) = 259.
int PinnedGridView::bodyBottom() const
{
    return std::min(footerTop(), m_rows.offset(firstFooterRow()) - verticalScrollBar()->value());
}

GridRegion PinnedGridView::regionOf(const GridCell &cell) const
{
    const bool leading = cell.column < m_leadingColumns;
    if (cell.row < m_headerRows)
        return leading ? GridRegion::HeaderCorner : GridRegion::Header;
    if (cell.row >= firstFooterRow())
        return leading ? GridRegion::FooterCorner : GridRegion::Footer;
    return leading ? GridRegion::Leading : GridRegion::Body;
}

// Regions stop at the last column's right edge instead of the viewport's. With columns totalling
// 300 in a width of 400, the strip from 300 on belongs to no region and is left to the background
// fill.
QRect PinnedGridView::regionRect(GridRegion region) const
{
    const int width = viewport()->width();
    const int leading = std::min(leadingBand(), width);
    const int right = std::min(width, m_columns.total() - horizontalScrollBar()->value());
    const int header = headerBand();
    const int footer = footerTop();
    switch (region) {
    case GridRegion::HeaderCorner:
        return gridRectFromEdges(0, 0, leading, header);
    case GridRegion::Header:
        return gridRectFromEdges(leading, 0, right, header);
    case GridRegion::Leading:
        return gridRectFromEdges(0, header, leading, bodyBottom());
    case GridRegion::Body:
        return gridRectFromEdges(leading, header, right, bodyBottom());
    case GridRegion::FooterCorner:
        return gridRectFromEdges(0, footer, leading, footer + footerBand());
    case GridRegion::Footer:
        return gridRectFromEdges(leading, footer, right, footer + footerBand());
    }
    return {};
}

// The full rectangle in viewport coordinates, not clipped: a body cell may reach beneath a pinned
// band or lie out of view. An invalid or outside cell gives a null rectangle. With the footer at
// 259, an extra of 1 and footer rows 20 high at offsets 460 and 480, the first is at y 259 with
// height 21 and the second at 259 + 1 + 20 = 280.
QRect PinnedGridView::cellRect(const GridCell &cell) const
{
    if (!cell.isValid() || cell.row >= m_rows.count() || cell.column >= m_columns.count())
        return {};
    int x = m_columns.offset(cell.column);
    if (cell.column >= m_leadingColumns)
        x -= horizontalScrollBar()->value();
    int y = m_rows.offset(cell.row);
    int height = m_rows.extent(cell.row);
    const int firstFooter = firstFooterRow();
    if (cell.row >= firstFooter) {
        // The footer's extra pixel lies at the top of its first row.
        const int extra = footerExtra();
        y = footerTop() + (cell.row == firstFooter ? 0 : extra + y - m_rows.offset(firstFooter));
        if (cell.row == firstFooter)
            height += extra;
    } else if (cell.row >= m_headerRows) {
        y -= verticalScrollBar()->value();
    }
    return {x, y, m_columns.extent(cell.column), height};
}

QRect PinnedGridView::visibleCellRect(const GridCell &cell) const
{
    const QRect rect = cellRect(cell);
    return rect.isNull() ? rect : rect & regionRect(regionOf(cell));
}

// Takes viewport coordinates with an exclusive bottom and returns the rows of one region that they
// touch. The clamp keeps body rows that have scrolled beneath a band from being counted as part of
// that band, and the reverse.
GridAxis::Range PinnedGridView::rowsIn(GridRegion region, int top, int bottom) const
{
    const int firstFooter = firstFooterRow();
    if (region == GridRegion::HeaderCorner || region == GridRegion::Header)
        return clampGridRange(m_rows.rangeIn(top, bottom), 0, m_headerRows);
    if (region == GridRegion::FooterCorner || region == GridRegion::Footer) {
        const int footer = footerTop();
        if (m_footerRows == 0 || bottom <= footer)
            return {};
        const int base = m_rows.offset(firstFooter);
        const int extra = footerExtra();
        // The extra pixel has no place on the axis, so positions inside it are pulled to the first
        // footer row. For a strip from 259 to 260 with an extra of 1, start is 460 and end is 460
        // + max(1, 0) = 461, which still finds that row; without the 1 the range would be empty
        // and the pixel would stay unpainted.
        const int start = base + std::max(0, top - footer - extra);
        const int end = base + std::max(1, bottom - footer - extra);
        return clampGridRange(m_rows.rangeIn(start, end), firstFooter, m_rows.count());
    }
    const int scroll = verticalScrollBar()->value();
    return clampGridRange(m_rows.rangeIn(top + scroll, bottom + scroll), m_headerRows, firstFooter);
}

GridAxis::Range PinnedGridView::columnsIn(GridRegion region, int left, int right) const
{
    if (isLeadingRegion(region))
        return clampGridRange(m_columns.rangeIn(left, right), 0, m_leadingColumns);
    const int scroll = horizontalScrollBar()->value();
    return clampGridRange(m_columns.rangeIn(left + scroll, right + scroll), m_leadingColumns, m_columns.count());
}

// The pinned bands are tested by position first and read the axis unscrolled; what remains is body
// and adds the scroll value. A point outside the viewport or beyond the last row or column gives
// an invalid cell.
GridCell PinnedGridView::cellAt(const QPoint &pos) const
{
    if (!viewport()->rect().contains(pos))
        return {};
    int column = -1;
    if (pos.x() < leadingBand()) {
        column = m_columns.indexAt(pos.x());
    } else {
        column = m_columns.indexAt(pos.x() + horizontalScrollBar()->value());
        if (column < m_leadingColumns)
            column = -1;
    }
    if (column < 0)
        return {};

    int row = -1;
    const int footer = footerTop();
    const int firstFooter = firstFooterRow();
    if (pos.y() < headerBand()) {
        row = m_rows.indexAt(pos.y());
    } else if (m_footerRows > 0 && pos.y() >= footer) {
        // Negative inside the footer's extra pixels, which count as the first footer row. At y 259
        // local is -1 and gives that row; at y 280 it is 20, so the axis is asked for offset 480,
        // the second row.
        const int local = pos.y() - footer - footerExtra();
        if (local < 0)
            row = firstFooter;
        else if (local < m_rows.total() - m_rows.offset(firstFooter))
            row = m_rows.indexAt(m_rows.offset(firstFooter) + local);
    } else if (pos.y() < bodyBottom()) {
        row = m_rows.indexAt(pos.y() + verticalScrollBar()->value());
        if (row < m_headerRows || row >= firstFooter)
            row = -1;
    }
    if (row < 0)
        return {};
    return {row, column};
}

// Elements are laid out in the whole cell rectangle, as in painting, so their places do not shift
// when part of the cell is covered. A hit beside the tappable elements still returns the cell,
// with an empty element key.
GridTarget PinnedGridView::targetAt(const QPoint &pos) const
{
    const GridCell cell = cellAt(pos);
    if (!cell.isValid())
        return {};
    const QList<GridElement> elements = cellElements(cell, cellRect(cell));
    // Later elements are painted over earlier ones.
    for (auto it = elements.crbegin(); it != elements.crend(); ++it) {
        if (it->tappable && it->rect.contains(pos))
            return {cell, it->key};
    }
    return {cell, {}};
}

// An element key is enough by itself, since targetAt returns keys of tappable elements only; a
// bare cell has to be asked.
bool PinnedGridView::isTappable(const GridTarget &target) const
{
    return target.isValid() && (!target.element.isEmpty() || cellTakesTaps(target.cell));
}

void PinnedGridView::paintRegions(QPainter &painter, const QRect &dirty)
{
    if (m_paintRecorder)
        m_paintRecorder(dirty);
    const QRect area = dirty & viewport()->rect();
    if (area.isEmpty())
        return;
    painter.save();
    QRegion outside(area);
    for (const GridRegion region : kGridRegions)
        outside -= regionRect(region);
    if (!outside.isEmpty()) {
        const QColor background = viewport()->palette().color(viewport()->backgroundRole());
        for (const QRect &rect : outside)
            painter.fillRect(rect, background);
    }

    // The band overlay follows the body and leading cells so that it lies over them, and its clip
    // keeps it off the header and footer. paintOverlay runs last with the whole area as its clip,
    // so it can cross the bands.
    paintRegion(painter, GridRegion::Body, area);
    paintRegion(painter, GridRegion::Leading, area);
    const QRect band = area & gridRectFromEdges(0, headerBand(), viewport()->width(), footerTop());
    if (!band.isEmpty()) {
        painter.setClipRect(band);
        paintBandOverlay(painter, band);
    }
    paintRegion(painter, GridRegion::Header, area);
    paintRegion(painter, GridRegion::HeaderCorner, area);
    paintRegion(painter, GridRegion::Footer, area);
    paintRegion(painter, GridRegion::FooterCorner, area);
    painter.setClipRect(area);
    paintOverlay(painter, area);
    painter.restore();
}

void PinnedGridView::paintRegion(QPainter &painter, GridRegion region, const QRect &dirty)
{
    const QRect clip = regionRect(region) & dirty;
    if (clip.isEmpty())
        return;
    // Cells are painted in their full rectangle, so without this clip a half-scrolled body cell
    // would draw into the pinned bands.
    painter.setClipRect(clip);
    // QRect::bottom() is the last pixel inside, while rowsIn expects an exclusive end: a clip from
    // 10 with height 20 has bottom 29 and passes 30.
    const GridAxis::Range rows = rowsIn(region, clip.top(), clip.bottom() + 1);
    const GridAxis::Range columns = columnsIn(region, clip.left(), clip.right() + 1);
    for (int row = rows.begin; row < rows.end; ++row) {
        for (int column = columns.begin; column < columns.end; ++column) {
            const GridCell cell{row, column};
            paintCell(painter, cell, cellRect(cell));
        }
    }
}

void PinnedGridView::updateCell(const GridCell &cell)
{
    const QRect rect = visibleCellRect(cell);
    if (!rect.isEmpty())
        viewport()->update(rect);
}

// Changes the mark only: it neither scrolls to the cell nor emits a signal. An invalid cell clears
// the selection without an accessible event. The focus flag is off while a virtual item holds the
// focus, which would otherwise be announced as having moved to the selection.
void PinnedGridView::setSelectedCell(const GridCell &cell)
{
    if (cell == m_selected)
        return;
    const GridCell previous = std::exchange(m_selected, cell);
    updateCell(previous);
    updateCell(cell);
    if (cell.isValid())
        m_accessible->selectionMoved(cell, hasFocus() && !m_focusedItem.isValid());
}

// Setting the same item again only scrolls it back into view. For a new one the scroll comes
// before updateCell, which takes its rectangle from the current scroll position.
void PinnedGridView::setFocusedItem(const GridTarget &item)
{
    if (item == m_focusedItem) {
        if (item.isValid())
            scrollCellIntoView(item.cell);
        return;
    }
    const GridTarget previous = std::exchange(m_focusedItem, item);
    updateCell(previous.cell);
    if (!item.isValid())
        return;
    scrollCellIntoView(item.cell);
    updateCell(item.cell);
    m_accessible->focusMoved(item.cell);
}

// Cells in a pinned band need no scrolling along that axis and are skipped there, so a header cell
// moves the grid sideways at most.
void PinnedGridView::scrollCellIntoView(const GridCell &cell)
{
    if (!cell.isValid() || cell.row >= m_rows.count() || cell.column >= m_columns.count())
        return;
    // The bars' page is the viewport's extent, the pinned bands included.
    if (cell.row >= m_headerRows && cell.row < firstFooterRow()) {
        // The span is measured from the first body row, which sits right under the header at
        // scroll 0: a row at offset 240 under a header of 40 starts at 200. The last argument is
        // the part of the page covered by the bands, here 40 + 41 of 300.
        scrollSpanIntoView(*verticalScrollBar(), m_rows.offset(cell.row) - headerBand(), m_rows.extent(cell.row),
                           headerBand() + footerBand());
    }
    if (cell.column >= m_leadingColumns) {
        scrollSpanIntoView(*horizontalScrollBar(), m_columns.offset(cell.column) - leadingBand(),
                           m_columns.extent(cell.column), leadingBand());
    }
}

QScrollBar *PinnedGridView::overlayScrollBar(Qt::Orientation orientation) const
{
    return orientation == Qt::Vertical ? m_vBar : m_hBar;
}

QRect PinnedGridView::rectForKey(const QString &key) const
{
    return cellRect(cellForKey(key));
}

QString PinnedGridView::keyAt(const QPoint &pos) const
{
    const GridTarget target = targetAt(pos);
    if (!target.isValid())
        return {};
    return target.element.isEmpty() ? cellKey(target.cell) : target.element;
}

QList<GridElement> PinnedGridView::elementsIn(const QString &cellKey) const
{
    const GridCell cell = cellForKey(cellKey);
    return cell.isValid() ? cellElements(cell, cellRect(cell)) : QList<GridElement>();
}

void PinnedGridView::scrollKeyIntoView(const QString &key)
{
    scrollCellIntoView(cellForKey(key));
}

QString PinnedGridView::cellKey(const GridCell &) const
{
    return {};
}

// Asks cellKey for one cell after another, row by row, until one matches, so the cost grows with
// rows times columns and the first of duplicate keys wins. The empty key is turned away at the
// start because cells without a key return it, and the first of them would match.
GridCell PinnedGridView::cellForKey(const QString &key) const
{
    if (key.isEmpty())
        return {};
    for (int row = 0; row < m_rows.count(); ++row) {
        for (int column = 0; column < m_columns.count(); ++column) {
            if (cellKey({row, column}) == key)
                return {row, column};
        }
    }
    return {};
}

bool PinnedGridView::cellTakesTaps(const GridCell &) const
{
    return false;
}

GridToolTip PinnedGridView::toolTipFor(const GridTarget &) const
{
    return {QString(), TipKind::Cell};
}

QList<GridElement> PinnedGridView::cellElements(const GridCell &, const QRect &) const
{
    return {};
}

QString PinnedGridView::cellAccessibleName(const GridCell &cell) const
{
    return toolTipFor({cell, {}}).text;
}

// The order is the Tab order: focusNextPrevChild steps through it by index and focusInEvent enters
// at its end. An item may appear only once, since its index is looked up again at each step: in A,
// B, A, C the walk would return from the second A to B and never reach C.
QList<GridTarget> PinnedGridView::focusItems() const
{
    return {};
}

void PinnedGridView::paintBandOverlay(QPainter &, const QRect &) {}

void PinnedGridView::paintOverlay(QPainter &, const QRect &) {}

// In viewport coordinates. scrollContentsBy moves pixels without asking what drew them, so an
// overlay that stays in place has to be reported here or its moved copy remains on screen.
QRegion PinnedGridView::overlayRegion() const
{
    return {};
}

void PinnedGridView::activate(const GridTarget &target)
{
    emit targetActivated(target);
}

// Runs after m_hovered has changed, so the repaint shows the new state. A move between two
// elements of one cell updates that cell once.
void PinnedGridView::hoverChanged(const GridTarget &previous, const GridTarget &current)
{
    updateCell(previous.cell);
    if (current.cell != previous.cell)
        updateCell(current.cell);
}

// Walks header, body and footer rows from the top, and in each row the leading columns before the
// scrolled ones, which gives the reading order. Cells that have no key and take no taps are left
// out.
QList<GridCell> PinnedGridView::accessibleCells() const
{
    QList<GridCell> cells;
    const int width = viewport()->width();
    const GridAxis::Range leading = columnsIn(GridRegion::Leading, 0, std::min(leadingBand(), width));
    const GridAxis::Range body = columnsIn(GridRegion::Body, leadingBand(), width);
    const auto addRows = [&](GridAxis::Range rows) {
        for (int row = rows.begin; row < rows.end; ++row) {
            for (const GridAxis::Range columns : {leading, body}) {
                for (int column = columns.begin; column < columns.end; ++column) {
                    const GridCell cell{row, column};
                    if (cellTakesTaps(cell) || !cellKey(cell).isEmpty())
                        cells.append(cell);
                }
            }
        }
    };
    addRows(rowsIn(GridRegion::Header, 0, headerBand()));
    addRows(rowsIn(GridRegion::Body, headerBand(), bodyBottom()));
    addRows(rowsIn(GridRegion::Footer, footerTop(), footerTop() + footerBand()));
    return cells;
}

// With a header of 40, body rows ending at 460, a footer band of 41 and a viewport of 300, the
// body is 420 high, 219 of it visible, and the vertical range is 0 to 201. At 201 the last row
// ends at 460 - 201 = 259, exactly on the footer's top.
void PinnedGridView::updateScrollBars()
{
    const QSize size = viewport()->size();
    const int bodyExtent = m_rows.offset(firstFooterRow()) - headerBand();
    const int bodyVisible = std::max(0, size.height() - headerBand() - footerBand());
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    // The page is the viewport's extent, pinned bands included, as callers that
    // reveal spans against the bar expect.
    h->setPageStep(size.width());
    v->setPageStep(size.height());
    // A step is the last body column or row: the common extent, where the first may be special.
    if (m_columns.count() > m_leadingColumns)
        h->setSingleStep(std::max(1, m_columns.extent(m_columns.count() - 1)));
    if (firstFooterRow() > m_headerRows)
        v->setSingleStep(std::max(1, m_rows.extent(firstFooterRow() - 1)));
    h->setRange(0, std::max(0, m_columns.total() - size.width()));
    if (m_barBeneath) {
        // The room below the viewport follows the width alone, so it never swings.
        const int room = m_columns.total() > size.width() ? m_hBar->sizeHint().height() : 0;
        // The comparison ends the recursion: the pass started by the resize finds the margin
        // already set and goes on to the vertical range, then computed from the final height.
        if (viewportMargins().bottom() != room) {
            setViewportMargins(0, 0, 0, room);
            return; // the viewport's resize comes back here
        }
    }
    v->setRange(0, std::max(0, bodyExtent - bodyVisible));
    // The connections made in the constructor carry range and value only, so the steps are copied
    // by hand.
    for (auto [area, overlay] : {std::pair{h, m_hBar}, std::pair{v, m_vBar}}) {
        overlay->setPageStep(area->pageStep());
        overlay->setSingleStep(area->singleStep());
    }
    // Needed even when no range has changed and rangeChanged stays silent, because the bands or
    // the viewport's size may still have moved the bars.
    placeOverlayBars();
}

void PinnedGridView::placeOverlayBars()
{
    const int width = viewport()->width();
    const int vThick = m_vBar->sizeHint().width();
    const int hThick = m_hBar->sizeHint().height();
    const int bodyTop = headerBand();
    const int bodyEnd = footerTop();
    // Over the scrolling band: the vertical bar beside the body rows, the horizontal one below them.
    m_vBar->setGeometry(width - vThick, bodyTop, vThick, std::max(0, bodyEnd - bodyTop));
    const int hRight = width - (m_vBar->isHidden() ? 0 : vThick);
    if (m_barBeneath) {
        // Here the bar is a child of the grid, so its place is taken from the viewport's geometry
        // within the grid; bottom() + 1 is the first pixel line beneath it.
        const QRect port = viewport()->geometry();
        m_hBar->setGeometry(gridRectFromEdges(port.left() + leadingBand(), port.bottom() + 1, port.left() + hRight,
                                              port.bottom() + 1 + hThick));
        return;
    }
    m_hBar->setGeometry(gridRectFromEdges(leadingBand(), bodyEnd - hThick, hRight, bodyEnd));
}

// A null globalPos updates the hover without a tip. Staying on one target returns at once, so
// small moves inside it neither restart the tip nor repaint. The tip's rectangle is the visible
// part of the element, or of the cell when no element is hit.
void PinnedGridView::setHovered(const GridTarget &target, const QPoint &globalPos)
{
    if (target == m_hovered)
        return;
    const GridTarget previous = std::exchange(m_hovered, target);
    if (isTappable(target))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    m_tip->hide();
    if (target.isValid() && !globalPos.isNull()) {
        const GridToolTip tip = toolTipFor(target);
        if (!tip.text.isEmpty()) {
            QRect rect = visibleCellRect(target.cell);
            if (!target.element.isEmpty()) {
                for (const GridElement &element : cellElements(target.cell, cellRect(target.cell))) {
                    if (element.key == target.element)
                        rect = element.rect & rect;
                }
            }
            m_tip->schedule(tip.text, tip.kind, globalPos, rect);
        }
    }
    hoverChanged(previous, target);
}

// Scrolling and new content send no mouse move, so the last known viewport position is tested
// again.
void PinnedGridView::refreshHover()
{
    // What now lies under the resting pointer; its tip waits for the next move.
    setHovered(m_mouseInside ? targetAt(m_mousePos) : GridTarget{}, {});
}

void PinnedGridView::pressAt(const QPoint &pos)
{
    m_tip->hide();
    setFocus(Qt::MouseFocusReason);
    // A click gives the focus back from a virtual item to the grid.
    setFocusedItem({});
    const GridTarget target = targetAt(pos);
    // Only tappable targets are kept, so mouseReleaseEvent can treat a valid m_pressed as
    // something to activate. A press elsewhere replaces an older one with nothing.
    const GridTarget previous = std::exchange(m_pressed, isTappable(target) ? target : GridTarget{});
    m_pressPos = pos;
    updateCell(previous.cell);
    updateCell(m_pressed.cell);
}

bool PinnedGridView::event(QEvent *event)
{
    // Qt asks with this event before it runs a shortcut; accepting it makes the key arrive as an
    // ordinary press. The handler thus sees a key twice, and the stage tells the question from the
    // press itself.
    if (event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isActivationKey(*key) || (m_keyHandler && m_keyHandler(*key, KeyStage::Override))) {
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

bool PinnedGridView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        // HoverTip shows them, with a delay per kind.
        return true;
    case QEvent::Leave:
    case QEvent::Hide:
        // Cleared so that a later refreshHover, after a scroll or a change of content, does not
        // bring back a hover for a pointer that has gone.
        m_mouseInside = false;
        m_tip->hide();
        setHovered({}, {});
        break;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void PinnedGridView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    // Each rectangle is painted separately: after a scroll the exposed strip and the bars can lie
    // far apart, and their bounding box would take in cells that need no repaint.
    for (const QRect &rect : event->region())
        paintRegions(painter, rect);
}

void PinnedGridView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The bars go first, because a smaller range can move the scroll position and with it the set
    // of cells in view.
    updateScrollBars();
    m_accessible->viewChanged();
}

// The bars already hold their new values here, so the geometry functions give the new places, and
// dx and dy are how far the old pixels must travel. The scroll exposes the strip that paintEvent
// then fills. Bands and footer top do not depend on the scroll values, so the strips are the same
// before and after.
void PinnedGridView::scrollContentsBy(int dx, int dy)
{
    QWidget *port = viewport();
    const int width = port->width();
    const int top = headerBand();
    const int bottom = footerTop();
    const int leading = leadingBand();
    // The pixels beneath the thin bars stay put: a bar repainted before the
    // move (while it is dragged) would make QWidget::scroll repaint all.
    const QRect vBar = m_vBar->isHidden() ? QRect() : m_vBar->geometry();
    const QRect hBar = m_hBar->isHidden() || m_barBeneath ? QRect() : m_hBar->geometry();
    const int clearRight = vBar.isNull() ? width : vBar.left();
    const int clearBottom = hBar.isNull() ? bottom : hBar.top();
    // Body and leading column move vertically; body, header and footer strips horizontally.
    if (dy != 0) {
        // The leading strip runs down to the footer because the thin horizontal bar starts to its
        // right. The body stops short of both bars: in a width of 400 with a bar 10 thick it moves
        // only up to 390, and the rest is repainted below.
        port->scroll(0, dy, gridRectFromEdges(0, top, leading, bottom));
        port->scroll(0, dy, gridRectFromEdges(leading, top, clearRight, clearBottom));
    }
    if (dx != 0) {
        port->scroll(dx, 0, gridRectFromEdges(leading, 0, width, top));
        port->scroll(dx, 0, gridRectFromEdges(leading, top, clearRight, clearBottom));
        port->scroll(dx, 0, gridRectFromEdges(leading, bottom, width, port->height()));
    }
    // Overlays that stay where they are left their pixels moved by the scroll.
    const QRegion overlays = overlayRegion();
    QRegion repaint = overlays + overlays.translated(dx, dy);
    repaint += vBar;
    repaint += hBar;
    port->update(repaint);
    m_tip->hide();
    refreshHover();
    m_accessible->viewChanged();
}

void PinnedGridView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        m_tip->hide();
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    pressAt(event->position().toPoint());
    event->accept();
}

void PinnedGridView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The scroll area ignores double clicks; the second click of a quick pair is a tap too.
    mousePressEvent(event);
}

void PinnedGridView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    m_mousePos = pos;
    m_mouseInside = true;
    // While a button is held the null point suppresses the tip, but the hover still follows the
    // pointer.
    setHovered(targetAt(pos), event->buttons() == Qt::NoButton ? event->globalPosition().toPoint() : QPoint());
    event->accept();
}

void PinnedGridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressed.isValid()) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    // Taken out before activate, so that whatever the activation sets off finds no press pending.
    const GridTarget pressed = std::exchange(m_pressed, {});
    updateCell(pressed.cell);
    const QPoint pos = event->position().toPoint();
    event->accept();
    // A tap must end near its start and on the same target. From (100, 50) to (104, 53) is a
    // distance of 7, a tap if the drag distance is 10. The second test fails when the content has
    // scrolled to another target under a pointer that stayed still.
    if ((pos - m_pressPos).manhattanLength() < QApplication::startDragDistance() && targetAt(pos) == pressed)
        activate(pressed);
}

void PinnedGridView::wheelEvent(QWheelEvent *event)
{
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    QPoint pixels = event->pixelDelta();
    QPoint angle = event->angleDelta();
    // Shift turns a plain wheel sideways.
    if (event->modifiers() & Qt::ShiftModifier) {
        if (pixels.x() == 0)
            pixels = {pixels.y(), 0};
        if (angle.x() == 0)
            angle = {angle.y(), 0};
    }
    // 120 is one notch of the wheel, which moves wheelScrollLines steps.
    const int lines = QApplication::wheelScrollLines();
    // Pixel deltas are used as they are. Otherwise one notch of 120 with 3 lines and a step of 28
    // moves 120 * 3 * 28 / 120 = 84 pixels. Multiplying first keeps fine wheels working: an angle
    // of 15 gives 10, where dividing first would give 0.
    const QPoint delta = !pixels.isNull()
                             ? pixels
                             : QPoint(angle.x() * lines * h->singleStep() / 120, angle.y() * lines * v->singleStep() / 120);
    const int oldH = h->value();
    const int oldV = v->value();
    h->setValue(oldH - delta.x());
    v->setValue(oldV - delta.y());
    // At the end of the range nothing moves and the event stays unaccepted, so a parent can take
    // it.
    event->setAccepted(h->value() != oldH || v->value() != oldV);
}

// The keypad modifier is ignored because the keypad's Enter carries it; any other modifier leaves
// the key to the handler. event and keyPressEvent share this test, so a key claimed from the
// shortcuts is also the one that activates.
bool PinnedGridView::isActivationKey(const QKeyEvent &event) const
{
    if (!m_focusedItem.isValid() || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter || event.key() == Qt::Key_Space;
}

void PinnedGridView::keyPressEvent(QKeyEvent *event)
{
    // Fully ours: the scroll area would take the arrow and page keys for its bars.
    if (isActivationKey(*event)) {
        event->accept();
        activate(m_focusedItem);
        return;
    }
    // A key taken by the handler also ends the virtual focus on an item, giving it back to the
    // grid. Keys nobody takes are ignored and go on to the parent.
    if (m_keyHandler && m_keyHandler(*event, KeyStage::Press)) {
        event->accept();
        setFocusedItem({});
        return;
    }
    event->ignore();
}

void PinnedGridView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Coming back with Shift+Tab lands on the last item, as Tab walks them.
    if (event->reason() == Qt::BacktabFocusReason) {
        const QList<GridTarget> items = focusItems();
        if (!items.isEmpty())
            setFocusedItem(items.last());
    }
    // Qt announces the grid itself once this returns; the current cell
    // follows it, or a screen reader would stay on the grid.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Read when the queued call runs, not when it is posted, as focus, item and selection
            // may have changed in between. With the grid as context the call is dropped if the
            // grid is destroyed first.
            const GridCell current = m_focusedItem.isValid() ? m_focusedItem.cell : m_selected;
            if (hasFocus() && current.isValid())
                m_accessible->focusMoved(current);
        },
        Qt::QueuedConnection);
}

void PinnedGridView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // A menu opened from an item or a switch of windows comes back to it.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        setFocusedItem({});
}

// The stops are the grid itself, then the items in order. With 3 items, Tab goes from the grid to
// 0, 1 and 2 and then leaves; Shift+Tab from 0 returns to the grid and leaves from there. An
// m_focusedItem that is not in the list gives -1 and counts as the grid.
bool PinnedGridView::focusNextPrevChild(bool next)
{
    if (!hasFocus())
        return QAbstractScrollArea::focusNextPrevChild(next);
    const QList<GridTarget> items = focusItems();
    const qsizetype current = items.indexOf(m_focusedItem);
    const qsizetype target = current < 0 ? (next ? 0 : -1) : current + (next ? 1 : -1);
    if (target >= 0 && target < items.size()) {
        setFocusedItem(items.at(target));
        return true;
    }
    if (current >= 0 && !next) {
        // Before the first item stands the grid itself.
        setFocusedItem({});
        return true;
    }
    setFocusedItem({});
    return QAbstractScrollArea::focusNextPrevChild(next);
}
