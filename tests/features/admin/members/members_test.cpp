// The members section headless against the loopback server: the tab rules
// and counts, the search, the list with its selection on wide and narrow
// windows, the member detail's questions, and the invitations with their
// form.

#include "features/admin/admin_providers.h"
#include "features/admin/members/invitations.h"
#include "features/admin/members/member_detail.h"
#include "features/admin/members/members_section.h"
#include "features/admin/widgets/split_layout.h"

#include "core/api/api_client.h"
#include "core/auth/auth_controller.h"
#include "core/auth/session_providers.h"
#include "core/session/session_controller.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/detail_page.h"
#include "core/widgets/pill.h"
#include "core/widgets/segmented_choice.h"
#include "core/widgets/snack_bar.h"

#include "support/accessibility_probe.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFloat16>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <memory>

namespace members_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// The three paths below spell this id out, so a change here has to be made there too.
constexpr qint64 kOrg = 3;
// The same id belongs to Anna Huber in the member list, so the viewer is a member and can open the
// own detail.
constexpr qint64 kViewer = 9;
const QString kMembers = u"/api/organizations/3/members"_s;
const QString kInvitations = u"/api/organizations/3/invitations"_s;
const QString kStations = u"/api/organizations/3/stations"_s;

// A membership as it is nested in a member's "stations". It carries the role in that station,
// which stationJson() does not have.
Json stationRef(qint64 id, const char *name, const char *role = "EMPLOYEE")
{
    return {{"stationId", id}, {"stationName", name}, {"role", role}};
}

// The membership id is the user id plus 100: user 20 has membership 120. The DELETE and PUT routes
// in the tests end in the user id, so a request built with the membership id would not reach them.
// A missing e-mail is sent as null, not left out.
Json member(qint64 id, const char *name, std::optional<const char *> email, const char *role = "MEMBER",
            Json stations = Json::array(), const char *status = "ACTIVE")
{
    return {{"membershipId", 100 + id}, {"userId", id},
            {"email", email ? Json(*email) : Json(nullptr)}, {"displayName", name},
            {"role", role}, {"status", status}, {"joinedAt", "2024-02-01T08:00:00Z"},
            {"stations", std::move(stations)}};
}

// Station and station role become null when they are not given. The inviter is fixed to Anna
// Huber, which invitationRows() relies on when it reads the end of the "created" line.
Json invitation(qint64 id, const char *email, std::optional<qint64> station, std::optional<const char *> stationRole,
                const char *status = "OPEN")
{
    return {{"id", id}, {"email", email}, {"role", "MEMBER"},
            {"stationId", station ? Json(*station) : Json(nullptr)},
            {"stationRole", stationRole ? Json(*stationRole) : Json(nullptr)}, {"status", status},
            {"createdAt", "2025-03-04T09:30:00Z"}, {"createdBy", {{"id", kViewer}, {"displayName", "Anna Huber"}}}};
}

// A station as the organisation's station list returns it, not the shorter reference inside a
// member.
Json stationJson(qint64 id, const char *name)
{
    return {{"id", id}, {"organizationId", kOrg}, {"name", name}, {"memberCount", 3}, {"admins", Json::array()}};
}

// User and organisation are fixed and match the values init() puts into the scope; role, stations
// and selected station are what a test varies. The role here is independent of the one in
// m_members, so a test that needs both to agree must set both.
Session viewer(OrgRole role, QList<StationRoleRef> stations = {}, std::optional<StationChoice> selected = std::nullopt)
{
    Session session;
    session.user.id = kViewer;
    session.user.displayName = u"Anna Huber"_s;
    MeOrganization organization;
    organization.organizationId = kOrg;
    organization.organizationName = u"Klinikum Nord"_s;
    organization.role = role;
    organization.status = MembershipStatus::Active;
    organization.stations = std::move(stations);
    session.organization = organization;
    session.station = std::move(selected);
    return session;
}

} // namespace

// Each test gets its own server, scope and window from init(). The usual path is: change
// m_members, m_invitations or a route, set the viewer, show() a widget, then wait for what the
// server's answer brings. Answers arrive through the event loop, so values that depend on them are
// awaited, while those that must hold at once are compared directly.
class MembersTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Qt Test runs a slot once for each row of the matching _data slot, with init() and cleanup()
    // around each row, so rows do not see each other's changes.
    void theFirstTab_data();
    void theFirstTab();
    void countsLeaveOutPendingAndKeepTheirLastValue();
    void search_data();
    void search();
    void rowsShowTheirChips();
    void aSearchThatHidesTheSelectedMemberKeepsItsDetail();
    void aRemovalBringsThePlaceholderBack();
    void onANarrowWindowTheRemovalClosesThePage();
    void aMemberWhoIsGoneSaysSo();
    void theRoleQuestions_data();
    void theRoleQuestions();
    void aCancelledOrRefusedRoleChangeShowsTheOldRole_data();
    void aCancelledOrRefusedRoleChangeShowsTheOldRole();
    void aViewerWhoIsNoAdministratorOnlySeesTheRole();
    void invitationRows();
    void aStationLeadWithoutStationsCannotSend();
    void withoutStationNoStationRoleIsSent();
    void aStationOnlyViewerInvitesMembersIntoTheFirstStation();
    void anAlreadyRegisteredAddressReloadsMembersAndInvitations();
    void everyTabStopIsNamed();

