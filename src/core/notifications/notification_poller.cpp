#include "core/notifications/notification_poller.h"

#include "core/api/api_exception.h"
#include "core/api/failure_text.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/auth/stored_accounts.h"
#include "core/notifications/notification_timings.h"
#include "core/notifications/notifications_revision.h"
#include "core/notifications/system_notifier.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/platform_registry.h"
#include "core/repositories/notification_repository.h"
#include "core/settings/preference_keys.h"
#include "core/settings/preferences_store.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>

Q_LOGGING_CATEGORY(lcPoller, "velmoranthix.notifications.poller")

namespace {

constexpr int kPageSize = 20;
constexpr int kShownPerPoll = 5;

// Storage failures are swallowed, as everywhere.
void writeInt(PreferencesStore &preferences, const QString &key, qint64 value)
{
    try {
        preferences.setInt(key, value);
    } catch (const std::exception &error) {
        qCWarning(lcPoller).noquote() << "Einstellung konnte nicht gespeichert werden: " + QString::fromUtf8(error.what());
    }
}

} // namespace

QString lastSeenNotificationKey(qint64 userId, const std::optional<QString> &accountId)
{
    return accountId ? PreferenceKeys::lastSeenNotificationIdForAccount(*accountId)
                     : PreferenceKeys::lastSeenNotificationIdForUser(userId);
}

void markNotificationsSeen(PreferencesStore &preferences, qint64 userId, qint64 id,
                           const std::optional<QString> &accountId)
{
    const QString key = lastSeenNotificationKey(userId, accountId);
    const std::optional<qint64> stored = preferences.getInt(key);
    if (stored && *stored >= id)
        return;
    writeInt(preferences, key, id);
}

void adoptLegacyLastSeen(PreferencesStore &preferences, qint64 userId, const QString &accountId)
{
    const QString legacyKey = PreferenceKeys::lastSeenNotificationIdForUser(userId);
    const std::optional<qint64> legacy = preferences.getInt(legacyKey);
    if (!legacy)
        return;
    const QString accountKey = PreferenceKeys::lastSeenNotificationIdForAccount(accountId);
    if (!preferences.getInt(accountKey))
        writeInt(preferences, accountKey, *legacy);
    try {
        preferences.remove(legacyKey);
    } catch (const std::exception &error) {
        qCWarning(lcPoller).noquote() << "Einstellung konnte nicht entfernt werden: " + QString::fromUtf8(error.what());
    }
}

NotificationPoller::NotificationPoller(std::shared_ptr<NotificationRepository> repository,
                                       std::shared_ptr<SystemNotifier> notifier,
                                       std::shared_ptr<PreferencesStore> preferences, qint64 userId,
                                       std::optional<QString> accountId, NotificationPollerCallbacks callbacks,
                                       std::chrono::milliseconds interval)
    : m_repository(std::move(repository)), m_notifier(std::move(notifier)), m_preferences(std::move(preferences)),
      m_userId(userId), m_accountId(std::move(accountId)), m_callbacks(std::move(callbacks)), m_interval(interval)
{
}

NotificationPoller::~NotificationPoller() = default;

void NotificationPoller::start()
{
    if (m_disposed)
        return;
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(m_interval);
    const std::weak_ptr<NotificationPoller> weak = weak_from_this();
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [weak] {
        if (const auto poller = weak.lock())
            (void)poller->refresh();
    });
    m_timer->start();
    (void)refresh();
}

void NotificationPoller::pause()
{
    m_timer.reset();
}

void NotificationPoller::dispose()
{
    m_disposed = true;
    pause();
}

std::optional<qint64> NotificationPoller::lastSeenId() const
{
    return m_preferences->getInt(lastSeenNotificationKey(m_userId, m_accountId));
}

void NotificationPoller::storeLastSeen(qint64 id)
{
    writeInt(*m_preferences, lastSeenNotificationKey(m_userId, m_accountId), id);
}

QCoro::Task<void> NotificationPoller::refresh()
{
    if (m_running || m_disposed)
        co_return;
    const std::shared_ptr<NotificationPoller> self = shared_from_this();
    m_running = true;
    try {
        co_await poll();
    } catch (...) {
        // A request dropped because the account changed is no failure.
        if (!m_disposed && !isAccountChanged(std::current_exception()))
            qCWarning(lcPoller).noquote() << "Benachrichtigungen konnten nicht abgefragt werden: " +
                                                 failureLogText(std::current_exception());
    }
    m_running = false;
}

