/*
 * Shows a roster snapshot in the pinned grid engine and turns pointer and keyboard input into
 * signals that carry users, dates and pool persons. A new snapshot is translated into row and
 * column extents for the engine, which then asks back through the overridden hooks for keys,
 * tooltips, elements and painting. Those hooks read the current snapshot, so cells the engine
 * still remembers from earlier content are checked against its size first. Selection and focus day
 * are stored as user and date, not as positions, and are looked up again by key. A small timer
 * state, shared by the hover, press, scroll and leave handlers, decides when the staffing day card
 * is requested and when it ends.
 */
#include "features/plan/widgets/roster_grid_view.h"

#include "core/models/plan_models.h"
#include "core/widgets/hover_tip.h"
#include "features/roster/staffing_rules.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScrollBar>

#include <array>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Either prefix counts as a gap button; elements with other keys are still reported by
// cellElements, but cannot be activated and get no focus item.
bool isGapButtonKey(const QString &key)
{
    return key.startsWith(u"staffing-gap-"_s) || key.startsWith(u"staffing-market-"_s);
}

} // namespace

RosterGridView::RosterGridView(QWidget *parent) : PinnedGridView(parent)
{
    setObjectName(u"roster-grid"_s);
    setAccessibleName(u"Dienstplan"_s);
    m_staffingTimer.setSingleShot(true);
    connect(&m_staffingTimer, &QTimer::timeout, this, [this] {
        // The pointer may have moved on, or the snapshot changed, while the timer ran, so the cell
        // is compared with the current hover before anything is requested.
        if (!m_snapshot || !m_staffingCell.isValid() || hoveredTarget().cell != m_staffingCell)
            return;
        // Set before the signal, so that an endStaffingHover() called from a connected slot
        // already finds it and sends the matching end signal.
        m_staffingShown = true;
        const RosterDay *day = m_snapshot->dayOf(m_staffingCell.column);
        emit staffingHoverRequested(day->day.date, toWindow(visibleCellRect(m_staffingCell)));
    });
    // An empty snapshot from the start lets the other methods dereference m_snapshot without a
    // null check; setSnapshot keeps this up by replacing null with an empty one.
    setSnapshot(RosterSnapshotBuilder::build({}));
}

RosterGridView::~RosterGridView() = default;

void RosterGridView::setSnapshot(RosterSnapshotPtr snapshot)
{
    // Comes first because the pending or shown cell is a position in the old snapshot and may mean
    // another day in the new one.
    endStaffingHover();
    m_snapshot = snapshot ? std::move(snapshot) : RosterSnapshotBuilder::build({});
    const GridAxis &rowAxis = m_snapshot->rowAxis();
    // An empty snapshot gets no pinned footer, even if it reports one, since there would be no row
    // to pin.
    const bool footer = m_snapshot->hasFooter() && m_snapshot->rowCount() > 0;
    const bool overflowing = footer && m_snapshot->inputs().overflowing;
    // The snapshot's footer row holds the overflow pixel; the engine adds it itself.
    QList<int> rows;
    rows.reserve(rowAxis.count());
    // With overflow, a footer row of 31 px in the snapshot is passed on as 30 px; the other rows
    // keep their extent.
    for (int row = 0; row < rowAxis.count(); ++row)
        rows.append(rowAxis.extent(row) - (overflowing && row == m_snapshot->footerRow() ? 1 : 0));
    QList<int> columns;
    columns.reserve(m_snapshot->columnAxis().count());
    for (int column = 0; column < m_snapshot->columnAxis().count(); ++column)
        columns.append(m_snapshot->columnAxis().extent(column));

    // Runs before setGrid, so that focusItems() already answers with cells of the new snapshot if
    // the engine asks while it takes the grid.
    rebuildFocusItems();
    // The offsets stay, clamped to the new content, whatever the bars saw in between.
    const int h = horizontalScrollBar()->value();
    // Both offsets are read before setGrid, which may change the bars' ranges and with them their
    // values; setValue then clamps to the new range.
    const int v = verticalScrollBar()->value();
    setOverflowing(overflowing);
    setGrid(GridAxis(rows), rows.isEmpty() ? 0 : 1, footer ? 1 : 0, GridAxis(columns), columns.isEmpty() ? 0 : 1);
    horizontalScrollBar()->setValue(h);
    verticalScrollBar()->setValue(v);
    // The same member may now sit in another row, so the cell is looked up again. m_selectedRef
    // itself is kept: a member absent from this snapshot is selected again once a later one has
    // them.
    setSelectedCell(m_selectedRef ? cellOf(*m_selectedRef) : GridCell{});
}

