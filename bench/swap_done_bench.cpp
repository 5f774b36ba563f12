// The finished swaps of a generated station: 5,000 swaps over three years,
// each with one to three days, period "Alle", offscreen. Run it on one core:
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0 build/default/bench/swap_done_bench
//
// The last line is "keystroke ms X": one search keystroke, the list filtered,
// grouped and the list's model updated; the goal is X below 16.

#include "bench_app.h"
#include "core/settings/program_clock.h"
#include "core/state/provider.h"
#include "features/admin/swaps/swap_done_model.h"
#include "features/admin/swaps/swap_done_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>

#include <cstdio>
#include <memory>

namespace {

// Both the swaps' dates and the clock of the view's scope come from this one moment, so a run on a
// later day sees the same list.
const QDateTime kNow(QDate(2025, 6, 2), QTime(9, 0), Qt::UTC);

SwapShiftDto shift(const char *code, qint64 minutes)
{
    SwapShiftDto s;
    s.shiftTypeId = 1;
    s.code = QString::fromLatin1(code);
    s.custom = false;
    // Reads the optional set two lines above, so code must be assigned first.
    s.name = s.code.value();
    s.startTime = LocalTime(7, 0);
    s.endTime = LocalTime(15, 0);
    s.color = QStringLiteral("#1E7FE6");
    s.category = ShiftCategory::Day;
    s.workMinutes = minutes;
    return s;
}

// Every field is derived from the index, without random numbers, so each run measures the same
// 5,000 swaps.
QList<SwapRequestDto> generateStation()
{
    static const SwapStatus statuses[] = {SwapStatus::Applied,  SwapStatus::Declined, SwapStatus::Rejected,
                                          SwapStatus::Cancelled, SwapStatus::Stale,   SwapStatus::Expired};
    static const char *codes[] = {"F", "S", "N", "T", "ND", "F1"};
    QList<SwapRequestDto> swaps;
    swaps.reserve(5000);
    for (int i = 0; i < 5000; ++i) {
        SwapRequestDto swap;
        swap.id = 1000 + i;
        swap.stationId = 7;
        swap.status = statuses[(i * 7) % 6];
        // 13 shares no factor with 60, so all 60 requesters come up before one repeats. The target
        // lies 1 to 59 places further on and is never the requester: i = 58 gives a = 34 and b =
        // 33.
        const int a = (i * 13) % 60;
        const int b = (a + 1 + i % 59) % 60;
        swap.requester.id = 100 + a;
        swap.requester.displayName = QStringLiteral("Person%1 Nachname%2").arg(a).arg(a * 3);
        swap.target.id = 100 + b;
        swap.target.displayName = QStringLiteral("Person%1 Nachname%2").arg(b).arg(b * 3);
        // Steps of about 18,921 seconds (5.3 hours) spread the swaps over three years, newest
        // first. The extra 0 to 49 minutes are shorter than a step, so the order holds. Without
        // qint64 the product would overflow an int: it reaches about 4.7e11.
        swap.createdAt = kNow.addSecs(-qint64(i) * 3 * 365 * 86400 / 5000 - (i % 50) * 60);
        const QDate first = swap.createdAt.date().addDays(5);
        for (int d = 0; d <= i % 3; ++d)
            swap.items.append(SwapItemDto{first.addDays(d), shift(codes[(i + d) % 6], 450 + 30 * (d % 2)),
                                          d == 2 ? std::nullopt : std::optional(shift(codes[(i + 3) % 6], 450))});
        if (swap.status == SwapStatus::Applied || swap.status == SwapStatus::Rejected) {
            swap.decidedAt = swap.createdAt.addSecs(7200);
            // Indexes divisible by 4 keep a decision time but no decider, which is half of the
            // applied and half of the rejected swaps.
            if (i % 4) {
                UserRef lead;
                lead.id = 9;
                lead.displayName = QStringLiteral("Maria Leitner");
                swap.decidedBy = lead;
            }
        }
        if (swap.status != SwapStatus::Expired)
            swap.respondedAt = swap.createdAt.addSecs(3600);
        swaps << swap;
    }
    return swaps;
}

// Built on the first call and then shared by reference, so all views and benchmarks read the same
// list.
const QList<SwapRequestDto> &station()
{
    static const QList<SwapRequestDto> swaps = generateStation();
    return swaps;
}

// Typing "person1", then deleting it again: every keystroke filters.
const QStringList &keystrokes()
{
    // Neighbouring entries differ, also from the empty last one back to the first, so cycling
    // through the 16 changes the search at every step.
    static const QStringList all{u"p"_qs, u"pe"_qs, u"per"_qs, u"pers"_qs, u"perso"_qs, u"person"_qs, u"person1"_qs,
                                 u"person1 "_qs, u"person1"_qs, u"person"_qs, u"perso"_qs, u"pers"_qs, u"per"_qs,
                                 u"pe"_qs, u"p"_qs, QString()};
    return all;
}

std::unique_ptr<ProviderScope> makeScope()
{
    auto scope = std::make_unique<ProviderScope>();
    scope->overrideWithValue(clockProvider, ProgramClock([] { return kNow; }));
    return scope;
}

// The scope is declared before the window because members are destroyed in reverse: the window
// deletes its child view while the scope that view was given still exists.
struct ShownView {
    std::unique_ptr<ProviderScope> scope = makeScope();
    QWidget window;
    SwapDoneView *view = nullptr;

    ShownView()
    {
        window.resize(1280, 820);
        view = new SwapDoneView(*scope, station(), &window);
        view->setPeriodFilter(SwapPeriodFilter::All);
        view->resize(1280 - 32, 820 - 100);
        window.show();
        // Lets the events of showing the window, and those they post in turn, run before a caller
        // starts measuring.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
    }
};

// One iteration covers the whole station, so the reported time is for 5,000 texts, not for one.
void BM_SearchTexts(benchmark::State &state)
{
    for (auto _ : state)
        for (const SwapRequestDto &swap : station())
            benchmark::DoNotOptimize(SwapDoneView::searchTextOf(swap));
}
BENCHMARK(BM_SearchTexts)->Unit(benchmark::kMillisecond);

void BM_Keystroke(benchmark::State &state)
{
    ShownView shown;
    int step = 0;
    for (auto _ : state)
        shown.view->setSearch(keystrokes().at(step++ % keystrokes().size()));
    // Counts the rows left by the last text typed, so the figure depends on where in the cycle the
    // iterations stopped.
    state.counters["rows"] = double(shown.view->model()->rowCount());
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond);

void BM_PaintViewport(benchmark::State &state)
{
    ShownView shown;
    QListView *list = shown.view->listView();
    // Done ahead of the loop, so that its cost stays out of the paint time.
    settleBatchedLayout(*list);
    QImage image(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        list->viewport()->render(&painter);
    }
    state.counters["rows"] = double(shown.view->model()->rowCount());
}
BENCHMARK(BM_PaintViewport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which loads the platform plugin in its constructor.
    preferOffscreenPlatform();
    QApplication app(argc, argv);
    installBenchLook();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // This first call to station() also generates the swaps, before any benchmark's clock runs.
    std::printf("swaps %lld\n", static_cast<long long>(station().size()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    ShownView shown;
    // Four whole rounds of the 16 texts, so each weighs the same in the mean: 640 ms in total
    // would print as 10.00.
    constexpr int kRuns = 64;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRuns; ++i)
        shown.view->setSearch(keystrokes().at(i % keystrokes().size()));
    std::printf("keystroke ms %.2f\n", double(timer.nsecsElapsed()) / 1e6 / kRuns);
    return 0;
}
