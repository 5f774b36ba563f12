#pragma once

// From a notification to what it points at. Opening one (from the centre, a
// click on the desktop or by id) first selects the organisation, station and
// month, sets the target screen's focus holder and refreshes its lists, and
// only then goes to the route.
//
//   co_await scope.read(notificationNavigatorProvider)->open(notification);
//   runNotificationOpening(openNotificationById(ref, 42));     // nobody awaits it
//   (void)scope.listen(systemNotificationTapHandlerProvider, [](const auto &) {});   // the root, for the run
//
// Every step that waits checks afterwards that the provider that called it
// is still there, and otherwise ends without routing.

#include "core/models/notification_models.h"
#include "core/notifications/system_notifier.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

class AppRouter;

// The first matching row of the route table; a swap id wins over the type.
[[nodiscard]] QString notificationRoute(const NotificationDto &notification);

class NotificationNavigator final {
public:
    explicit NotificationNavigator(Ref ref) : m_ref(std::move(ref)) {}

    // Prepares by type, then goes to the route with the router (the
    // application's without one) while the navigator is alive. Failures of
    // the session selection or the router pass to the caller.
    [[nodiscard]] QCoro::Task<> open(NotificationDto notification, std::shared_ptr<AppRouter> router = nullptr);

private:
    Ref m_ref;
};

[[nodiscard]] std::shared_ptr<NotificationNavigator> buildNotificationNavigator(Ref &ref);
extern const Provider<std::shared_ptr<NotificationNavigator>> notificationNavigatorProvider;

// Marks the notification read on the server and opens what the server
// returns; an id it does not give goes to "/notifications".
[[nodiscard]] QCoro::Task<> openNotificationById(Ref ref, qint64 id);

// Runs an opening nobody awaits to its end; a failure goes to the debug output.
void runNotificationOpening(QCoro::Task<> opening);

// The click that waits for the session: before it is ready, or during the
// switch to the click's account. A newer click replaces it; never stored.
class PendingNotificationTap final : public Controller<std::optional<SystemNotificationTap>> {
public:
    std::optional<SystemNotificationTap> build(Ref &) override { return std::nullopt; }
    void set(std::optional<SystemNotificationTap> tap) { setState(std::move(tap)); }
    void clear() { setState(std::nullopt); }
};
extern const ControllerProvider<PendingNotificationTap> pendingNotificationTapProvider;

// Signed in with the user's record loaded.
[[nodiscard]] bool buildNotificationSessionReady(Ref &ref);
extern const Provider<bool> notificationSessionReadyProvider;

// One click: in the current account at once (or once the session is ready),
// for another stored account after the switch to it. A click for an account
// no longer stored marks and prepares nothing: it opens "/notifications" of
// the current account.
[[nodiscard]] QCoro::Task<> handleSystemNotificationTap(Ref ref, SystemNotificationTap tap);

// Wires the clicks: the notifier's taps, the click that started the program,
// and the pending click once the session is ready.
[[nodiscard]] std::monostate buildSystemNotificationTapHandler(Ref &ref);
extern const Provider<std::monostate> systemNotificationTapHandlerProvider;
