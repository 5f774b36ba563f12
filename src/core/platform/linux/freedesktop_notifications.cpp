#include "core/platform/linux/freedesktop_notifications.h"

#include "core/platform/first_frame.h"
#include "core/platform/service_wait.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QLoggingCategory>
#include <QVariantMap>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcDesktopNotifications, "velmoranthix.platform.notifications")

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QString what(const QDBusMessage &call)
{
    return call.member() == QLatin1String("Notify") ? QStringLiteral("Benachrichtigung abgelehnt")
                                                   : QStringLiteral("Benachrichtigungsdienst antwortet nicht");
}

// The failure says what went wrong in German; the bus's own text (English)
// goes to the debug log under the category, on one line.
[[noreturn]] void fail(const QString &what, const QDBusError &error)
{
    qCDebug(lcDesktopNotifications).noquote()
        << QStringLiteral("%1 – D-Bus: %2 (%3)").arg(what, error.message().simplified(), error.name());
    throw std::runtime_error(what.toStdString());
}

// The longest a call waits for the desktop's service: one that hangs must not
// hold a start or a notification for ever.
constexpr int kCallLimitMs = 10000;

// One call's answer; an error answer (the time limit's among them) throws, and
// so does the owner going first: its watcher goes with it, and the call's
// coroutine ends without touching the owner.
QCoro::Task<QDBusMessage> callBus(QObject *owner, QDBusConnection connection, QDBusMessage call)
{
    auto *watcher = new QDBusPendingCallWatcher(connection.asyncCall(call, kCallLimitMs), owner);
    const ServiceWait outcome = co_await awaitServiceSignal(watcher, &QDBusPendingCallWatcher::finished);
    if (outcome != ServiceWait::Answered)
        throw std::runtime_error(what(call).toStdString());
    const QDBusMessage reply = watcher->reply();
    watcher->deleteLater();
    if (reply.type() == QDBusMessage::ErrorMessage)
        fail(what(call), QDBusError(reply));
    co_return reply;
}

} // namespace

FreedesktopNotificationService::FreedesktopNotificationService(QObject *parent)
    : QObject(parent), m_connection(QString()), m_sessionBus(true)
{
}

FreedesktopNotificationService::FreedesktopNotificationService(QDBusConnection connection, QObject *parent)
    : QObject(parent), m_connection(std::move(connection))
{
}

void FreedesktopNotificationService::connectBus()
{
    if (!m_sessionBus)
        return;
    m_sessionBus = false;
    m_connection = QDBusConnection::sessionBus();
}

FreedesktopNotificationService::~FreedesktopNotificationService()
{
    if (!m_subscribed)
        return;
    m_connection.disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                            SLOT(onActionInvoked(uint, QString)));
    m_connection.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                            SLOT(onNotificationClosed(uint, uint)));
}

QCoro::Task<std::optional<bool>> FreedesktopNotificationService::initialize(SystemNotificationRegistration registration)
{
    // The start asks at once whether a notification launched the program;
    // connecting to the bus (a thread and a handshake) waits for the first frame.
    const QPointer<FreedesktopNotificationService> self(this);
    co_await afterFirstFrame();
    if (!self)
        throw std::runtime_error("Benachrichtigungsdienst beendet");
    connectBus();
    if (!m_connection.isConnected())
        throw std::runtime_error("kein Sitzungsbus erreichbar");
    m_onClick = std::move(registration.onClick);
    // The service name, not its owner: the bus then hands us only the owner's signals.
    if (!m_subscribed) {
        const bool actions = m_connection.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                                  SLOT(onActionInvoked(uint, QString)));
        const bool closed = m_connection.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"),
                                                 this, SLOT(onNotificationClosed(uint, uint)));
        if (!actions || !closed)
            fail(QStringLiteral("Anmeldung am Benachrichtigungsdienst fehlgeschlagen"), m_connection.lastError());
        m_subscribed = true;
    }
    const QDBusMessage reply = co_await callBus(
        this, m_connection, QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities")));
    m_bodyMarkup = !reply.arguments().isEmpty() &&
                   reply.arguments().constFirst().toStringList().contains(QStringLiteral("body-markup"));
    co_return true;
}

QCoro::Task<void> FreedesktopNotificationService::show(SystemNotificationRequest request)
{
    connectBus();
    // Only our own earlier notification may be replaced: another program may own the same number.
    const uint replaces = m_busIds.value(request.id, 0);
    const QString body = m_bodyMarkup ? request.body.toHtmlEscaped() : request.body;
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(request.notificationClass.urgent ? 2 : 1));
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral(VELMORANTHIX_APP_ID));
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    call << QStringLiteral("Velmoranthix") << replaces << QString() << request.title << body
         << QStringList{QStringLiteral("default"), QStringLiteral("Öffnen")} << hints << -1;
    const QDBusMessage reply = co_await callBus(this, m_connection, call);
    const uint busId = reply.arguments().isEmpty() ? 0 : reply.arguments().constFirst().toUInt();
    if (replaces != 0 && replaces != busId)
        m_payloads.remove(replaces);
    m_payloads.insert(busId, request.payload);
    m_busIds.insert(request.id, busId);
}

QCoro::Task<std::optional<SystemNotificationLaunch>> FreedesktopNotificationService::launchDetails()
{
    co_return std::nullopt;
}

void FreedesktopNotificationService::onActionInvoked(uint id, const QString &action)
{
    if (action != QLatin1String("default"))
        return;
    const auto it = m_payloads.constFind(id);
    if (it == m_payloads.cend() || !m_onClick)
        return;
    const QString payload = *it;
    m_onClick(payload);
}

void FreedesktopNotificationService::onNotificationClosed(uint id, uint)
{
    forget(id);
}

void FreedesktopNotificationService::forget(uint id)
{
    m_payloads.remove(id);
    for (auto it = m_busIds.begin(); it != m_busIds.end();) {
        if (it.value() == id)
            it = m_busIds.erase(it);
        else
            ++it;
    }
}
