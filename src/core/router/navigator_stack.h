#pragma once

// A page stack that mirrors a list of locations: pages whose location is
// unchanged at their position are kept (with their state), the others are
// built anew, and the last one is shown.

#include "core/router/app_routes.h"

#include <QStackedWidget>
#include <QStringList>

#include <functional>

class NavigatorStack final : public QStackedWidget {
    Q_OBJECT
public:
    using PageBuilder = std::function<QWidget *(const RoutePage &page)>;

    explicit NavigatorStack(PageBuilder builder, QWidget *parent = nullptr);

    void setLocations(const QStringList &locations);
    [[nodiscard]] QStringList locations() const { return m_locations; }
    [[nodiscard]] QWidget *page(int index) const { return widget(index); }
    [[nodiscard]] QWidget *currentPage() const { return currentWidget(); }

private:
    PageBuilder m_builder;
    QStringList m_locations;
};
