#pragma once

class RoutePages;

// "/settings", "/settings/app" and "/server".
void registerSettingsPages(RoutePages &pages);
