/*
 * Carries the untyped half of the provider container: it builds elements, links readers to what
 * they read, spreads changes and releases what nobody watches. A change marks direct dependents
 * Dirty and those further down Check, then brings the listened-to ones up to date through
 * ensureBuilt(), which rebuilds only where a dependency really changed. Links are weak towards
 * dependencies and raw towards dependents, so an element has to unlink itself before it dies. A
 * rebuild, a release and the end of the scope each raise an element's run number, which makes
 * older Refs and waiting retries stale.
 */
#include "core/state/provider.h"

#include "core/state/build_observer.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcState, "velmoranthix.state")

using state_detail::ElementBase;
using state_detail::Freshness;

namespace {
// The two-argument arg() fills both places of %1 in one pass: reader "a" and read "b" give
// "dependency cycle: a reads b, which depends on a". A name that itself contains %2 is left as it
// is.
std::string cycleText(const QString &reader, const QString &read)
{
    return QStringLiteral("dependency cycle: %1 reads %2, which depends on %1").arg(reader, read).toStdString();
}

[[noreturn]] void failCycle(const ElementBase &reader, const ElementBase &read)
{
    // Logged before the throw because a catch further up, such as the one in ensureBuilt(), may
    // swallow the exception.
    qCWarning(lcState).noquote() << QStringLiteral("Zyklische Abhängigkeit: %1 liest %2, das von %1 abhängt")
                                        .arg(reader.provider().name(), read.provider().name());
    throw ProviderCycleError(reader.provider().name(), read.provider().name());
}

// Kept beside the scopes rather than in them: asked once per build, and empty outside tests.
QHash<const ProviderScope *, ProviderBuildObserver> &buildObservers()
{
    static QHash<const ProviderScope *, ProviderBuildObserver> observers;
    return observers;
}

void tellBuild(const ProviderScope *scope, const ProviderBase &provider)
{
    QHash<const ProviderScope *, ProviderBuildObserver> &observers = buildObservers();
    if (observers.isEmpty())
        return;
    const auto it = observers.constFind(scope);
    if (it == observers.cend())
        return;
    // A copy: the observer may replace itself.
    const ProviderBuildObserver observer = *it;
    observer(provider);
}

// Keeps a subscription for as long as its QObject parent lives.
class StateSubscriptionHolder final : public QObject {
public:
    StateSubscriptionHolder(QObject *parent, ProviderSubscription subscription)
        : QObject(parent), m_subscription(std::move(subscription)) {}

private:
    ProviderSubscription m_subscription;
};
} // namespace

ProviderCycleError::ProviderCycleError(const QString &reader, const QString &read)
    : std::runtime_error(cycleText(reader, read))
{
}

// ---------------------------------------------------------------------------
// Ref

bool Ref::isCurrent() const
{
    // A default Ref has no element and is never current. The run comparison catches a rebuild,
    // where element and scope are both still there.
    const auto element = m_element.lock();
    return element && element->scope() && element->run() == m_run;
}

std::shared_ptr<ElementBase> Ref::lockCurrent() const
{
    // The caller gets the owning pointer, so the element cannot vanish between this check and its
    // use.
    auto element = m_element.lock();
    if (!element || !element->scope() || element->run() != m_run)
        throw StaleRefError();
    return element;
}

ProviderScope &Ref::scope() const
{
    return *lockCurrent()->scope();
}

void Ref::onDispose(std::function<void()> callback) const
{
    lockCurrent()->addDisposeCallback(std::move(callback));
}

// ---------------------------------------------------------------------------
// Controllers

bool ControllerToken::alive() const
{
    const auto life = m_life.lock();
    // The run is not compared here: a token replaced by a newer run is still alive, only no longer
    // current.
    return life && life->element && life->element->scope();
}

bool ControllerToken::isCurrent() const
{
    const auto life = m_life.lock();
    return life && life->element && life->element->scope() && life->run == m_run;
}

ControllerBase::ControllerBase()
    : m_life(std::make_shared<state_detail::ControllerLife>())
{
}

ControllerBase::~ControllerBase() = default;

ControllerToken ControllerBase::token() const
{
    return ControllerToken(m_life, m_life->run);
}

ControllerToken ControllerBase::beginRun()
{
    // Raised before the token is made: with run at 3, older tokens hold 3 at most and the new one
    // holds 4.
    ++m_life->run;
    return token();
}

