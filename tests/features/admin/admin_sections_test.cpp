// The administration's catalogue without widgets: which route ids name a
// section, who sees and may use
// each section, why a section body shows a notice instead of its view, the
// rule set's tab of a link, and which groups the menu shows for a query.

#include "features/admin/admin_menu.h"
#include "features/admin/admin_section_body.h"
#include "features/admin/admin_sections.h"
#include "features/admin/rules/rule_book_section.h"

#include "support/samples/admin_todo_samples.h"
#include "support/test_main.h"

#include <QTest>

namespace admin_sections_test {

using namespace Qt::StringLiterals;
using namespace admin_todo_samples;

namespace {

// The viewers that the tables below use as a column. The rights depend on the pair of role and
// selected station, so the lead appears twice: once at the station they lead and once at another
// one.
enum class Who { OrgAdmin, LeadHere, LeadElsewhere, Member };

// Builds a new session on each call. A table may therefore change its copy, as bodyNotice_data
// does when it takes the organisation away, without touching another row.
Session sessionOf(Who who)
{
    switch (who) {
    case Who::OrgAdmin:
        return viewer(Viewer::OrgAdmin);
    case Who::LeadHere:
        return viewer(Viewer::Lead);
    case Who::LeadElsewhere:
        // Leads 7, looks at 8.
        return viewer(Viewer::Lead, kOtherStation);
    case Who::Member:
        return viewer(Viewer::Member);
    }
    // Reached only with a value outside the enum. The switch has no default, so a compiler that
    // warns about unhandled enumerators can point at one added without a case.
    return {};
}

// Keeps the order of the sections, so a comparison of the resulting lists also checks the order in
// which they are shown.
QStringList idsOf(const QList<AdminSection> &sections)
{
    QStringList ids;
    for (AdminSection section : sections)
        ids.append(section.id());
    return ids;
}

// Takes the expected ids from the catalogue itself. The organisation admin's row in
// visibleAndUsable_data thus still holds when a section is added or moved.
QStringList allIds()
{
    QStringList ids;
    for (AdminSection section : AdminSection::all())
        ids.append(section.id());
    return ids;
}

// The menu's groups as "group: section, section" lines, "+" marking an open group.
QStringList groupLines(const QList<AdminMenuGroupView> &groups)
{
    // One string per group keeps a failing comparison readable: an open, pinned setup group with
    // two candidates reads "+setup (pinned): shift-types, staffing". A group without candidates
    // would still give a line, so an expected empty list means that no group came back at all.
    QStringList lines;
    for (const AdminMenuGroupView &view : groups) {
        lines.append((view.open ? u"+"_s : u"-"_s) + view.group.id() + (view.pinned ? u" (pinned)"_s : QString()) + u": "_s
                     + idsOf(view.candidates).join(u", "_s));
    }
    return lines;
}

} // namespace

// Qt Test runs the private slots as tests in the order of their declaration. A slot with the
// suffix _data fills the table for its namesake, which then runs once for each row.
class AdminSectionsTest final : public QObject {
    Q_OBJECT

private slots:
    void fromId_data();
    void fromId();
    void everyIdOpensItsSection();
    void everySectionHasItsOwnIconAndOneGroup();
    void visibleAndUsable_data();
    void visibleAndUsable();
    void requestsIsListedWhileOpen_data();
    void requestsIsListedWhileOpen();
    void bodyNotice_data();
    void bodyNotice();
    void viewIdentity();
    void ruleBookTab_data();
    void ruleBookTab();
    void menuGroups_data();
    void menuGroups();
    void foldedSummaries();
};

// An id has to match exactly: another case or a trailing blank finds nothing. One row maps an id
// to a section with a different id, the others either find their own id or none.
void AdminSectionsTest::fromId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("section");  // empty: none
    QTest::newRow("accounts") << u"accounts"_s << u"accounts"_s;
    QTest::newRow("swaps") << u"swaps"_s << u"swaps"_s;
    // An alias: the id of the link differs from the id of the section it opens. A section's own
    // id() therefore can't be assumed to equal the text that fromId was given.
    QTest::newRow("accrual-rules opens the rules") << u"accrual-rules"_s << u"rules"_s;
    QTest::newRow("time-off") << u"time-off"_s << u"time-off"_s;
    // fromId gets no counts and no session, so a link to the requests resolves even while the menu
    // leaves that section out.
    QTest::newRow("requests, hidden") << u"requests"_s << u"requests"_s;
    QTest::newRow("station-accounts") << u"station-accounts"_s << QString();
    QTest::newRow("swap-approvals") << u"swap-approvals"_s << QString();
    QTest::newRow("overview") << u"overview"_s << QString();
    QTest::newRow("Team, case") << u"Team"_s << QString();
    QTest::newRow("with a blank") << u"team "_s << QString();
    QTest::newRow("empty") << QString() << QString();
}

