// The station team headless against the loopback server: the markers and
// the tile's subtitle as tables, then the section with its empty state, the
// admin warning, batch mode with its preselection and failures, the focus
// from a notification, and the detail after adding and removing.

#include "features/admin/team/team_section.h"
#include "features/admin/admin_providers.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/session/session_controller.h"
#include "core/widgets/busy_button.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "features/admin/team/member_profile_form.h"
#include "features/admin/team/team_focus.h"

#include "../login_code_samples.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QFloat16> // QCOMPARE of a Json value looks at the qfloat16 overload
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>

namespace team_section_test {

using Reply = HttpTestServer::Reply;
using testing_support::TestScope;
using testing_support::waitUntil;
using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// The replies in init() and in the tests spell these ids out in their paths, so a change here has
// to be made there as well.
constexpr qint64 kOrg = 3;
constexpr qint64 kStation = 7;
const QString kMembers = u"/api/stations/7/members"_s;

// An employee with 40 weekly hours whose place in the rotation follows from the id: 20 gives
// position 0, 21 gives 1. Being an employee by default matters: a station filled only with
// defaults has no station admin and shows the warning.
StationMemberDto member(qint64 userId, const QString &name, StationRole role = StationRole::Employee)
{
    StationMemberDto m;
    m.userId = userId;
    m.displayName = name;
    m.role = role;
    m.weeklyMinutes = 2400;
    m.qualification = Qualification::Dgkp;
    m.rotationPosition = userId - 20;
    return m;
}

// Starts from an explicit array so that an empty station is sent as [] and not as null.
Json listJson(const QList<StationMemberDto> &members)
{
    Json list = Json::array();
    for (const StationMemberDto &m : members)
        list.push_back(m.toJson());
    return list;
}

// The role at the station goes into both the organisation's list and the chosen station, which
// keeps the two in agreement. User 9 is not among the members the tests serve, so the signed-in
// user never turns up in the list.
Session sessionAs(OrgRole role, StationRole here)
{
    Session session;
    session.user.id = 9;
    MeOrganization organization;
    organization.organizationId = kOrg;
    organization.status = MembershipStatus::Active;
    organization.role = role;
    organization.stations = {StationRoleRef{kStation, u"Chirurgie"_s, here}};
    session.organization = organization;
    session.station = StationChoice{kStation, u"Chirurgie"_s, here};
    return session;
}

using Flags = QList<QString>;

// Flags are given by name so that a table row can list them in any order. An unknown name is
// skipped without a message; a typo therefore shows up as a missing label in the comparison.
StationMemberDto withFlags(const Flags &flags, std::optional<Gender> gender)
{
    StationMemberDto m = member(20, u"Eva"_s);
    m.gender = gender;
    for (const QString &flag : flags) {
        if (flag == u"pregnant")
            m.pregnant = true;
        else if (flag == u"nursing")
            m.nursing = true;
        else if (flag == u"youth")
            m.youth = true;
        else if (flag == u"partialRetirement")
            m.partialRetirement = true;
        else if (flag == u"protectedPartTime")
            m.protectedPartTime = true;
        else if (flag == u"noNightShifts")
            m.noNightShifts = true;
    }
    return m;
}

} // namespace

// Each test runs between a fresh init() and cleanup(), so no reply, selection or focus carries
// over. The usual order is to register the replies, override the session if needed, open the
// section, and then wait for a member's widget before acting, because the list arrives
// asynchronously.
class TeamSectionTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void markers_data();
    void markers();
    void tileTexts_data();
    void tileTexts();

    void anEmptyStationShowsTheEmptyStateAndActions();
    void theAdminWarningShowsOnlyOutsideBatchMode();
    void withNobodyIssuableTheBatchEntryIsDisabled();
    void thePreselectionLeavesOutActiveCodesAndAccounts();
    void oneChosenMemberCreatesOneCode();
    void aFailingBatchKeepsTheSelection();
    void aReloadKeepsOnlyWhoMayReceiveACode();
    void aFocusShowsTheProfileAndScrolls();
    void aFocusSetBeforeOpeningIsTakenAfterTheFirstFrame();
    void addingAndRemovingMoveTheDetail();