private:
    // Valid between init() and cleanup() only; m_env is null outside of them.
    ProviderScope &scope() { return m_env->scope(); }
    // The session provider watches the test session, so a call in the middle of a test also
    // reaches widgets that are already shown.
    void setViewer(const Session &session) { scope().controller(testSessionProvider).set(session); }
    void show(QWidget *content, int width = 1280, int height = 820);
    // Gives null when no widget has the name. The tests use that to check that something is
    // absent, so a pointer that is dereferenced needs a wait before it.
    template<typename T = QWidget>
    T *named(const QString &name) const
    {
        return findWidget<T>(m_window.get(), name);
    }
    [[nodiscard]] QList<HttpTestServer::Request> requests(const QByteArray &method, const QString &path) const;
    [[nodiscard]] bool clickMember(qint64 userId);
    [[nodiscard]] QString shownRole() const;

    // Members are destroyed in reverse order of declaration: window, scope, server. That is the
    // order cleanup() uses as well; keep the three in this order.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
    // The GET handlers read both arrays at the time of the request, so an edit shows up with the
    // next fetch. Tests edit by position: 0 is user 9, 1 is user 20, 2 is user 21, 3 is user 22
    // and 4 the pending user 23.
    Json m_members;
    Json m_invitations;
};

// Sets the scene for an organisation administrator. The overrides are in place before a widget
// exists, so nothing reads a provider in its ordinary form first.
void MembersTest::init()
{
    // A message has to stay until a retrying comparison has read it; a minute is far longer than
    // those comparisons wait.
    SnackBar::setDisplayTime(std::chrono::minutes(1));
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    // The base address ends in /api, which the expected paths begin with.
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // Watching instead of reading is what makes setViewer() take effect after the widgets are
    // built.
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    UserDto user;
    user.id = kViewer;
    user.displayName = u"Anna Huber"_s;
    // User and organisation id are fixed values here and do not follow setViewer(). This works
    // because viewer() always uses the same two ids.
    scope().overrideWithValue(currentUserProvider, std::optional<UserDto>(user));
    scope().overrideWithValue(currentOrganizationIdProvider, std::optional<qint64>(kOrg));
    setViewer(viewer(OrgRole::OrgAdmin));
    // One member for each case: an administrator with a station, an employee of a station, one
    // without an e-mail, one with neither role nor station, and one pending, who is left out of
    // list and count.
    m_members = Json::array({
        member(9, "Anna Huber", "anna@example.at", "ORG_ADMIN", Json::array({stationRef(7, "Chirurgie", "STATION_ADMIN")})),
        member(20, "Eva Berger", "eva@example.at", "MEMBER", Json::array({stationRef(7, "Chirurgie")})),
        member(21, "Lena Moser", std::nullopt, "MEMBER", Json::array({stationRef(8, "Interne 3 – Kardiologie")})),
        member(22, "Max Gruber", "max@example.at"),
        member(23, "Paul Wartend", "paul@example.at", "MEMBER", Json::array(), "PENDING"),
    });
    // One open invitation into a station and one accepted without a station, so both forms of the
    // role line occur.
    m_invitations = Json::array({invitation(1, "neu@example.at", 7, "STATION_ADMIN"),
                                 invitation(2, "alt@example.at", std::nullopt, std::nullopt, "ACCEPTED")});
    // A handler instead of a ready reply, because tests change the array after this point and
    // expect the reload to return the change.
    m_server->on("GET", kMembers, [this](const HttpTestServer::Request &) { return Reply::json(m_members); });
    m_server->on("GET", kInvitations, [this](const HttpTestServer::Request &) { return Reply::json(m_invitations); });
    // A ready reply: the stations stay the same throughout a test.
    m_server->on("GET", kStations, Reply::json(Json::array({stationJson(7, "Chirurgie"),
                                                             stationJson(8, "Interne 3 – Kardiologie")})));
    // Without margins the content gets the full width passed to show(), which decides between the
    // wide and the narrow layout.
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
}

// The widgets were built on the scope and the scope's client talks to the server, so they go in
// that order. Reversed, a living widget could still reach for a scope that is gone.
void MembersTest::cleanup()
{
    m_window.reset();
    m_env.reset();
    m_server.reset();
}

// Adding the content to the layout makes the window its parent, so the tests create widgets with a
// bare new and never delete them. The size is set before showing, so the content first appears in
// the layout under test.
void MembersTest::show(QWidget *content, int width, int height)
{
    m_window->layout()->addWidget(content);
    m_window->resize(width, height);
    m_window->show();
}

// Method and path must match exactly. The order of the server's list is kept, so first() is the
// earliest match, and the size taken before and after an action tells whether it caused a request.
QList<HttpTestServer::Request> MembersTest::requests(const QByteArray &method, const QString &path) const
{
    QList<HttpTestServer::Request> found;
    for (const HttpTestServer::Request &request : m_server->requests()) {
        if (request.method == method && request.path == path)
            found.append(request);
    }
    return found;
}

// Clicks a row the way a user would. False means that the list did not appear or had no row for
// the user before the wait ran out; no click is sent then.
bool MembersTest::clickMember(qint64 userId)
{
    MemberListView *list = nullptr;
    // The list is looked up again in each round, since it may not exist before the members have
    // loaded. A visible list is not enough either: the row needs a rectangle to be hit.
    if (!waitUntil([&] {
            list = named<MemberListView>(u"member-list"_s);
            return list && list->isVisible() && !list->rectForUser(userId).isEmpty();
        }))
        return false;
    // The click goes to the viewport, because a scrolling item view receives its mouse events
    // there and not on its frame.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rectForUser(userId).center());
    return true;
}

