#pragma once

// Server notifications as notifications of the desktop: what the poller
// shows, what a click on one reports, and how the program was started.
//
//   auto notifier = scope.read(systemNotifierProvider);
//   co_await notifier->show(notification, accountId);
//   QObject::connect(notifier->taps(), &SystemNotificationTaps::tapped, context, [](const SystemNotificationTap &tap) { ... });
//
// No operation fails its caller: a desktop without a working service shows
// nothing, and what went wrong goes to the debug output.

#include "core/models/notification_models.h"
#include "core/platform/system_notifications.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

enum class NotificationPermission { Denied, NotDetermined, Unknown };

// What a click delivers: the notification and the stored account it was shown for.
struct SystemNotificationTap {
    NotificationDto notification;
    std::optional<QString> accountId;

    // The notification's JSON with "accountId" (left out without an account).
    [[nodiscard]] QString toPayload() const;
    // Throws ModelError unless the text is a JSON object holding a notification.
    [[nodiscard]] static SystemNotificationTap fromPayload(const QString &payload);
    // None for an empty payload, and for an unreadable one (with a debug line).
    [[nodiscard]] static std::optional<SystemNotificationTap> parse(const QString &payload);
    friend bool operator==(const SystemNotificationTap &, const SystemNotificationTap &) = default;
};

Q_DECLARE_METATYPE(SystemNotificationTap)

// The two classes, by priority.
[[nodiscard]] const SystemNotificationClass &importantNotificationClass();
[[nodiscard]] const SystemNotificationClass &normalNotificationClass();
[[nodiscard]] const SystemNotificationClass &notificationClassFor(NotificationPriority priority);
// The registration values (the click callback aside).
[[nodiscard]] SystemNotificationRegistration systemNotificationRegistration();
// The id the desktop gets: the low 31 bits, so it stays a positive 32-bit number.
[[nodiscard]] constexpr int systemNotificationId(qint64 id)
{
    return static_cast<int>(id & 0x7FFFFFFF);
}

// The channel of clicks while the program runs.
class SystemNotificationTaps final : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void tapped(const SystemNotificationTap &tap);
};

class SystemNotifier {
public:
    virtual ~SystemNotifier() = default;

    [[nodiscard]] virtual QCoro::Task<void> show(NotificationDto notification, std::optional<QString> accountId) = 0;
    [[nodiscard]] virtual QCoro::Task<bool> requestPermission() = 0;
    [[nodiscard]] virtual QCoro::Task<NotificationPermission> permissionStatus() = 0;
    [[nodiscard]] virtual QCoro::Task<void> ensureReady() = 0;
    [[nodiscard]] virtual SystemNotificationTaps *taps() = 0;
    [[nodiscard]] virtual QCoro::Task<std::optional<SystemNotificationTap>> launchTap() = 0;
    [[nodiscard]] virtual QCoro::Task<bool> openSystemSettings() = 0;
    // Whether the desktop's notification service answered (starting it once).
    [[nodiscard]] virtual QCoro::Task<bool> isAvailable() = 0;
};

class SystemNotifierStart;

// The real notifier on a service of the platform. Its one initialisation is
// started by the first operation that needs the service, shared by all later
// ones and never retried.
class LocalSystemNotifier final : public SystemNotifier, public std::enable_shared_from_this<LocalSystemNotifier> {
public:
    LocalSystemNotifier(std::shared_ptr<SystemNotificationService> service, std::chrono::milliseconds startLimit);
    ~LocalSystemNotifier() override;

    QCoro::Task<void> show(NotificationDto notification, std::optional<QString> accountId) override;
    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<NotificationPermission> permissionStatus() override;
    QCoro::Task<void> ensureReady() override;
    SystemNotificationTaps *taps() override { return m_taps.get(); }
    QCoro::Task<std::optional<SystemNotificationTap>> launchTap() override;
    QCoro::Task<bool> openSystemSettings() override;
    QCoro::Task<bool> isAvailable() override;

private:
    [[nodiscard]] QCoro::Task<bool> initialize();

    std::shared_ptr<SystemNotificationService> m_service;
    std::chrono::milliseconds m_startLimit;
    std::unique_ptr<SystemNotificationTaps> m_taps;
    std::shared_ptr<SystemNotifierStart> m_start; // null until the first operation
};

// Shows nothing and reports no click.
class NoopSystemNotifier final : public SystemNotifier {
public:
    NoopSystemNotifier();
    ~NoopSystemNotifier() override;

    QCoro::Task<void> show(NotificationDto, std::optional<QString>) override;
    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<NotificationPermission> permissionStatus() override;
    QCoro::Task<void> ensureReady() override;
    SystemNotificationTaps *taps() override { return m_taps.get(); }
    QCoro::Task<std::optional<SystemNotificationTap>> launchTap() override;
    QCoro::Task<bool> openSystemSettings() override;
    QCoro::Task<bool> isAvailable() override;

private:
    std::unique_ptr<SystemNotificationTaps> m_taps;
};

// The push service of iOS; none on this platform, so callers that would ask
// it to synchronise do nothing.
class IosPush;

// The notifier of the run: the platform's service, or nothing while the
// switch-off marker is set or the host registered no service.
[[nodiscard]] std::shared_ptr<SystemNotifier> buildSystemNotifier(Ref &ref);
extern const Provider<std::shared_ptr<SystemNotifier>> systemNotifierProvider;

extern const FutureProvider<NotificationPermission> notificationPermissionProvider;
// False when there is no service, or it did not answer: the settings then
// show the switch off and say why.
extern const FutureProvider<bool> systemNotificationsAvailableProvider;

extern const Provider<std::shared_ptr<IosPush>> iosPushProvider;
