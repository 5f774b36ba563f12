#pragma once

// The roster grid: the pinned grid engine painting a RosterSnapshot. It
// keeps only what changes per key or pointer (selection, focus day, hover,
// the virtual focus item) and hands every tap to its signals; the plan view
// decides what they do.
//
//   auto *grid = new RosterGridView(parent);
//   grid->setSnapshot(RosterSnapshotBuilder::build(inputs));
//   connect(grid, &RosterGridView::cellTapped, view, &PlanView::onCellTap);
//   grid->setSelectedCellRef(CellRef(7, QDate(2026, 3, 5)));   // repaints the old and the new cell
//
// Cells are found by their keys ("cell-7-2026-03-05", "staffing-5", …)
// through rectForKey, keyAt and elementsIn; the widget is "roster-grid".

#include "core/widgets/chip_cache.h"
#include "core/widgets/pinned_grid_view.h"
#include "features/roster/plan_keys.h"
#include "features/roster/roster_snapshot.h"

#include <QColor>
#include <QDate>
#include <QTimer>

#include <optional>

struct StaffingStatusDto;

class RosterGridView final : public PinnedGridView {
    Q_OBJECT

public:
    explicit RosterGridView(QWidget *parent = nullptr);
    ~RosterGridView() override;

    // New content with the same widget: scroll offsets stay (clamped), and
    // so do the selected cell and the focus day where the new plan has them.
    void setSnapshot(RosterSnapshotPtr snapshot);
    [[nodiscard]] const RosterSnapshotPtr &snapshot() const { return m_snapshot; }

    // The selected member cell; repaints only the cell before and the new one.
    void setSelectedCellRef(std::optional<CellRef> cell);
    [[nodiscard]] std::optional<CellRef> selectedCellRef() const { return m_selectedRef; }
    // The day the plan view focused: its header shows as selected.
    void setFocusDay(std::optional<QDate> day);
    [[nodiscard]] std::optional<QDate> focusDay() const { return m_focusDay; }

    // While the staffing day card is there, a staffing cell with people asks
    // for it (staffingHoverRequested) instead of showing its plain tooltip.
    void setStaffingCardEnabled(bool enabled);
    [[nodiscard]] bool staffingCardEnabled() const { return m_staffingCard; }

    // The rounded inner corners of the card around the grid, painted last
    // over the content: inside radius, border colour and what lies outside.
    void setCornerWedges(int radius, const QColor &border, const QColor &outside);

    // The cell of a member and day; invalid when the snapshot has none.
    [[nodiscard]] GridCell cellOf(const CellRef &ref) const;

    [[nodiscard]] ChipPixmapCache &chipCache() { return m_cache; }

    // Hooks of the engine.
    [[nodiscard]] QString cellKey(const GridCell &cell) const override;
    [[nodiscard]] GridCell cellForKey(const QString &key) const override;
    [[nodiscard]] bool cellTakesTaps(const GridCell &cell) const override;
    [[nodiscard]] GridToolTip toolTipFor(const GridTarget &target) const override;
    [[nodiscard]] QList<GridElement> cellElements(const GridCell &cell, const QRect &rect) const override;
    [[nodiscard]] QString cellAccessibleName(const GridCell &cell) const override;
    [[nodiscard]] bool isCellSelected(const GridCell &cell) const override;
    [[nodiscard]] QList<GridTarget> focusItems() const override { return m_focusItems; }

signals:
    void cellTapped(const CellRef &cell);
    // A name or difference cell.
    void rowTapped(qint64 userId);
    // A day header or a staffing cell.
    void dayTapped(const QDate &date);
    // A pool day cell: the pool person, none from the add row.
    void poolTapped(std::optional<qint64> poolPersonId, const QDate &date);
    // The gap button of a staffing cell with the day's first gap; the
    // button's rectangle in window coordinates, as the gap menu places itself.
    void gapActivated(const QDate &date, const StaffingStatusDto &status, const QRect &windowRect);
    // The pointer rested on a staffing cell with people (the card's delay);
    // the cell's rectangle in window coordinates.
    void staffingHoverRequested(const QDate &date, const QRect &windowRect);
    // The pointer left that cell, pressed, or the grid scrolled or changed.
    void staffingHoverEnded();

protected:
    void paintCell(QPainter &painter, const GridCell &cell, const QRect &rect) override;
    void paintBandOverlay(QPainter &painter, const QRect &dirty) override;
    void paintOverlay(QPainter &painter, const QRect &dirty) override;
    [[nodiscard]] QRegion overlayRegion() const override;
    void activate(const GridTarget &target) override;
    void hoverChanged(const GridTarget &previous, const GridTarget &current) override;

    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;

private:
    [[nodiscard]] bool isInside(const GridCell &cell) const;
    [[nodiscard]] RosterCellKind kindOf(const GridCell &cell) const;
    [[nodiscard]] bool isAlternate(const GridCell &cell) const;
    [[nodiscard]] GridCell dayHeaderOf(const std::optional<QDate> &day) const;
    [[nodiscard]] QRect toWindow(const QRect &rect) const;
    [[nodiscard]] QList<QRect> headingLabelRects() const;
    void paintFocusedGapButton(QPainter &painter, const GridCell &cell, const QRect &rect);
    void fitCache();
    void rebuildFocusItems();
    void endStaffingHover();

    RosterSnapshotPtr m_snapshot;
    ChipPixmapCache m_cache;
    qreal m_cacheRatio = 0;  // the device pixel ratio the cache's pictures are drawn at
    std::optional<CellRef> m_selectedRef;
    std::optional<QDate> m_focusDay;
    QList<GridTarget> m_focusItems;

    bool m_staffingCard = false;
    QTimer m_staffingTimer;
    GridCell m_staffingCell;  // pending or shown
    bool m_staffingShown = false;

    int m_cornerRadius = 0;
    QColor m_cornerBorder;
    QColor m_cornerOutside;
};