private:
    ProviderScope &scope() { return m_env->scope(); }
    TeamSection *openSection();
    // Sets what the next load of the member list gets. A section that is already open keeps its
    // old list until something makes it load again, such as a save or an invalidated provider.
    void serve(const QList<StationMemberDto> &members) { m_server->on("GET", kMembers, Reply::json(listJson(members))); }
    // Searches below the test window only. The result is null when there is no match, which
    // several tests use to check that something is absent.
    template<typename T = QWidget>
    T *named(const QString &name) const
    {
        return findWidget<T>(m_window.get(), name);
    }
    // Actions are not widgets, so they need a lookup of their own. Triggering one directly spares
    // the tests from opening a menu.
    QAction *action(const QString &name) const { return m_window->findChild<QAction *>(name); }

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
    // Not owned here: the layout makes the section a child of the window, which deletes it.
    TeamSection *m_section = nullptr;
};

// The overrides come before any section exists, so a section sees the loopback server and the
// session from its first read. By default the user is organisation admin as well as station admin;
// tests about narrower rights override the session again before they open the section.
void TeamSectionTest::init()
{
    TeamSection::setFocusTimings({.retryMs = 10, .scrollMs = 20, .retries = 10});
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    scope().overrideWithValue(sessionProvider,
                              std::optional<Session>(sessionAs(OrgRole::OrgAdmin, StationRole::StationAdmin)));
    // Login codes and organisation members start out empty, so a test only sets these replies when
    // it depends on them.
    m_server->on("GET", u"/api/organizations/3/login-codes"_s, Reply::json(Json::array()));
    m_server->on("GET", u"/api/organizations/3/members"_s, Reply::json(Json::array()));
    m_window = std::make_unique<QWidget>();
    m_window->resize(1280, 820);
}

void TeamSectionTest::cleanup()
{
    // Torn down from the user to the used: the section in the window works with the scope, and the
    // scope holds the client that talks to the server. In another order a widget could reach for
    // something already destroyed. The raw pointer is cleared because its section went with the
    // window.
    m_window.reset();
    m_env.reset();
    m_server.reset();
    m_section = nullptr;
}

// Call it once per test, since a widget takes only one layout, and after the replies and overrides
// are set. The layout has no margins, so the section gets the full 1280 pixels and with them the
// wide layout.
TeamSection *TeamSectionTest::openSection()
{
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_section = new TeamSection(scope(), kOrg, kStation);
    layout->addWidget(m_section);
    m_window->show();
    return m_section;
}

void TeamSectionTest::markers_data()
{
    QTest::addColumn<Flags>("flags");
    QTest::addColumn<std::optional<Gender>>("gender");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("none") << Flags{} << std::optional<Gender>() << QStringList{};
    // Set in reverse: the markers keep the profile's order.
    QTest::newRow("all, in order")
        << Flags{u"noNightShifts"_s, u"protectedPartTime"_s, u"partialRetirement"_s, u"youth"_s, u"nursing"_s, u"pregnant"_s}
        << std::optional<Gender>(Gender::Male)
        << QStringList{u"Schwanger (R104)"_s, u"Stillend (R104)"_s, u"Jugendlicher (R105)"_s, u"Altersteilzeit (R68)"_s,
                       u"Geschützte Teilzeit (R67)"_s, u"Keine Nachtdienste (R106)"_s};
    // Together with the rows around it this covers the wording by gender: the feminine form only
    // for Gender::Female, the masculine one for Gender::Male and also when the gender is not set.
    QTest::newRow("female youth") << Flags{u"youth"_s} << std::optional<Gender>(Gender::Female)
                                  << QStringList{u"Jugendliche (R105)"_s};
    QTest::newRow("youth without gender") << Flags{u"youth"_s} << std::optional<Gender>()
                                          << QStringList{u"Jugendlicher (R105)"_s};
}

void TeamSectionTest::markers()
{
    QFETCH(Flags, flags);
    QFETCH(std::optional<Gender>, gender);
    QFETCH(QStringList, labels);
    QStringList shown;
    // Only the labels are collected, in the order they come, so the comparison checks order and
    // number as well as wording.
    for (const ProtectionMarker &marker : protectionMarkers(withFlags(flags, gender)))
        shown << marker.label;
    QCOMPARE(shown, labels);
}

