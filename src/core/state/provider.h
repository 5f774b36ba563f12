#pragma once

// The observable-state container: providers, families, controllers,
// automatic release, overrides and the retry policy. Everything runs on the
// UI thread.
//
//   // A value computed from others; rebuilt when what it watches changes.
//   // Dependents hear of a rebuild only when the value is not equal to the last.
//   inline const Provider<QString> greetingProvider("greeting", [](Ref &ref) {
//       return QStringLiteral("Hallo %1").arg(ref.watch(nameProvider));
//   });
//
//   // Something fetched; its state is AsyncValue<T>.
//   inline const FutureProvider<QList<Item>> itemsProvider("items", [](Ref ref) -> QCoro::Task<QList<Item>> {
//       const auto repo = ref.watch(itemRepositoryProvider);
//       co_return co_await repo->fetchItems();
//   });
//
//   // One member per key, released when nothing watches it any more.
//   inline const FutureProviderFamily<MonthPlan, YearMonth> planProvider("plan",
//       [](Ref ref, YearMonth month) -> QCoro::Task<MonthPlan> { ... });
//   scope.read(planProvider(month));
//
//   // Changeable state: a class with build(); the scope owns one instance.
//   // A command takes a token before it waits and asks it afterwards.
//   class Counter final : public Controller<int> {
//   public:
//       int build(Ref &) override { return 0; }
//       void increment() { setState(state() + 1); }
//       QCoro::Task<void> save()
//       {
//           const ControllerToken run = beginRun();     // replaces earlier saves
//           const int saved = co_await repository()->save(state());
//           if (run.isCurrent())                        // still here, no newer save
//               setState(saved);
//       }
//   };
//   inline const ControllerProvider<Counter> counterProvider("counter");
//   scope.controller(counterProvider).increment();
//
//   // One controller per key; its class is constructed from the key.
//   inline const ControllerProviderFamily<PlanController, PlanKey> planControllerProvider("planController");
//   scope.controller(planControllerProvider(key)).setCell(...);
//
//   // A command waits for fetched data outside a build (also of an async controller):
//   const QList<Item> items = co_await scope.future(itemsProvider);
//
//   // A widget follows a provider for as long as it lives:
//   watchProvider(this, scope, itemsProvider, [this](const AsyncValue<QList<Item>> &items) { ... });
//
// Coroutine builds take Ref and keys by value. After every co_await a build
// may have been replaced: its result is then dropped by the container, and
// ref.isCurrent() tells the build itself. A Ref does not keep its element:
// once the element is released or rebuilt, watch and read throw StaleRefError.
// Reading a provider that (through others) reads itself throws
// ProviderCycleError.

#include "core/state/async_value.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class ProviderScope;
class ProviderBase;
template<typename C>
class ControllerProviderBase;
template<typename P, typename Key>
class FamilyBase;

namespace state_detail {
class ElementBase;
struct ScopeAccess;
struct ControllerLife;
template<typename C>
class ControllerElement;
} // namespace state_detail

// Thrown by a Ref whose build was replaced or whose element is gone, and by
// scope.future() when its scope ends during the wait.
class StaleRefError final : public std::runtime_error {
public:
    StaleRefError() : std::runtime_error("provider build is no longer current") {}
};

// Thrown when a provider reads itself, directly or through others.
class ProviderCycleError final : public std::runtime_error {
public:
    ProviderCycleError(const QString &reader, const QString &read);
};

// Handed to every build. Watch registers a dependency of the current build;
// read takes the value once. A Ref outlives its build safely and holds its
// element only weakly: once replaced or released, watch and read throw
// StaleRefError, which the container swallows.
class Ref {
public:
    Ref() = default;

    [[nodiscard]] bool isCurrent() const;
    [[nodiscard]] ProviderScope &scope() const;

    template<typename P>
    [[nodiscard]] typename P::State watch(const P &provider) const;
    template<typename P>
    [[nodiscard]] typename P::State read(const P &provider) const;
    template<typename C>
    [[nodiscard]] C &controller(const ControllerProviderBase<C> &provider) const;

