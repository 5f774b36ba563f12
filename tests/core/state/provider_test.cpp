/*
 * Exercises a reactive provider graph end to end: values and fetches that depend on one another,
 * controllers that change state, families keyed by an int, and the scope that holds the built
 * elements. The providers at the top count their builds in global structs. The tests build their
 * own ProviderScope, start builds by listening or reading, change a controller, and then compare
 * the counts, the values heard and what still exists. Those globals are shared by the whole run,
 * so init() or the test itself has to reset them before they are used. Slow fetches sleep on
 * timers and finish only while the event loop runs, which is why their results are awaited with
 * the QTRY macros.
 */
#include "core/state/build_observer.h"
#include "core/state/family_watch.h"
#include "core/state/provider.h"

#include "support/test_main.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <array>

#include <coroutine>
#include <stdexcept>

namespace provider_test {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Kept as a plain aggregate with defaults, so that assigning Counters() in init() puts every count
// back to zero at once.
struct Counters {
    int clientBuilds = 0;
    // Raised by both listProvider and racingProvider. The latter also takes its run number from
    // it, so a test should use only one of the two.
    int fetches = 0;
    int familyBuilds = 0;
    int familyDisposals = 0;
    // Lags behind familyBuilds while a station fetch is asleep. When the two are equal no such
    // fetch is pending, and several tests wait for exactly that.
    int familyFetchesEnded = 0;
    int attempts = 0;
    // How many leading attempts of flakyProvider throw. A test sets it after init() and before the
    // first build.
    int failuresBeforeSuccess = 0;
};
Counters counters;

// A type of its own, so that the retry policy and the commands can tell this failure from any
// other by catching it.
class NetworkFailure final : public std::runtime_error {
public:
    NetworkFailure() : std::runtime_error("no reply") {}
};

class ServerUrl final : public Controller<QString> {
public:
    QString build(Ref &) override { return QStringLiteral("https://a.example/api"); }
    // A URL equal to the current one must not rebuild anything;
    // settingTheSameValueChangesNothing() relies on passing exactly the string that build()
    // returns.
    void set(QString url) { setState(std::move(url)); }
};
const ControllerProvider<ServerUrl> serverUrlProvider("serverUrl");

struct Client {
    QString baseUrl;
    int generation = 0;
};
const Provider<std::shared_ptr<const Client>> clientProvider("client", [](Ref &ref) {
    ++counters.clientBuilds;
    // The count was raised on the line before, so the first client of a test has generation 1.
    // Each build makes a new object, and holders of the old pointer keep the old client intact.
    return std::make_shared<const Client>(Client{ref.watch(serverUrlProvider), counters.clientBuilds});
});

// The Ref comes by value because a coroutine moves its parameters into its frame; a reference
// could dangle after the first suspension. The lambda captures nothing, so the frame does not
// depend on the lambda object either.
const FutureProvider<QString> listProvider("list", [](Ref ref) -> QCoro::Task<QString> {
    // Watched before the first co_await, so the dependency is known as soon as the build has
    // started. The shared pointer stays in the frame and keeps baseUrl readable even if the client
    // is replaced during the sleep.
    const auto client = ref.watch(clientProvider);
    ++counters.fetches;
    co_await QCoro::sleepFor(1ms);
    co_return client->baseUrl + QStringLiteral("/items");
});

// Depends on another async provider through ref.future().
int lengthBuilds = 0;
const FutureProvider<int> lengthProvider("length", [](Ref ref) -> QCoro::Task<int> {
    // Counted before the wait, so a build started over when the list arrives would show up as 2.
    // The count is not part of Counters, and the test that reads it sets it to zero itself.
    ++lengthBuilds;
    const QString list = co_await ref.future(listProvider);
    co_return int(list.size());
});

// Gives each id a text of its own, such as "Station 2" for 2, so a test can tell from the value
// which member it heard.
const FutureProviderFamily<QString, int> stationProvider("station", [](Ref ref, int id) -> QCoro::Task<QString> {
    ++counters.familyBuilds;
    // Registered before the sleep, so a member released in the middle of its fetch counts as
    // disposed too.
    ref.onDispose([] { ++counters.familyDisposals; });
    co_await QCoro::sleepFor(1ms);
    ++counters.familyFetchesEnded;
    co_return QStringLiteral("Station %1").arg(id);
});

// Fails for the first failuresBeforeSuccess attempts, then gives data. With 1, attempt 1 throws
// because 1 <= 1, and attempt 2 returns "ok" because 2 > 1.
const FutureProvider<QString> flakyProvider("flaky", [](Ref) -> QCoro::Task<QString> {
    ++counters.attempts;
    co_await QCoro::sleepFor(1ms);
    // Tested after the sleep, so the error arrives from the event loop and not from within the
    // call that started the build.
    if (counters.attempts <= counters.failuresBeforeSuccess)
        throw NetworkFailure();
    co_return QStringLiteral("ok");
});

// The first build is slow, every later one fast: the slow one must not win.
const FutureProvider<QString> racingProvider("racing", [](Ref) -> QCoro::Task<QString> {
    // The run number must be copied into the frame: by the time the slow first run wakes, the
    // shared counter already stands at 2.
    const int run = ++counters.fetches;
    // Run 1 sleeps 60 ms and run 2 only 1 ms, so the replaced build ends well after its successor
    // and tries to deliver last.
    co_await QCoro::sleepFor(run == 1 ? 60ms : 1ms);
    co_return run == 1 ? QStringLiteral("old") : QStringLiteral("new");
});

class CounterController final : public Controller<int> {
public:
    int build(Ref &) override { return 0; }
    void increment() { setState(state() + 1); }
};
const ControllerProvider<CounterController> counterProvider("counter");

// An async controller whose list can be changed after its first fetch. build() supplies the
// starting data after a short sleep, and add() replaces the state without fetching again.
class TodoController final : public AsyncController<QStringList> {
public:
    QCoro::Task<QStringList> build(Ref) override
    {
        co_await QCoro::sleepFor(1ms);
        co_return QStringList{QStringLiteral("a")};
    }
    void add(const QString &item)
    {
        // Works on a copy and hands the whole new list to setData(), so that the change goes
        // through the state and reaches listeners. Without a value yet, the item starts a new
        // list.
        QStringList items = state().hasValue() ? state().value() : QStringList();
        items << item;
        setData(items);
    }
};
const ControllerProvider<TodoController> todoProvider("todo");

// Counts its living instances, so a test sees whether a released controller is freed.
int livingControllers = 0;
// Constructor and destructor keep livingControllers balanced. TrackedAsyncController uses the same
// count, so one living instance of each makes 2.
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
    // Has nothing to wait for, so the coroutine ends within the call that starts it.
    QCoro::Task<int> build(Ref) override { co_return 2; }
};
const ControllerProvider<TrackedAsyncController> trackedAsyncProvider("trackedAsync");

