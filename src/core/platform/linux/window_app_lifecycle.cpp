#include "core/platform/linux/window_app_lifecycle.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace {

class VisibilityListener final : public QObject {
public:
    VisibilityListener(QWidget *window, std::function<void(bool)> changed)
        : m_window(window), m_changed(std::move(changed))
    {
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            connect(app, &QGuiApplication::applicationStateChanged, this, [this] { update(); });
        if (m_window) {
            m_window->installEventFilter(this);
            attachHandle();
        }
        m_shown = computeShown();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window) {
            switch (event->type()) {
            case QEvent::Show:
                attachHandle();
                update();
                break;
            case QEvent::Hide:
            case QEvent::WindowStateChange:
                update();
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // The native window exists only once the widget was shown for the first time.
    void attachHandle()
    {
        QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
        if (!handle || handle == m_handle)
            return;
        m_handle = handle;
        connect(handle, &QWindow::visibilityChanged, this, [this] { update(); });
    }

    [[nodiscard]] bool computeShown() const
    {
        const Qt::ApplicationState state = QGuiApplication::applicationState();
        if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended)
            return false;
        if (!m_window)
            return true;
        if (m_window->isMinimized())
            return false;
        // X11 reports minimising through the native window's visibility; the
        // widget's own flag covers hiding (the native one lags behind a show).
        if (m_handle && m_handle->visibility() == QWindow::Minimized)
            return false;
        // Not yet shown counts as shown: the start polls while the first frame is drawn.
        return !m_handle || m_window->isVisible();
    }

    void update()
    {
        const bool shown = computeShown();
        if (shown == m_shown)
            return;
        m_shown = shown;
        m_changed(shown);
    }

    QPointer<QWidget> m_window;
    QPointer<QWindow> m_handle;
    std::function<void(bool)> m_changed;
    bool m_shown = true;
};

} // namespace

std::unique_ptr<QObject> WindowAppLifecycle::subscribe(std::function<void(bool shown)> changed)
{
    return std::make_unique<VisibilityListener>(m_window.data(), std::move(changed));
}