void AdminSectionsTest::fromId()
{
    QFETCH(QString, id);
    QFETCH(QString, section);
    const std::optional<AdminSection> found = AdminSection::fromId(id);
    // No section and an empty expectation both become an empty string, so one comparison serves
    // the hits and the misses.
    QCOMPARE(found ? found->id() : QString(), section);
}

// Checks the way back from each section to itself: section to id, id to section. It fails when a
// section is added to the catalogue but fromId doesn't know its id.
void AdminSectionsTest::everyIdOpensItsSection()
{
    QStringList ids;
    for (AdminSection section : AdminSection::all()) {
        // Two sections with one id could not both be reached, because fromId gives back a single
        // section for an id.
        QVERIFY2(!ids.contains(section.id()), qPrintable(section.id()));
        ids.append(section.id());
        QCOMPARE(AdminSection::fromId(section.id()), std::optional<AdminSection>(section));
        QVERIFY2(!section.label().isEmpty() && !section.shortTitle().isEmpty(), qPrintable(section.id()));
    }
    // The ids are distinct by now, so this ties the constant to the real length of the catalogue.
    QCOMPARE(ids.size(), AdminSection::kCount);
}

// Checks the grouping from both sides. The first loop walks from the groups to their sections, the
// second from each section back to its group, so neither a forgotten nor a doubled section gets
// through.
void AdminSectionsTest::everySectionHasItsOwnIconAndOneGroup()
{
    QList<Icon> icons;
    QStringList grouped;
    for (AdminMenuGroup group : AdminMenuGroup::all()) {
        for (AdminSection section : group.sections()) {
            // A group may not mix scopes: station sections and organisation sections follow
            // different ids and rights, and the menu can drop a station group as a whole when
            // there is no station.
            QCOMPARE(section.scope(), group.scope());
            grouped.append(section.id());
        }
    }
    for (AdminSection section : AdminSection::all()) {
        QVERIFY2(!icons.contains(section.icon()), qPrintable(section.id()));
        icons.append(section.icon());
        // A count of 0 would mean a section that no group lists, a count of 2 one that is listed
        // twice.
        QCOMPARE(grouped.count(section.id()), 1);
        // The lookup of the group has to agree with the group's own list, otherwise an open
        // section could pin a group that doesn't contain it.
        QVERIFY(AdminMenuGroup::of(section).sections().contains(section));
    }
}

// Visible and usable are separate answers. They differ for the lead of another station, who sees
// the station sections but can't use them there.
void AdminSectionsTest::visibleAndUsable_data()
{
    QTest::addColumn<Who>("who");
    QTest::addColumn<QStringList>("visible");
    QTest::addColumn<QStringList>("usable");
    const QStringList all = allIds();
    // Removing ids from the full list keeps the remaining ones in catalogue order, which the
    // comparison needs.
    QStringList withoutOrgAdminOnly = all;
    for (const QString &id : {u"stations"_s, u"account-types"_s, u"rules"_s})
        withoutOrgAdminOnly.removeAll(id);
    QTest::newRow("organisation admin") << Who::OrgAdmin << all << all;
    QTest::newRow("lead of the selected station") << Who::LeadHere << withoutOrgAdminOnly << withoutOrgAdminOnly;
    // The two usable sections belong to the organisation, so it doesn't matter to them that the
    // selected station is not one this lead manages.
    QTest::newRow("lead of another station") << Who::LeadElsewhere << withoutOrgAdminOnly
                                             << QStringList{u"requests"_s, u"members"_s};
    QTest::newRow("member") << Who::Member << QStringList() << QStringList();
}

// Asks each section in catalogue order and collects the ids, so the expected lists have to be in
// that order too.
void AdminSectionsTest::visibleAndUsable()
{
    QFETCH(Who, who);
    QFETCH(QStringList, visible);
    QFETCH(QStringList, usable);
    const Session session = sessionOf(who);
    QStringList seen;
    QStringList used;
    for (AdminSection section : AdminSection::all()) {
        if (section.isVisibleFor(session))
            seen.append(section.id());
        if (section.isUsableFor(session))
            used.append(section.id());
    }
    QCOMPARE(seen, visible);
    QCOMPARE(used, usable);
}

