#include "features/admin/admin_sections.h"

#include "core/session/session_controller.h"

using namespace Qt::StringLiterals;

namespace {

struct AdminSectionRow {
    AdminSection::Value section;
    const char *id;
    const char *label;  // UTF-8, as are the texts after it
    const char *shortTitle;
    const char *description;
    Icon icon;
    AdminScope scope;
    bool orgAdminOnly;
    bool hidden;
};

constexpr AdminScope kOrgScope = AdminScope::Organization;
constexpr AdminScope kStationScope = AdminScope::Station;

constexpr std::array<AdminSectionRow, AdminSection::kCount> kAdminSectionRows{{
    {AdminSection::Requests, "requests", "Beitrittsanfragen", "Beitrittsanfragen",
     "Neue Kollegen bestätigen oder ablehnen", Icon::HowToReg, kOrgScope, false, true},
    {AdminSection::Members, "members", "Mitglieder", "Mitglieder",
     "Mitglieder der Organisation, Rollen vergeben, per E-Mail einladen", Icon::Group, kOrgScope, false, false},
    {AdminSection::Stations, "stations", "Stationen", "Stationen", "Stationen anlegen, umbenennen und löschen",
     Icon::Domain, kOrgScope, true, false},
    {AdminSection::AccountTypes, "account-types", "Kontoarten", "Kontoarten",
     "Stundenkontingente: Urlaub, Überstunden, Nachtdienst-Gutstunden …", Icon::AccountBalanceWallet, kOrgScope, true,
     false},
    {AdminSection::Rules, "rules", "Regelwerk", "Regelwerk",
     "Prüfregeln und Gutschrift-Regeln, z. B. je Nachtdienst +2:00 h", Icon::Gavel, kOrgScope, true, false},
    {AdminSection::Team, "team", "Stationsteam", "Team", "Mitglieder, Wochenstunden, Qualifikation und Schutzprofile",
     Icon::Badge, kStationScope, false, false},
    {AdminSection::SwapApprovals, "swaps", "Tauschfreigaben", "Tausch",
     "Angenommene Tausche im freigegebenen Plan freigeben oder ablehnen", Icon::SwapHoriz, kStationScope, false, false},
    {AdminSection::TimeOff, "time-off", "NG-Anträge", "NG-Anträge",
     "Früher gehen, NG-Tage und Zeiträume genehmigen, ablehnen oder widerrufen", Icon::EventBusy, kStationScope, false,
     false},
    {AdminSection::SickReports, "sick-reports", "Krankmeldungen", "Krankmeldungen",
     "Krankmeldungen ansehen, Ersatz anfragen, Bestätigungen", Icon::Sick, kStationScope, false, false},
    {AdminSection::Contacts, "contacts", "Erreichbarkeit", "Erreichbarkeit",
     "Telefonnummern für „Krank melden“ und Benachrichtigung", Icon::ContactPhone, kStationScope, false, false},
    {AdminSection::Rotation, "rotation", "Schreibreihenfolge", "Rad",
     "Das Rad: jedes Monat schreibt jemand anderer als Erster", Icon::Autorenew, kStationScope, false, false},
    {AdminSection::ShiftTypes, "shift-types", "Dienstarten", "Dienstarten", "Kürzel, Zeiten, Farben und Abwesenheiten",
     Icon::Schedule, kStationScope, false, false},
    {AdminSection::Highlights, "highlights", "Hervorhebungen", "Hervorhebungen",
     "Farben, Rahmen und Streifen für Krankmeldungen und Anträge im Dienstplan", Icon::Palette, kStationScope, false,
     false},
    {AdminSection::Staffing, "staffing", "Besetzung", "Besetzung", "Mindestbesetzung je Dienstart oder Zeitfenster",
     Icon::StackedBarChart, kStationScope, false, false},
    {AdminSection::StationAccounts, "accounts", "Konten der Station", "Konten", "Salden, Buchungen und Sammelbuchungen",
     Icon::Savings, kStationScope, false, false},
}};

constexpr bool adminSectionRowsFollowTheEnum()
{
    for (std::size_t i = 0; i < kAdminSectionRows.size(); ++i) {
        if (kAdminSectionRows[i].section != AdminSection::Value(i))
            return false;
    }
    return true;
}
static_assert(adminSectionRowsFollowTheEnum(), "kAdminSectionRows lists every section once, in index order");

const AdminSectionRow &rowOf(AdminSection section)
{
    return kAdminSectionRows[std::size_t(section.index())];
}

struct AdminMenuGroupRow {
    AdminMenuGroup::Value group;
    const char *id;
    const char *label;
    AdminScope scope;
    bool collapsible;
};

constexpr std::array<AdminMenuGroupRow, AdminMenuGroup::kCount> kAdminMenuGroupRows{{
    {AdminMenuGroup::Inbox, "inbox", "Anfragen", kStationScope, false},
    {AdminMenuGroup::Team, "team", "Team", kStationScope, false},
    {AdminMenuGroup::Setup, "setup", "Dienstplan einrichten", kStationScope, true},
    {AdminMenuGroup::Organization, "organization", "Organisation", kOrgScope, false},
}};

const QList<AdminSection> &groupSections(AdminMenuGroup group)
{
    static const std::array<QList<AdminSection>, AdminMenuGroup::kCount> sections{{
        {AdminSection::SwapApprovals, AdminSection::TimeOff, AdminSection::SickReports},
        {AdminSection::Team, AdminSection::Contacts, AdminSection::StationAccounts},
        {AdminSection::ShiftTypes, AdminSection::Staffing, AdminSection::Rotation, AdminSection::Highlights},
        {AdminSection::Requests, AdminSection::Members, AdminSection::Stations, AdminSection::AccountTypes,
         AdminSection::Rules},
    }};
    return sections[std::size_t(group.value())];
}

} // namespace

