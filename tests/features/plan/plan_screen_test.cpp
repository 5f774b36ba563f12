// The plan screen end to end: the real route "/plan", the signed-in fixture
// and the roster fixture plan on the loopback server.

#include "core/auth/auth_controller.h"
#include "core/models/plan_models.h"
#include "core/session/month_cursor.h"
#include "core/state/build_observer.h"
#include "core/state/provider.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/state_views.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_providers.h"
#include "features/plan/plan_screen.h"
#include "features/plan/plan_view.h"
#include "features/plan/widgets/plan_detail_panel.h"
#include "features/plan/widgets/roster_grid_card.h"
#include "features/plan/widgets/roster_grid_view.h"
#include "support/app_fixture.h"
#include "support/grid_helpers.h"
#include "support/roster_fixture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"
#include "support/widget_helpers.h"

#include <QPaintEvent>
#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTest>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace plan_screen_test {

using namespace Qt::StringLiterals;
using namespace testing_support;
using Reply = HttpTestServer::Reply;

namespace {

constexpr qint64 kMe = kRosterFixtureFirstUser;       // first row, writing turn already done
constexpr qint64 kColleague = kRosterFixtureFirstUser + 1;
// The save tests expect this id in the PUT body for the typed code, so it has to match the shift
// type with that code in the roster fixture.
constexpr qint64 kNightShift = 2;                     // "ND"
constexpr qint64 kEarlyShift = 3;                     // "F"
// The saves expect the selection on 6 March afterwards, and one expected title spells out
// "06.03.". Another day here means changing that text and the ISO dates in the tables as well.
const QDate kDay(2025, 3, 5);

// Builds the key under which the grid knows a cell. User 12 on 5 March 2025 gives
// "cell-12-2025-03-05". Clicks, cell lookups and repaint rectangles all go through this one
// format.
QString cellKey(qint64 userId, const QDate &date)
{
    return u"cell-%1-%2"_s.arg(userId).arg(date.toString(Qt::ISODate));
}

// Derives the station's plan list from the same plans that are served one by one, so id, year,
// month and status cannot disagree between the two replies. A month left out of it counts as
// having no plan: the client does not ask for it as a neighbour.
Json summariesJson(const QList<MonthPlanPtr> &plans)
{
    Json list = Json::array();
    for (const MonthPlanPtr &plan : plans) {
        PlanSummaryDto summary;
        summary.id = plan->id();
        summary.year = plan->year();
        summary.month = plan->month();
        summary.status = plan->status();
        list.push_back(summary.toJson());
    }
    return list;
}

// The reply of a write to a cell: the assignment (none after a delete) and the cell's findings.
Json cellReply(const MonthPlanDto &plan, std::optional<AssignmentDto> assignment, QList<Finding> findings = {})
{
    AssignmentChangeResponse reply;
    reply.assignment = std::move(assignment);
    // A write raises the plan's version by one, so the reply carries the number after the write,
    // not the one the test loaded.
    reply.planVersion = plan.version() + 1;
    reply.cellFindings = std::move(findings);
    // The validation is that of the plan as served, unchanged. A test that wants the write to
    // cause a finding elsewhere adds it to the returned JSON.
    reply.validation = plan.validation();
    return reply.toJson();
}

// An entry as the server would return it after a save. The id comes from the day alone, 90005 for
// 5 March, so two entries for the same day share it whoever the user is.
AssignmentDto assignment(qint64 userId, const QDate &date, qint64 shiftTypeId, const QString &code)
{
    AssignmentDto a;
    a.id = 90000 + date.day();
    a.userId = userId;
    a.date = date;
    a.shiftTypeId = shiftTypeId;
    a.code = code;
    a.custom = false;
    return a;
}

// A warning by default. The save test raises the severity to a violation for the finding it places
// on the next day, which is what makes the snack bar word it differently.
Finding cellFinding(qint64 userId, const QDate &date)
{
    Finding finding;
    finding.ruleId = u"R02"_s;
    finding.severity = Severity::Warning;
    finding.userId = userId;
    finding.date = date;
    finding.title = u"Ruhezeit unterschritten"_s;
    finding.message = u"Zwischen zwei Diensten liegen weniger als 11 Stunden."_s;
    return finding;
}

// Counts the paints of every roster grid but the one left, per snapshot
// painted, in the order the snapshots were first painted.
class GridPaints final : public QObject {
public:
    // The filter sits on the application because the grid to be measured does not exist yet when
    // counting starts. Create it once the old grid has settled, or that grid's last paints are
    // counted too. The guarded pointer turns null when the old grid is deleted, so a new grid
    // cannot be mistaken for it.
    explicit GridPaints(QPointer<RosterGridView> left) : m_left(std::move(left)) { qApp->installEventFilter(this); }
    ~GridPaints() override { qApp->removeEventFilter(this); }

    int left = 0;
    // A new entry starts whenever the snapshot differs from that of the previous paint. Painting
    // A, A, B gives (A, 2), (B, 1); a return to A would add a third entry instead of raising the
    // first.
    QList<std::pair<RosterSnapshotPtr, int>> snapshots;
    QStringList painted;  // each paint's region, for the message of a failure

protected:
    // Only watches: the result is false on every path, so each event still reaches its receiver
    // and the grids paint as usual.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint)
            return false;
        // A scroll area paints its content through its viewport, so the paint event arrives at the
        // grid's child and not at the grid. Comparing with viewport() leaves out the grid's other
        // children.
        auto *grid = watched->parent() ? qobject_cast<RosterGridView *>(watched->parent()) : nullptr;
        if (!grid || watched != grid->viewport())
            return false;
        if (grid == m_left) {
            ++left;
            return false;
        }
        // The count below relies on this line: after it the list is not empty and its last entry
        // belongs to the snapshot being painted.
        if (snapshots.isEmpty() || snapshots.last().first != grid->snapshot())
            snapshots.append({grid->snapshot(), 0});
        ++snapshots.last().second;
        // The cast is sound because all event types but Paint have returned above. The bounding
        // rectangle next to the viewport's size shows in a failure message whether a surplus paint
        // was a full or a partial one.
        const QRect r = static_cast<QPaintEvent *>(event)->region().boundingRect();
        painted << u"snapshot %1: %2,%3 %4x%5 of %6x%7"_s.arg(snapshots.size())
                       .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())
                       .arg(grid->viewport()->width()).arg(grid->viewport()->height());
        return false;
    }

