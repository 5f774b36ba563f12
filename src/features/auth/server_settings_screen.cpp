/*
 * Shows the server switcher panel as a full page under a bar with a back button. Both the back
 * button and a pick leave through close, which asks the router. The pick is applied afterwards as
 * a task of the window, because the page may no longer exist by then.
 */
#include "features/auth/server_settings_screen.h"

#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/icons.h"
#include "core/widgets/widget_tasks.h"
#include "features/auth/server_switcher.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kServerPageMaxWidth = 560;
}

ServerSettingsScreen::ServerSettingsScreen(ProviderScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("serverSettingsScreen"));
    const DesignTokens &tokens = DesignTokens::of(this);
    // The fill uses the palette's Window colour, which is set to the page background below.
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, tokens.pageBackground());
    setPalette(page);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    setThemeVariant(bar, ThemeVariant::AppBar);
    bar->setAttribute(Qt::WA_StyledBackground);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(DesignTokens::kSpaceS, DesignTokens::kSpaceS, DesignTokens::kSpaceL, DesignTokens::kSpaceS);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("serverScreenBack"));
    back->setIcon(tintedIcon(Icon::ChevronLeft, tokens.textPrimary()));
    back->setIconSize(QSize(22, 22));
    back->setToolTip(QStringLiteral("Zurück"));
    back->setAccessibleName(QStringLiteral("Zurück"));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, &ServerSettingsScreen::close);
    barRow->addWidget(back);
    auto *title = new QLabel(QStringLiteral("Server"), bar);
    setThemeVariant(title, ThemeVariant::AppBarTitle);
    barRow->addWidget(title, 1);
    column->addWidget(bar);

    // Made without a parent and handed to ResponsiveCenter, which gets the maximum width, inside
    // the scroll area.
    auto *panel = new ServerSwitcherPanel(scope);
    column->addWidget(verticalScrollArea(new ResponsiveCenter(panel, kServerPageMaxWidth), this), 1);

    // Window and scope are fetched before close, since this page and its members may be gone after
    // it.
    connect(panel, &ServerSwitcherPanel::picked, this, [this](const ServerPick &pick) {
        // The page goes first; the window reports a failure of the switch.
        QPointer<QWidget> window(this->window());
        ProviderScope *scopePtr = &m_scope;
        close();
        if (!window)
            return;
        runReported(window, [scopePtr, pick]() -> QCoro::Task<void> { co_await ServerPickRunner::of(*scopePtr).run(pick); });
    });
}

// Hides QWidget::close: it changes the route and does not close the widget. Without a page to go
// back to, for instance when this was the first route, it goes to the login page.
void ServerSettingsScreen::close()
{
    const auto router = m_scope.read(appRouterProvider);
    if (!router)
        return;
    if (router->canPop())
        router->pop();
    else
        router->go(QStringLiteral("/login"));
}
