#pragma once

// The member the team section reveals when it opens next. Other features set
// it before they go there; the section takes it and clears it.
//
//   scope.controller(teamMemberFocusProvider).set(TeamMemberFocus{userId});

#include "core/state/provider.h"

#include <optional>

struct TeamMemberFocus {
    qint64 userId = 0;
    friend bool operator==(const TeamMemberFocus &, const TeamMemberFocus &) = default;
};

class TeamMemberFocusController final : public Controller<std::optional<TeamMemberFocus>> {
public:
    std::optional<TeamMemberFocus> build(Ref &) override { return std::nullopt; }
    void set(std::optional<TeamMemberFocus> focus) { setState(focus); }
    void clear() { setState(std::nullopt); }
};

extern const ControllerProvider<TeamMemberFocusController> teamMemberFocusProvider;
