#pragma once

// What assistive technology sees of real widgets, for tests. (The offscreen
// platform has no accessibility bridge, so events are never delivered:
// test what the tree says instead.)
//
//   for (QWidget *stop : tabStops(screen)) QVERIFY(!accessibleName(stop).isEmpty());
//   QCOMPARE(accessibleOf(errorLine)->role(), QAccessible::AlertMessage);
//
// Header-only.

#include <QAccessible>
#include <QList>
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

} // namespace testing_support
