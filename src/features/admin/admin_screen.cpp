/*
 * Shows the administration in one of two forms and rebuilds the surroundings when the width class
 * or the user's right changes. Show, resize and session events all end in decide, which compares
 * the new state with the last one and calls build only on a difference; build then takes the wide
 * or narrow content and puts it into the shell frame. The section's body is taken out before the
 * old content is retired and handed to the new one. Moves to another place run through
 * leaveAdminScreen, which awaits the leave guard before it touches the router.
 */
#include "features/admin/admin_screen.h"

#include "features/admin/admin_leave_guard.h"
#include "features/admin/admin_menu.h"
#include "features/admin/admin_overview.h"
#include "features/admin/admin_section_body.h"
#include "features/admin/widgets/admin_card.h"

#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/router/navigator_stack.h"
#include "core/session/session_controller.h"
#include "core/shell/shell_scaffold.h"
#include "core/state/provider.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/state_views.h"
#include "core/widgets/widget_tasks.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int kAdminMenuPanelWidth = 272;
constexpr int kAdminScreenGap = 16;

const QString kAdminTitle = u"Verwaltung"_s;

// A white surface for the narrow forms.
QWidget *onCanvas(QWidget *child, QWidget *parent)
{
    auto *surface = new QWidget(parent);
    surface->setObjectName(u"admin-narrow-surface"_s);
    surface->setAutoFillBackground(true);
    QPalette pal = surface->palette();
    pal.setColor(QPalette::Window, DesignTokens::of().canvas());
    surface->setPalette(pal);
    auto *column = new QVBoxLayout(surface);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(child);
    return surface;
}

// Asks the guard, then moves. The parameters are copies that live in the coroutine's frame, and
// the two QPointers turn null if the screen or the scope is destroyed while the question is open;
// both are therefore checked again after the await.
QCoro::Task<void> leaveAdminScreen(QPointer<AdminScreen> screen, QPointer<ProviderScope> scope, QString location,
                                   bool popFirst)
{
    if (!screen || !scope)
        co_return;
    const std::shared_ptr<AdminLeaveGuard> guard = scope->read(adminLeaveGuardProvider);
    const bool leave = co_await guard->confirmLeave(screen);
    // Only while the screen is still shown: a page that went meanwhile moves nothing.
    if (!leave || !screen || !scope || !screen->isVisible())
        co_return;
    const std::shared_ptr<AppRouter> router = scope->read(appRouterProvider);
    // Only goBack asks for a pop. With nothing to pop, for example when the section was opened
    // directly by its path, the fixed location is used instead.
    if (popFirst && router->canPop())
        router->pop();
    else
        router->go(location);
}

} // namespace

AdminScreen::AdminScreen(ProviderScope &scope, std::optional<AdminSection> section, std::optional<QString> tab,
                         QWidget *parent)
    : QWidget(parent), m_scope(scope), m_section(section), m_tab(std::move(tab))
{
    setObjectName(u"admin-screen"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *holder = new QWidget;
    holder->setObjectName(u"admin-screen-content"_s);
    m_holder = new QVBoxLayout(holder);
    m_holder->setContentsMargins(0, 0, 0, 0);
    ShellScaffoldOptions options;
    options.title = kAdminTitle;
    m_frame = new ShellScaffold(scope, options, holder, this);
    layout->addWidget(m_frame);
    // The back gestures ask like the back button while an editor holds unsaved changes.
    NavigatorStack::guardBack(this, [this] {
        // Without unsaved changes nothing is asked and the answer is false. Otherwise goBack only
        // starts the question, and true is returned before the user has answered it.
        if (!m_scope.read(adminLeaveGuardProvider)->hasUnsavedChanges())
            return false;
        goBack();
        return true;
    });
    // So does a move that drops the screen (the rail's "Verwaltung" chosen again).
    NavigatorStack::guardLeave(this, [this](std::function<void()> proceed) {
        if (!m_scope.read(adminLeaveGuardProvider)->hasUnsavedChanges())
            return false;
        const QPointer<AdminScreen> self(this);
        const std::shared_ptr<AdminLeaveGuard> guard = m_scope.read(adminLeaveGuardProvider);
        // The caller gets its true at once and the move waits in proceed, which runs later and
        // only if the user agreed and the screen still exists.
        runReported(this, [self, guard, proceed]() -> QCoro::Task<void> {
            const bool leave = co_await guard->confirmLeave(self);
            if (leave && self)
                proceed();
        });
        return true;
    });
    // The forms are built once the window's width is known (first shown).
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &) {
        if (m_wide)
            decide();
    });
}

