/*
 * Keeps the navigation state and decides which page is on top. Every go or push first runs through
 * resolve(), which follows redirects, and then through apply(), which alone sorts a location into
 * the root stack or a branch stack. Root pages cover the shell, so location() looks at them first.
 * buildAppRouter() supplies the redirect from the sign-in state and admin flag and calls refresh()
 * when either changes. Listeners learn of changes through changed().
 */
#include "core/router/app_router.h"

#include "core/auth/auth_controller.h"
#include "core/router/route_guards.h"
#include "core/router/route_redirect.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcRouter, "velmoranthix.router")

AppRouter::AppRouter(Redirect redirect, const QString &initialLocation, QObject *parent)
    : QObject(parent), m_redirect(std::move(redirect))
{
    // The toolkit's default route "/" stands for the plan; any other start is taken as it comes.
    const QString start = initialLocation.isEmpty() || initialLocation == QStringLiteral("/")
                              ? QString::fromLatin1(kInitialLocation)
                              : initialLocation;
    apply(resolve(start), false);
}

QString AppRouter::resolve(const QString &location) const
{
    QString current = location;
    if (!m_redirect)
        return current;
    // Rules may chain, so each target is checked again until none applies or one names itself.
    // After kRedirectLimit hops the last target is used unchecked, with a warning, instead of
    // hanging.
    for (int hop = 0; hop < kRedirectLimit; ++hop) {
        const auto target = m_redirect(matchRoute(current));
        if (!target || *target == current)
            return current;
        current = *target;
    }
    qCWarning(lcRouter) << "Weiterleitungen ohne Ende bei" << location;
    return current;
}

void AppRouter::apply(const QString &location, bool asPush)
{
    const RoutePage page = matchRoute(location);
    if (!page.isShellPage()) {
        // A push needs something beneath it to return to. With neither shell nor root page there,
        // it acts like go and becomes the sole root page.
        if (asPush && (m_shellBase || !m_rootStack.isEmpty()))
            m_rootStack.append(location);
        else {
            m_rootStack = {location};
            m_shellBase = false;
        }
    } else if (asPush && isShellShown() && page.branch == m_currentBranch) {
        m_branchStacks[size_t(page.branch)].append(location);
    } else if (asPush && isShellShown()) {
        // A branch not yet shown gets its first page as a base, so pop() has somewhere to go.
        // Pushing that first page itself leaves one entry, not two.
        QStringList &stack = m_branchStacks[size_t(page.branch)];
        if (stack.isEmpty())
            stack = {branchRootPath(page.branch)};
        if (stack.constLast() != location)
            stack.append(location);
        m_currentBranch = page.branch;
    } else {
        // Reached by every go to a shell page, and by a push while a root page covers the shell.
        // The branch's old stack is replaced; other branches keep theirs.
        m_rootStack.clear();
        m_shellBase = true;
        m_currentBranch = page.branch;
        m_branchStacks[size_t(page.branch)] = routeStack(location);
    }
    Q_EMIT changed();
}

void AppRouter::go(const QString &location)
{
    apply(resolve(location), false);
}

void AppRouter::push(const QString &location)
{
    const QString target = resolve(location);
    // A redirected push lands where a go would: the page asked for is not shown.
    apply(target, target == location);
}

bool AppRouter::canPop() const
{
    // With the shell beneath, even the only root page may go; without it, the last one must stay
    // or nothing would be left to show.
    if (!m_rootStack.isEmpty())
        return m_shellBase || m_rootStack.size() > 1;
    return m_shellBase && m_branchStacks[size_t(m_currentBranch)].size() > 1;
}

void AppRouter::pop()
{
    if (!canPop())
        return;
    if (!m_rootStack.isEmpty())
        m_rootStack.removeLast();
    else
        m_branchStacks[size_t(m_currentBranch)].removeLast();
    Q_EMIT changed();
}

void AppRouter::goBranch(int branch, bool initialLocation)
{
    if (branch < 0 || branch >= kShellBranchCount)
        return;
    QStringList &stack = m_branchStacks[size_t(branch)];
    if (stack.isEmpty() || initialLocation)
        stack = {branchRootPath(branch)};
    m_rootStack.clear();
    m_shellBase = true;
    m_currentBranch = branch;
    // A kept stack may hold a page that is no longer allowed, so its top is checked again. On a
    // redirect apply() emits changed() itself, hence the early return.
    const QString target = resolve(stack.constLast());
    if (target != stack.constLast()) {
        apply(target, false);
        return;
    }
    Q_EMIT changed();
}