void RosterGridView::setSelectedCellRef(std::optional<CellRef> cell)
{
    // The reference is stored even when the snapshot has no such cell; the engine then gets an
    // invalid cell, meaning no selection.
    m_selectedRef = std::move(cell);
    setSelectedCell(m_selectedRef ? cellOf(*m_selectedRef) : GridCell{});
}

void RosterGridView::setFocusDay(std::optional<QDate> day)
{
    if (day == m_focusDay)
        return;
    // The old header has to be found before m_focusDay is overwritten, otherwise it would not be
    // repainted and would keep its focused look.
    const GridCell previous = dayHeaderOf(m_focusDay);
    m_focusDay = std::move(day);
    updateCell(previous);
    updateCell(dayHeaderOf(m_focusDay));
}

void RosterGridView::setStaffingCardEnabled(bool enabled)
{
    if (enabled == m_staffingCard)
        return;
    // A switch changes whether card or tooltip belongs to the hovered cell, so whichever is up is
    // taken down.
    m_staffingCard = enabled;
    endStaffingHover();
    hoverTip()->hide();
}

void RosterGridView::setCornerWedges(int radius, const QColor &border, const QColor &outside)
{
    // A radius of 0, which negative values become, turns the wedges off in both paintOverlay and
    // overlayRegion.
    m_cornerRadius = std::max(0, radius);
    m_cornerBorder = border;
    m_cornerOutside = outside;
    viewport()->update();
}

GridCell RosterGridView::cellOf(const CellRef &ref) const
{
    // User 7 on 5 March 2026 gives "cell-7-2026-03-05". The format has to stay equal to the
    // snapshot's own keys, or the selection finds no cell.
    return cellForKey(u"cell-"_s + QString::number(ref.userId) + u'-' + ref.date.toString(Qt::ISODate));
}

GridCell RosterGridView::dayHeaderOf(const std::optional<QDate> &day) const
{
    return day ? cellForKey(u"day-header-"_s + day->toString(Qt::ISODate)) : GridCell{};
}

bool RosterGridView::isInside(const GridCell &cell) const
{
    // Guards the snapshot lookups by row and column: after a switch to a smaller plan, a
    // remembered cell can lie past the last row or column.
    return cell.isValid() && cell.row < m_snapshot->rowCount() && cell.column < m_snapshot->columnCount();
}

RosterCellKind RosterGridView::kindOf(const GridCell &cell) const
{
    // A cell of the content before: the corner has no key, taps or looks of its own.
    return isInside(cell) ? m_snapshot->visual(cell.row, cell.column).kind : RosterCellKind::Corner;
}

// --- Hooks

QString RosterGridView::cellKey(const GridCell &cell) const
{
    if (!isInside(cell))
        return {};
    return m_snapshot->cellKey(cell.row, cell.column);
}

GridCell RosterGridView::cellForKey(const QString &key) const
{
    const std::optional<QPoint> found = m_snapshot->findKey(key);
    // The snapshot answers with x as the column and y as the row, while GridCell takes the row
    // first, hence the swap.
    return found ? GridCell{found->y(), found->x()} : GridCell{};
}

bool RosterGridView::cellTakesTaps(const GridCell &cell) const
{
    return isInside(cell) && m_snapshot->visual(cell.row, cell.column).tappable;
}

