// "/admin" in the whole signed-in program as the lead of station 7, who also
// leads station 8: the overview with its to-dos, where each to-do leads
// (focus first, the location replaced, another station selected before its
// time off opens), the leave question before a section opens, and the
// compact form on a narrow window.

#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/widgets/pill.h"
#include "features/admin/admin_leave_guard.h"
#include "features/admin/overview/admin_todo_card.h"
#include "features/sick/sick_providers.h"
#include "features/time_off/time_off_providers.h"

#include "support/samples/admin_todo_samples.h"
#include "support/samples/admin_samples.h"
#include "support/app_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QFloat16>
#include <QTest>

#include <nlohmann/json.hpp>

namespace admin_overview_e2e_test {

using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;
using namespace admin_todo_samples;
using namespace testing_support;

namespace {

// Has to run before app.start(), as each test does, so that the session, the clock and the answers
// are in place when the first screen loads. It leaves one open matter of each kind: sick report 31
// and swap 41 on station 7, time-off request 61 on station 8.
void prepare(AppFixture &app)
{
    FixtureUser user;
    user.stations = {{kLedStation, kLedName, StationRole::StationAdmin}, {kOtherStation, kOtherName, StationRole::StationAdmin}};
    app.signIn(user);
    app.setNow(kNow);
    serveOverviewSamples(app.server());
    HttpTestServer &server = app.server();
    server.on("GET", u"/api/stations/7/sick-reports"_s,
              Reply::json(listJson(QList<SickReportDto>{sickReport(31, u"Eva Berger"_s, false, {sickDay(kToday)})})));
    server.on("GET", u"/api/stations/7/swaps"_s, Reply::json(listJson(QList<SwapRequestDto>{swap(41)})));
    // The approval count and the list below describe the same single request on station 8. Change
    // both together, or the to-dos and the total of 3 checked below no longer fit.
    server.on("GET", u"/api/me/time-off-approvals"_s, Reply::json(approvalsJson(1, {{kOtherStation, 1}})));
    server.on("GET", u"/api/stations/8/time-off-requests"_s,
              Reply::json(listJson(QList<TimeOffRequestDto>{request(61, kOtherStation, kToday.addDays(5))})));
}

// A tap on the row's texts, away from its buttons.
bool tapRow(QWidget *window, const QString &id)
{
    // Waits for the row, as the overview may still be loading after a change of location. A row or
    // texts that cannot be found give false instead of a crash.
    QWidget *row = waitForWidget(window, id);
    QWidget *texts = row ? findWidget(row, u"todo-texts"_s) : nullptr;
    return texts && click(texts);
}

} // namespace

class AdminOverviewE2eTest final : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test; everything else is set up anew by the AppFixture that each
    // test creates.
    void initTestCase() { AppFixture::prepareLook(); }
    void theToDosLeadToTheirMatters();
    void aSectionOpensOnlyAfterTheLeaveQuestion();
    void aNarrowWindowShowsTheCompactForm();
    void theRailCountsWhatTheMenuCounts();
};

void AdminOverviewE2eTest::theToDosLeadToTheirMatters()
{
    AppFixture app;
    prepare(app);
    QVERIFY(app.start(u"/admin"_s, QSize(1280, 820)));
    QVERIFY(app.waitForScreen(u"admin-overview"_s));
    // The overview builds again once the session's station is known: look the card up each time.
    const auto rows = [&] {
        auto *card = findWidget<AdminTodoCard>(app.window(), u"admin-todos"_s);
        return card && card->isVisible() ? card->rowIds() : QStringList();
    };
    // The order counts: sick report, swap, then time off, though the last one belongs to another
    // station than the selected one.
    QVERIFY(waitUntil([&] { return rows() == QStringList{u"sick-31"_s, u"swap-41"_s, u"ng-61"_s}; }));
    // Pins the starting point: the session is on station 7, so station 8 further down can only
    // come from the tap.
    QCOMPARE(app.scope().read(sessionProvider)->station->id, kLedStation);

    QVERIFY(tapRow(app.window(), u"sick-31"_s));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin/sick-reports"_s; }));
    // The location names just the section; which report to show travels beside it in this
    // provider.
    QCOMPARE(app.scope().read(sickReportFocusProvider), std::optional<qint64>(31));

    app.router().go(u"/admin"_s);
    QVERIFY(tapRow(app.window(), u"swap-41"_s));
    // A swap leads to the page of that swap and not to a section of the administration.
    QVERIFY(waitUntil([&] { return app.location() == AppRoutes::swapDetail(41); }));

    // The station is switched before the time-off section opens.
    app.router().go(u"/admin"_s);
    // Taken down at the moment the location changes. Read after the wait, the station would be 8
    // even if it were switched only after the section had opened, and the test would miss the
    // wrong order.
    std::optional<qint64> stationOnArrival;
    std::shared_ptr<const TimeOffFocus> focusOnArrival;
    // Connected before the tap so that the arrival cannot be missed. The check for an empty
    // stationOnArrival keeps the first arrival and ignores later changes.
    QObject::connect(&app.router(), &AppRouter::changed, &app.router(), [&] {
        if (app.location() == u"/admin/time-off"_s && !stationOnArrival) {
            stationOnArrival = app.scope().read(sessionProvider)->station->id;
            focusOnArrival = app.scope().read(timeOffFocusProvider);
        }
    });
    QVERIFY(tapRow(app.window(), u"ng-61"_s));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin/time-off"_s; }));
    QCOMPARE(stationOnArrival, std::optional<qint64>(kOtherStation));
    // The shared pointer keeps the focus alive for these checks, whatever the provider holds by
    // now.
    QVERIFY(focusOnArrival);
    QCOMPARE(focusOnArrival->requestId, 61);
    QCOMPARE(focusOnArrival->stationId, std::optional<qint64>(kOtherStation));
    QVERIFY(focusOnArrival->tab == TimeOffInboxTab::Open);
}

