// The system notifier on a fake service of the platform: what it hands over,
// its one start-up with its limit, the payload of a click and the marker.

#include "core/auth/stored_accounts.h"
#include "core/models/json_utils.h"
#include "core/notifications/notification_timings.h"
#include "core/notifications/system_notifier.h"
#include "core/platform/platform_registry.h"

#include "support/fake_platform.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace system_notifier_test {

using namespace std::chrono_literals;
using testing_support::FakeNotificationService;

namespace {

// The priority key is left out when none is given, because the notifier treats that case by type.
// The nested data makes the payload tests cover more than flat texts.
NotificationDto notification(qint64 id, const char *type = "SWAP_REQUESTED", std::optional<const char *> priority = {})
{
    Json json{{"id", id}, {"type", type}, {"title", "Tausch"}, {"body", "Maria möchte tauschen"},
              {"createdAt", "2025-03-01T08:00:00Z"}, {"data", {{"swapId", 5}}}};
    if (priority)
        json["priority"] = *priority;
    return NotificationDto::fromJson(json);
}

// Runs an event loop until the task ends and hands back its result, so the tests can be written
// step by step. An exception that leaves the task surfaces here.
template<typename T>
T run(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

// Each test drives a LocalSystemNotifier on a fake service and then reads from the fake what
// arrived. The service starts on the first operation and not on construction, so tests can set its
// behaviour or put another notifier in place beforehand.
class SystemNotifierTest final : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_service = std::make_shared<FakeNotificationService>();
        // Ten seconds are far more than a fake that answers needs. Tests of the limit build their
        // own notifier with a short one.
        m_notifier = std::make_shared<LocalSystemNotifier>(m_service, 10000ms);
    }

    // The notifier holds the service too, so both have to be dropped before a waiting start can
    // end; settling then lets that happen within this test.
    void cleanup()
    {
        // A start left waiting ends when the service goes.
        m_notifier.reset();
        m_service.reset();
        (void)testing_support::settle();
    }

    // System ids are a signed int while notification ids have 64 bits. The low 31 bits keep the
    // result from being negative: 2^31 has only bit 31 set and gives 0, and 2^32 - 1 loses that
    // bit and gives 2147483647. Ids that are 2^31 apart therefore share a system id.
    void systemIdKeepsTheLow31Bits_data()
    {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("systemId");
        QTest::newRow("small") << qint64(17) << 17;
        QTest::newRow("2^31") << qint64(2147483648) << 0;
        QTest::newRow("2^32 - 1") << qint64(4294967295) << 2147483647;
    }
    void systemIdKeepsTheLow31Bits()
    {
        QFETCH(qint64, id);
        QFETCH(int, systemId);
        run(m_notifier->show(notification(id), QStringLiteral("acc-1")));
        QCOMPARE(m_service->shown.size(), 1);
        QCOMPARE(m_service->shown.first().id, systemId);
    }