// An empty string stands for "no role choice on screen", so a comparison fails with a readable
// value instead of following a null pointer.
QString MembersTest::shownRole() const
{
    auto *choice = named<SegmentedChoice>(u"member-org-role"_s);
    return choice ? choice->selected() : QString();
}

// The match is exact and case-sensitive: "organization" opens that tab, "Organization" falls back
// to the members. "invitations" falls back too, although such a tab exists.
void MembersTest::theFirstTab_data()
{
    QTest::addColumn<std::optional<QString>>("input");
    QTest::addColumn<MembersTab>("tab");
    QTest::newRow("organization") << std::optional(u"organization"_s) << MembersTab::Organization;
    QTest::newRow("members") << std::optional(u"members"_s) << MembersTab::Members;
    QTest::newRow("another case") << std::optional(u"Organization"_s) << MembersTab::Members;
    QTest::newRow("invitations") << std::optional(u"invitations"_s) << MembersTab::Members;
    QTest::newRow("none") << std::optional<QString>() << MembersTab::Members;
}

// Checks the rule first as a plain function, then that the section follows it.
void MembersTest::theFirstTab()
{
    QFETCH(std::optional<QString>, input);
    QFETCH(MembersTab, tab);
    QCOMPARE(initialMembersTab(input), tab);
    auto *section = new MembersSection(scope(), kOrg, input);
    show(section);
    // Compared without waiting: the first tab is settled when the section is built and does not
    // depend on loaded data.
    QCOMPARE(section->currentTab(), tab);
    QVERIFY(section->tabContent(tab));
    QVERIFY(named<QAbstractButton>(tab == MembersTab::Organization ? u"tab-organization"_s : u"tab-members"_s)->isChecked());
}

void MembersTest::countsLeaveOutPendingAndKeepTheirLastValue()
{
    // Before the first value the tabs show the bare words.
    m_server->on("GET", kMembers, Reply::json(m_members).delayed(400));
    // The delay of 400 ms keeps the members' answer back, so the two comparisons after show() see
    // the labels without a number.
    auto *section = new MembersSection(scope(), kOrg, std::nullopt);
    show(section);
    QCOMPARE(section->tabLabel(MembersTab::Members), u"Mitglieder"_s);
    QCOMPARE(section->tabLabel(MembersTab::Organization), u"Organisation"_s);
    // Five members, one of them pending; both invitations count.
    QTRY_COMPARE(section->tabLabel(MembersTab::Members), u"Mitglieder (4)"_s);
    QTRY_COMPARE(section->tabLabel(MembersTab::Invitations), u"Einladungen (2)"_s);
    // The label must also reach the button, not just the section's own function.
    QCOMPARE(named<QAbstractButton>(u"tab-members"_s)->text(), u"Mitglieder (4)"_s);
    // A failed reload keeps the count.
    m_server->on("GET", kMembers, Reply::json(500, {{"code", "SERVER_ERROR"}, {"message", "Kaputt"}}));
    // Taken before the invalidation; taken later, it might already include the reload and the wait
    // below would never end well.
    const qsizetype before = requests("GET", kMembers).size();
    scope().invalidate(orgMembersProvider(kOrg));
    // Two waits, one for the request and one for its error. Without them the last comparison would
    // pass simply because the reload had not happened yet.
    QVERIFY(waitUntil([&] { return requests("GET", kMembers).size() > before; }));
    QVERIFY(waitUntil([&] { return scope().read(orgMembersProvider(kOrg)).hasError(); }));
    // The 4 comes from the last good answer; the provider itself now reports an error.
    QCOMPARE(section->tabLabel(MembersTab::Members), u"Mitglieder (4)"_s);
}

// Typed text is compared with name, e-mail and station names, as a part, without regard to case
// and to blanks around it. "irurg" finds users 9 and 20 through Chirurgie; "kardio" finds user 21
// through the station, as that member has no e-mail.
void MembersTest::search_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<qint64>>("shown");
    QTest::newRow("empty") << u""_s << QList<qint64>{9, 20, 21, 22};
    QTest::newRow("part of a station") << u"irurg"_s << QList<qint64>{9, 20};
    QTest::newRow("case and blanks") << u"  CHIRURGIE "_s << QList<qint64>{9, 20};
    QTest::newRow("name") << u"moser"_s << QList<qint64>{21};
    QTest::newRow("e-mail") << u"max@"_s << QList<qint64>{22};
    QTest::newRow("without e-mail: by station") << u"kardio"_s << QList<qint64>{21};
    QTest::newRow("nobody") << u"zzz"_s << QList<qint64>{};
    // Paul exists in the answer, but pending members are left out before the search, so even the
    // right name finds nobody.
    QTest::newRow("pending never") << u"paul"_s << QList<qint64>{};
}

void MembersTest::search()
{
    QFETCH(QString, typed);
    QFETCH(QList<qint64>, shown);
    auto *section = new MembersSection(scope(), kOrg, std::nullopt);
    show(section);
    auto *list = waitForWidget<MemberListView>(m_window.get(), u"member-list"_s);
    QVERIFY(list);
    // The filter must work on loaded rows. Otherwise the "zzz" and "paul" rows would pass on a
    // list that is still empty.
    QTRY_COMPARE(list->memberModel()->rowCount(), 4);
    QVERIFY(typeIntoNamed(m_window.get(), u"member-search"_s, typed));
    QCOMPARE(list->memberModel()->shownIds(), shown);
    // List and placeholder take turns: with "zzz" the placeholder is visible and the list hidden,
    // in the other direction for a search with results.
    QCOMPARE(named(u"members-nobody-found"_s)->isVisible(), shown.isEmpty());
    QCOMPARE(list->isVisible(), !shown.isEmpty());
}

