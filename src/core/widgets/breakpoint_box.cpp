#include "core/widgets/breakpoint_box.h"

#include "core/widgets/layout_aids.h"

#include <QEvent>
#include <QLayout>
#include <QVBoxLayout>
#include <QtNumeric>

BreakpointBox::BreakpointBox(qreal breakpoint, Builder builder, QWidget *parent)
    : QWidget(parent), m_breakpoint(breakpoint), m_builder(std::move(builder)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    if (parent) {
        m_watched = parent;
        parent->installEventFilter(this);
    }
    decide();
}

qreal BreakpointBox::availableWidth() const
{
    return availableWidthOf(this);
}

qreal availableWidthOf(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    if (!parent)
        return qInf();
    QRect inside = parent->contentsRect();
    if (const QLayout *layout = parent->layout())
        inside = inside.marginsRemoved(layout->contentsMargins());
    return inside.width();
}

void BreakpointBox::decide()
{
    const bool wide = reachesWidth(availableWidth(), m_breakpoint);
    if (m_wide == wide)
        return;
    m_wide = wide;
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->hide();
        m_content->deleteLater();
        m_content = nullptr;
    }
    if (m_builder)
        m_content = m_builder(wide);
    if (m_content)
        m_layout->addWidget(m_content);
    Q_EMIT layoutChanged(wide);
}

void BreakpointBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    decide();
}

bool BreakpointBox::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange) {
        if (m_watched)
            m_watched->removeEventFilter(this);
        m_watched = parentWidget();
        if (m_watched)
            m_watched->installEventFilter(this);
        decide();
    }
    return QWidget::event(event);
}

bool BreakpointBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watched && event->type() == QEvent::Resize)
        decide();
    return QWidget::eventFilter(watched, event);
}