// The requests need both a right and an open count. With 0 open the lead's group is just
// "members", with 1 open it is "requests, members"; for a member the count changes nothing.
void AdminSectionsTest::requestsIsListedWhileOpen_data()
{
    QTest::addColumn<Who>("who");
    QTest::addColumn<int>("open");
    QTest::addColumn<QStringList>("organization");
    QTest::newRow("organisation admin, nothing open")
        << Who::OrgAdmin << 0 << QStringList{u"members"_s, u"stations"_s, u"account-types"_s, u"rules"_s};
    QTest::newRow("organisation admin, two open") << Who::OrgAdmin << 2
                                                  << QStringList{u"requests"_s, u"members"_s, u"stations"_s,
                                                                 u"account-types"_s, u"rules"_s};
    QTest::newRow("lead, nothing open") << Who::LeadHere << 0 << QStringList{u"members"_s};
    QTest::newRow("lead, one open") << Who::LeadHere << 1 << QStringList{u"requests"_s, u"members"_s};
    QTest::newRow("member, one open") << Who::Member << 1 << QStringList();
}

void AdminSectionsTest::requestsIsListedWhileOpen()
{
    QFETCH(Who, who);
    QFETCH(int, open);
    QFETCH(QStringList, organization);
    // The count is passed in even when it is 0, so the rows check that an entry of zero hides the
    // section just as "nothing open" should.
    const AdminSectionCounts counts{{AdminSection::Requests, open}};
    QCOMPARE(idsOf(AdminMenuGroup(AdminMenuGroup::Organization).visibleSections(sessionOf(who), counts)), organization);
    // Visible but unusable sections stay in the list.
    QCOMPARE(idsOf(AdminMenuGroup(AdminMenuGroup::Inbox).visibleSections(sessionOf(Who::LeadElsewhere), counts)),
             (QStringList{u"swaps"_s, u"time-off"_s, u"sick-reports"_s}));
}

// The rows also fix which reason wins. Missing rights come before the station: a lead who opens
// the stations is told about the rights. For a station section, a missing station is then told
// apart from a station the viewer doesn't manage.
void AdminSectionsTest::bodyNotice_data()
{
    QTest::addColumn<std::optional<Session>>("session");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("title");  // empty: the view shows
    QTest::addColumn<QString>("message");
    // Compared only when a notice is expected. In the rows with an empty title the icon is just
    // there to fill the column.
    QTest::addColumn<Icon>("icon");

    const QString noRight = u"Keine Berechtigung"_s;
    const QString onlyAdmins = u"Dieser Bereich ist Organisations-Admins vorbehalten."_s;
    Session withoutOrganization = sessionOf(Who::OrgAdmin);
    // The station goes together with the organisation, so this session has a user but nothing
    // selected. The expected notice is the one about rights, not the one about a missing station.
    withoutOrganization.organization.reset();
    withoutOrganization.station.reset();
    QTest::newRow("nobody signed in") << std::optional<Session>() << u"members"_s << noRight << onlyAdmins << Icon::Lock;
    QTest::newRow("no organisation") << std::optional<Session>(withoutOrganization) << u"team"_s << noRight
                                     << onlyAdmins << Icon::Lock;
    QTest::newRow("a member") << std::optional<Session>(sessionOf(Who::Member)) << u"team"_s << noRight << onlyAdmins
                              << Icon::Lock;
    QTest::newRow("a lead opens the stations") << std::optional<Session>(sessionOf(Who::LeadHere)) << u"stations"_s
                                               << noRight << onlyAdmins << Icon::Lock;
    // The title is the same as for a lead without a station, but the advice differs: an
    // organisation admin is told to create a station, while a lead is told that none is assigned.
    QTest::newRow("organisation admin without station")
        << std::optional<Session>(viewer(Viewer::OrgAdmin, std::nullopt)) << u"team"_s << u"Keine Station"_s
        << u"Lege zuerst unter „Stationen“ eine Station an."_s << Icon::DomainDisabled;
    QTest::newRow("lead without station") << std::optional<Session>(viewer(Viewer::Lead, std::nullopt))
                                          << u"sick-reports"_s << u"Keine Station"_s
                                          << u"Dir ist noch keine Station zugeordnet."_s << Icon::DomainDisabled;
    // The title names the selected station, so the viewer can see which choice to change.
    QTest::newRow("lead of another station") << std::optional<Session>(sessionOf(Who::LeadElsewhere)) << u"team"_s
                                             << u"Keine Admin-Rechte für Chirurgie"_s
                                             << u"Wähle oben eine Station, die du verwaltest."_s << Icon::Lock;
    // The organisation admin's role at the station itself is no more than an employee's.
    QTest::newRow("organisation admin at any station")
        << std::optional<Session>(viewer(Viewer::OrgAdmin, kOtherStation)) << u"team"_s << QString() << QString()
        << Icon::Lock;
    // The counterpart of the row with the sick reports: the same session without a station may
    // open an organisation section.
    QTest::newRow("organisation section without station")
        << std::optional<Session>(viewer(Viewer::Lead, std::nullopt)) << u"members"_s << QString() << QString()
        << Icon::Lock;
    QTest::newRow("lead of another station, organisation section")
        << std::optional<Session>(sessionOf(Who::LeadElsewhere)) << u"requests"_s << QString() << QString()
        << Icon::Lock;
    QTest::newRow("lead of the station") << std::optional<Session>(sessionOf(Who::LeadHere)) << u"time-off"_s
                                         << QString() << QString() << Icon::Lock;
}

