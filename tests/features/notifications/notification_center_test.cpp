// "/notifications" end to end on the signed-in fixture: what opening the
// centre marks, how the list grows, groups and deletes, the states of the
// page, and the desktop's clicks through the fake notification service.

#include "core/models/json_utils.h"
#include "core/models/notification_models.h"
#include "core/notifications/notification_poller.h"
#include "core/notifications/notifications_revision.h"
#include "core/notifications/system_notifier.h"
#include "core/router/app_router.h"
#include "core/auth/accounts_controller.h"
#include "core/platform/incoming_links.h"
#include "core/join/deep_link_handler.h"
#include "core/state/provider.h"
#include "core/widgets/state_views.h"
#include "features/notifications/notification_navigation.h"
#include "features/notifications/notification_providers.h"
#include "features/notifications/notification_tile.h"

#include "support/accessibility_probe.h"
#include "support/app_fixture.h"
#include "support/fake_platform.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QFloat16>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace notification_center_test {

using namespace testing_support;
using namespace Qt::StringLiterals;
using Reply = HttpTestServer::Reply;

namespace {

// Serves both as the route the fake server answers and as the key the tests pass to count() and
// last().
const QString kList = u"/api/me/notifications"_s;
// Local time, at 09:00 so that the default item, ten minutes older at 08:50, still falls on the
// same day. Tests that build their own dates use 10 March 2025 as today as well.
const QDateTime kNow(QDate(2025, 3, 10), QTime(9, 0));

// Builds one notification as the server would send it. Times go out as UTC ISO strings although
// callers pass local ones, so the program has to convert them back. The title is derived from the
// id, so item(2) reads "Meldung 2", which the label tests rely on. A null data is sent as an empty
// object.
Json item(qint64 id, QDateTime createdAt = kNow.addSecs(-600), const char *type = "SWAP_REQUESTED", Json data = {},
          bool read = false, const char *priority = "NORMAL")
{
    Json json{{"id", id},
              {"type", type},
              {"title", toStd(u"Meldung %1"_s.arg(id))},
              {"body", "Text"},
              {"createdAt", toStd(createdAt.toUTC().toString(Qt::ISODate))},
              {"priority", priority},
              {"data", data.is_null() ? Json::object() : data}};
    // An unread item has no "readAt" key at all, and the presence of a timestamp is what makes it
    // read.
    if (read)
        json["readAt"] = toStd(kNow.toUTC().toString(Qt::ISODate));
    return json;
}

// Wraps items in the list reply. Without a total the page claims to hold everything; a total above
// the item count says that more exist on the server, which is what makes the centre mark items one
// by one instead of with a single read-all.
Json page(Json items, std::optional<qint64> total = std::nullopt)
{
    // Counted before the items are moved into the reply, because afterwards the array can no
    // longer be relied on for its size.
    const auto count = qint64(items.size());
    return Json{{"items", std::move(items)}, {"unreadCount", count}, {"page", 0}, {"size", 100},
                {"total", total.value_or(count)}};
}

Json errorBody(const char *message)
{
    return Json{{"code", "DOWN"}, {"message", message}};
}

// Collects the tiles a user can see, top to bottom, so that an index such as at(1) means the
// second one on screen. The pointers belong to the page and go stale once a tile is deleted or the
// list is rebuilt, so tests fetch them anew after each change.
QList<NotificationTile *> tiles(QWidget *root)
{
    QList<NotificationTile *> shown;
    // findChildren also returns hidden tiles and follows the object tree, not the layout; hence
    // the filter here and the sort below.
    for (NotificationTile *tile : root->findChildren<NotificationTile *>()) {
        if (tile->isVisible())
            shown << tile;
    }
    // In the order on screen.
    std::sort(shown.begin(), shown.end(), [root](QWidget *a, QWidget *b) {
        // Tiles may sit under different parents, so their own y() values can't be compared; both
        // are mapped to the common root first.
        return a->mapTo(root, QPoint()).y() < b->mapTo(root, QPoint()).y();
    });
    return shown;
}

// The usual way to check the list: content and order in one comparison, polled with QTRY_COMPARE
// while requests are still running.
QList<qint64> shownIds(QWidget *root)
{
    QList<qint64> ids;
    for (NotificationTile *tile : tiles(root))
        ids << tile->notification().id;
    return ids;
}

// Returns the whole header value, including the "Bearer " prefix, so expected values must carry it
// too. Header names are case-insensitive in HTTP. A request without the header gives an empty
// string.
QString bearerOf(const HttpTestServer::Request &request)
{
    for (const auto &header : request.headers) {
        if (header.first.compare("authorization", Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(header.second);
    }
    return {};
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so each gets a
// fresh program, server and fakes. init() doesn't start the program: a test first replaces the
// server replies it needs and then calls open() or start(), since requests go out as soon as the
// page loads.
class NotificationCenterTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }
    void init();
    void cleanup();

    void openingMarksTheShownPage_data();
    void openingMarksTheShownPage();
    void failedMarkingIsToldAndKeepsTheBadge_data();
    void failedMarkingIsToldAndKeepsTheBadge();
    void newerNotificationsGoAbove();
    void titleToolTipShowsMarkupAsText();
    void groupsAndTimes_data();
    void groupsAndTimes();
    void groupHeadings();
    void failedDeleteComesBack();
    void failedDeleteRestoresOnlyItself();
    void openingReadOneSendsNoMark();
    void emptyStateAndRetry();
    void aNewVisitShowsWhatTheServerNowHolds();
    void headers_data();
    void headers();
    void swipeDeletesOnNarrow();
    void tileLabel_data();
    void tileLabel();

    void clicks_data();
    void clicks();
    void secondClickDuringSwitchReplacesTheFirst();
    void clickThatStartedTheProgramWaitsForTheSession();
    void notificationLinkOpensItsTarget();

private:
    // For tests that begin directly on the centre. Those that need another page or a stored
    // account first call m_app->start() themselves.
    [[nodiscard]] bool open(QSize size = QSize(1280, 820));
    [[nodiscard]] QWidget *screen() { return m_app->window(); }

    std::unique_ptr<AppFixture> m_app;
    // Both fakes are shared with the program's scope; the test keeps its own reference so that it
    // can fire clicks and links from outside.
    std::shared_ptr<FakeNotificationService> m_service;
    std::shared_ptr<IncomingLinkSource> m_links;
};

// Prepares a signed-in program with three unread notifications and a server on which everything
// succeeds. Tests then register their own reply for a route, or for one concrete id such as
// ".../2", and depend on that reply being used instead of the one given here.
void NotificationCenterTest::init()
{
    m_app = std::make_unique<AppFixture>();
    m_app->setNow(kNow);
    m_app->signIn();
    m_service = std::make_shared<FakeNotificationService>();
    m_links = std::make_shared<IncomingLinkSource>();
    // The lambda captures the fakes by value, so they stay alive for as long as the setup is kept,
    // and the scope gets the same objects the test holds.
    m_app->setScopeSetup([service = m_service, links = m_links](ProviderScope &scope) {
        scope.overrideWithValue(systemNotifierProvider, std::shared_ptr<SystemNotifier>(
                                                            std::make_shared<LocalSystemNotifier>(service, std::chrono::seconds(5))));
        scope.overrideWithValue(deepLinkStreamProvider, links);
    });
    HttpTestServer &server = m_app->server();
    // The count of 3 matches the three items in the list below. It is the badge value
    // failedMarkingIsToldAndKeepsTheBadge expects before and after opening the centre.
    server.on("GET", u"/api/me/notifications/unread-count"_s, Reply::json(Json{{"unreadCount", 3}, {"latestId", 3}}));
    server.on("POST", u"/api/me/notifications/read-all"_s, Reply::json(Json{{"unreadCount", 0}}));
    // Answers with the id taken from the path, so one handler serves every item, and with readAt
    // set, as after a successful mark.
    server.on("POST", u"/api/me/notifications/:id/read"_s, [](const HttpTestServer::Request &request) {
        return Reply::json(item(request.params.value(u"id"_s).toLongLong(), kNow, "SWAP_REQUESTED", {}, true));
    });
    server.on("DELETE", u"/api/me/notifications/:id"_s, Reply::empty());
    server.on("GET", kList, Reply::json(page(Json::array({item(3), item(2), item(1)}))));
}

// The fixture goes first, while the test still holds the fakes that its scope was given.
void NotificationCenterTest::cleanup()
{
    m_app.reset();
    m_service.reset();
    m_links.reset();
}

// Returns once the screen exists, not once the list has loaded. Callers therefore poll for the
// tiles before they touch them.
bool NotificationCenterTest::open(QSize size)
{
    if (!m_app->start(u"/notifications"_s, size))
        return false;
    return m_app->waitForScreen(u"notification-center-screen"_s) != nullptr;
}

void NotificationCenterTest::openingMarksTheShownPage_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("perItemMarks");
    QTest::addColumn<int>("readAll");
    // The page holds everything there is, so a single read-all marks exactly what was shown.
    QTest::newRow("3 of 3: one read-all") << 3 << 3 << 0 << 1;
    // Here a read-all would also mark the 20 notifications that never appeared on the page, so
    // each of the 100 shown gets its own request.
    QTest::newRow("100 of 120: one mark per item") << 100 << 120 << 100 << 0;
}

// Loading counts as seeing: marked on the server, badge 0, the tiles still unread.
void NotificationCenterTest::openingMarksTheShownPage()
{
    QFETCH(int, count);
    QFETCH(int, total);
    QFETCH(int, perItemMarks);
    QFETCH(int, readAll);
    Json items = Json::array();
    // Highest id first, as the server lists them: 100 down to 1 in the second row. The checks on
    // the first and last mark below depend on this order.
    for (int id = count; id >= 1; --id)
        items.push_back(item(id));
    m_app->server().on("GET", kList, Reply::json(page(items, total)));
    QVERIFY(open());
    QTRY_COMPARE(tiles(screen()).size(), count);
    QTRY_COMPARE(m_app->server().count("POST", u"/api/me/notifications/:id/read"_s), perItemMarks);
    QTRY_COMPARE(m_app->server().count("POST", u"/api/me/notifications/read-all"_s), readAll);
    const auto request = m_app->server().last("GET", kList);
    QVERIFY(request);
    // The centre asks for unread items only, a hundred at a time, which is why the second row has
    // a page of 100 out of 120.
    QCOMPARE(request->query.queryItemValue(u"unreadOnly"_s), u"true"_s);
    QCOMPARE(request->query.queryItemValue(u"size"_s), u"100"_s);
    QTRY_COMPARE(m_app->scope().read(unreadNotificationsProvider), 0);
    // One after the other, in the page's order.
    QList<QString> marked;
    // "/read" at the end leaves out "/read-all". Splitting "/api/me/notifications/100/read" at the
    // slashes gives an empty field 0, then "api", "me" and "notifications", so field 4 is the id
    // "100".
    for (const auto &r : m_app->server().requests()) {
        if (r.method == "POST" && r.path.endsWith(u"/read"_s))
            marked << r.path.section(u'/', 4, 4);
    }
    QCOMPARE(marked.size(), perItemMarks);
    if (perItemMarks > 0) {
        QCOMPARE(marked.first(), QString::number(count));
        QCOMPARE(marked.last(), u"1"_s);
    }
    for (NotificationTile *tile : tiles(screen()))
        QVERIFY(tile->accessibleName().startsWith(u"Ungelesen: "_s));
}

void NotificationCenterTest::failedMarkingIsToldAndKeepsTheBadge_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("refused");
    // Three items out of a total of three lead to the read-all request, so that is the one
    // refused.
    QTest::newRow("read-all") << 3 << u"/api/me/notifications/read-all"_s;
    // With a total of 5 and only three items on the page the marks go out singly, so the per-item
    // route has to fail.
    QTest::newRow("one by one") << 5 << u"/api/me/notifications/:id/read"_s;
}