// --- Listeners.
class Number final : public Controller<int> {
public:
    int build(Ref &) override { return 0; }
    void set(int value) { setState(value); }
};
const ControllerProvider<Number> numberProvider("number");

// Owns a subscription whose listener uses the owner, as controllers and
// widgets do with a raw listen capturing this.
struct ListeningOwner {
    // The listener captures this, so the object must stay at its address for as long as it is
    // subscribed; the test therefore keeps it in a unique_ptr. Subscribing in the body, after the
    // initialisers, means both fields are set before the listener can run.
    ListeningOwner(ProviderScope &scope, QList<int> *calls, int index) : m_calls(calls), m_index(index)
    {
        m_subscription = scope.listen(numberProvider, [this](int) { *m_calls << m_index; });
    }
    // Ends with the owner, which is what stops the listener from being called with a dangling
    // this.
    ProviderSubscription m_subscription;
    QList<int> *m_calls;
    int m_index;
};

// --- Rebuild counts behind an equal value.
struct RebuildCounts {
    // The structure holds one count for each step behind numberProvider. Tests take a copy before
    // a change and compare differences, so the first builds do not matter.
    int parity = 0;
    int label = 0;
    int fetches = 0;
    int doubled = 0;
};
RebuildCounts rebuilds;
// Narrows many numbers to two values. Going from 0 to 2 runs this again but gives true again, and
// whatever watches it should then stay untouched.
const Provider<bool> parityProvider("parity", [](Ref &ref) {
    ++rebuilds.parity;
    return ref.watch(numberProvider) % 2 == 0;
});
const Provider<QString> labelProvider("label", [](Ref &ref) {
    ++rebuilds.label;
    return ref.watch(parityProvider) ? QStringLiteral("gerade") : QStringLiteral("ungerade");
});
// The parity is watched and copied before the sleep, so the fetch is tied to the value it started
// with.
const FutureProvider<QString> parityFetchProvider("parityFetch", [](Ref ref) -> QCoro::Task<QString> {
    const bool even = ref.watch(parityProvider);
    ++rebuilds.fetches;
    co_await QCoro::sleepFor(1ms);
    co_return even ? QStringLiteral("even") : QStringLiteral("odd");
});
// A fetch that ends without suspending, always with the same data.
const FutureProvider<int> constantFetchProvider("constantFetch", [](Ref ref) -> QCoro::Task<int> {
    (void)ref.watch(numberProvider);
    co_return 7;
});
// Gives 14 once the fetch has its 7, and 0 as long as there is no value. A build that saw an empty
// loading state would therefore show in both the value and the count.
const Provider<int> constantDoubledProvider("constantDoubled", [](Ref &ref) {
    ++rebuilds.doubled;
    const AsyncValue<int> fetched = ref.watch(constantFetchProvider);
    return fetched.hasValue() ? fetched.value() * 2 : 0;
});

// --- Controller tokens.
class SavingCounter final : public Controller<int> {
public:
    // The watched number does not influence the result. It is there so that a test can force a
    // rebuild from outside by setting numberProvider.
    int build(Ref &ref) override
    {
        (void)ref.watch(numberProvider);
        return 0;
    }
    // Hands out a token without beginning a run, so a test can watch what later events do to it.
    [[nodiscard]] ControllerToken current() const { return token(); }
    void replaceRuns() { endRuns(); }
    // Saves after a wait; a newer save replaces the earlier one.
    QCoro::Task<void> save(int value, std::chrono::milliseconds delay)
    {
        // Taken before the wait, because beginning a run outdates the tokens of earlier ones.
        // After save(1, 20ms) and then save(2, 1ms), the first token is no longer current when its
        // sleep ends.
        const ControllerToken run = beginRun();
        co_await QCoro::sleepFor(delay);
        // Must come before anything that touches this: the controller may have been released
        // during the sleep. The token lives in the coroutine frame and can still be asked.
        if (run.isCurrent())
            setState(value);
    }
};
// AutoDispose is needed by the tests that drop the last subscription and then expect the
// controller to go.
const ControllerProvider<SavingCounter> savingProvider("saving", ProviderBase::Lifetime::AutoDispose);

// --- Controller families.
int livingKeyed = 0;
// The starting value is ten times the key, so a number shows both whose it is and whether it was
// kept: member 1 begins at 10 and stands at 11 after one increment. Constructor and destructor
// count the living instances.
class KeyedCounter final : public Controller<int> {
public:
    explicit KeyedCounter(int key) : m_key(key) { ++livingKeyed; }
    ~KeyedCounter() override { --livingKeyed; }
    int build(Ref &) override { return m_key * 10; }
    void increment() { setState(state() + 1); }

private:
    int m_key;
};
// Names no lifetime, and its members are expected to go when unwatched. The next family differs
// only in asking for KeepAlive, so one test can run against both.
const ControllerProviderFamily<KeyedCounter, int> releasedCountersProvider("releasedCounters");
const ControllerProviderFamily<KeyedCounter, int> keptCountersProvider("keptCounters", ProviderBase::Lifetime::KeepAlive);

