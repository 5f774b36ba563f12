#include "features/admin/admin_pages.h"

#include "features/admin/highlights/highlights_section.h"
#include "features/admin/shift_types/shift_types_section.h"
#include "features/admin/stations/stations_section.h"

#include "core/router/route_pages.h"
#include "core/session/session_controller.h"
#include "core/shell/shell_scaffold.h"
#include "core/state/provider.h"

#include <QPointer>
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

} // namespace

void registerAdminPages(RoutePages &pages)
{
    pages.set(RouteId::AdminSection, adminSectionPage);
}
