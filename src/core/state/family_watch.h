#pragma once

// Follows the member of a family whose key changes (a month the screen steps
// to, a key read from a provider): follow() moves to the new key's member and
// lets the old one go, the same key again changes nothing, no key follows
// nothing. The callback hears the member's state at once on each move and
// then on every change. Held as a member of the widget it serves, it ends
// with it.
//
//   FamilyWatch<FutureProviderFamily<QList<Shift>, YearMonth>> m_shifts{
//       scope, shiftsProvider, [this](const AsyncValue<QList<Shift>> &v) { m_view->setValue(v); }};
//   watchProvider(this, scope, monthProvider, [this](const YearMonth &month) { m_shifts.follow(month); });
//   m_view->setRetry([this] { m_shifts.invalidate(); });

#include "core/state/provider.h"

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace state_detail {
template<typename P, typename Key>
P *familyMember(const FamilyBase<P, Key> &);
template<typename P, typename Key>
Key *familyKey(const FamilyBase<P, Key> &);
} // namespace state_detail

template<typename Family>
class FamilyWatch final {
public:
    using Member = std::remove_pointer_t<decltype(state_detail::familyMember(std::declval<const Family &>()))>;
    using Key = std::remove_pointer_t<decltype(state_detail::familyKey(std::declval<const Family &>()))>;
    using State = typename Member::State;
    using Callback = std::function<void(const State &)>;

    FamilyWatch(ProviderScope &scope, const Family &family, Callback callback)
        : m_scope(scope), m_family(family), m_callback(std::make_shared<const Callback>(std::move(callback)))
    {
    }
    FamilyWatch(const FamilyWatch &) = delete;
    FamilyWatch &operator=(const FamilyWatch &) = delete;

    // True when it moved (and the callback has heard the new member's state).
    bool follow(const std::optional<Key> &key)
    {
        if (key == m_key && (!key || m_subscription.isActive()))
            return false;
        m_subscription.reset();
        m_key = key;
        if (key) {
            m_subscription = m_scope.listen(
                m_family(*key), [callback = m_callback](const State &state) { (*callback)(state); }, true);
        }
        return true;
    }

    [[nodiscard]] const std::optional<Key> &key() const { return m_key; }
    // The followed member's state; only with a key.
    [[nodiscard]] State state() const { return m_scope.read(m_family(*m_key)); }
    // Builds the followed member again (a retry); nothing without a key.
    void invalidate()
    {
        if (m_key)
            m_scope.invalidate(m_family(*m_key));
    }

private:
    ProviderScope &m_scope;
    const Family &m_family;
    std::shared_ptr<const Callback> m_callback;
    std::optional<Key> m_key;
    ProviderSubscription m_subscription;
};