void AdminOverviewE2eTest::aSectionOpensOnlyAfterTheLeaveQuestion()
{
    AppFixture app;
    prepare(app);
    QVERIFY(app.start(u"/admin"_s, QSize(1280, 820)));
    QVERIFY(app.waitForScreen(u"admin-overview"_s));
    const int editor = 0;
    // The guard tells editors apart by address, so a local variable can stand for one with unsaved
    // changes; its value plays no part.
    app.scope().read(adminLeaveGuardProvider)->mark(&editor, true);

    QVERIFY(app.waitForScreen(u"overview-staffing-rules"_s));
    QVERIFY(clickNamed(app.window(), u"overview-staffing-rules"_s));
    QWidget *dialog = app.waitForScreen(u"confirm-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, u"confirm-dialog-cancel"_s));
    QVERIFY(waitForWidgetGone(app.window(), u"confirm-dialog"_s));
    // After cancelling nothing should happen, so the program is left to settle first. Otherwise a
    // late change of location would slip past the comparison.
    QVERIFY(app.settle());
    QCOMPARE(app.location(), u"/admin"_s);

    // Cancelling kept the mark, so the same button has to ask a second time.
    QVERIFY(clickNamed(app.window(), u"overview-staffing-rules"_s));
    dialog = app.waitForScreen(u"confirm-dialog"_s);
    QVERIFY(dialog);
    QVERIFY(clickNamed(dialog, u"confirm-dialog-confirm"_s));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin/staffing"_s; }));
    // Confirming drops the unsaved changes: the mark is gone without the editor having taken it
    // back.
    QVERIFY(!app.scope().read(adminLeaveGuardProvider)->hasUnsavedChanges());
}

void AdminOverviewE2eTest::aNarrowWindowShowsTheCompactForm()
{
    AppFixture app;
    prepare(app);
    QVERIFY(app.start(u"/admin"_s, QSize(400, 700)));
    QVERIFY(app.waitForScreen(u"admin-overview-compact"_s));
    QVERIFY(app.waitForScreen(u"admin-todos-compact"_s));
    QVERIFY(!findWidget(app.window(), u"admin-overview"_s));
    // The rows have the same names in both forms, so the same tap works here.
    QVERIFY(tapRow(app.window(), u"sick-31"_s));
    QVERIFY(waitUntil([&] { return app.location() == u"/admin/sick-reports"_s; }));
}

// Written for a bug: the rail read "Verwaltung, 21 neu" while the menu's overview said 23.
void AdminOverviewE2eTest::theRailCountsWhatTheMenuCounts()
{
    AppFixture app;
    prepare(app);  // a sick report, a swap and a time-off request, all open
    QVERIFY(app.start(u"/admin"_s, QSize(1280, 820)));
    QVERIFY(app.waitForScreen(u"admin-overview"_s));
    const auto railItem = [&]() -> QWidget * {
        // Searched from the rail down, so that an entry of the same name elsewhere in the window
        // cannot be taken for it.
        QWidget *rail = findWidget(app.window(), u"navigation-rail"_s);
        return rail ? findWidget(rail, u"nav-/admin"_s) : nullptr;
    };
    const auto menuBadge = [&] {
        auto *badge = findWidget<Pill>(app.window(), u"admin-menu-badge-overview"_s);
        // A missing or hidden badge reads as empty text, which lets the waiting comparison try
        // again until the counts have loaded.
        return badge && badge->isVisible() ? badge->text() : QString();
    };
    // One sick report, one swap and one time-off request make 3. The rail's accessible name below
    // has to carry the same number.
    QTRY_COMPARE(menuBadge(), u"3"_s);
    QVERIFY(railItem());
    QTRY_COMPARE(railItem()->accessibleName(), u"Verwaltung, 3 neu"_s);
}

VELMORANTHIX_TEST_MAIN(AdminOverviewE2eTest)

} // namespace admin_overview_e2e_test
#include "admin_overview_e2e_test.moc"