void AdminSectionsTest::bodyNotice()
{
    QFETCH(std::optional<Session>, session);
    QFETCH(QString, section);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(Icon, icon);
    // The dereference needs an id that fromId knows. A mistyped section in a row of the table
    // would be undefined behaviour here, not a failed comparison.
    const std::optional<AdminSectionBody::Notice> notice = AdminSectionBody::noticeFor(*AdminSection::fromId(section), session);
    QCOMPARE(notice ? notice->title : QString(), title);
    // An unexpected or missing notice already fails at the title, so message and icon are compared
    // only when there is one to look at.
    if (notice) {
        QCOMPARE(notice->message, message);
        QCOMPARE(notice->icon, icon);
    }
}

// A key joins the section's id with the id of what the section shows: the station for the team,
// the organisation for the members. Going from station 7 to 8 changes "team-7" to "team-8" but
// leaves "members-3" alone.
void AdminSectionsTest::viewIdentity()
{
    const Session here = sessionOf(Who::LeadHere);
    Session there = viewer(Viewer::Lead, kOtherStation, true);
    QCOMPARE(AdminSectionBody::viewKeyFor(AdminSection::Team, here), u"team-7"_s);
    QCOMPARE(AdminSectionBody::viewKeyFor(AdminSection::Team, there), u"team-8"_s);
    // Organisation sections follow the organisation, not the station.
    QCOMPARE(AdminSectionBody::viewKeyFor(AdminSection::Members, here), u"members-3"_s);
    QCOMPARE(AdminSectionBody::viewKeyFor(AdminSection::Members, there), u"members-3"_s);
    // Changes the organisation and nothing else, so the new key can only come from that id.
    there.organization->organizationId = 5;
    QCOMPARE(AdminSectionBody::viewKeyFor(AdminSection::Members, there), u"members-5"_s);
}

// An id that isn't known, or none at all, gives the check rules' tab rather than an error. The
// match is case-sensitive, so "Gutschriften" with a capital falls back as well.
void AdminSectionsTest::ruleBookTab_data()
{
    QTest::addColumn<std::optional<QString>>("id");
    QTest::addColumn<bool>("accruals");
    QTest::newRow("gutschriften") << std::optional<QString>(u"gutschriften"_s) << true;
    QTest::newRow("pruefregeln") << std::optional<QString>(u"pruefregeln"_s) << false;
    QTest::newRow("another id") << std::optional<QString>(u"Gutschriften"_s) << false;
    QTest::newRow("none") << std::optional<QString>() << false;
}

void AdminSectionsTest::ruleBookTab()
{
    QFETCH(std::optional<QString>, id);
    QFETCH(bool, accruals);
    const RuleBookTab tab = RuleBookTab::fromId(id);
    QCOMPARE(tab == RuleBookTab::Accruals, accruals);
    // The label is checked next to the tab itself, so a fallback that picks the right tab but
    // names it wrongly is noticed.
    QCOMPARE(tab.label(), accruals ? u"Gutschrift-Regeln"_s : u"Prüfregeln"_s);
}