GridToolTip RosterGridView::toolTipFor(const GridTarget &target) const
{
    const GridCell &cell = target.cell;
    const auto tip = [&](TipKind kind) { return GridToolTip{m_snapshot->describe(cell.row, cell.column), kind}; };
    switch (kindOf(cell)) {
    case RosterCellKind::Member: return tip(TipKind::Cell);
    case RosterCellKind::DayHeader: return tip(TipKind::Header);
    case RosterCellKind::Staffing:
        // The day card takes the place of the tooltip.
        if (m_staffingCard && m_snapshot->staffingHasPeople(cell.column))
            return {QString(), TipKind::Header};
        return tip(TipKind::Header);
    case RosterCellKind::EmployeeName:
    case RosterCellKind::Difference:
    case RosterCellKind::PoolName: return tip(TipKind::Label);
    case RosterCellKind::PoolDuty: return tip(TipKind::Control);
    default: return {QString(), TipKind::Cell};
    }
}

QList<GridElement> RosterGridView::cellElements(const GridCell &cell, const QRect &rect) const
{
    QList<GridElement> out;
    if (!isInside(cell))
        return out;
    const QList<CellElement> elements = m_snapshot->elementsIn(cell.row, cell.column);
    if (elements.isEmpty())
        return out;
    // Snapshot elements are in content coordinates; the cell may be scrolled or pinned.
    const QPointF shift = rect.topLeft() - m_snapshot->cellRect(cell.row, cell.column).topLeft();
    // If the snapshot has the cell at (400, 300) and it is now shown at (400, 120), the shift is
    // (0, -180) and an element at y 310 lands at y 130. toAlignedRect then rounds outwards to
    // whole pixels.
    out.reserve(elements.size());
    for (const CellElement &element : elements)
        out.append(GridElement{element.key, element.rect.translated(shift).toAlignedRect(), isGapButtonKey(element.key)});
    return out;
}

QString RosterGridView::cellAccessibleName(const GridCell &cell) const
{
    const GridTarget focused = focusedItem();
    // While the virtual focus is on the gap button, the cell is announced as the button's action;
    // without a gap it falls back to the cell's ordinary name.
    if (focused.cell == cell && isGapButtonKey(focused.element)) {
        if (const std::optional<StaffingStatusDto> gap = m_snapshot->firstGap(cell.column))
            return describeGapAction(m_snapshot->dayOf(cell.column)->day.date, *gap);
    }
    return m_snapshot->accessibleName(cell.row, cell.column);
}

bool RosterGridView::isCellSelected(const GridCell &cell) const
{
    switch (kindOf(cell)) {
    case RosterCellKind::Member: return cell == selectedCell();
    case RosterCellKind::DayHeader: return m_focusDay && dayHeaderOf(m_focusDay) == cell;
    default: return false;
    }
}

void RosterGridView::rebuildFocusItems()
{
    // Sets the order of the keyboard focus items: tappable pool cells first, row by row from left
    // to right, then the gap buttons. Gaps are collected apart, so they come last wherever the
    // staffing rows lie.
    m_focusItems.clear();
    const RosterSnapshot &s = *m_snapshot;
    QList<GridTarget> gaps;
    for (int row = 0; row < s.rowCount(); ++row) {
        for (int column = 0; column < s.columnCount(); ++column) {
            const CellVisual &v = s.visual(row, column);
            if ((v.kind == RosterCellKind::PoolDuty || v.kind == RosterCellKind::PoolAdd) && v.tappable)
                m_focusItems.append(GridTarget{{row, column}, {}});
            if (v.kind != RosterCellKind::Staffing)
                continue;
            for (const CellElement &element : s.elementsIn(row, column)) {
                if (isGapButtonKey(element.key))
                    gaps.append(GridTarget{{row, column}, element.key});
            }
        }
    }
    m_focusItems += gaps;
}

// --- Painting

