#pragma once

class RoutePages;

// The onboarding road's screens: "/onboarding" and "/pending".
void registerOnboardingPages(RoutePages &pages);
