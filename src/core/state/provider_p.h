#pragma once

// Internals of the state container: the live elements, the access of
// templates to the scope, and the definitions of the templates declared in
// provider.h. Included at the end of provider.h; include that instead.


#include <concepts>
#include <coroutine>
#include <type_traits>

class QObject;

namespace state_detail {

// How far an element may be behind what it watches: Check when something
// further up changed (its dependencies are looked at before it is rebuilt),
// Dirty when one of its own dependencies changed.
enum class Freshness : quint8 { Clean, Check, Dirty };

// The live instance of one provider inside one scope.
class ElementBase : public std::enable_shared_from_this<ElementBase> {
public:
    ElementBase(ProviderScope &scope, const ProviderBase &provider);
    virtual ~ElementBase();

    ElementBase(const ElementBase &) = delete;
    ElementBase &operator=(const ElementBase &) = delete;

    [[nodiscard]] const ProviderBase &provider() const { return *m_provider; }
    [[nodiscard]] ProviderScope *scope() const { return m_scope; }
    [[nodiscard]] quint64 run() const { return m_run; }
    [[nodiscard]] bool isClean() const { return m_freshness == Freshness::Clean; }
    [[nodiscard]] bool isBuilding() const { return m_building; }
    [[nodiscard]] bool hasListeners() const { return !m_listeners.empty(); }
    [[nodiscard]] bool isWatched() const { return hasListeners() || !m_dependents.empty(); }

    // Brings the state up to date. An element whose build is running stays as it is.
    void ensureBuilt();
    // The same before its state is read: reading an element whose build is
    // running is a cycle and throws ProviderCycleError.
    void ensureReadable();

    // watchesState: rebuilt on every change; otherwise (ref.future) only when
    // the dependency is rebuilt, not when its fetch settles. Throws
    // ProviderCycleError when the dependency depends on this element.
    void addDependency(ElementBase &dependency, bool watchesState);
    void addDisposeCallback(std::function<void()> callback) { m_onDispose.push_back(std::move(callback)); }

    // Listeners are called in the order they were added.
    quint64 addListener(std::shared_ptr<const void> callback);
    void removeListener(quint64 id);

    struct SettleAwaiter {
        std::shared_ptr<ElementBase> element;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> handle) { element->m_settleWaiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    void resumeSettleWaiters();

protected:
    friend class ::ProviderScope;

    struct ListenerSlot {
        quint64 id;
        std::shared_ptr<const void> callback;
        bool removed = false;
    };

    // Runs the build and sets the first state without telling anyone: the
    // caller decides who hears of it.
    virtual void performBuild() = 0;
    virtual void notifyListeners() = 0;
    // Drops what the element keeps of itself (a controller's Ref).
    virtual void dropSelfReferences() {}

    void rebuild();
    void clearDependencies();
    void runDisposeCallbacks();
    [[nodiscard]] bool dependsOn(const ElementBase &other) const;
    // The state changed by itself (a fetch ended, a controller set state).
    void stateChanged(bool settledByBuild);
    // A failed async build is tried again after the scope's next delay when
    // its policy accepts the error; false when it is not tried again.
    bool retryLater(std::exception_ptr error, int attempt, std::function<void(ElementBase &)> again);

    ProviderScope *m_scope;
    const ProviderBase *m_provider;
    quint64 m_run = 0;
    // Counts the changes of the state; 0 before the first build.
    quint64 m_version = 0;
    // Counts notifications, so that one under way stops when a listener caused a newer one.
    quint64 m_notifyRound = 0;
    quint64 m_nextListenerId = 0;
    Freshness m_freshness = Freshness::Dirty;
    bool m_building = false;
    std::vector<std::weak_ptr<ElementBase>> m_dependencies;
    std::vector<ElementBase *> m_dependents;
    std::vector<ElementBase *> m_stateWatchers; // the dependents that use the state itself
    std::vector<std::shared_ptr<ListenerSlot>> m_listeners;
    std::vector<std::function<void()>> m_onDispose;
    std::vector<std::coroutine_handle<>> m_settleWaiters;
};

// What templates need of the scope and of Ref beyond their public face.
struct ScopeAccess {
    static ElementBase &element(ProviderScope &scope, const ProviderBase &provider) { return scope.element(provider); }
    template<typename Build>
    static std::shared_ptr<const Build> overrideFor(const ProviderScope &scope, const ProviderBase &provider)
    {
        return scope.overrideFor<Build>(provider);
    }
    static Ref ref(std::weak_ptr<ElementBase> element, quint64 run) { return Ref(std::move(element), run); }
};

template<typename S>
class TypedElement : public ElementBase {
public:
    using ElementBase::ElementBase;
    using Listener = std::function<void(const S &)>;