// The values of a row have to follow the order of the columns; openRequests comes last and so
// stands at the end of each row, behind the expected lines.
void AdminSectionsTest::menuGroups_data()
{
    QTest::addColumn<Session>("session");
    QTest::addColumn<std::optional<AdminSection>>("open");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("setupExpanded");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("openRequests");

    const Session admin = sessionOf(Who::OrgAdmin);
    const std::optional<AdminSection> none;
    // Folding changes the mark from "+" to "-" but not the candidates: the folded setup group
    // still carries its four sections.
    QTest::newRow("everything, setup folded")
        << admin << none << QString() << false
        << QStringList{u"+inbox: swaps, time-off, sick-reports"_s, u"+team: team, contacts, accounts"_s,
                       u"-setup: shift-types, staffing, rotation, highlights"_s,
                       u"+organization: members, stations, account-types, rules"_s} << 0;
    QTest::newRow("setup unfolded") << admin << none << QString() << true
                                    << QStringList{u"+inbox: swaps, time-off, sick-reports"_s,
                                                   u"+team: team, contacts, accounts"_s,
                                                   u"+setup: shift-types, staffing, rotation, highlights"_s,
                                                   u"+organization: members, stations, account-types, rules"_s} << 0;
    // The descriptions of the account types and the rules mention night duties.
    const QStringList dienst{u"+setup: shift-types, staffing, highlights"_s, u"+organization: account-types, rules"_s};
    // Setup counts as folded here and is still expected open, because a query opens the groups
    // that have hits. Groups without a hit are missing, and so are the sections that don't match.
    QTest::newRow("dienst") << admin << none << u"dienst"_s << false << dienst << 0;
    // queryOf has to trim the text and ignore its case for this row to give the same lines as the
    // one above.
    QTest::newRow("DIENST, blanks around") << admin << none << u"  DIENST "_s << false << dienst << 0;
    QTest::newRow("no hit") << admin << none << u"urlaubsplanung"_s << false << QStringList() << 0;
    // The open section unfolds its group even though setupExpanded is false, so the section on
    // display can't be hidden in a folded group.
    QTest::newRow("pinned by its open section")
        << admin << std::optional<AdminSection>(AdminSection::Highlights) << QString() << false
        << QStringList{u"+inbox: swaps, time-off, sick-reports"_s, u"+team: team, contacts, accounts"_s,
                       u"+setup (pinned): shift-types, staffing, rotation, highlights"_s,
                       u"+organization: members, stations, account-types, rules"_s} << 0;
    // The group is open because of the query alone. Rotation isn't among the hits, so the line
    // carries no "(pinned)".
    QTest::newRow("an open section that the query hides pins nothing")
        << admin << std::optional<AdminSection>(AdminSection::Rotation) << u"farben"_s << false
        << QStringList{u"+setup: shift-types, highlights"_s} << 0;
    // Without a station the three station groups disappear as a whole. The organisation group
    // stays, reduced to what a lead may see.
    QTest::newRow("lead without station") << viewer(Viewer::Lead, std::nullopt) << none << QString() << false
                                          << QStringList{u"+organization: members"_s} << 0;
    QTest::newRow("lead of another station keeps the station groups")
        << sessionOf(Who::LeadElsewhere) << none << u"tausch"_s << false << QStringList{u"+inbox: swaps"_s} << 0;
    QTest::newRow("member") << sessionOf(Who::Member) << none << QString() << false << QStringList() << 0;
    // This row and the next differ only in the count: with 1 open request the search finds the
    // section, with 0 it finds nothing, so a search can't bring back what the menu hides.
    QTest::newRow("open join requests are found") << admin << none << u"beitritt"_s << false
                                                   << QStringList{u"+organization: requests"_s} << 1;
    QTest::newRow("no open join request, nothing to find")
        << admin << none << u"beitritt"_s << false << QStringList() << 0;
}

void AdminSectionsTest::menuGroups()
{
    QFETCH(Session, session);
    QFETCH(std::optional<AdminSection>, open);
    QFETCH(QString, search);
    QFETCH(bool, setupExpanded);
    QFETCH(QStringList, lines);
    QFETCH(int, openRequests);
    const AdminSectionCounts counts{{AdminSection::Requests, openRequests}};
    // The search text goes through queryOf first, as the rows with capitals and blanks rely on it;
    // groupsFor gets the prepared query.
    QCOMPARE(groupLines(AdminMenu::groupsFor(session, counts, open, AdminMenu::queryOf(search), setupExpanded)), lines);
}

// The same four sections give two texts: with true their number, with false their names joined by
// commas in the order of the list.
void AdminSectionsTest::foldedSummaries()
{
    const QList<AdminSection> setup =
        AdminMenuGroup(AdminMenuGroup::Setup).visibleSections(sessionOf(Who::LeadHere), {});
    QCOMPARE(AdminMenu::summaryText(setup, true), u"4 Bereiche · selten gebraucht"_s);
    QCOMPARE(AdminMenu::summaryText(setup, false),
             u"Dienstarten, Besetzung, Schreibreihenfolge, Hervorhebungen – selten gebraucht"_s);
}

// Widgets need a QApplication, so a test that creates one doesn't belong under this guiless main.
VELMORANTHIX_TEST_GUILESS_MAIN(AdminSectionsTest)

} // namespace admin_sections_test
#include "admin_sections_test.moc"
