#pragma once

// The observable-state container: providers, families, controllers,
// automatic release, overrides and the retry policy. Everything runs on the
// UI thread.
//
//   // A value computed from others; rebuilt when what it watches changes.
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
//   class Counter final : public Controller<int> {
//   public:
//       int build(Ref &) override { return 0; }
//       void increment() { setState(state() + 1); }
//   };
//   inline const ControllerProvider<Counter> counterProvider("counter");
//   scope.controller(counterProvider).increment();
//
//   // A widget follows a provider for as long as it lives:
//   watchProvider(this, scope, itemsProvider, [this](const AsyncValue<QList<Item>> &items) { ... });
//
// Coroutine builds take Ref and keys by value. After every co_await a build
// may have been replaced: its result is then dropped by the container, and
// ref.isCurrent() tells the build itself.

#include "core/state/async_value.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <vector>

class ProviderScope;
class ProviderBase;
class ElementBase;
template<typename C>
class ControllerProviderBase;

// Thrown by a Ref whose build was replaced or whose scope is gone.
class StaleRefError final : public std::runtime_error {
public:
    StaleRefError() : std::runtime_error("provider build is no longer current") {}
};

// ---------------------------------------------------------------------------
// Elements: the live instance of one provider inside one scope.

class ElementBase : public std::enable_shared_from_this<ElementBase> {
public:
    ElementBase(ProviderScope &scope, const ProviderBase &provider);
    virtual ~ElementBase();

    ElementBase(const ElementBase &) = delete;
    ElementBase &operator=(const ElementBase &) = delete;

    [[nodiscard]] const ProviderBase &provider() const { return *m_provider; }
    [[nodiscard]] ProviderScope *scope() const { return m_scope; }
    [[nodiscard]] quint64 run() const { return m_run; }
    [[nodiscard]] bool isDirty() const { return m_dirty; }
    [[nodiscard]] bool hasListeners() const { return !m_listeners.empty(); }
    [[nodiscard]] bool isWatched() const { return hasListeners() || !m_dependents.empty(); }

    void ensureBuilt();

protected:
    friend class ProviderScope;
    friend class Ref;
    template<typename> friend class TypedElement;
    struct SettleAwaiter;

    // Runs the build and sets the first state without telling anyone: the
    // caller decides who hears of it.
    virtual void performBuild() = 0;
    virtual void notifyListeners() = 0;
    // Drops what the element keeps of itself (a controller's Ref), so that a
    // released element is freed.
    virtual void dropSelfReferences() {}

    void rebuild();
    // watchesState: rebuilt on every change; otherwise (ref.future) only when
    // the dependency is rebuilt, not when its fetch settles.
    void addDependency(ElementBase &dependency, bool watchesState);
    void clearDependencies();
    void runDisposeCallbacks();
    // The state changed by itself (a fetch ended, a controller set state).
    void stateChanged(bool settledByBuild);
    void resumeSettleWaiters();

    ProviderScope *m_scope;
    const ProviderBase *m_provider;
    quint64 m_run = 0;
    bool m_dirty = true;
    bool m_building = false;
    std::vector<std::weak_ptr<ElementBase>> m_dependencies;
    std::vector<ElementBase *> m_dependents;
    std::vector<ElementBase *> m_stateWatchers; // the dependents that use the state itself
    std::unordered_map<quint64, std::shared_ptr<void>> m_listeners;
    std::vector<std::function<void()>> m_onDispose;
    std::vector<std::coroutine_handle<>> m_settleWaiters;
};

// Handed to every build. Watch registers a dependency of the current build;
// read takes the value once. A Ref outlives its build safely: once replaced,
// watch and read throw StaleRefError, which the container swallows.
class Ref {
public:
    Ref() = default;
    Ref(std::shared_ptr<ElementBase> element, quint64 run)
        : m_element(std::move(element)), m_run(run) {}

    [[nodiscard]] bool isCurrent() const
    {
        return m_element && m_element->scope() && m_element->run() == m_run;
    }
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
    void requireCurrent() const
    {
        if (!isCurrent())
            throw StaleRefError();
    }

    std::shared_ptr<ElementBase> m_element;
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
    [[nodiscard]] virtual std::shared_ptr<ElementBase> createElement(ProviderScope &scope) const = 0;

private:
    QString m_name;
    Lifetime m_lifetime;
};

template<typename S>
class TypedElement : public ElementBase {
public:
    using ElementBase::ElementBase;
    using Listener = std::function<void(const S &)>;

