#pragma once

class RoutePages;

// The Forum's page: "/market".
void registerMarketPages(RoutePages &pages);