// Works on the tile's functions and the model alone, without a section or a request.
void MembersTest::rowsShowTheirChips()
{
    MemberDto admin = MemberDto::fromJson(m_members[0]);
    QStringList texts;
    for (const MemberChipLook &chip : MemberListTile::chipsOf(admin))
        texts << chip.text;
    // The organisation role comes before the stations, and a station's administrator is marked
    // after the station's name.
    QCOMPARE(texts, (QStringList{u"Organisations-Admin"_s, u"Chirurgie · Admin"_s}));
    // Neither administrator nor in a station: no chip row, a shorter row.
    const MemberDto plain = MemberDto::fromJson(m_members[3]);
    QVERIFY(MemberListTile::chipsOf(plain).isEmpty());
    // Both members have an e-mail and the width is the same, so the chip row makes the difference
    // in height.
    QVERIFY(MemberListTile::heightFor(plain, 380) < MemberListTile::heightFor(admin, 380));
    // Chips wrap on a narrow row.
    QVERIFY(MemberListTile::heightFor(admin, 200) > MemberListTile::heightFor(admin, 600));
    const MemberDto noEmail = MemberDto::fromJson(m_members[2]);
    MemberListModel model;
    model.setMembers({noEmail});
    // The key is built from the user id, 21, not from the membership id, 121.
    QCOMPARE(model.data(model.index(0), MemberListModel::KeyRole).toString(), u"member-21"_s);
    // A screen reader hears the missing address as words instead of nothing.
    QCOMPARE(model.data(model.index(0), Qt::AccessibleDescriptionRole).toString(), u"Keine E-Mail-Adresse"_s);
}

void MembersTest::aSearchThatHidesTheSelectedMemberKeepsItsDetail()
{
    auto *section = new MembersSection(scope(), kOrg, std::nullopt);
    show(section);
    // At 1280 pixels list and detail stand side by side, and the placeholder fills the detail's
    // place until a row is chosen.
    QVERIFY(waitForText(m_window.get(), u"Mitglied auswählen"_s));
    QVERIFY(clickMember(20));
    QVERIFY(waitForWidget(m_window.get(), u"member-detail-20"_s));
    QVERIFY(typeIntoNamed(m_window.get(), u"member-search"_s, u"moser"_s));
    // The selected row is now out of the list. The two checks that follow show that the detail
    // depends on the chosen user and not on a visible row.
    QCOMPARE(named<MemberListView>(u"member-list"_s)->memberModel()->shownIds(), QList<qint64>{21});
    QVERIFY(named(u"member-detail-20"_s));
    QCOMPARE(named<QLabel>(u"member-name"_s)->text(), u"Eva Berger"_s);
    // Another row replaces the detail.
    QVERIFY(clickMember(21));
    QVERIFY(waitForWidget(m_window.get(), u"member-detail-21"_s));
    // The new detail may appear before the old one is deleted, so its disappearance is awaited
    // separately.
    QVERIFY(waitForWidgetGone(m_window.get(), u"member-detail-20"_s));
    QCOMPARE(named<QLabel>(u"member-email"_s)->text(), u"Keine E-Mail-Adresse"_s);
}

// Follows a removal on a wide window from the question to the reloaded list.
void MembersTest::aRemovalBringsThePlaceholderBack()
{
    m_server->on("DELETE", kMembers + u"/20"_s, [this](const HttpTestServer::Request &) {
        // Position 1 is Eva Berger, user 20. The record has to leave the array, or the reload
        // would bring her back. The handler must run once only, since a second call would erase
        // the next member.
        m_members.erase(1);
        return Reply::empty();
    });
    auto *section = new MembersSection(scope(), kOrg, std::nullopt);
    show(section);
    QVERIFY(clickMember(20));
    QVERIFY(waitForWidget(m_window.get(), u"member-detail-20"_s));
    QVERIFY(clickNamed(m_window.get(), u"remove-member"_s));
    QVERIFY(waitForWidget(m_window.get(), u"confirm-dialog-confirm"_s));
    QCOMPARE(named<QLabel>(u"confirm-dialog-title"_s)->text(), u"Aus der Organisation entfernen?"_s);
    QVERIFY(named<QLabel>(u"confirm-dialog-message"_s)->text().startsWith(u"Eva Berger verliert den Zugang"_s));
    QVERIFY(clickNamed(m_window.get(), u"confirm-dialog-confirm"_s));
    // There is no snack bar until the server has answered, so each retry allows for null and
    // compares an empty text until then.
    QTRY_COMPARE(SnackBar::current(m_window.get()) ? SnackBar::current(m_window.get())->text() : QString(),
                 u"Eva Berger wurde entfernt."_s);
    QVERIFY(waitForText(m_window.get(), u"Mitglied auswählen"_s));
    QVERIFY(!named(u"member-detail-20"_s));
    // Awaited, because the list is right only after the members are fetched again. User 23 is
    // still in the answer but pending, hence three ids.
    QTRY_COMPARE(named<MemberListView>(u"member-list"_s)->memberModel()->shownIds(), (QList<qint64>{9, 21, 22}));
    QCOMPARE(requests("DELETE", kMembers + u"/20"_s).size(), 1);
}

