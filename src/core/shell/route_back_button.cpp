/*
 * Builds a back button that picks its target at click time: the page below when the router can
 * pop, otherwise the fallback path.
 */
#include "core/shell/route_back_button.h"

#include "core/router/app_router.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"

#include <QPointer>
#include <QToolButton>

QToolButton *routeBackButton(ProviderScope &scope, const QString &fallback, const QString &objectName)
{
    // Made without a parent, so the caller takes ownership.
    auto *back = new QToolButton;
    back->setObjectName(objectName);
    back->setIcon(tintedIcon(Icon::ArrowBack, DesignTokens::of().textPrimary()));
    back->setAccessibleName(QStringLiteral("Zurück"));
    back->setToolTip(QStringLiteral("Zurück"));
    back->setAutoRaise(true);
    back->setCursor(Qt::PointingHandCursor);
    // The button may outlive the scope: the QPointer turns null then, and a click does nothing.
    QObject::connect(back, &QToolButton::clicked, back, [guard = QPointer<ProviderScope>(&scope), fallback] {
        if (!guard)
            return;
        const std::shared_ptr<AppRouter> router = guard->read(appRouterProvider);
        if (!router)
            return;
        if (router->canPop())
            router->pop();
        else
            router->go(fallback);
    });
    return back;
}
