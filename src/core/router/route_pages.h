#pragma once

// What each route shows. Every feature binds its routes to its screens in
// its own register<Feature>Pages(RoutePages &), which the application entry
// calls; a route without a screen shows the placeholder, a location without a
// route (or with a malformed parameter) the not-found page.
//
//   void registerPlanPages(RoutePages &pages)
//   {
//       pages.set(RouteId::Plan, [](const RoutePage &page, ProviderScope &scope) -> QWidget * {
//           return new PlanScreen(scope, page.stationId);
//       });
//   }

#include "core/router/app_routes.h"

#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

class ProviderScope;

class RoutePages final {
public:
    using Factory = std::function<QWidget *(const RoutePage &page, ProviderScope &scope)>;

    // One screen per route: a second one for the same route throws
    // std::logic_error, since two features claiming a route is a mistake.
    void set(RouteId id, Factory factory);
    // Builds routes without a factory of their own; the plain placeholder without it.
    void setFallback(Factory factory) { m_fallback = std::move(factory); }
    void setNotFound(Factory factory) { m_notFound = std::move(factory); }
    [[nodiscard]] bool has(RouteId id) const { return m_factories.contains(int(id)); }

    [[nodiscard]] QWidget *build(const RoutePage &page, ProviderScope &scope) const;

private:
    QHash<int, Factory> m_factories;
    Factory m_fallback;
    Factory m_notFound;
};

// The text of every screen that is not built yet.
inline constexpr char kPlaceholderText[] = "Dieser Bereich ist in Arbeit.";

// The placeholder body: the text, centred, as plain text.
class PlaceholderPage final : public QWidget {
    Q_OBJECT
public:
    explicit PlaceholderPage(const QString &location, QWidget *parent = nullptr);
};

// "Seite nicht gefunden": the location asked for and a way back to the plan.
class NotFoundPage final : public QWidget {
    Q_OBJECT
public:
    NotFoundPage(const QString &location, std::function<void()> toPlan, QWidget *parent = nullptr);
    // Only the body, for pages that bring their own frame (the administration page).
    [[nodiscard]] static QWidget *body(const QString &location, std::function<void()> toPlan, QWidget *parent = nullptr);
};
