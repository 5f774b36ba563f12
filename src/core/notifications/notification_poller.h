#pragma once

// The notification poller and the unread state. While a user is signed in
// and the window is shown, it asks the account's server every 30 s how many
// notifications are unread and which is the newest: the count feeds the
// badge, news bump `notificationsRevisionProvider` (lists watch it and
// fetch again) and arrive on the desktop through the system notifier.
//
//   (void)scope.listen(notificationPollerProvider, [](const auto &) {});   // the root keeps it for the run
//   scope.read(unreadNotificationsProvider);                               // the badge
//   markNotificationsSeen(*prefs, userId, highestShownId, accountId);      // the notification centre

#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class NotificationRepository;
class PreferencesStore;
class QTimer;
class SystemNotifier;

// The account key when there is an account id, else the older per-user key.
[[nodiscard]] QString lastSeenNotificationKey(qint64 userId, const std::optional<QString> &accountId);

// Moves the stored id forward to `id`, never back.
void markNotificationsSeen(PreferencesStore &preferences, qint64 userId, qint64 id,
                           const std::optional<QString> &accountId);
// Takes the per-user value over into an empty account key, and drops the per-user key.
void adoptLegacyLastSeen(PreferencesStore &preferences, qint64 userId, const QString &accountId);

struct NotificationPollerCallbacks {
    std::function<void(qint64 count)> unreadCount;
    // Counts local changes of the badge; a count fetched before one is stale.
    std::function<quint64()> unreadChanges;
    std::function<bool()> systemNotificationsEnabled;
    std::function<void()> newNotifications;
    // True where a push service delivers the notifications instead (none here).
    std::function<bool()> pushDelivers;
};

class NotificationPoller final : public std::enable_shared_from_this<NotificationPoller> {
public:
    NotificationPoller(std::shared_ptr<NotificationRepository> repository, std::shared_ptr<SystemNotifier> notifier,
                       std::shared_ptr<PreferencesStore> preferences, qint64 userId, std::optional<QString> accountId,
                       NotificationPollerCallbacks callbacks, std::chrono::milliseconds interval);
    ~NotificationPoller();
    NotificationPoller(const NotificationPoller &) = delete;
    NotificationPoller &operator=(const NotificationPoller &) = delete;

    // Polls at once and then every interval; nothing once disposed.
    void start();
    void pause();
    // For good: a poll under way writes nothing more.
    void dispose();
    // One poll; a tick during a poll does nothing. Never fails.
    [[nodiscard]] QCoro::Task<void> refresh();

    [[nodiscard]] std::optional<qint64> lastSeenId() const;
    [[nodiscard]] bool isDisposed() const { return m_disposed; }
    [[nodiscard]] bool isTicking() const { return m_timer != nullptr; }
    [[nodiscard]] const std::optional<QString> &accountId() const { return m_accountId; }

private:
    [[nodiscard]] QCoro::Task<void> poll();
    void storeLastSeen(qint64 id);

    std::shared_ptr<NotificationRepository> m_repository;
    std::shared_ptr<SystemNotifier> m_notifier;
    std::shared_ptr<PreferencesStore> m_preferences;
    qint64 m_userId;
    std::optional<QString> m_accountId;
    NotificationPollerCallbacks m_callbacks;
    std::chrono::milliseconds m_interval;
    std::unique_ptr<QTimer> m_timer;
    bool m_running = false;
    bool m_disposed = false;
};

// The unread count of the badge; never negative, 0 again on a change of account or user.
class UnreadNotificationsController final : public Controller<int> {
public:
    int build(Ref &ref) override;
    int set(qint64 count);
    int decrement() { return set(qint64(state()) - 1); }
    [[nodiscard]] quint64 changes() const { return m_changes; }

private:
    quint64 m_changes = 0;
};
extern const ControllerProvider<UnreadNotificationsController> unreadNotificationsProvider;

// The switch "notifications.systemEnabled" (true when nothing is stored).
class SystemNotificationsSetting final : public Controller<bool> {
public:
    bool build(Ref &ref) override;
    // Stores the value; switching on asks for the permission.
    QCoro::Task<bool> set(bool value);
};
extern const ControllerProvider<SystemNotificationsSetting> systemNotificationsEnabledProvider;

extern const Provider<bool> notificationPollingEnabledProvider;

// The signed-in user's id alone, so a new user record of the same user keeps the poller.
[[nodiscard]] std::optional<qint64> currentNotificationUserId(Ref &ref);
extern const Provider<std::optional<qint64>> notificationUserIdProvider;

// The poller of the signed-in user and active account; none without a user.
[[nodiscard]] std::shared_ptr<NotificationPoller> buildNotificationPoller(Ref &ref);
extern const Provider<std::shared_ptr<NotificationPoller>> notificationPollerProvider;

// The start-up request for the permission to show notifications.
[[nodiscard]] QCoro::Task<void> askNotificationPermission(Ref ref, std::shared_ptr<SystemNotifier> notifier);
