#pragma once

// The signed-in user's notifications and notification settings.

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/notification_models.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>

#include <memory>

class NotificationRepository final {
public:
    explicit NotificationRepository(std::shared_ptr<ApiClient> client) : m_client(std::move(client)) {}

    // Pages count from 0; unreadOnly, page and size are always sent.
    [[nodiscard]] QCoro::Task<NotificationPageDto> getNotifications(int size, int page = 0, bool unreadOnly = false) const;
    [[nodiscard]] QCoro::Task<UnreadCountDto> getUnreadCount() const;
    [[nodiscard]] QCoro::Task<NotificationDto> markRead(qint64 notificationId) const;
    // The new unread count.
    [[nodiscard]] QCoro::Task<UnreadCountDto> markAllRead() const;
    // DELETE ("delete" is taken by the language).
    [[nodiscard]] QCoro::Task<void> del(qint64 notificationId) const;
    [[nodiscard]] QCoro::Task<NotificationSettingsDto> getSettings() const;
    [[nodiscard]] QCoro::Task<NotificationSettingsDto> updateSettings(NotificationSettingsDto settings) const;

private:
    [[nodiscard]] static QString notificationPath(qint64 notificationId, const QString &rest = {});

    std::shared_ptr<ApiClient> m_client;
};

extern const Provider<std::shared_ptr<NotificationRepository>> notificationRepositoryProvider;