    [[nodiscard]] const S &state()
    {
        ensureReadable();
        return m_state;
    }
    [[nodiscard]] const S &currentState() const { return m_state; }

    // Set later; everyone who depends on it hears of it, unless it is equal to the current state.
    void setStateAndNotify(S state, bool settledByBuild = false)
    {
        if constexpr (std::equality_comparable<S>) {
            if (isClean() && m_version != 0 && m_state == state)
                return;
        }
        m_state = std::move(state);
        ++m_version;
        stateChanged(settledByBuild);
    }

protected:
    void notifyListeners() override
    {
        // A copy: a listener may add or remove listeners. Removed ones are skipped.
        const auto listeners = m_listeners;
        const quint64 round = ++m_notifyRound;
        const S snapshot = m_state;
        for (const auto &slot : listeners) {
            if (slot->removed)
                continue;
            (*static_cast<const Listener *>(slot->callback.get()))(snapshot);
            // A listener changed the state again: that newer round told everyone.
            if (m_notifyRound != round)
                return;
        }
    }
    // Set by a build; silent.
    void setInitialState(S state)
    {
        if constexpr (std::equality_comparable<S>) {
            if (m_version != 0 && m_state == state)
                return;
        }
        m_state = std::move(state);
        ++m_version;
    }

    S m_state{};
};

template<typename T>
class ValueElement final : public TypedElement<T> {
public:
    ValueElement(ProviderScope &scope, const ProviderBase &provider, std::shared_ptr<const typename Provider<T>::Build> build)
        : TypedElement<T>(scope, provider), m_build(std::move(build)) {}

protected:
    void performBuild() override
    {
        Ref ref = ScopeAccess::ref(this->weak_from_this(), this->m_run);
        this->setInitialState((*m_build)(ref));
    }

private:
    std::shared_ptr<const typename Provider<T>::Build> m_build;
};

// Shared by future providers and async controllers: runs a build coroutine,
// drops results of replaced runs, applies the scope's retry policy.
template<typename T>
class AsyncElement : public TypedElement<AsyncValue<T>> {
public:
    using TypedElement<AsyncValue<T>>::TypedElement;

    // Changes the state from outside the build (controllers).
    void setAsyncState(AsyncValue<T> state)
    {
        this->setStateAndNotify(std::move(state));
        if (!this->m_state.isLoading())
            this->resumeSettleWaiters();
    }

protected:
    virtual QCoro::Task<T> startBuild(Ref ref) = 0;
    // What the running build coroutine uses besides its Ref: kept by the
    // coroutine, not by the element.
    [[nodiscard]] virtual std::shared_ptr<const void> buildKeeper() const = 0;

    void performBuild() override
    {
        m_beforeBuild = Before{this->m_version, this->m_state.status(), this->m_state.error()};
        this->setInitialState(AsyncValue<T>::loading(this->m_state.optionalValue()));
        drive(this->weak_from_this(), buildKeeper(), this->m_run, 0);
    }

    static QCoro::Task<void> drive(std::weak_ptr<ElementBase> weak, std::shared_ptr<const void> keeper, quint64 run,
                                   int attempt);

private:
    // A build that ends without suspending replaces the state silently: when
    // it ends where it started, nobody has anything to hear.
    void settleInsideBuild(AsyncValue<T> next)
    {
        bool unchanged = false;
        if constexpr (std::equality_comparable<AsyncValue<T>>) {
            // The loading state set by this build still holds the data from before.
            unchanged = next.status() == m_beforeBuild.status && next.error() == m_beforeBuild.error
                && next.optionalValue() == this->m_state.optionalValue();
        }
        this->setInitialState(std::move(next));
        if (unchanged)
            this->m_version = m_beforeBuild.version;
    }

    struct Before {
        quint64 version = 0;
        typename AsyncValue<T>::Status status = AsyncValue<T>::Status::Loading;
        std::exception_ptr error;
    };
    Before m_beforeBuild;
};

template<typename T>
class FutureElement final : public AsyncElement<T> {
public:
    FutureElement(ProviderScope &scope, const ProviderBase &provider,
                  std::shared_ptr<const typename FutureProvider<T>::Build> build)
        : AsyncElement<T>(scope, provider), m_build(std::move(build)) {}

protected:
    QCoro::Task<T> startBuild(Ref ref) override { return (*m_build)(std::move(ref)); }
    [[nodiscard]] std::shared_ptr<const void> buildKeeper() const override { return m_build; }

private:
    std::shared_ptr<const typename FutureProvider<T>::Build> m_build;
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
        m_controller->m_life->element = this;
    }
    ~ControllerElement() override { m_controller->m_life->element = nullptr; }