AdminMenu *AdminScreen::menu() const
{
    return m_menu;
}

AdminSectionBody *AdminScreen::body() const
{
    return m_body;
}

void AdminScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    decide();
}

// A hidden screen ignores the new size; the next showEvent calls decide and catches up.
void AdminScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        decide();
}

// Both members start empty, and an empty optional equals neither true nor false, so the first call
// always builds. After that only a change counts: with the breakpoint at 840, going from 1000 to
// 900 builds nothing, going from 900 to 800 does. A session change that leaves the right as it was
// builds nothing here either, as the section's body follows the session itself.
void AdminScreen::decide()
{
    const std::optional<Session> session = m_scope.read(sessionProvider);
    const bool allowed = session && session->canAccessAdministration();
    const bool wide = isWide(this);
    if (m_wide == wide && m_allowed == allowed)
        return;
    // Stored before build, so that a resize arriving while the content is being built finds no
    // difference and does not build a second time.
    m_wide = wide;
    m_allowed = allowed;
    build(wide, allowed);
}

// Replaces everything inside the frame. The order matters: save the body and the query, retire the
// old content, set the frame's options, then build and show the new content.
void AdminScreen::build(bool wide, bool allowed)
{
    // The section's body outlives the forms around it.
    if (m_body) {
        // The body is still a child of the old content and would be destroyed together with it;
        // the screen takes it over until the new form adopts it.
        m_body->hide();
        m_body->setParent(this);
    }
    // A window resized across the breakpoint keeps the query of its menu.
    if (m_menu)
        m_searchText = m_menu->searchText();
    if (m_content)
        retireContent(m_content);
    // Cleared by hand, since a QPointer becomes null only when the object is really destroyed. A
    // narrow section page has no menu and leaves this null, while m_searchText keeps the query for
    // the next menu.
    m_menu = nullptr;

    ShellScaffoldOptions options;
    options.title = kAdminTitle;
    if (!allowed) {
        // Without rights the section goes; rights that come back build it anew.
        if (m_body)
            retireContent(m_body);
        // Must be null, or the check below would take the retired body for a usable one when the
        // rights return.
        m_body = nullptr;
        m_frame->setOptions(options);
        m_content = new EmptyState(Icon::Lock, u"Keine Verwaltungsrechte"_s,
                                   u"Die Verwaltung steht Organisations- und Stations-Admins zur Verfügung."_s);
        m_holder->addWidget(m_content);
        m_content->show();
        return;
    }
    if (m_section && !m_body)
        m_body = new AdminSectionBody(m_scope, *m_section, m_tab, this);
    options.showStationSwitcher = true;
    if (m_section) {
        options.title = kAdminTitle + u" · "_s + m_section->label();
        options.narrowTitle = m_section->shortTitle();
        if (!wide) {
            auto *back = new QToolButton;
            back->setObjectName(u"admin-back"_s);
            back->setAutoRaise(true);
            back->setToolTip(u"Zurück"_s);
            back->setAccessibleName(u"Zurück zur Verwaltung"_s);
            back->setIcon(tintedIcon(Icon::ChevronLeft, DesignTokens::of().textPrimary()));
            connect(back, &QToolButton::clicked, this, [this] { goBack(); });
            options.leading = back;
            // A narrow page offers the station switcher only where the section depends on the
            // station; the wide form and the menu page have it regardless.
            options.showStationSwitcher = m_section->scope() == AdminScope::Station;
        }
    }
    m_frame->setOptions(options);
    m_content = wide ? wideContent() : narrowContent();
    m_holder->addWidget(m_content);
    m_content->show();
    // The body was hidden explicitly when it was taken out, and Qt does not show such a child
    // along with its parent.
    if (m_body)
        m_body->show();
    // The section's body was made before the menu beside it: Tab takes the menu first, as it is read.
    setTabOrderByLayout(m_content);
}

