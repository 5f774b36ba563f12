#include "features/feature_list.h"

#include "core/shell/feature_registry.h"
#include "features/admin/admin_pages.h"

void registerAdminFeature(FeatureRegistry &registry)
{
    registerAdminPages(registry.pages());
}
