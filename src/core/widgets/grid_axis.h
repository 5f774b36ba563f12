#pragma once

// Whole-pixel extents along one axis of a painted table, and the one rule
// that scrolls a span of such an axis into view. Light on purpose: value
// code (snapshots, layouts) uses it without the scroll area.
//
//   const GridAxis rows(QList<int>{45, 37, 37, 23});
//   rows.indexAt(50);                     // 1
//   scrollSpanIntoView(*bar, rows.offset(2) - rows.offset(1), rows.extent(2), headerBand + footerBand);

#include <QList>

#include <vector>

class QScrollBar;

class GridAxis {
public:
    // Indexes [begin, end).
    struct Range {
        int begin = 0;
        int end = 0;
        [[nodiscard]] bool isEmpty() const { return end <= begin; }
        friend bool operator==(const Range &, const Range &) = default;
    };

    GridAxis() = default;
    // Negative extents count as 0.
    explicit GridAxis(const QList<int> &extents);

    [[nodiscard]] int count() const { return static_cast<int>(m_offsets.size()) - 1; }
    [[nodiscard]] int extent(int index) const { return m_offsets[index + 1] - m_offsets[index]; }
    // Start of index; offset(count()) is the total.
    [[nodiscard]] int offset(int index) const { return m_offsets[index]; }
    [[nodiscard]] int total() const { return m_offsets.back(); }
    // The index whose span holds position; -1 before 0 or from the total on.
    // Spans of extent 0 hold nothing.
    [[nodiscard]] int indexAt(int position) const;
    // The indexes whose spans meet [start, end).
    [[nodiscard]] Range rangeIn(int start, int end) const;

    friend bool operator==(const GridAxis &, const GridAxis &) = default;

private:
    std::vector<int> m_offsets{0};
};

// Jumps the bar, without animation, the least distance that shows
// [start, start + length); a span longer than the visible length ends up
// with its end visible. The visible length is the bar's pageStep (the
// viewport's extent) less fixedExtent, the pinned bands, and at least 0.
// A bar without a page does nothing.
void scrollSpanIntoView(QScrollBar &bar, int start, int length, int fixedExtent);