bool RosterGridView::isAlternate(const GridCell &cell) const
{
    // Picks the second look of a cell: the header of the focus day, or a pool cell that is hovered
    // or has the virtual focus. A change of any of these needs a repaint of the cell, as
    // setFocusDay and hoverChanged do.
    switch (kindOf(cell)) {
    case RosterCellKind::DayHeader: return m_focusDay && m_snapshot->dayOf(cell.column)->day.date == *m_focusDay;
    case RosterCellKind::PoolDuty:
    case RosterCellKind::PoolAdd: return hoveredTarget().cell == cell || focusedItem().cell == cell;
    default: return false;
    }
}

void RosterGridView::fitCache()
{
    // Room for two viewports of different cells: a repaint never draws a
    // picture twice, and a scroll finds the cells it left. Marks and
    // backgrounds are small beside them.
    constexpr qint64 kMarks = 4 << 20;
    // Before the first paint no ratio is recorded, so the widget's own stands in.
    const qreal ratio = m_cacheRatio > 0 ? m_cacheRatio : devicePixelRatioF();
    const QSize port = viewport()->size();
    // Four bytes per device pixel: a 1000 × 600 viewport at ratio 2 takes 2000 × 1200 × 4 =
    // 9,600,000 bytes, so the byte limit becomes 19,200,000 plus 4,194,304 for the marks. Widening
    // to qint64 before multiplying keeps large viewports from overflowing int.
    const qint64 viewportBytes = qint64(std::ceil(port.width() * ratio)) * qint64(std::ceil(port.height() * ratio)) * 4;
    m_cache.setLimits(8192, 2 * viewportBytes + kMarks);
}

void RosterGridView::paintCell(QPainter &painter, const GridCell &cell, const QRect &rect)
{
    // The window moved to a screen of another ratio: the old pictures are of no use.
    if (const qreal ratio = painter.device()->devicePixelRatioF(); ratio != m_cacheRatio) {
        m_cache.clear();
        // Has to be stored before fitCache(), which computes the byte limit from it.
        m_cacheRatio = ratio;
        fitCache();
    }
    m_snapshot->paintCell(painter, cell.row, cell.column, rect, m_cache, isAlternate(cell), cell == selectedCell());
    // Drawn over the finished cell, because the snapshot knows nothing of the focus.
    if (focusedItem().cell == cell && isGapButtonKey(focusedItem().element))
        paintFocusedGapButton(painter, cell, rect);
}

void RosterGridView::paintFocusedGapButton(QPainter &painter, const GridCell &cell, const QRect &rect)
{
    const RosterSnapshot &s = *m_snapshot;
    const CellVisual &v = s.visual(cell.row, cell.column);
    for (quint32 i = v.firstMark; i < v.firstMark + v.markCount; ++i) {
        const PlacedMark &placed = s.placedMarks()[i];
        // A copy, since the snapshot's spec must stay unfocused for later paints. The cache key is
        // taken after the flag is set, from the changed copy.
        CellMark spec = s.markSpecs()[placed.spec];
        if (spec.kind != CellMarkKind::GapButton)
            continue;
        std::get<GapButton>(spec.data).focused = true;
        // Mark rectangles are relative to their cell, so adding the cell's current top left is
        // enough, scrolled or pinned.
        m_cache.draw(painter, placed.rect.topLeft() + rect.topLeft(), spec.cacheKey(),
                     [&spec](QPainter &p, const QRectF &box) { spec.paint(p, box); });
    }
}

QList<QRect> RosterGridView::headingLabelRects() const
{
    QList<QRect> rects;
    // Label positions are in content coordinates: with the bar at 50, a label at y 200 is drawn at
    // y 150. The horizontal bar is left out on purpose.
    const int top = -verticalScrollBar()->value();
    for (const PlacedText &label : m_snapshot->headingLabels())
        rects.append(QRectF(label.position + QPointF(0, top), label.text.size()).toAlignedRect());
    return rects;
}