// --- Cycles.
extern const Provider<int> cycleAProvider;
// The builds below name one another, so the providers have to be declared before any of them is
// defined. A const object needs extern for such a declaration.
extern const Provider<int> cycleBProvider;
extern const Provider<int> cycleCProvider;
// Says which way the three providers are wired. Self is A to A; Pair is A to B to A; Ring is A to
// B to C to A; ReadBack is Pair with B using read instead of watch on the way back.
enum class CycleShape { Self, Pair, Ring, ReadBack };
// Looked at when a provider builds, not when it is defined, so a test must set it before its first
// read. init() does not reset it.
CycleShape cycleShape = CycleShape::Pair;
const Provider<int> cycleAProvider("cycleA", [](Ref &ref) {
    switch (cycleShape) {
    case CycleShape::Self:
        return ref.watch(cycleAProvider) + 1;
    case CycleShape::Pair:
    case CycleShape::ReadBack:
    case CycleShape::Ring:
        return ref.watch(cycleBProvider) + 1;
    }
    return 0;
});
const Provider<int> cycleBProvider("cycleB", [](Ref &ref) {
    switch (cycleShape) {
    case CycleShape::Pair:
        return ref.watch(cycleAProvider) + 1;
    case CycleShape::ReadBack:
        // Uses read where Pair uses watch. The test expects the cycle to be found all the same, as
        // B still needs a value that A has not finished computing.
        return ref.read(cycleAProvider) + 1;
    case CycleShape::Ring:
        return ref.watch(cycleCProvider) + 1;
    // A watches itself in this shape and never comes to B, so this branch only completes the
    // switch.
    case CycleShape::Self:
        break;
    }
    return 0;
});
const Provider<int> cycleCProvider("cycleC", [](Ref &ref) { return ref.watch(cycleAProvider) + 1; });

// Two fetches waiting for each other.
extern const FutureProvider<int> waitingAProvider;
// Sleeps before asking for waitingA, so the request is made from a resumed coroutine while
// waitingA is already waiting for this one. The cycle thus closes between two suspended fetches
// and not within one call chain.
const FutureProvider<int> waitingBProvider("waitingB", [](Ref ref) -> QCoro::Task<int> {
    co_await QCoro::sleepFor(1ms);
    co_return (co_await ref.future(waitingAProvider)) + 1;
});
// Has no sleep of its own and starts waitingB at once. The cycle error thrown in waitingB comes
// out of this co_await and becomes the error of waitingA too.
const FutureProvider<int> waitingAProvider("waitingA", [](Ref ref) -> QCoro::Task<int> {
    co_return (co_await ref.future(waitingBProvider)) + 1;
});

// --- A Ref held past its element.
// Holds coroutines until the test lets them go on.
struct Gate {
    // Always suspends, as await_ready() is false, and leaves the handle with the gate. Nothing but
    // open() resumes it.
    struct Awaiter {
        Gate *gate;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { gate->waiting.push_back(handle); }
        void await_resume() const noexcept {}
    };
    [[nodiscard]] Awaiter wait() { return Awaiter{this}; }
    void open()
    {
        // The list is moved out before anything resumes, because a resumed coroutine may wait at
        // the gate again. Its push_back would otherwise invalidate the loop's iterators; this way
        // it waits for the next open().
        auto waiters = std::move(waiting);
        waiting.clear();
        for (auto handle : waiters)
            handle.resume();
    }
    // The handles do not own their coroutines. A frame destroyed while it waits here would leave a
    // dangling handle for open() to resume.
    std::vector<std::coroutine_handle<>> waiting;
};
Gate gate;

// Carries no data. Only its lifetime matters, observed from outside through a weak_ptr.
struct Marker {};
// Two flags, so that a coroutine that never went on can be told from one that went on and found
// its Ref still valid.
struct HeldRefProbe {
    bool resumed = false;
    bool stale = false;
};
HeldRefProbe heldRef;
// The first build gives data at once and later ones stop at the gate. A test can so release an
// element that has data while a second build still holds a Ref to it.
const FutureProviderFamily<std::shared_ptr<const Marker>, int> markedProvider("marked",
    [](Ref ref, int) -> QCoro::Task<std::shared_ptr<const Marker>> {
        // Each build makes its own marker, so a build waiting at the gate does not hold the one an
        // earlier build returned.
        const auto marker = std::make_shared<const Marker>();
        // Read and not watched: changing the number decides how the next build behaves but does
        // not start one. The test calls invalidate() for that.
        if (ref.read(numberProvider) == 0)
            co_return marker;
        // Later builds wait, then use their Ref.
        auto waiting = gate.wait();
        co_await waiting;
        heldRef.resumed = true;
        // The exception is caught here so that it can be recorded; left alone it would end the
        // task without the probe learning of it.
        try {
            (void)ref.watch(numberProvider);
        } catch (const StaleRefError &) {
            heldRef.stale = true;
        }
        co_return marker;
    });

int livingSlowControllers = 0;
bool slowControllerSawStale = false;
// Its build is a member coroutine that uses this after a suspension. The controller must therefore
// live until the build has ended, even if its element was released long before.
class SlowController final : public AsyncController<int> {
public:
    SlowController() { ++livingSlowControllers; }
    ~SlowController() override { --livingSlowControllers; }
    QCoro::Task<int> build(Ref) override
    {
        auto waiting = gate.wait();
        co_await waiting;
        // The value is of no interest. Asking for the state after the release is expected to
        // throw, and the flag records that it did.
        try {
            (void)state();
        } catch (const StaleRefError &) {
            slowControllerSawStale = true;
        }
        co_return 1;
    }
};
const ControllerProvider<SlowController> slowControllerProvider("slowController", ProviderBase::Lifetime::AutoDispose);

// --- Commands waiting for data.
struct FutureOutcome {
    // Set last, after the value or the failure, so a test that sees it true can read the other two
    // fields.
    bool done = false;
    QString value;
    QString failure;
};
// Stands for a command outside the graph that needs a member's data without listening to it. The
// scope is used only to obtain the future, before the suspension, so it may end during the wait;
// the outcome must live until the coroutine is done.
QCoro::Task<void> awaitStation(ProviderScope *scope, int id, FutureOutcome *outcome)
{
    try {
        outcome->value = co_await scope->future(stationProvider(id));
    } catch (const StaleRefError &) {
        // Only the stale case is recorded. Another exception would leave done false, and the
        // waiting test would then time out.
        outcome->failure = QStringLiteral("stale");
    }
    outcome->done = true;
}
// The same wait for a fetch that fails. The fetch's own exception type is expected to come through
// the future, not a wrapper around it.
QCoro::Task<void> awaitFlaky(ProviderScope *scope, FutureOutcome *outcome)
{
    try {
        outcome->value = co_await scope->future(flakyProvider);
    } catch (const NetworkFailure &) {
        outcome->failure = QStringLiteral("network");
    }
    outcome->done = true;
}