QCoro::Task<void> NotificationPoller::poll()
{
    const auto changes = [this] { return m_callbacks.unreadChanges ? m_callbacks.unreadChanges() : 0; };
    const quint64 changesBefore = changes();
    const UnreadCountDto unread = co_await m_repository->getUnreadCount();
    if (m_disposed)
        co_return;
    // Opening the list zeroes the badge; an answer sent before that must not bring it back.
    if (changes() == changesBefore)
        m_callbacks.unreadCount(unread.unreadCount);
    if (!unread.latestId)
        co_return;
    const qint64 latestId = *unread.latestId;
    const std::optional<qint64> lastSeen = lastSeenId();
    // The first poll of an account: everything so far counts as seen.
    if (!lastSeen) {
        storeLastSeen(latestId);
        co_return;
    }
    if (latestId <= *lastSeen)
        co_return;
    m_callbacks.newNotifications();
    if (!m_callbacks.systemNotificationsEnabled() || m_callbacks.pushDelivers()) {
        storeLastSeen(latestId);
        co_return;
    }
    const NotificationPageDto page = co_await m_repository->getNotifications(kPageSize, 0, true);
    if (m_disposed)
        co_return;
    QList<NotificationDto> fresh;
    for (const NotificationDto &item : page.items) {
        if (item.id > *lastSeen && !item.isRead() && item.push)
            fresh.append(item);
    }
    std::sort(fresh.begin(), fresh.end(), [](const auto &a, const auto &b) { return a.id < b.id; });
    storeLastSeen(latestId);
    // One after the other; the notifier swallows its own failures.
    const std::shared_ptr<SystemNotifier> notifier = m_notifier;
    for (qsizetype i = 0; i < std::min<qsizetype>(fresh.size(), kShownPerPoll); ++i) {
        if (m_disposed)
            co_return;
        co_await notifier->show(fresh.at(i), m_accountId);
    }
}

int UnreadNotificationsController::build(Ref &ref)
{
    (void)ref.watch(activeAccountIdProvider);
    (void)ref.watch(notificationUserIdProvider);
    return 0;
}

int UnreadNotificationsController::set(qint64 count)
{
    const int stored = static_cast<int>(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max()));
    ++m_changes;
    setState(stored);
    return stored;
}

bool SystemNotificationsSetting::build(Ref &ref)
{
    const std::shared_ptr<PreferencesStore> preferences = ref.watch(sharedPreferencesProvider);
    return preferences->getBool(PreferenceKeys::notificationsSystemEnabled()).value_or(true);
}

QCoro::Task<bool> SystemNotificationsSetting::set(bool value)
{
    const ControllerToken run = token();
    setState(value);
    const std::shared_ptr<PreferencesStore> preferences = ref().read(sharedPreferencesProvider);
    try {
        preferences->setBool(PreferenceKeys::notificationsSystemEnabled(), value);
    } catch (const std::exception &error) {
        qCWarning(lcPoller).noquote() << "Einstellung konnte nicht gespeichert werden: " + QString::fromUtf8(error.what());
    }
    if (!value)
        co_return value;
    const std::shared_ptr<SystemNotifier> notifier = ref().read(systemNotifierProvider);
    ProviderScope *scope = &ref().scope();
    (void)co_await notifier->requestPermission();
    // No push service to synchronise on this platform.
    if (run.alive())
        scope->invalidate(notificationPermissionProvider);
    co_return value;
}

std::optional<qint64> currentNotificationUserId(Ref &ref)
{
    const std::optional<UserDto> user = ref.watch(currentUserProvider);
    return user ? std::optional<qint64>(user->id) : std::nullopt;
}

