#include "core/home_widget/home_widget_sync.h"

QCoro::Task<void> HomeWidgetSync::refresh()
{
    co_return;
}
