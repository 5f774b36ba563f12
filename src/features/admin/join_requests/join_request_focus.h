#pragma once

// The join request the request list opens next: of an organisation and a
// person, each optional. Other features set it before they go there.
//
//   scope.controller(joinRequestFocusProvider).set(JoinRequestFocus{organizationId, userId});

#include "core/state/provider.h"

#include <optional>

struct JoinRequestFocus {
    std::optional<qint64> organizationId;
    std::optional<qint64> userId;
    friend bool operator==(const JoinRequestFocus &, const JoinRequestFocus &) = default;
};

class JoinRequestFocusController final : public Controller<std::optional<JoinRequestFocus>> {
public:
    std::optional<JoinRequestFocus> build(Ref &) override { return std::nullopt; }
    void set(std::optional<JoinRequestFocus> focus) { setState(focus); }
    void clear() { setState(std::nullopt); }
};

extern const ControllerProvider<JoinRequestFocusController> joinRequestFocusProvider;