    // A given priority decides alone: NORMAL keeps even a revoked time off in the ordinary class.
    // Only when it is absent does the type count, and then the revoked time off is urgent. An
    // empty text in the column stands for absent.
    void classFollowsPriority_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("priority");
        QTest::addColumn<QString>("classId");
        QTest::addColumn<bool>("urgent");
        QTest::newRow("high") << "SWAP_REQUESTED" << "HIGH" << "velmoranthix_important" << true;
        QTest::newRow("normal") << "TIME_OFF_REVOKED" << "NORMAL" << "velmoranthix_notifications" << false;
        QTest::newRow("absent, revoked time off") << "TIME_OFF_REVOKED" << "" << "velmoranthix_important" << true;
        QTest::newRow("absent, other type") << "SWAP_REQUESTED" << "" << "velmoranthix_notifications" << false;
    }
    void classFollowsPriority()
    {
        QFETCH(QString, type);
        QFETCH(QString, priority);
        QFETCH(QString, classId);
        QFETCH(bool, urgent);
        // Both byte arrays need names, because the helper takes plain pointers into them and they
        // must live until it has built the JSON.
        const QByteArray typeText = type.toUtf8();
        const QByteArray priorityText = priority.toUtf8();
        const NotificationDto item =
            notification(3, typeText.constData(),
                         priority.isEmpty() ? std::nullopt : std::optional<const char *>(priorityText.constData()));
        run(m_notifier->show(item, std::nullopt));
        QCOMPARE(m_service->shown.size(), 1);
        const SystemNotificationRequest &request = m_service->shown.first();
        QCOMPARE(request.notificationClass.id, classId);
        QCOMPARE(request.notificationClass.urgent, urgent);
        QCOMPARE(request.title, QStringLiteral("Tausch"));
        QCOMPARE(request.body, QStringLiteral("Maria möchte tauschen"));
        // The payload carries the whole notification back.
        const SystemNotificationTap tap = SystemNotificationTap::fromPayload(request.payload);
        QCOMPARE(tap.notification, item);
        QCOMPARE(tap.accountId, std::nullopt);
    }

    // parse must give nothing for any text that is not a full tap, since a click hands back
    // whatever payload the system kept.
    void payloadReadsBack_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("tap");
        QTest::addColumn<QString>("accountId");
        const NotificationDto item = notification(42);
        QTest::newRow("with account") << SystemNotificationTap{item, QStringLiteral("acc-7")}.toPayload() << true
                                      << "acc-7";
        QTest::newRow("without account") << SystemNotificationTap{item, std::nullopt}.toPayload() << true << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("not JSON") << "Öffnen" << false << "";
        QTest::newRow("a list") << "[1,2]" << false << "";
        QTest::newRow("a text") << "\"tap\"" << false << "";
        QTest::newRow("no notification") << "{\"accountId\":\"acc-7\"}" << false << "";
        // Starts from a valid notification, so the number in accountId is the only fault. The
        // whole payload is refused rather than read as one without an account.
        Json numberAccount = item.toJson();
        numberAccount["accountId"] = 7;
        QTest::newRow("account not a text") << QString::fromStdString(numberAccount.dump()) << false << "";
    }
    void payloadReadsBack()
    {
        QFETCH(QString, payload);
        QFETCH(bool, tap);
        QFETCH(QString, accountId);
        const std::optional<SystemNotificationTap> parsed = SystemNotificationTap::parse(payload);
        QCOMPARE(parsed.has_value(), tap);
        if (!tap)
            return;
        QCOMPARE(parsed->notification, notification(42));
        // A missing account reads as no value; the empty text merely stands for it in the table.
        QCOMPARE(parsed->accountId.value_or(QString()), accountId);
    }

    // A click on a shown notification reaches the taps channel; an unreadable one does not.
    void clicksBecomeTaps()
    {
        // The spy has to be connected before the clicks, as signals sent earlier are not recorded.
        QSignalSpy taps(m_notifier->taps(), &SystemNotificationTaps::tapped);
        run(m_notifier->show(notification(8), QStringLiteral("acc-2")));
        m_service->click(m_service->shown.first().payload);
        // Valid JSON without a notification, followed by an empty text. Neither may reach the
        // channel, so the count below stays at 1.
        m_service->click(QStringLiteral("{}"));
        m_service->click(QString());
        QCOMPARE(taps.size(), 1);
        const auto tap = taps.first().first().value<SystemNotificationTap>();
        QCOMPARE(tap.notification.id, 8);
        QCOMPARE(tap.accountId, QStringLiteral("acc-2"));
    }

    void startUp_data()
    {
        QTest::addColumn<FakeNotificationService::Start>("start");
        QTest::addColumn<bool>("ready");
        QTest::newRow("true") << FakeNotificationService::Start::Ready << true;
        // A start that ends without a value counts as success; only a refusal, an error or no
        // answer within the limit counts as failed.
        QTest::newRow("no value") << FakeNotificationService::Start::NoValue << true;
        QTest::newRow("refused") << FakeNotificationService::Start::Refuse << false;
        QTest::newRow("error") << FakeNotificationService::Start::Fail << false;
        QTest::newRow("no answer in time") << FakeNotificationService::Start::Never << false;
    }
    // One start for every operation, never retried; a failed one shows nothing for the run.
    void startUp()
    {
        QFETCH(FakeNotificationService::Start, start);
        QFETCH(bool, ready);
        // Set before the first operation, which is the one that starts the service. The notifier
        // from init has not started it, so the new one makes the first call.
        m_service->start = start;
        m_service->launch = SystemNotificationLaunch{true, SystemNotificationTap{notification(9), std::nullopt}.toPayload()};
        // The short limit lets the row that gets no answer end after 50 ms.
        m_notifier = std::make_shared<LocalSystemNotifier>(m_service, 50ms);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run(m_notifier->requestPermission()), ready);
        // Generous for slow machines, yet below the ten seconds of the notifier from init, so it
        // shows that the short limit was applied.
        QVERIFY(clock.elapsed() < 5000);
        run(m_notifier->show(notification(1), std::nullopt));
        run(m_notifier->ensureReady());
        const std::optional<SystemNotificationTap> launch = run(m_notifier->launchTap());
        run(m_notifier->show(notification(2), std::nullopt));
        // Five operations ran by now, and the service was started once, also where that start
        // failed.
        QCOMPARE(m_service->initializeCalls, 1);
        QCOMPARE(m_service->shown.size(), ready ? 2 : 0);
        // The fake holds a launch tap in every row, but after a failed start it is not handed out.
        QCOMPARE(launch.has_value(), ready);
        // This answer and the next are the same whether or not the start worked.
        QCOMPARE(run(m_notifier->permissionStatus()), NotificationPermission::Unknown);
        QCOMPARE(run(m_notifier->openSystemSettings()), false);
        QCOMPARE(m_service->registration.appName, QStringLiteral("Velmoranthix"));
    }

    // Two operations at once wait for the same start.
    void concurrentOperationsShareTheStart()
    {
        m_service->start = FakeNotificationService::Start::Never;
        m_notifier = std::make_shared<LocalSystemNotifier>(m_service, 80ms);
        // The task runs up to its first wait as soon as it is called, so it is already waiting for
        // the start when the second operation comes in.
        auto first = m_notifier->show(notification(1), std::nullopt);
        auto second = m_notifier->requestPermission();
        QVERIFY(!QCoro::waitFor(std::move(second)));
        // Collected as well, so that it does not outlive the test; its limit has passed by then
        // and it shows nothing.
        QCoro::waitFor(std::move(first));
        QCOMPARE(m_service->initializeCalls, 1);
        QVERIFY(m_service->shown.isEmpty());
    }

    // The start limit answers the callers; the start itself, left waiting on a
    // service that never answers, ends when the notifier and the service go,
    // instead of keeping the service and its own frame alive for ever.
    void startLeftWaitingEndsWithTheService()
    {
        m_service->start = FakeNotificationService::Start::Never;
        m_notifier = std::make_shared<LocalSystemNotifier>(m_service, 30ms);
        QVERIFY(!run(m_notifier->requestPermission()));
        // Weak pointers watch without keeping anything alive. This one is taken while the start
        // still waits, as it would be empty afterwards.
        const std::weak_ptr<int> frame = m_service->waitingStart;
        const std::weak_ptr<FakeNotificationService> service = m_service;
        // The notifier shares ownership of the service, so both have to go before the service can
        // be destroyed.
        m_notifier.reset();
        m_service.reset();
        // An unfinished start that held on to the service would keep it alive here.
        QVERIFY(service.expired());
        QVERIFY(frame.expired());
        m_service = std::make_shared<FakeNotificationService>();
    }

    void launchWithoutNotificationGivesNone()
    {
        // The payload is valid, but the flag says that the app was not opened by a notification,
        // and the flag decides.
        m_service->launch = SystemNotificationLaunch{false, SystemNotificationTap{notification(9), std::nullopt}.toPayload()};
        QVERIFY(!run(m_notifier->launchTap()).has_value());
        m_service->launch = std::nullopt;
        QVERIFY(!run(m_notifier->launchTap()).has_value());
    }

    // A failing service must not reach the caller: an exception from show would come out of run
    // and fail the test.
    void showFailureIsSwallowed()
    {
        m_service->showFails = true;
        run(m_notifier->show(notification(1), std::nullopt));
        QVERIFY(m_service->shown.isEmpty());
    }

    // The provider: the registered service, or nothing with the marker or without one.
    void providerFollowsMarkerAndRegistry_data()
    {
        QTest::addColumn<bool>("marker");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("local");
        // The local notifier needs both a registered service and no marker; with either condition
        // unmet a silent one takes its place.
        QTest::newRow("service") << false << true << true;
        QTest::newRow("marker") << true << true << false;
        QTest::newRow("no service") << false << false << false;
    }
    void providerFollowsMarkerAndRegistry()
    {
        QFETCH(bool, marker);
        QFETCH(bool, registered);
        QFETCH(bool, local);
        if (marker)
            qputenv("VELMORANTHIX_NO_SYSTEM_SERVICES", "1");
        else
            qunsetenv("VELMORANTHIX_NO_SYSTEM_SERVICES");
        // Declared before the scope, which holds a plain pointer to it, so that it is destroyed
        // after the scope.
        PlatformRegistry registry;
        if (registered)
            registry.add<SystemNotificationService>(m_service);
        testing_support::TestScope env;
        env.scope().overrideWithValue(platformRegistryProvider, &registry);
        const std::shared_ptr<SystemNotifier> notifier = env.scope().read(systemNotifierProvider);
        // The choice is made during the read above, so the marker can go at once. It belongs to
        // the whole process and would otherwise affect later tests.
        qunsetenv("VELMORANTHIX_NO_SYSTEM_SERVICES");
        QCOMPARE(dynamic_cast<LocalSystemNotifier *>(notifier.get()) != nullptr, local);
        // The silent notifier offers a taps channel as well, so callers can connect without asking
        // which one they have.
        QSignalSpy taps(notifier->taps(), &SystemNotificationTaps::tapped);
        run(notifier->show(notification(1), std::nullopt));
        // The click goes straight to the fake service, so it becomes a tap only if the notifier is
        // connected to it.
        m_service->click(SystemNotificationTap{notification(1), std::nullopt}.toPayload());
        QCOMPARE(m_service->shown.size(), local ? 1 : 0);
        QCOMPARE(taps.size(), local ? 1 : 0);
        QCOMPARE(run(notifier->launchTap()).has_value(), false);
    }

private:
    // Shared with the notifier, so resetting this pointer alone does not end the service.
    std::shared_ptr<FakeNotificationService> m_service;
    std::shared_ptr<LocalSystemNotifier> m_notifier;
};

VELMORANTHIX_TEST_GUILESS_MAIN(SystemNotifierTest)

} // namespace system_notifier_test
#include "system_notifier_test.moc"
