#include "core/router/navigator_stack.h"

#include <QLabel>

NavigatorStack::NavigatorStack(PageBuilder builder, QWidget *parent) : QStackedWidget(parent), m_builder(std::move(builder))
{
}

void NavigatorStack::setLocations(const QStringList &locations)
{
    qsizetype keep = 0;
    while (keep < locations.size() && keep < m_locations.size() && locations.at(keep) == m_locations.at(keep))
        ++keep;
    while (count() > keep) {
        QWidget *gone = widget(count() - 1);
        removeWidget(gone);
        gone->deleteLater();
    }
    for (qsizetype i = keep; i < locations.size(); ++i) {
        QWidget *page = m_builder ? m_builder(matchRoute(locations.at(i))) : nullptr;
        if (!page)
            page = new QWidget;
        addWidget(page);
    }
    m_locations = locations;
    if (count() > 0)
        setCurrentIndex(count() - 1);
}
