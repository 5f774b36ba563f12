#pragma once

// Drives a PinnedGridView by the keys of its cells, as a user would: the
// cell is scrolled into view and clicked at the centre of what shows of it.
// Hovers are synthetic move events on the viewport.
//
//   QVERIFY(clickKey(grid, "cell-7-2026-03-05"));
//   QVERIFY(hoverKey(grid, "day-header-2026-03-05"));
//
// The tests that use these link core_widgets.

#include <QList>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>

#include <optional>

class PinnedGridView;

namespace testing_support {

// False (with a warning) when no cell has the key or none of it can be seen.
[[nodiscard]] bool clickKey(PinnedGridView *view, const QString &key);
// Clicks the inner target elementKey of the cell cellKey.
[[nodiscard]] bool clickElement(PinnedGridView *view, const QString &cellKey, const QString &elementKey);

// The pointer rests at pos of the viewport (without a button).
void hoverAt(PinnedGridView *view, const QPoint &pos);
// Scrolls the cell into view and hovers its centre.
[[nodiscard]] bool hoverKey(PinnedGridView *view, const QString &key);
// The pointer leaves the grid.
void leaveGrid(PinnedGridView *view);

// Tooltips after 40, 60, 80 and 100 ms instead of 400 to 700: the kinds
// keep their order.
void shortenHoverTipDelays();

// What a paint recorder saw, as one region, and how many pixels a region covers.
[[nodiscard]] QRegion uniteRects(const QList<QRect> &rects);
[[nodiscard]] qint64 regionArea(const QRegion &region);
// The thin scroll bars over the viewport, where they show.
[[nodiscard]] QRegion overlayBarsRegion(PinnedGridView *view);
// The first pixel (viewport coordinates) where the window shows something
// else than a fresh paintRegions of the whole viewport; the thin bars are
// left out. None when all agree.
[[nodiscard]] std::optional<QPoint> stalePixel(PinnedGridView *view);

} // namespace testing_support