void ControllerBase::endRuns()
{
    ++m_life->run;
}

// ---------------------------------------------------------------------------
// Subscriptions

ProviderSubscription::ProviderSubscription(ProviderSubscription &&other) noexcept
    : m_element(std::move(other.m_element)), m_id(other.m_id)
{
    other.m_element.reset();
}

ProviderSubscription &ProviderSubscription::operator=(ProviderSubscription &&other) noexcept
{
    if (this != &other) {
        // The registration held so far must go first, or its listener would stay on the old
        // element with nobody left to remove it. The self-check above keeps a self-move from
        // ending the subscription.
        reset();
        m_element = std::move(other.m_element);
        m_id = other.m_id;
        other.m_element.reset();
    }
    return *this;
}

void ProviderSubscription::reset()
{
    // An element that is already gone took its listeners with it. Emptying the pointer afterwards
    // makes a second reset() do nothing.
    if (const auto element = m_element.lock())
        element->removeListener(m_id);
    m_element.reset();
}

bool ProviderSubscription::isActive() const
{
    return !m_element.expired();
}

// ---------------------------------------------------------------------------
// Elements

namespace state_detail {

ElementBase::ElementBase(ProviderScope &scope, const ProviderBase &provider)
    : m_scope(&scope), m_provider(&provider)
{
}

ElementBase::~ElementBase()
{
    // Dependencies keep raw pointers to this element; any left behind would dangle at their next
    // change.
    for (const auto &weak : m_dependencies) {
        if (auto dependency = weak.lock()) {
            std::erase(dependency->m_dependents, this);
            std::erase(dependency->m_stateWatchers, this);
        }
    }
}

// Brings the element up to date by asking upwards first. Say C reads B and B reads A, and A
// changes: B is Dirty, C is Check. C asks B, B rebuilds, and if B's version moved, rebuild() turns
// C Dirty and C rebuilds too. If B came out the same, C becomes Clean without a build.
void ElementBase::ensureBuilt()
{
    if (!m_scope || m_building)
        return;
    if (m_freshness == Freshness::Check) {
        // Something further up changed: rebuild only when a dependency
        // really changed on the way here.
        const auto dependencies = m_dependencies;
        // Walks a copy, since building a dependency runs provider code that may reach back and
        // change the list.
        for (const auto &weak : dependencies) {
            const auto dependency = weak.lock();
            if (!dependency)
                continue;
            try {
                dependency->ensureBuilt();
            } catch (...) {
                // Rebuilt below, where the failure reaches the state the way a build reports it.
                m_freshness = Freshness::Dirty;
            }
            // One changed dependency is enough. The rebuild decides anew what it reads, so the
            // remaining ones may not be needed at all.
            if (m_freshness == Freshness::Dirty)
                break;
        }
        if (m_freshness == Freshness::Check)
            m_freshness = Freshness::Clean;
    }
    if (m_freshness == Freshness::Dirty)
        rebuild();
}

void ElementBase::ensureReadable()
{
    // Being read while building means a cycle. If A reads B and B reads A, the stack is A, B and
    // the message names B as the reader. The stack can be empty while the build observer runs, as
    // the element is marked as building before it is pushed.
    if (m_building && m_scope) {
        const ElementBase *reader = m_scope->m_building.empty() ? this : m_scope->m_building.back();
        failCycle(*reader, *this);
    }
    ensureBuilt();
}

void ElementBase::rebuild()
{
    // The old links go first, so that the element ends up depending only on what this build reads.
    // A dependency that loses its last watcher here and is watched again by the build survives,
    // because its release check waits for the event loop.
    clearDependencies();
    runDisposeCallbacks();
    ++m_run;
    // Set before the build, so that a change arriving while it runs can mark the element again;
    // set afterwards, it would wipe out that mark.
    m_freshness = Freshness::Clean;
    const quint64 before = m_version;
    m_building = true;
    // Kept locally: a release during the build sets m_scope to null, while finish() must still
    // take this element off the scope's stack.
    ProviderScope *scope = m_scope;
    tellBuild(scope, *m_provider);
    scope->m_building.push_back(this);
    const auto finish = [this, scope] {
        m_building = false;
        std::erase(scope->m_building, this);
    };
    try {
        performBuild();
    } catch (...) {
        // A failed synchronous build is tried again on the next read.
        finish();
        m_freshness = Freshness::Dirty;
        throw;
    }
    finish();
    // With the same version the dependents stay at Check, and their own ensureBuilt() turns them
    // Clean unless another dependency changed.
    if (m_version == before)
        return;
    // The dependents still waiting for a check must now rebuild. None is
    // clean except one whose build is running and has read the new state.
    for (ElementBase *dependent : m_dependents)
        if (dependent->m_freshness == Freshness::Check)
            dependent->m_freshness = Freshness::Dirty;
}

void ElementBase::addDependency(ElementBase &dependency, bool watchesState)
{
    // Tested on its own, since dependsOn() follows existing links and would not find an element
    // that is only now about to read itself.
    if (&dependency == this)
        failCycle(*this, dependency);
    const bool known = std::any_of(m_dependencies.begin(), m_dependencies.end(),
                                   [&](const auto &weak) { return weak.lock().get() == &dependency; });
    if (!known) {
        // Only a new link can close a cycle, so known ones skip the search. It comes before both
        // lists are changed, so a failure leaves no half-made link.
        if (dependency.dependsOn(*this))
            failCycle(*this, dependency);
        m_dependencies.push_back(dependency.weak_from_this());
        dependency.m_dependents.push_back(this);
    }
    // State watchers are a subset of the dependents. A reader that first only awaited the data and
    // later watches the state is added here, although its dependency is already known.
    if (watchesState && std::find(dependency.m_stateWatchers.begin(), dependency.m_stateWatchers.end(), this) == dependency.m_stateWatchers.end())
        dependency.m_stateWatchers.push_back(this);
}

bool ElementBase::dependsOn(const ElementBase &other) const
{
    // A depth-first walk with its own stack. The seen list lets shared dependencies be walked
    // once: if B and C both read D, D is expanded a single time.
    std::vector<const ElementBase *> pending{this};
    std::vector<const ElementBase *> seen;
    while (!pending.empty()) {
        const ElementBase *current = pending.back();
        pending.pop_back();
        for (const auto &weak : current->m_dependencies) {
            const auto dependency = weak.lock();
            if (!dependency)
                continue;
            if (dependency.get() == &other)
                return true;
            if (std::find(seen.begin(), seen.end(), dependency.get()) == seen.end()) {
                seen.push_back(dependency.get());
                pending.push_back(dependency.get());
            }
        }
    }
    return false;
}

void ElementBase::clearDependencies()
{
    auto dependencies = std::move(m_dependencies);
    m_dependencies.clear();
    for (const auto &weak : dependencies) {
        if (auto dependency = weak.lock()) {
            std::erase(dependency->m_dependents, this);
            std::erase(dependency->m_stateWatchers, this);
            // Without a scope, as when the scope is ending, there is nothing to schedule: all
            // elements go anyway.
            if (m_scope)
                m_scope->scheduleReleaseCheck(*dependency);
        }
    }
}

void ElementBase::runDisposeCallbacks()
{
    // Taken out before they run, so that a callback changing m_onDispose cannot disturb this loop
    // and none runs a second time.
    auto callbacks = std::move(m_onDispose);
    m_onDispose.clear();
    for (auto &callback : callbacks)
        callback();
}

quint64 ElementBase::addListener(std::shared_ptr<const void> callback)
{
    const quint64 id = ++m_nextListenerId;
    m_listeners.push_back(std::make_shared<ListenerSlot>(ListenerSlot{id, std::move(callback)}));
    return id;
}

void ElementBase::removeListener(quint64 id)
{
    const auto it = std::find_if(m_listeners.begin(), m_listeners.end(), [id](const auto &slot) { return slot->id == id; });
    if (it == m_listeners.end())
        return;
    // A notification under way holds a copy of the list: the mark keeps it from calling this one.
    (*it)->removed = true;
    m_listeners.erase(it);
    if (m_scope)
        m_scope->scheduleReleaseCheck(*this);
}

void ElementBase::stateChanged(bool settledByBuild)
{
    if (m_scope)
        m_scope->propagateChange(*this, settledByBuild);
}

void ElementBase::resumeSettleWaiters()
{
    // Taken out first, because a resumed coroutine may wait on this element again and must then
    // land in a fresh list.
    auto waiters = std::move(m_settleWaiters);
    m_settleWaiters.clear();
    for (auto handle : waiters)
        handle.resume();
}

// Returns true when a retry was scheduled. The attempt counts from 0 and picks its delay: with two
// delays, attempts 0 and 1 wait and attempt 2 returns false. The policy is asked last, so not when
// the delays are used up. The element must still have its scope.
bool ElementBase::retryLater(std::exception_ptr error, int attempt, std::function<void(ElementBase &)> again)
{
    const ProviderScope &scope = *m_scope;
    if (!scope.m_retryPolicy || std::size_t(attempt) >= scope.m_retryDelays.size() || !scope.m_retryPolicy(error))
        return false;
    // Ties the retry to the failed run: if the element was rebuilt, released or marked for a
    // rebuild meanwhile, the timer does nothing.
    const quint64 run = m_run;
    std::weak_ptr<ElementBase> weak = weak_from_this();
    QTimer::singleShot(scope.m_retryDelays[std::size_t(attempt)], m_scope, [weak, run, again = std::move(again)] {
        const auto self = weak.lock();
        if (!self || !self->scope() || self->run() != run || !self->isClean())
            return;
        again(*self);
    });
    return true;
}

void keepFor(QObject *owner, ProviderSubscription subscription)
{
    new StateSubscriptionHolder(owner, std::move(subscription));
}

std::function<bool()> ownerAlive(QObject *owner)
{
    // QPointer reads null early in the owner's QObject destructor, before children such as the
    // holder made by keepFor() are deleted.
    return [guard = QPointer<QObject>(owner)] { return !guard.isNull(); };
}

} // namespace state_detail

