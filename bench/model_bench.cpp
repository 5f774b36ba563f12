// Reading and looking up a large month plan: 80 people × 31 days with one
// duty per cell, 400 findings, 40 pool duties, time-off and sick marks.
// Prints, last, how much building the records adds to parsing the text.

#include "core/models/json_utils.h"
#include "core/models/plan_models.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {
// The generated ids and dates follow from these numbers: people have the ids 100 to 179, and days
// are offsets from 0 to 30 added to kBenchFirstDay.
constexpr int kBenchPeople = 80;
constexpr int kBenchDays = 31;
constexpr int kBenchFindings = 400;
constexpr int kBenchPoolDuties = 40;
// Must stay a power of two, because the lookup loops wrap their index with & (kBenchLookups - 1)
// instead of a division: step 4097 reads cell 1.
constexpr int kBenchLookups = 4096;
const QDate kBenchFirstDay(2025, 3, 1);

std::string benchDate(int day)
{
    return dateToJson(kBenchFirstDay.addDays(day)).toStdString();
}

Json benchShiftType(int id, const char *code, const char *category, const char *start, const char *end)
{
    return Json{{"id", id},          {"stationId", 7},       {"code", code},        {"name", std::string("Dienst ") + code},
                {"category", category}, {"startTime", start}, {"endTime", end},      {"breakMinutes", 30},
                {"color", "#4A90D9"},  {"absenceKind", nullptr}, {"accountTypeId", nullptr},
                {"creditMode", "NONE"}, {"requiredQualification", nullptr}, {"sortOrder", id},
                {"active", true},      {"durationMinutes", 480}, {"workMinutes", 450},
                {"catalogWarnings", Json::array()}};
}

