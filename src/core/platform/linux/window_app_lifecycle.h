#pragma once

// The main window's visibility on Linux. X11 reports a minimised window only
// through QWindow::visibilityChanged; Wayland compositors may instead hide the
// whole application (QGuiApplication::applicationStateChanged). Both count.

#include "core/platform/app_lifecycle.h"

#include <QPointer>
#include <QWidget>

class WindowAppLifecycle final : public AppLifecycle {
public:
    explicit WindowAppLifecycle(QWidget *window) : m_window(window) {}

    [[nodiscard]] std::unique_ptr<QObject> subscribe(std::function<void(bool shown)> changed) override;

private:
    QPointer<QWidget> m_window;
};
