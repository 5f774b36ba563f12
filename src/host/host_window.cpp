#include "host/host_window.h"

#include "core/platform/start_trace.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

HostWindow::HostWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("velmoranthixMainWindow"));
    setWindowTitle(QStringLiteral("Velmoranthix"));
    // Logical pixels: Qt scales them by the screen's device pixel ratio.
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setGeometry(kOriginX, kOriginY, kWidth, kHeight);
    fitToScreen();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

QRect HostWindow::fitted(const QRect &wanted, const QRect &available, const QSize &minimum)
{
    if (!available.isValid())
        return wanted;
    const int width = std::max(minimum.width(), std::min(wanted.width(), available.width() - kFrameAllowanceWidth));
    const int height = std::max(minimum.height(), std::min(wanted.height(), available.height() - kFrameAllowanceHeight));
    // Moved only as far as it takes to bring the frame inside the work area.
    const int x = std::max(available.left(), std::min(wanted.left(), available.right() + 1 - kFrameAllowanceWidth - width));
    const int y = std::max(available.top(), std::min(wanted.top(), available.bottom() + 1 - kFrameAllowanceHeight - height));
    return QRect(x, y, width, height);
}

void HostWindow::fitToScreen(const QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect fit = fitted(geometry(), screen->availableGeometry(), minimumSize());
    if (fit != geometry())
        setGeometry(fit);
}

void HostWindow::bringToFront()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void HostWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // The one window's close ends the program, whatever else is still open
    // or waiting (a keyring read, a window of another part).
    if (event->isAccepted())
        QCoreApplication::exit(0);
}

void HostWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The application's root covers the window, so its own paint event may
    // never come: the first expose is what draws the first frame.
    if (!m_firstFrameReported && windowHandle())
        windowHandle()->installEventFilter(this);
    // Moved to a smaller screen (or the work area shrank), the normal size fits it again.
    if (windowHandle() && !m_watchingScreen) {
        m_watchingScreen = true;
        connect(windowHandle(), &QWindow::screenChanged, this, [this](QScreen *screen) {
            if (screen && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                fitToScreen(screen);
        });
    }
}

bool HostWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
        windowHandle()->removeEventFilter(this);
        reportFirstFrame();
    }
    return QWidget::eventFilter(watched, event);
}

void HostWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    reportFirstFrame();
}

namespace {
const QEvent::Type kFirstFrameEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
} // namespace

bool HostWindow::event(QEvent *event)
{
    if (event->type() != kFirstFrameEvent)
        return QWidget::event(event);
    startTrace("first frame");
    Q_EMIT firstFrameShown();
    return true;
}

void HostWindow::reportFirstFrame()
{
    if (m_firstFrameReported)
        return;
    m_firstFrameReported = true;
    startTrace("first expose");
    // Right after the expose or paint under way has drawn and flushed the
    // frame: ahead of the work already queued (the session's restore), which
    // does not hold the frame back.
    QCoreApplication::postEvent(this, new QEvent(kFirstFrameEvent), Qt::HighEventPriority);
}
