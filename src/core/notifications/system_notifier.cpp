#include "core/notifications/system_notifier.h"

#include "core/api/failure_text.h"
#include "core/auth/stored_accounts.h"
#include "core/models/json_utils.h"
#include "core/notifications/notification_timings.h"
#include "core/platform/platform_registry.h"

#include <QCoro/QCoroSignal>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <exception>

Q_LOGGING_CATEGORY(lcSystemNotifier, "velmoranthix.notifications.system")

QString SystemNotificationTap::toPayload() const
{
    Json json = notification.toJson();
    if (accountId)
        json["accountId"] = accountId->toStdString();
    return QString::fromStdString(json.dump());
}

SystemNotificationTap SystemNotificationTap::fromPayload(const QString &payload)
{
    Json json;
    try {
        json = Json::parse(payload.toStdString());
    } catch (const Json::exception &) {
        throw ModelError::formatError(QStringLiteral("Kein JSON-Text"));
    }
    if (!json.is_object())
        throw ModelError::typeError(QStringLiteral("JSON-Objekt"), json);
    SystemNotificationTap tap;
    tap.notification = NotificationDto::fromJson(json);
    tap.accountId = readStringOrNull(field(json, "accountId"));
    return tap;
}

std::optional<SystemNotificationTap> SystemNotificationTap::parse(const QString &payload)
{
    if (payload.isEmpty())
        return std::nullopt;
    try {
        return fromPayload(payload);
    } catch (...) {
        qCWarning(lcSystemNotifier).noquote() << "Unbekannte Benachrichtigung: " + failureLogText(std::current_exception());
        return std::nullopt;
    }
}

const SystemNotificationClass &importantNotificationClass()
{
    static const SystemNotificationClass value{
        QStringLiteral("velmoranthix_important"), QStringLiteral("Wichtige Benachrichtigungen"),
        QStringLiteral("Widerrufene NG und andere dringende Änderungen deines Dienstes"), true};
    return value;
}

const SystemNotificationClass &normalNotificationClass()
{
    static const SystemNotificationClass value{QStringLiteral("velmoranthix_notifications"),
                                               QStringLiteral("Benachrichtigungen"),
                                               QStringLiteral("Tauschanfragen, Dienstplan und Konten"), false};
    return value;
}

const SystemNotificationClass &notificationClassFor(NotificationPriority priority)
{
    return priority == NotificationPriority::High ? importantNotificationClass() : normalNotificationClass();
}

SystemNotificationRegistration systemNotificationRegistration()
{
    SystemNotificationRegistration registration;
    registration.appName = QStringLiteral("Velmoranthix");
    registration.appUserModelId = QStringLiteral("Velmoranthix.App.Dienstplan");
    // Must equal the activator the installed Windows package registers.
    registration.toastActivatorId = QStringLiteral("5b2f0c9e-7d41-4a8e-9c3b-1e6f2a7d8b40");
    return registration;
}

// The one start of the service: its result, and those waiting for it.
class SystemNotifierStart final : public QObject {
    Q_OBJECT

public:
    enum class Phase { Running, Ready, Failed };
    Phase phase = Phase::Running;

    void finish(bool ready, const QString &failure = {})
    {
        if (phase != Phase::Running)
            return;
        phase = ready ? Phase::Ready : Phase::Failed;
        if (!ready)
            qCWarning(lcSystemNotifier).noquote() << "Systembenachrichtigungen nicht verfügbar: " + failure;
        Q_EMIT done();
    }

Q_SIGNALS:
    void done();
};

LocalSystemNotifier::LocalSystemNotifier(std::shared_ptr<SystemNotificationService> service,
                                         std::chrono::milliseconds startLimit)
    : m_service(std::move(service)), m_startLimit(startLimit), m_taps(std::make_unique<SystemNotificationTaps>())
{
}

LocalSystemNotifier::~LocalSystemNotifier() = default;

QCoro::Task<bool> LocalSystemNotifier::initialize()
{
    if (!m_start) {
        m_start = std::make_shared<SystemNotifierStart>();
        const std::shared_ptr<SystemNotifierStart> start = m_start;
        QTimer::singleShot(m_startLimit, start.get(), [start, limit = m_startLimit] {
            start->finish(false, QStringLiteral("keine Antwort innerhalb von %1 s").arg(limit.count() / 1000.0));
        });
        SystemNotificationRegistration registration = systemNotificationRegistration();
        QPointer<SystemNotificationTaps> taps = m_taps.get();
        registration.onClick = [taps](const QString &payload) {
            if (!taps)
                return;
            if (const std::optional<SystemNotificationTap> tap = SystemNotificationTap::parse(payload))
                Q_EMIT taps->tapped(*tap);
        };
        // Runs on its own: the limit above may end the wait first. It holds
        // no share of the service: a service that never answers ends its wait
        // when it goes (with this notifier and the platform's registry), and
        // this frame ends with it instead of keeping it alive for ever.
        auto run = [](std::shared_ptr<SystemNotificationService> service, SystemNotificationRegistration registration,
                      std::weak_ptr<SystemNotifierStart> weakStart) -> QCoro::Task<void> {
            bool ready = false;
            QString failure;
            try {
                QCoro::Task<std::optional<bool>> starting = service->initialize(std::move(registration));
                service.reset();
                const std::optional<bool> answer = co_await starting;
                ready = answer.value_or(true);
                if (!ready)
                    failure = QStringLiteral("der Dienst hat abgelehnt");
            } catch (...) {
                failure = failureLogText(std::current_exception());
            }
            if (const std::shared_ptr<SystemNotifierStart> start = weakStart.lock())
                start->finish(ready, failure);
        };
        (void)run(m_service, std::move(registration), start);
    }
    const std::shared_ptr<SystemNotifierStart> start = m_start;
    if (start->phase == SystemNotifierStart::Phase::Running)
        co_await qCoro(start.get(), &SystemNotifierStart::done);
    co_return start->phase == SystemNotifierStart::Phase::Ready;
}