private:
    QPointer<RosterGridView> m_left;
};

} // namespace

// Runs the plan screen inside a whole application against a loopback server. A test opens the plan
// through openPlan or startPlan, registers the replies to the writes it expects, drives the grid
// with clicks and keys, and then checks three sides: the view's state, the visible texts, and the
// number and content of the requests. Requests and replies are asynchronous, so a test waits for a
// condition first, and calls settle() before it claims that nothing more happened.
class PlanScreenTest : public QObject {
    Q_OBJECT

private:
    // Owns the server, the window and the provider scope of one test run. The view and grid
    // pointers below point into its window, so they end with it at the latest.
    std::unique_ptr<AppFixture> m_app;
    // The March plan as the server sends it, after any tweak. It does not follow the edits on
    // screen, which makes it the reference for what a refused or failed write must leave
    // unchanged.
    MonthPlanPtr m_plan;
    // This pointer and the grid's are borrowed from the window and filled by waitForGrid. A month
    // switch brings another view and grid, so call waitForGrid again after one before using
    // either.
    PlanView *m_view = nullptr;
    RosterGridView *m_grid = nullptr;
    // Changes the fixture plan before it is served.
    std::function<void(MonthPlanDto::Fields &)> m_tweak;

    [[nodiscard]] HttpTestServer &server() { return m_app->server(); }

    // Signed in as user, "/plan" on March 2025 of the fixture, the grid shown.
    [[nodiscard]] bool openPlan(const FixtureUser &user, const RosterFixtureOptions &options = {.people = 8, .groups = 2},
                                QSize size = QSize(1280, 820), QList<MonthPlanPtr> more = {})
    {
        // The wait is skipped when the start fails, so a broken start is reported at once instead
        // of after the ten seconds of the grid's timeout.
        return startPlan(user, options, size, std::move(more)) && waitForGrid();
    }

    // Everything up to the shown month, without waiting for a grid. A test whose plan has no
    // people uses it directly, since no grid is going to appear there. Replies are registered
    // before the app starts, because its first requests go out during the start.
    [[nodiscard]] bool startPlan(const FixtureUser &user, const RosterFixtureOptions &options, QSize size = QSize(1280, 820),
                                 QList<MonthPlanPtr> more = {})
    {
        m_plan = rosterFixturePlan(options);
        if (m_tweak) {
            // The plan is shared and const, so the tweak works on a copy of its fields and a new
            // plan is built from them. It replaces m_plan, so the tests compare with what was
            // really served.
            MonthPlanDto::Fields fields = m_plan->fields();
            m_tweak(fields);
            m_plan = std::make_shared<const MonthPlanDto>(std::move(fields));
        }
        m_app->signIn(user);
        // The shown plan and the extra ones go through the same loop and into the same list, so
        // each extra month is both listed and loadable. The month in the path has no leading zero:
        // March is ".../2025/3".
        QList<MonthPlanPtr> plans{m_plan};
        plans.append(more);
        for (const MonthPlanPtr &plan : plans) {
            server().on("GET", u"/api/stations/7/plans/%1/%2"_s.arg(plan->year()).arg(plan->month()),
                        Reply::json(plan->toJson()));
        }
        server().on("GET", u"/api/stations/7/plans"_s, Reply::json(summariesJson(plans)));
        if (!m_app->start(u"/plan"_s, size))
            return false;
        // Without this the app opens the month of its clock. Setting the cursor makes the tests
        // independent of the current date; those that count loads or builds pin the clock as well,
        // so that no other month is opened first.
        m_app->scope().controller(planMonthProvider).set(YearMonth(2025, 3));
        return true;
    }

    // Looks the screen, view and grid up afresh on every poll and stores what it finds, for up to
    // ten seconds. It does not check which month is shown: right after a switch it may still find
    // the old view, so callers that switch months also compare the view's key.
    [[nodiscard]] bool waitForGrid()
    {
        m_grid = nullptr;
        m_view = nullptr;
        const bool shown = waitUntil([this] {
            auto *screen = findWidget<PlanScreen>(m_app->window(), u"plan-screen"_s);
            m_view = screen ? screen->view() : nullptr;
            m_grid = m_view ? m_view->gridCard()->grid() : nullptr;
            // A grid may exist before it can be used. The snapshot is part of the condition
            // because tests read days and plan from it without a null check of their own.
            return m_grid && m_grid->isVisible() && m_grid->snapshot();
        }, 10000);
        return shown;
    }

    // A member with the stations that FixtureUser has by default. Only the id varies; the name
    // stays the same, so do not tell users apart by it.
    static FixtureUser member(qint64 id = kMe)
    {
        FixtureUser user;
        user.id = id;
        user.displayName = u"Anna Gruber"_s;
        return user;
    }

    // The same person as member(), but administrator of station 7, the station in all plan routes
    // here. The assignment replaces the default station list, so the user has this one role and no
    // second one.
    static FixtureUser lead()
    {
        FixtureUser user = member();
        user.stations = {{7, u"Interne 3 – Kardiologie"_s, StationRole::StationAdmin}};
        return user;
    }

    // Sends the keys to the focused grid and reports true in every case. The result says nothing
    // about whether the code was accepted, so callers wait for the snack bar, the selection or a
    // request afterwards.
    [[nodiscard]] bool typeAndEnter(const QString &text)
    {
        QTest::keyClicks(m_grid, text);
        QTest::keyClick(m_grid, Qt::Key_Return);
        return true;
    }

    [[nodiscard]] std::optional<CellRef> selected() const { return m_view->state().selected(); }

    // The empty string stands for "no snack bar now". Callers poll it until the wanted text
    // appears, because the bar comes after the reply.
    [[nodiscard]] QString snackText() const
    {
        SnackBar *bar = SnackBar::current(m_app->window());
        return bar ? bar->text() : QString();
    }

private Q_SLOTS:
    // Fonts and theme belong to the application and not to one window, so they are set once for
    // the whole run, before init() makes the first fixture.
    void initTestCase()
    {
        (void)loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        installAppTheme(buildAppTheme());
    }