    [[nodiscard]] const S &state()
    {
        ensureBuilt();
        return m_state;
    }
    [[nodiscard]] const S &currentState() const { return m_state; }

    quint64 addListener(Listener listener);
    void removeListener(quint64 id);

protected:
    template<typename> friend class Controller;
    void notifyListeners() override
    {
        // Copy: a listener may add or remove listeners.
        std::vector<std::shared_ptr<void>> listeners;
        listeners.reserve(m_listeners.size());
        for (const auto &[id, listener] : m_listeners)
            listeners.push_back(listener);
        const S snapshot = m_state;
        for (const auto &listener : listeners)
            (*std::static_pointer_cast<Listener>(listener))(snapshot);
    }
    // Set by a build; silent.
    void setInitialState(S state) { m_state = std::move(state); }
    // Set later; everyone who depends on it hears of it.
    void setStateAndNotify(S state, bool settledByBuild = false)
    {
        if constexpr (std::equality_comparable<S>) {
            if (!m_dirty && m_state == state)
                return;
        }
        m_state = std::move(state);
        stateChanged(settledByBuild);
    }

    S m_state{};
};

// --- Provider<T>: a value computed synchronously.
template<typename T>
class Provider final : public ProviderBase {
public:
    using State = T;
    using Value = T;
    using Build = std::function<T(Ref &)>;

    Provider(QString name, Build build, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderBase(std::move(name), lifetime), m_build(std::move(build)) {}

    [[nodiscard]] std::shared_ptr<ElementBase> createElement(ProviderScope &scope) const override;
    [[nodiscard]] const Build &build() const { return m_build; }

private:
    Build m_build;
};

template<typename T>
class ValueElement final : public TypedElement<T> {
public:
    ValueElement(ProviderScope &scope, const ProviderBase &provider, typename Provider<T>::Build build)
        : TypedElement<T>(scope, provider), m_build(std::move(build)) {}

protected:
    void performBuild() override
    {
        Ref ref(this->shared_from_this(), this->m_run);
        this->setInitialState(m_build(ref));
    }

private:
    typename Provider<T>::Build m_build;
};

// --- FutureProvider<T>: a value fetched by a coroutine; state AsyncValue<T>.
template<typename T>
class FutureProvider final : public ProviderBase {
public:
    using State = AsyncValue<T>;
    using Value = T;
    using Build = std::function<QCoro::Task<T>(Ref)>;

    FutureProvider(QString name, Build build, Lifetime lifetime = Lifetime::KeepAlive)
        : ProviderBase(std::move(name), lifetime), m_build(std::move(build)) {}

    [[nodiscard]] std::shared_ptr<ElementBase> createElement(ProviderScope &scope) const override;
    [[nodiscard]] const Build &build() const { return m_build; }

private:
    Build m_build;
};

// Shared by future providers and async controllers: runs a build coroutine,
// drops results of replaced runs, applies the scope's retry policy.
template<typename T>
class AsyncElement : public TypedElement<AsyncValue<T>> {
public:
    using TypedElement<AsyncValue<T>>::TypedElement;

    // Changes the state from outside the build (controllers).
    void setAsyncState(AsyncValue<T> state) { this->setStateAndNotify(std::move(state)); }

protected:
    virtual QCoro::Task<T> startBuild(Ref ref) = 0;

    void performBuild() override;
    static QCoro::Task<void> drive(std::shared_ptr<ElementBase> self, quint64 run, int attempt);
    void scheduleRetry(quint64 run, int attempt);
};

template<typename T>
class FutureElement final : public AsyncElement<T> {
public:
    FutureElement(ProviderScope &scope, const ProviderBase &provider, typename FutureProvider<T>::Build build)
        : AsyncElement<T>(scope, provider), m_build(std::move(build)) {}

protected:
    QCoro::Task<T> startBuild(Ref ref) override { return m_build(std::move(ref)); }

private:
    typename FutureProvider<T>::Build m_build;
};

// --- Controllers.
class ControllerBase {
public:
    virtual ~ControllerBase() = default;

protected:
    template<typename> friend class ControllerElement;
    // The Ref of the current build; valid after the first build.
    [[nodiscard]] const Ref &ref() const { return m_ref; }
    Ref m_ref;
    ElementBase *m_element = nullptr;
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

// Fetched state (AsyncValue<T>) with methods that change it.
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

template<typename C>
class ControllerProviderBase : public ProviderBase {
public:
    using State = typename C::State;
    using Factory = std::function<std::unique_ptr<C>()>;
    using ProviderBase::ProviderBase;
    [[nodiscard]] virtual std::unique_ptr<C> make() const = 0;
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

