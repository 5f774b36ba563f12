#pragma once

class RoutePages;

// The administration's routes. Until the administration screen exists,
// "/admin/shift-types" and "/admin/stations" show their section on an
// interim page while the session may use it; every other section keeps the
// placeholder.
void registerAdminPages(RoutePages &pages);
