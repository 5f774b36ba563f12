// The join-request list against the loopback server: the station each
// approval takes a person into, the station sheet, a lead of one station,
// the decisions with the question before an active member is removed, the
// automatic refresh that pauses while the page is hidden or the program in
// the background, the focus of a notification, and the tile's layouts.

#include "features/admin/join_requests/join_request_tile.h"
#include "features/admin/join_requests/join_requests_list.h"

#include "features/admin/admin_providers.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/json_utils.h"
#include "core/session/session_controller.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/modal_overlay.h"
#include "core/widgets/pill.h"
#include "core/widgets/refresh_action.h"
#include "core/widgets/snack_bar.h"

#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QFloat16>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace join_requests_list_test {

using Reply = HttpTestServer::Reply;
using namespace testing_support;
using namespace Qt::StringLiterals;

namespace {

// The paths below spell this id out as 3, so a change here has to be made there too.
constexpr qint64 kOrg = 3;
const QString kMembers = u"/api/organizations/3/members"_s;
// The ":id" part stands for whichever member is addressed: counts under this pattern add up all
// members, while a concrete path counts one member alone.
const QString kMember = u"/api/organizations/3/members/:id"_s;
const QString kApprove = u"/api/organizations/3/members/:id/approve"_s;
// This moment is the scope's clock and the base of the request times, so ages do not depend on
// when the test runs.
const QDateTime kNow(QDate(2025, 3, 10), QTime(9, 0), Qt::UTC);

// Short enough that a case can wait for the end of a highlight; the focus case lengthens the
// highlight to observe it first.
const JoinRequestTimings kQuick{.highlight = std::chrono::milliseconds(400),
                                .scroll = std::chrono::milliseconds(10),
                                .colour = std::chrono::milliseconds(20)};

// Builds one member as the server sends it. A status of "ACTIVE" together with a request is a
// member asking for a further station; "ACTIVE" without one is someone whose request is settled.
Json memberJson(qint64 userId, const char *status, std::optional<qint64> station = std::nullopt,
                const char *stationName = nullptr, bool withRequest = true, int minutesAgo = 30)
{
    // The membership id differs from the user id on purpose of the checks: user 1 has membership
    // 10, so a path ending in "/members/1" proves that the user id was sent.
    Json j{{"membershipId", userId * 10}, {"userId", userId}, {"displayName", toStd(u"Person %1"_s.arg(userId))},
           {"role", "MEMBER"}, {"status", status}, {"joinedAt", "2025-01-01T08:00:00Z"}, {"stations", Json::array()}};
    if (withRequest) {
        // The time is counted back from the fixed clock: the default of 30 minutes before 09:00
        // gives 08:30 UTC.
        Json request{{"via", "CODE"}, {"requestedAt", toStd(kNow.addSecs(-60 * minutesAgo).toString(Qt::ISODate))}};
        // Without a station the key is left out altogether rather than sent as null; the same
        // holds for the name.
        if (station)
            request["stationId"] = *station;
        if (stationName)
            request["stationName"] = stationName;
        j["joinRequest"] = request;
    }
    return j;
}

MemberDto memberOf(const Json &json)
{
    return MemberDto::fromJson(json);
}

// The led stations all carry the station-admin role. The selected one is not checked against them,
// which lets a case select station 8 while only 7 and 9 are led.
Session sessionOf(bool orgAdmin, QList<qint64> led = {}, std::optional<qint64> selected = std::nullopt)
{
    Session session;
    session.user.id = 9;
    MeOrganization organization;
    organization.organizationId = kOrg;
    organization.role = orgAdmin ? OrgRole::OrgAdmin : OrgRole::Member;
    organization.status = MembershipStatus::Active;
    for (qint64 id : led)
        organization.stations.append({id, u"S%1"_s.arg(id), StationRole::StationAdmin});
    session.organization = organization;
    if (selected)
        session.station = StationChoice{*selected, u"S%1"_s.arg(*selected), StationRole::StationAdmin};
    return session;
}

// Names follow the same "S" plus id pattern as in the session, so a text such as "S7" can be
// expected wherever the name was taken from.
QList<StationChoice> stations(QList<qint64> ids)
{
    QList<StationChoice> list;
    for (qint64 id : ids)
        list.append({id, u"S%1"_s.arg(id), StationRole::Employee});
    return list;
}

// The loopback server, scope and shown window of one case.
class ListEnv final {
public:
    // Overrides, session and replies are all in place before a list can be opened, so its first
    // read already meets them. Approving has no default reply: a case that approves registers its
    // own.
    ListEnv(Session session, QList<StationChoice> available, Json members)
        : m_server(std::make_unique<HttpTestServer>()),
          m_env(std::make_unique<TestScope>(TestScopeOptions{[] { return kNow; }}))
    {
        ProviderScope &s = scope();
        s.overrideWithValue(apiClientProvider,
                            std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
        UserDto user;
        user.id = 9;
        s.overrideWithValue(currentUserProvider, std::optional<UserDto>(user));
        // The session is passed on from the test's own provider, so setting that controller is
        // enough to reach everything that watches the session.
        s.overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
        s.overrideWithValue(availableStationsProvider, available);
        s.controller(testSessionProvider).set(session);
        m_server->on("GET", kMembers, Reply::json(members));
        m_server->on("DELETE", kMember, Reply::empty());
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 800);
        // The layout makes the list follow the window's size, which is how cases switch a tile's
        // layout by resizing the window.
        new QVBoxLayout(m_window.get());
        m_window->show();
    }