// Written for a bug: the badge went to 0 without a word, and the next poll brought the count back.
void NotificationCenterTest::failedMarkingIsToldAndKeepsTheBadge()
{
    QFETCH(int, total);
    QFETCH(QString, refused);
    m_app->server().on("GET", kList, Reply::json(page(Json::array({item(3), item(2), item(1)}), total)));
    m_app->server().on("POST", refused, Reply::json(503, {{"code", "SERVICE_UNAVAILABLE"}, {"message", "Wartung"}}));
    // Starting on another page lets the badge reach 3 before the centre opens. Otherwise a 3 at
    // the end wouldn't show that the failed marking left it alone.
    QVERIFY(m_app->start(u"/plan"_s));
    QTRY_COMPARE(m_app->scope().read(unreadNotificationsProvider), 3);
    m_app->router().go(u"/notifications"_s);
    QVERIFY(m_app->waitForScreen(u"notification-center-screen"_s));
    QTRY_VERIFY(m_app->snackText().startsWith(u"Benachrichtigungen konnten nicht als gelesen markiert werden."_s));
    // Lets pending work finish before the plain comparison, so that a badge dropping to 0 late
    // would still be caught.
    QVERIFY(m_app->settle());
    QCOMPARE(m_app->scope().read(unreadNotificationsProvider), 3);
    QCOMPARE(tiles(screen()).size(), 3);
}

