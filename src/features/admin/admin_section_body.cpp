/*
 * Hosts the view of one section, or a notice saying why it cannot be shown. Each session value
 * passes through noticeFor and is turned into a key; only a new key replaces the content, so a
 * session refresh that changes nothing relevant keeps the view and what was typed in it. The
 * section and tab stay fixed for the life of the widget.
 */
#include "features/admin/admin_section_body.h"

#include "core/router/app_routes.h"
#include "core/router/route_pages.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/state_views.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString kNoRightTitle = u"Keine Berechtigung"_s;
const QString kNoRightMessage = u"Dieser Bereich ist Organisations-Admins vorbehalten."_s;

} // namespace

AdminSectionBody::AdminSectionBody(ProviderScope &scope, AdminSection section, std::optional<QString> tab,
                                   QWidget *parent)
    : QWidget(parent), m_scope(scope), m_section(section), m_tab(std::move(tab))
{
    setObjectName(u"admin-section-body"_s);
    setProperty("section", section.id());
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    watchProvider(this, scope, sessionProvider, [this](const std::optional<Session> &session) { showFor(session); });
}

// The checks run from general to specific, and the first that fails gives the text. Organisation
// sections are done after the first one; only station sections go on to need a selected station
// and the right to administer it.
std::optional<AdminSectionBody::Notice> AdminSectionBody::noticeFor(AdminSection section,
                                                                    const std::optional<Session> &session)
{
    if (!session || !session->organization || !section.isVisibleFor(*session))
        return Notice{Icon::Lock, kNoRightTitle, kNoRightMessage};
    if (section.scope() == AdminScope::Organization)
        return std::nullopt;
    if (!session->station) {
        return Notice{Icon::DomainDisabled, u"Keine Station"_s,
                      session->isOrgAdmin() ? u"Lege zuerst unter „Stationen“ eine Station an."_s
                                            : u"Dir ist noch keine Station zugeordnet."_s};
    }
    if (!session->canAdministerStation()) {
        return Notice{Icon::Lock, u"Keine Admin-Rechte für "_s + session->station->name,
                      u"Wähle oben eine Station, die du verwaltest."_s};
    }
    return std::nullopt;
}

// Joins the section's id and its owner's id: a section "abc" of station 7 gives "abc-7", so
// choosing station 8 builds a new view, while an organisation section stays as it is.
QString AdminSectionBody::viewKeyFor(AdminSection section, const Session &session)
{
    const qint64 owner = section.scope() == AdminScope::Organization
        ? (session.organization ? session.organization->organizationId : 0)
        : (session.station ? session.station->id : 0);
    return section.id() + u'-' + QString::number(owner);
}

QWidget *AdminSectionBody::makeView(ProviderScope &scope, AdminSection section, const AdminSectionContext &context)
{
    if (QWidget *view = section.makeView(scope, context))
        return view;
    // A section that returns no view gets a placeholder with its path, so callers always receive a
    // widget.
    return new PlaceholderPage(AppRoutes::adminSection(section.id()));
}

void AdminSectionBody::showFor(const std::optional<Session> &session)
{
    const std::optional<Notice> notice = noticeFor(m_section, session);
    // A notice's key is its text, so that a new station name shows.
    const QString key = notice ? u"notice:"_s + notice->title + u'\n' + notice->message
                               : viewKeyFor(m_section, *session);
    if (m_content && key == m_key)
        return;
    m_key = key;
    m_notice = notice.has_value();
    if (m_content)
        retireContent(m_content);
    if (notice) {
        m_content = new EmptyState(notice->icon, notice->title, notice->message, std::nullopt, this);
    } else {
        AdminSectionContext context;
        context.organizationId = session->organization->organizationId;
        // Organisation sections get 0 as station id, even when a station is selected, because
        // their key would not change with it.
        context.stationId = m_section.scope() == AdminScope::Station ? session->station->id : 0;
        context.tab = m_tab;
        m_content = makeView(m_scope, m_section, context);
    }
    m_content->setProperty("viewKey", key);
    m_column->addWidget(m_content);
    m_content->show();
}
