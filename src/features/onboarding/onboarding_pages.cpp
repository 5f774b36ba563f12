/*
 * Maps the two onboarding routes to factories; each call builds a new screen without a parent, so
 * whoever asks for the page has to place it.
 */
#include "features/onboarding/onboarding_pages.h"

#include "core/router/route_pages.h"
#include "features/onboarding/onboarding_screen.h"
#include "features/onboarding/pending_screen.h"

void registerOnboardingPages(RoutePages &pages)
{
    pages.set(RouteId::Onboarding, [](const RoutePage &, ProviderScope &scope) -> QWidget * {
        return new OnboardingScreen(scope);
    });
    pages.set(RouteId::Pending, [](const RoutePage &, ProviderScope &scope) -> QWidget * {
        return new PendingScreen(scope);
    });
}
