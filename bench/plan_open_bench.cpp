// Opening a plan in the whole application root, offscreen, against the
// loopback server: the roster fixture plan (pool rows, footer, findings) of
// 80, 400 and 2,000 people × 31 days. It pins itself to the core it starts on
// (or run it under taskset):
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0 build/ci/bench/plan_open_bench
//
// BM_PlanOpenPasses: the plan's reply bytes leave the server → the grid
// showing that plan has painted, for each size in turn, and the JSON text
// parse of the 80-person bytes, all in one pass. BM_MonthSwitch: a press of
// "Nächster Monat" to a month nobody holds → the new month's grid has painted
// (the server answers at once).
//
// Each benchmark first runs kWarmUpRounds rounds that are not counted (caches,
// the allocator, the font and style caches), then a fixed number of rounds;
// every figure is the median of those rounds, with its spread beside it (half
// the interquartile range, in % of the median). A ratio is taken pass by pass,
// then its median: the machine's speed drifts over minutes (a virtual machine
// shares its host), and both parts of a pass see the same speed. The last
// lines are "plan open ms X ±S %", "month switch ms X ±S %", "parse ms X ±S %",
// "plan open per cell ns N X ±S %" for each size, "growth 2000/80 per cell
// X ±S %" and "plan open / parse ratio X ±S %" (80 people); before them the
// resident memory once the 80-person plan is shown.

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
#include <QEventLoop>
#include <QFile>
#include <QTimer>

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
    std::function<void()> done;  // called once the awaited paint is under way
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && awaited && !painted) {
            auto *grid = watched->parent() ? qobject_cast<RosterGridView *>(watched->parent()) : nullptr;
            if (grid && grid->snapshot() && awaited(*grid)) {
                painted = true;
                if (done)
                    done();
            }
        }
        return false;
    }
};

// Runs the loop until the awaited grid has painted (the paint itself
// included). The loop sleeps while nothing is due: a loop that spins would
// take the one core from Qt's HTTP thread, and the reply would wait on the
// scheduler instead of the program.
bool waitForPaint(PaintWatch &watch, int timeoutMs = 30000)
{
    if (watch.painted)
        return true;
    QEventLoop loop;
    watch.done = [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); };
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(timeoutMs);
    loop.exec();
    watch.done = nullptr;
    return watch.painted;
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
    std::map<std::pair<int, QString>, QByteArray> bytes;  // by size and path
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
                            QByteArray &body = bytes[{people, request.path}];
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
            bytes[{people, QStringLiteral("/api/stations/7/plans/%1/%2").arg(month.year()).arg(month.month())}] =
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
constexpr int kWarmUpRounds = 2;
constexpr int kOpenPasses = 12;
constexpr int kSwitchRounds = 20;
constexpr int kParsesPerPass = 5;
constexpr int kSizes[3] = {80, 400, 2000};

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

Figure figureOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    const double median = quantile(values, 0.5);
    const double halfIqr = (quantile(values, 0.75) - quantile(values, 0.25)) / 2;
    return {median, median > 0 ? 100 * halfIqr / median : 0};
}

Figure figureOf(const std::string &name)
{
    const auto found = g_rounds.find(name);
    return found == g_rounds.end() ? Figure{} : figureOf(found->second);
}

// a / b × scale pass by pass: both parts were taken a few seconds apart, so
// a machine that is faster in one minute than in the next moves neither.
Figure ratioOf(const std::string &a, const std::string &b, double scale = 1)
{
    const std::vector<double> &as = g_rounds[a];
    const std::vector<double> &bs = g_rounds[b];
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(as.size(), bs.size()); ++i)
        if (bs[i] > 0)
            ratios.push_back(scale * as[i] / bs[i]);
    return figureOf(std::move(ratios));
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

// A press of the next-month button → the next month's grid painted after its
// reply. First, in a fresh process: after the passes' large plans its figure
// depended on what they left in the caches and the heap.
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

// The shown month fetched again with a plan of people people → the grid
// painting it; the time from the reply leaving the server, in ms, or -1.
double reopen(PlanApp &run, PaintWatch &watch, int people)
{
    run.people = people;
    const MonthPlanPtr before = run.grid()->snapshot()->plan();
    watch.painted = false;
    watch.awaited = [before](const RosterGridView &grid) { return grid.snapshot()->plan() != before; };
    run.app.scope().invalidate(planControllerProvider(PlanKey(kRosterFixtureStation, YearMonth(2025, 3))));
    if (!waitForPaint(watch))
        return -1;
    return double(run.sent.nsecsElapsed()) / 1e6;
}

double parseMs(const QByteArray &bytes)
{
    const auto start = std::chrono::steady_clock::now();
    Json json = Json::parse(bytes.constBegin(), bytes.constEnd());
    benchmark::DoNotOptimize(json);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

// A pass opens a plan of each size (first once uncounted, so the counted
// open replaces a plan of its own size), then parses the 80-person bytes a
// few times (their median counts). Sizes and the parse take turns within a
// pass so that the ratios compare figures of the same minute.
void BM_PlanOpenPasses(benchmark::State &state)
{
    PlanApp run(kSizes[0]);
    if (!run.open()) {
        state.SkipWithError("the plan did not open");
        return;
    }
    g_rssMb = residentMb();
    const QByteArray parsed = planBytes(kSizes[0], QDate(2025, 3, 1));
    PaintWatch watch;
    qApp->installEventFilter(&watch);
    int pass = 0;
    for (auto _ : state) {
        double counted = 0;
        bool painted = true;
        for (const int people : kSizes) {
            const double first = reopen(run, watch, people);
            const double ms = first < 0 ? first : reopen(run, watch, people);
            if (ms < 0) {
                painted = false;
                break;
            }
            noteRound("open/" + std::to_string(people), pass, ms);
            counted += ms;
        }
        if (!painted) {
            state.SkipWithError("the new plan was never painted");
            break;
        }
        std::vector<double> parses;
        for (int i = 0; i < kParsesPerPass; ++i)
            parses.push_back(parseMs(parsed));
        noteRound("parse", pass, figureOf(parses).median);
        state.SetIterationTime(counted / 1e3);
        ++pass;
    }
    qApp->removeEventFilter(&watch);
}
BENCHMARK(BM_PlanOpenPasses)
    ->Iterations(kWarmUpRounds + kOpenPasses)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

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
    Figure open[3];
    for (int i = 0; i < 3; ++i)
        open[i] = figureOf("open/" + std::to_string(kSizes[i]));
    printFigure("plan open ms", open[0]);
    printFigure("month switch ms", figureOf("switch"));
    printFigure("parse ms", figureOf("parse"));
    // The whole benchmark process, the loopback server and its replies included.
    std::printf("rss with the 80-person plan mb %.1f\n", g_rssMb);
    for (int i = 0; i < 3; ++i) {
        const std::string label = "plan open per cell ns " + std::to_string(kSizes[i]);
        printFigure(label.c_str(), {perCellNs(open[i].median, kSizes[i]), open[i].spreadPercent});
    }
    printFigure("growth 2000/80 per cell", ratioOf("open/2000", "open/80", 80.0 / 2000.0));
    printFigure("plan open / parse ratio", ratioOf("open/80", "parse"));
    return 0;
}
