// The freedesktop notification service on a private session bus: the test
// starts its own dbus-daemon, runs a small notification server of its own on
// it and hands a second connection to our class. Nothing reaches the desktop.

#include "core/platform/linux/freedesktop_notifications.h"

#include "support/log_capture.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace freedesktop_notifications_test {

using testing_support::LogCapture;
using testing_support::LoggedLine;
using testing_support::waitUntil;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The notification server of the test: records Notify and sends the signals on request.
class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString appName;
        uint replacesId;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    // The answer to GetCapabilities. A test that wants other abilities replaces the list before
    // startService, so the answer is right whenever the service asks.
    QStringList capabilities{QStringLiteral("actions")};
    QList<Call> calls;
    uint nextId = 100;

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    // QtDBus derives the D-Bus signature susssasa{sv}i from the parameter types, so the two
    // unnamed parameters must stay although their values are ignored. Changing a type would keep
    // the client's call from finding this slot.
    uint Notify(const QString &appName, uint replacesId, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int)
    {
        calls.append({appName, replacesId, summary, body, actions, hints});
        // A fresh call takes the next number, a replacement keeps its own. Two new notifications
        // get 100 and 101; a later call with replacesId 100 returns 100 and leaves nextId at 102.
        return replacesId != 0 ? replacesId : nextId++;
    }

Q_SIGNALS:
    // The tests send these signals as raw messages through emitFromServer. The arguments there
    // have to match the types here: uint and string for a click, two uints for a closing.
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);
};

SystemNotificationRequest request(int id, const QString &body = QStringLiteral("Maria möchte tauschen"), bool urgent = false)
{
    SystemNotificationRequest r;
    r.id = id;
    r.title = QStringLiteral("Tauschanfrage");
    r.body = body;
    r.notificationClass.id = urgent ? QStringLiteral("velmoranthix_important") : QStringLiteral("velmoranthix_notifications");
    r.notificationClass.urgent = urgent;
    r.payload = QStringLiteral("payload-%1").arg(id);
    return r;
}

// QCoro::waitFor never returns from a task that ends in an exception: catch it inside.
QCoro::Task<bool> initializeFails(std::shared_ptr<FreedesktopNotificationService> service)
{
    // The service comes in by value, so the coroutine frame shares ownership of it for as long as
    // the task is suspended.
    try {
        (void)co_await service->initialize({});
        co_return false;
    } catch (const std::exception &) {
        co_return true;
    }
}

// The failure's text, empty when it succeeded.
QCoro::Task<QString> initializeFailure(std::shared_ptr<FreedesktopNotificationService> service)
{
    try {
        (void)co_await service->initialize({});
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

} // namespace

// The daemon and its address last for the whole run, while the server object, the two connection
// names and the recorded clicks are new for each test or data row. Every row therefore starts with
// bus ids at 100 and an empty click list.
class FreedesktopNotificationsTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void notifyArguments_data();
    void notifyArguments();
    void replacesOnlyOwnNotifications();
    void clickBecomesPayload();
    void foreignOrUnknownSignalsAreIgnored();
    void closedNotificationsAreForgotten();
    void withoutServiceFailsAtOnce();

private:
    // Qt keeps connections in a process-wide table and hands back the existing one when the name
    // is already known. Server and client therefore need different names, and m_round keeps one
    // round from picking up another's connection.
    [[nodiscard]] QDBusConnection connect(const QString &name) const { return QDBusConnection::connectToBus(m_address, name); }
    void startService(std::shared_ptr<FreedesktopNotificationService> &service);
    void emitFromServer(const QString &signal, const QVariantList &arguments);

    QProcess m_daemon;
    QString m_address;
    int m_round = 0;
    std::unique_ptr<FakeNotificationServer> m_server;
    QString m_serverName;
    QString m_clientName;
    QStringList m_clicks;
};

void FreedesktopNotificationsTest::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QFAIL("dbus-daemon fehlt (tools/install-deps installiert das Paket dbus)");
    // --nofork keeps the daemon as the direct child of m_daemon, so terminate() later reaches the
    // right process. --print-address writes the bus address to standard output, where it is read
    // as one line below.
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--print-address")});
    QVERIFY(m_daemon.waitForStarted(5000));
    QVERIFY(waitUntil([this] { return m_daemon.canReadLine(); }, 5000));
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    QVERIFY(!m_address.isEmpty());
}

void FreedesktopNotificationsTest::cleanupTestCase()
{
    // Ended by its own process id, never by name.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
        m_daemon.waitForFinished(3000);
    }
}

