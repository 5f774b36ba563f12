/*
 * Answers what the app asks about an administration section or a menu group from two constant
 * tables, one with a row per section and one with a row per group. A section's or group's numeric
 * value is the index of its row, so a lookup is a plain array access. A route's id becomes a
 * section through a scan of the rows, and the row's function then builds the widget. Who may see
 * or use a section follows from the row's flags and the session's roles. The menu goes the other
 * way, from a group to its sections in row order, and leaves out what the session may not see or
 * what has nothing open.
 */
#include "features/admin/admin_sections.h"

#include "features/admin/account_types/account_types_section.h"
#include "features/admin/highlights/highlights_section.h"
#include "features/admin/join_requests/join_request_actions.h"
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
#include "features/sick/sick_providers.h"
#include "features/swaps/swap_providers.h"
#include "features/time_off/time_off_providers.h"

#include "core/session/session_controller.h"

#include <chrono>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Lists that refresh themselves do so this often while they are shown.
constexpr std::chrono::seconds kAdminListRefresh(30);

using AdminSectionView = QWidget *(*)(ProviderScope &scope, const AdminSectionContext &context);

// WhileOpen makes visibleSections drop the section when its count is below 1. Always keeps it
// listed at any count: "swaps" with 0 open stays in the menu.
enum class Listing : quint8 { Always, WhileOpen };

// Holds literals and pointers alone, so that the whole table can be constexpr and be checked at
// compile time. The rows are filled by position: a new field needs a value at the same place in
// every row.
struct AdminSectionRow {
    AdminSection::Value section;
    const char *id;
    AdminMenuGroup::Value group;
    const char *label;  // UTF-8, as are the texts after it
    const char *shortTitle;
    const char *description;
    Icon icon;
    AdminScope scope;
    bool orgAdminOnly;
    Listing listing;
    // The address of a provider that lives elsewhere, not owned here; null when the section has no
    // count.
    const Provider<int> *count;
    // A plain function pointer, so the lambdas in the rows cannot capture; what a view needs has
    // to come in through its two parameters. Null makes makeView return null.
    AdminSectionView view;
};

// Names for the flag columns, so that a row does not show a bare true, false or nullptr. kAnyAdmin
// is the false of orgAdminOnly: organisation admins and station admins both see the section.
constexpr AdminScope kOrgScope = AdminScope::Organization;
constexpr AdminScope kStationScope = AdminScope::Station;
constexpr bool kOrgAdminOnly = true;
constexpr bool kAnyAdmin = false;
constexpr const Provider<int> *kNoCount = nullptr;