void RosterGridView::paintBandOverlay(QPainter &painter, const QRect &dirty)
{
    // The labels move with the rows vertically, never sideways.
    const QList<QRect> rects = headingLabelRects();
    const QPointF origin(0, -verticalScrollBar()->value());
    // headingLabelRects() returns one rectangle per label in the same order, so index i fits both
    // lists; filtering there would pair rectangles with the wrong texts.
    for (qsizetype i = 0; i < rects.size(); ++i) {
        if (rects.at(i).intersects(dirty))
            m_snapshot->paintText(painter, m_snapshot->headingLabels()[size_t(i)], origin);
    }
}

void RosterGridView::paintOverlay(QPainter &painter, const QRect &dirty)
{
    if (m_cornerRadius <= 0)
        return;
    const int r = m_cornerRadius;
    const QRect port = viewport()->rect();
    const std::array<std::pair<QRect, QPointF>, 4> corners{{
        {QRect(0, 0, r, r), QPointF(r, r)},
        {QRect(port.width() - r, 0, r, r), QPointF(port.width() - r, r)},
        {QRect(0, port.height() - r, r, r), QPointF(r, port.height() - r)},
        {QRect(port.width() - r, port.height() - r, r, r), QPointF(port.width() - r, port.height() - r)},
    }};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Each square has its circle's centre at its inner corner. With radius 10 in a viewport 300
    // wide, the top right square starts at x 290 and its centre is (290, 10).
    for (const auto &[square, centre] : corners) {
        if (!square.intersects(dirty))
            continue;
        // The card's 1 px border runs between the inner and the outer radius.
        QPainterPath box;
        box.addRect(square);
        QPainterPath inner;
        inner.addEllipse(centre, r, r);
        QPainterPath outer;
        outer.addEllipse(centre, r + 1, r + 1);
        // The order matters: first everything beyond radius r gets the border colour, then
        // everything beyond r + 1 is covered with the outside colour. With r = 10, a point 10.5
        // from the centre stays border and one at 12 becomes outside.
        painter.fillPath(box.subtracted(inner), m_cornerBorder);
        painter.fillPath(box.subtracted(outer), m_cornerOutside);
    }
    painter.restore();
}

QRegion RosterGridView::overlayRegion() const
{
    // Has to cover what paintBandOverlay and paintOverlay draw; the corner squares here repeat
    // those of paintOverlay and must change together with them.
    QRegion region;
    const QRect leading = regionRect(GridRegion::Leading);
    // Takes its vertical span from the leading region but runs across the whole viewport, so a
    // label that reaches past that region still counts.
    const QRect band(0, leading.top(), viewport()->width(), leading.height());
    for (const QRect &rect : headingLabelRects())
        region += rect & band;
    if (m_cornerRadius > 0) {
        const int r = m_cornerRadius;
        const QRect port = viewport()->rect();
        region += QRect(0, 0, r, r);
        region += QRect(port.width() - r, 0, r, r);
        region += QRect(0, port.height() - r, r, r);
        region += QRect(port.width() - r, port.height() - r, r, r);
    }
    return region;
}

// --- Input

QRect RosterGridView::toWindow(const QRect &rect) const
{
    return QRect(viewport()->mapTo(window(), rect.topLeft()), rect.size());
}

