#pragma once

// A lookup index that a record builds at its first use and keeps for its
// lifetime. Copies (and moves) of the record start without it: a copied or
// patched record has other contents, so a carried index would go stale.
//
//   class PlanDto {
//       const QHash<qint64, qsizetype> &byId() const {
//           return m_byId.get([this] { return buildById(); });
//       }
//       LazyIndex<QHash<qint64, qsizetype>> m_byId;
//   };

#include <atomic>
#include <memory>
#include <mutex>

template<typename T>
class LazyIndex final {
public:
    LazyIndex() = default;
    LazyIndex(const LazyIndex &) {}
    LazyIndex(LazyIndex &&) noexcept {}
    LazyIndex &operator=(const LazyIndex &other)
    {
        if (this != &other)
            m_state = std::make_unique<State>();
        return *this;
    }
    LazyIndex &operator=(LazyIndex &&other) noexcept
    {
        if (this != &other)
            m_state = std::make_unique<State>();
        return *this;
    }
    ~LazyIndex() = default;

    // Builds the index once (also when called from several threads at once).
    template<typename Build>
    [[nodiscard]] const T &get(Build &&build) const
    {
        std::call_once(m_state->once, [&] {
            m_state->value = build();
            m_state->built.store(true, std::memory_order_release);
        });
        return m_state->value;
    }

    [[nodiscard]] bool isBuilt() const { return m_state->built.load(std::memory_order_acquire); }

private:
    struct State {
        std::once_flag once;
        std::atomic<bool> built{false};
        T value{};
    };
    std::unique_ptr<State> m_state = std::make_unique<State>();
};
