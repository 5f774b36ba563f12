#include "features/admin/admin_section_body.h"

#include "features/admin/account_types/account_types_section.h"
#include "features/admin/highlights/highlights_section.h"
#include "features/admin/join_requests/join_requests_list.h"
#include "features/admin/members/members_section.h"
#include "features/admin/rotation/rotation_section.h"
#include "features/admin/rules/rule_book_section.h"
#include "features/admin/shift_types/shift_types_section.h"
#include "features/admin/sick_reports/sick_reports_section.h"
#include "features/admin/staffing/staffing_section.h"
#include "features/admin/station_accounts/station_accounts_section.h"
#include "features/admin/station_contacts/station_contacts_section.h"
#include "features/admin/stations/stations_section.h"
#include "features/admin/swaps/swap_approvals_section.h"
#include "features/admin/team/team_section.h"
#include "features/admin/time_off/time_off_inbox_section.h"

#include "core/router/app_routes.h"
#include "core/router/route_pages.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/widgets/layout_aids.h"
#include "core/widgets/state_views.h"

#include <QVBoxLayout>

#include <array>
#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Lists that refresh themselves do so this often while they are shown.
constexpr std::chrono::seconds kAdminListRefresh(30);

using AdminSectionView = QWidget *(*)(ProviderScope &scope, const AdminSectionContext &context);

// One row per section, in index order. A section whose view is not built yet
// has none and shows the placeholder.
constexpr std::array<AdminSectionView, AdminSection::kCount> kAdminSectionViews{{
    [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
        return new JoinRequestsList(scope, c.organizationId, kAdminListRefresh);
    },
    [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
        return new MembersSection(scope, c.organizationId, c.tab);
    },
    [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
        return new StationsSection(scope, c.organizationId);
    },
    [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
        return new AccountTypesSection(scope, c.organizationId);
    },
    // rules: the check rules and the accrual rules, on the route's tab ("accrual-rules" asks for "gutschriften").
    [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
        return new RuleBookSection(scope, c.organizationId, RuleBookTab::fromId(c.tab));
    },
    [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
        return new TeamSection(scope, c.organizationId, c.stationId);
    },
    [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
        return new SwapApprovalsSection(scope, c.stationId);
    },
    [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
        return new TimeOffInboxSection(scope, c.stationId, kAdminListRefresh);
    },
    [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
        return new SickReportsSection(scope, c.stationId);
    },
    [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
        return new StationContactsSection(scope, c.stationId);
    },
    [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
        return new RotationSection(scope, c.stationId);
    },
    [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
        return new ShiftTypesSection(scope, c.organizationId, c.stationId);
    },
    [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
        return new HighlightsSection(scope, c.stationId);
    },
    [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
        return new StaffingSection(scope, c.stationId);
    },
    [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
        return new StationAccountsSection(scope, c.organizationId, c.stationId);
    },
}};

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

QString AdminSectionBody::viewKeyFor(AdminSection section, const Session &session)
{
    const qint64 owner = section.scope() == AdminScope::Organization
        ? (session.organization ? session.organization->organizationId : 0)
        : (session.station ? session.station->id : 0);
    return section.id() + u'-' + QString::number(owner);
}

bool AdminSectionBody::hasView(AdminSection section)
{
    return kAdminSectionViews[std::size_t(section.index())] != nullptr;
}

QWidget *AdminSectionBody::makeView(ProviderScope &scope, AdminSection section, const AdminSectionContext &context)
{
    if (const AdminSectionView view = kAdminSectionViews[std::size_t(section.index())])
        return view(scope, context);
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
        context.stationId = m_section.scope() == AdminScope::Station ? session->station->id : 0;
        context.tab = m_tab;
        m_content = makeView(m_scope, m_section, context);
    }
    m_content->setProperty("viewKey", key);
    m_column->addWidget(m_content);
    m_content->show();
}