void TeamSectionTest::tileTexts_data()
{
    QTest::addColumn<std::optional<Qualification>>("qualification");
    QTest::addColumn<std::optional<Gender>>("gender");
    QTest::addColumn<std::optional<qint64>>("minutes");
    QTest::addColumn<bool>("nschg");
    QTest::addColumn<std::optional<qint64>>("position");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QString>("wheel");
    // 2310 minutes are 38 hours and 30 minutes, hence 38:30. The position counts from 0 and is
    // shown from 1, so 0 reads as 1 and 4 in the next rows as 5.
    QTest::newRow("nurse") << std::optional(Qualification::Dgkp) << std::optional<Gender>() << std::optional<qint64>(2310)
                           << true << std::optional<qint64>(0) << u"DGKP · 38:30 h · NSchG"_s << u"1"_s;
    // Without weekly minutes the hours part is dropped along with its separator, which leaves the
    // qualification alone. This row and the next differ only in gender.
    QTest::newRow("female student") << std::optional(Qualification::Student) << std::optional(Gender::Female)
                                    << std::optional<qint64>() << false << std::optional<qint64>(4)
                                    << u"Auszubildende"_s << u"5"_s;
    QTest::newRow("male student") << std::optional(Qualification::Student) << std::optional(Gender::Male)
                                  << std::optional<qint64>() << false << std::optional<qint64>(4)
                                  << u"Auszubildender"_s << u"5"_s;
    // A missing qualification is spelled out instead of dropped, unlike missing hours, and a
    // missing position becomes a dash. 600 minutes show as 10:00.
    QTest::newRow("no qualification, no wheel")
        << std::optional<Qualification>() << std::optional<Gender>() << std::optional<qint64>(600) << false
        << std::optional<qint64>() << u"Qualifikation fehlt · 10:00 h"_s << u"–"_s;
}

void TeamSectionTest::tileTexts()
{
    QFETCH(std::optional<Qualification>, qualification);
    QFETCH(std::optional<Gender>, gender);
    QFETCH(std::optional<qint64>, minutes);
    QFETCH(bool, nschg);
    QFETCH(std::optional<qint64>, position);
    QFETCH(QString, subtitle);
    QFETCH(QString, wheel);
    StationMemberDto m = member(20, u"Eva"_s);
    // All five fields are overwritten, even with empty values, so the defaults of member() cannot
    // leak into a row's result.
    m.qualification = qualification;
    m.gender = gender;
    m.weeklyMinutes = minutes;
    m.nschgEligible = nschg;
    m.rotationPosition = position;
    QCOMPARE(stationMemberSubtitle(m), subtitle);
    QCOMPARE(stationMemberWheelText(m), wheel);
}

void TeamSectionTest::anEmptyStationShowsTheEmptyStateAndActions()
{
    serve({});
    openSection();
    QVERIFY(waitUntil([&] { return findByText(m_window.get(), u"Noch niemand auf der Station"_s) != nullptr; }));
    QVERIFY(named(u"create-employee"_s));
    QVERIFY(named(u"add-station-member"_s));
    QVERIFY(named(u"team-login-codes"_s));
    // An empty station has no admin either, yet the warning stays away: the empty state takes its
    // place.
    QVERIFY(!named(u"team-no-admin-warning"_s));
    QVERIFY(findByText(m_window.get(), u"Stationsteam (0)"_s));
    // The wide layout starts with the placeholder.
    QVERIFY(findByText(m_window.get(), u"Mitglied auswählen"_s));
}

void TeamSectionTest::theAdminWarningShowsOnlyOutsideBatchMode()
{
    // Both are plain employees, so the station has no admin and the warning is due.
    serve({member(20, u"Eva Berger"_s), member(21, u"Paul Huber"_s)});
    openSection();
    QVERIFY(waitForWidget(m_window.get(), u"team-no-admin-warning"_s));
    action(u"team-login-codes-batch"_s)->trigger();
    QVERIFY(waitForWidget(m_window.get(), u"login-code-batch-bar"_s));
    // The batch bar and the warning are waited for separately, so the test does not depend on
    // which of the two changes first.
    QVERIFY(waitForWidgetGone(m_window.get(), u"team-no-admin-warning"_s));
    QVERIFY(findByText(m_window.get(), u"Login-Codes für mehrere"_s));
    QVERIFY(clickNamed(m_window.get(), u"login-code-batch-cancel"_s));
    QVERIFY(waitForWidget(m_window.get(), u"team-no-admin-warning"_s));
    QVERIFY(!m_section->inBatchMode());
}