    [[nodiscard]] std::unique_ptr<C> make() const override { return m_factory(); }
    [[nodiscard]] std::shared_ptr<ElementBase> createElement(ProviderScope &scope) const override;

private:
    Factory m_factory;
};

// The element of a controller: sync and async controllers share it.
template<typename C>
class ControllerElement;

template<typename C>
    requires(!C::kIsAsync)
class ControllerElement<C> final : public TypedElement<typename C::State> {
public:
    ControllerElement(ProviderScope &scope, const ProviderBase &provider, std::unique_ptr<C> controller)
        : TypedElement<typename C::State>(scope, provider), m_controller(std::move(controller))
    {
        m_controller->m_element = this;
    }
    [[nodiscard]] C &controller()
    {
        this->ensureBuilt();
        return *m_controller;
    }
    void set(typename C::State state) { this->setStateAndNotify(std::move(state)); }

protected:
    void performBuild() override
    {
        m_controller->m_ref = Ref(this->shared_from_this(), this->m_run);
        this->setInitialState(m_controller->build(m_controller->m_ref));
    }
    void dropSelfReferences() override { m_controller->m_ref = Ref(); }

private:
    std::unique_ptr<C> m_controller;
};

template<typename C>
    requires(C::kIsAsync)
class ControllerElement<C> final : public AsyncElement<typename C::Value> {
public:
    ControllerElement(ProviderScope &scope, const ProviderBase &provider, std::unique_ptr<C> controller)
        : AsyncElement<typename C::Value>(scope, provider), m_controller(std::move(controller))
    {
        m_controller->m_element = this;
    }
    [[nodiscard]] C &controller()
    {
        this->ensureBuilt();
        return *m_controller;
    }
    void set(typename C::State state) { this->setAsyncState(std::move(state)); }

protected:
    QCoro::Task<typename C::Value> startBuild(Ref ref) override
    {
        m_controller->m_ref = ref;
        return m_controller->build(std::move(ref));
    }
    void dropSelfReferences() override { m_controller->m_ref = Ref(); }

private:
    std::unique_ptr<C> m_controller;
};

// --- Families: one member provider per key. Keys need qHash and ==.
template<typename P, typename Key, typename MemberBuild>
class FamilyBase {
public:
    FamilyBase(QString name, MemberBuild build, ProviderBase::Lifetime lifetime)
        : m_name(std::move(name)), m_build(std::move(build)), m_lifetime(lifetime) {}
    FamilyBase(const FamilyBase &) = delete;
    FamilyBase &operator=(const FamilyBase &) = delete;

    // The member for this key; the same object for equal keys.
    [[nodiscard]] const P &operator()(const Key &key) const
    {
        // Definitions are created once per key and kept: they are small and
        // stateless, while the live state sits in each scope's elements.
        auto it = m_members.find(key);
        if (it == m_members.end()) {
            auto build = m_build;
            auto member = std::make_unique<P>(m_name, bindKey(std::move(build), key), m_lifetime);
            it = m_members.insert(key, std::shared_ptr<P>(std::move(member)));
        }
        return **it;
    }
    [[nodiscard]] const QString &name() const { return m_name; }

private:
    static auto bindKey(MemberBuild build, Key key)
    {
        return [build = std::move(build), key = std::move(key)](auto &&ref) { return build(std::forward<decltype(ref)>(ref), key); };
    }

