/*
 * Wraps layout items into lines, much like words in a paragraph. One routine, arrange, both
 * measures and places: heightForWidth runs it without touching the items, setGeometry runs it to
 * position them, so the promised height matches the result. Empty items, such as hidden widgets,
 * take neither room nor spacing. The layout owns its items until takeAt hands one out.
 */
#include "core/widgets/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace {

int flowItemHeight(QLayoutItem *item, int width)
{
    if (item->hasHeightForWidth())
        return std::max(item->heightForWidth(width), item->minimumSize().height());
    return item->sizeHint().height();
}

int flowItemWidth(QLayoutItem *item, int lineWidth)
{
    // The upper bound is raised to the minimum because std::clamp needs its bounds in order. Hint
    // 300, minimum 50, maximum 200 on a line of 120: wanted is 200, the result 120. With a minimum
    // of 150 it is 150 and sticks out of the line.
    const int wanted = std::clamp(item->sizeHint().width(), item->minimumSize().width(),
                                  std::max(item->minimumSize().width(), item->maximumSize().width()));
    return std::max(item->minimumSize().width(), std::min(wanted, lineWidth));
}

} // namespace

FlowLayout::FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent)
    : QLayout(parent), m_horizontal(horizontalSpacing), m_vertical(verticalSpacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt gives up ownership, so each item is deleted here.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
    invalidate();
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem *item = m_items.takeAt(index);
    invalidate();
    return item;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (QLayoutItem *item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    int shown = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint().expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
        // Spacing is added from the second shown item on.
        width += hint.width() + (shown++ ? m_horizontal : 0);
        height = std::max(height, flowItemHeight(item, hint.width()));
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int lineWidth = std::max(0, area.width());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    bool lineEmpty = true;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const int width = flowItemWidth(item, lineWidth);
        // Line width 100, spacing 8, three items 40 wide: they would start at 0, 48 and 96, and 96
        // + 40 passes 100, so the third wraps. An item too wide even for an empty line stays
        // there, which avoids a blank line above it.
        if (!lineEmpty && x + width > area.x() + lineWidth) {
            x = area.x();
            y += lineHeight + m_vertical;
            lineHeight = 0;
        }
        const int height = flowItemHeight(item, width);
        if (apply)
            item->setGeometry(QRect(x, y, width, height));
        x += width + m_horizontal;
        lineHeight = std::max(lineHeight, height);
        lineEmpty = false;
    }
    const QMargins m = contentsMargins();
    // y began below the top margin, so that margin is already counted. With no margins and items
    // 20 high, the two lines above give 28 + 20 = 48.
    return lineEmpty ? m.top() + m.bottom() : y + lineHeight - rect.y() + m.bottom();
}
