#pragma once
// The few symbols of the sign-in pages that the shared icon set lacks,
// painted so that they take any colour and stay sharp at every scale.
#include <QColor>
#include <QIcon>
#include <QPixmap>

enum class AuthIcon { Server, WifiOff, Clock, Bell, Plus, Settings, Logout };

[[nodiscard]] QIcon authIcon(AuthIcon icon, const QColor &color, int size = 20);
[[nodiscard]] QPixmap authPixmap(AuthIcon icon, const QColor &color, int size, qreal devicePixelRatio = 2.0);