// Both pointers are written after the wait, so the caller keeps the targets alive until done is
// true.
QCoro::Task<void> awaitTodos(ProviderScope *scope, QStringList *items, bool *done)
{
    *items = co_await scope->future(todoProvider);
    *done = true;
}

// Rethrowing is the standard way to learn the type behind an exception_ptr. The pointer must not
// be null, since rethrow_exception requires an exception to throw.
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

// Works like isNetworkFailure() and likewise needs a pointer that holds an exception.
bool isCycle(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ProviderCycleError &) {
        return true;
    } catch (...) {
        return false;
    }
}

// "data:1", "loading:1", "loading", "error:a:1", "error:b"
AsyncValue<int> asyncValueFrom(const QString &text)
{
    // Both hold the same type and text but are separate exception objects, and exception_ptr
    // compares by object. Being static, "a" names the same object in each call, so two parsed
    // "error:a" values can be equal while "error:b" differs.
    static const std::exception_ptr errorA = std::make_exception_ptr(NetworkFailure());
    static const std::exception_ptr errorB = std::make_exception_ptr(NetworkFailure());
    const QStringList parts = text.split(QLatin1Char(':'));
    const auto valueAt = [&parts](qsizetype index) {
        // A missing part means no data, not zero: "loading:1" gives 1 and plain "loading" gives
        // nullopt.
        return parts.size() > index ? std::optional<int>(parts.at(index).toInt()) : std::nullopt;
    };
    if (parts.first() == u"data")
        return AsyncValue<int>::data(parts.at(1).toInt());
    if (parts.first() == u"loading")
        return AsyncValue<int>::loading(valueAt(1));
    // Any other first word lands here, and a second part naming the error is required. In
    // "error:a:2" the data is the third part, so index 2 yields 2.
    return AsyncValue<int>::error(parts.at(1) == u"a" ? errorA : errorB, valueAt(2));
}

} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the slot of the
// same name. Qt Test calls init() and cleanup() around every row, so rows do not inherit counts
// from one another.
class ProviderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Covers the three shared structs only. The living-instance counts, lengthBuilds,
    // slowControllerSawStale and cycleShape are set by the tests that use them.
    void init()
    {
        counters = Counters();
        rebuilds = RebuildCounts();
        heldRef = HeldRefProbe();
    }
    // No coroutine may outlive its test.
    void cleanup() { gate.open(); }

    // Follows one change down the chain: a new URL rebuilds the client at once, and the client
    // makes the list fetch again while its old data stays readable.
    void replacingTheClientRebuildsDependentsAndRefetches()
    {
        ProviderScope scope;
        QList<AsyncValue<QString>> seen;
        // The list the listener writes to is declared before the subscription, so it is destroyed
        // after it. The other tests keep the same order for what their listeners capture.
        auto subscription = scope.listen(listProvider, [&](const AsyncValue<QString> &v) { seen << v; });
        QTRY_VERIFY(scope.read(listProvider).hasData());
        QCOMPARE(scope.read(listProvider).value(), QStringLiteral("https://a.example/api/items"));
        QCOMPARE(counters.clientBuilds, 1);

        scope.controller(serverUrlProvider).set(QStringLiteral("https://b.example/api"));
        QCOMPARE(counters.clientBuilds, 2);
        // Reloading keeps the previous data visible.
        QVERIFY(scope.read(listProvider).isRefreshing());
        QCOMPARE(scope.read(listProvider).value(), QStringLiteral("https://a.example/api/items"));
        // hasData() is false while the list is refreshing, although a value can be read. Waiting
        // for it therefore waits for the second fetch.
        QTRY_COMPARE(scope.read(listProvider).hasData(), true);
        QCOMPARE(scope.read(listProvider).value(), QStringLiteral("https://b.example/api/items"));
        QCOMPARE(counters.fetches, 2);
        // Only a lower bound, since the test does not fix how many intermediate states a listener
        // hears.
        QVERIFY(seen.size() >= 2);
        QCOMPARE(seen.last().value(), QStringLiteral("https://b.example/api/items"));
    }

    // A rebuild counts as a build; another scope's builds are not told.
    void buildObserverHearsEveryBuildOfItsScope()
    {
        ProviderScope scope;
        ProviderScope other;
        QStringList built;
        setProviderBuildObserver(scope, [&built](const ProviderBase &provider) { built << provider.name(); });
        auto subscription = scope.listen(listProvider, [](const auto &) {});
        auto elsewhere = other.listen(listProvider, [](const auto &) {});
        // The observer hears a build as it begins. The list starts first, asks for the client, and
        // that asks for the URL, so dependents come before what they depend on.
        QCOMPARE(built, (QStringList{u"list"_s, u"client"_s, u"serverUrl"_s}));

        built.clear();
        scope.controller(serverUrlProvider).set(QStringLiteral("https://b.example/api"));
        other.controller(serverUrlProvider).set(QStringLiteral("https://c.example/api"));
        // After a change the order is reversed: the client is rebuilt first and then the list that
        // watches it. serverUrl is absent because set() changes its state without building it, and
        // nothing from the other scope may appear.
        QCOMPARE(built, (QStringList{u"client"_s, u"list"_s}));

        built.clear();
        // An empty function takes the observer away; the invalidated list then builds unheard.
        setProviderBuildObserver(scope, {});
        scope.invalidate(listProvider);
        QVERIFY(built.isEmpty());
        QTRY_VERIFY(scope.read(listProvider).hasData() && other.read(listProvider).hasData());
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
        // The two addresses give different lengths, 27 for this one and 32 for the one below, so a
        // result left over from the first list could not pass for the second.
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
            // Compares addresses: asking the family twice for one key must give the same provider
            // object.
            QVERIFY(&stationProvider(1) == &stationProvider(1));
            QTRY_VERIFY(scope.read(stationProvider(1)).hasData());
            QTRY_VERIFY(scope.read(stationProvider(2)).hasData());
            QCOMPARE(scope.read(stationProvider(2)).value(), QStringLiteral("Station 2"));
            // One build for each key, however often the members were read in between.
            QCOMPARE(counters.familyBuilds, 2);
            one.reset();
            // The release comes later from the event loop and not within reset(), so it has to be
            // waited for.
            QTRY_VERIFY(!scope.exists(stationProvider(1)));
            QVERIFY(scope.exists(stationProvider(2)));
            QCOMPARE(counters.familyDisposals, 1);
        }
        QTRY_VERIFY(!scope.exists(stationProvider(2)));
        // Watching again starts afresh.
        auto again = scope.listen(stationProvider(1), [](const auto &) {});
        // Two builds came from the block above; the third shows that the released member was built
        // anew.
        QCOMPARE(counters.familyBuilds, 3);
        // Let the fetch end, so that no coroutine outlives the test.
        QTRY_VERIFY(scope.read(stationProvider(1)).hasData());
    }

    // The watch a screen moves from member to member when its key changes.
    void familyWatchFollowsTheKey()
    {
        ProviderScope scope;
        QStringList seen;
        // Turns a state into one word for comparison: the value itself, "reloading " and the old
        // value, or "loading" for anything else. An error would also read as "loading".
        const auto text = [](const AsyncValue<QString> &v) {
            return v.hasData() ? v.value() : v.isRefreshing() ? u"reloading "_s + v.value() : u"loading"_s;
        };
        {
            FamilyWatch<FutureProviderFamily<QString, int>> watch(scope, stationProvider,
                                                                  [&](const AsyncValue<QString> &v) { seen << text(v); });
            // follow() tells whether the key changed. A new watch has no key, so following nullopt
            // changes nothing and makes no call.
            QVERIFY(!watch.follow(std::nullopt));
            QVERIFY(seen.isEmpty());

            QVERIFY(watch.follow(1));
            // Following a key calls back at once with the member's present state, before any event
            // loop turn.
            QCOMPARE(seen, QStringList{u"loading"_s});
            QTRY_COMPARE(seen.last(), u"Station 1"_s);
            // The same key again neither calls back nor fetches.
            const qsizetype heard = seen.size();
            QVERIFY(!watch.follow(1));
            QCOMPARE(seen.size(), heard);
            QCOMPARE(counters.familyBuilds, 1);

            // Someone else keeps member 1; its changes no longer reach the watch once it moved.
            auto keeper = scope.listen(stationProvider(1), [](const auto &) {});
            QVERIFY(watch.follow(2));
            QCOMPARE(*watch.key(), 2);
            QCOMPARE(seen.last(), u"loading"_s);
            QTRY_COMPARE(seen.last(), u"Station 2"_s);
            seen.clear();
            scope.invalidate(stationProvider(1));
            // Waits until the refetch of member 1 has ended. Only then does an empty list show
            // that its changes stayed away from the watch.
            QTRY_COMPARE(counters.familyFetchesEnded, counters.familyBuilds);
            QVERIFY(seen.isEmpty());

            // Back to a member the scope still holds: its data at once.
            QVERIFY(watch.follow(1));
            // The keeper held member 1 during the detour, so its data is there without a loading
            // state in between.
            QCOMPARE(seen, QStringList{u"Station 1"_s});
            QTRY_VERIFY(!scope.exists(stationProvider(2)));
            keeper.reset();

            // A retry builds the followed member again, keeping its data meanwhile.
            seen.clear();
            watch.invalidate();
            QCOMPARE(seen.first(), u"reloading Station 1"_s);
            QTRY_COMPARE(seen.last(), u"Station 1"_s);
            QCOMPARE(watch.state().value(), u"Station 1"_s);

            // No key: nothing followed, the member goes.
            QVERIFY(watch.follow(std::nullopt));
            // The keeper was dropped earlier, so the watch was the last to hold member 1.
            QTRY_VERIFY(!scope.exists(stationProvider(1)));
            QVERIFY(watch.follow(3));
            QTRY_COMPARE(seen.last(), u"Station 3"_s);
        }
        // The watch's end lets its member go.
        QTRY_VERIFY(!scope.exists(stationProvider(3)));
        // The watch is gone, but a coroutine may still be asleep. Waiting for equal counts lets it
        // finish within this test.
        QTRY_COMPARE(counters.familyFetchesEnded, counters.familyBuilds);
    }

    void watchEndsWithTheOwner()
    {
        ProviderScope scope;
        auto *owner = new QObject;
        QStringList seen;
        // No subscription is returned to the test here; the watch is bound to the owner, and
        // deleting the owner must be enough to release the member.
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
        // A fixed value replaces the build altogether, which the unusual generation 99 and the
        // zero client builds below confirm.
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
        // Two retry delays allow two retries, so 1 + 2 = 3 attempts is the limit. Five failures
        // exceed it and the third error stays.
        QTest::newRow("twice, then the error stays") << 5 << true << 3 << false;
        // The refusing policy is asked about the first error and ends the matter there, leaving
        // one attempt although delays are configured.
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
        // Requires the state to stay loading between attempts; if an intermediate error showed,
        // the wait would end early and the attempt count would be too low.
        QTRY_VERIFY(!scope.read(flakyProvider).isLoading());
        QCOMPARE(scope.read(flakyProvider).hasData(), endsWithData);
        QCOMPARE(counters.attempts, attempts);
        // Well past every retry delay, no further attempt.
        QVERIFY(!testing_support::waitUntil([&] { return counters.attempts != attempts; }, 50));
        QCOMPARE(counters.attempts, attempts);
    }

    void lateResultOfReplacedBuildIsDropped()
    {
        ProviderScope scope;
        auto subscription = scope.listen(racingProvider, [](const auto &) {});
        // Starts the second, fast build while the first is still in its 60 ms sleep.
        scope.invalidate(racingProvider);
        QTRY_VERIFY(scope.read(racingProvider).hasData());
        const auto settled = scope.read(racingProvider);
        QCOMPARE(settled.value(), QStringLiteral("new"));
        // Until the replaced build has long ended, the new value stays.
        QVERIFY(!testing_support::waitUntil([&] {
            const auto now = scope.read(racingProvider);
            return !now.hasData() || now.value() != QStringLiteral("new");
        }, 150));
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
        // The starting 0 is missing, as listening alone does not call the listener; only changes
        // do.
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
            // One instance of each class. Listening to a controller that was already read must not
            // create another.
            QCOMPARE(livingControllers, 2);
        }
        // The controller's own Ref must not keep its element alive past the scope.
        QCOMPARE(livingControllers, 0);
    }

    void scopeEndsWhileFetching()
    {
        auto scope = std::make_unique<ProviderScope>();
        auto subscription = scope->listen(lengthProvider, [](const auto &) {});
        auto station = scope->listen(stationProvider(1), [](const auto &) {});
        QCOMPARE(counters.familyBuilds, 1);
        // The scope goes before its subscriptions, so their later reset() has to cope with a scope
        // that no longer exists.
        scope.reset();
        subscription.reset();
        station.reset();
        // Disposed with the scope, while its fetch still sleeps ...
        QCOMPARE(counters.familyDisposals, 1);
        // No event loop has run since the fetch began, so it must still be asleep here.
        QCOMPARE(counters.familyFetchesEnded, 0);
        // ... which then ends into a stale ref without touching the scope.
        QTRY_COMPARE(counters.familyFetchesEnded, 1);
        QCOMPARE(counters.familyBuilds, 1);
    }

    // --- Listeners

    void listenersRunInTheOrderTheyWereAdded()
    {
        ProviderScope scope;
        QList<int> calls;
        QList<int> expected;
        std::vector<ProviderSubscription> subscriptions;
        for (int i = 0; i < 32; ++i) {
            subscriptions.push_back(scope.listen(numberProvider, [&calls, i](int) { calls << i; }));
            expected << i;
        }
        scope.controller(numberProvider).set(1);
        QCOMPARE(calls, expected);
    }

    void removedListenersAreNotCalled_data()
    {
        QTest::addColumn<int>("remover");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QList<int>>("firstRound");
        QTest::addColumn<QList<int>>("secondRound");
        // Listener 0 records itself and removes 2 before its turn, so 2 is missing even from the
        // round under way. In the second round 0 resets the same, already empty, subscription
        // again.
        QTest::newRow("an earlier one removes a later one") << 0 << 2 << QList<int>{0, 1} << QList<int>{0, 1};
        // Listener 1 records its call before it removes itself, so it appears in the first round
        // and is gone from the second.
        QTest::newRow("one removes itself") << 1 << 1 << QList<int>{0, 1, 2} << QList<int>{0, 2};
        QTest::newRow("a later one removes an earlier one") << 2 << 0 << QList<int>{0, 1, 2} << QList<int>{1, 2};
    }
    void removedListenersAreNotCalled()
    {
        QFETCH(int, remover);
        QFETCH(int, removed);
        QFETCH(QList<int>, firstRound);
        QFETCH(QList<int>, secondRound);
        ProviderScope scope;
        QList<int> calls;
        std::array<ProviderSubscription, 3> subscriptions;
        for (int i = 0; i < 3; ++i) {
            // The index is copied because the loop variable is gone when the listener runs. The
            // array and the call list are captured by reference and outlive the calls made here.
            subscriptions[std::size_t(i)] = scope.listen(numberProvider, [&, i](int) {
                calls << i;
                if (i == remover)
                    subscriptions[std::size_t(removed)].reset();
            });
        }
        scope.controller(numberProvider).set(1);
        QCOMPARE(calls, firstRound);
        calls.clear();
        scope.controller(numberProvider).set(2);
        QCOMPARE(calls, secondRound);
    }

    // Written for a fault: a listener removed by an earlier one still ran and used its deleted owner.
    void aListenerMayDeleteTheOwnerOfALaterOne()
    {
        ProviderScope scope;
        QList<int> calls;
        std::unique_ptr<ListeningOwner> later;
        auto first = scope.listen(numberProvider, [&](int) {
            calls << 0;
            later.reset();
        });
        // Created after the first subscription, because listeners run in the order they were added
        // and the deletion has to happen before the owner's turn.
        later = std::make_unique<ListeningOwner>(scope, &calls, 1);
        scope.controller(numberProvider).set(1);
        QCOMPARE(calls, QList<int>{0});
    }

    void everyListenerEndsWithTheNewestState()
    {
        ProviderScope scope;
        QList<int> seen;
        auto correcting = scope.listen(numberProvider, [&](int value) {
            // Changes the state from inside a notification. The condition keeps this to one
            // correction, as the nested call with 2 does nothing here.
            if (value == 1)
                scope.controller(numberProvider).set(2);
        });
        auto following = scope.listen(numberProvider, [&](int value) { seen << value; });
        scope.controller(numberProvider).set(1);
        // The second listener hears 2 once and never the outdated 1, although 1 was set first.
        QCOMPARE(seen, QList<int>{2});
        QCOMPARE(scope.read(numberProvider), 2);
    }

    // --- Equal values

    void equalValuesStopPropagation_data()
    {
        QTest::addColumn<int>("next");
        QTest::addColumn<bool>("listened");
        QTest::addColumn<int>("parityBuilds");
        QTest::addColumn<int>("labelBuilds");
        QTest::addColumn<int>("labelHeard");
        QTest::addColumn<int>("fetches");
        QTest::newRow("the same number") << 0 << true << 0 << 0 << 0 << 0;
        // From 0 to 2 the parity is computed once more and stays true, so neither the label nor
        // the fetch runs again.
        QTest::newRow("another even number") << 2 << true << 1 << 0 << 0 << 0;
        QTest::newRow("an odd number") << 1 << true << 1 << 1 << 1 << 1;
        QTest::newRow("another even number, read later") << 2 << false << 1 << 0 << 0 << 0;
        // Nothing listens in this row, so the label is rebuilt when it is next read and nobody
        // hears of it.
        QTest::newRow("an odd number, read later") << 1 << false << 1 << 1 << 0 << 1;
    }
    void equalValuesStopPropagation()
    {
        QFETCH(int, next);
        QFETCH(bool, listened);
        QFETCH(int, parityBuilds);
        QFETCH(int, labelBuilds);
        QFETCH(int, labelHeard);
        QFETCH(int, fetches);
        ProviderScope scope;
        int heard = 0;
        ProviderSubscription label;
        ProviderSubscription fetch;
        if (listened) {
            label = scope.listen(labelProvider, [&heard](const QString &) { ++heard; });
            fetch = scope.listen(parityFetchProvider, [](const auto &) {});
        } else {
            QCOMPARE(scope.read(labelProvider), QStringLiteral("gerade"));
        }
        QTRY_VERIFY(scope.read(parityFetchProvider).hasData());
        // Taken after everything was built once, so the differences below count only what the
        // change caused.
        const RebuildCounts before = rebuilds;

        scope.controller(numberProvider).set(next);
        QCOMPARE(scope.read(labelProvider), next % 2 == 0 ? QStringLiteral("gerade") : QStringLiteral("ungerade"));
        QTRY_VERIFY(scope.read(parityFetchProvider).hasData());
        QCOMPARE(rebuilds.parity - before.parity, parityBuilds);
        QCOMPARE(rebuilds.label - before.label, labelBuilds);
        QCOMPARE(rebuilds.fetches - before.fetches, fetches);
        QCOMPARE(heard, labelHeard);
    }

    void aFetchSettlingToEqualDataTellsNobody()
    {
        ProviderScope scope;
        int heard = 0;
        auto subscription = scope.listen(constantDoubledProvider, [&heard](int) { ++heard; });
        // The fetch ends without suspending, so the first build already sees 7 and gives 7 * 2 =
        // 14.
        QCOMPARE(scope.read(constantDoubledProvider), 14);
        QCOMPARE(rebuilds.doubled, 1);
        scope.controller(numberProvider).set(1);
        QCOMPARE(scope.read(constantFetchProvider).value(), 7);
        // The changed number runs the fetch again, but it settles to 7 within the same call. Its
        // dependent must not be rebuilt for a loading state that was over at once.
        QCOMPARE(rebuilds.doubled, 1);
        QCOMPARE(heard, 0);
    }

    void asyncValuesCompareStatusDataAndError_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("equal");
        QTest::newRow("the same data") << "data:1" << "data:1" << true;
        QTest::newRow("other data") << "data:1" << "data:2" << false;
        QTest::newRow("loading with the same data") << "loading:1" << "data:1" << false;
        QTest::newRow("loading, nothing yet") << "loading" << "loading" << true;
        QTest::newRow("the same error") << "error:a:1" << "error:a:1" << true;
        QTest::newRow("another error") << "error:a" << "error:b" << false;
        QTest::newRow("the same error, other data") << "error:a:1" << "error:a:2" << false;
    }
    void asyncValuesCompareStatusDataAndError()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, equal);
        QCOMPARE(asyncValueFrom(left) == asyncValueFrom(right), equal);
    }

    // --- Controller tokens

    void tokensTellWhatBecameOfTheirController_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("alive");
        QTest::addColumn<bool>("current");
        QTest::newRow("nothing") << "nothing" << true << true << true;
        QTest::newRow("a newer run") << "a newer run" << true << true << false;
        // A rebuild keeps the controller object but outdates the token, so exists and alive stay
        // true while current turns false.
        QTest::newRow("a rebuild") << "a rebuild" << true << true << false;
        QTest::newRow("released") << "released" << false << false << false;
        QTest::newRow("the scope ends") << "the scope ends" << false << false << false;
    }
    void tokensTellWhatBecameOfTheirController()
    {
        QFETCH(QString, event);
        QFETCH(bool, exists);
        QFETCH(bool, alive);
        QFETCH(bool, current);
        auto scope = std::make_unique<ProviderScope>();
        auto subscription = scope->listen(savingProvider, [](int) {});
        // The token is kept by value, so it can still be asked after the controller, or even the
        // whole scope, has gone.
        const ControllerToken token = scope->controller(savingProvider).current();
        if (event == u"a newer run") {
            scope->controller(savingProvider).replaceRuns();
        } else if (event == u"a rebuild") {
            // The controller watches this number. The value has to differ from the initial 0, or
            // there would be no rebuild.
            scope->controller(numberProvider).set(5);
        } else if (event == u"released") {
            subscription.reset();
            QTRY_VERIFY(!scope->exists(savingProvider));
        } else if (event == u"the scope ends") {
            subscription.reset();
            scope.reset();
        }
        QCOMPARE(token.exists(), exists);
        QCOMPARE(token.alive(), alive);
        QCOMPARE(token.isCurrent(), current);
    }

    void aNewerRunDropsTheResultOfAnEarlierOne()
    {
        ProviderScope scope;
        QList<int> seen;
        auto subscription = scope.listen(savingProvider, [&seen](int value) { seen << value; });
        auto &saving = scope.controller(savingProvider);
        // Each save runs up to its sleep within the call, so the slow one has begun its run before
        // the fast one replaces it.
        auto slow = saving.save(1, 20ms);
        auto fast = saving.save(2, 1ms);
        // Once the 20 ms save is done the 1 ms save must be too, and both have had their chance to
        // write.
        QTRY_VERIFY(slow.isReady());
        QVERIFY(fast.isReady());
        QCOMPARE(seen, QList<int>{2});
    }

    void aSaveOutlivingItsControllerWritesNothing()
    {
        ProviderScope scope;
        auto subscription = scope.listen(savingProvider, [](int) {});
        auto saving = scope.controller(savingProvider).save(1, 10ms);
        subscription.reset();
        QTRY_VERIFY(!scope.exists(savingProvider));
        // The task is held until the coroutine has passed its check, so a write to the released
        // controller would happen within this test.
        QTRY_VERIFY(saving.isReady());
    }

    // --- Controller families

    void controllerFamilyMembersLiveAsDeclared_data()
    {
        QTest::addColumn<bool>("keptForTheRun");
        QTest::newRow("released when unwatched") << false;
        QTest::newRow("kept for the run") << true;
    }
    void controllerFamilyMembersLiveAsDeclared()
    {
        QFETCH(bool, keptForTheRun);
        const auto &family = keptForTheRun ? keptCountersProvider : releasedCountersProvider;
        livingKeyed = 0;
        ProviderScope scope;
        {
            auto one = scope.listen(family(1), [](int) {});
            auto two = scope.listen(family(2), [](int) {});
            QCOMPARE(&family(1), &family(1));
            QCOMPARE(scope.read(family(1)), 10);
            QCOMPARE(scope.read(family(2)), 20);
            // Changes member 1 only. Member 2 must stay at 20, which shows that the keys do not
            // share state.
            scope.controller(family(1)).increment();
            QCOMPARE(scope.read(family(1)), 11);
            QCOMPARE(scope.read(family(2)), 20);
            QCOMPARE(livingKeyed, 2);
        }
        // The release check runs one event-loop turn after the last listener left.
        QCoreApplication::processEvents();
        QCOMPARE(scope.exists(family(1)), keptForTheRun);
        QCOMPARE(livingKeyed, keptForTheRun ? 2 : 0);
        // Watching again finds the kept controller, or starts afresh.
        auto again = scope.listen(family(1), [](int) {});
        // A kept controller still has the 11 from the increment; a new one begins again at 1 * 10.
        QCOMPARE(scope.read(family(1)), keptForTheRun ? 11 : 10);
    }

    // --- Cycles

    void cyclesFailTheRead_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("read");
        // The reader is the provider that closes the circle. The one it reads is cycleA in every
        // row, because the test starts its read there.
        QTest::newRow("a provider watching itself") << int(CycleShape::Self) << "cycleA" << "cycleA";
        QTest::newRow("two watching each other") << int(CycleShape::Pair) << "cycleB" << "cycleA";
        QTest::newRow("a ring of three") << int(CycleShape::Ring) << "cycleC" << "cycleA";
        QTest::newRow("reading back instead of watching") << int(CycleShape::ReadBack) << "cycleB" << "cycleA";
    }
    void cyclesFailTheRead()
    {
        QFETCH(int, shape);
        QFETCH(QString, reader);
        QFETCH(QString, read);
        cycleShape = CycleShape(shape);
        ProviderScope scope;
        const QRegularExpression warning(QRegularExpression::escape(QStringLiteral("Zyklische Abhängigkeit: %1 liest %2").arg(reader, read)));
        // A second read fails the same way instead of reading a stale value.
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Armed anew in each round, since one call covers one message. Qt Test also fails the
            // test if the expected warning does not come.
            QTest::ignoreMessage(QtWarningMsg, warning);
            QVERIFY_THROWS_EXCEPTION(ProviderCycleError, (void)scope.read(cycleAProvider));
        }
    }

    void fetchesWaitingForEachOtherFail()
    {
        ProviderScope scope;
        // Has to be set before listening, which starts both fetches. waitingB is named as the
        // reader because it asks second.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Zyklische Abhängigkeit: waitingB liest waitingA")));
        auto subscription = scope.listen(waitingAProvider, [](const auto &) {});
        QTRY_VERIFY(scope.read(waitingAProvider).hasError());
        QVERIFY(isCycle(scope.read(waitingAProvider).error()));
        QVERIFY(isCycle(scope.read(waitingBProvider).error()));
    }

    // --- Refs beyond their build

    void aReleasedElementIsFreedWhileItsBuildStillWaits()
    {
        ProviderScope scope;
        // A weak pointer sees whether the first marker is still alive without keeping it alive.
        std::weak_ptr<const Marker> first;
        {
            auto subscription = scope.listen(markedProvider(1), [](const auto &) {});
            QVERIFY(scope.read(markedProvider(1)).hasData());
            first = scope.read(markedProvider(1)).value();
            scope.controller(numberProvider).set(1);
            // The next build waits at the gate, holding its Ref.
            scope.invalidate(markedProvider(1));
            // During the reload the element still holds the first build's data, and with it the
            // first marker.
            QVERIFY(scope.read(markedProvider(1)).isRefreshing());
        }
        QTRY_VERIFY(!scope.exists(markedProvider(1)));
        // The second build still waits with its Ref. The first marker being gone shows that a held
        // Ref does not keep the element's data alive.
        QVERIFY(first.expired());
        QVERIFY(!heldRef.resumed);
        // Resumes the coroutine within this call, so the flags can be checked directly afterwards.
        gate.open();
        QVERIFY(heldRef.resumed);
        QVERIFY(heldRef.stale);
    }

    void aReleasedControllerOutlivesOnlyItsRunningBuild()
    {
        livingSlowControllers = 0;
        slowControllerSawStale = false;
        ProviderScope scope;
        {
            auto subscription = scope.listen(slowControllerProvider, [](const auto &) {});
            QVERIFY(scope.read(slowControllerProvider).isLoading());
        }
        QTRY_VERIFY(!scope.exists(slowControllerProvider));
        // The element is gone but its build is still at the gate, so the controller has to be
        // alive for it.
        QCOMPARE(livingSlowControllers, 1);
        gate.open();
        QVERIFY(slowControllerSawStale);
        QTRY_COMPARE(livingSlowControllers, 0);
    }

    // --- Commands

    void commandsWaitForData_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("failure");
        QTest::newRow("an unwatched family member") << "an unwatched family member" << "Station 5" << "";
        QTest::newRow("a failing fetch") << "a failing fetch" << "" << "network";
        // The station fetch itself would succeed. The failure comes from the scope ending while
        // the command still waits.
        QTest::newRow("the scope ends during the wait") << "the scope ends during the wait" << "" << "stale";
    }
    void commandsWaitForData()
    {
        QFETCH(QString, situation);
        QFETCH(QString, value);
        QFETCH(QString, failure);
        // Read only by flakyProvider, so the two station rows are not affected by it.
        counters.failuresBeforeSuccess = 5;
        auto scope = std::make_unique<ProviderScope>();
        FutureOutcome outcome;
        // The task stays in a local until the end of the test, and the outcome it writes to is
        // declared before it and so outlives it.
        auto command = situation == u"a failing fetch" ? awaitFlaky(scope.get(), &outcome) : awaitStation(scope.get(), 5, &outcome);
        // Both fetches begin with a sleep, so neither command can have finished yet.
        QVERIFY(!outcome.done);
        if (situation == u"the scope ends during the wait")
            scope.reset();
        QTRY_VERIFY(outcome.done);
        QCOMPARE(outcome.value, value);
        QCOMPARE(outcome.failure, failure);
        if (situation == u"an unwatched family member") {
            // Kept while the command waited, released after.
            QCOMPARE(counters.familyBuilds, 1);
            // Nothing ever listened to this member; the waiting command alone kept it, and it has
            // to go once the command has its value.
            QTRY_VERIFY(!scope->exists(stationProvider(5)));
        }
        // No fetch outlives the test, not even one whose scope is gone.
        QTRY_COMPARE(counters.familyFetchesEnded, counters.familyBuilds);
    }

    void commandsWaitForAnAsyncController()
    {
        ProviderScope scope;
        QStringList items;
        bool done = false;
        // Nothing listens to the controller either, so the wait itself has to start its first
        // build.
        auto command = awaitTodos(&scope, &items, &done);
        QTRY_VERIFY(done);
        QCOMPARE(items, QStringList{QStringLiteral("a")});
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(ProviderTest)

} // namespace provider_test
#include "provider_test.moc"
