// The log page end to end: through the router at "/log" with the signed-in
// fixture against the loopback server: which list a user gets, the empty
// states, the station filter, the jumps and the dot on "Log".

#include "core/api/api_exception.h"
#include "core/router/app_router.h"
#include "core/session/month_cursor.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"
#include "core/shell/shell_services.h"
#include "core/state/provider.h"
#include "core/widgets/state_views.h"
#include "features/activity/activity_providers.h"
#include "features/activity/activity_screen.h"
#include "features/activity/log_providers.h"
#include "features/activity/widgets/log_change_card.h"
#include "features/activity/widgets/log_open_requests.h"
#include "features/activity/widgets/log_station_view.h"
#include "features/plan/plan_providers.h"
#include "support/app_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QAbstractButton>
#include <QFloat16>
#include <QLabel>
#include <QListView>
#include <QTest>

#include <nlohmann/json.hpp>

namespace activity_screen_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

// The fixture month is March 2025: monthJson names the same month and the empty title expects "im
// März". Moving this date to another month breaks that match.
const QDateTime kNow(QDate(2025, 3, 10), QTime(9, 0));
// The entry looked for in shellDotsProvider's set. It has to equal the number the shell uses for
// the log, or the wait for a lit dot in dotGoesOutOnTheLog times out.
constexpr int kLogBranch = 6;

// Station id 7 returns in changeOf and in the request path "/api/stations/7/plan-changes" that
// scope() counts, so the three have to change together.
FixtureUser lead()
{
    FixtureUser user;
    user.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
    return user;
}

// The list is cleared explicitly, so this row does not depend on the stations a default
// FixtureUser carries. The "member" rows use that default.
FixtureUser memberWithoutStation()
{
    FixtureUser user;
    user.stations = {};
    return user;
}

// Station, actor and title are the same for each change, whatever its kind: a Deleted entry also
// reads "Dienst eingetragen". Tests therefore have to tell changes apart by id, person, date or
// kind.
PlanChange changeOf(const char *id, QDate date, qint64 userId, const char *name, PlanChangeKind kind)
{
    PlanChange c;
    c.id = QString::fromLatin1(id);
    c.date = date;
    // The change is recorded at 09:30 UTC on the day before the shift: a shift on 2025-03-05 gets
    // 2025-03-04 09:30. UTC keeps the value independent of the machine's time zone.
    c.at = QDateTime(date.addDays(-1), QTime(9, 30), Qt::UTC);
    c.user = ActivityPerson{userId, QString::fromUtf8(name)};
    c.station = ActivityStation{7, u"Interne 3 – Kardiologie"_s};
    c.kind = kind;
    c.title = u"Dienst eingetragen"_s;
    c.actor = ActivityActor{9, u"Maria Lead"_s, ActivityActorRole::StationAdmin};
    return c;
}

// Goes through PlanChanges and its own toJson instead of handwritten JSON, so the field names
// follow the type. The month is fixed to 2025-03 even when a change inside it has a shift date in
// April.
Json monthJson(const QList<PlanChange> &changes, const QList<PlanOpenRequest> &requests = {})
{
    PlanChanges month;
    month.month = YearMonth(2025, 3);
    month.changes = changes;
    month.openRequests = requests;
    // Derived from the same list, so the numbers in the body cannot disagree with the changes next
    // to them.
    month.stats = PlanChangeStats::of(changes);
    return month.toJson();
}

// Both routes get an answer even where a test expects only one to be asked. A request for the
// wrong list then shows up as wrong content or in the request count, not as a failed load.
void serve(AppFixture &app, const Json &mine, const Json &station)
{
    app.server().on("GET", u"/api/me/plan-changes"_s, Reply::json(mine));
    app.server().on("GET", u"/api/stations/:id/plan-changes"_s, Reply::json(station));
}

// Compares the whole path, so callers pass the concrete "/api/stations/7/plan-changes" and not the
// ":id" pattern given to serve().
int requestsTo(HttpTestServer &server, const QString &path)
{
    int count = 0;
    for (const HttpTestServer::Request &request : server.requests())
        count += request.path == path ? 1 : 0;
    return count;
}

// Gives null when the screen does not come up or is of another class, so callers check the result
// before they use it.
ActivityScreen *logScreen(AppFixture &app)
{
    return qobject_cast<ActivityScreen *>(app.waitForScreen(u"activity-screen"_s));
}