    // The widgets go first because they work with the scope, then the scope, whose client talks to
    // the server, and the server last. Another order would leave one of them using something
    // already destroyed.
    ~ListEnv()
    {
        m_window.reset();
        m_env.reset();
        m_server.reset();
    }

    [[nodiscard]] HttpTestServer &server() { return *m_server; }
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    [[nodiscard]] QWidget *window() { return m_window.get(); }

    // With the default period of an hour the timer does not fire during a case, so fetch counts
    // change only through what the case does. The layout hands the list to the window, which
    // deletes it; the member is a plain pointer. Call this before list() or shows().
    JoinRequestsList *open(std::chrono::milliseconds period = std::chrono::hours(1),
                           const JoinRequestTimings &timings = kQuick)
    {
        m_list = new JoinRequestsList(scope(), kOrg, period, timings);
        m_window->layout()->addWidget(m_list);
        return m_list;
    }
    [[nodiscard]] JoinRequestsList *list() const { return m_list; }
    [[nodiscard]] bool shows(qint64 userId) const { return m_list->tileFor(userId) != nullptr; }
    // An empty text stands for no snack bar, so a case can also check that none was shown.
    [[nodiscard]] QString snackText() const
    {
        SnackBar *bar = SnackBar::current(m_window.get());
        return bar ? bar->text() : QString();
    }
    [[nodiscard]] int fetches() const { return m_server->count("GET", kMembers); }

private:
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    std::unique_ptr<QWidget> m_window;
    JoinRequestsList *m_list = nullptr;
};

// Waits until the widget is visible, enabled and laid out with a real size. The lookup is repeated
// on each pass, so a widget replaced in the meantime is not clicked through an old pointer.
bool tapNamed(QWidget *root, const QString &name)
{
    QWidget *found = nullptr;
    const bool placed = waitUntil([&] {
        found = findWidget(root, name);
        return found && found->isVisible() && found->isEnabled() && !found->geometry().isEmpty();
    });
    return placed && click(found);
}

// Tries label, pill and button in turn. A name that is not found gives an empty text as well, so
// comparing with a non-empty text also proves that the widget exists.
QString textOf(QWidget *root, const QString &name)
{
    // An elided line keeps its whole text as its accessible name.
    if (auto *label = qobject_cast<QLabel *>(findWidget(root, name)))
        return label->accessibleName().isEmpty() ? label->text() : label->accessibleName();
    if (auto *pill = qobject_cast<Pill *>(findWidget(root, name)))
        return pill->text();
    if (auto *button = qobject_cast<QAbstractButton *>(findWidget(root, name)))
        return button->text();
    return {};
}

bool dialogShown(QWidget *window)
{
    QWidget *dialog = findWidget(window, u"confirm-dialog"_s);
    return dialog && dialog->isVisible();
}

} // namespace

// Qt Test pairs a slot with its data function by name, so the two are renamed together; the slot
// then runs once for each row. Cases with a window build their own ListEnv, so no server state or
// session carries over.
class JoinRequestsListTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void targetStation_data();
    void targetStation();
    void aLeadOfOneStationChoosesNothing();
    void aStationOutsideTheOptionsKeepsItsName_data();
    void aStationOutsideTheOptionsKeepsItsName();
    void aStationNameIsPlainText();
    void noStationSendsNone();

    void aPendingMemberIsDeclinedWithoutAQuestion();
    void anActiveMemberIsRemovedOnlyAfterTheQuestion_data();
    void anActiveMemberIsRemovedOnlyAfterTheQuestion();
    void shownPendingFoundActiveSendsNothing();
    void declinePressedTwiceSendsOnce();

    void ticksOnlyWhileShownAndActive_data();
    void ticksOnlyWhileShownAndActive();
    void aHeldListIsFetchedAgainOnEveryVisit();
    void aFailedRefreshKeepsTheTiles();

    void aFocusHighlightsItsRequest();
    void aFocusOnARequestNoLongerOpen_data();
    void aFocusOnARequestNoLongerOpen();
    void aFocusWaitsForTheData();

    void layouts_data();
    void layouts();
};

void JoinRequestsListTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    // Static, so the theme stays alive after this function returns and through the cases that
    // follow.
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
    // A minute on screen keeps a message from vanishing before a waiting case has read it.
    SnackBar::setDisplayTime(std::chrono::milliseconds(60000));
}

// The rows run from the ordinary choice to the special cases: requested station, selected station,
// first option, none, then picks in the sheet. "differs" is expected to be true when the target is
// not what the request named, including a target for a request that named no station.
void JoinRequestsListTest::targetStation_data()
{
    QTest::addColumn<Session>("session");
    QTest::addColumn<QList<qint64>>("available");
    QTest::addColumn<Json>("member");
    // Two columns are needed because an empty pick has two meanings: with "picked" false nobody
    // has chosen, with "picked" true the choice was explicitly no station.
    QTest::addColumn<bool>("picked");
    QTest::addColumn<std::optional<qint64>>("pick");
    QTest::addColumn<std::optional<qint64>>("target");
    QTest::addColumn<bool>("mayChoose");
    QTest::addColumn<bool>("differs");

    const QList<qint64> three{7, 8, 9};
    QTest::newRow("the requested station")
        << sessionOf(true, {}, 8) << three << memberJson(1, "PENDING", 9) << false << std::optional<qint64>()
        << std::optional<qint64>(9) << true << false;
    // The request names no station, so the selected station 8 is taken. Since 8 is not what was
    // asked for, "differs" is true.
    QTest::newRow("else the selected one among the options")
        << sessionOf(true, {}, 8) << three << memberJson(1, "PENDING") << false << std::optional<qint64>()
        << std::optional<qint64>(8) << true << true;
    // Station 8 is selected and exists, but this person leads only 7 and 9. It is not offered, and
    // the target falls to 7.
    QTest::newRow("a selected station outside the options is passed over")
        << sessionOf(false, {7, 9}, 8) << three << memberJson(1, "PENDING") << false << std::optional<qint64>()
        << std::optional<qint64>(7) << true << true;
    // The stations are led in the order 9, 7, yet 7 is expected: the order in the session does not
    // decide which option is first. The member here carries no request at all.
    QTest::newRow("else the first option for a station lead")
        << sessionOf(false, {9, 7}) << three << memberJson(1, "PENDING", std::nullopt, nullptr, false) << false
        << std::optional<qint64>() << std::optional<qint64>(7) << true << true;
    // An administrator gets no station by default, unlike a station lead. Target and request are
    // both empty, so nothing differs, though a choice stays possible.
    QTest::newRow("else none for an organisation administrator")
        << sessionOf(true) << three << memberJson(1, "PENDING") << false << std::optional<qint64>()
        << std::optional<qint64>() << true << false;
    QTest::newRow("a choice in the sheet wins")
        << sessionOf(true, {}, 8) << three << memberJson(1, "PENDING", 9) << true << std::optional<qint64>(7)
        << std::optional<qint64>(7) << true << true;
    // Station 9 was requested and the explicit pick is empty. The empty pick must not fall back to
    // 9, and it counts as a difference.
    QTest::newRow("the choice of no station wins too")
        << sessionOf(true) << three << memberJson(1, "PENDING", 9) << true << std::optional<qint64>()
        << std::optional<qint64>() << true << true;
    // Although two stations are led, the request names one of them, so the target is fixed at 9
    // and no choice is offered.
    QTest::newRow("a lead of a requested station chooses nothing")
        << sessionOf(false, {7, 9}) << three << memberJson(1, "PENDING", 9) << false << std::optional<qint64>()
        << std::optional<qint64>(9) << false << false;
    // With no options there is nothing to choose from, but the requested station 9 still stays the
    // target.
    QTest::newRow("an organisation without stations")
        << sessionOf(true) << QList<qint64>{} << memberJson(1, "PENDING", 9) << false << std::optional<qint64>()
        << std::optional<qint64>(9) << false << false;
}

void JoinRequestsListTest::targetStation()
{
    QFETCH(Session, session);
    QFETCH(QList<qint64>, available);
    QFETCH(Json, member);
    QFETCH(bool, picked);
    QFETCH(std::optional<qint64>, pick);
    QFETCH(std::optional<qint64>, target);
    QFETCH(bool, mayChoose);
    QFETCH(bool, differs);
    const QList<StationChoice> options = joinStationOptions(session, stations(available));
    // The pick is wrapped a second time here: the outer optional says whether a choice was made,
    // the inner one which station it was. Passing the inner one alone would lose the explicit
    // choice of none.
    const JoinRequestTarget result = joinRequestTarget(session, memberOf(member), options,
                                                       picked ? std::optional<JoinStationPick>(pick) : std::nullopt);
    QCOMPARE(result.stationId, target);
    QCOMPARE(result.mayChooseStation, mayChoose);
    QCOMPARE(result.differs, differs);
}