void TeamSectionTest::withNobodyIssuableTheBatchEntryIsDisabled()
{
    // A station lead may not give another station lead a code.
    scope().overrideWithValue(sessionProvider,
                              std::optional<Session>(sessionAs(OrgRole::Member, StationRole::StationAdmin)));
    // The only member leads the station, so the signed-in station lead has nobody to give a code
    // to. This session has to replace the one from init(), whose organisation admin could.
    serve({member(20, u"Eva Berger"_s, StationRole::StationAdmin)});
    openSection();
    QVERIFY(waitForWidget(m_window.get(), u"station-member-20"_s));
    QVERIFY(action(u"team-login-codes-batch"_s));
    // Only the batch entry depends on who may receive a code; the personal invite and the overview
    // of codes stay available.
    QVERIFY(!action(u"team-login-codes-batch"_s)->isEnabled());
    QVERIFY(action(u"team-personal-invite"_s)->isEnabled());
    QVERIFY(action(u"team-login-codes-overview"_s)->isEnabled());
}

void TeamSectionTest::thePreselectionLeavesOutActiveCodesAndAccounts()
{
    // One member for each reason: 21 holds a code valid for three more days, 22 already has an
    // active account, and 23 has a code that ran out, which counts like having none.
    StationMemberDto withCode = member(21, u"Paul Huber"_s);
    withCode.loginCode = LoginCodeSummary{LoginCodeStatus::Active, QDateTime::currentDateTimeUtc().addDays(3), std::nullopt};
    StationMemberDto signedIn = member(22, u"Lena Gruber"_s);
    signedIn.accountStatus = AccountStatus::Active;
    StationMemberDto expired = member(23, u"Omar Ali"_s);
    expired.loginCode = LoginCodeSummary{LoginCodeStatus::Expired, QDateTime::currentDateTimeUtc(), std::nullopt};
    serve({member(20, u"Eva Berger"_s, StationRole::StationAdmin), withCode, signedIn, expired});
    openSection();
    QVERIFY(waitForWidget(m_window.get(), u"station-member-23"_s));
    action(u"team-login-codes-batch"_s)->trigger();
    QVERIFY(waitForWidget(m_window.get(), u"login-code-batch-bar"_s));
    // 20 is included although she leads the station, because the session here belongs to an
    // organisation admin.
    QCOMPARE(m_section->batchSelection(), (QList<qint64>{20, 23}));
    // The second number counts who may receive a code, not who was preselected: all four may, and
    // two are chosen.
    QCOMPARE(named<QLabel>(u"login-code-batch-count"_s)->text(), u"2 von 4 ausgewählt"_s);
    QVERIFY(!named<QCheckBox>(u"login-code-select-21"_s)->isChecked());
    QVERIFY(clickNamed(m_window.get(), u"login-code-batch-all"_s));
    // Choosing all takes in 21 and 22 too. The preselection is a suggestion and does not limit who
    // can be chosen.
    QVERIFY(waitUntil([&] { return m_section->batchSelection() == QList<qint64>{20, 21, 22, 23}; }));
    QCOMPARE(named<BusyButton>(u"login-code-batch-create"_s)->label(), u"4 Codes erstellen"_s);
    QVERIFY(clickNamed(m_window.get(), u"login-code-batch-none"_s));
    // With nobody chosen there is nothing to create, so the button is disabled.
    QVERIFY(waitUntil([&] { return !named(u"login-code-batch-create"_s)->isEnabled(); }));
}