// A missing and a hidden empty state both give an empty string. That lets a test poll this while
// the page is still building or switching.
QString emptyTitle(QWidget *root, const QString &name)
{
    auto *empty = findWidget<EmptyState>(root, name);
    return empty && empty->isVisible() ? empty->title() : QString();
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot ending in "_data" supplies
// the rows for the slot of the same name. As the class lives in a .cpp file, the .moc include at
// the end is needed for Q_OBJECT.
class ActivityScreenTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppFixture::prepareLook(); }

    void scope_data();
    void scope();
    void narrowLeadChoosesTheStation();
    void emptyStates_data();
    void emptyStates();
    void filterThatExcludesEverything();
    void openRequests_data();
    void openRequests();
    void changeOpensThePlan();
    void failingJumpShowsASnackBar();
    void dotGoesOutOnTheLog();
};

// The role decides whether there are tabs, the width decides where a lead starts: 1280 wide opens
// on the station, 400 wide on the lead's own list. Users without a lead role get their own list
// and no tabs.
void ActivityScreenTest::scope_data()
{
    QTest::addColumn<FixtureUser>("user");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("tabs");
    QTest::addColumn<LogScope>("shown");
    QTest::addColumn<QString>("page");
    QTest::newRow("lead, wide") << lead() << QSize(1280, 820) << true << LogScope::Station << u"log-station-page"_s;
    QTest::newRow("lead, narrow") << lead() << QSize(400, 700) << true << LogScope::Mine << u"log-change-list"_s;
    QTest::newRow("member, wide") << FixtureUser{} << QSize(1280, 820) << false << LogScope::Mine
                                  << u"log-change-list"_s;
    QTest::newRow("no station, wide") << memberWithoutStation() << QSize(1280, 820) << false << LogScope::Mine
                                      << u"log-change-list"_s;
}

// Both routes return the same change, so the content cannot show which list was loaded. The page
// name, the scope and the recorded requests have to show it.
void ActivityScreenTest::scope()
{
    QFETCH(FixtureUser, user);
    QFETCH(QSize, size);
    QFETCH(bool, tabs);
    QFETCH(LogScope, shown);
    QFETCH(QString, page);
    AppFixture app;
    app.setNow(kNow);
    app.signIn(user);
    const QList<PlanChange> changes{changeOf("c1", QDate(2025, 3, 5), 4, "Anna Huber", PlanChangeKind::Entered)};
    serve(app, monthJson(changes), monthJson(changes));
    QVERIFY(app.start(u"/log"_s, size));
    ActivityScreen *screen = logScreen(app);
    QVERIFY(screen);
    // Waiting for the page comes before counting requests, as the load runs asynchronously and an
    // early count could still be zero.
    QVERIFY(app.waitForScreen(page));
    QCOMPARE(screen->showsTabs(), tabs);
    QCOMPARE(bool(findWidget(app.window(), u"log-tabs"_s)), tabs);
    QCOMPARE(screen->shownScope(), shown);
    const bool station = shown == LogScope::Station;
    // Only the shown list may be fetched. For "lead, wide" the first comparison expects true and
    // the second false; for the other three rows it is the reverse.
    QCOMPARE(requestsTo(app.server(), u"/api/stations/7/plan-changes"_s) > 0, station);
    QCOMPARE(requestsTo(app.server(), u"/api/me/plan-changes"_s) > 0, !station);
}

// The own list is empty and the station has two changes, so the two rows and the count text can
// only come from the station's answer.
void ActivityScreenTest::narrowLeadChoosesTheStation()
{
    AppFixture app;
    app.setNow(kNow);
    app.signIn(lead());
    const QList<PlanChange> changes{changeOf("c1", QDate(2025, 3, 5), 4, "Anna Huber", PlanChangeKind::Entered),
                                    changeOf("c2", QDate(2025, 3, 6), 5, "Bernd Auer", PlanChangeKind::Deleted)};
    serve(app, monthJson({}), monthJson(changes));
    QVERIFY(app.start(u"/log"_s, QSize(400, 700)));
    QVERIFY(app.waitForScreen(u"log-change-list"_s));
    QVERIFY(clickNamed(app.window(), u"log-tab-station"_s));
    auto *cards = qobject_cast<QListView *>(app.waitForScreen(u"log-station-cards"_s));
    QVERIFY(cards);
    // The two changes lie on different days and still make exactly two rows, so the card model
    // adds no rows of its own between days.
    QCOMPARE(cards->model()->rowCount(), 2);
    QCOMPARE(findWidget<QLabel>(app.window(), u"log-change-count-text"_s)->text(),
             u"2 Änderungen auf Interne 3 – Kardiologie"_s);
    // The choice stays when the page comes back.
    app.router().go(u"/plan"_s);
    // No tab is clicked this time. A narrow page starts on the own list by default, so the station
    // cards can only appear if the choice outlived the visit to the plan.
    app.router().go(u"/log"_s);
    QVERIFY(app.waitForScreen(u"log-station-cards"_s));
}