// A reload while the page stays open merges: the reply holds only 5 and 4, yet 3, 2 and 1 remain
// below them. A new visit behaves differently and replaces the list, see
// aNewVisitShowsWhatTheServerNowHolds.
void NotificationCenterTest::newerNotificationsGoAbove()
{
    QVERIFY(open());
    QTRY_COMPARE(shownIds(screen()), (QList<qint64>{3, 2, 1}));
    // The earlier ones are read on the server now; a poll finds two newer.
    m_app->server().on("GET", kList, Reply::json(page(Json::array({item(5), item(4)}))));
    // Raising the revision triggers the same reload a poll would, without waiting for the poller's
    // interval.
    m_app->scope().controller(notificationsRevisionProvider).bump();
    QTRY_COMPARE(shownIds(screen()), (QList<qint64>{5, 4, 3, 2, 1}));
}

// Qt renders a tooltip that looks like HTML as rich text, so an unescaped title would lose its
// tags and show bold text. The check compares what a user reads, not the raw tooltip string.
void NotificationCenterTest::titleToolTipShowsMarkupAsText()
{
    Json marked = item(7);
    marked["title"] = "<b>x</b> & <i>y</i>";
    m_app->server().on("GET", kList, Reply::json(page(Json::array({marked}))));
    QVERIFY(open());
    QTRY_COMPARE(shownIds(screen()), (QList<qint64>{7}));
    NotificationTile *tile = tiles(screen()).first();
    QCOMPARE(toolTipAsRead(tile->toolTip()), u"<b>x</b> & <i>y</i>"_s);
}

