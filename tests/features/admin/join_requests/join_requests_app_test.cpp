// The join requests in the whole signed-in program: "/admin/requests"
// through the router shows the organisation's open requests, the menu lists
// them with their count (in the open total too) and opens them, and a
// join-request notification opens the list with its request highlighted.

#include "features/admin/join_requests/join_request_tile.h"
#include "features/admin/join_requests/join_requests_list.h"
#include "features/notifications/notification_navigation.h"

#include "core/models/json_utils.h"
#include "core/models/notification_models.h"
#include "core/widgets/keyed_card_list.h"
#include "core/widgets/pill.h"

#include "support/samples/admin_samples.h"
#include "support/app_fixture.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QTest>

namespace join_requests_app_test {

using namespace Qt::StringLiterals;
using namespace testing_support;

namespace {

// The account leads station 7 only, so the notification case, whose request asks for station 8,
// rests on the organisation role and not on a led station.
FixtureUser orgAdmin()
{
    FixtureUser user;
    user.role = OrgRole::OrgAdmin;
    user.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
    return user;
}

// Sign-in and sample replies come before the start, so the first requests the program sends
// already find their answers.
[[nodiscard]] bool startAt(AppFixture &app, const QString &location)
{
    app.signIn(orgAdmin());
    serveAdminSamples(app.server());
    serveJoinRequestSamples(app.server());
    return app.start(location, QSize(1280, 820));
}

// Polls until a visible list exists, since the router may build the page later. The result is null
// when the wait runs out, so callers verify the pointer before using it.
JoinRequestsList *shownList(QWidget *window)
{
    JoinRequestsList *shown = nullptr;
    (void)waitUntil([&] {
        for (JoinRequestsList *list : window->findChildren<JoinRequestsList *>()) {
            if (list->isVisible())
                shown = list;
        }
        return shown != nullptr;
    });
    return shown;
}

} // namespace

class JoinRequestsAppTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void theRouteShowsTheList();
    void theMenuListsOpenRequests();
    void aNotificationOpensItHighlighted();
};

void JoinRequestsAppTest::theRouteShowsTheList()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin/requests"_s));
    JoinRequestsList *list = shownList(app.window());
    QVERIFY(list);
    QCOMPARE(list->organizationId(), 3);
    QVERIFY(waitForText(app.window(), u"3 offene Anfragen"_s));
    // The count text and the tiles are awaited separately; comparing the keys before the tiles
    // exist could fail on a page that is merely slow.
    QVERIFY(waitUntil([&] { return list->tileFor(kJoinNearby) && list->tileFor(kJoinFurtherStation); }));
    // Keys are user ids as text, and the comparison covers their order as well as their presence.
    QCOMPARE(list->tiles()->keys(), (QStringList{u"301"_s, u"302"_s, u"303"_s}));
}

void JoinRequestsAppTest::theMenuListsOpenRequests()
{
    // Once their notification was read, open requests could be found nowhere.
    AppFixture app;
    QVERIFY(startAt(app, u"/admin"_s));
    QVERIFY(app.waitForScreen(u"admin-overview"_s));
    QWidget *window = app.window();
    QVERIFY(waitUntil([&] {
        auto *badge = findWidget<Pill>(window, u"admin-menu-badge-requests"_s);
        return badge && badge->isVisible() && badge->text() == u"3"_s;
    }));
    // The overview's total is the sum of the sections' badges, the requests' among them.
    const auto countOf = [&](const QString &name) {
        auto *badge = findWidget<Pill>(window, name);
        return badge && badge->isVisible() ? badge->text().toInt() : 0;
    };
    // The badges may fill at different moments, so each pass reads the sections and the total
    // afresh. The requests badge already showed 3 above, so the check does not start from an empty
    // menu where 0 equals 0.
    QVERIFY(waitUntil([&] {
        int sections = 0;
        for (const QString &id : {u"requests"_s, u"swaps"_s, u"time-off"_s, u"sick-reports"_s})
            sections += countOf(u"admin-menu-badge-"_s + id);
        return countOf(u"admin-menu-badge-overview"_s) == sections;
    }));

    QWidget *item = findWidget(window, u"admin-menu-requests"_s);
    QVERIFY(item && click(item));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin/requests"_s; }));
    JoinRequestsList *list = shownList(window);
    QVERIFY(list);
    QVERIFY(waitForText(window, u"3 offene Anfragen"_s));
}

void JoinRequestsAppTest::aNotificationOpensItHighlighted()
{
    AppFixture app;
    QVERIFY(startAt(app, u"/admin"_s));
    QVERIFY(app.waitForScreen(u"admin-overview"_s));
    // The user id in the data is what ties the notification to a tile: it must come out as the
    // highlighted user below. The notification's own id, 500, plays no part in the checks.
    const NotificationDto notification = NotificationDto::fromJson(
        Json{{"id", 500}, {"type", "JOIN_REQUEST"}, {"title", "Beitrittsanfrage"}, {"body", ""},
             {"createdAt", "2025-03-10T08:00:00Z"},
             {"data", {{"organizationId", 3}, {"stationId", 8}, {"userId", kJoinFurtherStation}}}});
    runNotificationOpening(app.scope().read(notificationNavigatorProvider)->open(notification));
    JoinRequestsList *list = shownList(app.window());
    QVERIFY(list);
    // Only the list's highlighted id is awaited. The tile is then checked without a wait, so both
    // have to change together.
    QVERIFY(waitUntil([&] { return list->highlightedUserId() == kJoinFurtherStation; }));
    QVERIFY(list->tileFor(kJoinFurtherStation)->isHighlighted());
}

VELMORANTHIX_TEST_MAIN(JoinRequestsAppTest)

} // namespace join_requests_app_test
#include "join_requests_app_test.moc"
