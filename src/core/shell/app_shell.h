#pragma once

// The navigation shell around the eight branches of the router, and the
// frame that shows either the shell or a page outside it.
//
//   auto *frame = new AppFrame(scope, pages, window);   // follows appRouterProvider
//
// Wide windows (at least 840 logical pixels) show the rail on the left,
// narrow ones the bottom bar; in both the update banner sits under the page.

#include "core/router/app_router.h"
#include "core/router/navigator_stack.h"
#include "core/router/route_pages.h"
#include "core/shell/shell_navigation.h"
#include "core/state/provider.h"

#include <QPointer>
#include <QStackedWidget>
#include <QWidget>

#include <array>
#include <memory>

class QVBoxLayout;

// The last main branch shown, for the return from the notification centre and the settings.
struct ShellBranchMemory {
    int lastBranch = 0;
};

extern const Provider<std::shared_ptr<ShellBranchMemory>> shellBranchMemoryProvider;

// Back to the last main branch: inside the shell with its page stack kept,
// outside it by going to that branch's path ("/plan" when none is known).
void returnToPreviousBranch(QWidget *context, ProviderScope &scope);

class AppShell final : public QWidget {
    Q_OBJECT
public:
    AppShell(ProviderScope &scope, NavigatorStack::PageBuilder builder, QWidget *parent = nullptr);

    [[nodiscard]] AppNavigationRail *rail() const { return m_rail; }
    [[nodiscard]] AppNavigationBar *bar() const { return m_bar; }
    [[nodiscard]] bool isWideLayout() const { return m_wide; }
    [[nodiscard]] QList<ShellDestination> visibleDestinations() const { return m_visible; }
    // The branch's page stack, or null while the branch was never shown.
    [[nodiscard]] NavigatorStack *branchNavigator(int branch) const { return m_navigators[size_t(branch)]; }

    // Takes the router's branch stacks and current branch.
    void syncWithRouter();
    // Arriving from a page outside the shell (the sign-in) whose focused
    // control is gone: the current branch's item takes the focus, so a
    // screen reader tells where the user arrived and Tab goes on from there.
    void takeArrivalFocus();
    // While a choice in the rail or bar is carried out: the chosen item keeps the focus, not the page it opens.
    [[nodiscard]] bool isCarryingOutChoice() const { return m_choosing; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refreshNavigation();
    void rebuildBanner();
    void select(int index);
    // The current branch's item takes the focus once it stands where it is
    // shown; unless the focus lies in the shell already, when only is set.
    void focusSelectedItem(bool onlyFromOutside);

    ProviderScope &m_scope;
    std::shared_ptr<AppRouter> m_router;
    NavigatorStack::PageBuilder m_builder;
    AppNavigationRail *m_rail;
    AppNavigationBar *m_bar;
    QStackedWidget *m_branches;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_banner;
    std::array<NavigatorStack *, kShellBranchCount> m_navigators{};
    QList<ShellDestination> m_visible;
    bool m_wide = true;
    bool m_bannerWide = false;
    bool m_bannerBuilt = false;
    bool m_admin = false;
    bool m_choosing = false;
};

// The root's content: the shell, or the pages outside it (which lie above the
// shell when pushed there).
class AppFrame final : public QStackedWidget {
    Q_OBJECT
public:
    AppFrame(ProviderScope &scope, RoutePages pages, QWidget *parent = nullptr);

    [[nodiscard]] AppShell *shell() const { return m_shell; }
    [[nodiscard]] NavigatorStack *rootNavigator() const { return m_root; }
    // The page the user sees now.
    [[nodiscard]] QWidget *currentPage() const;

private:
    void sync();

    ProviderScope &m_scope;
    std::shared_ptr<AppRouter> m_router;
    RoutePages m_pages;
    NavigatorStack *m_root;
    AppShell *m_shell = nullptr;
    bool m_focusOutside = false;  // the keyboard was last on a page outside the shell
    QPointer<QWidget> m_shownPage;  // the page shown after the last sync
    bool m_shownInShell = false;    // and whether it lay in the shell
};
