#pragma once

// Where the features plug in. Each feature has one entry,
// register<Feature>Feature(FeatureRegistry &) in its folder's
// <feature>_feature.cpp, that adds its pages, fills its slots of the hook
// structs other features read through providers (ShellServices,
// QuickActionTargets, SettingsServices, MyShiftOpeners, DeepLinkTargets),
// names the services the root keeps alive and says which providers take the
// hooks it owns. The application entry walks the list of entries once at
// start (features/feature_list.h); the gallery and the screenshot tool walk
// lists of their own into registries of their own, with entry kinds defined
// in tools/.
//
//   void registerSwapsFeature(FeatureRegistry &registry)
//   {
//       registerSwapPages(registry.pages());
//       registry.fill(&ShellServices::incomingOpenSwapCount,
//                     [](Ref &ref) { return ref.watch(incomingOpenSwapCountProvider); });
//       registry.fill(&QuickActionTargets::openSwapWizard, [](QWidget *context, ...) { ... });
//   }
//   void registerQuickActionsFeature(FeatureRegistry &registry)
//   {
//       registry.serve<QuickActionTargets>(quickActionTargetsProvider);   // the owner of the hook
//   }
//
// Every claim is single: a second factory for a route, a second filler of
// one slot or a second entry of one name throws std::logic_error naming
// the features, since two features claiming one thing is a mistake.

#include <QString>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

class ProviderScope;
class ProviderSubscription;
class RoutePages;

// A service the root keeps alive for the run: it subscribes to its provider
// and holds the subscription (the link handler, the notification poller, ...).
struct KeepAliveService {
    std::function<ProviderSubscription(ProviderScope &scope)> start;
};

// The entries of one kind by name, in the order they were added.
template<class Entry>
struct FeatureEntry {
    QString name;
    QString feature; // whose entry added it
    Entry value;
};

class FeatureRegistry final {
public:
    using EntryFunction = void (*)(FeatureRegistry &registry);
    using ScopeSetup = std::function<void(ProviderScope &scope, const FeatureRegistry &registry)>;

    FeatureRegistry();
    ~FeatureRegistry();
    FeatureRegistry(FeatureRegistry &&) noexcept;
    FeatureRegistry &operator=(FeatureRegistry &&) noexcept;

    // Runs one feature's entry; what it claims is recorded under its name.
    void registerFeature(const QString &feature, EntryFunction entry);
    // The feature whose entry runs now; empty outside an entry.
    [[nodiscard]] const QString &currentFeature() const;

    [[nodiscard]] RoutePages &pages();
    [[nodiscard]] const RoutePages &pages() const;

    // Fills one slot of the hook struct of its type; a slot filled before throws.
    template<class Hooks, class Signature>
    void fill(std::function<Signature> Hooks::*slot, std::type_identity_t<std::function<Signature>> value);
    // The hook struct as the features filled it; an empty one when none did.
    template<class Hooks>
    [[nodiscard]] Hooks hooks() const;

    // Adds an entry of a kind (a service kept alive, a gallery page, a
    // screenshot opening); a second one of the same name throws.
    template<class Entry>
    void add(const QString &name, Entry value);
    template<class Entry>
    [[nodiscard]] const std::vector<FeatureEntry<Entry>> &entries() const;
    // The entry of that name; null when there is none.
    template<class Entry>
    [[nodiscard]] const Entry *entry(const QString &name) const;

    // The root keeps the provider alive for the run, in the order added.
    // The provider's header must be included where this is called.
    template<class P>
    void keepAlive(const QString &name, const P &provider);

    // Run on every scope the application configures, in the order added.
    void addScopeSetup(ScopeSetup setup);
    // The provider takes the hook struct of that type as the features filled it.
    template<class Hooks, class P>
    void serve(const P &provider);
    void configure(ProviderScope &scope) const;

private:
    using Make = std::shared_ptr<void> (*)();
    // The one object of a kind (a hook struct, a list of entries), made on first use.
    void *object(const std::type_info &kind, Make make);
    [[nodiscard]] const void *findObject(const std::type_info &kind) const;
    // Records the current feature as the filler of a slot, or as the one
    // that serves a hook struct; throws when another did so before.
    void claimSlot(const void *slot, const std::type_info &hooks);
    void claimServing(const std::type_info &hooks);
    [[noreturn]] void failEntry(const std::type_info &kind, const QString &name, const QString &owner) const;

    template<class T>
    [[nodiscard]] T &objectOf()
    {
        return *static_cast<T *>(object(typeid(T), [] { return std::shared_ptr<void>(std::make_shared<T>()); }));
    }

    struct Data;
    std::unique_ptr<Data> m_data;
};

template<class Hooks, class Signature>
void FeatureRegistry::fill(std::function<Signature> Hooks::*slot, std::type_identity_t<std::function<Signature>> value)
{
    Hooks &hooks = objectOf<Hooks>();
    claimSlot(&(hooks.*slot), typeid(Hooks));
    hooks.*slot = std::move(value);
}

template<class Hooks>
Hooks FeatureRegistry::hooks() const
{
    const void *found = findObject(typeid(Hooks));
    return found ? *static_cast<const Hooks *>(found) : Hooks{};
}

template<class Entry>
void FeatureRegistry::add(const QString &name, Entry value)
{
    auto &list = objectOf<std::vector<FeatureEntry<Entry>>>();
    for (const FeatureEntry<Entry> &existing : list) {
        if (existing.name == name)
            failEntry(typeid(Entry), name, existing.feature);
    }
    list.push_back({name, currentFeature(), std::move(value)});
}

template<class Entry>
const std::vector<FeatureEntry<Entry>> &FeatureRegistry::entries() const
{
    static const std::vector<FeatureEntry<Entry>> none;
    const void *found = findObject(typeid(std::vector<FeatureEntry<Entry>>));
    return found ? *static_cast<const std::vector<FeatureEntry<Entry>> *>(found) : none;
}

template<class Entry>
const Entry *FeatureRegistry::entry(const QString &name) const
{
    for (const FeatureEntry<Entry> &item : entries<Entry>()) {
        if (item.name == name)
            return &item.value;
    }
    return nullptr;
}

// The lambdas take the scope as auto, so they are compiled where the
// provider's header (and with it the scope's) is included.
template<class P>
void FeatureRegistry::keepAlive(const QString &name, const P &provider)
{
    add(name, KeepAliveService{[&provider](auto &scope) { return scope.listen(provider, [](const auto &) {}); }});
}

template<class Hooks, class P>
void FeatureRegistry::serve(const P &provider)
{
    claimServing(typeid(Hooks));
    addScopeSetup([&provider](auto &scope, const FeatureRegistry &registry) {
        scope.overrideWithValue(provider, registry.hooks<Hooks>());
    });
}