    // Qt Test calls init() and cleanup() around each data row as well, so every row starts with a
    // new server, with request counts at zero and no replies registered.
    void init() { m_app = std::make_unique<AppFixture>(); }
    void cleanup()
    {
        // Cleanup also runs after a check has failed and left the test early. The observer goes
        // first: it may refer to a list local to the test, which is gone by now, and closing the
        // window could still raise accessibility events. The tweak is emptied so that it does not
        // change the next test's plan.
        setAccessibleEventObserver({});
        m_view = nullptr;
        m_grid = nullptr;
        m_tweak = {};
        m_app.reset();
    }

    void typedCodeIsSavedAndMovesOn_data()
    {
        // The first flag decides whether the selection moves; the second changes only the title.
        // In the third row the finding lies on 6 March, so the saved cell itself is in order and
        // the selection still goes on to the next day.
        QTest::addColumn<bool>("withFindings");
        QTest::addColumn<bool>("elsewhere"); // the save makes a violation on the next day
        QTest::addColumn<QString>("title");
        QTest::newRow("no findings: one day on") << false << false << u"Gespeichert – keine Auffälligkeiten"_s;
        QTest::newRow("findings: the selection stays") << true << false << u"Gespeichert – 1 Warnung"_s;
        // Written for a bug: a save that broke the rest time of the next day said "keine Auffälligkeiten".
        QTest::newRow("a new finding on the next day") << false << true << u"Gespeichert – 1 neuer Verstoß am 06.03."_s;
        QTest::newRow("findings here and on the next day")
            << true << true << u"Gespeichert – 1 Warnung · 1 neuer Verstoß am 06.03."_s;
    }

    void typedCodeIsSavedAndMovesOn()
    {
        QFETCH(bool, withFindings);
        QFETCH(bool, elsewhere);
        QFETCH(QString, title);
        QVERIFY(openPlan(member()));
        QList<Finding> findings;
        if (withFindings)
            findings = {cellFinding(kMe, kDay)};
        // Starts with the plan's own validation. Whatever is pushed into it below is therefore the
        // only difference from what the client already holds, and that is what the title calls
        // new.
        Json reply = cellReply(*m_plan, assignment(kMe, kDay, kNightShift, u"ND"_s), findings);
        if (elsewhere) {
            Finding next = cellFinding(kMe, kDay.addDays(1));
            next.severity = Severity::Violation;
            // The finding goes into the validation of the whole plan and not into the cell's
            // findings, because it belongs to the day after the saved one. Had it been added to
            // the cell's findings, the selection would have to stay.
            reply["validation"]["findings"].push_back(next.toJson());
        }
        server().on("PUT", u"/api/plans/901/assignments"_s, Reply::json(reply));

        QVERIFY(clickKey(m_grid, cellKey(kMe, kDay)));
        QCOMPARE(selected(), CellRef(kMe, kDay));
        // Typed in lower case on purpose: both the state and the chip must show "ND", and the save
        // must resolve it to the shift type's id.
        QTest::keyClicks(m_grid, u"nd"_s);
        QCOMPARE(m_view->state().typed(), u"ND"_s);
        QCOMPARE(m_view->gridCard()->typedCodeChip()->code(), u"ND"_s);
        QTest::keyClick(m_grid, Qt::Key_Return);

        // The key press only starts the save, so the request is awaited before its body is read.
        // last() would have nothing to return earlier.
        QVERIFY(waitUntil([&] { return server().count("PUT", u"/api/plans/901/assignments"_s) == 1; }));
        const Json body = Json::parse(server().last("PUT", u"/api/plans/901/assignments"_s)->body.toStdString());
        QCOMPARE(body["userId"].get<qint64>(), kMe);
        QCOMPARE(QString::fromStdString(body["date"].get<std::string>()), u"2025-03-05"_s);
        QCOMPARE(body["shiftTypeId"].get<qint64>(), kNightShift);
        QVERIFY(m_view->state().typed().isEmpty());

        QVERIFY(waitUntil([&] { return snackText() == title; }));
        // Checked after the title has appeared, when the reply has been handled. Without findings
        // in the cell the selection is on 6 March, otherwise it is still on 5 March.
        QCOMPARE(selected(), CellRef(kMe, withFindings ? kDay : kDay.addDays(1)));
        // The second count makes sure that moving on did not send the code again for the next
        // cell.
        QCOMPARE(server().count("PUT", u"/api/plans/901/assignments"_s), 1);
    }

    // While the save runs the user types the next code: the move keeps it.
    void textTypedDuringTheSaveSurvivesTheMove()
    {
        QVERIFY(openPlan(member()));
        // The delay of 300 ms holds the first save open long enough to type the next code. With an
        // immediate reply the selection could move before the typing and the test would prove
        // nothing.
        server().on("PUT", u"/api/plans/901/assignments"_s,
                    Reply::json(cellReply(*m_plan, assignment(kMe, kDay, kEarlyShift, u"F"_s))).delayed(300));
        QVERIFY(clickKey(m_grid, cellKey(kMe, kDay)));
        QVERIFY(typeAndEnter(u"F"_s));
        QTest::keyClicks(m_grid, u"nd"_s);
        QCOMPARE(m_view->state().typed(), u"ND"_s);

        // The move to 6 March is the sign that the reply has been handled; only then does the
        // check that "ND" is still there mean anything.
        QVERIFY(waitUntil([&] { return selected() == CellRef(kMe, kDay.addDays(1)); }));
        QCOMPARE(m_view->state().typed(), u"ND"_s);
        QCOMPARE(m_view->gridCard()->typedCodeChip()->code(), u"ND"_s);
        // An arrow key still empties it.
        QTest::keyClick(m_grid, Qt::Key_Right);
        QVERIFY(m_view->state().typed().isEmpty());
        QCOMPARE(selected(), CellRef(kMe, kDay.addDays(2)));
    }

