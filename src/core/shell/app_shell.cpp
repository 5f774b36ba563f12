#include "core/shell/app_shell.h"

#include "core/router/route_guards.h"
#include "core/shell/shell_services.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/modal_overlay.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A page that opens takes the keyboard, so that its Escape and back arrow
// work at once and Tab goes on from there: its first control, or the page
// itself when it has none yet. A page that placed the focus itself keeps it,
// and an open layer keeps its own.
void focusOpenedPage(QWidget *page)
{
    QMetaObject::invokeMethod(
        page,
        [page = QPointer<QWidget>(page)] {
            if (!page || !page->isVisible() || !ModalOverlay::openOverlays(page).isEmpty())
                return;
            if (QWidget *focused = QApplication::focusWidget(); focused && page->isAncestorOf(focused))
                return;
            for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
                if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
                    && !w->focusProxy()) {
                    w->setFocus(Qt::OtherFocusReason);
                    return;
                }
            }
            page->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

} // namespace

void returnToPreviousBranch(QWidget *context, ProviderScope &scope)
{
    Q_UNUSED(context);
    const auto memory = scope.read(shellBranchMemoryProvider);
    const auto router = scope.read(appRouterProvider);
    const int branch = memory ? memory->lastBranch : 0;
    if (router->isShellShown()) {
        router->goBranch(branch);
        return;
    }
    const auto destination = shellDestinationOfBranch(branch);
    router->go(destination ? destination->path : QStringLiteral("/plan"));
}

// --- AppShell

AppShell::AppShell(ProviderScope &scope, NavigatorStack::PageBuilder builder, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_router(scope.read(appRouterProvider)), m_builder(std::move(builder))
{
    setObjectName(QStringLiteral("app-shell"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, DesignTokens::of(this).pageBackground());
    setPalette(pal);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_rail = new AppNavigationRail(this);
    row->addWidget(m_rail);
    auto *column = new QWidget(this);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_branches = new QStackedWidget(column);
    m_column->addWidget(m_branches, 1);
    m_bar = new AppNavigationBar(column);
    m_column->addWidget(m_bar);
    row->addWidget(column, 1);

    connect(m_rail, &ShellNavigationBase::destinationSelected, this, &AppShell::select);
    connect(m_bar, &ShellNavigationBase::destinationSelected, this, &AppShell::select);

    m_admin = scope.read(routerAdminFlagProvider);
    watchProvider(this, scope, routerAdminFlagProvider, [this](const bool &admin) {
        m_admin = admin;
        refreshNavigation();
    }, false);
    watchProvider(this, scope, shellBadgesProvider, [this](const ShellBadges &) { refreshNavigation(); }, false);
    watchProvider(this, scope, shellDotsProvider, [this](const ShellDots &) { refreshNavigation(); }, false);
    m_wide = isWide(parent ? parent : this);
    syncWithRouter();
}

void AppShell::syncWithRouter()
{
    const int current = m_router->currentBranch();
    for (int branch = 0; branch < kShellBranchCount; ++branch) {
        const QStringList stack = m_router->branchStack(branch);
        NavigatorStack *&navigator = m_navigators[size_t(branch)];
        // A branch is built when it is first shown.
        if (!navigator && (stack.isEmpty() || branch != current))
            continue;
        if (!navigator) {
            navigator = new NavigatorStack(m_builder, m_branches);
            navigator->setObjectName(QStringLiteral("branch-%1").arg(branch));
            // A branch's inner pages go back by the navigation gestures; Escape
            // and Backspace stay with the page (its sheets, lists and fields).
            const std::weak_ptr<AppRouter> router = m_router;
            navigator->setBack({[router, branch] {
                                    const auto r = router.lock();
                                    return r && r->currentBranch() == branch && r->canPop();
                                },
                                [router] {
                                    if (const auto r = router.lock())
                                        r->pop();
                                },
                                false});
            m_branches->addWidget(navigator);
        }
        navigator->setLocations(stack);
    }
    if (NavigatorStack *navigator = m_navigators[size_t(current)])
        m_branches->setCurrentWidget(navigator);
    refreshNavigation();
}

void AppShell::refreshNavigation()
{
    m_visible = visibleShellDestinations(m_admin, m_wide, kShellBranchCount);
    const int current = m_router->currentBranch();
    int selected = -1;
    for (qsizetype i = 0; i < m_visible.size(); ++i) {
        if (m_visible.at(i).branch == current)
            selected = int(i);
    }
    // Only main branches are remembered: the notification centre and the settings are never in the bar.
    for (const ShellDestination &d : m_visible) {
        if (d.branch == current && d.inBar)
            m_scope.read(shellBranchMemoryProvider)->lastBranch = current;
    }
    const ShellBadges badges = m_scope.read(shellBadgesProvider);
    const ShellDots dots = m_scope.read(shellDotsProvider);
    m_rail->setVisible(m_wide);
    m_bar->setVisible(!m_wide);
    (m_wide ? static_cast<ShellNavigationBase *>(m_rail) : m_bar)->setDestinations(m_visible, selected, badges, dots);
    if (!m_bannerBuilt || m_bannerWide != m_wide)
        rebuildBanner();
}

void AppShell::rebuildBanner()
{
    m_bannerBuilt = true;
    m_bannerWide = m_wide;
    delete m_banner;
    const ShellServices services = m_scope.read(shellServicesProvider);
    if (!services.updateBanner)
        return;
    m_banner = services.updateBanner(m_scope, m_wide, this);
    if (m_banner)
        m_column->insertWidget(1, m_banner);
}

void AppShell::select(int index)
{
    if (index < 0 || index >= m_visible.size())
        return;
    const int branch = m_visible.at(index).branch;
    // The ring goes with the choice, whatever page the branch shows.
    focusSelectedItem(false);
    if (branch != m_router->currentBranch()) {
        m_choosing = true;
        m_router->goBranch(branch);
        m_choosing = false;
        return;
    }
    // The current branch again: back to its first page, which drops the page
    // shown now; a page with unsaved input asks first.
    const std::weak_ptr<AppRouter> router = m_router;
    const auto toFirstPage = [self = QPointer<AppShell>(this), router, branch] {
        const auto r = router.lock();
        if (!r || r->currentBranch() != branch)
            return;
        if (self)
            self->m_choosing = true;
        r->goBranch(branch, true);
        if (self) {
            self->m_choosing = false;
            self->focusSelectedItem(false);
        }
    };
    if (NavigatorStack *navigator = m_navigators[size_t(branch)])
        navigator->leaveShownPage(toFirstPage);
    else
        toFirstPage();
}

void AppShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const bool wide = isWide(this);
    if (wide != m_wide) {
        m_wide = wide;
        refreshNavigation();
    }
}

void AppShell::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const bool wide = isWide(this);
    if (wide != m_wide) {
        m_wide = wide;
        refreshNavigation();
    }
}

