// The roster grid on the fixture plan (80 people in three writing groups ×
// 31 days, three pool people, the staffing footer, the wide preset),
// offscreen. Run it on one core:
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0 build/default/bench/roster_grid_bench
//
// The last lines: "key move us X", an arrow key through the plan view's
// handler to the repainted selection and panel (under 1 ms); "viewport
// repaint ms N X" for 80, 400 and 2,000 people and "viewport growth
// 2000/80 X" (the grid paints what is visible only: about 1); "full repaint
// ms X", the whole content painted at device pixel ratio 1 (under 4); "blit
// ms X", the floor: one draw of a prepared picture of the content's size; and
// "full repaint / blit ratio X" (at most 3, on a slower or faster machine
// alike). BM_SnapshotBuild is a rebuild (after a save); the first build of
// the run is printed before the table.

#include "bench_app.h"
#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/session/session_controller.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_view.h"
#include "features/plan/widgets/roster_grid_card.h"
#include "features/plan/widgets/roster_grid_view.h"
#include "features/roster/plan_keys.h"
#include "support/http_test_server.h"
#include "support/roster_fixture.h"
#include "support/settle.h"
#include "support/test_scope.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>

#include <cstdio>
#include <map>
#include <string>
#include <memory>
#include <random>

namespace {

MonthPlanPtr benchPlan(int people)
{
    static std::map<int, MonthPlanPtr> plans;
    MonthPlanPtr &plan = plans[people];
    if (!plan)
        plan = rosterFixturePlan({.people = people});
    return plan;
}

RosterSnapshotInputs benchInputs(int people = 80)
{
    const MonthPlanPtr plan = benchPlan(people);
    const PlanKey key(kRosterFixtureStation, YearMonth(kRosterFixtureFirstDay.year(), kRosterFixtureFirstDay.month()));
    RosterSnapshotInputs in;
    in.plan = plan;
    in.days = rosterDaysOf(key, plan, PlanNeighbours{plan, plan, true, true});
    in.metrics = RosterMetrics::wide();
    in.currentUserId = kRosterFixtureFirstUser + 2;
    in.today = kRosterFixtureFirstDay.addDays(9);
    in.poolsShown = true;
    in.poolTaps = true;
    in.gapActions = true;
    in.overflowing = true;
    return in;
}

// A shown grid of that size whose resize has landed.
std::unique_ptr<RosterGridView> benchGrid(const QSize &size, int people = 80)
{
    auto grid = std::make_unique<RosterGridView>();
    grid->setSnapshot(RosterSnapshotBuilder::build(benchInputs(people)));
    grid->resize(size);
    grid->show();
    QApplication::processEvents();
    return grid;
}

// The person of the first row, in view at the top of the grid.
qint64 firstRowUser(const RosterSnapshot &snapshot)
{
    for (const RosterRow &row : snapshot.rows()) {
        if (row.employee)
            return row.employee->userId;
    }
    return kRosterFixtureFirstUser;
}

QSize wholeContent(const RosterGridView &grid)
{
    return {grid.columnAxis().total(), grid.contentHeight()};
}

// What the window does on its next frame: the dirty regions painted now
// (processEvents alone leaves them to the platform's update timer).
void paintPending(QWidget &window)
{
    QApplication::processEvents();
    QEvent update(QEvent::UpdateRequest);
    QApplication::sendEvent(&window, &update);
}

void BM_PaintWholePlan(benchmark::State &state)
{
    const qreal ratio = qreal(state.range(0));
    auto grid = benchGrid(QSize(400, 400));
    const QSize content = wholeContent(*grid);
    grid->resize(content);
    QApplication::processEvents();
    QImage image(content * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    const QRect all(QPoint(0, 0), content);
    for (auto _ : state) {
        QPainter painter(&image);
        grid->paintRegions(painter, all);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cells"] = double(grid->rowAxis().count() * grid->columnAxis().count());
    state.counters["pictures"] = double(grid->chipCache().size());
    state.counters["cache MB"] = double(grid->chipCache().bytes()) / 1e6;
}
BENCHMARK(BM_PaintWholePlan)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The floor of a full repaint: one draw of a prepared picture of the whole
// content at device pixel ratio 1.
void BM_Blit(benchmark::State &state)
{
    auto grid = benchGrid(QSize(400, 400));
    const QSize content = wholeContent(*grid);
    QPixmap prepared(content);
    prepared.fill(Qt::white);
    {
        QPainter painter(&prepared);
        grid->resize(content);
        QApplication::processEvents();
        grid->paintRegions(painter, QRect(QPoint(0, 0), content));
    }
    QImage image(content, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.drawPixmap(0, 0, prepared);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_Blit)->Unit(benchmark::kMillisecond);

// The whole viewport of 1280 × 820 at 80, 400 and 2,000 people, scrolled to
// the middle: the same cells are in view whatever the plan's size.
void BM_PaintViewportPeople(benchmark::State &state)
{
    const int people = int(state.range(0));
    auto grid = benchGrid(QSize(1280, 820), people);
    QScrollBar *bar = grid->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QApplication::processEvents();
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        grid->paintRegions(painter, grid->viewport()->rect());
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PaintViewportPeople)->Arg(80)->Arg(400)->Arg(2000)->Unit(benchmark::kMillisecond);

// Arg 0: the whole viewport; arg 1: one row scrolled, down and back, as the
// window repaints it (the pixels move, the exposed strip is painted).
void BM_PaintViewport(benchmark::State &state)
{
    auto grid = benchGrid(QSize(1280, 820));
    const bool scroll = state.range(0) == 1;
    QScrollBar *bar = grid->verticalScrollBar();
    const int step = RosterMetrics::wide().personExtent();
    bar->setValue(10 * step);
    QApplication::processEvents();
    QImage image(grid->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    bool down = true;
    for (auto _ : state) {
        if (scroll) {
            bar->setValue(bar->value() + (down ? step : -step));
            down = !down;
            QApplication::processEvents();
        } else {
            QPainter painter(&image);
            grid->paintRegions(painter, grid->viewport()->rect());
        }
    }
}
BENCHMARK(BM_PaintViewport)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SnapshotBuild(benchmark::State &state)
{
    const RosterSnapshotInputs inputs = benchInputs();
    for (auto _ : state) {
        RosterSnapshotPtr snapshot = RosterSnapshotBuilder::build(inputs);
        benchmark::DoNotOptimize(snapshot.get());
    }
}
BENCHMARK(BM_SnapshotBuild)->Unit(benchmark::kMillisecond);

// The selection moves a day to the right and back in the first row; the
// window repaints the two cells.
void BM_SelectionMove(benchmark::State &state)
{
    auto grid = benchGrid(QSize(1280, 820));
    const qint64 user = firstRowUser(*grid->snapshot());
    const CellRef first(user, kRosterFixtureFirstDay.addDays(3));
    const CellRef second(user, kRosterFixtureFirstDay.addDays(4));
    int paints = 0;
    grid->setPaintRecorder([&paints](const QRect &) { ++paints; });
    bool toSecond = true;
    for (auto _ : state) {
        grid->setSelectedCellRef(toSecond ? second : first);
        toSecond = !toSecond;
        paintPending(*grid);
    }
    grid->setPaintRecorder({});
    state.counters["paints"] = benchmark::Counter(double(paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SelectionMove)->Unit(benchmark::kMicrosecond);

// One move to its painted frame.
void keyMove(QWidget &grid, QWidget &window, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&grid, &press);
    paintPending(window);
}

// The timed move, out of line so an instruction count can be taken of it
// alone: valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='*timedKeyMove*' ./roster_grid_bench --benchmark_filter=BM_KeyMove
[[gnu::noinline]] void timedKeyMove(QWidget &grid, QWidget &window, Qt::Key key)
{
    keyMove(grid, window, key);
}

// One arrow key through the plan view's key handler to the repainted
// selection: the handler, the two cells' repaint and the scroll check. Right
// and Left alternate, so the grid never scrolls.
void BM_KeyMove(benchmark::State &state)
{
    HttpTestServer server;
    testing_support::TestScope env;
    ProviderScope &scope = env.scope();
    scope.overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(server.url(QStringLiteral("/api")), makeHttpClient()));
    const MonthPlanPtr plan = benchInputs().plan;
    server.on("GET", QStringLiteral("/api/stations/7/plans/2025/3"), HttpTestServer::Reply::json(plan->toJson()));
    // The lead's panel counts each cell's changes, as the server answers them.
    server.on("GET", QStringLiteral("/api/plans/:id/history"), HttpTestServer::Reply::json(Json::array()));
    Session session;
    session.user.id = kRosterFixtureFirstUser + 2;
    session.station = StationChoice{kRosterFixtureStation, plan->stationName(), StationRole::StationAdmin};
    scope.overrideWithValue(sessionProvider, std::optional<Session>(session));

    QWidget window;
    window.resize(1280, 820);
    const PlanKey key(kRosterFixtureStation, YearMonth(2025, 3));
    // Held as the plan screen holds it: the view reads the plan from it.
    const ProviderSubscription held = scope.listen(planControllerProvider(key), [](const AsyncValue<MonthPlanPtr> &) {});
    auto *view = new PlanView(scope, key, plan, &window);
    view->resize(window.size());
    window.show();
    QApplication::processEvents();
    RosterGridView *grid = view->gridCard()->grid();
    view->state().select(CellRef(firstRowUser(*grid->snapshot()), kRosterFixtureFirstDay.addDays(3)));
    QApplication::processEvents();
    int paints = 0;
    grid->setPaintRecorder([&paints](const QRect &) { ++paints; });
    // The plan's own fetch lands before the loop, not in one move. It
    // builds the cell panel anew, so the moves after it build what later
    // ones reuse (the parts of both cells); else the first timed move, all
    // an instruction count of one iteration sees, builds them.
    keyMove(*grid, window, Qt::Key_Right);
    keyMove(*grid, window, Qt::Key_Left);
    if (!testing_support::settle(scope, 60000))
        state.SkipWithError("the loopback server did not answer");
    keyMove(*grid, window, Qt::Key_Right);
    keyMove(*grid, window, Qt::Key_Left);
    if (!testing_support::settle(scope, 60000))
        state.SkipWithError("the loopback server did not answer");
    paintPending(window);
    bool right = true;
    for (auto _ : state) {
        timedKeyMove(*grid, window, right ? Qt::Key_Right : Qt::Key_Left);
        right = !right;
    }
    grid->setPaintRecorder({});
    state.counters["paints"] = benchmark::Counter(double(paints), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_KeyMove)->Unit(benchmark::kMicrosecond);

// Points all over the viewport, each to its target and key.
void BM_HitTest(benchmark::State &state)
{
    auto grid = benchGrid(QSize(1280, 820));
    grid->verticalScrollBar()->setValue(200);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, 1279);
    std::uniform_int_distribution<int> y(0, 819);
    std::vector<QPoint> points(1024);
    for (QPoint &point : points)
        point = QPoint(x(rng), y(rng));
    for (auto _ : state) {
        for (const QPoint &point : points)
            benchmark::DoNotOptimize(grid->targetAt(point));
    }
    state.SetItemsProcessed(state.iterations() * qint64(points.size()));
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

// Keeps the figures for the last lines: of the whole repaint at ratio 1 and
// the blit the median of repetitions when there are some, else the one run.
class RepaintReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Iteration) {
                if (name == "BM_KeyMove")
                    m_keyMoveUs = run.GetAdjustedRealTime();
                else if (name.rfind("BM_PaintViewportPeople/", 0) == 0)
                    m_viewportMs[std::stoi(name.substr(name.find('/') + 1))] = run.GetAdjustedRealTime();
            }
            if (name == "BM_PaintWholePlan/1")
                m_fullRepaint.take(run);
            else if (name == "BM_Blit")
                m_blit.take(run);
        }
    }
    [[nodiscard]] double fullRepaintMs() const { return m_fullRepaint.ms; }
    [[nodiscard]] double keyMoveUs() const { return m_keyMoveUs; }
    [[nodiscard]] double blitMs() const { return m_blit.ms; }
    [[nodiscard]] const std::map<int, double> &viewportMs() const { return m_viewportMs; }

private:
    struct Median {
        double ms = -1;
        bool median = false;
        void take(const Run &run)
        {
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                ms = run.GetAdjustedRealTime();
                median = true;
            } else if (run.run_type == Run::RT_Iteration && !median) {
                ms = run.GetAdjustedRealTime();
            }
        }
    };
    double m_keyMoveUs = -1;
    std::map<int, double> m_viewportMs;  // by people
    Median m_fullRepaint;
    Median m_blit;
};

} // namespace

