#pragma once

// The market's state holders that other features set before they open it.

#include "core/state/provider.h"

#include <optional>

enum class ForumTab { Market, Swaps };

// The tab the Forum shows next; none opens the hub. Back to none when the
// active account changes.
class ForumTabController final : public Controller<std::optional<ForumTab>> {
public:
    std::optional<ForumTab> build(Ref &ref) override;
    void set(std::optional<ForumTab> tab) { setState(tab); }
};

inline const ControllerProvider<ForumTabController> forumTabProvider(QStringLiteral("forumTab"));
