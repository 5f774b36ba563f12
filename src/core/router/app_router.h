#pragma once

// The router: the current location, the page stacks of the eight shell
// branches and of the pages outside the shell, go and push, and the
// redirect that runs on every navigation and on refresh().
//
//   router.go(QStringLiteral("/my-shifts"));        // the branch shows its first page
//   router.push(AppRoutes::swapDetail(5));           // above it; pop() returns
//   router.goBranch(0);                               // back to the plan, its stack kept
//
// Every branch keeps its own stack while another branch is shown; a branch
// has no stack until it is first shown. A page pushed outside the shell lies
// above the shell, which is shown again when the page is popped.

#include "core/router/app_routes.h"
#include "core/state/provider.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class AppRouter final : public QObject {
    Q_OBJECT
public:
    // Where a location must go instead, or none to show it.
    using Redirect = std::function<std::optional<QString>(const RoutePage &page)>;
    // More would mean the rules loop; they never do.
    static constexpr int kRedirectLimit = 8;

    explicit AppRouter(Redirect redirect = {}, const QString &initialLocation = QString::fromLatin1(kInitialLocation),
                       QObject *parent = nullptr);

    void go(const QString &location);
    void push(const QString &location);
    [[nodiscard]] bool canPop() const;
    void pop();
    // Shows the branch with its stack; initialLocation takes it back to its first page.
    void goBranch(int branch, bool initialLocation = false);
    // Runs the redirect for the current location again.
    void refresh();
    // Drops the stacks of every branch not shown now, so each starts at its
    // first page again (a new sign-in must not find the last one's pages).
    void forgetHiddenBranches();

    [[nodiscard]] QString location() const;
    [[nodiscard]] RoutePage currentPage() const { return matchRoute(location()); }
    [[nodiscard]] int currentBranch() const { return m_currentBranch; }
    // The shell is the base page and no page outside it lies above.
    [[nodiscard]] bool isShellShown() const { return m_shellBase && m_rootStack.isEmpty(); }
    [[nodiscard]] bool isShellBase() const { return m_shellBase; }
    [[nodiscard]] QStringList branchStack(int branch) const;
    [[nodiscard]] QStringList rootStack() const { return m_rootStack; }

Q_SIGNALS:
    void changed();

private:
    // The location after every redirect.
    [[nodiscard]] QString resolve(const QString &location) const;
    void apply(const QString &location, bool asPush);

    Redirect m_redirect;
    std::array<QStringList, kShellBranchCount> m_branchStacks;
    QStringList m_rootStack;
    int m_currentBranch = 0;
    bool m_shellBase = false;
};

// The router of the run. It reads the sign-in state and the admin flag at
// each navigation and refreshes when either changes; when the signed-in
// account ends or changes, the branches start at their first pages again.
[[nodiscard]] std::shared_ptr<AppRouter> buildAppRouter(Ref &ref);
extern const Provider<std::shared_ptr<AppRouter>> appRouterProvider;
