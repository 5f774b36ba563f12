/*
 * Joins the activity log to the shell: registers its pages and fills the activityUnseen slot, so
 * the navigation can watch the dot.
 */
#include "features/feature_list.h"

#include "core/shell/feature_registry.h"
#include "core/shell/shell_services.h"
#include "features/activity/activity_pages.h"
#include "features/activity/activity_providers.h"

void registerActivityFeature(FeatureRegistry &registry)
{
    registerActivityPages(registry.pages());
    // The log's dot in the navigation.
    registry.fill(&ShellServices::activityUnseen, [](Ref &ref) { return ref.watch(activityUnseenProvider); });
}
