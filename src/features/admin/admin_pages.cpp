#include "features/admin/admin_pages.h"

#include "core/router/route_pages.h"
#include "core/session/session_controller.h"
#include "core/shell/shell_scaffold.h"
#include "core/widgets/icons.h"
#include "core/widgets/state_views.h"
#include "features/admin/highlights/highlights_section.h"

#include <QPointer>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace {

using StationView = std::function<QWidget *(ProviderScope &scope, qint64 stationId)>;

// The view of a station section for the selected station while the user may
// administer it; another station gets a fresh view (and drops unsaved input).
class StationSectionBody final : public QWidget {
public:
    StationSectionBody(ProviderScope &scope, StationView view, QWidget *parent = nullptr)
        : QWidget(parent), m_scope(&scope), m_view(std::move(view))
    {
        setObjectName(QStringLiteral("admin-section-body"));
        m_layout = new QVBoxLayout(this);
        m_layout->setContentsMargins(0, 0, 0, 0);
        watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &session) { show(session); });
    }

private:
    void show(const std::optional<Session> &session)
    {
        std::optional<qint64> stationId;
        QWidget *next = nullptr;
        if (session && session->station && session->canAdministerStation())
            stationId = session->station->id;
        if (m_content && stationId == m_stationId)
            return;
        m_stationId = stationId;
        if (stationId) {
            next = m_view(*m_scope, *stationId);
        } else if (session && session->station) {
            next = new EmptyState(Icon::Lock, QStringLiteral("Keine Admin-Rechte für ") + session->station->name,
                                  QStringLiteral("Wähle oben eine Station, die du verwaltest."));
        } else {
            next = new EmptyState(Icon::Domain, QStringLiteral("Keine Station"),
                                  session && session->isOrgAdmin()
                                      ? QStringLiteral("Lege zuerst unter „Stationen“ eine Station an.")
                                      : QStringLiteral("Dir ist noch keine Station zugeordnet."));
        }
        if (m_content) {
            m_content->hide();
            m_content->deleteLater();
        }
        m_content = next;
        m_layout->addWidget(next);
    }

    QPointer<ProviderScope> m_scope;
    StationView m_view;
    QVBoxLayout *m_layout;
    QPointer<QWidget> m_content;
    std::optional<qint64> m_stationId;
};

QWidget *stationSectionPage(ProviderScope &scope, const QString &label, StationView view)
{
    ShellScaffoldOptions options;
    options.title = QStringLiteral("Verwaltung · ") + label;
    options.showStationSwitcher = true;
    options.impliedBackButton = true;
    return new ShellScaffold(scope, options, new StationSectionBody(scope, std::move(view)));
}

} // namespace

void registerAdminPages(RoutePages &pages)
{
    pages.set(RouteId::AdminSection, [](const RoutePage &page, ProviderScope &scope) -> QWidget * {
        // Admin console III
        if (page.section == QStringLiteral("highlights")) {
            return stationSectionPage(scope, QStringLiteral("Hervorhebungen"), [](ProviderScope &s, qint64 stationId) {
                return new HighlightsSection(s, stationId);
            });
        }
        ShellScaffoldOptions options;
        options.title = QStringLiteral("Verwaltung");
        options.showStationSwitcher = true;
        options.impliedBackButton = true;
        return new ShellScaffold(scope, options, new PlaceholderPage(page.location));
    });
}