void AppRouter::refresh()
{
    const QString current = location();
    const QString target = resolve(current);
    // An unchanged target leaves the stacks alone and emits nothing, so frequent refreshes cost no
    // redraw.
    if (target != current)
        apply(target, false);
}

void AppRouter::forgetHiddenBranches()
{
    for (int branch = 0; branch < kShellBranchCount; ++branch) {
        // While a root page covers the shell, no branch counts as shown and all stacks are
        // emptied, the current one included; location() then falls back to the branch's first
        // page.
        if (!(isShellShown() && branch == m_currentBranch))
            m_branchStacks[size_t(branch)].clear();
    }
}

QString AppRouter::location() const
{
    if (!m_rootStack.isEmpty())
        return m_rootStack.constLast();
    const QStringList &stack = m_branchStacks[size_t(m_currentBranch)];
    return stack.isEmpty() ? branchRootPath(m_currentBranch) : stack.constLast();
}

QStringList AppRouter::branchStack(int branch) const
{
    if (branch < 0 || branch >= kShellBranchCount)
        return {};
    return m_branchStacks[size_t(branch)];
}

namespace {

// Keeps the two subscriptions that fire the refresh for as long as the router lives.
class RouterRefresh final : public QObject {
public:
    RouterRefresh(AppRouter *router, ProviderSubscription auth, ProviderSubscription admin)
        : QObject(router), m_auth(std::move(auth)), m_admin(std::move(admin)) {}

private:
    ProviderSubscription m_auth;
    ProviderSubscription m_admin;
};

} // namespace

std::shared_ptr<AppRouter> buildAppRouter(Ref &ref)
{
    // The redirect can be called after the scope is gone, so it holds a QPointer and then lets the
    // page pass.
    QPointer<ProviderScope> scope(&ref.scope());
    auto redirect = [scope](const RoutePage &page) -> std::optional<QString> {
        if (!scope)
            return std::nullopt;
        const AuthState auth = scope->read(authControllerProvider);
        const bool admin = scope->read(routerAdminFlagProvider);
        // The sign-in and admin rules come first; the page's own rule is asked only if they let it
        // through.
        if (auto target = resolveRedirect(auth, admin, page.path))
            return target;
        return resolveRouteRedirect(page, [scope](qint64 stationId) {
            return scope && canSeePlanHistoryNow(*scope, stationId);
        });
    };
    auto router = std::make_shared<AppRouter>(std::move(redirect));
    QPointer<AppRouter> guard(router.get());
    auto refresh = [guard](const auto &) {
        if (guard)
            guard->refresh();
    };
    // Whose pages the branches hold: the account while signed in. Initialising
    // and an unreachable server keep it (the same session comes back).
    auto holder = std::make_shared<std::optional<QString>>();
    auto authChanged = [guard, holder](const AuthState &state) {
        if (!guard)
            return;
        if (state.status == AuthStatus::Authenticated || state.status == AuthStatus::Unauthenticated) {
            const std::optional<QString> account =
                state.status == AuthStatus::Authenticated ? state.accountId : std::nullopt;
            // Account A followed by signed out, or by B, drops the hidden stacks. The first
            // sign-in finds an empty holder and drops nothing.
            if (*holder && account != *holder)
                guard->forgetHiddenBranches();
            *holder = account;
        }
        guard->refresh();
    };
    // The std::function fixes the argument type that listen() receives, which the generic refresh
    // lambda below leaves open.
    auto auth = ref.scope().listen(authControllerProvider, std::function<void(const AuthState &)>(authChanged));
    auto admin = ref.scope().listen(routerAdminFlagProvider, std::function<void(const bool &)>(refresh));
    // Owned by the router as its QObject parent, so it needs no delete here.
    new RouterRefresh(router.get(), std::move(auth), std::move(admin));
    return router;
}

const Provider<std::shared_ptr<AppRouter>> appRouterProvider(QStringLiteral("appRouter"), buildAppRouter);
