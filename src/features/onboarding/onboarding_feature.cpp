/*
 * Passes the registry's page table on to registerOnboardingPages, which fills it.
 */
#include "features/feature_list.h"

#include "core/shell/feature_registry.h"
#include "features/onboarding/onboarding_pages.h"

void registerOnboardingFeature(FeatureRegistry &registry)
{
    registerOnboardingPages(registry.pages());
}
