#include "host/host_window.h"

#include "core/platform/start_trace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>
#include <QWindow>

HostWindow::HostWindow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("velmoranthixMainWindow"));
    setWindowTitle(QStringLiteral("Velmoranthix"));
    // Logical pixels: Qt scales them by the screen's device pixel ratio.
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    setGeometry(kOriginX, kOriginY, kWidth, kHeight);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void HostWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The application's root covers the window, so its own paint event may
    // never come: the first expose is what draws the first frame.
    if (!m_firstFrameReported && windowHandle())
        windowHandle()->installEventFilter(this);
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
