/*
 * Hands the registry's page table to the function that fills in the account routes.
 */
#include "features/feature_list.h"

#include "core/shell/feature_registry.h"
#include "features/accounts/accounts_pages.h"

void registerAccountsFeature(FeatureRegistry &registry)
{
    registerAccountsPages(registry.pages());
}
