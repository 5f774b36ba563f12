/*
 * Records what each feature contributes and reports double claims by feature name. registerFeature
 * sets the current feature while its entry runs; the header's templates then use object for
 * storage and claimSlot or claimServing for the uniqueness checks, which stamp each claim with
 * that name. configure later runs the collected setups on a scope. A setup added by serve reads
 * its hook struct only then, so entries have to run before configure for their slots to be
 * included.
 */
#include "core/shell/feature_registry.h"

#include "core/router/route_pages.h"

#include <stdexcept>
#include <string>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#include <cstdlib>
#endif

namespace {

// "ShellServices" rather than "13ShellServices" in the messages.
std::string readableTypeName(const std::type_info &type)
{
#if __has_include(<cxxabi.h>)
    int status = 0;
    // The demangled name comes in a malloc buffer owned by the caller, so it is copied and then
    // released with std::free.
    char *name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    if (status == 0 && name) {
        std::string readable(name);
        std::free(name);
        return readable;
    }
#endif
    return type.name();
}

std::string quoted(const QString &feature)
{
    // The name is empty when a claim is made outside registerFeature.
    return '"' + (feature.isEmpty() ? std::string("the application") : feature.toStdString()) + '"';
}

} // namespace

struct FeatureRegistry::Data {
    QString current;
    RoutePages pages;
    // Each object has its own heap allocation, so its address stays the same when this vector
    // grows or the registry is moved; filledSlots relies on that. The shared_ptr<void> still
    // destroys the object as its real type.
    std::vector<std::pair<const std::type_info *, std::shared_ptr<void>>> objects;
    std::vector<std::pair<const void *, QString>> filledSlots;
    std::vector<std::pair<const std::type_info *, QString>> served;
    std::vector<ScopeSetup> setups;
};

FeatureRegistry::FeatureRegistry() : m_data(std::make_unique<Data>()) {}
FeatureRegistry::~FeatureRegistry() = default;
FeatureRegistry::FeatureRegistry(FeatureRegistry &&) noexcept = default;
FeatureRegistry &FeatureRegistry::operator=(FeatureRegistry &&) noexcept = default;

void FeatureRegistry::registerFeature(const QString &feature, EntryFunction entry)
{
    // Resets the name in a destructor, so that it is also cleared when the entry throws.
    struct Current {
        QString &current;
        ~Current() { current.clear(); }
    } current{m_data->current};
    m_data->current = feature;
    try {
        entry(*this);
    } catch (const std::logic_error &error) {
        // RoutePages names the route only; say whose entry claimed it.
        const std::string what = error.what();
        // A prefix test: messages from claimSlot, claimServing and failEntry already name the
        // features and pass unchanged.
        if (what.rfind("FeatureRegistry", 0) == 0)
            throw;
        throw std::logic_error("FeatureRegistry: " + quoted(feature) + ": " + what);
    }
}

const QString &FeatureRegistry::currentFeature() const
{
    return m_data->current;
}

RoutePages &FeatureRegistry::pages()
{
    return m_data->pages;
}

const RoutePages &FeatureRegistry::pages() const
{
    return m_data->pages;
}

void FeatureRegistry::addScopeSetup(ScopeSetup setup)
{
    m_data->setups.push_back(std::move(setup));
}

void FeatureRegistry::configure(ProviderScope &scope) const
{
    for (const ScopeSetup &setup : m_data->setups)
        setup(scope, *this);
}

void *FeatureRegistry::object(const std::type_info &kind, Make make)
{
    for (const auto &[type, object] : m_data->objects) {
        // Compares the type_info values, not their addresses, since one type may have several
        // type_info objects across shared libraries.
        if (*type == kind)
            return object.get();
    }
    m_data->objects.emplace_back(&kind, make());
    return m_data->objects.back().second.get();
}

const void *FeatureRegistry::findObject(const std::type_info &kind) const
{
    for (const auto &[type, object] : m_data->objects) {
        if (*type == kind)
            return object.get();
    }
    return nullptr;
}

void FeatureRegistry::claimSlot(const void *slot, const std::type_info &hooks)
{
    // The registry holds one struct of each kind, so a slot's address names it.
    for (const auto &[filled, owner] : m_data->filledSlots) {
        // A feature filling its own slot twice throws too. fill calls this before it assigns, so
        // the first function stays in place.
        if (filled == slot)
            throw std::logic_error("FeatureRegistry: " + quoted(m_data->current) + " fills a slot of "
                                   + readableTypeName(hooks) + " that " + quoted(owner) + " filled already");
    }
    m_data->filledSlots.emplace_back(slot, m_data->current);
}

void FeatureRegistry::claimServing(const std::type_info &hooks)
{
    for (const auto &[type, owner] : m_data->served) {
        if (*type == hooks)
            throw std::logic_error("FeatureRegistry: " + quoted(m_data->current) + " serves "
                                   + readableTypeName(hooks) + ", which " + quoted(owner) + " serves already");
    }
    m_data->served.emplace_back(&hooks, m_data->current);
}

void FeatureRegistry::failEntry(const std::type_info &kind, const QString &name, const QString &owner) const
{
    throw std::logic_error("FeatureRegistry: " + quoted(m_data->current) + " adds " + readableTypeName(kind) + " \""
                           + name.toStdString() + "\", which " + quoted(owner) + " added already");
}
