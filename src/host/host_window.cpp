#include "host/host_window.h"

#include <QTimer>
#include <QVBoxLayout>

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

void HostWindow::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!m_firstFrameReported) {
        m_firstFrameReported = true;
        QTimer::singleShot(0, this, &HostWindow::firstFrameShown);
    }
}