void JoinRequestsListTest::aLeadOfOneStationChoosesNothing()
{
    // Two stations exist but only 7 is led, which leaves a single option. The request itself names
    // no station.
    ListEnv env(sessionOf(false, {7}), stations({7, 8}), Json::array({memberJson(1, "PENDING")}));
    JoinRequestsList *list = env.open();
    QVERIFY(waitUntil([&] { return env.shows(1); }));
    QWidget *window = env.window();
    JoinRequestTile *tile = list->tileFor(1);
    QVERIFY(waitUntil([&] { return tile->layoutShown() == JoinTileLayout::Row; }));
    QVERIFY(!findWidget(window, u"join-request-station-1"_s));
    // The line tells what the person asked for, not where the approval leads: it says there is no
    // station although S7 is the target.
    QCOMPARE(textOf(window, u"join-request-sub-1"_s), u"Keine E-Mail-Adresse · ohne Station"_s);

    // At 500 the tile falls below the 640 limit and turns compact, where the fixed target is shown
    // as a chip instead of a button.
    window->resize(500, 800);
    QVERIFY(waitUntil([&] { return tile->layoutShown() == JoinTileLayout::Compact; }));
    QVERIFY(!findWidget(window, u"join-request-station-1"_s));
    QCOMPARE(textOf(window, u"join-request-station-chip-1"_s), u"S7"_s);

    env.server().on("POST", kApprove, Reply::json(memberJson(1, "ACTIVE", std::nullopt, nullptr, false)));
    QVERIFY(tapNamed(window, u"join-request-approve-1"_s));
    QVERIFY(waitUntil([&] { return env.server().count("POST", kApprove) == 1; }));
    // The only led station is sent although neither the request nor a click named it, together
    // with the plain employee role.
    QCOMPARE(env.server().last("POST", kApprove)->json(), (Json{{"stationId", 7}, {"stationRole", "EMPLOYEE"}}));
    QVERIFY(waitUntil([&] { return env.snackText() == u"Person 1 ist jetzt in S7."_s; }));
}

void JoinRequestsListTest::aStationOutsideTheOptionsKeepsItsName_data()
{
    QTest::addColumn<Json>("member");
    QTest::addColumn<QString>("name");
    // Station 42 is in neither option, so the name has to come from the request; without one, the
    // id is shown as "Station #42".
    QTest::newRow("with a name") << memberJson(1, "PENDING", 42, "Ambulanz") << u"Ambulanz"_s;
    QTest::newRow("without") << memberJson(1, "PENDING", 42) << u"Station #42"_s;
}

void JoinRequestsListTest::aStationOutsideTheOptionsKeepsItsName()
{
    QFETCH(Json, member);
    QFETCH(QString, name);
    ListEnv env(sessionOf(true), stations({7, 8}), Json::array({member}));
    env.window()->resize(500, 800);
    env.open();
    QVERIFY(waitUntil([&] { return env.shows(1); }));
    QCOMPARE(textOf(env.window(), u"join-request-target-1"_s), name);
}

void JoinRequestsListTest::aStationNameIsPlainText()
{
    // The requested station's name is the server's: a tool tip shows it as typed.
    ListEnv env(sessionOf(true), stations({7, 8}), Json::array({memberJson(1, "PENDING", 42, "<b>x</b> Ambulanz")}));
    env.open();
    QVERIFY(waitUntil([&] { return env.shows(1); }));
    QWidget *station = waitForWidget(env.window(), u"join-request-station-1"_s);
    QVERIFY(station);
    // The comparison is with the text as a reader sees it. The tags must come out as characters;
    // if the tool tip took them as markup, they would be missing here.
    QCOMPARE(toolTipAsRead(station->toolTip()), u"<b>x</b> Ambulanz"_s);
}

void JoinRequestsListTest::noStationSendsNone()
{
    ListEnv env(sessionOf(true), stations({7, 8}), Json::array({memberJson(1, "PENDING", 7, "S7")}));
    // The narrow window matters twice: the station picker opens as a bottom sheet, and the
    // target's name is read from the compact tile.
    env.window()->resize(500, 800);
    JoinRequestsList *list = env.open();
    QVERIFY(waitUntil([&] { return env.shows(1); }));
    QWidget *window = env.window();
    QVERIFY(tapNamed(window, u"join-request-station-1"_s));
    auto *sheet = waitForWidget<ModalOverlay>(window, u"join-station-sheet"_s);
    QVERIFY(sheet);
    QCOMPARE(sheet->form(), ModalOverlay::Form::BottomSheet);
    QCOMPARE(sheet->options().maxHeightFraction, 0.8);
    QVERIFY(findByText(sheet, u"Station für Person 1"_s));
    // The sheet opens with the current target marked, here the requested station 7.
    QVERIFY(qobject_cast<QAbstractButton *>(findWidget(sheet, u"join-station-7"_s))->isChecked());
    QVERIFY(tapNamed(sheet, u"join-station-none"_s));
    QVERIFY(waitUntil([&] { return textOf(window, u"join-request-target-1"_s) == u"Noch keiner Station zuordnen"_s; }));
    // The request asked for 7 and the target is now none, so the tile has to mark the difference.
    QVERIFY(list->tileFor(1)->fields().targetDiffers);

    env.server().on("POST", kApprove, Reply::json(memberJson(1, "ACTIVE", std::nullopt, nullptr, false)));
    QVERIFY(tapNamed(window, u"join-request-approve-1"_s));
    QVERIFY(waitUntil([&] { return env.snackText() == u"Person 1 ist jetzt Mitglied."_s; }));
    // Both keys are present with null values. Leaving them out would be a different body and fail
    // the comparison.
    QCOMPARE(env.server().last("POST", kApprove)->json(), (Json{{"stationId", nullptr}, {"stationRole", nullptr}}));
}

