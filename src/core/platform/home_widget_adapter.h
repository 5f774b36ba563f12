#pragma once

// The bridge to a home-screen widget: the program stores one text for the
// widget under a key and asks the widgets to redraw from it.
//
//   auto adapter = registry.get<HomeWidgetAdapter>();   // null: none registered
//   if (adapter && adapter->isEnabled()) {
//       co_await adapter->initialize();
//       co_await adapter->save(key, text);
//       co_await adapter->updateWidgets();
//   }
//
// Failures are thrown as exceptions; the caller only logs them.

#include <QCoro/QCoroTask>
#include <QString>

class HomeWidgetAdapter {
public:
    static constexpr auto kPlatformKey = "home-widget";
    virtual ~HomeWidgetAdapter() = default;

    // Whether this platform has a widget bridge at all.
    [[nodiscard]] virtual bool isEnabled() const = 0;
    [[nodiscard]] virtual QCoro::Task<void> initialize() = 0;
    [[nodiscard]] virtual QCoro::Task<void> save(QString key, QString text) = 0;
    [[nodiscard]] virtual QCoro::Task<void> updateWidgets() = 0;
};

// The desktop has no home-screen widget: disabled, and every step completes
// at once without effect.
class UnsupportedHomeWidgetAdapter final : public HomeWidgetAdapter {
public:
    [[nodiscard]] bool isEnabled() const override { return false; }
    [[nodiscard]] QCoro::Task<void> initialize() override;
    [[nodiscard]] QCoro::Task<void> save(QString key, QString text) override;
    [[nodiscard]] QCoro::Task<void> updateWidgets() override;
};
