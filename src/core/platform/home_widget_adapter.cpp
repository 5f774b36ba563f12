/*
 * Each step is a coroutine that returns without suspending, so an awaiting caller simply carries
 * on.
 */
#include "core/platform/home_widget_adapter.h"

QCoro::Task<void> UnsupportedHomeWidgetAdapter::initialize()
{
    co_return;
}

QCoro::Task<void> UnsupportedHomeWidgetAdapter::save(QString, QString)
{
    co_return;
}

QCoro::Task<void> UnsupportedHomeWidgetAdapter::updateWidgets()
{
    co_return;
}