// The station row needs the wide size: at 400 a lead would start on the own list and get the other
// message.
void ActivityScreenTest::emptyStates_data()
{
    QTest::addColumn<FixtureUser>("user");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("message");
    QTest::newRow("own plan") << FixtureUser{} << QSize(1280, 820)
                              << u"Ändert die Stationsleitung deinen Plan oder wird eine Anfrage entschieden, siehst du es hier."_s;
    QTest::newRow("station, wide") << lead() << QSize(1280, 820)
                                   << u"In diesem Monat wurde nichts am Dienstplan geändert."_s;
}

// Both routes answer with an empty month, so user and width alone decide which message appears.
// The title is the same for both.
void ActivityScreenTest::emptyStates()
{
    QFETCH(FixtureUser, user);
    QFETCH(QSize, size);
    QFETCH(QString, message);
    AppFixture app;
    app.setNow(kNow);
    app.signIn(user);
    serve(app, monthJson({}), monthJson({}));
    QVERIFY(app.start(u"/log"_s, size));
    QVERIFY(app.waitForScreen(u"log-empty"_s));
    auto *empty = findWidget<EmptyState>(app.window(), u"log-empty"_s);
    QCOMPARE(empty->title(), u"Keine Änderungen im März"_s);
    QCOMPARE(empty->message(), message);
    // An empty month leaves the count out altogether instead of showing a zero.
    QVERIFY(!findWidget(app.window(), u"log-change-count"_s));
}

// Goes through the filter in three steps: one that hides both changes, the reset, and one that
// leaves a single change. The table pointer is kept throughout, so the page has to hide and show
// the same table and not build a new one.
void ActivityScreenTest::filterThatExcludesEverything()
{
    AppFixture app;
    app.setNow(kNow);
    app.signIn(lead());
    const QList<PlanChange> changes{changeOf("c1", QDate(2025, 3, 5), 4, "Anna Huber", PlanChangeKind::Entered),
                                    changeOf("c2", QDate(2025, 3, 6), 5, "Bernd Auer", PlanChangeKind::Deleted)};
    serve(app, monthJson({}), monthJson(changes));
    QVERIFY(app.start(u"/log"_s, QSize(1280, 820)));
    QVERIFY(app.waitForScreen(u"log-station-table"_s));
    auto *table = findWidget<LogStationTable>(app.window(), u"log-station-table"_s);
    QCOMPARE(table->model()->changes().size(), 2);

    // Nothing after the release: the filter's own empty state.
    QVERIFY(clickNamed(app.window(), u"log-after-release-only"_s));
    // changeOf leaves any after-release mark at its default, so this filter drops both changes.
    // The title is polled because the empty state may not exist yet right after the click.
    QVERIFY(waitUntil([&] { return !emptyTitle(app.window(), u"log-empty-filter"_s).isEmpty(); }));
    QCOMPARE(emptyTitle(app.window(), u"log-empty-filter"_s), u"Keine Änderungen für diesen Filter"_s);
    QVERIFY(!table->isVisible());
    QVERIFY(clickText(app.window(), u"Alle anzeigen"_s));
    QVERIFY(waitUntil([&] { return table->isVisible(); }));
    // Reads the provider as well as the table, so a reset that only changed the view without
    // clearing the stored filter would fail.
    QCOMPARE(app.scope().read(logStationFilterProvider), LogStationFilter::empty());
    QCOMPARE(table->model()->changes().size(), 2);
    // A kind narrows the table in place.
    QVERIFY(clickNamed(app.window(), u"log-kind-chip-3"_s));
    // c1 is Entered and c2 is Deleted, so one remaining row with id c2 shows that the chip filters
    // by kind.
    QVERIFY(waitUntil([&] { return table->model()->changes().size() == 1; }));
    QCOMPARE(table->model()->changes().first().id, u"c2"_s);
}

