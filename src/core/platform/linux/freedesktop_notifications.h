#pragma once

// System notifications through the freedesktop service
// (org.freedesktop.Notifications on the session bus). The bus connection is
// handed in, so tests run it against a private bus; without one the session
// bus is connected on first use, not at start.
//
// Clicks are taken only from the service name's owner (the bus filters the
// signal by sender) and only for notifications this run showed; their
// payloads come from our own table, never from the bus.

#include "core/platform/system_notifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

class FreedesktopNotificationService final : public QObject, public SystemNotificationService {
    Q_OBJECT

public:
    explicit FreedesktopNotificationService(QObject *parent = nullptr);
    explicit FreedesktopNotificationService(QDBusConnection connection, QObject *parent = nullptr);
    ~FreedesktopNotificationService() override;

    [[nodiscard]] QCoro::Task<std::optional<bool>> initialize(SystemNotificationRegistration registration) override;
    [[nodiscard]] QCoro::Task<void> show(SystemNotificationRequest request) override;
    // The service cannot start the program: never a launch by a click.
    [[nodiscard]] QCoro::Task<std::optional<SystemNotificationLaunch>> launchDetails() override;

    // The notifications of this run that are still open.
    [[nodiscard]] qsizetype openCount() const { return m_payloads.size(); }

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onNotificationClosed(uint id, uint reason);

private:
    void forget(uint id);
    // Connects the session bus when none was handed in.
    void connectBus();

    QDBusConnection m_connection;
    bool m_sessionBus = false;
    std::function<void(const QString &)> m_onClick;
    bool m_subscribed = false;
    bool m_bodyMarkup = false;
    QHash<uint, QString> m_payloads;  // by the bus's notification id
    QHash<int, uint> m_busIds;        // system id -> the bus id of this run
};
