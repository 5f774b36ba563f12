// Opening a plan in the whole application root, offscreen, against the
// loopback server: the roster fixture plan (pool rows, footer, findings) of
// 80, 400 and 2,000 people × 31 days. It pins itself to the core it starts on
// (or run it under taskset):
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0 build/ci/bench/plan_open_bench
//
// BM_PlanOpen: the plan's reply bytes leave the server → the grid showing
// that plan has painted. BM_MonthSwitch: a press of "Nächster Monat" to a
// month nobody holds → the new month's grid has painted (the server answers
// at once). BM_Parse: the JSON text parse of the same bytes.
//
// Each benchmark first runs kWarmUpRounds rounds that are not counted (caches,
// the allocator, the font and style caches), then a fixed number of rounds;
// every figure is the median of those rounds, with its spread beside it (half
// the interquartile range, in % of the median; for a ratio the spreads of its
// two parts combined). The last lines are "plan open ms X ±S %", "month switch
// ms X ±S %", "parse ms X ±S %", "plan open per cell ns N X ±S %" for each
// size, "growth 2000/80 per cell X ±S %" and "plan open / parse ratio X ±S %"
// (80 people); before them the resident memory once the 80-person plan is shown.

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

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <sched.h>
#include <string>
#include <vector>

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

// Rounds run before the counted ones, and the counted ones of each benchmark.
constexpr int kWarmUpRounds = 3;
constexpr int kOpenRounds = 15;
constexpr int kSwitchRounds = 20;
constexpr int kParseRounds = 60;

// A median with its spread: half the interquartile range in % of the median.
struct Figure {
    double median = -1;
    double spreadPercent = 0;

    [[nodiscard]] bool valid() const { return median > 0; }
};

// The counted rounds of each benchmark, in ms, by name.
std::map<std::string, std::vector<double>> g_rounds;

// Notes a round's time; the warm-up rounds are run but not kept.
void noteRound(const std::string &name, int round, double ms)
{
    if (round >= kWarmUpRounds)
        g_rounds[name].push_back(ms);
}

double quantile(const std::vector<double> &sorted, double q)
{
    const double at = q * double(sorted.size() - 1);
    const auto low = std::size_t(std::floor(at));
    const auto high = std::min(sorted.size() - 1, low + 1);
    return sorted[low] + (sorted[high] - sorted[low]) * (at - double(low));
}

Figure figureOf(const std::string &name)
{
    const auto found = g_rounds.find(name);
    if (found == g_rounds.end() || found->second.empty())
        return {};
    std::vector<double> sorted = found->second;
    std::sort(sorted.begin(), sorted.end());
    const double median = quantile(sorted, 0.5);
    const double halfIqr = (quantile(sorted, 0.75) - quantile(sorted, 0.25)) / 2;
    return {median, median > 0 ? 100 * halfIqr / median : 0};
}

Figure ratioOf(const Figure &a, const Figure &b, double scale = 1)
{
    if (!a.valid() || !b.valid())
        return {};
    return {scale * a.median / b.median, std::hypot(a.spreadPercent, b.spreadPercent)};
}

void printFigure(const char *label, const Figure &figure)
{
    std::printf("%s %.2f ±%.1f %%\n", label, figure.median, figure.spreadPercent);
}

// One core for the whole run: the scheduler moving the loop between cores
// (and their caches) is what made figures jump from one run to the next.
void pinToOneCore()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) <= 1)
        return;
    const int core = sched_getcpu();
    if (core < 0)
        return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(core, &one);
    if (sched_setaffinity(0, sizeof one, &one) == 0)
        std::printf("pinned to core %d\n", core);
}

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
    const std::string name = "open/" + std::to_string(people);
    int round = 0;
    for (auto _ : state) {
        const MonthPlanPtr before = run.grid()->snapshot()->plan();
        watch.painted = false;
        watch.awaited = [before](const RosterGridView &grid) { return grid.snapshot()->plan() != before; };
        run.app.scope().invalidate(planControllerProvider(key));
        if (!waitForPaint(watch)) {
            state.SkipWithError("the new plan was never painted");
            break;
        }
        const qint64 ns = run.sent.nsecsElapsed();
        state.SetIterationTime(double(ns) / 1e9);
        noteRound(name, round++, double(ns) / 1e6);
    }
    qApp->removeEventFilter(&watch);
    state.counters["cells"] = double(people) * kDays;
}
BENCHMARK(BM_PlanOpen)
    ->Arg(80)
    ->Arg(400)
    ->Arg(2000)
    ->Iterations(kWarmUpRounds + kOpenRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A press of the next-month button → the next month's grid painted after its reply.
void BM_MonthSwitch(benchmark::State &state)
{
    PlanApp run(80);
    run.prepareMonthsAfter(int(state.max_iterations) + 1);
    int round = 0;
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
        const qint64 ns = press.nsecsElapsed();
        state.SetIterationTime(double(ns) / 1e9);
        noteRound("switch", round++, double(ns) / 1e6);
    }
    qApp->removeEventFilter(&watch);
}
BENCHMARK(BM_MonthSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(kWarmUpRounds + kSwitchRounds);

void BM_Parse(benchmark::State &state)
{
    const QByteArray bytes = planBytes(int(state.range(0)), kRosterFixtureFirstDay);
    int round = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Json json = Json::parse(bytes.constBegin(), bytes.constEnd());
        benchmark::DoNotOptimize(json);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        noteRound("parse", round++, took.count() * 1e3);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_Parse)->Arg(80)->Iterations(kWarmUpRounds + kParseRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

double perCellNs(double ms, int people)
{
    return ms * 1e6 / (double(people) * kDays);
}

} // namespace

int main(int argc, char **argv)
{
    preferOffscreenPlatform();
    pinToOneCore();
    QApplication application(argc, argv);
    installBenchLook();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const int sizes[3] = {80, 400, 2000};
    Figure open[3];
    for (int i = 0; i < 3; ++i)
        open[i] = figureOf("open/" + std::to_string(sizes[i]));
    const Figure parse = figureOf("parse");
    printFigure("plan open ms", open[0]);
    printFigure("month switch ms", figureOf("switch"));
    printFigure("parse ms", parse);
    // The whole benchmark process, the loopback server and its replies included.
    std::printf("rss with the 80-person plan mb %.1f\n", g_rssMb);
    for (int i = 0; i < 3; ++i) {
        const std::string label = "plan open per cell ns " + std::to_string(sizes[i]);
        printFigure(label.c_str(), {perCellNs(open[i].median, sizes[i]), open[i].spreadPercent});
    }
    if (open[0].valid() && open[2].valid())
        printFigure("growth 2000/80 per cell", ratioOf(open[2], open[0], 80.0 / 2000.0));
    if (parse.valid())
        printFigure("plan open / parse ratio", ratioOf(open[0], parse));
    return 0;
}