void JoinRequestsListTest::aPendingMemberIsDeclinedWithoutAQuestion()
{
    ListEnv env(sessionOf(true), stations({7}), Json::array({memberJson(1, "PENDING", 7)}));
    env.open();
    QVERIFY(waitUntil([&] { return env.shows(1); }));
    QVERIFY(tapNamed(env.window(), u"join-request-decline-1"_s));
    QVERIFY(waitUntil([&] { return env.snackText() == u"Anfrage von Person 1 abgelehnt."_s; }));
    // Checked after the closing message, when the decision has run through; a question would have
    // held it up before that.
    QVERIFY(!dialogShown(env.window()));
    // The path ends in the user id 1, not in the membership id 10.
    QCOMPARE(env.server().last("DELETE", kMember)->path, u"/api/organizations/3/members/1"_s);
}

void JoinRequestsListTest::anActiveMemberIsRemovedOnlyAfterTheQuestion_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("cancelled") << false;
    QTest::newRow("confirmed") << true;
}

void JoinRequestsListTest::anActiveMemberIsRemovedOnlyAfterTheQuestion()
{
    QFETCH(bool, confirm);
    ListEnv env(sessionOf(true), stations({7, 8}), Json::array({memberJson(1, "ACTIVE", 8, "S8")}));
    JoinRequestsList *list = env.open();
    QVERIFY(waitUntil([&] { return env.shows(1); }));
    QWidget *window = env.window();
    QCOMPARE(textOf(window, u"join-request-sub-1"_s), u"Keine E-Mail-Adresse · bereits Mitglied"_s);
    // The number of reads is kept from before the press, so a later read caused by the question
    // would show up as a higher count.
    const int reads = env.server().count("GET", kMembers);
    QVERIFY(tapNamed(window, u"join-request-decline-1"_s));
    QVERIFY(waitUntil([&] { return dialogShown(window); }));
    // Asked first: nothing was read for the question.
    QCOMPARE(env.server().count("GET", kMembers), reads);
    QCOMPARE(textOf(window, u"confirm-dialog-title"_s), u"Aus der Organisation entfernen?"_s);
    QVERIFY(textOf(window, u"confirm-dialog-message"_s)
                .startsWith(u"Person 1 ist bereits Mitglied und fragt eine weitere Station an."_s));
    QCOMPARE(textOf(window, u"confirm-dialog-confirm"_s), u"Entfernen"_s);
    // Nothing is busy while the question is open; a second press starts nothing.
    QCOMPARE(textOf(window, u"join-request-decline-1"_s), u"Ablehnen"_s);
    QVERIFY(!list->tileFor(1)->fields().decision);
    // Called directly because the open dialog lies over the tile's buttons. The open question
    // already holds the member, so even the other decision, approving, must not begin.
    list->decide(list->tileFor(1)->fields().member, JoinDecision::Approve);
    QVERIFY(!list->tileFor(1)->fields().decision);

    // The delay keeps the request under way long enough for the busy text on the button to be
    // seen.
    env.server().on("DELETE", kMember, Reply::empty().delayed(300));
    QVERIFY(tapNamed(window, confirm ? u"confirm-dialog-confirm"_s : u"confirm-dialog-cancel"_s));
    if (confirm) {
        // Busy once confirmed.
        QVERIFY(waitUntil([&] { return textOf(window, u"join-request-decline-1"_s) == u"Wird abgelehnt …"_s; }));
        QVERIFY(waitUntil([&] { return env.snackText() == u"Person 1 wurde entfernt."_s; }));
        QCOMPARE(env.server().count("DELETE", kMember), 1);
    } else {
        QVERIFY(waitUntil([&] {
            auto *approve = findWidget(window, u"join-request-approve-1"_s);
            return approve && approve->isEnabled();
        }));
        // Cancelling must leave no trace: no request, no message, and the tile still in place.
        QCOMPARE(env.server().count("DELETE", kMember), 0);
        QVERIFY(env.snackText().isEmpty());
        QVERIFY(env.shows(1));
    }
}

