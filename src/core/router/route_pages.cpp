/*
 * Chooses and creates the widget for a matched route. Screens are registered per route id, and
 * building tries the registered factory, then the fallback, then a plain placeholder; the
 * not-found id takes a path of its own. The two page classes here are what remains when nothing
 * else was supplied.
 */
#include "core/router/route_pages.h"

#include "core/router/app_router.h"
#include "core/router/navigator_stack.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/state_views.h"

#include <QLabel>
#include <QVBoxLayout>

#include <stdexcept>
#include <string>

// One screen per route: a second registration throws instead of replacing the first. An empty
// factory takes the slot as well, though build passes over it.
void RoutePages::set(RouteId id, Factory factory)
{
    if (m_factories.contains(int(id)))
        throw std::logic_error("RoutePages: route " + std::to_string(int(id)) + " has a screen already");
    m_factories.insert(int(id), std::move(factory));
}

QWidget *RoutePages::build(const RoutePage &page, ProviderScope &scope) const
{
    // The button's callback can run long after this call, so it holds a guarded pointer that turns
    // null once the scope is destroyed, and a late click then does nothing.
    QPointer<ProviderScope> guard(&scope);
    // Handled before the lookup, so a factory registered under NotFound is not consulted; only
    // m_notFound replaces this page.
    if (page.id == RouteId::NotFound) {
        if (m_notFound)
            return m_notFound(page, scope);
        return new NotFoundPage(page.location, [guard] {
            if (guard)
                guard->read(appRouterProvider)->go(QStringLiteral("/plan"));
        });
    }
    const auto it = m_factories.constFind(int(page.id));
    if (it != m_factories.cend() && *it)
        return (*it)(page, scope);
    if (m_fallback)
        return m_fallback(page, scope);
    // Created without a parent, like the not-found page above; whoever receives it has to take
    // ownership, as a stacked widget does when the page is added.
    return new PlaceholderPage(page.location);
}

PlaceholderPage::PlaceholderPage(const QString &location, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("route-placeholder"));
    setProperty("location", location);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL, DesignTokens::kSpaceL);
    // Shown only where the page lies above another one (outside the shell).
    layout->addWidget(new NavigatorBackButton(this), 0, Qt::AlignLeft | Qt::AlignTop);
    auto *label = new QLabel(QString::fromUtf8(kPlaceholderText), this);
    label->setObjectName(QStringLiteral("route-placeholder-text"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    const DesignTokens &tokens = DesignTokens::of(this);
    label->setFont(tokens.textStyle(TextRole::BodyLarge).font(label->font()));
    // Changes a copy of the label's own palette, so its other colours stay as they were.
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, tokens.textSecondary());
    label->setPalette(pal);
    layout->addWidget(label, 1);
}

// The message without the page title, for use under another parent too; the location is shown as
// asked for, and toPlan is moved into the button's action.
QWidget *NotFoundPage::body(const QString &location, std::function<void()> toPlan, QWidget *parent)
{
    auto *state = new EmptyState(Icon::ExploreOff, QStringLiteral("Diese Seite gibt es nicht."), location,
                                 EmptyState::Action{QStringLiteral("Zum Dienstplan"), std::move(toPlan)}, parent);
    state->setObjectName(QStringLiteral("not-found"));
    return state;
}

NotFoundPage::NotFoundPage(const QString &location, std::function<void()> toPlan, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("not-found-page"));
    const DesignTokens &tokens = DesignTokens::of(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceL, DesignTokens::kSpaceXl, DesignTokens::kSpaceL);
    auto *title = new QLabel(QStringLiteral("Seite nicht gefunden"), this);
    title->setObjectName(QStringLiteral("page-title"));
    title->setTextFormat(Qt::PlainText);
    title->setFont(tokens.textStyle(TextRole::TitleLarge).font(title->font()));
    layout->addWidget(title);
    // The stretch of 1 gives the message all height the title leaves over.
    layout->addWidget(body(location, std::move(toPlan), this), 1);
}
