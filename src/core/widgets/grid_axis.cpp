/*
 * Turns a list of extents into running offsets and answers position queries on them by binary
 * search, which relies on the offsets starting at 0 and never falling. A separate function moves a
 * scroll bar just far enough to show a span.
 */
#include "core/widgets/grid_axis.h"

#include <QScrollBar>

#include <algorithm>

GridAxis::GridAxis(const QList<int> &extents)
{
    m_offsets.reserve(extents.size() + 1);
    for (const int extent : extents)
        m_offsets.push_back(m_offsets.back() + std::max(0, extent));
}

int GridAxis::indexAt(int position) const
{
    if (position < 0 || position >= total())
        return -1;
    // With offsets 0, 45, 82, 119, 142 and position 50, the first offset above 50 is 82 at index
    // 2, so the result is 1.
    return static_cast<int>(std::upper_bound(m_offsets.begin(), m_offsets.end(), position) - m_offsets.begin()) - 1;
}

GridAxis::Range GridAxis::rangeIn(int start, int end) const
{
    start = std::max(start, 0);
    end = std::min(end, total());
    if (start >= end)
        return {};
    // The first span that ends after start, and past the last that begins before end.
    const auto first = std::upper_bound(m_offsets.begin() + 1, m_offsets.end(), start);
    const auto last = std::lower_bound(m_offsets.begin(), m_offsets.end() - 1, end);
    // For [50, 100) on the offsets 0, 45, 82, 119, 142, first points at 82 and last at 119, giving
    // {1, 3}.
    return {static_cast<int>(first - m_offsets.begin()) - 1, static_cast<int>(last - m_offsets.begin())};
}

void scrollSpanIntoView(QScrollBar &bar, int start, int length, int fixedExtent)
{
    if (bar.pageStep() <= 0)
        return;
    const int visible = std::max(0, bar.pageStep() - fixedExtent);
    const int offset = bar.value();
    int target = 0;
    if (start < offset)
        target = start;
    else if (start + length > offset + visible)
        target = start + length - visible;
    else
        return;
    bar.setValue(std::clamp(target, bar.minimum(), bar.maximum()));
}
