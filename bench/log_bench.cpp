// The station's month of the log on a generated month: 2,000 changes of 40
// people over 31 days, every kind, swaps, time off and changes after the
// release, offscreen. Run it on one core:
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0 build/default/bench/log_bench
//
// The last line is "filter ms X": one filter change, the month filtered and
// the table's model reset; the goal is X below 16.

#include "bench_app.h"
#include "features/activity/log_providers.h"
#include "features/activity/widgets/log_station_view.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QScrollBar>

#include <cstdio>

namespace {

// Starts on the full hour and ends at half past; an end of 24 wraps to 00:30. The work minutes are
// taken as given, not worked out from the times.
PlanCellValue duty(const char *code, int start, int end, qint64 work)
{
    PlanCellValue v;
    v.code = QString::fromLatin1(code);
    v.color = QStringLiteral("#1E7FE6");
    v.start = LocalTime(start, 0);
    v.end = LocalTime(end % 24, 30);
    v.workMinutes = work;
    v.breakMinutes = 30;
    v.duty = true;
    return v;
}

// Every field is computed from constants and the index i, without a random source, so each run
// measures the same month.
QList<PlanChange> generateMonth()
{
    // The list has twelve entries and is read with i % 12; a kind added here needs that divisor
    // raised too.
    static const PlanChangeKind kinds[] = {
        PlanChangeKind::Entered,   PlanChangeKind::Extended, PlanChangeKind::Shortened, PlanChangeKind::Deleted,
        PlanChangeKind::Changed,   PlanChangeKind::Swapped,  PlanChangeKind::TimeOff,   PlanChangeKind::Vacation,
        PlanChangeKind::TimeOffRevoked, PlanChangeKind::Sick, PlanChangeKind::Cover,    PlanChangeKind::SickEnded};
    QList<PlanChange> changes;
    changes.reserve(2000);
    for (int i = 0; i < 2000; ++i) {
        PlanChange c;
        c.id = QStringLiteral("c%1").arg(i);
        // Spreads the index over the days in rising order: i = 0 gives 1 March, i = 1000 gives 16
        // March (31000 / 2000 = 15, plus 1) and i = 1999 gives 31 March.
        c.date = QDate(2025, 3, 1 + i * 31 / 2000);
        // Each change is made the day before its duty, between 06:00 and 19:59 UTC, so the first
        // ones fall in February.
        c.at = QDateTime(c.date.addDays(-1), QTime(6 + i % 14, i % 60), Qt::UTC);
        // 7 and 40 share no factor, so forty changes in a row touch all 40 people, whose ids run
        // from 100 to 139.
        const int person = (i * 7) % 40;
        c.user = ActivityPerson{100 + person, QStringLiteral("Person %1 Nachname").arg(person)};
        c.station = ActivityStation{7, QStringLiteral("Interne 3 – Kardiologie")};
        c.kind = kinds[i % 12];
        c.status = i % 41 == 0 ? PlanChangeStatus::Rejected : PlanChangeStatus::Applied;
        c.title = QStringLiteral("Dienst geändert");
        c.actor = ActivityActor{9, QStringLiteral("Maria Leitner"), ActivityActorRole::StationAdmin};
        c.afterRelease = i % 4 == 0;
        c.before = duty("F", 6, 14, 450);
        c.after = duty("S", 13, 21, 450);
        // Cycles through -60, -30, 0, 30 and 60 minutes, so gains, losses and no difference all
        // occur.
        c.deltaMinutes = (i % 5 - 2) * 30;
        if (c.kind == PlanChangeKind::Swapped) {
            // An empty swap is put in first so that the lines below have an object to write to.
            // The counterpart is the next person, wrapping from 139 back to 100, and so never the
            // person of the change.
            c.swap = PlanChangeSwap{};
            c.swap->counterpart = ActivityPerson{100 + (person + 1) % 40, QStringLiteral("Gegenüber")};
            c.swap->otherDate = c.date.addDays(1);
        }
        if (c.kind == PlanChangeKind::TimeOff || c.kind == PlanChangeKind::Vacation) {
            c.timeOff = PlanChangeTimeOff{};
            c.timeOff->accountLabel = c.kind == PlanChangeKind::Vacation ? QStringLiteral("Urlaub")
                                                                         : QStringLiteral("Zeitausgleich");
            c.timeOff->from = c.date;
            // Both ends count: 10 to 12 March makes the 3 days set below.
            c.timeOff->to = c.date.addDays(2);
            c.timeOff->days = 3;
        }
        changes << c;
    }
    return changes;
}

const QList<PlanChange> &month()
{
    static const QList<PlanChange> changes = generateMonth();
    return changes;
}

const QList<LogStationFilter> &filters()
{
    // BM_Filter and BM_KindCounts pick their filter by position (3 and 1), so reordering the list
    // changes what they measure. The ids 107 and 121 belong to generated people.
    static const QList<LogStationFilter> all{
        LogStationFilter{std::nullopt, LogKindFilter::Swapped, false},
        LogStationFilter{qint64(107), std::nullopt, false},
        LogStationFilter{std::nullopt, std::nullopt, true},
        LogStationFilter{qint64(121), LogKindFilter::Absence, true},
        LogStationFilter{},
    };
    return all;
}

// Filters the month with the next filter and resets the table's model.
void filterStep(LogStationTableModel &model, int step)
{
    model.setChanges(filterLogChanges(month(), filters().at(step % filters().size())));
}

void BM_Filter(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(filterLogChanges(month(), filters().at(3)));
}
BENCHMARK(BM_Filter)->Unit(benchmark::kMillisecond);

void BM_KindCounts(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(logKindCounts(month(), filters().at(1)));
}
BENCHMARK(BM_KindCounts)->Unit(benchmark::kMillisecond);

void BM_People(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(logPeople(month()));
}
BENCHMARK(BM_People)->Unit(benchmark::kMillisecond);

void BM_FilterChange(benchmark::State &state)
{
    LogStationTableModel model;
    int step = 0;
    for (auto _ : state)
        filterStep(model, step++);
}
BENCHMARK(BM_FilterChange)->Unit(benchmark::kMillisecond);

void BM_PaintViewport(benchmark::State &state)
{
    LogStationTable table({});
    table.setChanges(month());
    table.resize(1280 - 96 - 48, 820 - 64 - 180);
    table.show();
    QListView *view = table.view();
    // Layout and scrolling are done before the timing, and the image then takes the viewport's
    // settled size.
    settleBatchedLayout(*view);
    QImage image(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        view->viewport()->render(&painter);
    }
    state.counters["rows"] = double(table.model()->rowCount());
}
BENCHMARK(BM_PaintViewport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    preferOffscreenPlatform();
    QApplication app(argc, argv);
    installBenchLook();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // This first call of month() generates the changes, which keeps that cost out of the
    // benchmarks.
    std::printf("changes %lld\n", static_cast<long long>(month().size()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    LogStationTableModel model;
    // Sixty steps are twelve rounds of the five filters, so each has the same weight in the mean.
    constexpr int kRuns = 60;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRuns; ++i)
        filterStep(model, i);
    std::printf("filter ms %.2f\n", double(timer.nsecsElapsed()) / 1e6 / kRuns);
    return 0;
}
