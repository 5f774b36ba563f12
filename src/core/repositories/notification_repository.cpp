/*
 * Wraps the /me/notifications and /me/notification-settings endpoints, decoding each reply into
 * the DTO the caller awaits. No user id is passed, since the paths address the user behind the
 * client's session. Request methods hold their own reference to the client across the await, so
 * releasing the repository meanwhile does not pull the client away from them.
 */
#include "core/repositories/notification_repository.h"

#include "core/models/json_utils.h"
#include "core/repositories/repository_p.h"

using namespace repository_detail;

// Without rest this is the path of the notification itself, which del uses; markRead appends its
// action.
QString NotificationRepository::notificationPath(qint64 notificationId, const QString &rest)
{
    return QStringLiteral("/me/notifications/") + seg(notificationId) + rest;
}

// size comes before page here and both are int, so swapped arguments still compile:
// getNotifications(20, 2) asks for page 2 with 20 entries.
QCoro::Task<NotificationPageDto> NotificationRepository::getNotifications(int size, int page, bool unreadOnly) const
{
    const auto client = m_client;
    ApiQuery query;
    query.push_back({QStringLiteral("unreadOnly"), unreadOnly});
    query.push_back({QStringLiteral("page"), page});
    query.push_back({QStringLiteral("size"), size});
    const Json reply = co_await client->get(QStringLiteral("/me/notifications"), std::move(query));
    co_return decodeObject<NotificationPageDto>(reply);
}

QCoro::Task<UnreadCountDto> NotificationRepository::getUnreadCount() const
{
    const auto client = m_client;
    const Json reply = co_await client->get(QStringLiteral("/me/notifications/unread-count"));
    co_return decodeObject<UnreadCountDto>(reply);
}

QCoro::Task<NotificationDto> NotificationRepository::markRead(qint64 notificationId) const
{
    const auto client = m_client;
    const Json reply = co_await client->post(notificationPath(notificationId, QStringLiteral("/read")));
    co_return decodeObject<NotificationDto>(reply);
}

QCoro::Task<UnreadCountDto> NotificationRepository::markAllRead() const
{
    const auto client = m_client;
    const Json reply = co_await client->post(QStringLiteral("/me/notifications/read-all"));
    co_return decodeObject<UnreadCountDto>(reply);
}

// The reply's content is dropped, so callers that need the unread count have to fetch it
// separately.
QCoro::Task<void> NotificationRepository::del(qint64 notificationId) const
{
    const auto client = m_client;
    (void)co_await client->del(notificationPath(notificationId));
}

QCoro::Task<NotificationSettingsDto> NotificationRepository::getSettings() const
{
    const auto client = m_client;
    const Json reply = co_await client->get(QStringLiteral("/me/notification-settings"));
    co_return decodeObject<NotificationSettingsDto>(reply);
}

// Sends the whole settings object and returns what the server answered, not the object that was
// passed in.
QCoro::Task<NotificationSettingsDto> NotificationRepository::updateSettings(NotificationSettingsDto settings) const
{
    const auto client = m_client;
    const Json reply = co_await client->put(QStringLiteral("/me/notification-settings"), settings.toJson());
    co_return decodeObject<NotificationSettingsDto>(reply);
}

const Provider<std::shared_ptr<NotificationRepository>> notificationRepositoryProvider(
    QStringLiteral("notificationRepository"),
    [](Ref &ref) { return std::make_shared<NotificationRepository>(ref.watch(apiClientProvider)); });
