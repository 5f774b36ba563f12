#pragma once

// The line icons of the navigation shell, painted on a 24-unit grid so that
// they take any colour and stay sharp at every scale.

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

enum class ShellIcon {
    Plan,          // calendar month
    MyShifts,      // clock
    Forum,         // two speech bubbles
    Accounts,      // storage box
    Log,           // long receipt
    Admin,         // person with check mark
    Notifications, // empty bell
    BellFilled,    // filled bell: unread notifications
    Settings,      // gear
    DropDown,      // down arrow of the switcher
    Check,         // the current organisation or station
    GroupAdd,      // found a new organisation
};

void paintShellIcon(QPainter &painter, const QRectF &rect, ShellIcon icon, const QColor &color);
[[nodiscard]] QIcon shellIcon(ShellIcon icon, const QColor &color, int size = 24);
