#include "core/widgets/content_slot.h"

#include "core/widgets/layout_aids.h"

#include <QLayout>
#include <QWidget>

namespace {

void retireLayoutItems(QLayout *layout, int first = 0)
{
    while (QLayoutItem *item = layout->takeAt(first)) {
        if (QWidget *widget = item->widget())
            retireContent(widget);
        else if (QLayout *inner = item->layout())
            // Its widgets belong to the layout's widget, not to the layout: deleting
            // the nested layout alone would leave them behind, shown where they were.
            retireLayoutItems(inner);
        // A nested layout is its own item.
        delete item;
    }
}

} // namespace

void ContentSlot::clear() const
{
    if (m_layout)
        retireLayoutItems(m_layout);
}

void ContentSlot::clearFrom(int first) const
{
    if (m_layout && first >= 0)
        retireLayoutItems(m_layout, first);
}

void ContentSlot::releaseItems() const
{
    if (!m_layout)
        return;
    while (QLayoutItem *item = m_layout->takeAt(0))
        delete item;
}

void ContentSlot::show(QWidget *content) const
{
    if (!m_layout)
        return;
    if (content)
        m_layout->removeWidget(content);
    retireLayoutItems(m_layout);
    if (content)
        m_layout->addWidget(content);
}