// The tile still shows a pending member while the server already has an active one. Removing an
// active member would cost the person the whole membership, so the decision has to notice the
// change and stop.
void JoinRequestsListTest::shownPendingFoundActiveSendsNothing()
{
    ListEnv env(sessionOf(true), stations({7, 8}), Json::array({memberJson(1, "PENDING", 7)}));
    env.open();
    QVERIFY(waitUntil([&] { return env.shows(1); }));
    // Approved meanwhile, and asking for a further station by now.
    env.server().on("GET", kMembers, Reply::json(Json::array({memberJson(1, "ACTIVE", 8)})));
    QVERIFY(tapNamed(env.window(), u"join-request-decline-1"_s));
    QVERIFY(waitUntil([&] { return env.snackText() == u"Person 1 wurde bereits von jemand anderem bestätigt."_s; }));
    QVERIFY(!dialogShown(env.window()));
    QCOMPARE(env.server().count("DELETE", kMember), 0);
}

void JoinRequestsListTest::declinePressedTwiceSendsOnce()
{
    ListEnv env(sessionOf(true), stations({7}), Json::array({memberJson(1, "PENDING", 7), memberJson(2, "PENDING", 7)}));
    JoinRequestsList *list = env.open();
    QVERIFY(waitUntil([&] { return env.shows(1) && env.shows(2); }));
    env.server().on("DELETE", kMember, Reply::empty().delayed(300));
    // A copy, so the second call still has a valid member even if the first one causes the tile or
    // its fields to be replaced.
    const MemberDto first = list->tileFor(1)->fields().member;
    list->decide(first, JoinDecision::Decline);
    // No event loop runs between the two calls, so the second arrives before any reply could have
    // ended the first.
    list->decide(first, JoinDecision::Decline);
    // Another member may be decided meanwhile.
    list->decide(list->tileFor(2)->fields().member, JoinDecision::Decline);
    QVERIFY(waitUntil([&] { return list->tileFor(1)->fields().decision == JoinDecision::Decline; }));
    QCOMPARE(textOf(env.window(), u"join-request-decline-1"_s), u"Wird abgelehnt …"_s);
    QVERIFY(waitUntil([&] { return env.server().count("DELETE", kMember) == 2; }));
    // The server's list is unchanged and still names both members, so the tile may stay; either
    // its removal or the end of its busy state counts as finished.
    QVERIFY(waitUntil([&] { return !list->tileFor(1) || !list->tileFor(1)->fields().decision; }));
    // Two requests in all and exactly one for member 1 leave one for member 2: the lock holds for
    // each person, not for the whole list.
    QCOMPARE(env.server().count("DELETE", u"/api/organizations/3/members/1"_s), 1);
}

void JoinRequestsListTest::ticksOnlyWhileShownAndActive_data()
{
    // The numbers select the branch in both switches of the test, one for going away and one for
    // coming back, so a new row needs a branch in each.
    QTest::addColumn<int>("away");
    QTest::newRow("hidden") << 0;
    QTest::newRow("minimised") << 1;
    QTest::newRow("in the background") << 2;
}

void JoinRequestsListTest::ticksOnlyWhileShownAndActive()
{
    QFETCH(int, away);
    ListEnv env(sessionOf(true), stations({7}), Json::array({memberJson(1, "PENDING", 7)}));
    // The period is checked on the timer, where 30 seconds read as 30000 milliseconds. The ticks
    // themselves are made by hand, so the case need not wait for them.
    JoinRequestsList *list = env.open(std::chrono::seconds(30));
    QCOMPARE(list->refreshTimer()->interval(), 30000);
    QVERIFY(list->refreshTimer()->isActive());
    QVERIFY(waitUntil([&] { return env.shows(1); }));
    const int before = env.fetches();
    switch (away) {
    case 0: list->hide(); break;
    case 1: env.window()->setWindowState(Qt::WindowMinimized); break;
    // The signal is emitted by hand, because a test cannot reliably send the real application to
    // the background.
    default: Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive); break;
    }
    list->tick();
    // An invalidated list would be loading at once.
    QVERIFY(!env.scope().read(orgMembersProvider(kOrg)).isLoading());
    QCOMPARE(env.fetches(), before);
    switch (away) {
    case 0: list->show(); break;
    case 1: env.window()->setWindowState(Qt::WindowNoState); env.window()->show(); break;
    default: Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive); break;
    }
    // Coming back to the foreground refetches by itself; the next tick fetches once more.
    QVERIFY(waitUntil([&] { return !env.scope().read(orgMembersProvider(kOrg)).isLoading(); }));
    const int back = env.fetches();
    list->tick();
    // The tick must have an effect again after the return, which shows that the pause ended and
    // was not permanent.
    QVERIFY(waitUntil([&] { return env.fetches() == back + 1; }));
}

