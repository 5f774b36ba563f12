#include "features/feature_list.h"

#include "core/shell/feature_registry.h"
#include "core/shell/shell_services.h"
#include "features/market/market_pages.h"
#include "features/market/market_providers.h"

void registerMarketFeature(FeatureRegistry &registry)
{
    registerMarketPages(registry.pages());
    // The offers of the chosen station that wait for the signed-in person.
    registry.fill(&ShellServices::marketBadgeCount, [](Ref &ref) { return ref.watch(marketBadgeCountProvider); });
}
