// Requests per second of ApiClient against the loopback test server, beside a
// bare QNetworkAccessManager loop sending the same requests and decoding the
// same JSON. The difference per request is the client's own overhead (gate,
// headers, coroutines, the two wait timers, error mapping).

#include "core/api/api_client.h"
#include "core/stacks/qt_http_client.h"
#include "support/http_test_server.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kApiBenchRequests = 2000;
constexpr int kApiBenchInFlight = 16;

struct Fixture {
    HttpTestServer server;
    // One connection pool for both loops.
    std::shared_ptr<QtHttpClient> http = std::make_shared<QtHttpClient>();
    std::shared_ptr<ApiClient> client;

    Fixture()
    {
        server.on("GET", "/api/ping", HttpTestServer::Reply::json(Json{{"ok", true}, {"n", 1}}));
        client = std::make_shared<ApiClient>(server.url("/api"), http);
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

// Mean nanoseconds per request, by benchmark name, for the closing summary.
std::map<std::string, double> &perRequestNs()
{
    static std::map<std::string, double> values;
    return values;
}

// One worker: sends its share of requests one after another.
QCoro::Task<void> apiWorker(std::shared_ptr<ApiClient> client, int count, int *remaining, QEventLoop *loop)
{
    for (int i = 0; i < count; ++i) {
        const Json reply = co_await client->get(QStringLiteral("/ping"));
        benchmark::DoNotOptimize(reply);
    }
    if (--*remaining == 0)
        loop->quit();
}

void runApi(int inFlight)
{
    QEventLoop loop;
    int remaining = inFlight;
    for (int w = 0; w < inFlight; ++w) {
        auto task = apiWorker(fixture().client, kApiBenchRequests / inFlight, &remaining, &loop);
        Q_UNUSED(task);
    }
    if (remaining > 0)
        loop.exec();
}

// The bare loop: same request headers, body read and decoded, no pipeline.
void bareWorker(QNetworkAccessManager *http, const QUrl &url, int count, int *remaining, QEventLoop *loop)
{
    if (count == 0) {
        if (--*remaining == 0)
            loop->quit();
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Accept-Language", "de-AT");
    QNetworkReply *reply = http->get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
        const Json body = Json::parse(reply->readAll().toStdString());
        benchmark::DoNotOptimize(body);
        reply->deleteLater();
        bareWorker(http, url, count - 1, remaining, loop);
    });
}

void runBare(int inFlight)
{
    QEventLoop loop;
    int remaining = inFlight;
    const QUrl url(fixture().server.url("/api/ping"));
    for (int w = 0; w < inFlight; ++w)
        bareWorker(&fixture().http->manager(), url, kApiBenchRequests / inFlight, &remaining, &loop);
    if (remaining > 0)
        loop.exec();
}

template<void (*Run)(int)>
void benchRequests(benchmark::State &state)
{
    const int inFlight = int(state.range(0));
    Run(inFlight); // warm the connections
    for (auto _ : state)
        Run(inFlight);
    const double requests = double(state.iterations()) * kApiBenchRequests;
    state.SetItemsProcessed(int64_t(requests));
    state.counters["req/s"] = benchmark::Counter(requests, benchmark::Counter::kIsRate);
}

void BM_ApiClient(benchmark::State &state) { benchRequests<runApi>(state); }
void BM_BareQnam(benchmark::State &state) { benchRequests<runBare>(state); }

BENCHMARK(BM_ApiClient)->Arg(1)->Arg(kApiBenchInFlight)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_BareQnam)->Arg(1)->Arg(kApiBenchInFlight)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

// Keeps the best per-request time of each benchmark (over repetitions, the
// one least disturbed by other load) for the summary.
class SummaryReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                const double ns = run.GetAdjustedRealTime() * 1e6 / kApiBenchRequests;
                const auto [it, inserted] = perRequestNs().emplace(run.run_name.str(), ns);
                if (!inserted && ns < it->second)
                    it->second = ns;
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n%-12s %12s %12s %14s %14s %8s\n", "in flight", "ours req/s", "bare req/s", "ours us/req",
                "overhead us", "ratio");
    for (const int inFlight : {1, kApiBenchInFlight}) {
        const std::string suffix = "/" + std::to_string(inFlight) + "/min_time:1.000/real_time";
        // run_name leaves out the repetition suffix, so repetitions fold into one entry.
        const auto ours = perRequestNs().find("BM_ApiClient" + suffix);
        const auto bare = perRequestNs().find("BM_BareQnam" + suffix);
        if (ours == perRequestNs().end() || bare == perRequestNs().end())
            continue;
        std::printf("%-12d %12.0f %12.0f %14.1f %14.1f %8.2f\n", inFlight, 1e9 / ours->second, 1e9 / bare->second,
                    ours->second / 1e3, (ours->second - bare->second) / 1e3, ours->second / bare->second);
    }
    return 0;
}