// ---------------------------------------------------------------------------
// The scope

// An element to bring up to date, with the version its listeners last heard of.
struct ProviderScope::Pending {
    // Owned, so that a rebuild or listener earlier in the list cannot destroy an element before
    // its turn.
    std::shared_ptr<ElementBase> element;
    quint64 version;
};

ProviderScope::ProviderScope(QObject *parent)
    : QObject(parent)
{
}

ProviderScope::~ProviderScope()
{
    // Queued calls aimed at the scope (release checks, retries) die with it.
    // Drop them while the scope is whole: QObject would destroy them only
    // after the members are gone, and what they hold may still reach back.
    QCoreApplication::removePostedEvents(this);
    // Observers are keyed by address; an entry left behind would pass to a later scope created at
    // the same place.
    buildObservers().remove(this);
    m_ending = true;
    const auto elements = elementsSnapshot();
    // All elements are detached before the first dispose callback runs, so a callback that uses
    // any Ref of this scope gets StaleRefError instead of a half-dismantled element.
    for (const auto &element : elements) {
        element->m_scope = nullptr;
        ++element->m_run;
    }
    for (const auto &element : elements) {
        element->clearDependencies();
        element->runDisposeCallbacks();
        element->dropSelfReferences();
    }
    m_elements.clear();
    // Coroutines still waiting on an element resume into a stale Ref and end.
    for (const auto &element : elements)
        element->resumeSettleWaiters();
}