std::optional<AdminSection> AdminSection::fromId(const QString &id)
{
    if (id == u"accrual-rules"_s)
        return AdminSection::Rules;
    for (const AdminSectionRow &row : kAdminSectionRows) {
        if (id == QLatin1String(row.id))
            return row.section;
    }
    return std::nullopt;
}

const std::array<AdminSection, AdminSection::kCount> &AdminSection::all()
{
    static const std::array<AdminSection, kCount> sections{Requests,    Members,      Stations,      AccountTypes,
                                                           Rules,       Team,         SwapApprovals, TimeOff,
                                                           SickReports, Contacts,     Rotation,      ShiftTypes,
                                                           Highlights,  Staffing,     StationAccounts};
    return sections;
}

QString AdminSection::id() const { return QString::fromLatin1(rowOf(*this).id); }
QString AdminSection::label() const { return QString::fromUtf8(rowOf(*this).label); }
QString AdminSection::shortTitle() const { return QString::fromUtf8(rowOf(*this).shortTitle); }
QString AdminSection::description() const { return QString::fromUtf8(rowOf(*this).description); }
Icon AdminSection::icon() const { return rowOf(*this).icon; }
AdminScope AdminSection::scope() const { return rowOf(*this).scope; }
bool AdminSection::orgAdminOnly() const { return rowOf(*this).orgAdminOnly; }
bool AdminSection::hidden() const { return rowOf(*this).hidden; }

bool AdminSection::isVisibleFor(const Session &session) const
{
    if (orgAdminOnly())
        return session.isOrgAdmin();
    return session.isOrgAdmin() || session.isStationAdminAnywhere();
}

bool AdminSection::isUsableFor(const Session &session) const
{
    if (!isVisibleFor(session))
        return false;
    if (scope() == AdminScope::Organization)
        return true;
    return session.station.has_value() && session.canAdministerStation();
}

const std::array<AdminMenuGroup, AdminMenuGroup::kCount> &AdminMenuGroup::all()
{
    static const std::array<AdminMenuGroup, kCount> groups{Inbox, Team, Setup, Organization};
    return groups;
}

AdminMenuGroup AdminMenuGroup::of(AdminSection section)
{
    for (AdminMenuGroup group : all()) {
        if (group.sections().contains(section))
            return group;
    }
    return Organization;  // unreachable: every section has its group
}

QString AdminMenuGroup::id() const { return QString::fromLatin1(kAdminMenuGroupRows[std::size_t(m_value)].id); }
QString AdminMenuGroup::label() const { return QString::fromUtf8(kAdminMenuGroupRows[std::size_t(m_value)].label); }
AdminScope AdminMenuGroup::scope() const { return kAdminMenuGroupRows[std::size_t(m_value)].scope; }
bool AdminMenuGroup::collapsible() const { return kAdminMenuGroupRows[std::size_t(m_value)].collapsible; }
const QList<AdminSection> &AdminMenuGroup::sections() const { return groupSections(*this); }

QList<AdminSection> AdminMenuGroup::visibleSections(const Session &session) const
{
    QList<AdminSection> visible;
    for (AdminSection section : sections()) {
        if (!section.hidden() && section.isVisibleFor(session))
            visible.append(section);
    }
    return visible;
}
