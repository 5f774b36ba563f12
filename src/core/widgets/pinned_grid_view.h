#pragma once

// A table painted from data without a widget per cell, for large grids:
// pinned header rows at the top, pinned leading columns, pinned footer rows
// at the bottom, and a body that scrolls beneath them.
//
//   class MyGrid final : public PinnedGridView {
//       void paintCell(QPainter &p, const GridCell &cell, const QRect &rect) override;
//       QString cellKey(const GridCell &cell) const override;  // "cell-7-2026-03-05"
//       bool cellTakesTaps(const GridCell &cell) const override;
//   };
//   grid->setGrid(GridAxis(rowExtents), 1, 1, GridAxis(columnExtents), 1);
//   connect(grid, &PinnedGridView::targetActivated, …);
//
// Six regions: the header corner, header strip, leading column, body, footer
// corner and footer strip. The view owns geometry, painting by region (one
// clip each, only the cells in the dirty rectangle), scrolling that moves
// pixels and repaints only the exposed strips, hit testing (a pinned band
// wins over the body cell beneath it), hover, taps, tooltips, virtual focus
// items and the keyboard. Subclasses describe cells through the hooks below;
// coordinates are the viewport's.

#include "core/widgets/grid_axis.h"

#include <QAbstractScrollArea>
#include <QHashFunctions>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class HoverTip;
class PinnedGridAccessibleCells;
class QKeyEvent;
class QPainter;
class QRegion;
class QScrollBar;
enum class TipKind;

struct GridCell {
    int row = -1;
    int column = -1;

    [[nodiscard]] bool isValid() const { return row >= 0 && column >= 0; }
    friend bool operator==(const GridCell &, const GridCell &) = default;
};

[[nodiscard]] inline size_t qHash(const GridCell &cell, size_t seed = 0) noexcept
{
    return qHashMulti(seed, cell.row, cell.column);
}

// What the pointer or the keyboard reaches: a cell, or a target inside it.
struct GridTarget {
    GridCell cell;
    QString element;  // the inner target's key; empty for the cell itself

    [[nodiscard]] bool isValid() const { return cell.isValid(); }
    friend bool operator==(const GridTarget &, const GridTarget &) = default;
};

// A mark or target inside a cell, in viewport coordinates.
struct GridElement {
    QString key;
    QRect rect;
    bool tappable = false;  // a target of its own: hover, taps, virtual focus

    friend bool operator==(const GridElement &, const GridElement &) = default;
};

struct GridToolTip {
    QString text;  // plain text; empty for none
    TipKind kind;
};

enum class GridRegion { HeaderCorner, Header, Leading, Body, FooterCorner, Footer };