void FreedesktopNotificationsTest::init()
{
    ++m_round;
    m_clicks.clear();
    m_serverName = QStringLiteral("server-%1").arg(m_round);
    m_clientName = QStringLiteral("client-%1").arg(m_round);
    m_server = std::make_unique<FakeNotificationServer>();
    // This one test needs a bus on which nobody owns the service name. It is found by its function
    // name, so renaming the test means changing this string too.
    if (QString::fromLatin1(QTest::currentTestFunction()) == QLatin1String("withoutServiceFailsAtOnce"))
        return;
    QDBusConnection server = connect(m_serverName);
    QVERIFY(server.isConnected());
    // The object is exported before the name is claimed, so whoever sees the name on the bus also
    // finds an object at the path.
    QVERIFY(server.registerObject(kPath, m_server.get(), QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
    QVERIFY(server.registerService(kService));
}

void FreedesktopNotificationsTest::cleanup()
{
    QDBusConnection server(m_serverName);
    if (server.isConnected()) {
        server.unregisterService(kService);
        server.unregisterObject(kPath);
    }
    // This drops Qt's own entry for the name; the connection closes once the last QDBusConnection
    // copy is gone. The server object is deleted last, after it was taken off the bus.
    QDBusConnection::disconnectFromBus(m_serverName);
    QDBusConnection::disconnectFromBus(m_clientName);
    m_server.reset();
}

// The service goes out through a parameter because QCOMPARE contains a bare return, which needs a
// void function.
void FreedesktopNotificationsTest::startService(std::shared_ptr<FreedesktopNotificationService> &service)
{
    service = std::make_shared<FreedesktopNotificationService>(connect(m_clientName));
    SystemNotificationRegistration registration;
    registration.appName = QStringLiteral("Velmoranthix");
    registration.onClick = [this](const QString &payload) { m_clicks.append(payload); };
    // The fake server lives in this same thread, so its slots can answer only while an event loop
    // turns; waitFor runs one until the task is done.
    const std::optional<bool> ready = QCoro::waitFor(service->initialize(registration));
    QCOMPARE(ready, std::optional<bool>(true));
}

void FreedesktopNotificationsTest::emitFromServer(const QString &signal, const QVariantList &arguments)
{
    // Sent on the server's connection, the signal carries the unique name of the connection that
    // owns the service as its sender. Callers write ids as 100u because a plain int would travel
    // as a different D-Bus type.
    QDBusMessage message = QDBusMessage::createSignal(kPath, kService, signal);
    message.setArguments(arguments);
    QVERIFY(QDBusConnection(m_serverName).send(message));
}

void FreedesktopNotificationsTest::notifyArguments_data()
{
    QTest::addColumn<QStringList>("capabilities");
    QTest::addColumn<bool>("urgent");
    QTest::addColumn<QString>("sentBody");
    const QString body = QStringLiteral("<b>Dienst</b> & Tausch");
    // The three rows show the same body. Without body-markup it must arrive untouched, tags
    // included; with it, the angle brackets and the ampersand must be escaped once, not twice.
    QTest::newRow("plain text service, normal") << QStringList{QStringLiteral("actions")} << false << body;
    QTest::newRow("plain text service, important") << QStringList{QStringLiteral("actions")} << true << body;
    QTest::newRow("markup service: escaped")
        << QStringList{QStringLiteral("actions"), QStringLiteral("body-markup")} << false
        << QStringLiteral("&lt;b&gt;Dienst&lt;/b&gt; &amp; Tausch");
}

void FreedesktopNotificationsTest::notifyArguments()
{
    QFETCH(QStringList, capabilities);
    QFETCH(bool, urgent);
    QFETCH(QString, sentBody);
    m_server->capabilities = capabilities;
    std::shared_ptr<FreedesktopNotificationService> service;
    startService(service);
    QCoro::waitFor(service->show(request(7, QStringLiteral("<b>Dienst</b> & Tausch"), urgent)));
    QCOMPARE(m_server->calls.size(), 1);
    const FakeNotificationServer::Call &call = m_server->calls.first();
    QCOMPARE(call.appName, QStringLiteral("Velmoranthix"));
    QCOMPARE(call.replacesId, 0u);
    QCOMPARE(call.summary, QStringLiteral("Tauschanfrage"));
    QCOMPARE(call.body, sentBody);
    QCOMPARE(call.actions, (QStringList{QStringLiteral("default"), QStringLiteral("Öffnen")}));
    QCOMPARE(call.hints.value(QStringLiteral("urgency")).value<uchar>(), uchar(urgent ? 2 : 1));
    // value<uchar>() above would also convert an int, so the stored type is checked separately:
    // the hint has to travel as a byte.
    QCOMPARE(call.hints.value(QStringLiteral("urgency")).metaType(), QMetaType::fromType<uchar>());
    QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("at.velmoranthix.Velmoranthix"));
}

// Another program's notification 7 is never replaced; our own earlier one is.
void FreedesktopNotificationsTest::replacesOnlyOwnNotifications()
{
    std::shared_ptr<FreedesktopNotificationService> service;
    startService(service);
    QCoro::waitFor(service->show(request(7)));
    QCoro::waitFor(service->show(request(8)));
    // The server gave 100 to the first request 7 and 101 to request 8. The repeat of 7 must
    // therefore carry 100, the server's number, and not 7.
    QCoro::waitFor(service->show(request(7)));
    QCOMPARE(m_server->calls.size(), 3);
    QCOMPARE(m_server->calls.at(0).replacesId, 0u);
    QCOMPARE(m_server->calls.at(1).replacesId, 0u);
    QCOMPARE(m_server->calls.at(2).replacesId, 100u);
}

void FreedesktopNotificationsTest::clickBecomesPayload()
{
    std::shared_ptr<FreedesktopNotificationService> service;
    startService(service);
    QCoro::waitFor(service->show(request(7)));
    QCoro::waitFor(service->show(request(9)));
    // Request 7 became bus id 100 and request 9 became 101, so a click on 101 must give payload-9.
    emitFromServer(QStringLiteral("ActionInvoked"), {101u, QStringLiteral("default")});
    QVERIFY(waitUntil([this] { return !m_clicks.isEmpty(); }));
    QCOMPARE(m_clicks, QStringList{QStringLiteral("payload-9")});
}

void FreedesktopNotificationsTest::foreignOrUnknownSignalsAreIgnored()
{
    std::shared_ptr<FreedesktopNotificationService> service;
    startService(service);
    QCoro::waitFor(service->show(request(7)));
    // Another client on the bus sends the owner's signal for our notification.
    const QString intruderName = QStringLiteral("intruder-%1").arg(m_round);
    QDBusConnection intruder = connect(intruderName);
    QDBusMessage forged = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
    // Path, interface, id and action key all match a real click on notification 100; only the
    // sender differs.
    forged.setArguments({100u, QStringLiteral("default")});
    QVERIFY(intruder.send(forged));
    // From the owner: an id this run never got, and another action.
    emitFromServer(QStringLiteral("ActionInvoked"), {555u, QStringLiteral("default")});
    emitFromServer(QStringLiteral("ActionInvoked"), {100u, QStringLiteral("other")});
    // A real click after them proves the others had their turn.
    emitFromServer(QStringLiteral("ActionInvoked"), {100u, QStringLiteral("default")});
    QVERIFY(waitUntil([this] { return !m_clicks.isEmpty(); }));
    // The wait ends with the first click heard. Settling before the comparison lets a further one
    // arrive, and a list of more than one entry then fails the test.
    QVERIFY(testing_support::settle());
    QCOMPARE(m_clicks, QStringList{QStringLiteral("payload-7")});
    QDBusConnection::disconnectFromBus(intruderName);
}

void FreedesktopNotificationsTest::closedNotificationsAreForgotten()
{
    std::shared_ptr<FreedesktopNotificationService> service;
    startService(service);
    QCoro::waitFor(service->show(request(7)));
    QCOMPARE(service->openCount(), 1);
    emitFromServer(QStringLiteral("NotificationClosed"), {100u, 2u});
    // Wait for the count to fall before sending the click, so that the click meets a service that
    // has already forgotten notification 100.
    QVERIFY(waitUntil([&] { return service->openCount() == 0; }));
    emitFromServer(QStringLiteral("ActionInvoked"), {100u, QStringLiteral("default")});
    QVERIFY(!waitUntil([this] { return !m_clicks.isEmpty(); }, 100));
    QVERIFY(m_clicks.isEmpty());
    // Closed means a new notification for the same id replaces nothing.
    QCoro::waitFor(service->show(request(7)));
    QCOMPARE(m_server->calls.last().replacesId, 0u);
}

void FreedesktopNotificationsTest::withoutServiceFailsAtOnce()
{
    auto service = std::make_shared<FreedesktopNotificationService>(connect(m_clientName));
    QElapsedTimer clock;
    clock.start();
    // The detail is a debug line.
    LogCapture log(LogCapture::Level::WithDebug);
    // Written for a bug: the bus's English message and error name were part of the failure.
    QCOMPARE(QCoro::waitFor(initializeFailure(service)), QStringLiteral("Benachrichtigungsdienst antwortet nicht"));
    // A call left waiting for the usual D-Bus reply timeout of about 25 seconds would miss this
    // limit.
    QVERIFY(clock.elapsed() < 2000);
    QStringList details;
    for (const LoggedLine &line : log.lines()) {
        if (line.category == QLatin1String("velmoranthix.platform.notifications"))
            details << line.message;
    }
    QCOMPARE(details.size(), 1);
    QVERIFY2(details.first().contains(QLatin1String("org.freedesktop.DBus.Error")), qPrintable(details.first()));
    QVERIFY(!details.first().contains(u'\n'));
    QVERIFY(log.warnings().isEmpty());

    // No bus at all.
    auto offline = std::make_shared<FreedesktopNotificationService>(QDBusConnection(QStringLiteral("no-such-bus")));
    // A QDBusConnection made from a name nobody connected is a valid object without a connection.
    // Only the throw is checked here, not its text.
    QVERIFY(QCoro::waitFor(initializeFails(offline)));
}

VELMORANTHIX_TEST_GUILESS_MAIN(FreedesktopNotificationsTest)

} // namespace freedesktop_notifications_test
#include "freedesktop_notifications_test.moc"