int main(int argc, char **argv)
{
    preferOffscreenPlatform();
    QApplication app(argc, argv);
    installBenchLook();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The first build of a run measures every text; later ones find them
    // measured. Loading the fonts (a small plan first) is the program's start, not the build's.
    QElapsedTimer cold;
    cold.start();
    RosterSnapshotInputs tiny = benchInputs();
    tiny.plan = rosterFixturePlan({.people = 1, .groups = 1, .poolPeople = 1});
    (void)RosterSnapshotBuilder::build(tiny);
    std::printf("fonts and first small build ms %.2f\n", double(cold.nsecsElapsed()) / 1e6);
    cold.restart();
    (void)RosterSnapshotBuilder::build(benchInputs());
    std::printf("first snapshot build ms %.2f\n", double(cold.nsecsElapsed()) / 1e6);
    RepaintReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("key move us %.1f\n", reporter.keyMoveUs());
    const std::map<int, double> &viewport = reporter.viewportMs();
    for (const auto &[people, ms] : viewport)
        std::printf("viewport repaint ms %d %.2f\n", people, ms);
    if (viewport.count(80) && viewport.count(2000))
        std::printf("viewport growth 2000/80 %.2f\n", viewport.at(2000) / viewport.at(80));
    std::printf("full repaint ms %.2f\n", reporter.fullRepaintMs());
    std::printf("blit ms %.2f\n", reporter.blitMs());
    if (reporter.blitMs() > 0)
        std::printf("full repaint / blit ratio %.2f\n", reporter.fullRepaintMs() / reporter.blitMs());
    return 0;
}
