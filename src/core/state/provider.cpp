#include "core/state/provider.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcState, "velmoranthix.state")

ElementBase::ElementBase(ProviderScope &scope, const ProviderBase &provider)
    : m_scope(&scope), m_provider(&provider)
{
}

ElementBase::~ElementBase()
{
    for (const auto &weak : m_dependencies) {
        if (auto dependency = weak.lock()) {
            std::erase(dependency->m_dependents, this);
            std::erase(dependency->m_stateWatchers, this);
        }
    }
}

void ElementBase::ensureBuilt()
{
    if (m_dirty && m_scope && !m_building)
        rebuild();
}

void ElementBase::rebuild()
{
    clearDependencies();
    runDisposeCallbacks();
    ++m_run;
    m_dirty = false;
    m_building = true;
    try {
        performBuild();
    } catch (...) {
        // A failed synchronous build is tried again on the next read.
        m_building = false;
        m_dirty = true;
        throw;
    }
    m_building = false;
}

void ElementBase::addDependency(ElementBase &dependency, bool watchesState)
{
    if (&dependency == this)
        return;
    if (watchesState && std::find(dependency.m_stateWatchers.begin(), dependency.m_stateWatchers.end(), this) == dependency.m_stateWatchers.end())
        dependency.m_stateWatchers.push_back(this);
    for (const auto &weak : m_dependencies)
        if (weak.lock().get() == &dependency)
            return;
    m_dependencies.push_back(dependency.shared_from_this());
    dependency.m_dependents.push_back(this);
}

void ElementBase::clearDependencies()
{
    auto dependencies = std::move(m_dependencies);
    m_dependencies.clear();
    for (const auto &weak : dependencies) {
        if (auto dependency = weak.lock()) {
            std::erase(dependency->m_dependents, this);
            std::erase(dependency->m_stateWatchers, this);
            if (m_scope)
                m_scope->scheduleReleaseCheck(*dependency);
        }
    }
}

void ElementBase::runDisposeCallbacks()
{
    auto callbacks = std::move(m_onDispose);
    m_onDispose.clear();
    for (auto &callback : callbacks)
        callback();
}

void ElementBase::stateChanged(bool settledByBuild)
{
    if (m_scope)
        m_scope->propagateChange(*this, settledByBuild);
}

void ElementBase::resumeSettleWaiters()
{
    auto waiters = std::move(m_settleWaiters);
    m_settleWaiters.clear();
    for (auto handle : waiters)
        handle.resume();
}

void Ref::onDispose(std::function<void()> callback) const
{
    requireCurrent();
    m_element->m_onDispose.push_back(std::move(callback));
}

ProviderScope::ProviderScope(QObject *parent)
    : QObject(parent)
{
}

ProviderScope::~ProviderScope()
{
    const auto elements = elementsSnapshot();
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
    if (auto it = m_elements.constFind(&provider); it != m_elements.cend())
        return **it;
    auto created = provider.createElement(*this);
    m_elements.insert(&provider, created);
    // Read once and never watched: released after this turn of the event loop.
    scheduleReleaseCheck(*created);
    return *created;
}

void ProviderScope::markDirty(ElementBase &element, std::vector<std::shared_ptr<ElementBase>> &collected)
{
    if (element.m_dirty)
        return;
    element.m_dirty = true;
    if (element.hasListeners())
        collected.push_back(element.shared_from_this());
    const auto dependents = element.m_dependents;
    for (ElementBase *dependent : dependents)
        markDirty(*dependent, collected);
}

namespace {
// Watched elements rebuild in the order they were reached, which puts a
// provider before those that depend on it; each is told once.
void rebuildAndNotify(const std::vector<std::shared_ptr<ElementBase>> &collected)
{
    for (const auto &element : collected) {
        if (!element->scope())
            continue;
        try {
            element->ensureBuilt();
        } catch (const std::exception &e) {
            qCWarning(lcState) << "Neuaufbau fehlgeschlagen:" << element->provider().name() << e.what();
            continue;
        }
        struct Notify : ElementBase {
            static void call(ElementBase &e) { static_cast<Notify &>(e).notifyListeners(); }
        };
        Notify::call(*element);
    }
}
} // namespace

void ProviderScope::propagateChange(ElementBase &changed, bool settledByBuild)
{
    std::vector<std::shared_ptr<ElementBase>> collected;
    const auto keepAlive = changed.shared_from_this();
    // Those awaiting the fetch that just settled are resumed, not rebuilt.
    const auto dependents = settledByBuild ? changed.m_stateWatchers : changed.m_dependents;
    for (ElementBase *dependent : dependents)
        markDirty(*dependent, collected);
    changed.notifyListeners();
    rebuildAndNotify(collected);
}

void ProviderScope::invalidate(const ProviderBase &provider)
{
    const auto it = m_elements.constFind(&provider);
    if (it == m_elements.cend())
        return;
    const auto element = *it;
    std::vector<std::shared_ptr<ElementBase>> collected;
    markDirty(*element, collected);
    // A provider that only others watch is rebuilt by them.
    rebuildAndNotify(collected);
}

void ProviderScope::scheduleReleaseCheck(ElementBase &element)
{
    if (!element.provider().autoDispose() || element.isWatched())
        return;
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
    const auto keepAlive = element.shared_from_this();
    m_elements.remove(&element.provider());
    ++element.m_run;
    element.clearDependencies();
    element.runDisposeCallbacks();
    element.dropSelfReferences();
    element.m_scope = nullptr;
    element.resumeSettleWaiters();
}

std::vector<std::shared_ptr<ElementBase>> ProviderScope::elementsSnapshot() const
{
    std::vector<std::shared_ptr<ElementBase>> out;
    out.reserve(std::size_t(m_elements.size()));
    for (const auto &element : m_elements)
        out.push_back(element);
    return out;
}
