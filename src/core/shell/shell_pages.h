#pragma once

// The pages every run has before any feature registers its screens: a route
// without a screen shows the placeholder, inside the shell's frame titled
// from the route table; a location without a route shows "Seite nicht
// gefunden", inside the frame when it lies in a shell branch.

#include "core/router/route_pages.h"

[[nodiscard]] RoutePages shellRoutePages();
// The placeholder of a route without a screen, framed as shellRoutePages() does.
[[nodiscard]] QWidget *shellPlaceholderPage(const RoutePage &page, ProviderScope &scope);
// "Seite nicht gefunden" for the location, in the shell's frame when it lies in a branch.
[[nodiscard]] QWidget *shellNotFoundPage(const RoutePage &page, ProviderScope &scope);