class PinnedGridView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // Override asks whether the grid takes the key (ShortcutOverride is then
    // accepted, so window shortcuts cannot steal it); Press acts on it.
    enum class KeyStage { Override, Press };
    // Returns whether the key is taken; an untaken key propagates.
    using KeyHandler = std::function<bool(const QKeyEvent &event, KeyStage stage)>;

    explicit PinnedGridView(QWidget *parent = nullptr);
    ~PinnedGridView() override;

    // The first headerRows rows and the last footerRows rows are pinned, and
    // so are the first leadingColumns columns. Counts are clamped to the
    // axes. New content: scroll offsets stay (clamped), see contentChanged().
    void setGrid(GridAxis rows, int headerRows, int footerRows, GridAxis columns, int leadingColumns);
    // What the cells show changed with the same geometry: repaints
    // everything, hides the tip, drops the accessible children, forgets a
    // virtual focus item that is gone and hover over a cell that changed.
    void contentChanged();
    // While the content overflows its space a footer band (of more than 0 px)
    // grows by 1 px at its top, room for the separating line it paints.
    void setOverflowing(bool overflowing);
    [[nodiscard]] bool isOverflowing() const { return m_overflowing; }
    // The sideways bar beneath the rows instead of over the last one: while
    // the columns are wider than the view, the view gives up its height.
    void setHorizontalBarBeneath(bool beneath);

    [[nodiscard]] const GridAxis &rowAxis() const { return m_rows; }
    [[nodiscard]] const GridAxis &columnAxis() const { return m_columns; }
    [[nodiscard]] int headerRowCount() const { return m_headerRows; }
    [[nodiscard]] int footerRowCount() const { return m_footerRows; }
    [[nodiscard]] int leadingColumnCount() const { return m_leadingColumns; }
    // The pinned bands' extents as painted; the footer's with its 1 px.
    [[nodiscard]] int headerBand() const;
    [[nodiscard]] int footerBand() const;
    [[nodiscard]] int leadingBand() const;
    // The content's height as painted, the footer's 1 px included.
    [[nodiscard]] int contentHeight() const;

    [[nodiscard]] GridRegion regionOf(const GridCell &cell) const;
    // Where the region lies now, cut to the content.
    [[nodiscard]] QRect regionRect(GridRegion region) const;
    // Where the cell is painted now (a body cell may lie under a band or
    // outside the viewport); null for a cell outside the grid.
    [[nodiscard]] QRect cellRect(const GridCell &cell) const;
    // cellRect cut to the cell's region: what can be seen and hit.
    [[nodiscard]] QRect visibleCellRect(const GridCell &cell) const;
    // The pinned cells first: a point in a band hits the band's cell, never
    // the body cell scrolled beneath it. Invalid outside the content.
    [[nodiscard]] GridCell cellAt(const QPoint &pos) const;
    // A tappable element of the cell at pos, else the cell itself.
    [[nodiscard]] GridTarget targetAt(const QPoint &pos) const;
    [[nodiscard]] bool isTappable(const GridTarget &target) const;

    // Paints the regions that meet dirty: body, leading column, the band
    // overlay, header strip and corner, footer strip and corner, then the
    // overlay. The paint event, benchmarks and picture tools call it.
    void paintRegions(QPainter &painter, const QRect &dirty);

    void updateCell(const GridCell &cell);

    // The selected cell is repainted with the one before, and announced.
    void setSelectedCell(const GridCell &cell);
    [[nodiscard]] GridCell selectedCell() const { return m_selected; }

    [[nodiscard]] GridTarget hoveredTarget() const { return m_hovered; }
    [[nodiscard]] GridTarget pressedTarget() const { return m_pressed; }
    // The virtual focus item: one of focusItems() while Tab walks them.
    [[nodiscard]] GridTarget focusedItem() const { return m_focusedItem; }
    // Scrolls the item into view; an invalid target gives the focus back to the grid.
    void setFocusedItem(const GridTarget &item);

    // Jumps without animation the least distance that shows the cell (of one
    // longer than the view, its end): scrollSpanIntoView on each axis.
    void scrollCellIntoView(const GridCell &cell);

    void setKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }

    [[nodiscard]] HoverTip *hoverTip() const { return m_tip; }
    // The thin bars over the content, in step with the area's hidden bars.
    [[nodiscard]] QScrollBar *overlayScrollBar(Qt::Orientation orientation) const;

    // Keys, for tests and tools.
    [[nodiscard]] QRect rectForKey(const QString &key) const;
    // The key of the element target or cell at pos; empty for none.
    [[nodiscard]] QString keyAt(const QPoint &pos) const;
    // The cell's inner marks, as painting places them now.
    [[nodiscard]] QList<GridElement> elementsIn(const QString &cellKey) const;
    void scrollKeyIntoView(const QString &key);
    // Every rectangle passed to paintRegions, for tests of what repaints.
    void setPaintRecorder(std::function<void(const QRect &)> recorder) { m_paintRecorder = std::move(recorder); }

    // Hooks.
    // The key that tests and tools find the cell by; empty for none.
    [[nodiscard]] virtual QString cellKey(const GridCell &cell) const;
    // The default looks through every cell's key.
    [[nodiscard]] virtual GridCell cellForKey(const QString &key) const;
    [[nodiscard]] virtual bool cellTakesTaps(const GridCell &cell) const;
    // The target's tooltip; text is built only when asked for.
    [[nodiscard]] virtual GridToolTip toolTipFor(const GridTarget &target) const;
    // The cell's marks and targets for a cell painted at rect.
    [[nodiscard]] virtual QList<GridElement> cellElements(const GridCell &cell, const QRect &rect) const;
    // Plain text for assistive technology; the default is the cell's tooltip.
    [[nodiscard]] virtual QString cellAccessibleName(const GridCell &cell) const;
    [[nodiscard]] virtual bool isCellSelected(const GridCell &cell) const { return cell == m_selected; }
    // What Tab walks through inside the grid, in order.
    [[nodiscard]] virtual QList<GridTarget> focusItems() const;