QCoro::Task<void> LocalSystemNotifier::show(NotificationDto notification, std::optional<QString> accountId)
{
    const auto self = shared_from_this();
    if (!co_await initialize())
        co_return;
    SystemNotificationRequest request;
    request.id = systemNotificationId(notification.id);
    request.title = notification.title;
    request.body = notification.body;
    request.notificationClass = notificationClassFor(notification.priority);
    request.payload = SystemNotificationTap{notification, accountId}.toPayload();
    try {
        co_await m_service->show(std::move(request));
    } catch (...) {
        qCWarning(lcSystemNotifier).noquote()
            << "Systembenachrichtigung konnte nicht angezeigt werden: " + failureLogText(std::current_exception());
    }
}

QCoro::Task<bool> LocalSystemNotifier::requestPermission()
{
    const auto self = shared_from_this();
    try {
        co_return co_await initialize();
    } catch (...) {
        qCWarning(lcSystemNotifier).noquote()
            << "Berechtigung für Benachrichtigungen fehlgeschlagen: " + failureLogText(std::current_exception());
        co_return false;
    }
}

QCoro::Task<NotificationPermission> LocalSystemNotifier::permissionStatus()
{
    co_return NotificationPermission::Unknown;
}

QCoro::Task<void> LocalSystemNotifier::ensureReady()
{
    const auto self = shared_from_this();
    (void)co_await initialize();
}

QCoro::Task<std::optional<SystemNotificationTap>> LocalSystemNotifier::launchTap()
{
    const auto self = shared_from_this();
    if (!co_await initialize())
        co_return std::nullopt;
    try {
        const std::optional<SystemNotificationLaunch> launch = co_await m_service->launchDetails();
        if (!launch || !launch->byNotification)
            co_return std::nullopt;
        co_return SystemNotificationTap::parse(launch->payload);
    } catch (...) {
        qCWarning(lcSystemNotifier).noquote()
            << "Start durch Benachrichtigung nicht lesbar: " + failureLogText(std::current_exception());
        co_return std::nullopt;
    }
}

QCoro::Task<bool> LocalSystemNotifier::openSystemSettings()
{
    co_return false;
}

QCoro::Task<bool> LocalSystemNotifier::isAvailable()
{
    const auto self = shared_from_this();
    co_return co_await initialize();
}

NoopSystemNotifier::NoopSystemNotifier() : m_taps(std::make_unique<SystemNotificationTaps>()) {}
NoopSystemNotifier::~NoopSystemNotifier() = default;

QCoro::Task<void> NoopSystemNotifier::show(NotificationDto, std::optional<QString>)
{
    co_return;
}

QCoro::Task<bool> NoopSystemNotifier::requestPermission()
{
    co_return false;
}

QCoro::Task<NotificationPermission> NoopSystemNotifier::permissionStatus()
{
    co_return NotificationPermission::Unknown;
}

QCoro::Task<void> NoopSystemNotifier::ensureReady()
{
    co_return;
}

QCoro::Task<std::optional<SystemNotificationTap>> NoopSystemNotifier::launchTap()
{
    co_return std::nullopt;
}

QCoro::Task<bool> NoopSystemNotifier::openSystemSettings()
{
    co_return false;
}

QCoro::Task<bool> NoopSystemNotifier::isAvailable()
{
    co_return false;
}

std::shared_ptr<SystemNotifier> buildSystemNotifier(Ref &ref)
{
    const PlatformRegistry *registry = ref.watch(platformRegistryProvider);
    std::shared_ptr<SystemNotificationService> service =
        registry ? registry->get<SystemNotificationService>() : nullptr;
    if (systemServicesSwitchedOff() || !service)
        return std::make_shared<NoopSystemNotifier>();
    return std::make_shared<LocalSystemNotifier>(std::move(service),
                                                 ref.watch(notificationTimingsProvider).serviceStartLimit);
}

#include "system_notifier.moc"

const Provider<std::shared_ptr<SystemNotifier>> systemNotifierProvider(QStringLiteral("systemNotifier"),
                                                                       buildSystemNotifier);

const FutureProvider<NotificationPermission> notificationPermissionProvider(
    QStringLiteral("notificationPermission"),
    [](Ref ref) -> QCoro::Task<NotificationPermission> {
        const std::shared_ptr<SystemNotifier> notifier = ref.watch(systemNotifierProvider);
        co_return co_await notifier->permissionStatus();
    },
    ProviderBase::Lifetime::AutoDispose);

const FutureProvider<bool> systemNotificationsAvailableProvider(
    QStringLiteral("systemNotificationsAvailable"),
    [](Ref ref) -> QCoro::Task<bool> {
        const std::shared_ptr<SystemNotifier> notifier = ref.watch(systemNotifierProvider);
        co_return co_await notifier->isAvailable();
    },
    ProviderBase::Lifetime::AutoDispose);

const Provider<std::shared_ptr<IosPush>> iosPushProvider(QStringLiteral("iosPush"),
                                                         [](Ref &) { return std::shared_ptr<IosPush>(); });
