/*
 * Binds the market route to a factory that makes a new MarketScreen per call.
 */
#include "features/market/market_pages.h"

#include "core/router/route_pages.h"
#include "features/market/market_screen.h"

void registerMarketPages(RoutePages &pages)
{
    pages.set(RouteId::Market,
              [](const RoutePage &, ProviderScope &scope) -> QWidget * { return new MarketScreen(scope); });
}