ElementBase &ProviderScope::element(const ProviderBase &provider)
{
    if (m_ending)
        throw StaleRefError();
    if (auto it = m_elements.constFind(&provider); it != m_elements.cend())
        return **it;
    auto created = provider.createElement(*this);
    m_elements.insert(&provider, created);
    // Read once and never watched: released after this turn of the event loop.
    scheduleReleaseCheck(*created);
    return *created;
}

void ProviderScope::markDirty(ElementBase &element, bool direct, std::vector<Pending> &collected)
{
    const Freshness level = direct ? Freshness::Dirty : Freshness::Check;
    // Relies on the order Clean, Check, Dirty: a mark is raised, never lowered. An element at
    // Check that is now reached directly becomes Dirty, while a Dirty one reached indirectly stays
    // so.
    if (element.m_freshness >= level)
        return;
    const bool wasClean = element.m_freshness == Freshness::Clean;
    element.m_freshness = level;
    // Its dependents were marked when it stopped being clean.
    if (!wasClean)
        return;
    // Only an element that was clean gets here, so one pass collects it once. The version is noted
    // before any rebuild, for rebuildAndNotify() to compare with.
    if (element.hasListeners())
        collected.push_back(Pending{element.shared_from_this(), element.m_version});
    const auto dependents = element.m_dependents;
    for (ElementBase *dependent : dependents)
        markDirty(*dependent, false, collected);
}

