/*
 * Maps the sign-in routes to factories that build their screens. A factory runs when its page is
 * wanted and returns a new widget without a parent, so the caller has to take ownership. The scope
 * is passed on by reference and must outlive the screen if the screen keeps it.
 */
#include "features/auth/auth_pages.h"

#include "core/auth/auth_timings.h"
#include "core/router/route_pages.h"
#include "core/state/provider.h"
#include "features/auth/login_code_welcome_screen.h"
#include "features/auth/magic_login_screen.h"
#include "features/auth/register_screen.h"
#include "features/auth/splash_screen.h"
#include "features/auth/unreachable_screen.h"
#include "features/auth/verify_screen.h"

void registerAuthPages(RoutePages &pages)
{
    pages.set(RouteId::Splash, [](const RoutePage &, ProviderScope &scope) -> QWidget * {
        return new SplashScreen(scope);
    });
    pages.set(RouteId::Offline, [](const RoutePage &, ProviderScope &scope) -> QWidget * {
        return new UnreachableScreen(scope);
    });
    pages.set(RouteId::Login, [](const RoutePage &page, ProviderScope &scope) -> QWidget * {
        // The poll interval is read once, when the page is built. Login is the one route here that
        // uses its RoutePage: loginTab chooses the mode the screen opens in.
        return new MagicLoginScreen(scope, scope.read(authTimingsProvider).magicLinkPoll, loginModeForTab(page.loginTab));
    });
    pages.set(RouteId::LoginCodeWelcome, [](const RoutePage &, ProviderScope &scope) -> QWidget * {
        return new LoginCodeWelcomeScreen(scope);
    });
    pages.set(RouteId::Register, [](const RoutePage &, ProviderScope &scope) -> QWidget * {
        return new RegisterScreen(scope);
    });
    pages.set(RouteId::Verify, [](const RoutePage &, ProviderScope &scope) -> QWidget * {
        return new VerifyScreen(scope);
    });
}
