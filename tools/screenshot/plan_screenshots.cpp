/*
 * Sets up the pictures of the monthly plan. servePlan answers the plan of March 2025, its summary
 * and, for the history pages, the change history; the plan-month step then moves the app to that
 * month, as the single-plan reply covers no other. After that the page can be changed: --select
 * picks a cell, day or row, and the openings show the gap menu, a cell's history or the views of
 * openPlanReview. The cell that openCellHistoryOfFixture opens has to be the one that
 * screenshotHistory adds entries for.
 */
#include "screenshot/screenshot_list.h"
#include "screenshot/screenshot_registry.h"

#include "screenshot/plan_review_open.h"

#include "core/models/plan_models.h"
#include "core/session/month_cursor.h"
#include "core/state/provider.h"
#include "features/plan/plan_screen.h"
#include "features/plan/plan_view.h"
#include "features/plan/widgets/plan_sheets.h"
#include "features/plan/widgets/roster_grid_card.h"
#include "features/plan/widgets/roster_grid_view.h"
#include "support/app_fixture.h"
#include "support/grid_helpers.h"
#include "support/history_fixture.h"
#include "support/roster_fixture.h"
#include "support/widget_helpers.h"

#include <QCommandLineParser>
#include <QTextStream>

#include <nlohmann/json.hpp>

#include <algorithm>

using testing_support::AppFixture;

namespace {

// Where the pictures of the history look: the released fixture plan's history, newest first.
// One cell of it changed before and after the release: the first person on 10 March.
QList<PlanHistoryEntryDto> screenshotHistory(const MonthPlanDto &plan)
{
    QList<PlanHistoryEntryDto> entries = historyFixtureEntries(plan, {.count = 90, .seed = 3});
    // Needs a plan with at least one employee, as constFirst must not be called on an empty list.
    const PlanEmployeeDto &person = plan.employees().constFirst();
    const UserRef who{person.userId, person.displayName, person.gender};
    PlanHistoryEntryDto own;
    own.id = 9001;
    own.timestamp = QDateTime(QDate(2025, 2, 10), QTime(19, 42));
    own.user = who;
    own.userRole = HistoryUserRole::Employee;
    own.action = PlanHistoryAction::AssignmentSet;
    own.targetUser = who;
    own.date = QDate(2025, 3, 10);
    own.newValue = QStringLiteral("T");
    // Copied from own so that person and date stay the same; of the two, only this later change
    // has an old value, a comment and the release mark.
    PlanHistoryEntryDto late = own;
    late.id = 9002;
    late.timestamp = QDateTime(QDate(2025, 3, 2), QTime(7, 15));
    late.user = kHistoryFixtureLead;
    late.userRole = HistoryUserRole::StationAdmin;
    late.oldValue = QStringLiteral("T");
    late.newValue = QStringLiteral("F 07:00–13:00 (Zusatzdienst)");
    late.comment = QStringLiteral("Mit ihr telefonisch abgesprochen");
    late.afterRelease = true;
    entries << own << late;
    // The two entries were appended at the end, so they are sorted into place, newest first: 9002
    // of 2 March comes before 9001 of 10 February. A stable sort keeps entries with equal times in
    // their order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const PlanHistoryEntryDto &a, const PlanHistoryEntryDto &b) { return a.timestamp > b.timestamp; });
    return entries;
}

// The history of the plan, or of one cell when the request names it.
void serveHistory(AppFixture &app, const MonthPlanDto &plan)
{
    const QList<PlanHistoryEntryDto> entries = screenshotHistory(plan);
    // The handler keeps its own copy of the entries, since it runs after this function has
    // returned.
    app.server().on("GET", QStringLiteral("/api/plans/:id/history"), [entries](const HttpTestServer::Request &request) {
        const QString user = request.queryValue(QStringLiteral("userId"));
        const QString date = request.queryValue(QStringLiteral("date"));
        Json list = Json::array();
        for (const PlanHistoryEntryDto &entry : entries) {
            // An absent filter lets everything through, and a given one also drops entries without
            // a target user. The first person's id with 2025-03-10 thus keeps 9001 and 9002 among
            // the matches.
            if (!user.isEmpty() && (!entry.targetUser || QString::number(entry.targetUser->id) != user))
                continue;
            // Works on top of the user filter, so both together name one cell. The asked date must
            // be in ISO form, as the two are compared as strings.
            if (!date.isEmpty() && (!entry.date || entry.date->toString(Qt::ISODate) != date))
                continue;
            list.push_back(entry.toJson());
        }
        return HttpTestServer::Reply::json(list);
    });
}

// The roster fixture (March 2025, station 7) and the station's plan list;
// released for the pictures of its history.
void servePlan(AppFixture &app, bool history)
{
    // The plan, its summary and its history all come from this one object, so id and status agree
    // between the replies.
    const MonthPlanPtr plan = history ? historyFixturePlan(rosterFixturePlan()) : rosterFixturePlan();
    if (history)
        serveHistory(app, *plan);
    app.server().on("GET", QStringLiteral("/api/stations/7/plans/2025/3"), HttpTestServer::Reply::json(plan->toJson()));
    PlanSummaryDto summary;
    summary.id = plan->id();
    summary.year = plan->year();
    summary.month = plan->month();
    summary.status = plan->status();
    app.server().on("GET", QStringLiteral("/api/stations/7/plans"), HttpTestServer::Reply::json(Json::array({summary.toJson()})));
}

PlanView *shownPlanView(AppFixture &app)
{
    auto *screen = testing_support::findWidget<PlanScreen>(app.window(), QStringLiteral("plan-screen"));
    return screen ? screen->view() : nullptr;
}

// --select cell:USER:YYYY-MM-DD, day:YYYY-MM-DD or row:USER selects in the
// roster as a tap does (the detail panel when wide, a sheet when narrow).
bool selectInRoster(ScreenshotRun &run)
{
    // Without the option there is nothing to select, which counts as success.
    if (!run.options.isSet(QStringLiteral("select")))
        return true;
    // The date has no colon, so cell:12:2025-03-10 gives exactly three parts.
    const QStringList parts = run.options.value(QStringLiteral("select")).split(QLatin1Char(':'));
    PlanView *planView = shownPlanView(run.app);
    if (!planView || parts.size() < 2) {
        screenshotErrors() << "--select braucht den Dienstplan und cell:…, day:… oder row:…\n";
        return false;
    }
    if (parts.at(0) == QStringLiteral("cell") && parts.size() == 3)
        planView->state().onCellTap(CellRef(parts.at(1).toLongLong(), QDate::fromString(parts.at(2), Qt::ISODate)));
    else if (parts.at(0) == QStringLiteral("day"))
        planView->state().showDay(QDate::fromString(parts.at(1), Qt::ISODate));
    else if (parts.at(0) == QStringLiteral("row"))
        planView->state().showRow(parts.at(1).toLongLong());
    screenshotSettle(600);
    return true;
}

// --open gap-menu:DAY: the staffing gap menu of that day of the roster.
bool openGapMenu(ScreenshotRun &run)
{
    // Takes what follows the first colon: gap-menu:4 gives day 4, cell staffing-4 and button
    // staffing-gap-4.
    const QString day = run.open.section(QLatin1Char(':'), 1);
    PlanView *planView = shownPlanView(run.app);
    RosterGridView *grid = planView ? planView->gridCard()->grid() : nullptr;
    const QString cell = QStringLiteral("staffing-") + day;
    // The market button is tried when the gap button of the same cell cannot be clicked.
    if (!grid || (!testing_support::clickElement(grid, cell, QStringLiteral("staffing-gap-") + day)
                  && !testing_support::clickElement(grid, cell, QStringLiteral("staffing-market-") + day)))
        return false;
    screenshotSettle(600);
    return true;
}

// --open cell-history on the plan's history: a cell changed before and after the release.
bool openCellHistoryOfFixture(ScreenshotRun &run)
{
    QWidget *page = testing_support::waitForWidget(run.app.window(), QStringLiteral("plan-history"), 10000);
    const MonthPlanPtr plan = historyFixturePlan(rosterFixturePlan());
    // The same cell that screenshotHistory changes twice. The plan is built anew just to learn the
    // first person's id.
    const std::optional<CellRef> cell = CellRef(plan->employees().constFirst().userId, QDate(2025, 3, 10));
    if (!page)
        return false;
    openCellHistory(page, run.app.scope(), PlanKey(7, YearMonth(2025, 3)), *cell);
    screenshotSettle(800);
    return true;
}

} // namespace