void NotificationCenterTest::groupsAndTimes_data()
{
    QTest::addColumn<QDateTime>("createdAt");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("time");
    const QDate today(2025, 3, 10);
    // Midnight belongs to the day it starts: 00:00 on 10 March is already today, while 23:59 one
    // minute earlier is yesterday.
    QTest::newRow("today at midnight") << QDateTime(today, QTime(0, 0)) << u"Heute"_s << u"00:00"_s;
    QTest::newRow("23:59 yesterday") << QDateTime(today.addDays(-1), QTime(23, 59)) << u"Gestern"_s << u"23:59"_s;
    QTest::newRow("start of yesterday") << QDateTime(today.addDays(-1), QTime(0, 0)) << u"Gestern"_s << u"00:00"_s;
    // One minute before yesterday begins. Only this group shows the date, because a bare time
    // would not tell which day is meant.
    QTest::newRow("the day before") << QDateTime(today.addDays(-2), QTime(23, 59)) << u"Früher"_s
                                    << u"08.03.2025, 23:59"_s;
    // There is no group for the future. A time ahead of the local day counts as today and gets no
    // date, so tomorrow 08:00 reads just "08:00".
    QTest::newRow("later than today") << QDateTime(today.addDays(1), QTime(8, 0)) << u"Heute"_s << u"08:00"_s;
    // The same instant given in UTC. In a UTC+1 zone it is 22:30 UTC and must still show as 23:30;
    // in a UTC-2 zone the UTC date is already 10 March, and grouping by it would wrongly give
    // "Heute".
    QTest::newRow("as UTC, by the local day") << QDateTime(today.addDays(-1), QTime(23, 30)).toUTC() << u"Gestern"_s
                                              << u"23:30"_s;
}

// Calls the grouping and formatting functions directly with an explicit today, so no page is
// opened and the system clock plays no part.
void NotificationCenterTest::groupsAndTimes()
{
    QFETCH(QDateTime, createdAt);
    QFETCH(QString, group);
    QFETCH(QString, time);
    const QDate today(2025, 3, 10);
    QCOMPARE(notificationGroupLabel(notificationGroupOf(createdAt, today)), group);
    QCOMPARE(notificationTime(createdAt, today), time);
}

void NotificationCenterTest::groupHeadings()
{
    // One item for each group: 08:59 today, 23:59 yesterday and the morning two days ago.
    m_app->server().on("GET", kList,
                       Reply::json(page(Json::array({item(9, kNow.addSecs(-60)),
                                                     item(8, QDateTime(QDate(2025, 3, 9), QTime(23, 59))),
                                                     item(7, QDateTime(QDate(2025, 3, 8), QTime(10, 0)))}))));
    QVERIFY(open());
    QTRY_COMPARE(tiles(screen()).size(), 3);
    QStringList headings;
    // As with the tiles, findChildren gives no screen order, so the headings are sorted by their
    // position in the window.
    QList<QLabel *> labels = screen()->findChildren<QLabel *>(u"notification-group"_s);
    std::sort(labels.begin(), labels.end(),
              [this](QWidget *a, QWidget *b) { return a->mapTo(screen(), QPoint()).y() < b->mapTo(screen(), QPoint()).y(); });
    for (QLabel *label : labels)
        headings << label->text();
    QCOMPARE(headings, (QStringList{u"Heute"_s, u"Gestern"_s, u"Früher"_s}));
    QCOMPARE(shownIds(screen()), (QList<qint64>{9, 8, 7}));
}

// The server is down: the tile goes at once, comes back, and a German message says why.
void NotificationCenterTest::failedDeleteComesBack()
{
    // The delay keeps the tile away long enough for the polling below to see the list without it.
    // With an instant failure it could be back before the first look.
    m_app->server().on("DELETE", u"/api/me/notifications/2"_s,
                       Reply::json(503, errorBody("Server nicht erreichbar")).delayed(300));
    QVERIFY(open());
    QTRY_COMPARE(tiles(screen()).size(), 3);
    // Index 1 is the middle tile, id 2. Choosing it also shows that a restored tile returns to its
    // old place and not to the top or the end.
    QToolButton *remove = tiles(screen()).at(1)->deleteButton();
    QVERIFY(remove);
    QCOMPARE(remove->toolTip(), u"Löschen"_s);
    QVERIFY(click(remove));
    QTRY_COMPARE(shownIds(screen()), (QList<qint64>{3, 1}));
    QTRY_COMPARE(shownIds(screen()), (QList<qint64>{3, 2, 1}));
    QTRY_VERIFY(!m_app->snackText().isEmpty());
    QVERIFY2(m_app->snackText().contains(u"Server nicht erreichbar"_s), qPrintable(m_app->snackText()));
}

