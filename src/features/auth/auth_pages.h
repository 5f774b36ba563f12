#pragma once

class RoutePages;

// The sign-in road's screens: splash, unreachable page, server settings,
// sign-in and the welcome screen of a login code.
void registerAuthPages(RoutePages &pages);
