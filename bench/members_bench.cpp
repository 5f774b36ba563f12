// The member list of a generated organisation: 5,000 members over 60
// stations, every tenth an administrator, most in one or two stations,
// offscreen. Run it on one core:
//
//   QT_QPA_PLATFORM=offscreen taskset -c 0 build/ci/bench/members_bench
//
// The last line is "keystroke ms X": one search keystroke, the members
// filtered by their prepared search texts, the list model reset and the
// list laid out again; the goal is X below 16.

#include "bench_app.h"
#include "features/admin/members/members_section.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kMembers = 5000;
constexpr int kStations = 60;

const QStringList kFirstNames{u"Anna"_s, u"Eva"_s, u"Lena"_s, u"Max"_s, u"Paul"_s, u"Sara"_s, u"Jonas"_s,
                              u"Marie"_s, u"Lukas"_s, u"Sophie"_s, u"Felix"_s, u"Laura"_s};
const QStringList kLastNames{u"Huber"_s, u"Berger"_s, u"Moser"_s, u"Gruber"_s, u"Wolf"_s, u"Auer"_s,
                             u"Bauer"_s, u"Pichler"_s, u"Steiner"_s, u"Hofer"_s, u"Leitner"_s, u"Fuchs"_s};

QList<MemberDto> organisation()
{
    QList<MemberDto> members;
    members.reserve(kMembers);
    for (int i = 0; i < kMembers; ++i) {
        MemberDto member;
        member.membershipId = 10000 + i;
        member.userId = 1 + i;
        // The first name changes with every member and the last name with every seventh; the index
        // at the end makes the name unique. Member 7 is Marie Berger 7, whose mail address begins
        // with marie.berger.7.
        member.displayName = kFirstNames.at(i % kFirstNames.size()) + u' ' + kLastNames.at((i / 7) % kLastNames.size())
            + u' ' + QString::number(i);
        // Every ninth member, beginning with the first, gets no address, so that case is in the
        // data too.
        if (i % 9 != 0)
            member.email = member.displayName.toLower().replace(u' ', u'.') + u"@klinikum.example.at"_s;
        member.role = i % 10 == 0 ? OrgRole::OrgAdmin : OrgRole::Member;
        member.status = MembershipStatus::Active;
        member.joinedAt = QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC);
        // Multiples of 5 get no station, other multiples of 3 get two, the rest one. Of fifteen
        // members in a row that makes three without, four with two and eight with one.
        const int stations = i % 5 == 0 ? 0 : (i % 3 == 0 ? 2 : 1);
        for (int s = 0; s < stations; ++s) {
            // The two stations of a member lie 13 apart modulo 60 and so are never the same.
            // Member 3 gets 21 and 34, which become the ids 22 and 35.
            const int station = (i * 7 + s * 13) % kStations;
            member.stations.append({station + 1, u"Station "_s + QString::number(station + 1) + u" – Innere"_s,
                                    (i + s) % 12 == 0 ? StationRole::StationAdmin : StationRole::Employee});
        }
        members.append(member);
    }
    return members;
}

const QStringList kQueries{u"m"_s, u"mo"_s, u"mos"_s, u"mose"_s, u"station 1"_s, u"station 12"_s, u""_s};

struct Fixture {
    QList<MemberDto> members = organisation();
};

Fixture &fixture()
{
    // Generated on first use; main does that under its own timer, ahead of the benchmarks.
    static Fixture f;
    return f;
}

// The wide list's place in a 1280 × 820 window: the master pane beside the
// menu, below the shell's bar, the tabs and the search.
QSize listSize()
{
    return {380, 820 - 64 - 44 - 64};
}

// After a model reset an item view puts its layout off to a later turn of the event loop. Calling
// doItemsLayout here does it at once, so its cost falls within the measured step.
void keystroke(MemberListModel &model, MemberListView &view, int step)
{
    model.setSearch(kQueries.at(step % kQueries.size()));
    view.doItemsLayout();
}

void BM_SearchTexts(benchmark::State &state)
{
    for (auto _ : state) {
        // A new model in each iteration makes setMembers start from nothing; building and
        // destroying the model is part of the time.
        MemberListModel model;
        model.setMembers(fixture().members);
        benchmark::DoNotOptimize(model.rowCount());
    }
}
BENCHMARK(BM_SearchTexts)->Unit(benchmark::kMillisecond);

void BM_Keystroke(benchmark::State &state)
{
    MemberListModel model;
    model.setMembers(fixture().members);
    MemberListView view(&model);
    view.resize(listSize());
    view.show();
    int step = 0;
    for (auto _ : state)
        keystroke(model, view, step++);
    // This is the count left by the last query that ran, so it depends on the number of
    // iterations.
    state.counters["rows"] = double(model.rowCount());
}
BENCHMARK(BM_Keystroke)->Unit(benchmark::kMillisecond);

void BM_PaintViewport(benchmark::State &state)
{
    MemberListModel model;
    model.setMembers(fixture().members);
    MemberListView view(&model);
    view.resize(listSize());
    view.show();
    settleBatchedLayout(view);
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // One frame per iteration, drawn into memory. The painter is made and ended inside the loop,
    // so its set-up counts too.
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
    preferOffscreenPlatform();
    QApplication app(argc, argv);
    installBenchLook();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QElapsedTimer cold;
    cold.start();
    (void)fixture();
    std::printf("fixture ms %.2f (%lld members)\n", double(cold.nsecsElapsed()) / 1e6,
                static_cast<long long>(fixture().members.size()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    MemberListModel model;
    model.setMembers(fixture().members);
    MemberListView view(&model);
    view.resize(listSize());
    view.show();
    // Finishes the first full layout before the timer starts.
    settleBatchedLayout(view);
    // Seventy steps are ten rounds of the seven queries, so each weighs the same in the mean.
    constexpr int kRuns = 70;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kRuns; ++i)
        keystroke(model, view, i);
    std::printf("keystroke ms %.2f\n", double(timer.nsecsElapsed()) / 1e6 / kRuns);
    return 0;
}