// Builds the plan as a JSON tree and writes it out as text, so the benchmarks begin from a string.
// Its parts refer to one another by id (people, shift types) and by count (the validation
// summary), and these have to be changed together.
std::string makePlanText()
{
    // The fixed seed gives the same plan on every run. The draws are taken in sequence, so an
    // extra rng() call changes what is drawn after it.
    std::mt19937 rng(42);
    Json plan = Json::object();
    plan["id"] = 901;
    plan["stationId"] = 7;
    plan["stationName"] = "Station 3B – Innere Medizin";
    plan["year"] = 2025;
    plan["month"] = 3;
    plan["status"] = "WRITING";
    plan["version"] = 57;
    plan["deadline"] = "2025-02-20";
    plan["statusChangedAt"] = "2025-02-01T08:00:00.000Z";
    plan["statusChangedBy"] = Json{{"id", 1}, {"displayName", "Maria Leitner"}, {"gender", "FEMALE"}};
    plan["releasedAt"] = nullptr;
    plan["releaseAcknowledgement"] = nullptr;

    Json days = Json::array();
    for (int d = 0; d < kBenchDays; ++d) {
        const QDate date = kBenchFirstDay.addDays(d);
        // Qt counts weekdays from Monday as 1 to Sunday as 7, so 6 and up is the weekend. 1 March
        // 2025 is a Saturday and gets weekday 6.
        days.push_back(Json{{"date", benchDate(d)}, {"weekday", date.dayOfWeek()},
                            {"weekend", date.dayOfWeek() >= 6}, {"holiday", nullptr}});
    }
    plan["days"] = days;
    // The Mondays to Fridays of March 2025, written as a number; like the year and month above it
    // does not follow kBenchFirstDay.
    plan["workingDays"] = 21;

    Json employees = Json::array();
    Json order = Json::array();
    for (int p = 0; p < kBenchPeople; ++p) {
        const int userId = 100 + p;
        const std::string name = "Person " + std::to_string(p);
        employees.push_back(Json{{"userId", userId}, {"displayName", name}, {"qualification", p % 3 ? "PFA" : "DGKP"},
                                 {"gender", p % 2 ? "MALE" : "FEMALE"}, {"weeklyMinutes", 2400},
                                 {"targetMinutes", 9600}, {"writingPosition", p + 1}, {"role", "EMPLOYEE"}});
        // The first ten people have completed their turn, which makes person 110 the first one
        // still open and the current writer below.
        order.push_back(Json{{"userId", userId}, {"displayName", name}, {"position", p + 1},
                             {"completedAt", p < 10 ? Json("2025-02-03T10:00:00.000Z") : Json(nullptr)},
                             {"skipped", false}, {"group", p % 3 ? 2 : 1}, {"groupName", nullptr}});
    }
    plan["employees"] = employees;
    plan["writingOrder"] = order;
    plan["currentWriterUserId"] = 110;
    plan["currentWriterUserIds"] = Json::array({110, 111});

    Json shiftTypes = Json::array();
    // The ids run from 1 to 4 in the order of codes and categories further down, where an
    // assignment finds its type as kind + 1.
    shiftTypes.push_back(benchShiftType(1, "T", "DAY", "07:00", "19:00"));
    shiftTypes.push_back(benchShiftType(2, "N", "NIGHT", "19:00", "07:00"));
    shiftTypes.push_back(benchShiftType(3, "F", "DAY", "07:00", "13:00"));
    shiftTypes.push_back(benchShiftType(4, "W", "FREE", "00:00", "00:00"));
    plan["shiftTypes"] = shiftTypes;

    const char *codes[] = {"T", "N", "F", "W"};
    const char *categories[] = {"DAY", "NIGHT", "DAY", "FREE"};
    Json assignments = Json::array();
    int id = 1;
    for (int p = 0; p < kBenchPeople; ++p) {
        // One assignment for each person and day, 80 × 31 = 2480 in all, so no cell occurs twice.
        for (int d = 0; d < kBenchDays; ++d) {
            // 0 to 3 choose one of the shift types and 4 a custom duty without one, about a fifth
            // of the cells. A kind of 2 gives shiftTypeId 3, code F and category DAY.
            const int kind = int(rng() % 5);
            Json a = Json::object();
            a["id"] = id++;
            a["userId"] = 100 + p;
            a["date"] = benchDate(d);
            if (kind < 4) {
                a["shiftTypeId"] = kind + 1;
                a["code"] = codes[kind];
                a["custom"] = false;
                a["label"] = codes[kind];
                a["category"] = categories[kind];
                a["startTime"] = "07:00";
                a["endTime"] = "19:00";
            } else {
                a["shiftTypeId"] = nullptr;
                a["code"] = nullptr;
                a["custom"] = true;
                a["label"] = nullptr;
                a["category"] = nullptr;
                a["startTime"] = "08:00";
                a["endTime"] = "16:30";
            }
            a["breakMinutes"] = 30;
            a["workMinutes"] = 690;
            a["overridden"] = false;
            a["additional"] = false;
            // Both arms are wrapped in Json: without that, the string literal and nullptr would
            // meet as a char pointer, and the empty case would no longer become a JSON null.
            a["note"] = (rng() % 10 == 0) ? Json("Tausch mit Kollegin") : Json(nullptr);
            a["outOfTurn"] = false;
            a["changedAfterRelease"] = false;
            a["updatedBy"] = Json{{"id", 100 + p}, {"displayName", "Person " + std::to_string(p)}, {"gender", nullptr}};
            a["updatedAt"] = "2025-02-10T09:15:22.123Z";
            a["timeOff"] = nullptr;
            // About one cell in forty is marked sick. The marks of a person share one report id,
            // 5000 to 5079, apart from the ids from 6000 used for sickDays.
            a["sick"] = (rng() % 40 == 0) ? Json{{"reportId", 5000 + p}} : Json(nullptr);
            assignments.push_back(std::move(a));
        }
    }
    plan["assignments"] = assignments;

    Json findings = Json::array();
    // Every fourth finding, beginning with the first, is a violation: 100 of 400, leaving 300
    // warnings. The summary below states the same counts and has to follow when kBenchFindings
    // changes. Person and day are drawn separately, so a cell can have several findings or none.
    for (int f = 0; f < kBenchFindings; ++f) {
        findings.push_back(Json{{"ruleId", "AZG_" + std::to_string(f % 12)},
                                {"severity", f % 4 ? "WARNING" : "VIOLATION"},
                                {"userId", 100 + int(rng() % kBenchPeople)},
                                {"date", benchDate(int(rng() % kBenchDays))},
                                {"title", "Ruhezeit unterschritten"},
                                {"message", "Zwischen zwei Diensten liegen weniger als 11 Stunden."},
                                {"source", "AZG § 12"}});
    }
    Json employeeSummaries = Json::array();
    for (int p = 0; p < kBenchPeople; ++p)
        employeeSummaries.push_back(Json{{"userId", 100 + p}, {"targetMinutes", 9600}, {"plannedWorkMinutes", 9900},
                                         {"differenceMinutes", 300}, {"nightShifts", 4}});
    plan["validation"] = Json{{"summary", {{"violations", 100}, {"warnings", 300}, {"unclear", 0}, {"infos", 0}}},
                              {"findings", findings},
                              {"employeeSummaries", employeeSummaries},
                              {"daySummaries", Json::array()}};
    plan["openSwaps"] = Json::array({Json{{"id", 1}, {"status", "PENDING"}, {"requesterId", 101}, {"targetId", 102},
                                          {"dates", Json::array({benchDate(3), benchDate(4)})}}});
    plan["appliedSwaps"] = Json::array();

    Json timeOff = Json::array();
    Json sickDays = Json::array();
    for (int t = 0; t < 60; ++t) {
        timeOff.push_back(Json{{"requestId", 700 + t}, {"userId", 100 + int(rng() % kBenchPeople)},
                               {"date", benchDate(int(rng() % kBenchDays))}, {"kind", "FULL_DAY"},
                               {"status", t % 2 ? "APPROVED" : "REQUESTED"}, {"minutes", 480}, {"newEnd", nullptr},
                               {"label", "NG"}, {"stationId", 7}, {"accountTypeCode", "NG"}});
        sickDays.push_back(Json{{"userId", 100 + int(rng() % kBenchPeople)},
                                {"date", benchDate(int(rng() % kBenchDays))}, {"reportId", 6000 + t}});
    }
    plan["timeOffRequests"] = timeOff;
    plan["sickDays"] = sickDays;

    Json pool = Json::array();
    // Forty duties on 31 days: from d = 31 the dates start again at 1 March, so the first nine
    // days have two. The people repeat every eight duties, so those two belong to different
    // people, 40 and 47 on the first day.
    for (int d = 0; d < kBenchPoolDuties; ++d) {
        pool.push_back(Json{{"id", 300 + d}, {"poolPersonId", 40 + d % 8}, {"firstName", "Eva"},
                            {"lastName", "Pool " + std::to_string(d % 8)}, {"qualification", "DGKP"},
                            {"date", benchDate(d % kBenchDays)}, {"shiftTypeId", 1}, {"code", "T"},
                            {"custom", false}, {"label", "T"}, {"category", "DAY"}, {"startTime", "07:00"},
                            {"endTime", "19:00"}, {"workMinutes", 690}, {"note", nullptr},
                            {"updatedBy", nullptr}, {"updatedAt", nullptr}});
    }
    plan["poolDuties"] = pool;
    plan["openMarketOffers"] = Json::array();
    return plan.dump();
}

