/*
 * Builds the fallback and not-found pages and registers both in the route table, framing them in a
 * ShellScaffold when the route belongs to the shell.
 */
#include "core/shell/shell_pages.h"

#include "core/router/app_router.h"
#include "core/shell/shell_scaffold.h"

#include <QPointer>

QWidget *shellPlaceholderPage(const RoutePage &page, ProviderScope &scope)
{
    const std::optional<RouteTitle> title = routeTitle(page.id);
    // Without a title there is nothing to head the frame with, so such a page stays bare too.
    if (!page.isShellPage() || !title)
        return new PlaceholderPage(page.location);
    ShellScaffoldOptions options;
    options.title = title->text;
    options.showStationSwitcher = title->stationSwitcher;
    options.impliedBackButton = true;
    return new ShellScaffold(scope, options, new PlaceholderPage(page.location));
}

QWidget *shellNotFoundPage(const RoutePage &page, ProviderScope &scope)
{
    // The callback is handed to the page and may run later; the guarded pointer turns it into a
    // no-op once the scope is gone.
    QPointer<ProviderScope> guard(&scope);
    auto toPlan = [guard] {
        if (guard)
            guard->read(appRouterProvider)->go(QStringLiteral("/plan"));
    };
    if (!page.isShellPage())
        return new NotFoundPage(page.location, toPlan);
    ShellScaffoldOptions options;
    options.title = QStringLiteral("Seite nicht gefunden");
    options.impliedBackButton = true;
    return new ShellScaffold(scope, options, NotFoundPage::body(page.location, toPlan));
}

RoutePages shellRoutePages()
{
    RoutePages pages;
    pages.setFallback(shellPlaceholderPage);
    pages.setNotFound(shellNotFoundPage);
    return pages;
}