// The counterpart for 420 pixels, where the detail covers the list as a page and no placeholder is
// there to return to: the page has to close.
void MembersTest::onANarrowWindowTheRemovalClosesThePage()
{
    m_server->on("DELETE", kMembers + u"/22"_s, [this](const HttpTestServer::Request &) {
        // Position 3 is Max Gruber, user 22.
        m_members.erase(3);
        return Reply::empty();
    });
    auto *section = new MembersSection(scope(), kOrg, std::nullopt);
    show(section, 420, 760);
    QVERIFY(clickMember(22));
    QVERIFY(waitForWidget(m_window.get(), u"member-detail-22"_s));
    // Neither administrator nor in a station: the warning.
    QVERIFY(waitForWidget(m_window.get(), u"member-no-station"_s));
    QVERIFY(clickNamed(m_window.get(), u"remove-member"_s));
    QVERIFY(waitForWidget(m_window.get(), u"confirm-dialog-confirm"_s));
    QVERIFY(clickNamed(m_window.get(), u"confirm-dialog-confirm"_s));
    QVERIFY(waitForWidgetGone(m_window.get(), u"member-detail-22"_s));
    QTRY_COMPARE(named<MemberListView>(u"member-list"_s)->memberModel()->shownIds(), (QList<qint64>{9, 20, 21}));
}

void MembersTest::aMemberWhoIsGoneSaysSo()
{
    // No member has the id 77, so the loaded list has no match and the detail says so instead of
    // staying blank.
    show(new MemberDetail(scope(), kOrg, 77, {}));
    QVERIFY(waitForWidget(m_window.get(), u"member-gone"_s));
    QVERIFY(findByText(m_window.get(), u"Kein Mitglied (mehr)"_s));
}

// "role" is the role being chosen, not the present one: Member is a demotion, OrgAdmin a
// promotion. The name contains tags to show that they arrive as typed.
void MembersTest::theRoleQuestions_data()
{
    QTest::addColumn<OrgRole>("role");
    QTest::addColumn<bool>("itself");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("confirm");
    QTest::addColumn<bool>("destructive");
    // The message to oneself addresses the viewer and leaves the name out, although the function
    // is given one.
    QTest::newRow("demote oneself") << OrgRole::Member << true << u"Admin-Rechte entziehen?"_s
                                    << u"Du entziehst dir selbst die Rechte als Organisations-Admin. Das kann nur ein "
                                       "anderer Admin rückgängig machen."_s
                                    << u"Rechte entziehen"_s << true;
    QTest::newRow("demote another") << OrgRole::Member << false << u"Admin-Rechte entziehen?"_s
                                    << u"Eva <b>Berger</b> verliert die Rechte als Organisations-Admin. Stationsrollen "
                                       "bleiben erhalten."_s
                                    << u"Rechte entziehen"_s << true;
    QTest::newRow("promote") << OrgRole::OrgAdmin << false << u"Zum Organisations-Admin machen?"_s
                             << u"Eva <b>Berger</b> darf danach Stationen, Mitglieder, Kontoarten und das Regelwerk "
                                "verwalten."_s
                             << u"Zum Admin machen"_s << false;
}

void MembersTest::theRoleQuestions()
{
    QFETCH(OrgRole, role);
    QFETCH(bool, itself);
    QFETCH(QString, title);
    QFETCH(QString, message);
    QFETCH(QString, confirm);
    QFETCH(bool, destructive);
    // The function is compared as a whole, including whether the action is destructive; the dialog
    // below is compared by its texts.
    QCOMPARE(roleChangeQuestion(u"Eva <b>Berger</b>"_s, role, itself),
             (RoleChangeQuestion{title, message, confirm, destructive}));
    // Through the view: the dialog shows the question; the name stays plain text.
    m_members[1]["displayName"] = "Eva <b>Berger</b>";
    // Both members get the opposite of the chosen role, so the click is a real change. For the
    // demotions they start as ORG_ADMIN and the click goes to MEMBER; for the promotion the other
    // way round.
    m_members[0]["role"] = role == OrgRole::Member ? "ORG_ADMIN" : "MEMBER";
    m_members[1]["role"] = role == OrgRole::Member ? "ORG_ADMIN" : "MEMBER";
    // The view is not told whether the member is the viewer; it has to find that out from the id,
    // 9 against 20.
    show(new MemberDetail(scope(), kOrg, itself ? kViewer : 20, {}));
    const QString target = role == OrgRole::OrgAdmin ? u"member-org-role-ORG_ADMIN"_s : u"member-org-role-MEMBER"_s;
    QVERIFY(waitForWidget(m_window.get(), target));
    QVERIFY(clickNamed(m_window.get(), target));
    QVERIFY(waitForWidget(m_window.get(), u"confirm-dialog-message"_s));
    QCOMPARE(named<QLabel>(u"confirm-dialog-title"_s)->text(), title);
    QCOMPARE(named<QLabel>(u"confirm-dialog-message"_s)->text(), message);
    // The text comparison alone would not notice a label that renders the tags, since text()
    // returns the same string either way. The format is what keeps them visible as characters.
    QCOMPARE(named<QLabel>(u"confirm-dialog-message"_s)->textFormat(), Qt::PlainText);
    QCOMPARE(named<QAbstractButton>(u"confirm-dialog-confirm"_s)->text(), confirm);
}

