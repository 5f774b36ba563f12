#pragma once

class RoutePages;

// The own-shift pages: "/my-shifts" and "/my-shifts/day/<date>".
void registerMyShiftsPages(RoutePages &pages);