// Each type comes with and without its id. With the id the click leads to that one request,
// without it to the general page for swaps or time off.
void ActivityScreenTest::openRequests_data()
{
    QTest::addColumn<PlanOpenRequest>("request");
    QTest::addColumn<QString>("location");
    PlanOpenRequest swap;
    swap.id = u"r1"_s;
    swap.type = PlanOpenRequestType::Swap;
    swap.status = PlanOpenRequestStatus::AwaitingMyAnswer;
    swap.date = QDate(2025, 3, 12);
    // The inner part has to be set before the next line reaches into it with "->", as an empty
    // optional must not be dereferenced.
    swap.swap = PlanOpenSwap{};
    swap.swap->swapId = 17;
    QTest::newRow("swap") << swap << u"/my-shifts/swaps/17"_s;
    PlanOpenRequest swapWithoutId = swap;
    // Works on a copy, so the two swap rows differ in nothing but the id.
    swapWithoutId.swap->swapId.reset();
    QTest::newRow("swap without id") << swapWithoutId << u"/my-shifts?tab=swaps"_s;
    PlanOpenRequest timeOff;
    timeOff.id = u"r2"_s;
    timeOff.type = PlanOpenRequestType::TimeOff;
    timeOff.status = PlanOpenRequestStatus::AwaitingLead;
    timeOff.date = QDate(2025, 3, 14);
    timeOff.timeOff = PlanChangeTimeOff{};
    timeOff.timeOff->requestId = 5;
    timeOff.timeOff->accountLabel = u"Urlaub"_s;
    QTest::newRow("time off") << timeOff << u"/accounts/time-off?request=5"_s;
    PlanOpenRequest timeOffWithoutId = timeOff;
    timeOffWithoutId.timeOff->requestId.reset();
    QTest::newRow("time off without id") << timeOffWithoutId << u"/accounts/time-off"_s;
}

// The month has one open request and no changes. The page therefore shows its empty state and the
// request together, and waiting for "log-empty" is enough to know that the month has loaded.
void ActivityScreenTest::openRequests()
{
    QFETCH(PlanOpenRequest, request);
    QFETCH(QString, location);
    AppFixture app;
    app.setNow(kNow);
    app.signIn();
    serve(app, monthJson({}, {request}), monthJson({}));
    QVERIFY(app.start(u"/log"_s, QSize(1280, 820)));
    QVERIFY(app.waitForScreen(u"log-empty"_s));
    auto *requests = app.window()->findChild<LogOpenRequests *>();
    QVERIFY(requests);
    QCOMPARE(requests->rows().size(), 1);
    QVERIFY(click(requests->rows().first()));
    QVERIFY(waitUntil([&] { return app.location() == location; }));
}

// The log is on March but the shift is on 2 April. The plan has to open on the month of the shift,
// which a change dated in March could not prove.
void ActivityScreenTest::changeOpensThePlan()
{
    AppFixture app;
    app.setNow(kNow);
    app.signIn(lead());
    const QList<PlanChange> changes{changeOf("c1", QDate(2025, 4, 2), 5, "Bernd Auer", PlanChangeKind::Entered)};
    serve(app, monthJson({}), monthJson(changes));
    QVERIFY(app.start(u"/log"_s, QSize(1280, 820)));
    QVERIFY(app.waitForScreen(u"log-station-table"_s));
    auto *table = findWidget<LogStationTable>(app.window(), u"log-station-table"_s);
    QListView *view = table->view();
    // Row 1 is clicked although there is only one change, because the change is not the model's
    // first row. Until the view has laid it out its rectangle has no height, and a click on its
    // centre would miss.
    QVERIFY(waitUntil([&] { return view->visualRect(table->model()->index(1)).height() > 0; }));
    // visualRect is in viewport coordinates and item views take their mouse events there, so the
    // click goes to the viewport and not to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(table->model()->index(1)).center());
    QVERIFY(app.waitForScreen(u"log-change-detail"_s));
    QCOMPARE(findWidget<QLabel>(app.window(), u"log-detail-person"_s)->text(),
             u"Bernd Auer · Interne 3 – Kardiologie"_s);
    QVERIFY(clickNamed(app.window(), u"log-detail-show-in-plan"_s));
    QVERIFY(waitUntil([&] { return app.location() == u"/plan"_s; }));
    QCOMPARE(YearMonth(app.scope().read(planMonthProvider)), YearMonth(2025, 4));
    // Polled, as the detail may still be closing when the location has already changed.
    QVERIFY(waitUntil([&] { return !findWidget(app.window(), u"log-change-detail"_s); }));
}

