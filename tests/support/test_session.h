#pragma once

// A session that a test sets and changes by hand: override sessionProvider
// to watch it, then set() a session of the role the case needs.
//
//   scope.overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
//   scope.controller(testSessionProvider).set(std::nullopt);   // nobody signed in
//
// Header-only: a test that includes it links core_session.

#include "core/session/session_controller.h"
#include "core/state/provider.h"

#include <optional>

namespace testing_support {

class TestSession final : public Controller<std::optional<Session>> {
public:
    // Nobody is signed in until the test sets a session.
    std::optional<Session> build(Ref &) override { return std::nullopt; }
    void set(std::optional<Session> value) { setState(std::move(value)); }
};

inline const ControllerProvider<TestSession> testSessionProvider(QStringLiteral("testSession"));

} // namespace testing_support