void TeamSectionTest::aReloadKeepsOnlyWhoMayReceiveACode()
{
    // A station lead may not give codes to other station leads.
    scope().overrideWithValue(sessionProvider,
                              std::optional<Session>(sessionAs(OrgRole::Member, StationRole::StationAdmin)));
    serve({member(21, u"Paul Huber"_s), member(22, u"Lena Gruber"_s), member(23, u"Omar Ali"_s)});
    openSection();
    QVERIFY(waitForWidget(m_window.get(), u"station-member-23"_s));
    action(u"team-login-codes-batch"_s)->trigger();
    QVERIFY(waitForWidget(m_window.get(), u"login-code-batch-bar"_s));
    QCOMPARE(m_section->batchSelection(), (QList<qint64>{21, 22, 23}));
    // Lena leads the station now, Omar left.
    serve({member(21, u"Paul Huber"_s), member(22, u"Lena Gruber"_s, StationRole::StationAdmin)});
    // The new reply has to be registered before this line, because invalidating makes the open
    // section load the list again.
    scope().invalidate(stationMembersProvider(kStation));
    QVERIFY(waitUntil([&] { return !findWidget(m_window.get(), u"station-member-23"_s); }));
    // 23 drops out because he is no longer in the list, and 22 because a station lead may not give
    // her a code now, although she is still listed.
    QVERIFY(waitUntil([&] { return m_section->batchSelection() == QList<qint64>{21}; }));
    // The total shrinks with the rights: 22 has a tile but is not counted, which gives 1 of 1 and
    // not 1 of 2.
    QCOMPARE(named<QLabel>(u"login-code-batch-count"_s)->text(), u"1 von 1 ausgewählt"_s);
    QCOMPARE(named<BusyButton>(u"login-code-batch-create"_s)->label(), u"1 Code erstellen"_s);
    // Lena's right comes back: she is not chosen again by herself.
    serve({member(21, u"Paul Huber"_s), member(22, u"Lena Gruber"_s)});
    scope().invalidate(stationMembersProvider(kStation));
    // The total growing to 2 proves that the reload arrived, and the 1 in the same text that 22
    // was not chosen again. Checking the selection alone could pass before the reload.
    QVERIFY(waitUntil([&] { return named<QLabel>(u"login-code-batch-count"_s)->text() == u"1 von 2 ausgewählt"_s; }));
}

void TeamSectionTest::oneChosenMemberCreatesOneCode()
{
    using namespace login_code_samples;
    m_server->on("POST", u"/api/organizations/3/login-codes/batch"_s,
                 Reply::json(Json::array({createdJson(5, barePayload())})));
    serve({member(20, u"Eva Berger"_s, StationRole::StationAdmin), member(21, u"Paul Huber"_s),
           member(22, u"Lena Gruber"_s)});
    openSection();
    QVERIFY(waitForWidget(m_window.get(), u"station-member-22"_s));
    action(u"team-login-codes-batch"_s)->trigger();
    QVERIFY(waitForWidget(m_window.get(), u"login-code-batch-bar"_s));
    QVERIFY(clickNamed(m_window.get(), u"login-code-batch-none"_s));
    // Chosen out of order; the request follows the list.
    QVERIFY(waitForWidget(m_window.get(), u"login-code-select-22"_s));
    // In batch mode a tap on the tile toggles the choice instead of opening the profile.
    named<StationMemberTile>(u"station-member-tile-22"_s)->tap();
    QVERIFY(waitUntil([&] { return named<BusyButton>(u"login-code-batch-create"_s)->label() == u"1 Code erstellen"_s; }));
    named<StationMemberTile>(u"station-member-tile-20"_s)->tap();
    // 22 was tapped first, yet 20 stands in front: the selection is in list order, not in the
    // order of the taps.
    QVERIFY(waitUntil([&] { return m_section->batchSelection() == QList<qint64>{20, 22}; }));
    // The second tap on 20 takes her out again, so the request below must carry 22 alone.
    named<StationMemberTile>(u"station-member-tile-20"_s)->tap();
    QVERIFY(waitUntil([&] { return m_section->batchSelection() == QList<qint64>{22}; }));
    QVERIFY(clickNamed(m_window.get(), u"login-code-batch-create"_s));
    QVERIFY(waitForWidget(m_window.get(), u"login-code-result"_s));
    QCOMPARE(named<QLabel>(u"login-code-title"_s)->text(), u"1 Login-Code erstellt"_s);
    // A successful batch ends batch mode, in contrast to the failing one in the next test.
    QVERIFY(!m_section->inBatchMode());
    QList<HttpTestServer::Request> posts;
    // The server also recorded the GET requests of the loading section, so only the POSTs are
    // picked out. Exactly one may remain, or codes would have been created twice.
    for (const auto &request : m_server->requests()) {
        if (request.method == "POST")
            posts << request;
    }
    QCOMPARE(posts.size(), 1);
    QCOMPARE(posts.first().json()["userIds"], Json::parse("[22]"));
    // The test never picks a validity, so 30 is what the section sends by itself.
    QCOMPARE(posts.first().json()["validDays"], Json(30));
}

