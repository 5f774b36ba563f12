/*
 * Connects the administration to the shell: its pages go into the page registry, and its open
 * total is supplied as a watched value.
 */
#include "features/feature_list.h"

#include "core/shell/feature_registry.h"
#include "core/shell/shell_services.h"
#include "features/admin/admin_pages.h"
#include "features/admin/overview/admin_todos.h"

void registerAdminFeature(FeatureRegistry &registry)
{
    registerAdminPages(registry.pages());
    // The rail counts what the administration's overview counts.
    registry.fill(&ShellServices::adminOpenTotal, [](Ref &ref) { return ref.watch(adminOpenTotalProvider); });
}
