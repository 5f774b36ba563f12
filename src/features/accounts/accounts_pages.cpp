/*
 * Maps the two account routes to factories that build a new screen on each call; a detail route
 * that carries no type id opens with id 0.
 */
#include "features/accounts/accounts_pages.h"

#include "core/router/route_pages.h"
#include "features/accounts/account_detail_screen.h"
#include "features/accounts/accounts_screen.h"

void registerAccountsPages(RoutePages &pages)
{
    pages.set(RouteId::Accounts, [](const RoutePage &, ProviderScope &scope) -> QWidget * {
        return new AccountsScreen(scope);
    });
    pages.set(RouteId::AccountEntries, [](const RoutePage &page, ProviderScope &scope) -> QWidget * {
        return new AccountDetailScreen(scope, page.accountTypeId.value_or(0));
    });
}