    // Waits for an async provider's data (watching it); rethrows its error.
    template<typename P>
    [[nodiscard]] QCoro::Task<typename P::Value> future(const P &provider) const;

    // Runs when this build is replaced or the element is released.
    void onDispose(std::function<void()> callback) const;

private:
    friend struct state_detail::ScopeAccess;
    Ref(std::weak_ptr<state_detail::ElementBase> element, quint64 run) : m_element(std::move(element)), m_run(run) {}
    [[nodiscard]] std::shared_ptr<state_detail::ElementBase> lockCurrent() const;

    std::weak_ptr<state_detail::ElementBase> m_element;
    quint64 m_run = 0;
};

// ---------------------------------------------------------------------------
// Provider definitions. They are global constants; their address is their identity.

class ProviderBase {
public:
    enum class Lifetime { KeepAlive, AutoDispose };

    ProviderBase(QString name, Lifetime lifetime) : m_name(std::move(name)), m_lifetime(lifetime) {}
    virtual ~ProviderBase() = default;
    ProviderBase(const ProviderBase &) = delete;
    ProviderBase &operator=(const ProviderBase &) = delete;

    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] bool autoDispose() const { return m_lifetime == Lifetime::AutoDispose; }

private:
    friend class ProviderScope;
    template<typename, typename>
    friend class FamilyBase;
    [[nodiscard]] virtual std::shared_ptr<state_detail::ElementBase> createElement(ProviderScope &scope) const = 0;

    QString m_name;
    Lifetime m_lifetime;
    const void *m_family = nullptr; // the family that made this member
};

// --- Provider<T>: a value computed synchronously.
template<typename T>
class Provider final : public ProviderBase {
public:
    using State = T;
    using Value = T;
    using Build = std::function<T(Ref &)>;

    Provider(QString name, Build build, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderBase(std::move(name), lifetime), m_build(std::make_shared<const Build>(std::move(build))) {}

private:
    [[nodiscard]] std::shared_ptr<state_detail::ElementBase> createElement(ProviderScope &scope) const override;
    std::shared_ptr<const Build> m_build;
};

// --- FutureProvider<T>: a value fetched by a coroutine; state AsyncValue<T>.
template<typename T>
class FutureProvider final : public ProviderBase {
public:
    using State = AsyncValue<T>;
    using Value = T;
    using Build = std::function<QCoro::Task<T>(Ref)>;

    FutureProvider(QString name, Build build, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderBase(std::move(name), lifetime), m_build(std::make_shared<const Build>(std::move(build))) {}

private:
    [[nodiscard]] std::shared_ptr<state_detail::ElementBase> createElement(ProviderScope &scope) const override;
    // Shared with running builds: a coroutine lambda's captures live here.
    std::shared_ptr<const Build> m_build;
};

// ---------------------------------------------------------------------------
// Controllers.

namespace state_detail {
struct ControllerLife {
    ElementBase *element = nullptr; // null once the element is gone
    quint64 run = 0;
};
} // namespace state_detail

// Taken by a controller before a co_await, asked after it: the controller's
// `this` may be used only while exists(), state set and providers read only
// while alive(), and a result written only while isCurrent().
class ControllerToken final {
public:
    ControllerToken() = default;

    // The controller object still exists.
    [[nodiscard]] bool exists() const { return !m_life.expired(); }
    // It exists and still belongs to a live scope (not released, scope not gone).
    [[nodiscard]] bool alive() const;
    // Alive, and neither a newer run (beginRun, endRuns) nor a rebuild came since.
    [[nodiscard]] bool isCurrent() const;

private:
    friend class ControllerBase;
    ControllerToken(std::weak_ptr<const state_detail::ControllerLife> life, quint64 run)
        : m_life(std::move(life)), m_run(run) {}

