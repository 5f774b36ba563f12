// Opening a plan in the whole application root, offscreen, against the
// loopback server: the roster fixture plan (pool rows, footer, findings) of
// 80, 400 and 2,000 people × 31 days. Run it on one core:
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0 build/ci/bench/plan_open_bench
//
// BM_PlanOpen: the plan's reply bytes leave the server → the grid showing
// that plan has painted. BM_MonthSwitch: a press of "Nächster Monat" to a
// month nobody holds → the new month's grid has painted (the server answers
// at once). BM_Parse: the JSON text parse of the same bytes. The last lines
// are "plan open ms X", "month switch ms X", "parse ms X", "plan open per
// cell ns X" for each size, "growth 2000/80 per cell X" and "plan open /
// parse ratio X" (80 people); before them the resident memory once the
// 80-person plan is shown.

#include "bench_app.h"
#include "core/session/month_cursor.h"
#include "core/state/provider.h"
#include "features/plan/plan_controller.h"
#include "features/plan/plan_screen.h"
#include "features/plan/plan_view.h"
#include "features/plan/widgets/roster_grid_card.h"
#include "features/plan/widgets/roster_grid_view.h"
#include "features/roster/roster_snapshot.h"
#include "support/app_fixture.h"
#include "support/roster_fixture.h"
#include "support/widget_helpers.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>

#include <cstdio>
#include <map>
#include <set>
#include <memory>

namespace {

using namespace testing_support;
using Reply = HttpTestServer::Reply;

constexpr int kDays = 31;

// Sees every paint before it happens: the viewport of a grid whose snapshot
// shows the awaited plan marks the wait as done.
class PaintWatch final : public QObject {
public:
    std::function<bool(const RosterGridView &)> awaited;
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && awaited && !painted) {
            auto *grid = watched->parent() ? qobject_cast<RosterGridView *>(watched->parent()) : nullptr;
            if (grid && grid->snapshot() && awaited(*grid))
                painted = true;
        }
        return false;
    }
};

// Runs the loop until the awaited grid has painted (the paint itself included).
bool waitForPaint(PaintWatch &watch, int timeoutMs = 30000)
{
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (limit.elapsed() > timeoutMs)
            return false;
    }
    QCoreApplication::processEvents();
    return true;
}

QByteArray planBytes(int people, const QDate &firstDay)
{
    const MonthPlanPtr plan = rosterFixturePlan({.people = people, .firstDay = firstDay});
    return QByteArray::fromStdString(plan->toJson().dump());
}

FixtureUser stationLead()
{
    FixtureUser user;
    user.id = kRosterFixtureFirstUser + 2;
    user.displayName = QStringLiteral("Anna Gruber");
    user.stations = {{kRosterFixtureStation, QStringLiteral("Interne 3 – Kardiologie"), StationRole::StationAdmin}};
    user.role = OrgRole::OrgAdmin;
    return user;
}

// The signed-in root on "/plan", March 2025 shown. Every month's plan is the
// fixture of that month; the plan list is empty, so no neighbour month loads
// and each switch goes to a month nobody holds.
struct PlanApp {
    AppFixture app;
    int people;
    std::map<QString, QByteArray> bytes;  // by path
    QElapsedTimer sent;                   // restarted when a plan reply leaves

    explicit PlanApp(int size) : people(size)
    {
        app.signIn(stationLead());
        app.setNow(QDateTime(QDate(2025, 3, 10), QTime(9, 0)));
        app.server().on("GET", QStringLiteral("/api/stations/7/plans"), Reply::json(Json::array()));
        app.server().on("GET", QStringLiteral("/api/stations/7/plans/:year/:month"),
                        [this](const HttpTestServer::Request &request) {
                            const QDate first(request.param(QStringLiteral("year")).toInt(),
                                              request.param(QStringLiteral("month")).toInt(), 1);
                            QByteArray &body = bytes[request.path];
                            if (body.isEmpty())
                                body = planBytes(people, first);
                            sent.start();
                            return Reply::bytes(200, body, "application/json");
                        });
    }

    // The replies of the months after March made beforehand: the server then only sends.
    void prepareMonthsAfter(int count)
    {
        YearMonth month(2025, 3);
        for (int i = 0; i < count; ++i) {
            month = month.next();
            bytes[QStringLiteral("/api/stations/7/plans/%1/%2").arg(month.year()).arg(month.month())] =
                planBytes(people, month.firstDay());
        }
    }

