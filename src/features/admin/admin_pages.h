#pragma once

class RoutePages;

// The administration's routes: "/admin" and every section's path show the
// administration screen; the staffing calculator is a page of its own above it.
void registerAdminPages(RoutePages &pages);