    QString m_name;
    MemberBuild m_build;
    ProviderBase::Lifetime m_lifetime;
    mutable QHash<Key, std::shared_ptr<P>> m_members;
};

template<typename T, typename Key>
class ProviderFamily final : public FamilyBase<Provider<T>, Key, std::function<T(Ref &, Key)>> {
public:
    ProviderFamily(QString name, std::function<T(Ref &, Key)> build,
                   ProviderBase::Lifetime lifetime = ProviderBase::Lifetime::AutoDispose)
        : FamilyBase<Provider<T>, Key, std::function<T(Ref &, Key)>>(std::move(name), std::move(build), lifetime) {}
};

template<typename T, typename Key>
class FutureProviderFamily final : public FamilyBase<FutureProvider<T>, Key, std::function<QCoro::Task<T>(Ref, Key)>> {
public:
    FutureProviderFamily(QString name, std::function<QCoro::Task<T>(Ref, Key)> build,
                         ProviderBase::Lifetime lifetime = ProviderBase::Lifetime::AutoDispose)
        : FamilyBase<FutureProvider<T>, Key, std::function<QCoro::Task<T>(Ref, Key)>>(std::move(name), std::move(build), lifetime) {}
};

// ---------------------------------------------------------------------------
// A listener registration; removing it happens on destruction.
class ProviderSubscription final {
public:
    ProviderSubscription() = default;
    ProviderSubscription(std::weak_ptr<ElementBase> element, std::function<void()> remove)
        : m_element(std::move(element)), m_remove(std::move(remove)) {}
    ProviderSubscription(ProviderSubscription &&other) noexcept { *this = std::move(other); }
    ProviderSubscription &operator=(ProviderSubscription &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_element = std::move(other.m_element);
            m_remove = std::move(other.m_remove);
            other.m_remove = nullptr;
        }
        return *this;
    }
    ProviderSubscription(const ProviderSubscription &) = delete;
    ProviderSubscription &operator=(const ProviderSubscription &) = delete;
    ~ProviderSubscription() { reset(); }

    void reset()
    {
        if (m_remove && !m_element.expired())
            m_remove();
        m_remove = nullptr;
        m_element.reset();
    }
    [[nodiscard]] bool isActive() const { return m_remove && !m_element.expired(); }

private:
    std::weak_ptr<ElementBase> m_element;
    std::function<void()> m_remove;
};

// ---------------------------------------------------------------------------
// Owns every element for the run. Tests make their own scope with overrides.
class ProviderScope final : public QObject {
    Q_OBJECT
public:
    // Decides whether a failed async build is tried again.
    using RetryPolicy = std::function<bool(std::exception_ptr)>;

    explicit ProviderScope(QObject *parent = nullptr);
    ~ProviderScope() override;

    template<typename P>
    [[nodiscard]] typename P::State read(const P &provider)
    {
        return typedElement(provider).state();
    }

    template<typename C>
    [[nodiscard]] C &controller(const ControllerProviderBase<C> &provider)
    {
        return static_cast<ControllerElement<C> &>(element(provider)).controller();
    }

    // Calls back on every change until the subscription is dropped.
    template<typename P>
    [[nodiscard]] ProviderSubscription listen(const P &provider,
                                              std::function<void(const typename P::State &)> callback,
                                              bool fireImmediately = false)
    {
        using S = typename P::State;
        auto &typed = typedElement(provider);
        auto shared = std::make_shared<std::function<void(const S &)>>(std::move(callback));
        const quint64 id = typed.addListener([shared](const S &state) { (*shared)(state); });
        const std::weak_ptr<ElementBase> weak = typed.shared_from_this();
        ProviderSubscription subscription(weak, [weak, id] {
            if (auto element = weak.lock())
                static_cast<TypedElement<S> &>(*element).removeListener(id);
        });
        const S state = typed.state();
        if (fireImmediately)
            (*shared)(state);
        return subscription;
    }

    // Throws the current value away: watched providers rebuild now, others on
    // their next read.
    void invalidate(const ProviderBase &provider);
    template<typename P, typename K, typename B>
    void invalidateFamily(const FamilyBase<P, K, B> &family)
    {
        for (const auto &element : elementsSnapshot())
            if (element->provider().name() == family.name() && isFamilyMember(family, element->provider()))
                invalidate(element->provider());
    }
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
        m_overrides[&provider] = std::make_shared<typename Provider<T>::Build>(std::move(build));
    }
    template<typename T>
    void overrideWith(const FutureProvider<T> &provider, typename FutureProvider<T>::Build build)
    {
        m_overrides[&provider] = std::make_shared<typename FutureProvider<T>::Build>(std::move(build));
    }
    template<typename C>
    void overrideWith(const ControllerProviderBase<C> &provider, typename ControllerProviderBase<C>::Factory factory)
    {
        m_overrides[&provider] = std::make_shared<typename ControllerProviderBase<C>::Factory>(std::move(factory));
    }
    template<typename Build>
    [[nodiscard]] const Build *overrideFor(const ProviderBase &provider) const
    {
        const auto it = m_overrides.constFind(&provider);
        return it == m_overrides.cend() ? nullptr : static_cast<const Build *>(it->get());
    }

