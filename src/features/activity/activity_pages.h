#pragma once

class RoutePages;

// The pages of the activity log: "/log".
void registerActivityPages(RoutePages &pages);