void TeamSectionTest::aFailingBatchKeepsTheSelection()
{
    m_server->on("POST", u"/api/organizations/3/login-codes/batch"_s,
                 Reply::json(500, {{"error", "INTERNAL"}, {"message", "Kaputt"}}));
    // Neither member has a code or an active account, so both are preselected and the test can
    // press create without choosing.
    serve({member(20, u"Eva Berger"_s, StationRole::StationAdmin), member(21, u"Paul Huber"_s)});
    openSection();
    QVERIFY(waitForWidget(m_window.get(), u"station-member-21"_s));
    action(u"team-login-codes-batch"_s)->trigger();
    QVERIFY(waitForWidget(m_window.get(), u"login-code-batch-bar"_s));
    QVERIFY(clickNamed(m_window.get(), u"login-code-batch-create"_s));
    QVERIFY(waitUntil([&] { return m_server->requests().size() > 0 && !named<BusyButton>(u"login-code-batch-create"_s)->isBusy(); }));
    // The snack bar tells that the error came back, so the state is checked after the failure and
    // not while the request is still under way.
    QVERIFY(waitUntil([&] { return SnackBar::current(m_window.get()) != nullptr; }));
    // Staying in batch mode with the same two members lets the user try again without choosing
    // anew.
    QVERIFY(m_section->inBatchMode());
    QCOMPARE(m_section->batchSelection(), (QList<qint64>{20, 21}));
    QVERIFY(!named(u"login-code-result"_s));
}

void TeamSectionTest::aFocusShowsTheProfileAndScrolls()
{
    QList<StationMemberDto> many;
    // Forty members, 20 to 59, make the list far taller than the 820 pixel window, so 55 starts
    // well out of view. 20 leads the station, which keeps the admin warning from taking space
    // above the list.
    for (qint64 id = 20; id < 60; ++id)
        many << member(id, u"Person "_s + QString::number(id), id == 20 ? StationRole::StationAdmin : StationRole::Employee);
    serve(many);
    openSection();
    QVERIFY(waitForWidget(m_window.get(), u"station-member-55"_s));
    // Pins the starting point, so that a scroll value above 0 further down can only come from the
    // focus.
    QCOMPARE(m_section->listScrollArea()->verticalScrollBar()->value(), 0);
    scope().controller(teamMemberFocusProvider).set(TeamMemberFocus{55});
    QVERIFY(waitForWidget(m_window.get(), u"member-form-55"_s));
    // The section takes the focus out of the provider once it has acted on it, so the same focus
    // is not applied again later.
    QVERIFY(!scope().read(teamMemberFocusProvider).has_value());
    QCOMPARE(m_section->highlighted(), std::optional<qint64>(55));
    QVERIFY(m_section->tileOf(55)->isSelected());
    QVERIFY(waitUntil([&] { return m_section->listScrollArea()->verticalScrollBar()->value() > 0; }));
    // At 30 % of the visible height, as far as the list allows.
    QScrollArea *scroll = m_section->listScrollArea();
    // Polled because the scrolling takes time. The tile's top is measured in viewport coordinates:
    // with a viewport 700 pixels high the target is 210, and 208 to 212 pass. Near the end of the
    // list the bar may reach its maximum before the tile gets there, which counts as well.
    QVERIFY(waitUntil([&] {
        const int top = m_section->tileOf(55)->mapTo(scroll->viewport(), QPoint()).y();
        const int wanted = int(scroll->viewport()->height() * 0.3);
        return std::abs(top - wanted) <= 2 || scroll->verticalScrollBar()->value() == scroll->verticalScrollBar()->maximum();
    }));
}