    // --- Retry of failed async builds.
    void setRetryPolicy(RetryPolicy policy) { m_retryPolicy = std::move(policy); }
    [[nodiscard]] const RetryPolicy &retryPolicy() const { return m_retryPolicy; }
    void setRetryDelays(std::vector<std::chrono::milliseconds> delays) { m_retryDelays = std::move(delays); }
    [[nodiscard]] const std::vector<std::chrono::milliseconds> &retryDelays() const { return m_retryDelays; }

    // Elements alive now (for tests and diagnostics).
    [[nodiscard]] int elementCount() const { return int(m_elements.size()); }

    // --- Internal, used by elements.
    ElementBase &element(const ProviderBase &provider);
    void propagateChange(ElementBase &changed, bool settledByBuild);
    void scheduleReleaseCheck(ElementBase &element);
    void markDirty(ElementBase &element, std::vector<std::shared_ptr<ElementBase>> &collected);

private:
    template<typename P>
    TypedElement<typename P::State> &typedElement(const P &provider)
    {
        return static_cast<TypedElement<typename P::State> &>(element(provider));
    }
    template<typename P, typename K, typename B>
    static bool isFamilyMember(const FamilyBase<P, K, B> &, const ProviderBase &provider)
    {
        return dynamic_cast<const P *>(&provider) != nullptr;
    }
    [[nodiscard]] std::vector<std::shared_ptr<ElementBase>> elementsSnapshot() const;
    void releaseIfUnwatched(const ProviderBase *provider);
    void release(ElementBase &element);

    QHash<const ProviderBase *, std::shared_ptr<ElementBase>> m_elements;
    QHash<const ProviderBase *, std::shared_ptr<void>> m_overrides;
    RetryPolicy m_retryPolicy;
    std::vector<std::chrono::milliseconds> m_retryDelays{std::chrono::milliseconds(1000), std::chrono::milliseconds(2000)};
};

// Follows a provider for as long as owner lives; the callback gets each new state.
template<typename P>
void watchProvider(QObject *owner, ProviderScope &scope, const P &provider,
                   std::function<void(const typename P::State &)> callback, bool fireImmediately = true);

// ---------------------------------------------------------------------------
// Template definitions.

template<typename S>
quint64 TypedElement<S>::addListener(Listener listener)
{
    static quint64 nextId = 0;
    const quint64 id = ++nextId;
    m_listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
    return id;
}

template<typename S>
void TypedElement<S>::removeListener(quint64 id)
{
    if (m_listeners.erase(id) && m_scope)
        m_scope->scheduleReleaseCheck(*this);
}

template<typename T>
std::shared_ptr<ElementBase> Provider<T>::createElement(ProviderScope &scope) const
{
    const auto *overridden = scope.overrideFor<Build>(*this);
    return std::make_shared<ValueElement<T>>(scope, *this, overridden ? *overridden : m_build);
}

template<typename T>
std::shared_ptr<ElementBase> FutureProvider<T>::createElement(ProviderScope &scope) const
{
    const auto *overridden = scope.overrideFor<Build>(*this);
    return std::make_shared<FutureElement<T>>(scope, *this, overridden ? *overridden : m_build);
}

template<typename C>
std::shared_ptr<ElementBase> ControllerProvider<C>::createElement(ProviderScope &scope) const
{
    const auto *overridden = scope.overrideFor<Factory>(*this);
    return std::make_shared<ControllerElement<C>>(scope, *this, overridden ? (*overridden)() : make());
}

template<typename S>
const S &Controller<S>::state() const
{
    return static_cast<TypedElement<S> *>(m_element)->currentState();
}

template<typename S>
void Controller<S>::setState(S state)
{
    static_cast<TypedElement<S> *>(m_element)->setStateAndNotify(std::move(state));
}

template<typename T>
const AsyncValue<T> &AsyncController<T>::state() const
{
    return static_cast<TypedElement<AsyncValue<T>> *>(m_element)->currentState();
}

template<typename T>
void AsyncController<T>::setState(AsyncValue<T> state)
{
    static_cast<AsyncElement<T> *>(m_element)->setAsyncState(std::move(state));
}

template<typename T>
void AsyncElement<T>::performBuild()
{
    const std::optional<T> previous = this->m_state.optionalValue();
    this->setInitialState(AsyncValue<T>::loading(previous));
    drive(this->shared_from_this(), this->m_run, 0);
}