// One row per section, in the order of AdminSection::Value; a group lists
// its sections in this order. Adding a section is adding its name and its row.
constexpr std::array<AdminSectionRow, AdminSection::kCount> kAdminSectionRows{{
    // Open join requests are listed with their count, for those who may decide them.
    {AdminSection::Requests, "requests", AdminMenuGroup::Organization, "Beitrittsanfragen", "Beitrittsanfragen",
     "Neue Kollegen bestätigen oder ablehnen", Icon::HowToReg, kOrgScope, kAnyAdmin, Listing::WhileOpen,
     &openJoinRequestCountProvider, [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
         return new JoinRequestsList(scope, c.organizationId, kAdminListRefresh);
     }},
    {AdminSection::Members, "members", AdminMenuGroup::Organization, "Mitglieder", "Mitglieder",
     "Mitglieder der Organisation, Rollen vergeben, per E-Mail einladen", Icon::Group, kOrgScope, kAnyAdmin,
     Listing::Always, kNoCount, [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
         // The route's tab goes on as it came, so it may be nullopt.
         return new MembersSection(scope, c.organizationId, c.tab);
     }},
    {AdminSection::Stations, "stations", AdminMenuGroup::Organization, "Stationen", "Stationen",
     "Stationen anlegen, umbenennen und löschen", Icon::Domain, kOrgScope, kOrgAdminOnly, Listing::Always, kNoCount,
     [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
         return new StationsSection(scope, c.organizationId);
     }},
    {AdminSection::AccountTypes, "account-types", AdminMenuGroup::Organization, "Kontoarten", "Kontoarten",
     "Stundenkontingente: Urlaub, Überstunden, Nachtdienst-Gutstunden …", Icon::AccountBalanceWallet, kOrgScope,
     kOrgAdminOnly, Listing::Always, kNoCount, [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
         return new AccountTypesSection(scope, c.organizationId);
     }},
    // The check rules and the accrual rules, on the route's tab ("accrual-rules" asks for "gutschriften").
    {AdminSection::Rules, "rules", AdminMenuGroup::Organization, "Regelwerk", "Regelwerk",
     "Prüfregeln und Gutschrift-Regeln, z. B. je Nachtdienst +2:00 h", Icon::Gavel, kOrgScope, kOrgAdminOnly,
     Listing::Always, kNoCount, [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
         return new RuleBookSection(scope, c.organizationId, RuleBookTab::fromId(c.tab));
     }},
    {AdminSection::Team, "team", AdminMenuGroup::Team, "Stationsteam", "Team",
     "Mitglieder, Wochenstunden, Qualifikation und Schutzprofile", Icon::Badge, kStationScope, kAnyAdmin,
     Listing::Always, kNoCount, [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
         return new TeamSection(scope, c.organizationId, c.stationId);
     }},
    {AdminSection::SwapApprovals, "swaps", AdminMenuGroup::Inbox, "Tauschfreigaben", "Tausch",
     "Angenommene Tausche im freigegebenen Plan freigeben oder ablehnen", Icon::SwapHoriz, kStationScope, kAnyAdmin,
     Listing::Always, &pendingApprovalCountProvider, [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
         return new SwapApprovalsSection(scope, c.stationId);
     }},
    {AdminSection::TimeOff, "time-off", AdminMenuGroup::Inbox, "NG-Anträge", "NG-Anträge",
     "Früher gehen, NG-Tage und Zeiträume genehmigen, ablehnen oder widerrufen", Icon::EventBusy, kStationScope,
     kAnyAdmin, Listing::Always, &openTimeOffApprovalCountProvider,
     [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
         return new TimeOffInboxSection(scope, c.stationId, kAdminListRefresh);
     }},
    {AdminSection::SickReports, "sick-reports", AdminMenuGroup::Inbox, "Krankmeldungen", "Krankmeldungen",
     "Krankmeldungen ansehen, Ersatz anfragen, Bestätigungen", Icon::Sick, kStationScope, kAnyAdmin, Listing::Always,
     &unacknowledgedSickReportCountProvider, [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
         return new SickReportsSection(scope, c.stationId);
     }},
    {AdminSection::Contacts, "contacts", AdminMenuGroup::Team, "Erreichbarkeit", "Erreichbarkeit",
     "Telefonnummern für „Krank melden“ und Benachrichtigung", Icon::ContactPhone, kStationScope, kAnyAdmin,
     Listing::Always, kNoCount, [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
         return new StationContactsSection(scope, c.stationId);
     }},
    {AdminSection::ShiftTypes, "shift-types", AdminMenuGroup::Setup, "Dienstarten", "Dienstarten",
     "Kürzel, Zeiten, Farben und Abwesenheiten", Icon::Schedule, kStationScope, kAnyAdmin, Listing::Always, kNoCount,
     [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
         return new ShiftTypesSection(scope, c.organizationId, c.stationId);
     }},
    {AdminSection::Staffing, "staffing", AdminMenuGroup::Setup, "Besetzung", "Besetzung",
     "Mindestbesetzung je Dienstart oder Zeitfenster", Icon::StackedBarChart, kStationScope, kAnyAdmin,
     Listing::Always, kNoCount, [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
         return new StaffingSection(scope, c.stationId);
     }},
    {AdminSection::Rotation, "rotation", AdminMenuGroup::Setup, "Schreibreihenfolge", "Rad",
     "Das Rad: jedes Monat schreibt jemand anderer als Erster", Icon::Autorenew, kStationScope, kAnyAdmin,
     Listing::Always, kNoCount, [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
         return new RotationSection(scope, c.stationId);
     }},
    {AdminSection::Highlights, "highlights", AdminMenuGroup::Setup, "Hervorhebungen", "Hervorhebungen",
     "Farben, Rahmen und Streifen für Krankmeldungen und Anträge im Dienstplan", Icon::Palette, kStationScope,
     kAnyAdmin, Listing::Always, kNoCount, [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
         return new HighlightsSection(scope, c.stationId);
     }},
    {AdminSection::StationAccounts, "accounts", AdminMenuGroup::Team, "Konten der Station", "Konten",
     "Salden, Buchungen und Sammelbuchungen", Icon::Savings, kStationScope, kAnyAdmin, Listing::Always, kNoCount,
     [](ProviderScope &scope, const AdminSectionContext &c) -> QWidget * {
         return new StationAccountsSection(scope, c.organizationId, c.stationId);
     }},
}};