// --- AppFrame

AppFrame::AppFrame(ProviderScope &scope, RoutePages pages, QWidget *parent)
    : QStackedWidget(parent), m_scope(scope), m_router(scope.read(appRouterProvider)), m_pages(std::move(pages))
{
    setObjectName(QStringLiteral("app-frame"));
    QPointer<ProviderScope> guard(&scope);
    const RoutePages *table = &m_pages;
    m_root = new NavigatorStack([guard, table](const RoutePage &page) -> QWidget * {
        return guard ? table->build(page, *guard) : nullptr;
    }, this);
    m_root->setObjectName(QStringLiteral("root"));
    // Where the keyboard was last: a page outside the shell (the sign-in) hands it on when the shell comes.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && m_root->isAncestorOf(now))
            m_focusOutside = true;
        else if (now && m_shell && m_shell->isAncestorOf(now))
            m_focusOutside = false;
    });
    // Every page outside the shell that lies above another one can be left.
    const std::weak_ptr<AppRouter> router = m_router;
    m_root->setBack({[router] {
                         const auto r = router.lock();
                         return r && r->canPop();
                     },
                     [router] {
                         if (const auto r = router.lock())
                             r->pop();
                     }});
    addWidget(m_root);
    connect(m_router.get(), &AppRouter::changed, this, &AppFrame::sync);
    sync();
}

QWidget *AppFrame::currentPage() const
{
    if (currentWidget() == m_shell && m_shell) {
        NavigatorStack *navigator = m_shell->branchNavigator(m_router->currentBranch());
        return navigator ? navigator->currentPage() : nullptr;
    }
    return m_root->currentPage();
}

void AppFrame::sync()
{
    if (m_router->isShellBase()) {
        if (!m_shell) {
            QPointer<ProviderScope> guard(&m_scope);
            const RoutePages *table = &m_pages;
            m_shell = new AppShell(m_scope, [guard, table](const RoutePage &page) -> QWidget * {
                return guard ? table->build(page, *guard) : nullptr;
            }, this);
            addWidget(m_shell);
        } else {
            m_shell->syncWithRouter();
        }
    }
    m_root->setLocations(m_router->rootStack());
    // Only a page that held the focus (the sign-in's field) hands it on; a start leaves it alone.
    const bool fromOutside = currentWidget() == m_root && m_focusOutside;
    setCurrentWidget(m_router->isShellShown() ? static_cast<QWidget *>(m_shell) : m_root);
    QWidget *const shown = currentPage();
    const bool inShell = m_shell && currentWidget() == m_shell;
    if (fromOutside && inShell) {
        m_focusOutside = false;
        m_shell->takeArrivalFocus();
    } else if (shown && m_shownPage && shown != m_shownPage && (m_shownInShell || !inShell)
               && !(inShell && m_shell->isCarryingOutChoice())) {
        // Arriving in the shell has its own rule above; a start leaves the focus alone.
        focusOpenedPage(shown);
    }
    m_shownPage = shown;
    m_shownInShell = inShell;
    // Leaving the shell for good (signed out) drops it with its pages.
    if (!m_router->isShellBase() && m_shell) {
        removeWidget(m_shell);
        m_shell->deleteLater();
        m_shell = nullptr;
    }
}

void AppShell::takeArrivalFocus()
{
    // Once the page outside has gone.
    focusSelectedItem(true);
}

void AppShell::focusSelectedItem(bool onlyFromOutside)
{
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<AppShell>(this), onlyFromOutside] {
            if (!self || !self->isVisible())
                return;
            // A choice leaves an open layer (the leave question) its focus; an arrival keeps a focus in the shell.
            if (!onlyFromOutside && !ModalOverlay::openOverlays(self).isEmpty())
                return;
            if (QWidget *focused = QApplication::focusWidget();
                onlyFromOutside && focused && self->isAncestorOf(focused))
                return;
            const ShellNavigationBase *navigation = self->m_wide ? static_cast<ShellNavigationBase *>(self->m_rail)
                                                                 : static_cast<ShellNavigationBase *>(self->m_bar);
            const QList<ShellNavItem *> items = navigation->items();
            const int selected = navigation->selectedIndex();
            if (selected >= 0 && selected < items.size() && items.at(selected)->isVisible())
                items.at(selected)->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

const Provider<std::shared_ptr<ShellBranchMemory>> shellBranchMemoryProvider(
    QStringLiteral("shellBranchMemory"), [](Ref &) { return std::make_shared<ShellBranchMemory>(); });
