#pragma once

class RoutePages;

// The swap pages: "/my-shifts/swaps/<id>".
void registerSwapPages(RoutePages &pages);