// Puts the menu in a fixed column and gives the rest to the overview or the section. With 900 px
// inside the margins, 900 - 272 - 16 leaves 612 for the content.
QWidget *AdminScreen::wideContent()
{
    auto *row = new QWidget;
    row->setObjectName(u"admin-wide"_s);
    auto *line = new QHBoxLayout(row);
    // The overview scrolls up to the window's edge and keeps its own margin there.
    line->setContentsMargins(DesignTokens::kSpaceXl, DesignTokens::kSpaceXs, m_section ? DesignTokens::kSpaceXl : 0,
                             DesignTokens::kSpaceLXl);
    line->setSpacing(kAdminScreenGap);

    AdminMenuOptions options;
    options.openSection = m_section;
    options.open = [this](AdminSection section) { openSection(section); };
    options.dense = true;
    options.openOverview = [this] { openOverview(); };
    options.searchText = m_searchText;
    m_menu = new AdminMenu(m_scope, std::move(options));
    auto *panel = new AdminCard(m_menu, 0, row);
    panel->setObjectName(u"admin-menu-panel"_s);
    panel->setFixedWidth(kAdminMenuPanelWidth);
    line->addWidget(panel);

    if (!m_section) {
        const QPointer<AdminScreen> self(this);
        auto *overview = new AdminOverview(m_scope, [self](const QString &id) {
            // The overview names its target by id; an unknown id, or a click that arrives after
            // the screen is gone, does nothing.
            if (const std::optional<AdminSection> section = AdminSection::fromId(id); self && section)
                self->openSection(*section);
        }, row);
        line->addWidget(overview, 1);
    } else {
        auto *card = new AdminCard(m_body, 0, row);
        card->setObjectName(u"admin-section-card"_s);
        // Sections lay themselves out for any width; the card never widens the window.
        card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(card, 1);
    }
    return row;
}

// A section fills the page alone. Without one, the compact overview is handed to the menu as its
// first entry, so both scroll as one page and the menu needs no way back to the overview.
QWidget *AdminScreen::narrowContent()
{
    if (m_section)
        return onCanvas(m_body, nullptr);
    const QPointer<AdminScreen> self(this);
    AdminMenuOptions options;
    options.open = [this](AdminSection section) { openSection(section); };
    options.searchText = m_searchText;
    options.first = {new AdminOverviewCompact(m_scope, [self](const QString &id) {
        if (const std::optional<AdminSection> section = AdminSection::fromId(id); self && section)
            self->openSection(*section);
    })};
    m_menu = new AdminMenu(m_scope, std::move(options));
    return onCanvas(m_menu, nullptr);
}

// m_section is set only by the constructor. The move goes through the router, whose page factory
// makes an AdminScreen for the new section, so this screen does not switch its own content.
void AdminScreen::openSection(AdminSection section)
{
    if (m_section == section)
        return;
    leaveTo(AppRoutes::adminSection(section.id()));
}

void AdminScreen::openOverview()
{
    if (!m_section)
        return;
    leaveTo(u"/admin"_s);
}

void AdminScreen::goBack()
{
    const QPointer<AdminScreen> self(this);
    const QPointer<ProviderScope> scope(&m_scope);
    runReported(this, [self, scope] { return leaveAdminScreen(self, scope, u"/admin"_s, true); });
}

// Goes to the location without trying a pop, also when there is a page below to return to.
void AdminScreen::leaveTo(QString location)
{
    const QPointer<AdminScreen> self(this);
    const QPointer<ProviderScope> scope(&m_scope);
    runReported(this, [self, scope, location] { return leaveAdminScreen(self, scope, location, false); });
}