    [[nodiscard]] bool open()
    {
        if (!app.start(QStringLiteral("/plan"), QSize(1280, 820)))
            return false;
        QElapsedTimer limit;
        limit.start();
        while (!(grid() && grid()->snapshot() && grid()->isVisible())) {
            if (limit.elapsed() > 60000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return app.settle();
    }

    [[nodiscard]] PlanView *view() const
    {
        auto *screen = findWidget<PlanScreen>(app.window(), QStringLiteral("plan-screen"));
        return screen ? screen->view() : nullptr;
    }

    [[nodiscard]] RosterGridView *grid() const
    {
        PlanView *shown = view();
        return shown ? shown->gridCard()->grid() : nullptr;
    }
};

double g_planOpenMs[3] = {-1, -1, -1};
double g_rssMb = -1;

// The process's resident memory (VmRSS), in MB.
double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}
double g_monthSwitchMs = -1;
double g_parseMs = -1;

// The shown month fetched again (its reply a new plan) → the grid painting it.
void BM_PlanOpen(benchmark::State &state)
{
    const int people = int(state.range(0));
    PlanApp run(people);
    if (!run.open()) {
        state.SkipWithError("the plan did not open");
        return;
    }
    if (people == 80 && g_rssMb < 0)
        g_rssMb = residentMb();
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    const PlanKey key(kRosterFixtureStation, YearMonth(2025, 3));
    for (auto _ : state) {
        const MonthPlanPtr before = run.grid()->snapshot()->plan();
        watch.painted = false;
        watch.awaited = [before](const RosterGridView &grid) { return grid.snapshot()->plan() != before; };
        run.app.scope().invalidate(planControllerProvider(key));
        if (!waitForPaint(watch)) {
            state.SkipWithError("the new plan was never painted");
            break;
        }
        state.SetIterationTime(double(run.sent.nsecsElapsed()) / 1e9);
    }
    qApp->removeEventFilter(&watch);
    state.counters["cells"] = double(people) * kDays;
}
BENCHMARK(BM_PlanOpen)->Arg(80)->Arg(400)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond);

// A press of the next-month button → the next month's grid painted after its reply.
void BM_MonthSwitch(benchmark::State &state)
{
    PlanApp run(80);
    run.prepareMonthsAfter(int(state.max_iterations) + 1);
    if (!run.open()) {
        state.SkipWithError("the plan did not open");
        return;
    }
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    QElapsedTimer press;
    for (auto _ : state) {
        auto *next = findWidget<QAbstractButton>(run.app.window(), QStringLiteral("month-next"));
        if (!next) {
            state.SkipWithError("no next-month button");
            break;
        }
        const YearMonth target = run.view()->key().month.next();
        watch.painted = false;
        watch.awaited = [target](const RosterGridView &grid) {
            const MonthPlanPtr &plan = grid.snapshot()->plan();
            return plan && plan->year() == target.year() && plan->month() == target.month();
        };
        press.start();
        next->click();
        if (!waitForPaint(watch)) {
            state.SkipWithError("the next month was never painted");
            break;
        }
        state.SetIterationTime(double(press.nsecsElapsed()) / 1e9);
    }
    qApp->removeEventFilter(&watch);
}
BENCHMARK(BM_MonthSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_Parse(benchmark::State &state)
{
    const QByteArray bytes = planBytes(int(state.range(0)), kRosterFixtureFirstDay);
    for (auto _ : state) {
        Json json = Json::parse(bytes.constBegin(), bytes.constEnd());
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Parse)->Arg(80)->Unit(benchmark::kMillisecond);

// Medians of repetitions when there are some, else the one run.
class OpenReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (!median && run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.run_name.str();
            if (median)
                m_medians.insert(name);
            else if (m_medians.count(name))
                continue;
            const double ms = run.GetAdjustedRealTime();
            if (name == "BM_PlanOpen/80/manual_time")
                g_planOpenMs[0] = ms;
            else if (name == "BM_PlanOpen/400/manual_time")
                g_planOpenMs[1] = ms;
            else if (name == "BM_PlanOpen/2000/manual_time")
                g_planOpenMs[2] = ms;
            else if (name.rfind("BM_MonthSwitch", 0) == 0)
                g_monthSwitchMs = ms;
            else if (name == "BM_Parse/80")
                g_parseMs = ms;
        }
    }

private:
    std::set<std::string> m_medians;
};

double perCellNs(double ms, int people)
{
    return ms * 1e6 / (double(people) * kDays);
}

} // namespace

int main(int argc, char **argv)
{
    preferOffscreenPlatform();
    QApplication application(argc, argv);
    installBenchLook();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    OpenReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("plan open ms %.2f\n", g_planOpenMs[0]);
    std::printf("month switch ms %.2f\n", g_monthSwitchMs);
    std::printf("parse ms %.2f\n", g_parseMs);
    // The whole benchmark process, the loopback server and its replies included.
    std::printf("rss with the 80-person plan mb %.1f\n", g_rssMb);
    const int sizes[3] = {80, 400, 2000};
    for (int i = 0; i < 3; ++i)
        std::printf("plan open per cell ns %d %.1f\n", sizes[i], perCellNs(g_planOpenMs[i], sizes[i]));
    if (g_planOpenMs[0] > 0 && g_planOpenMs[2] > 0)
        std::printf("growth 2000/80 per cell %.2f\n", perCellNs(g_planOpenMs[2], 2000) / perCellNs(g_planOpenMs[0], 80));
    if (g_parseMs > 0)
        std::printf("plan open / parse ratio %.2f\n", g_planOpenMs[0] / g_parseMs);
    return 0;
}