    std::weak_ptr<const state_detail::ControllerLife> m_life;
    quint64 m_run = 0;
};

class ControllerBase {
public:
    ControllerBase();
    virtual ~ControllerBase();
    ControllerBase(const ControllerBase &) = delete;
    ControllerBase &operator=(const ControllerBase &) = delete;

protected:
    // The Ref of the current build; valid after the first build.
    [[nodiscard]] const Ref &ref() const { return m_ref; }
    // A token of the current run.
    [[nodiscard]] ControllerToken token() const;
    // Starts a run that replaces every earlier one, and gives its token.
    [[nodiscard]] ControllerToken beginRun();
    // Replaces every earlier run without starting work of its own.
    void endRuns();

    [[nodiscard]] state_detail::ElementBase *element() const { return m_life->element; }

private:
    template<typename>
    friend class state_detail::ControllerElement;
    Ref m_ref;
    std::shared_ptr<state_detail::ControllerLife> m_life;
};

// Synchronous state with methods that change it.
template<typename S>
class Controller : public ControllerBase {
public:
    using State = S;
    static constexpr bool kIsAsync = false;

    virtual S build(Ref &ref) = 0;
    [[nodiscard]] const S &state() const;

protected:
    void setState(S state);
};

// Fetched state (AsyncValue<T>) with methods that change it. A build still
// running when its element is released keeps the controller until it ends;
// state() then throws StaleRefError and setState() does nothing.
template<typename T>
class AsyncController : public ControllerBase {
public:
    using State = AsyncValue<T>;
    using Value = T;
    static constexpr bool kIsAsync = true;

    virtual QCoro::Task<T> build(Ref ref) = 0;
    [[nodiscard]] const AsyncValue<T> &state() const;

protected:
    void setState(AsyncValue<T> state);
    void setData(T value) { setState(AsyncValue<T>::data(std::move(value))); }
};

namespace state_detail {
// An async controller's data type, so that future() waits for it like a future provider.
template<typename C, bool = C::kIsAsync>
struct ControllerValue {};
template<typename C>
struct ControllerValue<C, true> {
    using Value = typename C::Value;
};
} // namespace state_detail

template<typename C>
class ControllerProviderBase : public ProviderBase, public state_detail::ControllerValue<C> {
public:
    using State = typename C::State;
    using Factory = std::function<std::unique_ptr<C>()>;
    using ProviderBase::ProviderBase;

protected:
    [[nodiscard]] std::shared_ptr<state_detail::ElementBase> makeElement(ProviderScope &scope, const Factory &factory) const;
};

template<typename C>
class ControllerProvider final : public ControllerProviderBase<C> {
public:
    using State = typename C::State;
    using Factory = typename ControllerProviderBase<C>::Factory;

    explicit ControllerProvider(QString name,
                                ProviderBase::Lifetime lifetime = ProviderBase::Lifetime::KeepAlive,
                                Factory factory = [] { return std::make_unique<C>(); })
        : ControllerProviderBase<C>(std::move(name), lifetime), m_factory(std::move(factory)) {}

private:
    [[nodiscard]] std::shared_ptr<state_detail::ElementBase> createElement(ProviderScope &scope) const override
    {
        return this->makeElement(scope, m_factory);
    }
    Factory m_factory;
};

// ---------------------------------------------------------------------------
// Families: one member provider per key. Keys need qHash and ==. Members are
// released one event-loop turn after nothing watches them (AutoDispose, the
// default), or kept for the whole run (KeepAlive).

template<typename P, typename Key>
class FamilyBase {
public:
    FamilyBase(const FamilyBase &) = delete;
    FamilyBase &operator=(const FamilyBase &) = delete;