void registerPlanScreenshots(FeatureRegistry &registry)
{
    // The history's pictures (--location /plan/7/2025/3/history) show the released plan.
    registry.add(QStringLiteral("plan"), ScreenshotStep{ScreenshotStage::Replies, [](ScreenshotRun &run) {
                     servePlan(run.app, run.location.endsWith(QStringLiteral("/history")));
                     return true;
                 }});
    // The plan shows the month of the roster fixture.
    registry.add(QStringLiteral("plan-month"), ScreenshotStep{ScreenshotStage::AtLocation, [](ScreenshotRun &run) {
                     // Other pages and states keep their month. The step reports success either
                     // way.
                     if (run.settled && run.app.location() == QStringLiteral("/plan")
                         && (run.state == QStringLiteral("admin") || run.state == QStringLiteral("member")
                             || run.state == QStringLiteral("no-email"))) {
                         // Takes the month from the fixture's first day, so it follows the
                         // fixture; the wait gives the grid up to 10 seconds to appear.
                         run.app.scope().controller(planMonthProvider).set(YearMonth(kRosterFixtureFirstDay.year(),
                                                                                    kRosterFixtureFirstDay.month()));
                         (void)testing_support::waitForWidget(run.app.window(), QStringLiteral("roster-grid"), 10000);
                     }
                     return true;
                 }});
    registry.add(QStringLiteral("plan-select"), ScreenshotStep{ScreenshotStage::Settled, selectInRoster});
    for (const QString &name : planReviewOpenings()) {
        // The name is not captured; openPlanReview gets the chosen one from run.open.
        registry.add(name, ScreenshotOpening{.open = [](ScreenshotRun &run) { return openPlanReview(run.app, run.open); }});
    }
    // The name ends in a colon because the day follows it in the option, as openGapMenu expects.
    registry.add(QStringLiteral("gap-menu:"), ScreenshotOpening{.open = openGapMenu,
                                                                .failure = QStringLiteral("Kein Lückenknopf am Tag %1")});
    registry.add(QStringLiteral("cell-history"),
                 ScreenshotOpening{.open = openCellHistoryOfFixture,
                                   .failure = QStringLiteral("Kein Verlauf zum Öffnen gefunden.")});
}
