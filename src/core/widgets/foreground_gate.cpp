/*
 * Tells a self-refreshing page whether to act now: the last reported application state is kept
 * from a signal, while visibility and minimising are read from the widgets on each call.
 */
#include "core/widgets/foreground_gate.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

ForegroundGate::ForegroundGate(QWidget *page) : QObject(page), m_page(page)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { m_appState = state; });
}

bool ForegroundGate::isPageShown() const
{
    if (!m_page->isVisible())
        return false;
    const QWidget *top = m_page->window();
    if (top->windowState() & Qt::WindowMinimized)
        return false;
    // No native window handle yet counts as not minimised.
    return !(top->windowHandle() && top->windowHandle()->visibility() == QWindow::Minimized);
}

bool ForegroundGate::isOpen() const
{
    return isPageShown() && (!m_appState || *m_appState == Qt::ApplicationActive);
}