// The first delete fails after the second succeeded: only the first comes back.
void NotificationCenterTest::failedDeleteRestoresOnlyItself()
{
    // The 400 ms make the first delete fail only after the second, answered at once, has
    // succeeded.
    m_app->server().on("DELETE", u"/api/me/notifications/3"_s, Reply::json(500, errorBody("kaputt")).delayed(400));
    QVERIFY(open());
    QTRY_COMPARE(tiles(screen()).size(), 3);
    QVERIFY(click(tiles(screen()).at(0)->deleteButton()));
    QTRY_COMPARE(shownIds(screen()), (QList<qint64>{2, 1}));
    // Tile 3 is gone by now, so index 0 is the tile with id 2.
    QVERIFY(click(tiles(screen()).at(0)->deleteButton()));
    QTRY_COMPARE(shownIds(screen()), (QList<qint64>{1}));
    QTRY_COMPARE(m_app->server().count("DELETE", u"/api/me/notifications/2"_s), 1);
    // Putting back the list as it was before the first delete would revive 2 as well. Only 3
    // returns, above 1 where it stood.
    QTRY_COMPARE(shownIds(screen()), (QList<qint64>{3, 1}));
    // A second look after everything has settled, in case a late reply still changes the list.
    QVERIFY(m_app->settle());
    QCOMPARE(shownIds(screen()), (QList<qint64>{3, 1}));
}

void NotificationCenterTest::openingReadOneSendsNoMark()
{
    // The swapId in data decides where a click leads: 17 opens "/my-shifts/swaps/17".
    m_app->server().on("GET", kList,
                       Reply::json(page(Json::array({item(4, kNow, "SWAP_ACCEPTED", {{"swapId", 17}}, true)}), 0)));
    QVERIFY(open());
    QTRY_COMPARE(tiles(screen()).size(), 1);
    QVERIFY(!tiles(screen()).first()->accessibleName().contains(u"Ungelesen"_s));
    QVERIFY(click(tiles(screen()).first()));
    QTRY_COMPARE(m_app->location(), u"/my-shifts/swaps/17"_s);
    QCOMPARE(m_app->server().count("POST", u"/api/me/notifications/:id/read"_s), 0);
}

// Written for a bug: after another page, the centre showed the seen items
// again with unread dots and asked the server nothing.
void NotificationCenterTest::aNewVisitShowsWhatTheServerNowHolds()
{
    QVERIFY(open());
    QTRY_COMPARE(shownIds(screen()), (QList<qint64>{3, 2, 1}));
    QTRY_COMPARE(m_app->server().count("POST", u"/api/me/notifications/read-all"_s), 1);
    // Read on the server now; one newer arrived meanwhile.
    m_app->server().on("GET", kList, Reply::json(page(Json::array({item(4)}))));

    m_app->router().go(u"/plan"_s);
    // Waits until the centre has really been left; two go() calls in a row might never leave the
    // page and so wouldn't make a new visit.
    QTRY_COMPARE(m_app->location(), u"/plan"_s);
    m_app->router().go(u"/notifications"_s);
    QTRY_COMPARE(m_app->location(), u"/notifications"_s);

    // Exactly one more list request per visit: one after open(), two here, three after the last
    // return.
    QTRY_COMPARE(m_app->server().count("GET", kList), 2);
    // The items seen earlier are gone, since a new visit shows the server's answer alone.
    QTRY_COMPARE(shownIds(screen()), QList<qint64>{4});
    // Item 4 is the whole page, so it is marked with a second read-all.
    QTRY_COMPARE(m_app->server().count("POST", u"/api/me/notifications/read-all"_s), 2);

    // Read on the server, nothing new: the next visit starts empty.
    m_app->server().on("GET", kList, Reply::json(page(Json::array())));
    m_app->router().go(u"/plan"_s);
    QTRY_COMPARE(m_app->location(), u"/plan"_s);
    m_app->router().go(u"/notifications"_s);
    QTRY_COMPARE(m_app->server().count("GET", kList), 3);
    QVERIFY(waitForText(screen(), u"Nichts Neues"_s));
    QVERIFY(tiles(screen()).isEmpty());
}

void NotificationCenterTest::emptyStateAndRetry()
{
    // The first load fails and the second, sent by the retry button, returns an empty page.
    m_app->server().onSequence("GET", kList,
                               {Reply::json(500, errorBody("Fehler beim Laden")), Reply::json(page(Json::array()))});
    QVERIFY(open());
    QPushButton *retry = nullptr;
    // The assignment inside the macro keeps the button that was found for the checks below.
    QTRY_VERIFY((retry = waitForWidget<QPushButton>(screen(), u"error-retry"_s)) != nullptr);
    // The error has to appear in the main window, not in a separate dialog.
    QVERIFY(retry->window() == screen());
    QVERIFY(click(retry));
    auto *empty = qobject_cast<EmptyState *>(waitForWidget(screen(), u"notifications-empty"_s));
    QVERIFY(empty);
    QCOMPARE(empty->title(), u"Nichts Neues"_s);
    QCOMPARE(empty->message(), u"Hier steht nur, was neu ist. Was du schon gesehen hast, findest du im Log."_s);
    // With nothing shown there is nothing to mark, so an empty page must not send a read-all.
    QCOMPARE(m_app->server().count("POST", u"/api/me/notifications/read-all"_s), 0);
    QVERIFY(clickText(empty, u"Zum Log"_s));
    QTRY_COMPARE(m_app->location(), u"/log"_s);
}