    [[nodiscard]] C &controller()
    {
        this->ensureReadable();
        return *m_controller;
    }

protected:
    void performBuild() override
    {
        // A rebuild replaces the runs of the build before.
        ++m_controller->m_life->run;
        m_controller->m_ref = ScopeAccess::ref(this->weak_from_this(), this->m_run);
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
        m_controller->m_life->element = this;
    }
    ~ControllerElement() override { m_controller->m_life->element = nullptr; }

    [[nodiscard]] C &controller()
    {
        this->ensureReadable();
        return *m_controller;
    }

protected:
    QCoro::Task<typename C::Value> startBuild(Ref ref) override
    {
        ++m_controller->m_life->run;
        m_controller->m_ref = ref;
        return m_controller->build(std::move(ref));
    }
    // The build is a member coroutine: the controller lives until it ends.
    [[nodiscard]] std::shared_ptr<const void> buildKeeper() const override { return m_controller; }
    void dropSelfReferences() override { m_controller->m_ref = Ref(); }

private:
    std::shared_ptr<C> m_controller;
};

// Waits until the element's state is no longer loading, then gives its data
// or rethrows its error. waiter: the build that waits, which must stay current.
template<typename T>
QCoro::Task<T> dataOf(std::shared_ptr<ElementBase> held, std::optional<Ref> waiter, ProviderSubscription keep)
{
    (void)keep;
    auto &typed = static_cast<TypedElement<AsyncValue<T>> &>(*held);
    typed.ensureReadable();
    while (typed.currentState().isLoading()) {
        ElementBase::SettleAwaiter settled{held};
        co_await settled;
        if ((waiter && !waiter->isCurrent()) || !held->scope())
            throw StaleRefError();
    }
    if (typed.currentState().hasError())
        std::rethrow_exception(typed.currentState().error());
    co_return typed.currentState().value();
}

// Keeps a subscription for as long as owner lives.
void keepFor(QObject *owner, ProviderSubscription subscription);
// Tells whether owner still lives, also while it is being destroyed.
[[nodiscard]] std::function<bool()> ownerAlive(QObject *owner);

} // namespace state_detail

// ---------------------------------------------------------------------------
// Template definitions.

template<typename T>
std::shared_ptr<state_detail::ElementBase> Provider<T>::createElement(ProviderScope &scope) const
{
    auto overridden = state_detail::ScopeAccess::overrideFor<Build>(scope, *this);
    return std::make_shared<state_detail::ValueElement<T>>(scope, *this, overridden ? std::move(overridden) : m_build);
}

template<typename T>
std::shared_ptr<state_detail::ElementBase> FutureProvider<T>::createElement(ProviderScope &scope) const
{
    auto overridden = state_detail::ScopeAccess::overrideFor<Build>(scope, *this);
    return std::make_shared<state_detail::FutureElement<T>>(scope, *this, overridden ? std::move(overridden) : m_build);
}

template<typename C>
std::shared_ptr<state_detail::ElementBase> ControllerProviderBase<C>::makeElement(ProviderScope &scope,
                                                                                  const Factory &factory) const
{
    const auto overridden = state_detail::ScopeAccess::overrideFor<Factory>(scope, *this);
    return std::make_shared<state_detail::ControllerElement<C>>(scope, *this, overridden ? (*overridden)() : factory());
}

template<typename S>
const S &Controller<S>::state() const
{
    auto *element = this->element();
    if (!element)
        throw StaleRefError();
    return static_cast<state_detail::TypedElement<S> *>(element)->currentState();
}

template<typename S>
void Controller<S>::setState(S state)
{
    if (auto *element = this->element())
        static_cast<state_detail::TypedElement<S> *>(element)->setStateAndNotify(std::move(state));
}

template<typename T>
const AsyncValue<T> &AsyncController<T>::state() const
{
    auto *element = this->element();
    if (!element)
        throw StaleRefError();
    return static_cast<state_detail::TypedElement<AsyncValue<T>> *>(element)->currentState();
}

template<typename T>
void AsyncController<T>::setState(AsyncValue<T> state)
{
    if (auto *element = this->element())
        static_cast<state_detail::AsyncElement<T> *>(element)->setAsyncState(std::move(state));
}