void JoinRequestsListTest::aHeldListIsFetchedAgainOnEveryVisit()
{
    ListEnv env(sessionOf(true), stations({7}), Json::array({memberJson(1, "PENDING", 7)}));
    // This subscription keeps the members loaded before the page exists, as another part of the
    // program could. The list therefore finds data ready and still has to fetch, which raises the
    // count from 1 to 2.
    const ProviderSubscription held = env.scope().listen(orgMembersProvider(kOrg), [](const auto &) {});
    QVERIFY(waitUntil([&] { return env.fetches() == 1 && !env.scope().read(orgMembersProvider(kOrg)).isLoading(); }));
    env.open();
    QVERIFY(waitUntil([&] { return env.fetches() == 2; }));
    QVERIFY(waitUntil([&] { return env.shows(1); }));
}

void JoinRequestsListTest::aFailedRefreshKeepsTheTiles()
{
    ListEnv env(sessionOf(true), stations({7}), Json::array({memberJson(1, "PENDING", 7)}));
    JoinRequestsList *list = env.open();
    QVERIFY(waitUntil([&] { return env.shows(1); }));
    QCOMPARE(textOf(env.window(), u"join-requests-count"_s), u"1 offene Anfrage"_s);
    // Replaces the good reply only after the first load, so the tiles come from that load and just
    // the refresh fails.
    env.server().on("GET", kMembers, Reply::json(500, {{"code", "INTERNAL"}, {"message", "Kaputt"}}));
    list->refreshAction()->trigger();
    QVERIFY(waitUntil([&] { return findWidget(env.window(), u"join-requests-refresh-failed"_s) != nullptr; }));
    // The action must also come to rest after a failure, or no further refresh could be started.
    QVERIFY(waitUntil([&] { return !list->refreshAction()->isBusy(); }));
    QVERIFY(env.shows(1));
    // The failure is told by the notice in the page alone, not by a snack bar as well.
    QVERIFY(env.snackText().isEmpty());
}

void JoinRequestsListTest::aFocusHighlightsItsRequest()
{
    Json members = Json::array();
    for (qint64 id = 1; id <= 12; ++id)
        members.push_back(memberJson(id, "PENDING", 7, "S7", true, int(id)));
    ListEnv env(sessionOf(true), stations({7}), members);
    // Twelve tiles do not fit into a height of 500, so reaching the sixth really needs scrolling.
    env.window()->resize(1000, 500);
    // The highlight lasts long enough that a loaded machine still sees it whole.
    JoinRequestTimings timings = kQuick;
    timings.highlight = std::chrono::milliseconds(2500);
    JoinRequestsList *list = env.open(std::chrono::hours(1), timings);
    QVERIFY(waitUntil([&] { return env.shows(12); }));
    env.scope().controller(joinRequestFocusProvider).set(JoinRequestFocus{kOrg, 6});
    QVERIFY(waitUntil([&] { return list->highlightedUserId() == 6; }));
    // The focus is used up once it is applied. If it stayed, a later refresh or visit would
    // highlight the same request again.
    QVERIFY(!env.scope().read(joinRequestFocusProvider));
    JoinRequestTile *tile = list->tileFor(6);
    QVERIFY(waitUntil([&] { return tile->borderShown() == joinRequestColors().highlightBorder; }));
    // Scrolled near the top of the page.
    QVERIFY(waitUntil([&] {
        // The position is measured from the list's own top edge. In a list 480 high, for example,
        // the tile's top must lie from 0 to 159.
        const QPoint top = tile->mapTo(list, QPoint());
        return top.y() >= 0 && top.y() < list->height() / 3;
    }));
    QVERIFY(waitUntil([&] { return !list->highlightedUserId(); }));
    // The tile is looked up again, and its colour is awaited because it fades back after the
    // highlighted id is cleared.
    QVERIFY(waitUntil([&] { return list->tileFor(6)->borderShown() == joinRequestColors().tileBorder; }));
}

void JoinRequestsListTest::aFocusOnARequestNoLongerOpen_data()
{
    QTest::addColumn<Json>("members");
    QTest::addColumn<QString>("gone");
    // Person 1 is still in the list but has no open request, so the notice can give the name. In
    // the second row the person is missing altogether, and the text must do without one.
    QTest::newRow("approved by someone else")
        << Json::array({memberJson(2, "PENDING", 7), memberJson(1, "ACTIVE", std::nullopt, nullptr, false)})
        << u"Die Anfrage von Person 1 ist nicht mehr offen – Person 1 wurde bereits bestätigt."_s;
    QTest::newRow("no longer a member") << Json::array({memberJson(2, "PENDING", 7)})
                                        << u"Diese Beitrittsanfrage ist nicht mehr offen – sie wurde bereits von "
                                           u"jemand anderem bearbeitet oder zurückgezogen."_s;
}

