#pragma once

// The desktop's service for system notifications: registered once at start,
// then shows notifications and reports clicks on them. The application side
// (core/notifications) decides what to show; the service only carries it.
//
//   auto service = registry.get<SystemNotificationService>();   // null: none on this desktop
//   co_await service->initialize({.appName = "Velmoranthix", .onClick = ...});
//   co_await service->show({.id = 17, .title = ..., .payload = ...});
//
// Failures are thrown as exceptions with a German text; the caller decides
// what they mean.

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

struct SystemNotificationRegistration {
    QString appName;
    // Only the Windows toast service needs these two.
    QString appUserModelId;
    QString toastActivatorId;
    // Gets the payload of a clicked notification of this run.
    std::function<void(const QString &payload)> onClick;
};

// A class of notifications (a channel on systems that have them).
struct SystemNotificationClass {
    QString id;
    QString name;
    QString description;
    bool urgent = false;
};

struct SystemNotificationRequest {
    int id = 0; // the system id: positive, 31 bits
    QString title;
    QString body; // plain text
    SystemNotificationClass notificationClass;
    QString payload;
};

// How the program was started: by a click on a notification, with its payload, or not.
struct SystemNotificationLaunch {
    bool byNotification = false;
    QString payload;
};

// Every wait of a service ends: with the desktop's answer, after a time
// limit, or when the service object goes (its coroutines touch nothing of it
// then), so that nobody awaiting it is left suspended.
class SystemNotificationService {
public:
    static constexpr auto kPlatformKey = "system-notifications";
    virtual ~SystemNotificationService() = default;

    // True or no value: ready; false: refused.
    [[nodiscard]] virtual QCoro::Task<std::optional<bool>> initialize(SystemNotificationRegistration registration) = 0;
    [[nodiscard]] virtual QCoro::Task<void> show(SystemNotificationRequest request) = 0;
    // None when the service cannot tell.
    [[nodiscard]] virtual QCoro::Task<std::optional<SystemNotificationLaunch>> launchDetails() = 0;
};

// True while the process environment holds the switch-off marker
// VELMORANTHIX_NO_SYSTEM_SERVICES (any value but empty): then the program
// leaves the desktop's notification and update services alone, as test and
// demonstration runs need.
[[nodiscard]] bool systemServicesSwitchedOff();