void NotificationCenterTest::headers_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("wide");
    QTest::newRow("wide") << QSize(1280, 820) << true;
    QTest::newRow("narrow") << QSize(400, 700) << false;
}

void NotificationCenterTest::headers()
{
    QFETCH(QSize, size);
    QFETCH(bool, wide);
    // Starts on another page so that the narrow back button has somewhere to return to.
    QVERIFY(m_app->start(u"/my-shifts"_s, size));
    m_app->router().go(u"/notifications"_s);
    QVERIFY(m_app->waitForScreen(u"notification-center-screen"_s));
    QTRY_COMPARE(tiles(screen()).size(), 3);
    QWidget *settings = findWidget(screen(), wide ? u"notifications-settings"_s : u"notifications-settings-narrow"_s);
    QVERIFY(settings && settings->isVisible());
    QWidget *other = findWidget(screen(), wide ? u"notifications-settings-narrow"_s : u"notifications-settings"_s);
    // The header for the other width may be missing altogether or just hidden; both are fine.
    QVERIFY(!other || !other->isVisible());
    QWidget *back = findWidget(screen(), u"notifications-back"_s);
    QCOMPARE(back && back->isVisible(), !wide);
    // The delete button on both: narrow, the swipe alone left keyboards without a way.
    QVERIFY(tiles(screen()).first()->deleteButton());
    QCOMPARE(findWidget(screen(), u"notifications-swipe-hint"_s) != nullptr, !wide);
    if (wide) {
        // Written for a bug: the title stood further in than the list below it.
        QWidget *title = findWidget(screen(), u"page-title"_s);
        QWidget *column = findWidget(screen(), u"notification-column"_s);
        QVERIFY(title && column);
        // Polled because the positions are final only once the layout has run.
        QTRY_COMPARE(title->mapTo(screen(), QPoint()).x(), column->mapTo(screen(), QPoint()).x());
    }
    if (!wide) {
        QCOMPARE(settings->toolTip(), u"Benachrichtigungs-Einstellungen"_s);
        QVERIFY(click(back));
        QTRY_COMPARE(m_app->location(), u"/my-shifts"_s);
        // The back button has left the centre, so it is opened again, and the settings button is
        // looked up anew because the earlier pointer may belong to the page that was left.
        m_app->router().go(u"/notifications"_s);
        QVERIFY(m_app->waitForScreen(u"notification-center-screen"_s));
        settings = waitForWidget(screen(), u"notifications-settings-narrow"_s);
    } else {
        // The wide button carries its name as text, whereas the narrow one gives it only in the
        // tooltip.
        QCOMPARE(visibleText(settings), u"Einstellungen"_s);
    }
    QVERIFY(click(settings));
    QTRY_COMPARE(m_app->location(), u"/settings/notifications"_s);
}

// Tries the ways to delete on a narrow window one after the other, each on a different tile: the
// swipe removes 2, the Delete key 3 and the button 1, so the list ends empty.
void NotificationCenterTest::swipeDeletesOnNarrow()
{
    QVERIFY(open(QSize(400, 700)));
    QTRY_COMPARE(tiles(screen()).size(), 3);
    NotificationTile *tile = tiles(screen()).at(1);
    const int y = tile->height() / 2;
    // A short drag snaps back and opens nothing.
    QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(tile->width() - 10, y));
    // 50 pixels to the left, less than a third of any tile wider than 150. The offset counts
    // leftward movement as positive.
    QTest::mouseMove(tile, QPoint(tile->width() - 60, y));
    QVERIFY(tile->swipeOffset() > 0);
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(tile->width() - 60, y));
    QCOMPARE(tile->swipeOffset(), 0.0);
    // Gives a wrongly triggered delete or click time to show before the list and the location are
    // checked.
    QVERIFY(m_app->settle());
    QCOMPARE(shownIds(screen()), (QList<qint64>{3, 2, 1}));
    QCOMPARE(m_app->location(), u"/notifications"_s);
    // Past a third of the width it deletes.
    QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(tile->width() - 10, y));
    // A drag in two steps covering the width less 20 pixels: on a 360 pixel tile that is 340, far
    // beyond the third of 120.
    QTest::mouseMove(tile, QPoint(tile->width() / 2, y));
    QTest::mouseMove(tile, QPoint(10, y));
    QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(10, y));
    QTRY_COMPARE(shownIds(screen()), (QList<qint64>{3, 1}));
    QTRY_COMPARE(m_app->server().count("DELETE", u"/api/me/notifications/2"_s), 1);
    // The Delete key on a focused tile.
    NotificationTile *first = tiles(screen()).first();
    first->setFocus();
    QVERIFY(pressKey(first, Qt::Key_Delete));
    QTRY_COMPARE(shownIds(screen()), (QList<qint64>{1}));
    // And the button, a named Tab stop as on wide windows.
    QToolButton *remove = tiles(screen()).first()->deleteButton();
    QVERIFY(remove && remove->isVisible());
    QVERIFY(tabStops(screen()).contains(remove));
    // The name includes the title, here "Meldung 1", so that a screen reader can tell the delete
    // buttons of several tiles apart.
    QCOMPARE(accessibleName(remove), u"Mitteilung „"_s + tiles(screen()).first()->notification().title + u"“ löschen"_s);
    QVERIFY(click(remove));
    QTRY_COMPARE(shownIds(screen()), (QList<qint64>{}));
    QTRY_COMPARE(m_app->server().count("DELETE", u"/api/me/notifications/1"_s), 1);
}