// Cancelling ends in the dialog; "refused" confirms and lets the server say no.
void MembersTest::aCancelledOrRefusedRoleChangeShowsTheOldRole_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("cancelled") << false;
    QTest::newRow("refused") << true;
}

// Both ways must lead back to the role the server still holds.
void MembersTest::aCancelledOrRefusedRoleChangeShowsTheOldRole()
{
    QFETCH(bool, confirm);
    m_server->on("PUT", kMembers + u"/20"_s,
                 Reply::json(409, {{"code", "LAST_ADMIN"}, {"message", "Mindestens ein Admin muss bleiben."}}));
    show(new MemberDetail(scope(), kOrg, 20, {}));
    QVERIFY(waitForWidget(m_window.get(), u"member-org-role-ORG_ADMIN"_s));
    QCOMPARE(shownRole(), u"MEMBER"_s);
    QVERIFY(clickNamed(m_window.get(), u"member-org-role-ORG_ADMIN"_s));
    // The choice moves to the clicked role at once, before the question is answered. This is why
    // it has to be put back afterwards.
    QCOMPARE(shownRole(), u"ORG_ADMIN"_s);
    QVERIFY(waitForWidget(m_window.get(), u"confirm-dialog-confirm"_s));
    QVERIFY(clickNamed(m_window.get(), confirm ? u"confirm-dialog-confirm"_s : u"confirm-dialog-cancel"_s));
    QTRY_COMPARE(shownRole(), u"MEMBER"_s);
    if (confirm) {
        QTRY_COMPARE(SnackBar::current(m_window.get()) ? SnackBar::current(m_window.get())->text() : QString(),
                     u"Mindestens ein Admin muss bleiben."_s);
        // One request for the confirmed change and none for the cancelled one, so the question
        // really stands before the request.
        QCOMPARE(requests("PUT", kMembers + u"/20"_s).size(), 1);
    } else {
        QVERIFY(requests("PUT", kMembers + u"/20"_s).isEmpty());
    }
    // Every use asks again.
    QVERIFY(clickNamed(m_window.get(), u"member-org-role-ORG_ADMIN"_s));
    QVERIFY(waitForWidget(m_window.get(), u"confirm-dialog-confirm"_s));
}

// The session says Member while Anna's record in the list says ORG_ADMIN. The chips come from the
// record, the right to change something from the session.
void MembersTest::aViewerWhoIsNoAdministratorOnlySeesTheRole()
{
    setViewer(viewer(OrgRole::Member, {{7, u"Chirurgie"_s, StationRole::StationAdmin}}));
    show(new MemberDetail(scope(), kOrg, 9, {}));
    // The name shows that the member has loaded. Before that, the missing controls below would
    // prove nothing.
    QVERIFY(waitForWidget(m_window.get(), u"member-name"_s));
    QVERIFY(!named(u"member-org-role"_s));
    QVERIFY(!named(u"remove-member"_s));
    QStringList chips;
    for (auto *chip : m_window->findChildren<Pill *>(u"tag-chip"_s))
        chips << chip->text();
    QCOMPARE(chips, (QStringList{u"Organisations-Admin"_s, u"Chirurgie · Admin"_s}));
    // The right follows the session.
    setViewer(viewer(OrgRole::OrgAdmin));
    // The same detail gains the button after the session changes, without being built again.
    QVERIFY(waitForWidget(m_window.get(), u"remove-member"_s));
}

// Checks the text functions first, then the rows built with them.
void MembersTest::invitationRows()
{
    const QList<StationDto> stations{StationDto::fromJson(stationJson(7, "Chirurgie"))};
    // No station gives no name, a known id gives the station's name, and an id outside the list,
    // such as 41, gives "Station #41" so the row still says something.
    QCOMPARE(invitationStationName(std::nullopt, stations), std::optional<QString>());
    QCOMPARE(invitationStationName(7, stations), std::optional(u"Chirurgie"_s));
    QCOMPARE(invitationStationName(41, stations), std::optional(u"Station #41"_s));
    // A station without a station role reads as an employee. Without a station name the line stops
    // after the organisation role.
    const InvitationDto withoutRole = InvitationDto::fromJson(invitation(3, "x@example.at", 7, std::nullopt));
    QCOMPARE(invitationRoleLine(withoutRole, u"Chirurgie"_s), u"Mitglied · Chirurgie (Mitarbeiter)"_s);
    QCOMPARE(invitationRoleLine(withoutRole, std::nullopt), u"Mitglied"_s);

    // Added before the tab is shown, so it is part of the first fetch. Station 41 is not in the
    // server's station list.
    m_invitations.push_back(invitation(3, "weg@example.at", 41, "EMPLOYEE"));
    show(new InvitationsTab(scope(), kOrg));
    QWidget *open = waitForWidget(m_window.get(), u"invitation-1"_s);
    QVERIFY(open);
    // Invitations and stations come from two requests. The line is awaited until the station's
    // name is in it, after which the other rows can be read directly.
    QVERIFY(waitUntil([&] {
        auto *line = findWidget<QLabel>(open, u"invitation-roles"_s);
        return line && line->text() == u"Mitglied · Chirurgie (Stations-Admin)"_s;
    }));
    QCOMPARE(findWidget<Pill>(open, u"invitation-status"_s)->text(), u"Offen"_s);
    // The name comes from the invitation's createdBy; what stands before it is not compared.
    QVERIFY(findWidget<QLabel>(open, u"invitation-created"_s)->text().endsWith(u" von Anna Huber"_s));
    QCOMPARE(findWidget<QLabel>(named(u"invitation-2"_s), u"invitation-roles"_s)->text(), u"Mitglied"_s);
    QCOMPARE(findWidget<Pill>(named(u"invitation-2"_s), u"invitation-status"_s)->text(), u"Angenommen"_s);
    QCOMPARE(findWidget<QLabel>(named(u"invitation-3"_s), u"invitation-roles"_s)->text(),
             u"Mitglied · Station #41 (Mitarbeiter)"_s);
    // Wide: the form stands beside the list.
    QVERIFY(named(u"invite-form"_s));
    QVERIFY(!named(u"open-invite-form"_s));
}

