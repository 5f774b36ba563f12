#pragma once

class RoutePages;

// The plan's pages: "/plan".
void registerPlanPages(RoutePages &pages);