// Compares each row's section with its position. With the rows of Rules (4) and Team (5) swapped,
// i = 4 would find Team and the build would stop. A missing row is caught too: the array is kCount
// long, and its unfilled end reads as value 0, Requests, which does not match its index.
constexpr bool adminSectionRowsFollowTheEnum()
{
    for (std::size_t i = 0; i < kAdminSectionRows.size(); ++i) {
        if (kAdminSectionRows[i].section != AdminSection::Value(i))
            return false;
    }
    return true;
}
static_assert(adminSectionRowsFollowTheEnum(), "kAdminSectionRows lists every section once, in index order");

// Needs the order checked above: AccountTypes is 3 and reads the fourth row. The index is not
// tested against the table's size, so the section must hold one of the enum's names.
const AdminSectionRow &rowOf(AdminSection section)
{
    return kAdminSectionRows[std::size_t(section.index())];
}

// A group's texts and flags, read by position as with the sections. Its scope is stated here a
// second time and has to agree with the scope in the rows of its sections.
struct AdminMenuGroupRow {
    AdminMenuGroup::Value group;
    const char *id;
    const char *label;
    AdminScope scope;
    bool collapsible;
};

// Indexed by AdminMenuGroup::Value, so the rows must stand in the enum's order: Setup is 2 and
// reads the third row. Reordering the enum means reordering this table as well.
constexpr std::array<AdminMenuGroupRow, AdminMenuGroup::kCount> kAdminMenuGroupRows{{
    {AdminMenuGroup::Inbox, "inbox", "Anfragen", kStationScope, false},
    {AdminMenuGroup::Team, "team", "Team", kStationScope, false},
    {AdminMenuGroup::Setup, "setup", "Dienstplan einrichten", kStationScope, true},
    {AdminMenuGroup::Organization, "organization", "Organisation", kOrgScope, false},
}};

// Expands to one initialiser per row. AdminSection has no default constructor, so an array of them
// cannot be created empty and filled in a loop; it needs all its values at once.
template<std::size_t... I>
constexpr std::array<AdminSection, sizeof...(I)> sectionsInRowOrder(std::index_sequence<I...>)
{
    return {{kAdminSectionRows[I].section...}};
}

// A group's sections, in the rows' order.
const QList<AdminSection> &groupSections(AdminMenuGroup group)
{
    // Built on the first call and kept for the rest of the run, which is why callers may hold on
    // to the returned reference.
    static const std::array<QList<AdminSection>, AdminMenuGroup::kCount> sections = [] {
        std::array<QList<AdminSection>, AdminMenuGroup::kCount> byGroup;
        // Rows of one group need not be neighbours: Team collects rows 5, 9 and 14, which gives
        // Team, Contacts and StationAccounts in that order.
        for (const AdminSectionRow &row : kAdminSectionRows)
            byGroup[std::size_t(row.group)].append(row.section);
        return byGroup;
    }();
    return sections[std::size_t(group.value())];
}

} // namespace

std::optional<AdminSection> AdminSection::fromId(const QString &id)
{
    // An id without a row of its own, so it is tested before the scan. The result is the plain
    // section, whose id() gives "rules"; the wish for the accrual tab is not part of it and must
    // reach the view through the context's tab.
    if (id == u"accrual-rules"_s)
        return AdminSection::Rules;
    for (const AdminSectionRow &row : kAdminSectionRows) {
        if (id == QLatin1String(row.id))
            return row.section;
    }
    // Also the answer for an empty id and for one in another case, such as "Team".
    return std::nullopt;
}

