#include "features/admin/admin_pages.h"

#include "features/admin/admin_leave_guard.h"
#include "features/admin/admin_overview.h"

#include "features/admin/highlights/highlights_section.h"
#include "features/admin/shift_types/shift_types_section.h"
#include "features/admin/stations/stations_section.h"

#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/router/route_pages.h"
#include "core/session/session_controller.h"
#include "core/shell/shell_scaffold.h"
#include "core/state/provider.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/widget_tasks.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kShiftTypes = u"shift-types"_s;
const QString kStations = u"stations"_s;
const QString kHighlights = u"highlights"_s;

// What decides the body: a new organisation or station is a new section, and
// so discards its unsaved input.
struct SectionKey {
    bool allowed = false;
    qint64 organizationId = 0;
    qint64 stationId = 0;
    friend bool operator==(const SectionKey &, const SectionKey &) = default;
};

SectionKey keyFor(const QString &section, const std::optional<Session> &session)
{
    if (!session || !session->organization)
        return {};
    const qint64 organizationId = session->organization->organizationId;
    if (section == kStations)
        return {session->isOrgAdmin(), organizationId, 0};
    if (!session->station)
        return {};
    return {session->canAdministerStation(), organizationId, session->station->id};
}

// The section for the session's organisation and station, built anew when they change.
class InterimSectionBody final : public QWidget {
public:
    InterimSectionBody(ProviderScope &scope, QString section, QString location)
        : m_scope(&scope), m_section(std::move(section)), m_location(std::move(location))
    {
        setObjectName(u"admin-section-body"_s);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &session) { show(session); });
    }

private:
    void show(const std::optional<Session> &session)
    {
        const SectionKey key = keyFor(m_section, session);
        if (m_content && key == m_key)
            return;
        m_key = key;
        if (m_content)
            m_content->deleteLater();
        QWidget *content = nullptr;
        if (!key.allowed || !m_scope)
            content = new PlaceholderPage(m_location);
        else if (m_section == kStations)
            content = new StationsSection(*m_scope, key.organizationId);
        else if (m_section == kHighlights)
            content = new HighlightsSection(*m_scope, key.stationId);
        else
            content = new ShiftTypesSection(*m_scope, key.organizationId, key.stationId);
        m_content = content;
        m_column->addWidget(content);
    }

    QPointer<ProviderScope> m_scope;
    QString m_section;
    QString m_location;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_content;
    SectionKey m_key;
};

QWidget *adminSectionPage(const RoutePage &page, ProviderScope &scope)
{
    ShellScaffoldOptions options;
    options.impliedBackButton = true;
    if (page.section != kShiftTypes && page.section != kStations && page.section != kHighlights) {
        options.title = u"Verwaltung"_s;
        options.showStationSwitcher = true;
        return new ShellScaffold(scope, options, new PlaceholderPage(page.location));
    }
    const QString label = page.section == kStations ? u"Stationen"_s
                          : page.section == kHighlights ? u"Hervorhebungen"_s
                                                        : u"Dienstarten"_s;
    options.title = u"Verwaltung · "_s + label;
    options.showStationSwitcher = page.section != kStations;
    return new ShellScaffold(scope, options, new InterimSectionBody(scope, page.section, page.location));
}

QCoro::Task<void> openSectionAfterLeave(QPointer<QWidget> context, QPointer<ProviderScope> scope, QString sectionId)
{
    if (!context || !scope)
        co_return;
    const std::shared_ptr<AdminLeaveGuard> guard = scope->read(adminLeaveGuardProvider);
    if (!co_await guard->confirmLeave(context) || !context || !scope)
        co_return;
    scope->read(appRouterProvider)->go(AppRoutes::adminSection(sectionId));
}

// Until the administration screen exists: the wide overview on wide
// windows, the compact one (scrolling, with the page's margins) on narrow ones.
class InterimOverviewBody final : public QWidget {
public:
    explicit InterimOverviewBody(ProviderScope &scope) : m_scope(&scope)
    {
        setObjectName(u"admin-overview-page"_s);
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        decide();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        decide();
    }

private:
    void decide()
    {
        const bool wide = isWide(this);
        if (m_content && wide == m_wide)
            return;
        m_wide = wide;
        if (m_content)
            retireContent(m_content);
        if (!m_scope)
            return;
        const QPointer<ProviderScope> scope = m_scope;
        const QPointer<QWidget> self(this);
        OpenAdminSection open = [self, scope](const QString &sectionId) {
            runReported(self, [self, scope, sectionId] { return openSectionAfterLeave(self, scope, sectionId); });
        };
        if (wide) {
            m_content = new AdminOverview(*m_scope, std::move(open), this);
        } else {
            auto *holder = new QWidget;
            auto *column = new QVBoxLayout(holder);
            column->setContentsMargins(16, 12, 16, 24);
            column->addWidget(new AdminOverviewCompact(*m_scope, std::move(open), holder));
            column->addStretch(1);
            m_content = verticalScrollArea(holder, this);
        }
        m_column->addWidget(m_content);
    }

    QPointer<ProviderScope> m_scope;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_content;
    bool m_wide = false;
};

QWidget *adminOverviewPage(const RoutePage &, ProviderScope &scope)
{
    ShellScaffoldOptions options;
    options.title = u"Verwaltung"_s;
    options.showStationSwitcher = true;
    return new ShellScaffold(scope, options, new InterimOverviewBody(scope));
}

} // namespace

void registerAdminPages(RoutePages &pages)
{
    pages.set(RouteId::AdminSection, adminSectionPage);
    pages.set(RouteId::Admin, adminOverviewPage);
}