// Watched elements are brought up to date in the order they were reached,
// which puts a provider before those that depend on it; each is told once,
// and only when its state really changed.
void ProviderScope::rebuildAndNotify(const std::vector<Pending> &collected)
{
    for (const auto &[element, version] : collected) {
        // A listener told earlier in this loop may have led to the element's release.
        if (!element->scope())
            continue;
        try {
            element->ensureBuilt();
        } catch (const std::exception &e) {
            qCWarning(lcState) << "Neuaufbau fehlgeschlagen:" << element->provider().name() << e.what();
            continue;
        } catch (...) {
            qCWarning(lcState) << "Neuaufbau fehlgeschlagen:" << element->provider().name();
            continue;
        }
        // Compared with the collected version, not with the one just before ensureBuilt(): the
        // element may already have been rebuilt because a listener or another element read it.
        if (element->m_version != version)
            element->notifyListeners();
    }
}

void ProviderScope::propagateChange(ElementBase &changed, bool settledByBuild)
{
    std::vector<Pending> collected;
    const auto keepAlive = changed.shared_from_this();
    // Those awaiting the fetch that just settled are resumed, not rebuilt.
    const auto dependents = settledByBuild ? changed.m_stateWatchers : changed.m_dependents;
    // Marked before anyone is told, so that a listener reading a dependent gets a rebuilt value
    // and not the old one.
    for (ElementBase *dependent : dependents)
        markDirty(*dependent, true, collected);
    changed.notifyListeners();
    rebuildAndNotify(collected);
}

void ProviderScope::invalidate(const ProviderBase &provider)
{
    const auto it = m_elements.constFind(&provider);
    if (it == m_elements.cend())
        return;
    const auto element = *it;
    std::vector<Pending> collected;
    // An element that is not clean already has its dependents marked, but
    // is itself brought up to date now when someone listens.
    if (!element->isClean() && element->hasListeners())
        collected.push_back(Pending{element, element->m_version});
    // Marked as directly hit, so it rebuilds even if none of its dependencies changed. Without
    // listeners it just stays Dirty until the next read.
    markDirty(*element, true, collected);
    // A provider that only others watch is rebuilt by them.
    rebuildAndNotify(collected);
}

void ProviderScope::scheduleReleaseCheck(ElementBase &element)
{
    if (!element.provider().autoDispose() || element.isWatched())
        return;
    // The check carries the definition's address and looks the element up when it fires. Several
    // checks may be queued for one provider: after the first release the others find no entry, or
    // test the element created since.
    const ProviderBase *provider = &element.provider();
    QTimer::singleShot(0, this, [this, provider] { releaseIfUnwatched(provider); });
}

void ProviderScope::releaseIfUnwatched(const ProviderBase *provider)
{
    const auto it = m_elements.constFind(provider);
    if (it == m_elements.cend() || (*it)->isWatched())
        return;
    release(**it);
}

void ProviderScope::release(ElementBase &element)
{
    // The hash may hold the last owning pointer; without this one the element could be destroyed
    // by the next line.
    const auto keepAlive = element.shared_from_this();
    m_elements.remove(&element.provider());
    ++element.m_run;
    // Runs while m_scope is still set, as it schedules the release checks of the dependencies. A
    // chain of unwatched providers is thus let go link by link, over several turns of the event
    // loop.
    element.clearDependencies();
    element.runDisposeCallbacks();
    element.dropSelfReferences();
    element.m_scope = nullptr;
    // Comes last, so that the resumed coroutines find the scope pointer cleared and their Ref
    // stale.
    element.resumeSettleWaiters();
}

void setProviderBuildObserver(ProviderScope &scope, ProviderBuildObserver observer)
{
    if (observer)
        buildObservers().insert(&scope, std::move(observer));
    else
        buildObservers().remove(&scope);
}

std::vector<std::shared_ptr<ElementBase>> ProviderScope::elementsSnapshot() const
{
    // Owning pointers in a separate list let the caller run callbacks and clear m_elements while
    // it still walks the elements.
    std::vector<std::shared_ptr<ElementBase>> out;
    out.reserve(std::size_t(m_elements.size()));
    for (const auto &element : m_elements)
        out.push_back(element);
    return out;
}