// An employee role in Chirurgie gives no right to invite there, so the station box is empty and
// sending is disabled. The choice of an organisation role is missing, as the viewer is no
// administrator.
void MembersTest::aStationLeadWithoutStationsCannotSend()
{
    setViewer(viewer(OrgRole::Member, {{7, u"Chirurgie"_s, StationRole::Employee}}));
    auto *form = new InviteForm(scope(), kOrg);
    show(form, 600);
    auto *send = waitForWidget<BusyButton>(m_window.get(), u"send-invitation"_s);
    QVERIFY(send);
    QVERIFY(!send->isEnabled());
    QCOMPARE(named<QComboBox>(u"invite-station"_s)->count(), 0);
    QVERIFY(!named(u"invite-org-role"_s));
    QVERIFY(findByText(m_window.get(), u"Du kannst nur in deine eigenen Stationen einladen."_s));
}

void MembersTest::withoutStationNoStationRoleIsSent()
{
    m_server->on("POST", kInvitations, [](const HttpTestServer::Request &request) {
        // The temporary string lives until the end of the full expression, and invitation() has
        // copied the characters into the JSON by then. The status stays OPEN, which leads to the
        // "gesendet" message further down.
        Json created = invitation(9, request.json()["email"].get<std::string>().c_str(), std::nullopt, std::nullopt);
        return Reply::json(created);
    });
    // The selected station is preset (from the own memberships, before the
    // organisation's list is there); the administrator chooses "Ohne Station".
    setViewer(viewer(OrgRole::OrgAdmin, {{8, u"Interne 3 – Kardiologie"_s, StationRole::Employee}},
                     StationChoice{8, u"Interne 3 – Kardiologie"_s, StationRole::Employee}));
    auto *form = new InviteForm(scope(), kOrg);
    show(form, 600);
    auto *stations = waitForWidget<QComboBox>(m_window.get(), u"invite-station"_s);
    QVERIFY(stations);
    // Three entries: "Ohne Station" and the two stations of the organisation. Waiting for them
    // shows that the preset station survives the arrival of the full list.
    QTRY_COMPARE(stations->count(), 3);
    QCOMPARE(stations->currentText(), u"Interne 3 – Kardiologie"_s);
    QCOMPARE(form->station(), std::optional<qint64>(8));
    QVERIFY(named(u"invite-station-role"_s)->isVisible());
    // Setting the index in code does not emit activated(), which Qt reserves for a choice by the
    // user. Both lines together stand in for that choice.
    stations->setCurrentIndex(0);
    emit stations->activated(0);
    QCOMPARE(stations->currentText(), u"Ohne Station"_s);
    QVERIFY(!named(u"invite-station-role"_s)->isVisible());
    QVERIFY(typeIntoNamed(m_window.get(), u"invite-email"_s, u"  neu@example.at "_s));
    QVERIFY(clickNamed(m_window.get(), u"send-invitation"_s));
    QVERIFY(waitUntil([&] { return requests("POST", kInvitations).size() == 1; }));
    const Json body = requests("POST", kInvitations).first().json();
    QCOMPARE(body["email"], Json("neu@example.at"));
    QCOMPARE(body["role"], Json("MEMBER"));
    // Both fields are null. The station role had been on screen for the preset station, and its
    // value must not travel along once the station is gone.
    QVERIFY(body["stationId"].is_null());
    QVERIFY(body["stationRole"].is_null());
    QTRY_COMPARE(SnackBar::current(m_window.get()) ? SnackBar::current(m_window.get())->text() : QString(),
                 u"Einladung an neu@example.at gesendet."_s);
    // The address is cleared; the choices stay.
    QCOMPARE(named<QLineEdit>(u"invite-email"_s)->text(), QString());
    QCOMPARE(stations->currentText(), u"Ohne Station"_s);
}