    void deleteClearsTheCell()
    {
        QVERIFY(openPlan(member()));
        // Takes the member's first entry instead of a fixed day, because the roster is generated
        // and a given day may be free. The check below keeps the end iterator from being
        // dereferenced.
        const auto own = std::find_if(m_plan->assignments().cbegin(), m_plan->assignments().cend(),
                                      [](const AssignmentDto &a) { return a.userId == kMe; });
        QVERIFY(own != m_plan->assignments().cend());
        const QDate date = own->date;
        server().on("DELETE", u"/api/plans/901/assignments"_s, Reply::json(cellReply(*m_plan, std::nullopt)));
        QVERIFY(clickKey(m_grid, cellKey(kMe, date)));
        QTest::keyClick(m_grid, Qt::Key_Delete);

        QVERIFY(waitUntil([&] { return server().count("DELETE", u"/api/plans/901/assignments"_s) == 1; }));
        const auto request = server().last("DELETE", u"/api/plans/901/assignments"_s);
        // A delete names its cell in the query, whereas a save names it in the JSON body.
        QCOMPARE(request->query.queryItemValue(u"userId"_s), QString::number(kMe));
        QCOMPARE(request->query.queryItemValue(u"date"_s), date.toString(Qt::ISODate));
        QVERIFY(waitUntil([&] { return snackText() == u"Dienst gelöscht – keine Auffälligkeiten"_s; }));
        // Unlike a save without findings, a delete leaves the selection on the cell.
        QCOMPARE(selected(), CellRef(kMe, date));
        // The view's plan is a different object from m_plan, which still contains the entry. The
        // cell must become empty in the former once the reply has been applied.
        QVERIFY(waitUntil([&] { return !m_view->state().plan()->assignmentFor(kMe, date); }));
    }