QCoro::Task<void> askNotificationPermission(Ref ref, std::shared_ptr<SystemNotifier> notifier)
{
    const NotificationPermission status = co_await notifier->permissionStatus();
    if (!ref.isCurrent())
        co_return;
    switch (status) {
    case NotificationPermission::NotDetermined:
        (void)co_await notifier->requestPermission();
        // No push service to synchronise on this platform.
        break;
    case NotificationPermission::Unknown: {
        co_await notifier->ensureReady();
        if (!ref.isCurrent())
            co_return;
        const std::shared_ptr<PreferencesStore> preferences = ref.read(sharedPreferencesProvider);
        if (preferences->getBool(PreferenceKeys::notificationsPermissionRequested()).value_or(false))
            co_return;
        try {
            preferences->setBool(PreferenceKeys::notificationsPermissionRequested(), true);
        } catch (const std::exception &error) {
            qCWarning(lcPoller).noquote() << "Einstellung konnte nicht gespeichert werden: " +
                                                 QString::fromUtf8(error.what());
        }
        (void)co_await notifier->requestPermission();
        break;
    }
    case NotificationPermission::Denied:
        break;
    }
}

std::shared_ptr<NotificationPoller> buildNotificationPoller(Ref &ref)
{
    if (!ref.watch(notificationPollingEnabledProvider))
        return nullptr;
    const std::optional<qint64> userId = ref.watch(notificationUserIdProvider);
    const std::optional<QString> accountId = ref.watch(activeAccountIdProvider);
    if (!userId)
        return nullptr;
    const std::shared_ptr<SystemNotifier> notifier = ref.watch(systemNotifierProvider);
    const std::shared_ptr<PreferencesStore> preferences = ref.watch(sharedPreferencesProvider);
    if (accountId)
        adoptLegacyLastSeen(*preferences, *userId, *accountId);
    const std::shared_ptr<NotificationRepository> repository = ref.watch(notificationRepositoryProvider);
    const NotificationTimings timings = ref.watch(notificationTimingsProvider);
    PlatformRegistry *registry = ref.watch(platformRegistryProvider);

    // Every callback falls silent once this build is gone.
    const auto alive = std::make_shared<bool>(true);
    QPointer<ProviderScope> scope = &ref.scope();
    NotificationPollerCallbacks callbacks;
    callbacks.unreadCount = [alive, scope](qint64 count) {
        if (*alive && scope)
            (void)scope->controller(unreadNotificationsProvider).set(count);
    };
    callbacks.unreadChanges = [alive, scope]() -> quint64 {
        return *alive && scope ? scope->controller(unreadNotificationsProvider).changes() : 0;
    };
    callbacks.systemNotificationsEnabled = [alive, scope] {
        return *alive && scope && scope->read(systemNotificationsEnabledProvider);
    };
    callbacks.newNotifications = [alive, scope] {
        if (*alive && scope)
            (void)scope->controller(notificationsRevisionProvider).bump();
    };
    callbacks.pushDelivers = [] { return false; };
    auto poller = std::make_shared<NotificationPoller>(repository, notifier, preferences, *userId, accountId,
                                                       std::move(callbacks), timings.pollInterval);

    // Hidden or minimised: no polls; shown again: polls at once.
    std::shared_ptr<QObject> lifecycleListener;
    if (const std::shared_ptr<AppLifecycle> lifecycle = registry ? registry->get<AppLifecycle>() : nullptr) {
        const std::weak_ptr<NotificationPoller> weak = poller;
        lifecycleListener = lifecycle->subscribe([weak](bool shown) {
            if (const auto p = weak.lock())
                shown ? p->start() : p->pause();
        });
    }
    ref.onDispose([alive, lifecycleListener, poller]() mutable {
        *alive = false;
        lifecycleListener.reset();
        poller->dispose();
    });
    poller->start();
    if (ref.read(systemNotificationsEnabledProvider))
        (void)askNotificationPermission(ref, notifier);
    return poller;
}

const ControllerProvider<UnreadNotificationsController> unreadNotificationsProvider(
    QStringLiteral("unreadNotifications"));

const ControllerProvider<SystemNotificationsSetting> systemNotificationsEnabledProvider(
    QStringLiteral("systemNotificationsEnabled"));

const Provider<bool> notificationPollingEnabledProvider(QStringLiteral("notificationPollingEnabled"),
                                                        [](Ref &) { return true; });

const Provider<std::optional<qint64>> notificationUserIdProvider(QStringLiteral("notificationUserId"),
                                                                 currentNotificationUserId);

const Provider<std::shared_ptr<NotificationPoller>> notificationPollerProvider(
    QStringLiteral("notificationPoller"), buildNotificationPoller);
