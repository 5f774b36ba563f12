/*
 * Measures the width a parent offers and swaps a widget's content when that width crosses a
 * breakpoint. A WidthWatch filters the events of the widget and its parent and calls decide, which
 * rebuilds through the builder when the wide or narrow answer changes.
 */
#include "core/widgets/breakpoint_box.h"

#include "core/widgets/layout_aids.h"

#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QtNumeric>

BreakpointBox::BreakpointBox(qreal breakpoint, Builder builder, QWidget *parent)
    : QWidget(parent), m_breakpoint(breakpoint), m_builder(std::move(builder)), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    watchAvailableWidth(this, [this] { decide(); });
    // The first build happens here, before a caller can connect to layoutChanged, so the initial
    // layout has to be read from wide().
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
    // Siblings in the parent's layout are not subtracted: a parent 800 wide with margins of 16 on
    // both sides offers 768.
    QRect inside = parent->contentsRect();
    if (const QLayout *layout = parent->layout())
        inside = inside.marginsRemoved(layout->contentsMargins());
    return inside.width();
}

void BreakpointBox::decide()
{
    const bool wide = reachesWidth(availableWidth(), m_breakpoint);
    // m_wide is empty before the first build and so equals neither answer, which lets the first
    // call through.
    if (m_wide == wide)
        return;
    // Stored before the builder runs, so a resize during the build that gives the same answer
    // returns above instead of building twice.
    m_wide = wide;
    if (m_content) {
        m_layout->removeWidget(m_content);
        retireContent(m_content);
        m_content = nullptr;
    }
    if (m_builder)
        m_content = m_builder(wide);
    if (m_content)
        m_layout->addWidget(m_content);
    Q_EMIT layoutChanged(wide);
}

namespace {

// Owned by the watched widget and deleted with it.
class WidthWatch final : public QObject {
public:
    WidthWatch(QWidget *widget, std::function<void()> changed) : QObject(widget), m_widget(widget), m_changed(std::move(changed))
    {
        widget->installEventFilter(this);
        follow();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_widget && type == QEvent::ParentChange) {
            // Moves the filter to the new parent first, so that its later resizes are seen and the
            // old parent's are not.
            follow();
            m_changed();
        } else if (type == QEvent::Resize && (watched == m_widget || watched == m_parent)) {
            m_changed();
        }
        return false;
    }

private:
    void follow()
    {
        if (m_parent)
            m_parent->removeEventFilter(this);
        m_parent = m_widget->parentWidget();
        if (m_parent)
            m_parent->installEventFilter(this);
    }

    QWidget *m_widget;
    // A QPointer, since a former parent may be destroyed before follow() takes the filter off it.
    QPointer<QWidget> m_parent;
    std::function<void()> m_changed;
};

} // namespace

void watchAvailableWidth(QWidget *widget, std::function<void()> changed)
{
    if (widget && changed)
        new WidthWatch(widget, std::move(changed));
}
