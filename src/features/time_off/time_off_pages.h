#pragma once

class RoutePages;

// The member's own requests: "/accounts/time-off".
void registerTimeOffPages(RoutePages &pages);