    // The member for this key; the same object for equal keys.
    [[nodiscard]] const P &operator()(const Key &key) const
    {
        // Definitions are created once per key and kept: they are small and
        // stateless, while the live state sits in each scope's elements.
        auto it = m_members.find(key);
        if (it == m_members.end()) {
            std::shared_ptr<P> member = m_makeMember(key);
            member->m_family = this;
            it = m_members.insert(key, std::move(member));
        }
        return **it;
    }
    [[nodiscard]] const QString &name() const { return m_name; }

protected:
    // Made where the family is defined: a caller that only looks a member up
    // then never instantiates the member's destructor, and with it the whole
    // element machinery of its type.
    using MakeMember = std::function<std::shared_ptr<P>(const Key &)>;
    FamilyBase(QString name, MakeMember makeMember) : m_name(std::move(name)), m_makeMember(std::move(makeMember)) {}
    ~FamilyBase() = default;

private:
    QString m_name;
    MakeMember m_makeMember;
    mutable QHash<Key, std::shared_ptr<P>> m_members;
};

template<typename T, typename Key>
class ProviderFamily final : public FamilyBase<Provider<T>, Key> {
public:
    ProviderFamily(QString name, std::function<T(Ref &, Key)> build,
                   ProviderBase::Lifetime lifetime = ProviderBase::Lifetime::AutoDispose)
        : FamilyBase<Provider<T>, Key>(name, [name, build = std::move(build), lifetime](const Key &key) {
            return std::make_shared<Provider<T>>(name, [build, key](Ref &ref) { return build(ref, key); }, lifetime);
        }) {}
};

template<typename T, typename Key>
class FutureProviderFamily final : public FamilyBase<FutureProvider<T>, Key> {
public:
    FutureProviderFamily(QString name, std::function<QCoro::Task<T>(Ref, Key)> build,
                         ProviderBase::Lifetime lifetime = ProviderBase::Lifetime::AutoDispose)
        : FamilyBase<FutureProvider<T>, Key>(name, [name, build = std::move(build), lifetime](const Key &key) {
            return std::make_shared<FutureProvider<T>>(
                name, [build, key](Ref ref) { return build(std::move(ref), key); }, lifetime);
        }) {}
};

// One controller per key, made by factory (by default C(key)).
template<typename C, typename Key>
class ControllerProviderFamily final : public FamilyBase<ControllerProvider<C>, Key> {
public:
    using Factory = std::function<std::unique_ptr<C>(const Key &)>;

    explicit ControllerProviderFamily(QString name,
                                      ProviderBase::Lifetime lifetime = ProviderBase::Lifetime::AutoDispose,
                                      Factory factory = [](const Key &key) { return std::make_unique<C>(key); })
        : FamilyBase<ControllerProvider<C>, Key>(name, [name, factory = std::move(factory), lifetime](const Key &key) {
            return std::make_shared<ControllerProvider<C>>(name, lifetime, [factory, key] { return factory(key); });
        }) {}
};

// ---------------------------------------------------------------------------
// A listener registration; removing it happens on destruction. A removed
// listener is never called again, not even by a notification under way.
class ProviderSubscription final {
public:
    ProviderSubscription() = default;
    ProviderSubscription(ProviderSubscription &&other) noexcept;
    ProviderSubscription &operator=(ProviderSubscription &&other) noexcept;
    ProviderSubscription(const ProviderSubscription &) = delete;
    ProviderSubscription &operator=(const ProviderSubscription &) = delete;
    ~ProviderSubscription() { reset(); }

    void reset();
    [[nodiscard]] bool isActive() const;

private:
    friend class ProviderScope;
    ProviderSubscription(std::weak_ptr<state_detail::ElementBase> element, quint64 id)
        : m_element(std::move(element)), m_id(id) {}

    std::weak_ptr<state_detail::ElementBase> m_element;
    quint64 m_id = 0;
};

// ---------------------------------------------------------------------------
// Owns every element for the run. Tests make their own scope with overrides.
class ProviderScope final : public QObject {
public:
    // Decides whether a failed async build is tried again.
    using RetryPolicy = std::function<bool(std::exception_ptr)>;

    explicit ProviderScope(QObject *parent = nullptr);
    ~ProviderScope() override;

    template<typename P>
    [[nodiscard]] typename P::State read(const P &provider);

    template<typename C>
    [[nodiscard]] C &controller(const ControllerProviderBase<C> &provider);

    // Calls back on every change, in the order the listeners were added,
    // until the subscription is dropped.
    template<typename P>
    [[nodiscard]] ProviderSubscription listen(const P &provider,
                                              std::function<void(const typename P::State &)> callback,
                                              bool fireImmediately = false);

