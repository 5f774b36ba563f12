#include "features/feature_list.h"

#include "core/join/deep_link_handler.h"
#include "core/shell/feature_registry.h"
#include "features/quick_actions/quick_action.h"

void registerQuickActionsFeature(FeatureRegistry &registry)
{
    registry.serve<QuickActionTargets>(quickActionTargetsProvider);
    // A link naming a quick action parks it until my shifts carry it out.
    registry.fill(&DeepLinkTargets::storeQuickAction, [](ProviderScope &scope, const QUrl &link) {
        const std::optional<QuickAction> action = quickActionFromUri(link);
        if (!action)
            return false;
        scope.controller(pendingQuickActionProvider).set(*action);
        return true;
    });
}
