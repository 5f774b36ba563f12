#pragma once

class RoutePages;

// The sign-in road's screens: splash, unreachable page, server settings,
// sign-in, the welcome screen of a login code, registration and verification.
void registerAuthPages(RoutePages &pages);