void JoinRequestsListTest::aFocusOnARequestNoLongerOpen()
{
    QFETCH(Json, members);
    QFETCH(QString, gone);
    ListEnv env(sessionOf(true), stations({7}), members);
    JoinRequestsList *list = env.open();
    QVERIFY(waitUntil([&] { return env.shows(2); }));
    // A focus without an organisation is accepted by whichever list is open.
    env.scope().controller(joinRequestFocusProvider).set(JoinRequestFocus{std::nullopt, 1});
    QVERIFY(waitUntil([&] { return list->goneMessage() == gone; }));
    auto *notice = waitForWidget(env.window(), u"join-requests-gone"_s);
    QVERIFY(notice && findByText(notice, gone));
    QVERIFY(!list->highlightedUserId());
    // A later focus that finds its request clears the notice.
    env.scope().controller(joinRequestFocusProvider).set(JoinRequestFocus{kOrg, 2});
    QVERIFY(waitUntil([&] { return list->highlightedUserId() == 2 && !list->goneMessage(); }));
}

void JoinRequestsListTest::aFocusWaitsForTheData()
{
    ListEnv env(sessionOf(true), stations({7}), Json::array());
    // Replaces the empty list registered by the constructor and delays it, so the focus is set
    // well before any tile exists. It must be kept until then and not be reported as no longer
    // open.
    env.server().on("GET", kMembers, Reply::json(Json::array({memberJson(1, "PENDING", 7)})).delayed(300));
    env.scope().controller(joinRequestFocusProvider).set(JoinRequestFocus{kOrg, 1});
    JoinRequestsList *list = env.open();
    QVERIFY(waitUntil([&] { return list->highlightedUserId() == 1; }));
    QVERIFY(env.shows(1));

    // Another organisation's focus stays for that organisation's list.
    env.scope().controller(joinRequestFocusProvider).set(JoinRequestFocus{kOrg + 1, 1});
    list->refreshAction()->trigger();
    QVERIFY(waitUntil([&] { return !list->refreshAction()->isBusy(); }));
    bool queuedDone = false;  // after whatever the data queued
    QTimer::singleShot(0, list, [&queuedDone] { queuedDone = true; });
    QVERIFY(waitUntil([&] { return queuedDone; }));
    QVERIFY(env.scope().read(joinRequestFocusProvider).has_value());
}

// The rows sit on both sides of each limit. Under 640 the tile is compact either way; from 640 it
// is a row without a choice, but with one it stays stacked up to 859 and becomes a row at 860.
void JoinRequestsListTest::layouts_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("choice");
    QTest::addColumn<JoinTileLayout>("expected");
    QTest::newRow("639 without choice") << 639 << false << JoinTileLayout::Compact;
    QTest::newRow("640 without choice") << 640 << false << JoinTileLayout::Row;
    QTest::newRow("639 with choice") << 639 << true << JoinTileLayout::Compact;
    QTest::newRow("640 with choice") << 640 << true << JoinTileLayout::Stacked;
    QTest::newRow("859 with choice") << 859 << true << JoinTileLayout::Stacked;
    QTest::newRow("860 with choice") << 860 << true << JoinTileLayout::Row;
}

void JoinRequestsListTest::layouts()
{
    QFETCH(int, width);
    QFETCH(bool, choice);
    QFETCH(JoinTileLayout, expected);
    // The rule is checked on its own first, then on a real tile, so a failure shows whether the
    // rule or its use in the tile is at fault.
    QCOMPARE(JoinRequestTile::layoutFor(width, choice), expected);
    JoinRequestTileFields fields;
    fields.member = memberOf(memberJson(1, "PENDING", 7, "S7"));
    fields.now = kNow;
    fields.targetName = u"S7"_s;
    // The callback itself is what offers the choice: without it the tile has no station button, as
    // checked below.
    if (choice)
        fields.onChooseStation = [] {};
    fields.onApprove = [] {};
    fields.onDecline = [] {};
    QWidget host;
    // The host owns the tile and deletes it at the end of the case. It has no layout, so the width
    // set by hand on the next line stays exactly as given.
    auto *tile = new JoinRequestTile(fields, std::chrono::milliseconds(0), &host);
    tile->resize(width, 200);
    host.show();
    QVERIFY(waitUntil([&] { return tile->layoutShown() == expected; }));
    QCOMPARE(tile->accessibleName(), u"Beitrittsanfrage von Person 1"_s);
    QCOMPARE(findWidget(tile, u"join-request-station-1"_s) != nullptr, choice);
    // The content must fit into the width its layout was chosen for; a larger minimum would mean
    // that the limit lets a layout in too early.
    QVERIFY(tile->minimumSizeHint().width() <= width);
}

VELMORANTHIX_TEST_MAIN(JoinRequestsListTest)

} // namespace join_requests_list_test
#include "join_requests_list_test.moc"