// An employee in station 7 and a lead in station 8: just 8 is offered, without an "Ohne Station"
// entry, and it is preset.
void MembersTest::aStationOnlyViewerInvitesMembersIntoTheFirstStation()
{
    m_server->on("POST", kInvitations,
                 Reply::json(422, {{"code", "VALIDATION_ERROR"},
                                   {"message", "Eingaben prüfen."},
                                   {"fieldErrors", {{"email", "Schon eingeladen."}}}}));
    setViewer(viewer(OrgRole::Member, {{7, u"Chirurgie"_s, StationRole::Employee}, {8, u"Interne"_s, StationRole::StationAdmin}}));
    auto *form = new InviteForm(scope(), kOrg);
    show(form, 600);
    auto *stations = waitForWidget<QComboBox>(m_window.get(), u"invite-station"_s);
    QVERIFY(stations);
    QCOMPARE(stations->count(), 1);
    QCOMPARE(form->station(), std::optional<qint64>(8));
    // The first click has no address. The form answers by itself, and the empty request list shows
    // that the server was not asked.
    QVERIFY(clickNamed(m_window.get(), u"send-invitation"_s));
    QVERIFY(waitForText(m_window.get(), u"Bitte E-Mail-Adresse eingeben."_s));
    QVERIFY(requests("POST", kInvitations).isEmpty());
    QVERIFY(typeIntoNamed(m_window.get(), u"invite-email"_s, u"neu@example.at"_s));
    QVERIFY(clickNamed(m_window.get(), u"send-invitation"_s));
    QVERIFY(waitUntil([&] { return requests("POST", kInvitations).size() == 1; }));
    const Json body = requests("POST", kInvitations).first().json();
    // The viewer chose neither role: an ordinary member and an ordinary employee are what the form
    // sends by default.
    QCOMPARE(body["role"], Json("MEMBER"));
    QCOMPARE(body["stationId"], Json(8));
    QCOMPARE(body["stationRole"], Json("EMPLOYEE"));
    // The refusal: the message above, the field's under the e-mail; the address stays.
    QVERIFY(waitForText(m_window.get(), u"Schon eingeladen."_s));
    // A refused address stays in the field for correction, unlike after a success, which clears
    // it.
    QCOMPARE(named<QLineEdit>(u"invite-email"_s)->text(), u"neu@example.at"_s);
}

// For an address that already has an account the server answers ACCEPTED instead of OPEN. The
// person is a member at once, so members and invitations both have to be fetched again.
void MembersTest::anAlreadyRegisteredAddressReloadsMembersAndInvitations()
{
    m_server->on("POST", kInvitations, [this](const HttpTestServer::Request &) {
        m_members.push_back(member(30, "Karl Neu", "karl@example.at"));
        return Reply::json(invitation(9, "karl@example.at", std::nullopt, std::nullopt, "ACCEPTED"));
    });
    auto *section = new MembersSection(scope(), kOrg, std::nullopt);
    show(section);
    // The first load has to be over before the requests are counted, or it could be taken for the
    // reload.
    QTRY_COMPARE(section->tabLabel(MembersTab::Members), u"Mitglieder (4)"_s);
    QVERIFY(clickNamed(m_window.get(), u"tab-invitations"_s));
    QVERIFY(waitForWidget(m_window.get(), u"invite-email"_s));
    const qsizetype membersBefore = requests("GET", kMembers).size();
    const qsizetype invitationsBefore = requests("GET", kInvitations).size();
    QVERIFY(typeIntoNamed(m_window.get(), u"invite-email"_s, u"karl@example.at"_s));
    // Return in the address field sends the form just as the button does.
    QVERIFY(pressKey(named(u"invite-email"_s), Qt::Key_Return));
    QTRY_COMPARE(SnackBar::current(m_window.get()) ? SnackBar::current(m_window.get())->text() : QString(),
                 u"karl@example.at war bereits registriert und ist jetzt Mitglied."_s);
    QVERIFY(waitUntil([&] { return requests("GET", kMembers).size() > membersBefore; }));
    QVERIFY(waitUntil([&] { return requests("GET", kInvitations).size() > invitationsBefore; }));
    // The array now holds six members, one of them pending, so the tab shows five.
    QTRY_COMPARE(section->tabLabel(MembersTab::Members), u"Mitglieder (5)"_s);
}

void MembersTest::everyTabStopIsNamed()
{
    auto *section = new MembersSection(scope(), kOrg, std::nullopt);
    show(section);
    // With a member selected, the controls of the detail belong to the tab order under test too.
    QVERIFY(clickMember(20));
    QVERIFY(waitForWidget(m_window.get(), u"remove-member"_s));
    // Collects object name and class of the offenders, so a failed comparison says which widget
    // lacks a name.
    const auto unnamed = [&] {
        QStringList names;
        for (QWidget *stop : tabStops(m_window.get())) {
            if (accessibleName(stop).isEmpty())
                names << stop->objectName() + u'/' + QString::fromLatin1(stop->metaObject()->className());
        }
        return names;
    };
    QCOMPARE(unnamed(), QStringList());
    // Reading order: the tabs, the search, the list, then the detail.
    const QList<QWidget *> stops = tabStops(m_window.get());
    QVERIFY(stops.indexOf(named(u"tab-members"_s)) < stops.indexOf(named(u"member-search"_s)));
    QVERIFY(stops.indexOf(named(u"member-search"_s)) < stops.indexOf(named(u"member-list"_s)));
    QVERIFY(stops.indexOf(named(u"member-list"_s)) < stops.indexOf(named(u"remove-member"_s)));
    // The invitations tab brings its own controls, so the check runs again with the form on
    // screen.
    QVERIFY(clickNamed(m_window.get(), u"tab-invitations"_s));
    QVERIFY(waitForWidget(m_window.get(), u"send-invitation"_s));
    QCOMPARE(unnamed(), QStringList());
}


// The class uses Q_OBJECT inside a .cpp, so the moc output has to be included at the end, after
// the class is complete. Without it the meta-object code is missing at link time.
VELMORANTHIX_TEST_MAIN(MembersTest)

} // namespace members_test
#include "members_test.moc"