    void refusedCellsSendNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("another person's row") << u"F"_s << u"Du kannst nur deine eigene Zeile bearbeiten."_s;
        // The unknown code is told before the rights are asked.
        QTest::newRow("unknown code in another row") << u"XY"_s << u"Unbekanntes Kürzel „XY“."_s;
    }

    void refusedCellsSendNothing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QVERIFY(openPlan(member()));
        QVERIFY(clickKey(m_grid, cellKey(kColleague, kDay)));
        QVERIFY(typeAndEnter(typed));
        QVERIFY(waitUntil([&] { return snackText() == message; }));
        // Delete goes another way than a typed code, so it is tried on the same cell. Settling
        // afterwards gives a wrongly sent request the time to arrive before the counts are
        // compared with zero.
        QTest::keyClick(m_grid, Qt::Key_Delete);
        QVERIFY(m_app->settle());
        QCOMPARE(server().count("PUT", u"/api/plans/901/assignments"_s), 0);
        QCOMPARE(server().count("DELETE", u"/api/plans/901/assignments"_s), 0);
        QCOMPARE(selected(), CellRef(kColleague, kDay));
    }

    void failedSaveShowsTheErrorAndKeepsTheSelection()
    {
        QVERIFY(openPlan(member()));
        // The text in the snack bar has to be the server's own message from the 409 reply, not a
        // general one.
        server().on("PUT", u"/api/plans/901/assignments"_s,
                    Reply::json(409, Json{{"code", "CONFLICT"}, {"message", "Der Plan wurde inzwischen geändert."}}));
        QVERIFY(clickKey(m_grid, cellKey(kMe, kDay)));
        QVERIFY(typeAndEnter(u"F"_s));
        QVERIFY(waitUntil([&] { return snackText() == u"Der Plan wurde inzwischen geändert."_s; }));
        QCOMPARE(selected(), CellRef(kMe, kDay));
        // Compares the shift type on screen with the one served. A cell without an entry gives an
        // empty optional on both sides, so the check holds for a free day too, and it fails if the
        // refused code "F" stays in the plan.
        QCOMPARE(m_view->state().plan()->assignmentFor(kMe, kDay) ? m_view->state().plan()->assignmentFor(kMe, kDay)->shiftTypeId
                                                                    : std::nullopt,
                 m_plan->assignmentFor(kMe, kDay) ? m_plan->assignmentFor(kMe, kDay)->shiftTypeId : std::nullopt);
    }

    void focusRequestForAnotherMonthMovesThereAndSelects()
    {
        // April needs its own plan id next to the March plan's 901, and it is handed to openPlan
        // so that it is listed and served before the focus request asks for it.
        const MonthPlanPtr april =
            rosterFixturePlan({.people = 8, .groups = 2, .seed = 7, .firstDay = QDate(2025, 4, 1), .planId = 902});
        QVERIFY(openPlan(lead(), {.people = 8, .groups = 2}, QSize(1280, 820), {april}));
        // Kept for comparison and not dereferenced after the switch, since the old view may be
        // deleted by then.
        PlanView *march = m_view;
        const QDate target(2025, 4, 9);
        m_app->scope().controller(planFocusProvider).show(target, kColleague);

        // Each round fetches the view again before reading it. All conditions are needed together:
        // a ready grid alone could still be March's, and the new view may appear before its
        // selection is set.
        QVERIFY(waitUntil([&] {
            return waitForGrid() && m_view != march && m_view->key().month == YearMonth(2025, 4)
                && selected() == CellRef(kColleague, target);
        }));
        QCOMPARE(m_view->state().focusedDay(), target);
        // The request must be used up. If it stayed in the provider, it could move the selection
        // again later.
        QVERIFY(waitUntil([&] { return !m_app->scope().read(planFocusProvider); }));
        // Selecting the cell is not enough; the grid must also have scrolled so that part of it is
        // in sight.
        QVERIFY(m_grid->visibleCellRect(m_grid->cellOf(CellRef(kColleague, target))).width() > 0);
        // A wide window shows the cell in the panel.
        QCOMPARE(m_view->detailPanel()->target(), std::optional<DetailTarget>(CellTarget{CellRef(kColleague, target)}));
    }

    void panelMovesBesideTheGridAt936()
    {
        QVERIFY(openPlan(lead(), {.people = 8, .groups = 2}, QSize(1400, 820)));
        QWidget *window = m_app->window();
        // The width taken by everything around the body, assumed to stay the same while resizing.
        // With a window of 1400 and a body of 1200 it is 200, so a body of 936 needs a window of
        // 1136.
        const int extra = window->width() - m_view->body()->width();
        // The last width with the panel below the grid and the first with it beside. Testing both
        // sides pins the limit to the pixel.
        for (const int bodyWidth : {935, 936}) {
            window->resize(bodyWidth + extra, 820);
            QVERIFY(waitUntil([&] { return m_view->body()->width() == bodyWidth; }));
            PlanDetailPanel *panel = m_view->detailPanel();
            QVERIFY(panel && panel->isVisible());
            const QRect card = m_view->gridCard()->QWidget::geometry();
            if (bodyWidth == 936) {
                QVERIFY(m_view->isPanelBeside());
                QCOMPARE(panel->width(), PlanView::kPanelWidth);
                QVERIFY(panel->geometry().left() > card.right());
            } else {
                QVERIFY(!m_view->isPanelBeside());
                QVERIFY(panel->geometry().top() > card.bottom());
                // Below the grid the panel may take 42 percent of the body's height, but at least
                // 160 is allowed. A body of 505 permits 212 + 1 = 213, the extra pixel being for
                // rounding; a body of 300 permits 160.
                QVERIFY(panel->height() <= std::max(160, int(0.42 * m_view->body()->height()) + 1));
            }
        }
    }

    void tapsOpenEditorOrCard_data()
    {
        // An empty name in the last column means that neither sheet may open. The width picks the
        // layout: at 1280 the first tap just selects, while at 400 one tap opens a sheet at once.
        QTest::addColumn<int>("width");
        QTest::addColumn<qint64>("cellUser");
        QTest::addColumn<int>("taps");
        QTest::addColumn<QString>("opened");
        QTest::newRow("wide: the first tap only selects") << 1280 << kMe << 1 << QString();
        QTest::newRow("wide: the second tap edits") << 1280 << kMe << 2 << u"cell-editor"_s;
        QTest::newRow("wide: another row never edits") << 1280 << kColleague << 2 << QString();
        QTest::newRow("narrow: the first tap edits") << 400 << kMe << 1 << u"cell-editor"_s;
        QTest::newRow("narrow: another row shows the card") << 400 << kColleague << 1 << u"cell-card"_s;
    }

    void tapsOpenEditorOrCard()
    {
        QFETCH(int, width);
        QFETCH(qint64, cellUser);
        QFETCH(int, taps);
        QFETCH(QString, opened);
        QVERIFY(openPlan(member(), {.people = 8, .groups = 2}, QSize(width, 700)));
        for (int i = 0; i < taps; ++i)
            QVERIFY(clickKey(m_grid, cellKey(cellUser, kDay)));
        QCOMPARE(selected(), CellRef(cellUser, kDay));
        if (!opened.isEmpty())
            QVERIFY(waitForWidget(m_app->window(), opened));
        // A sheet that should not open might come late, so the app settles before both names are
        // checked. With an empty expected name, both sheets have to be absent or hidden.
        QVERIFY(m_app->settle());
        for (const QString &name : {u"cell-editor"_s, u"cell-card"_s}) {
            QWidget *sheet = findWidget(m_app->window(), name);
            QCOMPARE(bool(sheet && sheet->isVisible()), name == opened);
        }
        QCOMPARE(server().count("PUT", u"/api/plans/901/assignments"_s), 0);
    }

    void escapeDropsTypedTextThenTheSelection()
    {
        QVERIFY(openPlan(member()));
        QTest::keyClick(m_grid, Qt::Key_Down);  // without a selection: the first person on the first day
        QCOMPARE(selected(), CellRef(kMe, kRosterFixtureFirstDay));
        // A time range is typed text like a code: it shows in the chip and waits for Enter. The
        // first Escape removes just this text, and only the second one drops the selection and the
        // panel's target.
        QTest::keyClicks(m_grid, u"7-13"_s);
        QCOMPARE(m_view->gridCard()->typedCodeChip()->code(), u"7-13"_s);
        QTest::keyClick(m_grid, Qt::Key_Escape);
        QVERIFY(m_view->state().typed().isEmpty());
        QCOMPARE(selected(), CellRef(kMe, kRosterFixtureFirstDay));
        QTest::keyClick(m_grid, Qt::Key_Escape);
        QCOMPARE(selected(), std::nullopt);
        QCOMPARE(m_view->state().target(), std::nullopt);
    }

    void historyButtonOpensThePlanHistory()
    {
        QVERIFY(openPlan(lead()));
        // The history page loads as soon as it opens, so its reply is registered before the click;
        // an empty list is enough for a check of the location.
        server().on("GET", u"/api/plans/901/history"_s, Reply::json(Json::array()));
        QVERIFY(waitForWidget(m_app->window(), u"open-history"_s));
        QVERIFY(clickNamed(m_app->window(), u"open-history"_s));
        // The location names station, year and month, not the plan id 901 that the request uses.
        QTRY_COMPARE(m_app->location(), u"/plan/7/2025/3/history"_s);
    }

    void editRights_data()
    {
        // The status travels as an int and is turned back into PlanStatus by the test. The day is
        // either an ISO date or one of the words "empty", "wish" and "duty", for which the test
        // looks up a fitting day in that row.
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<bool>("leadOfStation");
        QTest::addColumn<int>("status");
        QTest::addColumn<qint64>("cellUser");
        QTest::addColumn<QString>("cellDay");
        QTest::addColumn<bool>("expected");
        // In the fixture of 8 people in two groups (even and odd rows) the
        // turns of rows 0 and 1 are done, row 2 is skipped and row 3 writes
        // now: row 7 comes after it in its group.
        const qint64 later = kRosterFixtureFirstUser + 7;
        const int writing = int(PlanStatus::Writing);
        const int review = int(PlanStatus::InReview);
        QTest::newRow("after the own turn: own row") << kMe << false << writing << kMe << u"2025-03-05"_s << true;
        QTest::newRow("another person's row") << kMe << false << writing << kColleague << u"2025-03-05"_s << false;
        QTest::newRow("before the own turn: empty cell") << later << false << writing << later << u"empty"_s << true;
        QTest::newRow("before the own turn: a wish") << later << false << writing << later << u"wish"_s << true;
        QTest::newRow("before the own turn: a duty") << later << false << writing << later << u"duty"_s << false;
        QTest::newRow("member after writing") << kMe << false << review << kMe << u"2025-03-05"_s << false;
        QTest::newRow("lead after writing: any row") << kMe << true << review << kColleague << u"2025-03-05"_s << true;
        // Days outside March are not editable in this plan, even for a lead who may change every
        // row of the month.
        QTest::newRow("lead: a neighbour day") << kMe << true << review << kColleague << u"2025-04-01"_s << false;
        QTest::newRow("lead: the day before the month") << kMe << true << writing << kMe << u"2025-02-28"_s << false;
    }

    void editRights()
    {
        QFETCH(qint64, userId);
        QFETCH(bool, leadOfStation);
        QFETCH(int, status);
        QFETCH(qint64, cellUser);
        QFETCH(QString, cellDay);
        QFETCH(bool, expected);
        FixtureUser user = leadOfStation ? lead() : member();
        // Set after the user is built, so that a member or a lead can be placed in any row of the
        // roster.
        user.id = userId;
        // A wish for a free day ("W") in the row's first filled cell.
        m_tweak = [cellUser](MonthPlanDto::Fields &fields) {
            // Copies the last shift type, so the fixture needs at least one. Everything but id,
            // code and name is taken over from it. The type must be added to the plan too, or the
            // changed entry would point to an unknown id.
            ShiftTypeDto wish = fields.shiftTypes.constLast();
            wish.id = 6;
            wish.code = u"W"_s;
            wish.name = u"Wunschfrei"_s;
            fields.shiftTypes.append(wish);
            // Stops after the first entry of that row. The others keep their shift, so the row has
            // both a wish and, if it has further entries, a duty to look for.
            for (AssignmentDto &entry : fields.assignments) {
                if (entry.userId == cellUser) {
                    entry.shiftTypeId = 6;
                    entry.code = u"W"_s;
                    break;
                }
            }
        };
        QVERIFY(openPlan(user, {.people = 8, .groups = 2, .status = PlanStatus(status)}));

        QDate date = QDate::fromString(cellDay, Qt::ISODate);
        // The three words are not ISO dates, so they end up here; rows with a real date skip the
        // search.
        if (!date.isValid()) {
            // A day of that row whose entry is of the wanted kind.
            for (const CalendarDayDto &day : m_plan->days()) {
                const AssignmentDto *entry = m_plan->assignmentFor(cellUser, day.date);
                const ShiftTypeDto *type = entry ? m_plan->shiftTypeById(entry->shiftTypeId) : nullptr;
                // An entry without a known shift type counts neither as a wish nor as a duty, so
                // the rights are tested on clear cases. The first fitting day of the month wins.
                const bool fits = cellDay == u"empty"_s ? !entry
                    : cellDay == u"wish"_s              ? entry && isWishFreeType(type)
                                                        : entry && type && !isWishFreeType(type);
                if (fits) {
                    date = day.date;
                    break;
                }
            }
        }
        // A generated roster may lack the wanted kind of day. The row is then skipped, as a
        // failure would say something about the fixture and not about the rights.
        if (!date.isValid())
            QSKIP("the fixture has no such cell in that row");
        QCOMPARE(m_view->state().canEdit(CellRef(cellUser, date)), expected);
    }

    void withoutStationShowsTheEmptyState()
    {
        FixtureUser user = member();
        user.stations = {};
        m_app->signIn(user);
        QVERIFY(m_app->start(u"/plan"_s));
        if (!waitForText(m_app->window(), u"Noch keine Station"_s, 10000)) {
            (void)grabToPng(m_app->window(), u"/tmp/nostation.png"_s);
            // The location in the message tells which page was open instead of the empty state.
            QFAIL(qPrintable(m_app->location()));
        }
    }

    void failedLoadShowsTheErrorViewAndRetries()
    {
        m_app->signIn(member());
        // Set up by hand instead of through startPlan, which would register a working plan. The
        // list is empty, yet the shown month is requested all the same; only neighbours depend on
        // the list.
        server().on("GET", u"/api/stations/7/plans/2025/3"_s, Reply::json(500, Json{{"message", "kaputt"}}));
        server().on("GET", u"/api/stations/7/plans"_s, Reply::json(Json::array()));
        QVERIFY(m_app->start(u"/plan"_s));
        m_app->scope().controller(planMonthProvider).set(YearMonth(2025, 3));
        QVERIFY(waitForText(m_app->window(), u"Dienstplan konnte nicht geladen werden"_s, 10000));

        m_plan = rosterFixturePlan({.people = 8, .groups = 2});
        // A second registration for the same route takes the place of the first, so the retry gets
        // the plan where the first load got the error.
        server().on("GET", u"/api/stations/7/plans/2025/3"_s, Reply::json(m_plan->toJson()));
        QVERIFY(clickText(m_app->window(), u"Erneut versuchen"_s));
        QVERIFY(waitForGrid());
    }

    void planWithoutPeopleShowsItsEmptyCard()
    {
        // startPlan and not openPlan, because the empty card stands where the grid would be and
        // waiting for a grid would run into the timeout.
        QVERIFY(startPlan(member(), {.people = 0, .groups = 0}));
        QVERIFY(waitForText(m_app->window(), u"Noch niemand im Plan"_s, 10000));
    }

    // The feed's newest change by others arrives after the plan's first load:
    // it is the first look at the feed, no reason to load the plan again. The
    // neighbour months load once, after the shown month; a switch fetches
    // only what is not held.
    void eachPlanIsRequestedOnce()
    {
        // The actor's id 9 makes this a change by somebody else, the kind that could cause a
        // reload of the plan.
        const Json byOther{{"id", "1"}, {"at", "2025-03-09T08:00:00.000Z"}, {"type", "SHIFT_CHANGED"},
                           {"title", "Dienst"},
                           {"actor", Json{{"id", 9}, {"displayName", "Maria Lead"}, {"role", "STATION_ADMIN"}}}};
        // The delay of 200 ms puts the feed behind the plan's first load, which is the order this
        // test is about.
        server().on("GET", u"/api/me/activity"_s, Reply::json(Json{{"items", Json::array({byOther})}}).delayed(200));
        QList<MonthPlanPtr> more;
        // April's neighbour May is listed, while July and September are not, so August is a month
        // with no neighbour to load. The ids follow from the month, 902 for February up to 908 for
        // August, and stay clear of March's 901.
        for (const QDate &first : {QDate(2025, 2, 1), QDate(2025, 4, 1), QDate(2025, 5, 1), QDate(2025, 8, 1)})
            more << rosterFixturePlan({.people = 8, .groups = 2, .firstDay = first, .planId = 900 + first.month()});
        m_app->setNow(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        QVERIFY(openPlan(member(), {.people = 8, .groups = 2}, QSize(1280, 820), more));
        const auto count = [this](int month) { return server().count("GET", u"/api/stations/7/plans/2025/%1"_s.arg(month)); };
        QVERIFY(waitUntil([&] {
            return count(2) == 1 && count(4) == 1 && server().count("GET", u"/api/me/activity"_s) >= 1;
        }, 10000));
        // The wait above ends as soon as the counts are reached. A surplus request would come
        // after that, so the exact counts are read only when the app is at rest.
        QVERIFY(m_app->settle());
        QCOMPARE(count(3), 1);
        QCOMPARE(count(2), 1);
        QCOMPARE(count(4), 1);
        QCOMPARE(server().count("GET", u"/api/stations/7/plans"_s), 1);
        // The neighbour days show their month's plan.
        QVERIFY(m_grid->snapshot()->days().first().plan);

        // To April, held as a neighbour: only May, its new neighbour, loads.
        QVERIFY(clickNamed(m_app->window(), u"month-next"_s));
        QVERIFY(waitUntil([this] { return waitForGrid() && m_view->key().month == YearMonth(2025, 4); }, 10000));
        QVERIFY(waitUntil([&] { return count(5) == 1; }, 10000));
        QVERIFY(m_app->settle());
        QCOMPARE(count(4), 1);
        QCOMPARE(count(3), 1);
        QCOMPARE(server().count("GET", u"/api/stations/7/plans"_s), 1);

        // To a month nobody holds: one request, and none for its unlisted neighbours.
        m_app->scope().controller(planMonthProvider).set(YearMonth(2025, 8));
        QVERIFY(waitUntil([this] { return waitForGrid() && m_view->key().month == YearMonth(2025, 8); }, 10000));
        QVERIFY(m_app->settle());
        QCOMPARE(count(8), 1);
        // Counts are not negative, so a sum of zero means that neither July nor September was
        // asked for.
        QCOMPARE(count(7) + count(9), 0);
        QCOMPARE(server().count("GET", u"/api/stations/7/plans"_s), 1);
    }

    void arrowKeysMoveTheAccessibleFocus_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("right") << int(Qt::Key_Right);
        QTest::newRow("left") << int(Qt::Key_Left);
        QTest::newRow("down") << int(Qt::Key_Down);
        QTest::newRow("up") << int(Qt::Key_Up);
    }

    // Written for a bug: Orca said nothing on the arrow keys in the grid. A
    // screen reader follows the focus to the cell the key moved to: the cell
    // is focused (and focusable), the grid's focus child, and its Focus event
    // names it; through the headers it finds the person and the day.
    void arrowKeysMoveTheAccessibleFocus()
    {
        QFETCH(int, key);
        QVERIFY(openPlan(member()));
        // Second row and not the first day of the month, so that each of the four arrow keys has a
        // cell to move to.
        const CellRef start(kColleague, kDay);
        QVERIFY(clickKey(m_grid, cellKey(start.userId, start.date)));
        QVERIFY(m_app->settle());
        QStringList focusedNames;
        // Installed after the click has settled; otherwise the Focus event of the click would be
        // in the list, which must hold exactly one name in the end.
        setAccessibleEventObserver([&focusedNames](QAccessibleEvent *event) {
            QAccessibleInterface *iface = event->type() == QAccessible::Focus ? event->accessibleInterface() : nullptr;
            if (iface && iface->state().focused)
                focusedNames << iface->text(QAccessible::Name);
        });

        QTest::keyClick(m_grid, Qt::Key(key));
        const std::optional<CellRef> now = selected();
        QVERIFY(now && *now != start);
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(m_grid);
        QAccessibleInterface *cell = table->focusChild();
        QVERIFY(cell);
        QAccessibleTableCellInterface *asCell = cell->tableCellInterface();
        QVERIFY(asCell);
        // The position that the accessible table reports must be the grid's own row and column for
        // the selected cell. Headers count in both, so no offset is applied.
        QCOMPARE(GridCell({asCell->rowIndex(), asCell->columnIndex()}), m_grid->cellForKey(cellKey(now->userId, now->date)));
        QVERIFY(cell->state().focused);
        QVERIFY(cell->state().focusable);
        QCOMPARE(focusedNames, QStringList{cell->text(QAccessible::Name)});

        // What Qt's bridge on Linux answers for "the header of row r" and "of
        // column c": the headers of the cell in column 0 and of the one in row 0.
        QAccessibleTableInterface *asTable = table->tableInterface();
        const QList<QAccessibleInterface *> rowHeaders =
            asTable->cellAt(asCell->rowIndex(), 0)->tableCellInterface()->rowHeaderCells();
        const QList<QAccessibleInterface *> columnHeaders =
            asTable->cellAt(0, asCell->columnIndex())->tableCellInterface()->columnHeaderCells();
        QVERIFY(!rowHeaders.isEmpty() && !columnHeaders.isEmpty());
        // The grid gives the header cells by their own keys, independently of the accessibility
        // interfaces, so the comparisons below do not test the table against itself.
        const GridCell person = m_grid->cellForKey(u"row-%1"_s.arg(now->userId));
        const GridCell date = m_grid->cellForKey(u"day-header-%1"_s.arg(now->date.toString(Qt::ISODate)));
        QCOMPARE(rowHeaders.constFirst(), asTable->cellAt(person.row, person.column));
        QCOMPARE(columnHeaders.constFirst(), asTable->cellAt(date.row, date.column));
        QCOMPARE(asCell->rowHeaderCells().constFirst(), rowHeaders.constFirst());
        QCOMPARE(asCell->columnHeaderCells().constFirst(), columnHeaders.constFirst());
    }

    void signInBuildsThePlanOnce_data()
    {
        QTest::addColumn<bool>("restored");
        QTest::newRow("session restored at start") << true;
        QTest::newRow("password sign-in") << false;
    }

    // The session is confirmed before the page of the signed-in state is
    // made: the shown month's controller builds once, not once more when its
    // client opens.
    void signInBuildsThePlanOnce()
    {
        QFETCH(bool, restored);
        const PlanKey march(7, YearMonth(2025, 3));
        // The counter is shared because the observer lives in the app's scope, which is torn down
        // in cleanup(), after this function's locals are gone.
        auto builds = std::make_shared<int>(0);
        // Registered before the start, so the observer is in place when the first provider is
        // built and no early build is missed.
        m_app->setScopeSetup([builds, march](ProviderScope &scope) {
            // The observer is told of every provider that is built. Comparing addresses picks the
            // controller for station 7 and March 2025; the comparison adds 1 for it and 0 for the
            // rest.
            setProviderBuildObserver(scope, [builds, &member = planControllerProvider(march)](const ProviderBase &built) {
                *builds += &built == &member;
            });
        });
        // This test does not set the month cursor, so the clock decides that March 2025 is opened.
        // A month set afterwards would bring builds of its own into play.
        m_app->setNow(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        m_plan = rosterFixturePlan({.people = 8, .groups = 2});
        server().on("GET", u"/api/stations/7/plans/2025/3"_s, Reply::json(m_plan->toJson()));
        server().on("GET", u"/api/stations/7/plans"_s, Reply::json(summariesJson({m_plan})));
        m_app->signIn(member());
        // Declared outside the branch so that the login task lives on through the waits below. It
        // stays empty when the session is restored.
        QCoro::Task<void> login;
        if (restored) {
            QVERIFY(m_app->start());
        } else {
            // Removes the account that signIn() stored, so the app starts without a session and
            // has to show the login page. The server still knows the user for the requests after
            // the login.
            m_app->storeAccounts({});
            const UserDto user = member().me().user;
            server().on("POST", u"/api/auth/login"_s,
                        Reply::json(Json{{"accessToken", "access-2"}, {"expiresAt", "2099-01-01T00:00:00Z"},
                                         {"refreshToken", "refresh-2"}, {"user", user.toJson()}}));
            QVERIFY(m_app->start());
            QVERIFY(m_app->waitUntilStarted());
            QCOMPARE(m_app->location(), u"/login"_s);
            // No plan controller may exist before the login; a build here would already make up
            // the one that is allowed at the end.
            QCOMPARE(*builds, 0);
            login = m_app->scope().controller(authControllerProvider).login(u"anna@example.at"_s, u"geheim"_s);
        }
        QVERIFY(waitForGrid());
        QVERIFY(m_app->settle());
        QCOMPARE(m_app->location(), u"/plan"_s);
        QCOMPARE(m_grid->snapshot()->plan()->id(), m_plan->id());
        QCOMPARE(*builds, 1);
        QCOMPARE(server().count("GET", u"/api/stations/7/plans/2025/3"_s), 1);
    }

    // A switch to a month nobody holds shows the roster skeleton until the
    // reply; then the new grid paints once, with the edge days loading, and
    // once more when its neighbour months are known. The grid it left, and
    // its view, are gone without painting again.
    void monthSwitchPaintsTheNewGridOncePerSnapshot()
    {
        const MonthPlanPtr may = rosterFixturePlan({.people = 8, .groups = 2, .firstDay = QDate(2025, 5, 1), .planId = 905});
        QVERIFY(openPlan(member(), {.people = 8, .groups = 2}, QSize(1280, 820), {may}));
        // Replaces the immediate reply that openPlan registered for May. May is no neighbour of
        // March and is therefore not loaded yet, and the 150 ms leave time to see the loading
        // state.
        server().on("GET", u"/api/stations/7/plans/2025/5"_s, Reply::json(may->toJson()).delayed(150));
        QVERIFY(m_app->settle());
        // A guarded pointer, since the switch may delete this grid; a later check accepts both its
        // end and an unchanged snapshot.
        const QPointer<RosterGridView> left(m_grid);
        const RosterSnapshotPtr leftSnapshot = m_grid->snapshot();
        GridPaints paints(left);

        m_app->scope().controller(planMonthProvider).set(YearMonth(2025, 5));
        auto *body = findWidget<AsyncValueViewBase>(m_app->window(), u"plan-body"_s);
        QVERIFY(body);
        // Read directly after the switch without running the event loop, so the body has to change
        // to loading at once and not show March for May.
        QCOMPARE(body->shown(), AsyncValueViewBase::Shown::Loading);
        QVERIFY(waitUntil([this] { return waitForGrid() && m_view->key().month == YearMonth(2025, 5); }, 10000));
        // Neither neighbour of May is listed: once asked for, the edge days show "no plan".
        QVERIFY(waitUntil([this] { return m_grid->snapshot()->days().first().missingPlan; }, 10000));
        QVERIFY(m_app->settle());

        QCOMPARE(paints.left, 0);
        QVERIFY(!left || left->snapshot() == leftSnapshot);
        // One snapshot while the edge days are still loading and one when they are known to have
        // no plan. A third would mean that the grid was given new data without need.
        QCOMPARE(paints.snapshots.size(), 2);
        const RosterSnapshotPtr first = paints.snapshots.first().first;
        QCOMPARE(first->plan()->id(), may->id());
        QVERIFY(!first->days().first().missingPlan);
        // Kept in a named variable because QVERIFY2 takes a bare pointer to the text, which has to
        // stay valid while the check runs.
        const QByteArray painted = paints.painted.join(u"; "_s).toUtf8();
        QVERIFY2(paints.snapshots.first().second == 1, painted.constData());
        QCOMPARE(paints.snapshots.last().first, m_grid->snapshot());
        QVERIFY2(paints.snapshots.last().second == 1, painted.constData());
    }

    // An arrow key repaints the two cells, nothing else of the grid, and
    // leaves the snapshot as it is.
    void arrowKeyRepaintsOnlyTheMovedSelection()
    {
        QVERIFY(openPlan(member()));
        QVERIFY(clickKey(m_grid, cellKey(kColleague, kDay)));
        QVERIFY(m_app->settle());
        const auto snapshot = m_grid->snapshot();
        QList<QRect> dirty;
        m_grid->setPaintRecorder([&dirty](const QRect &rect) { dirty << rect; });
        // Paints at once and so uses up any update still pending from the click. After clear() the
        // list contains only what the arrow key causes.
        m_grid->viewport()->repaint();
        dirty.clear();

        QTest::keyClick(m_grid, Qt::Key_Right);
        QCOMPARE(selected(), CellRef(kColleague, kDay.addDays(1)));
        QTRY_VERIFY(!dirty.isEmpty());
        QVERIFY(m_app->settle());
        m_grid->setPaintRecorder({});
        // Compared as regions, so only the covered area matters and not into how many rectangles
        // the painting was split. Any pixel outside the old and the new cell makes the two differ.
        const QRegion expected = QRegion(m_grid->rectForKey(cellKey(kColleague, kDay)))
            + m_grid->rectForKey(cellKey(kColleague, kDay.addDays(1)));
        QCOMPARE(uniteRects(dirty), expected);
        // The same snapshot as before the key: the selection is not part of it, so moving it must
        // not rebuild the roster data.
        QCOMPARE(m_grid->snapshot(), snapshot);
    }
};

// The test class is declared in this .cpp, so the moc output is included at the end, after the
// class is complete. Without that include the class would have no meta-object and the program
// would not link.
VELMORANTHIX_TEST_MAIN(PlanScreenTest)

} // namespace plan_screen_test
#include "plan_screen_test.moc"
