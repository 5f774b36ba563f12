#pragma once

// What assistive technology sees of real widgets, for tests. (The offscreen
// platform has no accessibility bridge, so events are never delivered:
// test what the tree says, and hear the program's own events with HeardEvents.)
//
//   for (QWidget *stop : tabStops(screen)) QVERIFY(!accessibleName(stop).isEmpty());
//   QCOMPARE(accessibleOf(errorLine)->role(), QAccessible::AlertMessage);
//   HeardEvents heard;  // what the program tells assistive technology
//   QTest::keyClick(grid, Qt::Key_Down);
//   QVERIFY(heard.lastFocus().role == QAccessible::Cell);
//
// Header-only.

#include "core/widgets/accessibility.h"

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace testing_support {

[[nodiscard]] inline QAccessibleInterface *accessibleOf(QObject *object)
{
    return object ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

[[nodiscard]] inline QString accessibleName(QObject *object)
{
    QAccessibleInterface *iface = accessibleOf(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// The widgets that Tab visits inside window, in order.
[[nodiscard]] inline QList<QWidget *> tabStops(QWidget *window)
{
    QList<QWidget *> stops;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (window->isAncestorOf(w) && w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy())
            stops << w;
    }
    return stops;
}

// One event as a bridge met it: what the object was at that moment.
struct HeardEvent {
    QAccessible::Event type = QAccessible::InvalidEvent;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    bool focused = false;  // the object's focused state
    QPointer<QObject> object;  // the widget; null for a child without one (a grid cell)
};

// Hears every event the program hands assistive technology through
// sendAccessibleEvent (the grid's cells, alerts, …; the offscreen platform
// drops Qt's own) while it lives, as the bridge would get them. One at a time.
class HeardEvents final {
public:
    HeardEvents()
    {
        setAccessibleEventObserver([this](QAccessibleEvent *event) { hear(event); });
    }
    ~HeardEvents() { setAccessibleEventObserver({}); }
    HeardEvents(const HeardEvents &) = delete;
    HeardEvents &operator=(const HeardEvents &) = delete;

    [[nodiscard]] const QList<HeardEvent> &events() const { return m_events; }
    void clear() { m_events.clear(); }
    [[nodiscard]] QList<HeardEvent> ofType(QAccessible::Event type) const
    {
        QList<HeardEvent> out;
        for (const HeardEvent &event : m_events) {
            if (event.type == type)
                out << event;
        }
        return out;
    }
    // The last focus event; an invalid one without any.
    [[nodiscard]] HeardEvent lastFocus() const
    {
        const QList<HeardEvent> focus = ofType(QAccessible::Focus);
        return focus.isEmpty() ? HeardEvent{} : focus.last();
    }

private:
    void hear(QAccessibleEvent *event)
    {
        HeardEvent heard;
        heard.type = event->type();
        if (QAccessibleInterface *iface = event->accessibleInterface(); iface && iface->isValid()) {
            heard.role = iface->role();
            heard.name = iface->text(QAccessible::Name);
            heard.focused = iface->state().focused;
            heard.object = iface->object();
        }
        m_events << heard;
    }

    QList<HeardEvent> m_events;
};

} // namespace testing_support