    // Waits for an async provider's data and keeps it alive meanwhile;
    // rethrows its error. For commands, outside builds.
    template<typename P>
    [[nodiscard]] QCoro::Task<typename P::Value> future(const P &provider);

    // Throws the current value away: watched providers rebuild now, others on
    // their next read.
    void invalidate(const ProviderBase &provider);
    template<typename P, typename K>
    void invalidateFamily(const FamilyBase<P, K> &family);
    [[nodiscard]] bool exists(const ProviderBase &provider) const { return m_elements.contains(&provider); }

    // --- Overrides: set before the provider is first used.
    template<typename T>
    void overrideWithValue(const Provider<T> &provider, T value)
    {
        overrideWith(provider, typename Provider<T>::Build([value](Ref &) { return value; }));
    }
    template<typename T>
    void overrideWith(const Provider<T> &provider, typename Provider<T>::Build build)
    {
        m_overrides[&provider] = std::make_shared<const typename Provider<T>::Build>(std::move(build));
    }
    template<typename T>
    void overrideWith(const FutureProvider<T> &provider, typename FutureProvider<T>::Build build)
    {
        m_overrides[&provider] = std::make_shared<const typename FutureProvider<T>::Build>(std::move(build));
    }
    template<typename C>
    void overrideWith(const ControllerProviderBase<C> &provider, typename ControllerProviderBase<C>::Factory factory)
    {
        m_overrides[&provider] = std::make_shared<const typename ControllerProviderBase<C>::Factory>(std::move(factory));
    }

    // --- Retry of failed async builds.
    void setRetryPolicy(RetryPolicy policy) { m_retryPolicy = std::move(policy); }
    void setRetryDelays(std::vector<std::chrono::milliseconds> delays) { m_retryDelays = std::move(delays); }

    // Elements alive now (for tests and diagnostics).
    [[nodiscard]] int elementCount() const { return int(m_elements.size()); }

private:
    friend class state_detail::ElementBase;
    friend struct state_detail::ScopeAccess;
    struct Pending;

    state_detail::ElementBase &element(const ProviderBase &provider);
    template<typename Build>
    [[nodiscard]] std::shared_ptr<const Build> overrideFor(const ProviderBase &provider) const
    {
        const auto it = m_overrides.constFind(&provider);
        return it == m_overrides.cend() ? nullptr : std::static_pointer_cast<const Build>(*it);
    }
    [[nodiscard]] static bool isMemberOf(const ProviderBase &provider, const void *family)
    {
        return provider.m_family == family;
    }
    void propagateChange(state_detail::ElementBase &changed, bool settledByBuild);
    void markDirty(state_detail::ElementBase &element, bool direct, std::vector<Pending> &collected);
    void rebuildAndNotify(const std::vector<Pending> &collected);
    void scheduleReleaseCheck(state_detail::ElementBase &element);
    [[nodiscard]] std::vector<std::shared_ptr<state_detail::ElementBase>> elementsSnapshot() const;
    void releaseIfUnwatched(const ProviderBase *provider);
    void release(state_detail::ElementBase &element);

    QHash<const ProviderBase *, std::shared_ptr<state_detail::ElementBase>> m_elements;
    QHash<const ProviderBase *, std::shared_ptr<const void>> m_overrides;
    // The builds running now, innermost last: the reader when a cycle is found.
    std::vector<state_detail::ElementBase *> m_building;
    RetryPolicy m_retryPolicy;
    // Set when the destructor begins: work resumed while it runs (a request
    // ended by the disposal, a waiter let go) gets StaleRefError, no new element.
    bool m_ending = false;
    // None until set: the schedule is the caller's (the application's is apiRetryDelays()).
    std::vector<std::chrono::milliseconds> m_retryDelays;
};

// Follows a provider for as long as owner lives; the callback gets each new state.
template<typename P>
void watchProvider(QObject *owner, ProviderScope &scope, const P &provider,
                   std::function<void(const typename P::State &)> callback, bool fireImmediately = true);

#include "core/state/provider_p.h"
