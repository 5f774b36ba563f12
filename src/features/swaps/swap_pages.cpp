/*
 * Registers the swap detail page; a route without a swap id opens the screen with 0.
 */
#include "features/swaps/swap_pages.h"

#include "core/router/route_pages.h"
#include "features/swaps/swap_detail_screen.h"

void registerSwapPages(RoutePages &pages)
{
    pages.set(RouteId::SwapDetail, [](const RoutePage &page, ProviderScope &scope) -> QWidget * {
        return new SwapDetailScreen(scope, page.swapId.value_or(0));
    });
}
