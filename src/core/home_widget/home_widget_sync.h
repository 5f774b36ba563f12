#pragma once

// Keeps the home-screen widget's snapshot current. Commands that change the
// member's duties start `refresh` after a write and do not wait for it:
//
//   (void)ref.read(homeWidgetSyncProvider)->refresh();

#include "core/state/provider.h"

#include <QCoro/QCoroTask>

#include <memory>

class HomeWidgetSync final {
public:
    [[nodiscard]] bool isEnabled() const { return false; }
    // Loads every part and writes the snapshot; calls during a pass give one more pass.
    [[nodiscard]] QCoro::Task<void> refresh();
};

inline const Provider<std::shared_ptr<HomeWidgetSync>> homeWidgetSyncProvider(
    QStringLiteral("homeWidgetSync"), [](Ref &) { return std::make_shared<HomeWidgetSync>(); });
