#include "core/state/provider.h"

#include <QCoro/QCoroTimer>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

struct Counters {
    int clientBuilds = 0;
    int fetches = 0;
    int familyBuilds = 0;
    int familyDisposals = 0;
    int attempts = 0;
    int failuresBeforeSuccess = 0;
};
Counters counters;

class NetworkFailure final : public std::runtime_error {
public:
    NetworkFailure() : std::runtime_error("no reply") {}
};

class ServerUrl final : public Controller<QString> {
public:
    QString build(Ref &) override { return QStringLiteral("https://a.example/api"); }
    void set(QString url) { setState(std::move(url)); }
};
const ControllerProvider<ServerUrl> serverUrlProvider("serverUrl");

struct Client {
    QString baseUrl;
    int generation = 0;
};
const Provider<std::shared_ptr<const Client>> clientProvider("client", [](Ref &ref) {
    ++counters.clientBuilds;
    return std::make_shared<const Client>(Client{ref.watch(serverUrlProvider), counters.clientBuilds});
});

const FutureProvider<QString> listProvider("list", [](Ref ref) -> QCoro::Task<QString> {
    const auto client = ref.watch(clientProvider);
    ++counters.fetches;
    co_await QCoro::sleepFor(1ms);
    co_return client->baseUrl + QStringLiteral("/items");
});

// Depends on another async provider through ref.future().
int lengthBuilds = 0;
const FutureProvider<int> lengthProvider("length", [](Ref ref) -> QCoro::Task<int> {
    ++lengthBuilds;
    const QString list = co_await ref.future(listProvider);
    co_return int(list.size());
});

const FutureProviderFamily<QString, int> stationProvider("station", [](Ref ref, int id) -> QCoro::Task<QString> {
    ++counters.familyBuilds;
    ref.onDispose([] { ++counters.familyDisposals; });
    co_await QCoro::sleepFor(1ms);
    co_return QStringLiteral("Station %1").arg(id);
});

const FutureProvider<QString> flakyProvider("flaky", [](Ref) -> QCoro::Task<QString> {
    ++counters.attempts;
    co_await QCoro::sleepFor(1ms);
    if (counters.attempts <= counters.failuresBeforeSuccess)
        throw NetworkFailure();
    co_return QStringLiteral("ok");
});

// The first build is slow, every later one fast: the slow one must not win.
const FutureProvider<QString> racingProvider("racing", [](Ref) -> QCoro::Task<QString> {
    const int run = ++counters.fetches;
    co_await QCoro::sleepFor(run == 1 ? 60ms : 1ms);
    co_return run == 1 ? QStringLiteral("old") : QStringLiteral("new");
});

class CounterController final : public Controller<int> {
public:
    int build(Ref &) override { return 0; }
    void increment() { setState(state() + 1); }
};
const ControllerProvider<CounterController> counterProvider("counter");

class TodoController final : public AsyncController<QStringList> {
public:
    QCoro::Task<QStringList> build(Ref) override
    {
        co_await QCoro::sleepFor(1ms);
        co_return QStringList{QStringLiteral("a")};
    }
    void add(const QString &item)
    {
        QStringList items = state().hasValue() ? state().value() : QStringList();
        items << item;
        setData(items);
    }
};
const ControllerProvider<TodoController> todoProvider("todo");

// Counts its living instances, so a test sees whether a released controller is freed.
int livingControllers = 0;
class TrackedController final : public Controller<int> {
public:
    TrackedController() { ++livingControllers; }
    ~TrackedController() override { --livingControllers; }
    int build(Ref &) override { return 1; }
};
const ControllerProvider<TrackedController> trackedProvider("tracked");
class TrackedAsyncController final : public AsyncController<int> {
public:
    TrackedAsyncController() { ++livingControllers; }
    ~TrackedAsyncController() override { --livingControllers; }
    QCoro::Task<int> build(Ref) override { co_return 2; }
};
const ControllerProvider<TrackedAsyncController> trackedAsyncProvider("trackedAsync");

bool isNetworkFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const NetworkFailure &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

class ProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { counters = Counters(); }

    void replacingTheClientRebuildsDependentsAndRefetches()
    {
        ProviderScope scope;
        QList<AsyncValue<QString>> seen;
        auto subscription = scope.listen(listProvider, [&](const AsyncValue<QString> &v) { seen << v; });
        QTRY_VERIFY(scope.read(listProvider).hasData());
        QCOMPARE(scope.read(listProvider).value(), QStringLiteral("https://a.example/api/items"));
        QCOMPARE(counters.clientBuilds, 1);

        scope.controller(serverUrlProvider).set(QStringLiteral("https://b.example/api"));
        QCOMPARE(counters.clientBuilds, 2);
        // Reloading keeps the previous data visible.
        QVERIFY(scope.read(listProvider).isRefreshing());
        QCOMPARE(scope.read(listProvider).value(), QStringLiteral("https://a.example/api/items"));
        QTRY_COMPARE(scope.read(listProvider).hasData(), true);
        QCOMPARE(scope.read(listProvider).value(), QStringLiteral("https://b.example/api/items"));
        QCOMPARE(counters.fetches, 2);
        QVERIFY(seen.size() >= 2);
        QCOMPARE(seen.last().value(), QStringLiteral("https://b.example/api/items"));
    }

    void settingTheSameValueChangesNothing()
    {
        ProviderScope scope;
        auto subscription = scope.listen(clientProvider, [](const auto &) {});
        scope.controller(serverUrlProvider).set(QStringLiteral("https://a.example/api"));
        QCOMPARE(counters.clientBuilds, 1);
    }

    void futureDependencyWaitsForData()
    {
        ProviderScope scope;
        lengthBuilds = 0;
        auto subscription = scope.listen(lengthProvider, [](const auto &) {});
        QTRY_VERIFY(scope.read(lengthProvider).hasData());
        QCOMPARE(scope.read(lengthProvider).value(), int(QStringLiteral("https://a.example/api/items").size()));
        // Waiting for the list does not make a second build when the list arrives.
        QCOMPARE(lengthBuilds, 1);
        QCOMPARE(counters.fetches, 1);
        scope.controller(serverUrlProvider).set(QStringLiteral("https://longer.example/api"));
        QTRY_COMPARE(scope.read(lengthProvider).hasData(), true);
        QCOMPARE(scope.read(lengthProvider).value(), int(QStringLiteral("https://longer.example/api/items").size()));
    }

    void unwatchedFamilyMemberIsReleased()
    {
        ProviderScope scope;
        {
            auto one = scope.listen(stationProvider(1), [](const auto &) {});
            auto two = scope.listen(stationProvider(2), [](const auto &) {});
            QVERIFY(&stationProvider(1) == &stationProvider(1));
            QTRY_VERIFY(scope.read(stationProvider(1)).hasData());
            QCOMPARE(scope.read(stationProvider(2)).value(), QStringLiteral("Station 2"));
            QCOMPARE(counters.familyBuilds, 2);
            one.reset();
            QTRY_VERIFY(!scope.exists(stationProvider(1)));
            QVERIFY(scope.exists(stationProvider(2)));
            QCOMPARE(counters.familyDisposals, 1);
        }
        QTRY_VERIFY(!scope.exists(stationProvider(2)));
        // Watching again starts afresh.
        auto again = scope.listen(stationProvider(1), [](const auto &) {});
        QCOMPARE(counters.familyBuilds, 3);
        // Let the fetch end, so that no coroutine outlives the test.
        QTRY_VERIFY(scope.read(stationProvider(1)).hasData());
    }

    void watchEndsWithTheOwner()
    {
        ProviderScope scope;
        auto *owner = new QObject;
        QStringList seen;
        watchProvider(owner, scope, stationProvider(7), [&](const AsyncValue<QString> &v) {
            if (v.hasData())
                seen << v.value();
        });
        QTRY_COMPARE(seen, QStringList{QStringLiteral("Station 7")});
        delete owner;
        QTRY_VERIFY(!scope.exists(stationProvider(7)));
    }

    void overridesReplaceBuilds()
    {
        ProviderScope scope;
        scope.overrideWith(serverUrlProvider, [] {
            auto controller = std::make_unique<ServerUrl>();
            return controller;
        });
        scope.overrideWithValue(clientProvider, std::make_shared<const Client>(Client{QStringLiteral("http://127.0.0.1:1"), 99}));
        scope.overrideWith(stationProvider(3), [](Ref) -> QCoro::Task<QString> { co_return QStringLiteral("fake"); });
        QCOMPARE(scope.read(clientProvider)->generation, 99);
        QCOMPARE(counters.clientBuilds, 0);
        // A build that ends without suspending gives data at once.
        QCOMPARE(scope.read(stationProvider(3)).value(), QStringLiteral("fake"));
    }

    void retriesNetworkFailures_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("retryAllowed");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("endsWithData");
        QTest::newRow("first retry succeeds") << 1 << true << 2 << true;
        QTest::newRow("second retry succeeds") << 2 << true << 3 << true;
        QTest::newRow("twice, then the error stays") << 5 << true << 3 << false;
        QTest::newRow("policy refuses") << 5 << false << 1 << false;
    }
    void retriesNetworkFailures()
    {
        QFETCH(int, failures);
        QFETCH(bool, retryAllowed);
        QFETCH(int, attempts);
        QFETCH(bool, endsWithData);
        counters.failuresBeforeSuccess = failures;
        ProviderScope scope;
        scope.setRetryDelays({1ms, 2ms});
        scope.setRetryPolicy([retryAllowed](std::exception_ptr e) { return retryAllowed && isNetworkFailure(e); });
        auto subscription = scope.listen(flakyProvider, [](const auto &) {});
        QTRY_VERIFY(!scope.read(flakyProvider).isLoading());
        QCOMPARE(scope.read(flakyProvider).hasData(), endsWithData);
        QCOMPARE(counters.attempts, attempts);
        QTest::qWait(20);
        QCOMPARE(counters.attempts, attempts);
    }

    void lateResultOfReplacedBuildIsDropped()
    {
        ProviderScope scope;
        auto subscription = scope.listen(racingProvider, [](const auto &) {});
        scope.invalidate(racingProvider);
        QTRY_VERIFY(scope.read(racingProvider).hasData());
        const auto settled = scope.read(racingProvider);
        QCOMPARE(settled.value(), QStringLiteral("new"));
        QTest::qWait(100);
        // Copied and checked first: a state without data must fail the test, not crash it.
        const auto later = scope.read(racingProvider);
        QVERIFY(later.hasData());
        QCOMPARE(later.value(), QStringLiteral("new"));
    }

    void controllersChangeState()
    {
        ProviderScope scope;
        QList<int> seen;
        auto subscription = scope.listen(counterProvider, [&](int v) { seen << v; });
        scope.controller(counterProvider).increment();
        scope.controller(counterProvider).increment();
        QCOMPARE(seen, (QList<int>{1, 2}));
        QCOMPARE(scope.read(counterProvider), 2);

        auto todos = scope.listen(todoProvider, [](const auto &) {});
        QTRY_VERIFY(scope.read(todoProvider).hasData());
        scope.controller(todoProvider).add(QStringLiteral("b"));
        QCOMPARE(scope.read(todoProvider).value(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    }

    void controllersAreFreed()
    {
        livingControllers = 0;
        {
            ProviderScope scope;
            QCOMPARE(scope.read(trackedProvider), 1);
            QTRY_VERIFY(scope.read(trackedAsyncProvider).hasData());
            auto watched = scope.listen(trackedProvider, [](const auto &) {});
            QCOMPARE(livingControllers, 2);
        }
        // The controller's own Ref must not keep its element alive past the scope.
        QCOMPARE(livingControllers, 0);
    }

    void scopeEndsWhileFetching()
    {
        auto scope = std::make_unique<ProviderScope>();
        auto subscription = scope->listen(lengthProvider, [](const auto &) {});
        scope.reset();
        subscription.reset();
        QTest::qWait(10); // the suspended fetches finish into stale refs without touching the scope
    }
};

QTEST_GUILESS_MAIN(ProviderTest)
#include "provider_test.moc"
