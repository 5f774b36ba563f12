#include "features/market/market_providers.h"

#include "core/auth/accounts_controller.h"

std::optional<ForumTab> ForumTabController::build(Ref &ref)
{
    (void)ref.watch(activeAccountIdProvider);
    return std::nullopt;
}