template<typename T>
QCoro::Task<void> state_detail::AsyncElement<T>::drive(std::weak_ptr<ElementBase> weak, std::shared_ptr<const void> keeper,
                                                       quint64 run, int attempt)
{
    std::optional<T> result;
    std::exception_ptr error;
    try {
        // Named, not temporary: GCC 12 destroys temporaries inside a co_await
        // expression twice.
        QCoro::Task<T> task;
        {
            const auto self = weak.lock();
            if (!self)
                co_return;
            task = static_cast<AsyncElement<T> &>(*self).startBuild(ScopeAccess::ref(weak, run));
        }
        result.emplace(co_await std::move(task));
    } catch (const StaleRefError &) {
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    // A released element is gone; a replaced build leaves the state to its successor.
    const auto self = weak.lock();
    if (!self)
        co_return;
    auto &element = static_cast<AsyncElement<T> &>(*self);
    if (!element.m_scope || element.m_run != run || !element.isClean())
        co_return;
    AsyncValue<T> next;
    if (result) {
        next = AsyncValue<T>::data(std::move(*result));
    } else {
        const bool retrying = element.retryLater(error, attempt, [keeper, run, attempt](ElementBase &again) {
            drive(again.weak_from_this(), keeper, run, attempt + 1);
        });
        if (retrying)
            co_return;
        next = AsyncValue<T>::error(error, element.m_state.optionalValue());
    }
    if (element.m_building) // finished without suspending: still inside the build, so nobody is told
        element.settleInsideBuild(std::move(next));
    else
        element.setStateAndNotify(std::move(next), true);
    element.resumeSettleWaiters();
}

template<typename P>
typename P::State Ref::watch(const P &provider) const
{
    const auto self = lockCurrent();
    auto &dependency = static_cast<state_detail::TypedElement<typename P::State> &>(
        state_detail::ScopeAccess::element(*self->scope(), provider));
    // Built before the edge is added: a dependency that changes while it is
    // built for this build must not mark this build dirty.
    const typename P::State &state = dependency.state();
    self->addDependency(dependency, true);
    return state;
}

template<typename P>
typename P::State Ref::read(const P &provider) const
{
    const auto self = lockCurrent();
    return self->scope()->read(provider);
}

template<typename C>
C &Ref::controller(const ControllerProviderBase<C> &provider) const
{
    const auto self = lockCurrent();
    return self->scope()->controller(provider);
}

template<typename P>
QCoro::Task<typename P::Value> Ref::future(const P &provider) const
{
    const auto self = lockCurrent();
    state_detail::ElementBase &dependency = state_detail::ScopeAccess::element(*self->scope(), provider);
    dependency.ensureReadable();
    self->addDependency(dependency, false);
    return state_detail::dataOf<typename P::Value>(dependency.shared_from_this(), *this, ProviderSubscription());
}

template<typename P>
typename P::State ProviderScope::read(const P &provider)
{
    return static_cast<state_detail::TypedElement<typename P::State> &>(element(provider)).state();
}

template<typename C>
C &ProviderScope::controller(const ControllerProviderBase<C> &provider)
{
    return static_cast<state_detail::ControllerElement<C> &>(element(provider)).controller();
}

template<typename P>
ProviderSubscription ProviderScope::listen(const P &provider, std::function<void(const typename P::State &)> callback,
                                           bool fireImmediately)
{
    using S = typename P::State;
    auto &typed = static_cast<state_detail::TypedElement<S> &>(element(provider));
    const auto listener = std::make_shared<const std::function<void(const S &)>>(std::move(callback));
    ProviderSubscription subscription(typed.weak_from_this(), typed.addListener(listener));
    const S state = typed.state();
    if (fireImmediately)
        (*listener)(state);
    return subscription;
}

template<typename P>
QCoro::Task<typename P::Value> ProviderScope::future(const P &provider)
{
    auto keep = listen(provider, [](const typename P::State &) {});
    return state_detail::dataOf<typename P::Value>(element(provider).shared_from_this(), std::nullopt, std::move(keep));
}

template<typename P, typename K>
void ProviderScope::invalidateFamily(const FamilyBase<P, K> &family)
{
    for (const auto &element : elementsSnapshot())
        if (isMemberOf(element->provider(), &family))
            invalidate(element->provider());
}

template<typename P>
void watchProvider(QObject *owner, ProviderScope &scope, const P &provider,
                   std::function<void(const typename P::State &)> callback, bool fireImmediately)
{
    auto guarded = [alive = state_detail::ownerAlive(owner), callback = std::move(callback)](const typename P::State &state) {
        if (alive())
            callback(state);
    };
    state_detail::keepFor(owner, scope.listen(provider, std::move(guarded), fireImmediately));
}