void NotificationCenterTest::tileLabel_data()
{
    QTest::addColumn<QString>("priority");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("label");
    // The order is fixed: importance first, then the unread state, then the title. Each part is
    // left out entirely when it doesn't apply.
    QTest::newRow("important, unread") << u"HIGH"_s << false << u"Wichtig: Ungelesen: Meldung 1"_s;
    QTest::newRow("important, read") << u"HIGH"_s << true << u"Wichtig: Meldung 1"_s;
    QTest::newRow("normal, unread") << u"NORMAL"_s << false << u"Ungelesen: Meldung 1"_s;
    QTest::newRow("normal, read") << u"NORMAL"_s << true << u"Meldung 1"_s;
}

void NotificationCenterTest::tileLabel()
{
    QFETCH(QString, priority);
    QFETCH(bool, read);
    QFETCH(QString, label);
    // The Latin-1 copy is a temporary that lives until the end of this statement, long enough for
    // item() to copy the text into the JSON.
    const NotificationDto n = NotificationDto::fromJson(item(1, kNow, "PLAN_CLOSED", {}, read, priority.toLatin1().constData()));
    QCOMPARE(NotificationTile::accessibleLabel(n), label);
}

// The desktop's clicks: which account they open in, and what they mark read.
void NotificationCenterTest::clicks_data()
{
    QTest::addColumn<QString>("account");   // "other", "removed", "none", "current"
    QTest::addColumn<bool>("markFails");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("markedWith"); // the bearer of the mark-read, empty for none
    // The bearer shows the order: the mark must go out with the other account's token, so only
    // after the switch.
    QTest::newRow("another stored account switches first") << u"other"_s << false << u"/my-shifts/swaps/17"_s
                                                           << u"Bearer access-2"_s;
    // The tap names an account that is no longer stored. Marking it with the current account's
    // token would touch someone else's list, so nothing is sent and only the list opens.
    QTest::newRow("a removed account opens the list, marks nothing") << u"removed"_s << false << u"/notifications"_s
                                                                     << QString();
    QTest::newRow("no account opens in the current one") << u"none"_s << false << u"/my-shifts/swaps/17"_s
                                                         << u"Bearer access-1"_s;
    QTest::newRow("a failing mark-read still opens") << u"current"_s << true << u"/my-shifts/swaps/17"_s
                                                     << u"Bearer access-1"_s;
}

void NotificationCenterTest::clicks()
{
    QFETCH(QString, account);
    QFETCH(bool, markFails);
    QFETCH(QString, location);
    QFETCH(QString, markedWith);
    StoredAccounts accounts;
    StoredAccount current = m_app->signedInAccount();
    // A copy of the signed-in account, so that only the id, the address and the token set the two
    // apart.
    StoredAccount other = current;
    other.id = u"7d2b9c40-1a3e-4f5b-8c6d-9e0f1a2b3c4d"_s;
    other.email = u"anna@zweit.at"_s;
    other.tokens = StoredTokens{u"access-2"_s, std::nullopt, std::nullopt, std::nullopt};
    accounts.accounts = {current, other};
    accounts.activeId = current.id;
    // Stored before the start, so that the program finds both accounts when it comes up.
    m_app->storeAccounts(accounts);
    if (markFails)
        m_app->server().on("POST", u"/api/me/notifications/:id/read"_s, Reply::json(500, errorBody("kaputt")));
    QVERIFY(m_app->start(u"/plan"_s));
    // The handler is set only once the program has registered with the notification service; a
    // click before that would reach nobody.
    QTRY_VERIFY(bool(m_service->registration.onClick));

    // Stays empty for "none", the case of a notification that names no account.
    std::optional<QString> accountId;
    if (account == u"other")
        accountId = other.id;
    else if (account == u"removed")
        accountId = u"0b5f3f4e-0000-4000-8000-000000000000"_s;
    else if (account == u"current")
        accountId = current.id;
    const NotificationDto tapped = NotificationDto::fromJson(item(11, kNow, "SWAP_REQUESTED", {{"swapId", 17}}));
    // The tap travels as the serialised payload, so the test also covers reading it back,
    // including the swap id and the account.
    m_service->click(SystemNotificationTap{tapped, accountId}.toPayload());
    QTRY_COMPARE(m_app->location(), location);
    // For the removed account the test has to show that no request came, which means something
    // only after all work is done.
    QVERIFY(m_app->settle());
    const auto mark = m_app->server().last("POST", u"/api/me/notifications/11/read"_s);
    // With no request at all this compares an empty string, the value expected for the removed
    // account.
    QCOMPARE(mark ? bearerOf(*mark) : QString(), markedWith);
    const QString active = m_app->scope().read(accountsControllerProvider).activeId.value_or(QString());
    // Only a tap for the other stored account may change the active one; an unknown id must leave
    // it as it was.
    QCOMPARE(active, account == u"other" ? other.id : current.id);
}

