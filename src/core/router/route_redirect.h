#pragma once

// Where a location is sent by the sign-in state and the rights. Pure
// functions: the router calls them on every navigation and again whenever
// the sign-in state or the admin flag changes.
//
//   resolveRedirect(auth, isAdmin, QStringLiteral("/admin/members"));  // "/plan" for a member
//
// The rules never loop: every target they give stays where it is.

#include "core/router/app_routes.h"

#include <QString>

#include <functional>
#include <optional>

struct AuthState;
enum class AuthStatus;

// What the top-level redirect looks at, taken from AuthState.
struct RedirectFacts {
    AuthStatus status;
    bool userLoaded = false;
    bool hasActiveOrganization = false;
    bool hasPendingMembership = false;
    bool isAdmin = false;
};

[[nodiscard]] RedirectFacts redirectFacts(const AuthState &auth, bool isAdmin);

// The top-level rules, first match wins; none means stay. path is without the query.
[[nodiscard]] std::optional<QString> resolveRedirect(const RedirectFacts &facts, const QString &path);
[[nodiscard]] std::optional<QString> resolveRedirect(const AuthState &auth, bool isAdmin, const QString &path);

// The rules of single routes, run after the top-level ones for the matched
// route. canSeePlanHistory answers for a station id of the current session.
[[nodiscard]] std::optional<QString> resolveRouteRedirect(const RoutePage &page,
                                                          const std::function<bool(qint64)> &canSeePlanHistory);
