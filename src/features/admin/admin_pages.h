#pragma once

class RoutePages;

// The administration's pages: "/admin/" and a section's id. Until the
// administration screen exists, a section with a view of its own gets an
// interim page of it; the others keep the placeholder.
void registerAdminPages(RoutePages &pages);