void RosterGridView::activate(const GridTarget &target)
{
    if (!target.isValid())
        return;
    const GridCell &cell = target.cell;
    const RosterDay *day = m_snapshot->dayOf(cell.column);
    // This branch returns in every case, so a press on a gap button does not also send dayTapped
    // for the staffing cell around it.
    if (!target.element.isEmpty()) {
        const std::optional<StaffingStatusDto> gap = m_snapshot->firstGap(cell.column);
        if (!gap || !isGapButtonKey(target.element))
            return;
        QRect anchor;
        // The elements are computed afresh from the cell's present rectangle, so the menu's anchor
        // matches the current scroll position.
        for (const GridElement &element : cellElements(cell, cellRect(cell))) {
            if (element.key == target.element)
                anchor = element.rect;
        }
        emit gapActivated(day->day.date, *gap, toWindow(anchor));
        return;
    }
    if (!cellTakesTaps(cell))
        return;
    const RosterRow *row = m_snapshot->layoutRowOf(cell.row);
    // Row and day are dereferenced only in the cases whose kind has them: name and difference
    // cells use the employee alone, the add row uses the date and passes no pool person.
    switch (kindOf(cell)) {
    case RosterCellKind::Member: emit cellTapped(CellRef(row->employee->userId, day->day.date)); break;
    case RosterCellKind::EmployeeName:
    case RosterCellKind::Difference: emit rowTapped(row->employee->userId); break;
    case RosterCellKind::DayHeader:
    case RosterCellKind::Staffing: emit dayTapped(day->day.date); break;
    case RosterCellKind::PoolDuty: emit poolTapped(row->pool->poolPersonId, day->day.date); break;
    case RosterCellKind::PoolAdd: emit poolTapped(std::nullopt, day->day.date); break;
    default: break;
    }
}

void RosterGridView::hoverChanged(const GridTarget &previous, const GridTarget &current)
{
    // Only the pool day cells look different under the pointer.
    for (const GridCell &cell : {previous.cell, current.cell}) {
        if (cell.isValid()) {
            const RosterCellKind kind = kindOf(cell);
            if (kind == RosterCellKind::PoolDuty || kind == RosterCellKind::PoolAdd)
                updateCell(cell);
        }
    }
    // Moving between elements of the same staffing cell keeps the request alive; any other cell,
    // or none, ends it.
    if (current.cell != m_staffingCell)
        endStaffingHover();
}

void RosterGridView::changeEvent(QEvent *event)
{
    PinnedGridView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        // The cached pictures were drawn with the old palette's colours, so a repaint alone would
        // bring them back.
        m_cache.clear();
        viewport()->update();
    }
}

void RosterGridView::resizeEvent(QResizeEvent *event)
{
    PinnedGridView::resizeEvent(event);
    // The cache's byte limit is derived from the viewport's size, so it follows each resize.
    fitCache();
}

void RosterGridView::mouseMoveEvent(QMouseEvent *event)
{
    // The base class runs first so that hoveredTarget() reflects this move.
    PinnedGridView::mouseMoveEvent(event);
    const GridCell cell = hoveredTarget().cell;
    // Further moves inside the pending cell stop here and do not restart the timer, so the delay
    // counts from entering the cell. Moves with a button held start nothing.
    if (!m_staffingCard || event->buttons() != Qt::NoButton || !cell.isValid() || cell == m_staffingCell)
        return;
    if (kindOf(cell) == RosterCellKind::Staffing && m_snapshot->staffingHasPeople(cell.column)) {
        m_staffingCell = cell;
        m_staffingTimer.start(HoverTip::delay(TipKind::Header));
    }
}

void RosterGridView::mousePressEvent(QMouseEvent *event)
{
    // A press drops a pending request as well, so the card does not open over what the press
    // triggers.
    endStaffingHover();
    PinnedGridView::mousePressEvent(event);
}

void RosterGridView::scrollContentsBy(int dx, int dy)
{
    // The rectangle sent with the request is in window coordinates and no longer fits once the
    // cells move.
    endStaffingHover();
    PinnedGridView::scrollContentsBy(dx, dy);
}

bool RosterGridView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
        endStaffingHover();
    return PinnedGridView::viewportEvent(event);
}

void RosterGridView::endStaffingHover()
{
    // Stops a pending request silently and ends a shown one with a signal. Repeated calls are
    // harmless: the flag is reset before emitting, so each request gets at most one end signal,
    // even if a slot calls back in here.
    m_staffingTimer.stop();
    m_staffingCell = {};
    if (std::exchange(m_staffingShown, false))
        emit staffingHoverEnded();
}
