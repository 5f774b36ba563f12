/*
 * Decides whether a path may be shown in the present sign-in state, and which location takes its
 * place if not. AuthState is first reduced to a few flags, so the top-level rules depend on
 * nothing but those flags and the path; the overload that takes AuthState chains the two steps.
 * resolveRouteRedirect works separately, on a page that is already matched. In both, an empty
 * result means stay. Any new target has to be accepted by the rule that yields it, or the
 * navigation would loop.
 */
#include "core/router/route_redirect.h"

#include "core/auth/auth_controller.h"

#include <QStringList>

namespace {

// Compares whole paths: "/login" matches, "/login/" or "/login?tab=password" does not.
bool pathIn(const QString &path, std::initializer_list<const char *> paths)
{
    for (const char *candidate : paths) {
        if (path == QLatin1String(candidate))
            return true;
    }
    return false;
}

QString plan()
{
    return QStringLiteral("/plan");
}

} // namespace

RedirectFacts redirectFacts(const AuthState &auth, bool isAdmin)
{
    RedirectFacts facts{auth.status};
    facts.userLoaded = auth.me.has_value();
    // Without a user record both membership flags keep their default false, which is why
    // userLoaded has to be looked at before them.
    if (auth.me) {
        facts.hasActiveOrganization = auth.me->hasActiveOrganization();
        facts.hasPendingMembership = !auth.me->pendingOrganizations().isEmpty();
    }
    facts.isAdmin = isAdmin;
    return facts;
}

std::optional<QString> resolveRedirect(const RedirectFacts &facts, const QString &path)
{
    switch (facts.status) {
    case AuthStatus::Initializing:
        if (pathIn(path, {"/splash", "/server"}))
            return std::nullopt;
        return QStringLiteral("/splash");
    case AuthStatus::Unauthenticated:
        if (pathIn(path, {"/login", "/password-login", "/register", "/verify", "/server", "/login-code/welcome"}))
            return std::nullopt;
        return QStringLiteral("/login");
    case AuthStatus::Authenticated:
        // The membership flags mean nothing until the user record is there, so each path but the
        // splash screen, "/server" included, waits on "/splash".
        if (!facts.userLoaded)
            return path == QStringLiteral("/splash") ? std::nullopt : std::optional<QString>(QStringLiteral("/splash"));
        if (facts.hasActiveOrganization) {
            if (pathIn(path, {"/splash", "/offline", "/login", "/password-login", "/register", "/verify", "/pending",
                              "/login-code/welcome"}))
                return plan();
            // A text prefix on purpose: "/administration" is no route and would not be shown anyway.
            if (path.startsWith(QStringLiteral("/admin")) && !facts.isAdmin)
                return plan();
            return std::nullopt;
        }
        // From here on the user has no active organisation. With a pending membership "/plan" goes
        // to "/pending", which the next test lets stay; without one "/pending" itself goes to
        // "/onboarding".
        if (pathIn(path, {"/onboarding", "/server"}))
            return std::nullopt;
        if (path == QStringLiteral("/pending") && facts.hasPendingMembership)
            return std::nullopt;
        return facts.hasPendingMembership ? QStringLiteral("/pending") : QStringLiteral("/onboarding");
    case AuthStatus::Unreachable:
        if (pathIn(path, {"/offline", "/server"}))
            return std::nullopt;
        return QStringLiteral("/offline");
    }
    return std::nullopt;
}

std::optional<QString> resolveRedirect(const AuthState &auth, bool isAdmin, const QString &path)
{
    return resolveRedirect(redirectFacts(auth, isAdmin), path);
}

std::optional<QString> resolveRouteRedirect(const RoutePage &page, const std::function<bool(qint64)> &canSeePlanHistory)
{
    if (page.path == QStringLiteral("/password-login"))
        return QStringLiteral("/login?tab=password");
    // The history guard looks at the station only; a malformed year or month
    // still shows the not-found page rather than a redirect.
    static const QStringList historyShape{QString(), QStringLiteral("plan"), QString(), QString(), QString(),
                                          QStringLiteral("history")};
    // The leading slash gives an empty first segment: "/plan/4/2026/1/history" becomes "", "plan",
    // "4", "2026", "1", "history", six in all with the station at index 2.
    const QStringList segments = page.path.split(QLatin1Char('/'));
    if (segments.size() == historyShape.size() && segments.at(1) == historyShape.at(1)
        && segments.at(5) == historyShape.at(5)) {
        const auto stationId = intParameter({{QStringLiteral("stationId"), segments.at(2)}}, QStringLiteral("stationId"));
        // The callback is tested before the call because calling an empty std::function throws.
        if (stationId && canSeePlanHistory && !canSeePlanHistory(*stationId))
            return plan();
        return std::nullopt;
    }
    // Three segments is the length of a path such as "/admin/overview"; a deeper path with the
    // same section stays.
    if (page.branch == 3 && segments.size() == 3 && page.params.value(QStringLiteral("section")) == QStringLiteral("overview"))
        return QStringLiteral("/admin");
    return std::nullopt;
}
