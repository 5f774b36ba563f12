#pragma once

class RoutePages;

// The administration's routes. Until the administration screen exists, the
// sections built so far ("/admin/shift-types", "/admin/stations",
// "/admin/highlights") show on an interim page while the session may use
// them; every other section keeps the placeholder. "/admin" shows the
// overview, whose sections open after the leave question.
void registerAdminPages(RoutePages &pages);