void TeamSectionTest::aFocusSetBeforeOpeningIsTakenAfterTheFirstFrame()
{
    serve({member(20, u"Eva Berger"_s, StationRole::StationAdmin), member(21, u"Paul Huber"_s)});
    // Set before the section exists, so no change reaches it afterwards; it has to pick up the
    // waiting value by itself.
    scope().controller(teamMemberFocusProvider).set(TeamMemberFocus{21});
    openSection();
    QVERIFY(waitForWidget(m_window.get(), u"member-form-21"_s));
    QVERIFY(!scope().read(teamMemberFocusProvider).has_value());
    QVERIFY(waitUntil([&] { return m_section->tileOf(21) && m_section->tileOf(21)->isSelected(); }));
    // Tapping another member ends the highlight.
    m_section->tileOf(20)->tap();
    QVERIFY(waitForWidget(m_window.get(), u"member-form-20"_s));
    // The highlight belongs to the notification's member, so it is cleared and does not move on to
    // the tapped one.
    QCOMPARE(m_section->highlighted(), std::nullopt);
}

void TeamSectionTest::addingAndRemovingMoveTheDetail()
{
    StationMemberDto added = member(30, u"Neu Person"_s);
    // Replaces the empty list from init(). The candidates come from the organisation's members,
    // and 30 is the only one, so the box fills with exactly one entry.
    m_server->on("GET", u"/api/organizations/3/members"_s,
                 Reply::json(Json::array({{{"membershipId", 130}, {"userId", 30}, {"displayName", "Neu Person"},
                                           {"role", "MEMBER"}, {"status", "ACTIVE"}, {"joinedAt", "2025-01-10T08:00:00Z"},
                                           {"stations", Json::array()}}})));
    serve({member(20, u"Eva Berger"_s, StationRole::StationAdmin)});
    openSection();
    QVERIFY(waitForWidget(m_window.get(), u"station-member-20"_s));
    m_section->open(TeamSection::AddingMember{});
    QVERIFY(waitForWidget(m_window.get(), u"add-member-form"_s));
    // After the save the list holds the new member and the detail shows it.
    m_server->on("POST", kMembers, Reply::json(added.toJson()));
    // Both replies are set before the save: the POST returns the new member, and the list loaded
    // after it has to contain 30 for the detail to show her.
    serve({member(20, u"Eva Berger"_s, StationRole::StationAdmin), added});
    auto *candidates = waitForWidget<QComboBox>(m_window.get(), u"member-candidate"_s);
    QVERIFY(candidates);
    QVERIFY(waitUntil([&] { return candidates->count() == 1; }));
    candidates->setCurrentIndex(0);
    // Setting the index from code does not emit activated, which Qt reserves for a choice by the
    // user, so the signal is sent by hand for the form to notice.
    Q_EMIT candidates->activated(0);
    auto *form = named<MemberProfileForm>(u"add-member-form"_s);
    form->save();
    QVERIFY(waitForWidget(m_window.get(), u"member-form-30"_s));
    // The detail moved from the add form to the new member without another tap.
    QCOMPARE(m_section->opened(), TeamSection::Opened(qint64(30)));

    m_server->on("DELETE", kMembers + u"/30"_s, Reply::empty());
    // Again set ahead of the action, so the load after the removal no longer finds 30.
    serve({member(20, u"Eva Berger"_s, StationRole::StationAdmin)});
    // The removal asks first, so the test has to confirm the dialog before the detail can change.
    named<MemberProfileForm>(u"member-form-30"_s)->remove();
    QVERIFY(waitForWidget(m_window.get(), u"confirm-dialog"_s));
    QVERIFY(clickNamed(m_window.get(), u"confirm-dialog-confirm"_s));
    QVERIFY(waitUntil([&] { return findByText(m_window.get(), u"Mitglied auswählen"_s) != nullptr; }));
    // The empty alternative means that nothing is open; the detail returns to the placeholder
    // instead of moving to the remaining member.
    QCOMPARE(m_section->opened(), TeamSection::Opened(std::monostate{}));
}

VELMORANTHIX_TEST_MAIN(TeamSectionTest)

} // namespace team_section_test
#include "team_section_test.moc"
