#pragma once

// Whether the program's main window is shown: hidden or minimised windows
// need no fresh data. A desktop that reports neither leaves it shown.
//
//   auto lifecycle = registry.get<AppLifecycle>();
//   std::unique_ptr<QObject> listener = lifecycle->subscribe([](bool shown) { ... });

#include <QObject>

#include <functional>
#include <memory>

class AppLifecycle {
public:
    static constexpr auto kPlatformKey = "app-lifecycle";
    virtual ~AppLifecycle() = default;

    // `changed` hears false when the window was hidden or minimised and true
    // when it is shown again, each only on a change; the registration ends
    // with the returned object.
    [[nodiscard]] virtual std::unique_ptr<QObject> subscribe(std::function<void(bool shown)> changed) = 0;
};