// Switching takes a while; a newer click for that account wins.
void NotificationCenterTest::secondClickDuringSwitchReplacesTheFirst()
{
    StoredAccounts accounts;
    StoredAccount current = m_app->signedInAccount();
    StoredAccount other = current;
    other.id = u"7d2b9c40-1a3e-4f5b-8c6d-9e0f1a2b3c4d"_s;
    other.tokens = StoredTokens{u"access-2"_s, std::nullopt, std::nullopt, std::nullopt};
    accounts.accounts = {current, other};
    accounts.activeId = current.id;
    m_app->storeAccounts(accounts);
    QVERIFY(m_app->start(u"/plan"_s));
    QTRY_VERIFY(bool(m_service->registration.onClick));
    // Slowed down only after the start, so that it is the account switch that takes 400 ms and
    // leaves room for a second click.
    m_app->server().on("GET", u"/api/me"_s, Reply::json(FixtureUser{}.me().toJson()).delayed(400));
    const auto first = NotificationDto::fromJson(item(21, kNow, "SWAP_REQUESTED", {{"swapId", 17}}));
    const auto second = NotificationDto::fromJson(item(22, kNow, "SWAP_DECLINED", {{"swapId", 18}}));
    m_service->click(SystemNotificationTap{first, other.id}.toPayload());
    QVERIFY(settle());  // the first tap is under way, its account still switching
    m_service->click(SystemNotificationTap{second, other.id}.toPayload());
    QTRY_COMPARE(m_app->location(), u"/my-shifts/swaps/18"_s);
    // The first tap could still navigate once the switch completes, so the location is checked
    // again after everything is quiet.
    QVERIFY(m_app->settle());
    QCOMPARE(m_app->location(), u"/my-shifts/swaps/18"_s);
    // The replaced tap is dropped completely: it neither opens its target nor marks its
    // notification as read.
    QCOMPARE(m_app->server().count("POST", u"/api/me/notifications/21/read"_s), 0);
    QCOMPARE(m_app->server().count("POST", u"/api/me/notifications/22/read"_s), 1);
}

void NotificationCenterTest::clickThatStartedTheProgramWaitsForTheSession()
{
    // Set before the start here, so that the session itself takes half a second and the waiting
    // tap can be observed.
    m_app->server().on("GET", u"/api/me"_s, Reply::json(FixtureUser{}.me().toJson()).delayed(500));
    const auto tapped = NotificationDto::fromJson(item(31, kNow, "SWAP_REQUESTED", {{"swapId", 19}}));
    // Has to be in place before start(), because it describes how the program was launched, not a
    // click while it runs.
    m_service->launch = SystemNotificationLaunch{true, SystemNotificationTap{tapped, std::nullopt}.toPayload()};
    QVERIFY(m_app->start());
    QTRY_VERIFY(m_app->scope().read(pendingNotificationTapProvider).has_value());
    // The mark needs a signed-in session, so nothing may be sent while the tap is still held.
    QCOMPARE(m_app->server().count("POST", u"/api/me/notifications/31/read"_s), 0);
    QTRY_COMPARE(m_app->location(), u"/my-shifts/swaps/19"_s);
    // The held tap is cleared once it has been opened; left in place, it could be opened a second
    // time.
    QVERIFY(!m_app->scope().read(pendingNotificationTapProvider).has_value());
    QCOMPARE(m_app->server().count("POST", u"/api/me/notifications/31/read"_s), 1);
}

// A notification link through the link handler: marked read, opened, the badge refreshed.
void NotificationCenterTest::notificationLinkOpensItsTarget()
{
    m_app->server().on("GET", u"/api/me/notifications/unread-count"_s, Reply::json(Json{{"unreadCount", 7}}));
    // The link carries only the id. The type and swap id that decide the target, 23, come from
    // this reply to the mark-read request.
    m_app->server().on("POST", u"/api/me/notifications/42/read"_s,
                       Reply::json(item(42, kNow, "SWAP_ACCEPTED", {{"swapId", 23}}, true)));
    QVERIFY(m_app->start(u"/plan"_s));
    // A link sent earlier would meet a session that isn't ready; that waiting is covered for
    // clicks in the test above.
    QTRY_VERIFY(m_app->scope().read(notificationSessionReadyProvider));
    Q_EMIT m_links->linkReceived(QUrl(u"velmoranthix://notifications?id=42"_s));
    QTRY_COMPARE(m_app->location(), u"/my-shifts/swaps/23"_s);
    QCOMPARE(m_app->server().count("POST", u"/api/me/notifications/42/read"_s), 1);
    QTRY_COMPARE(m_app->scope().read(unreadNotificationsProvider), 7);
}

VELMORANTHIX_TEST_MAIN(NotificationCenterTest)

} // namespace notification_center_test
#include "notification_center_test.moc"