void ActivityScreenTest::failingJumpShowsASnackBar()
{
    AppFixture app;
    app.setNow(kNow);
    app.signIn();
    // The plan's focus cannot come up: the jump fails after the detail closed.
    app.setScopeSetup([](ProviderScope &scope) {
        // The return type has to be written out: the body only throws, so the compiler would
        // otherwise deduce void.
        scope.overrideWith(planFocusProvider, []() -> std::unique_ptr<PlanFocusController> {
            throw ApiException(0, u"NETWORK"_s, u"Keine Verbindung zum Server."_s);
        });
    });
    const QList<PlanChange> changes{changeOf("c1", QDate(2025, 3, 5), 4, "Anna Huber", PlanChangeKind::Entered)};
    serve(app, monthJson(changes), monthJson({}));
    QVERIFY(app.start(u"/log"_s, QSize(1280, 820)));
    auto *card = qobject_cast<QAbstractButton *>(app.waitForScreen(u"log-change-list"_s)->findChild<LogChangeCard *>());
    QVERIFY(card);
    QVERIFY(click(card));
    QVERIFY(app.waitForScreen(u"log-change-detail"_s));
    // The detail opened from the own list leaves out the person line, which the station's detail
    // shows in changeOpensThePlan.
    QVERIFY(!findWidget(app.window(), u"log-detail-person"_s));
    QVERIFY(clickNamed(app.window(), u"log-detail-show-in-plan"_s));
    QVERIFY(waitUntil([&] { return app.snackText() == u"Keine Verbindung zum Server."_s; }));
    // The failed jump leaves the user on the log, with the exception's own text in the snack bar.
    QCOMPARE(app.location(), u"/log"_s);
}

// Starts on the plan, because the dot has to be seen lit before the visit to the log can put it
// out.
void ActivityScreenTest::dotGoesOutOnTheLog()
{
    AppFixture app;
    app.setNow(kNow);
    app.signIn();
    const QString at = u"2025-03-09T08:00:00.000Z"_s;
    app.server().on("GET", u"/api/me/activity"_s,
                    Reply::json(Json{{"items", Json::array({Json{{"id", "1"},
                                                                 {"at", at.toStdString()},
                                                                 {"type", "SHIFT_CHANGED"},
                                                                 {"title", "Dienst geändert"},
                                                                 {"actor", Json{{"id", 9}, {"displayName", "Maria Lead"}}}}})}}));
    serve(app, monthJson({}), monthJson({}));
    QVERIFY(app.start(u"/plan"_s, QSize(1280, 820)));
    QVERIFY(waitUntil([&] { return app.scope().read(shellDotsProvider).contains(kLogBranch); }));
    app.router().go(u"/log"_s);
    QVERIFY(app.waitForScreen(u"activity-screen"_s));
    QVERIFY(waitUntil([&] { return !app.scope().read(shellDotsProvider).contains(kLogBranch); }));
    const QDateTime seen = QDateTime::fromString(at, Qt::ISODateWithMs);
    // The seen time is that of the newest entry, 2025-03-09 08:00 UTC, and not the clock's 10
    // March.
    QCOMPARE(app.scope().read(activitySeenProvider), std::optional<QDateTime>(seen));
    // It stays out after a new run on the same preferences.
    QVERIFY(app.restart(QSize(1280, 820)));
    // Before the feed has arrived the dot is out anyway. Without this wait the last check would
    // pass even if the seen time had been lost.
    QVERIFY(waitUntil([&] { return app.scope().read(activityLatestProvider).hasValue(); }));
    QVERIFY(app.settle());
    QVERIFY(!app.scope().read(shellDotsProvider).contains(kLogBranch));
}

VELMORANTHIX_TEST_MAIN(ActivityScreenTest)

} // namespace activity_screen_test
#include "activity_screen_test.moc"