signals:
    // A tap, or Enter, Return or Space on the virtual focus item.
    void targetActivated(const GridTarget &target);

protected:
    virtual void paintCell(QPainter &painter, const GridCell &cell, const QRect &rect) = 0;
    // After body and leading column, clipped to the band between the pinned rows.
    virtual void paintBandOverlay(QPainter &painter, const QRect &dirty);
    // Last, clipped to dirty alone.
    virtual void paintOverlay(QPainter &painter, const QRect &dirty);
    // Where the overlays lie now. After every scroll it is repainted, and so is
    // where the scroll moved their old pixels: overlays keep their place on at
    // least one axis.
    [[nodiscard]] virtual QRegion overlayRegion() const;
    // The default emits targetActivated.
    virtual void activate(const GridTarget &target);
    // The default repaints both cells.
    virtual void hoverChanged(const GridTarget &previous, const GridTarget &current);

    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    friend class PinnedGridAccessible;
    friend class PinnedGridCellAccessible;
    friend class PinnedGridAccessibleCells;

    [[nodiscard]] int firstFooterRow() const { return m_rows.count() - m_footerRows; }
    // A footer of height 0 is absent: no extra pixel either.
    [[nodiscard]] int footerExtra() const
    {
        return m_overflowing && m_rows.total() > m_rows.offset(firstFooterRow()) ? 1 : 0;
    }
    [[nodiscard]] int footerTop() const;
    [[nodiscard]] int bodyBottom() const;
    [[nodiscard]] GridAxis::Range rowsIn(GridRegion region, int top, int bottom) const;
    [[nodiscard]] GridAxis::Range columnsIn(GridRegion region, int left, int right) const;
    void paintRegion(QPainter &painter, GridRegion region, const QRect &dirty);
    void updateScrollBars();
    void placeOverlayBars();
    void setHovered(const GridTarget &target, const QPoint &pos);
    void refreshHover();
    void pressAt(const QPoint &pos);
    [[nodiscard]] bool isActivationKey(const QKeyEvent &event) const;
    [[nodiscard]] QList<GridCell> accessibleCells() const;

    GridAxis m_rows;
    GridAxis m_columns;
    int m_headerRows = 0;
    int m_footerRows = 0;
    int m_leadingColumns = 0;
    bool m_overflowing = false;
    bool m_barBeneath = false;

    GridCell m_selected;
    GridTarget m_hovered;
    GridTarget m_pressed;
    QPoint m_pressPos;
    QPoint m_mousePos;
    bool m_mouseInside = false;
    GridTarget m_focusedItem;

    KeyHandler m_keyHandler;
    std::function<void(const QRect &)> m_paintRecorder;
    HoverTip *m_tip = nullptr;
    QScrollBar *m_vBar = nullptr;
    QScrollBar *m_hBar = nullptr;
    std::unique_ptr<PinnedGridAccessibleCells> m_accessible;
};