const std::string &planText()
{
    // Built once; main asks for its size first, so the work is over before the benchmarks start.
    static const std::string kText = makePlanText();
    return kText;
}

// Draws only people and days the plan contains, so each key names a cell with an assignment. The
// keys are prepared ahead so that drawing them is not timed, and the seed keeps their order the
// same in each run.
std::vector<CellKey> randomCells()
{
    std::mt19937 rng(7);
    std::vector<CellKey> cells;
    cells.reserve(kBenchLookups);
    for (int i = 0; i < kBenchLookups; ++i)
        cells.push_back(CellKey{100 + qint64(rng() % kBenchPeople), kBenchFirstDay.addDays(rng() % kBenchDays)});
    return cells;
}

// The baseline: parsing the text into a JSON tree, and destroying the tree again at the end of
// each iteration.
void BM_ParseText(benchmark::State &state)
{
    const std::string &text = planText();
    for (auto _ : state) {
        Json json = Json::parse(text);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseText)->Unit(benchmark::kMillisecond);

// Parses the same text and builds the plan from it, so the time beyond BM_ParseText is the cost of
// the records.
void BM_ParseAndFromJson(benchmark::State &state)
{
    const std::string &text = planText();
    for (auto _ : state) {
        auto plan = std::make_shared<const MonthPlanDto>(MonthPlanDto::fromJson(Json::parse(text)));
        benchmark::DoNotOptimize(plan);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseAndFromJson)->Unit(benchmark::kMillisecond);

void BM_AssignmentFor(benchmark::State &state)
{
    const auto plan = std::make_shared<const MonthPlanDto>(MonthPlanDto::fromJson(Json::parse(planText())));
    const auto cells = randomCells();
    (void)plan->assignmentFor(cells.front()); // the index is built once, outside the timing
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plan->assignmentFor(cells[i++ & (kBenchLookups - 1)]));
    }
}
BENCHMARK(BM_AssignmentFor);