const std::array<AdminSection, AdminSection::kCount> &AdminSection::all()
{
    // Worked out at compile time from the rows, so a new row appears here without a further
    // change.
    static constexpr std::array<AdminSection, kCount> sections = sectionsInRowOrder(std::make_index_sequence<kCount>());
    return sections;
}

// Each call makes a new string from the row's bytes. Ids are plain ASCII, so Latin-1 reads them
// correctly; the texts hold umlauts and dashes of several bytes and need UTF-8.
QString AdminSection::id() const { return QString::fromLatin1(rowOf(*this).id); }
QString AdminSection::label() const { return QString::fromUtf8(rowOf(*this).label); }
QString AdminSection::shortTitle() const { return QString::fromUtf8(rowOf(*this).shortTitle); }
QString AdminSection::description() const { return QString::fromUtf8(rowOf(*this).description); }
Icon AdminSection::icon() const { return rowOf(*this).icon; }
AdminScope AdminSection::scope() const { return rowOf(*this).scope; }
bool AdminSection::orgAdminOnly() const { return rowOf(*this).orgAdminOnly; }
bool AdminSection::listedWhileOpenOnly() const { return rowOf(*this).listing == Listing::WhileOpen; }
const Provider<int> *AdminSection::countProvider() const { return rowOf(*this).count; }

// Makes a new widget on each call and passes it no parent, so the caller has to give it one or
// delete it. The session is not looked at here: whether the user may use the section is answered
// by isUsableFor beforehand.
QWidget *AdminSection::makeView(ProviderScope &scope, const AdminSectionContext &context) const
{
    const AdminSectionView view = rowOf(*this).view;
    return view ? view(scope, context) : nullptr;
}

// A session that is station admin but not organisation admin sees Members, yet not Stations,
// AccountTypes or Rules.
bool AdminSection::isVisibleFor(const Session &session) const
{
    if (orgAdminOnly())
        return session.isOrgAdmin();
    return session.isOrgAdmin() || session.isStationAdminAnywhere();
}

// Stricter than isVisibleFor: an organisation admin with no station selected sees Team but cannot
// use it, while Members is open to them.
bool AdminSection::isUsableFor(const Session &session) const
{
    if (!isVisibleFor(session))
        return false;
    // Organisation sections do not depend on the selected station, so being visible is enough.
    if (scope() == AdminScope::Organization)
        return true;
    // The station is tested first, so canAdministerStation is asked only when one is selected.
    return session.station.has_value() && session.canAdministerStation();
}

const std::array<AdminMenuGroup, AdminMenuGroup::kCount> &AdminMenuGroup::all()
{
    // The menu's order is written out here, apart from the table. A group left out does not
    // compile, because the type has no default value to fill the gap.
    static const std::array<AdminMenuGroup, kCount> groups{Inbox, Team, Setup, Organization};
    return groups;
}

AdminMenuGroup AdminMenuGroup::of(AdminSection section)
{
    return rowOf(section).group;
}

// These accessors use the value directly as the row's index and so rely on the order of
// kAdminMenuGroupRows.
QString AdminMenuGroup::id() const { return QString::fromLatin1(kAdminMenuGroupRows[std::size_t(m_value)].id); }
QString AdminMenuGroup::label() const { return QString::fromUtf8(kAdminMenuGroupRows[std::size_t(m_value)].label); }
AdminScope AdminMenuGroup::scope() const { return kAdminMenuGroupRows[std::size_t(m_value)].scope; }
bool AdminMenuGroup::collapsible() const { return kAdminMenuGroupRows[std::size_t(m_value)].collapsible; }
const QList<AdminSection> &AdminMenuGroup::sections() const { return groupSections(*this); }

// Filters the group's sections and keeps their order. For a station admin, Organization yields
// Members alone with no open request, and Requests, then Members with two.
QList<AdminSection> AdminMenuGroup::visibleSections(const Session &session, const AdminSectionCounts &counts) const
{
    QList<AdminSection> visible;
    for (AdminSection section : sections()) {
        // A section missing from the hash reads as 0, so Requests stays out of the menu until its
        // count has arrived.
        if (section.listedWhileOpenOnly() && counts.value(section.value()) < 1)
            continue;
        if (section.isVisibleFor(session))
            visible.append(section);
    }
    return visible;
}