template<typename T>
QCoro::Task<void> AsyncElement<T>::drive(std::shared_ptr<ElementBase> self, quint64 run, int attempt)
{
    auto *element = static_cast<AsyncElement<T> *>(self.get());
    std::optional<T> result;
    std::exception_ptr error;
    try {
        // Named, not temporary: GCC 12 destroys temporaries inside a co_await
        // expression twice.
        Ref ref(self, run);
        QCoro::Task<T> task = element->startBuild(std::move(ref));
        result.emplace(co_await std::move(task));
    } catch (const StaleRefError &) {
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    // A replaced or released build leaves the state to its successor.
    if (!element->m_scope || element->m_run != run || element->m_dirty)
        co_return;
    AsyncValue<T> next;
    if (result) {
        next = AsyncValue<T>::data(std::move(*result));
    } else {
        const ProviderScope &scope = *element->m_scope;
        if (scope.retryPolicy() && std::size_t(attempt) < scope.retryDelays().size() && scope.retryPolicy()(error)) {
            element->scheduleRetry(run, attempt);
            co_return;
        }
        next = AsyncValue<T>::error(error, element->m_state.optionalValue());
    }
    if (element->m_building) // finished without suspending: still inside the build, so nobody is told
        element->setInitialState(std::move(next));
    else
        element->setStateAndNotify(std::move(next), true);
    element->resumeSettleWaiters();
}

template<typename T>
void AsyncElement<T>::scheduleRetry(quint64 run, int attempt)
{
    const auto delay = this->m_scope->retryDelays()[std::size_t(attempt)];
    std::weak_ptr<ElementBase> weak = this->shared_from_this();
    QTimer::singleShot(delay, this->m_scope, [weak, run, attempt] {
        auto self = weak.lock();
        if (!self || !self->scope() || self->run() != run || self->isDirty())
            return;
        drive(self, run, attempt + 1);
    });
}

struct ElementBase::SettleAwaiter {
    std::shared_ptr<ElementBase> element;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { element->m_settleWaiters.push_back(handle); }
    void await_resume() const noexcept {}
};

inline ProviderScope &Ref::scope() const
{
    requireCurrent();
    return *m_element->scope();
}

template<typename P>
typename P::State Ref::watch(const P &provider) const
{
    requireCurrent();
    ElementBase &dependency = m_element->scope()->element(provider);
    m_element->addDependency(dependency, true);
    return static_cast<TypedElement<typename P::State> &>(dependency).state();
}

template<typename P>
typename P::State Ref::read(const P &provider) const
{
    requireCurrent();
    return m_element->scope()->read(provider);
}

template<typename C>
C &Ref::controller(const ControllerProviderBase<C> &provider) const
{
    requireCurrent();
    return m_element->scope()->controller(provider);
}

template<typename P>
QCoro::Task<typename P::Value> Ref::future(const P &provider) const
{
    // Copy what the coroutine needs: this Ref may be gone after a suspension.
    const Ref self = *this;
    self.requireCurrent();
    ElementBase &dependency = self.m_element->scope()->element(provider);
    self.m_element->addDependency(dependency, false);
    std::shared_ptr<ElementBase> held = dependency.shared_from_this();
    auto &typed = static_cast<TypedElement<typename P::State> &>(*held);
    typed.ensureBuilt();
    while (typed.currentState().isLoading()) {
        ElementBase::SettleAwaiter settled{held};
        co_await settled;
        self.requireCurrent();
        if (!held->scope())
            throw StaleRefError();
    }
    if (typed.currentState().hasError())
        std::rethrow_exception(typed.currentState().error());
    co_return typed.currentState().value();
}

namespace state_detail {
// Keeps a subscription for as long as its QObject parent lives.
class SubscriptionHolder final : public QObject {
public:
    SubscriptionHolder(QObject *parent, ProviderSubscription subscription)
        : QObject(parent), m_subscription(std::move(subscription)) {}

private:
    ProviderSubscription m_subscription;
};
} // namespace state_detail

template<typename P>
void watchProvider(QObject *owner, ProviderScope &scope, const P &provider,
                   std::function<void(const typename P::State &)> callback, bool fireImmediately)
{
    QPointer<QObject> guard(owner);
    auto guarded = [guard, callback = std::move(callback)](const typename P::State &state) {
        if (guard)
            callback(state);
    };
    new state_detail::SubscriptionHolder(owner, scope.listen(provider, std::move(guarded), fireImmediately));
}