void BM_FindingsForCell(benchmark::State &state)
{
    const auto plan = std::make_shared<const MonthPlanDto>(MonthPlanDto::fromJson(Json::parse(planText())));
    const auto cells = randomCells();
    (void)plan->validation().findingsForCell(cells.front());
    size_t i = 0;
    for (auto _ : state) {
        // Taking the address keeps the returned reference as it is, so no list of findings is
        // copied in the timed loop.
        benchmark::DoNotOptimize(&plan->validation().findingsForCell(cells[i++ & (kBenchLookups - 1)]));
    }
}
BENCHMARK(BM_FindingsForCell);

void BM_CellLookupsCombined(benchmark::State &state)
{
    const auto plan = std::make_shared<const MonthPlanDto>(MonthPlanDto::fromJson(Json::parse(planText())));
    const auto cells = randomCells();
    size_t i = 0;
    for (auto _ : state) {
        const CellKey &cell = cells[i++ & (kBenchLookups - 1)];
        benchmark::DoNotOptimize(plan->timeOffFor(cell.personId, cell.date));
        benchmark::DoNotOptimize(plan->sickReportIdFor(cell));
    }
}
BENCHMARK(BM_CellLookupsCombined);

// Keeps the real time per iteration of the two reading benchmarks.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Repetitions also bring aggregate rows such as mean and median. These are skipped,
            // and of several repetitions the last one counts.
            if (run.run_type != Run::RT_Iteration)
                continue;
            const std::string name = run.benchmark_name();
            // rfind with position 0 tests only the start of the name, so a suffix added by the
            // library does not matter.
            if (name.rfind("BM_ParseText", 0) == 0)
                m_parse = run.GetAdjustedRealTime();
            else if (name.rfind("BM_ParseAndFromJson", 0) == 0)
                m_parseAndBuild = run.GetAdjustedRealTime();
        }
    }
    double parse() const { return m_parse; }
    double parseAndBuild() const { return m_parseAndBuild; }

private:
    // Zero means the benchmark did not run, for instance because a filter left it out.
    double m_parse = 0;
    double m_parseAndBuild = 0;
};
} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::printf("plan text: %zu bytes\n", planText().size());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Both times are in milliseconds, so the unit cancels out: 10 for parsing and 14 for both
    // steps print 1.40. The line is left out when either time is missing.
    if (reporter.parse() > 0 && reporter.parseAndBuild() > 0)
        std::printf("ratio (parse + fromJson) / parse: %.2f\n", reporter.parseAndBuild() / reporter.parse());
    return 0;
}
