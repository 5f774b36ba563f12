// The plan history on a generated month: 10,000 entries of 80 people over
// 31 days with swaps, milestones and changes after the release, offscreen.
// Run it on one core:
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0 build/default/bench/history_bench
//
// The last line is "keystroke ms X": one search keystroke, the entries
// filtered by their prepared search texts and regrouped into the list
// model; the goal is X below 16.

#include "bench_app.h"
#include "features/plan/history/history_filters.h"
#include "features/plan/history/history_list.h"
#include "support/history_fixture.h"
#include "support/roster_fixture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <cstdio>

namespace {

// The plan, its entries and the swap pairs are initialised in the order of their declaration, each
// from the one before, so these members cannot be reordered freely. The constructor then adds one
// search text per entry.
struct Fixture {
    MonthPlanPtr plan = historyFixturePlan(rosterFixturePlan());
    QList<PlanHistoryEntryDto> entries = historyFixtureEntries(*plan, {.count = 10000});
    QHash<qint64, SwapParties> parties = pairSwaps(entries);
    QList<QString> searchTexts;
    QDate today = QDate(2025, 3, 12);

    Fixture()
    {
        // searchTexts runs parallel to entries: the text at index i belongs to the entry at index
        // i, and keystroke hands both lists to the filter together.
        for (const PlanHistoryEntryDto &entry : entries) {
            const auto found = parties.constFind(entry.id);
            searchTexts << historySearchText(entry, found != parties.cend() ? std::optional(*found) : std::nullopt);
        }
    }
};

Fixture &fixture()
{
    // Built on the first call. main makes that call before the benchmarks run, so none of them is
    // charged for it.
    static Fixture f;
    return f;
}

// BM_PaintViewport takes the last query to get every entry, so a new query has to go before it.
const QStringList kQueries{QStringLiteral("m"), QStringLiteral("mo"), QStringLiteral("mos"),
                           QStringLiteral("03.0"), QStringLiteral("03.03"), QStringLiteral("")};

// Filters with the next query and regroups into the model.
void keystroke(HistoryListModel &model, int step)
{
    Fixture &f = fixture();
    HistoryFilterState filters;
    filters.query = kQueries.at(step % kQueries.size());
    model.setEntries(f.plan, visibleHistoryEntries(f.entries, f.searchTexts, filters, std::nullopt), f.parties,
                     f.today, true);
}

void BM_PairSwaps(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(pairSwaps(fixture().entries));
}
BENCHMARK(BM_PairSwaps)->Unit(benchmark::kMillisecond);

void BM_Summary(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(historySummary(fixture().entries));
}
BENCHMARK(BM_Summary)->Unit(benchmark::kMillisecond);

void BM_Persons(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(historyPersons(fixture().entries));
}
BENCHMARK(BM_Persons)->Unit(benchmark::kMillisecond);

void BM_Keystroke(benchmark::State &state)
{
    // The model lives across the iterations, so from the second one on each step replaces the rows
    // of the query before.
    HistoryListModel model;
    int step = 0;
    for (auto _ : state)
        keystroke(model, step++);
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond);

void BM_PaintViewport(benchmark::State &state)
{
    HistoryListModel model;
    keystroke(model, int(kQueries.size()) - 1); // every entry
    HistoryListView view;
    view.setHistoryModel(&model);
    view.resize(1280 - 352, 820 - 58);
    view.show();
    // The layout has to be finished here, otherwise the painted rows would depend on how far its
    // batches had come.
    settleBatchedLayout(view);
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        view.viewport()->render(&painter);
    }
    state.counters["rows"] = double(model.rowCount());
    state.counters["scroll"] = double(view.verticalScrollBar()->value());
}
BENCHMARK(BM_PaintViewport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform in the constructor. installBenchLook
    // must come after it, because it may ask for the application's directory.
    preferOffscreenPlatform();
    QApplication app(argc, argv);
    installBenchLook();

    benchmark::Initialize(&argc, argv);
    // Initialize takes its own flags out of argv, so whatever is left is unknown and ends the run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QElapsedTimer cold;
    cold.start();
    (void)fixture();
    std::printf("fixture and search texts ms %.2f (%lld entries)\n", double(cold.nsecsElapsed()) / 1e6,
                static_cast<long long>(fixture().entries.size()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    HistoryListModel model;
    // Sixty steps are ten rounds of the six queries, so each query weighs the same in the mean. No
    // view is attached: the time covers filtering and the model alone.
    constexpr int kRuns = 60;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRuns; ++i)
        keystroke(model, i);
    std::printf("keystroke ms %.2f\n", double(timer.nsecsElapsed()) / 1e6 / kRuns);
    return 0;
}
