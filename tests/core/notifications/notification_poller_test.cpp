// The notification poller against the loopback server with a fake service
// and a fake window: what one poll writes, shows and leaves alone, the
// lifecycle, the legacy key and the rebuild on an account switch.

#include "core/auth/accounts_controller.h"
#include "core/auth/stored_accounts.h"
#include "core/models/json_utils.h"
#include "core/notifications/notification_poller.h"
#include "core/notifications/notification_timings.h"
#include "core/notifications/notifications_revision.h"
#include "core/notifications/system_notifier.h"
#include "core/platform/platform_registry.h"
#include "core/repositories/notification_repository.h"
#include "core/repositories/repository_test_support.h"
#include "core/settings/preference_keys.h"

#include "support/fake_platform.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"

#include <QTest>

namespace notification_poller_test {


using namespace std::chrono_literals;
using Reply = HttpTestServer::Reply;
using testing_support::FakeAppLifecycle;
using testing_support::FakeNotificationService;
using testing_support::TestScope;
using testing_support::waitUntil;

namespace {

// The 4 also turns up at the end of the per-user key that markSeenOnlyMovesForward spells out.
constexpr qint64 kUser = 4;
const QString kUnread = QStringLiteral("/api/me/notifications/unread-count");
const QString kPage = QStringLiteral("/api/me/notifications");

// The active account, switched by the test.
class TestAccount final : public Controller<std::optional<QString>> {
public:
    // Tests begin on acc-a, so markers stored under that id before the start are the ones the
    // first poller picks up.
    std::optional<QString> build(Ref &) override { return QStringLiteral("acc-a"); }
    // Changing the state rebuilds the providers that watch it, which is how a test triggers an
    // account switch.
    void set(std::optional<QString> id) { setState(std::move(id)); }
};
const ControllerProvider<TestAccount> testAccountProvider(QStringLiteral("testAccount"));

// Leaving push unset omits the key, so left out, true and false are three different inputs. The
// items of the seven-item row have no push key and are still shown.
Json item(qint64 id, bool read = false, std::optional<bool> push = std::nullopt)
{
    Json json{{"id", id}, {"type", "SWAP_REQUESTED"}, {"title", "Neu " + std::to_string(id)}, {"body", ""},
              {"createdAt", "2025-03-01T08:00:00Z"}};
    if (read)
        json["readAt"] = "2025-03-01T09:00:00Z";
    if (push)
        json["push"] = *push;
    return json;
}

// Without a latest id the key is left out altogether, not written as null.
Json unread(qint64 count, std::optional<qint64> latest)
{
    Json json{{"unreadCount", count}};
    if (latest)
        json["latestId"] = *latest;
    return json;
}

// Both totals follow the number of items handed in, independent of the count that the unread reply
// claims.
Json page(const Json &items)
{
    return {{"items", items}, {"unreadCount", items.size()}, {"page", 0}, {"size", 20}, {"total", items.size()}};
}

} // namespace

// Each test sets preferences and server replies first, then calls startPoller, because a poller
// reads its marker and sends its first request as soon as it is built. What the poller did is read
// back from four places: the providers for the badge count and the revision, the preferences for
// the last seen id, the fake service for shown notifications and the server for the requests it
// received.
class NotificationPollerTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void onePoll_data();
    void onePoll();
    void tickDuringPollDoesNothing();
    void localChangeOutlivesPollUnderWay();
    void pausesWhileHidden();
    void legacyKey_data();
    void legacyKey();
    void accountSwitchRebuilds();
    void noUserNoPoller();
    void markSeenOnlyMovesForward();
    void permissionIsAskedOnce();

private:
    [[nodiscard]] std::shared_ptr<NotificationPoller> startPoller();
    [[nodiscard]] QList<int> shownIds() const;
    [[nodiscard]] std::optional<qint64> stored(const QString &account) const;

    std::unique_ptr<repository_testing::Fixture> m_fixture;
    std::unique_ptr<TestScope> m_env;
    std::shared_ptr<FakeNotificationService> m_service;
    std::shared_ptr<FakeAppLifecycle> m_lifecycle;
    // The scope holds this as a plain pointer, so it must outlive m_env; cleanup drops m_env while
    // the registry still exists.
    std::unique_ptr<PlatformRegistry> m_registry;
    // The subscription that keeps the poller in use; dropping it is the first step of cleanup.
    std::optional<ProviderSubscription> m_keep;
    // Read by the provider override when it builds, so a test has to change it before startPoller.
    std::optional<qint64> m_userId = kUser;
};

// Builds everything anew for one test: server, scope, fakes and overrides. Nothing polls yet, as
// the poller is created only when startPoller listens to its provider.
void NotificationPollerTest::init()
{
    m_fixture = std::make_unique<repository_testing::Fixture>();
    m_env = std::make_unique<TestScope>();
    m_service = std::make_shared<FakeNotificationService>();
    m_lifecycle = std::make_shared<FakeAppLifecycle>();
    m_registry = std::make_unique<PlatformRegistry>();
    m_registry->add<SystemNotificationService>(m_service);
    m_registry->add<AppLifecycle>(m_lifecycle);
    // Qt Test runs all functions on one object, so the empty user left by noUserNoPoller would
    // otherwise carry over into the next test.
    m_userId = kUser;
    ProviderScope &scope = m_env->scope();
    scope.overrideWithValue(platformRegistryProvider, m_registry.get());
    // With an interval of one hour no second poll comes on its own during a test; further polls
    // come from refresh. pausesWhileHidden replaces this with a short one.
    scope.overrideWithValue(notificationTimingsProvider, NotificationTimings{.pollInterval = 1h, .serviceStartLimit = 1s});
    scope.overrideWith(activeAccountIdProvider, [](Ref &ref) { return ref.watch(testAccountProvider); });
    scope.overrideWith(notificationUserIdProvider, [this](Ref &) { return m_userId; });
    auto *fixture = m_fixture.get();
    // The watched account makes the repository rebuild on a switch, although the client behind it
    // stays the same.
    scope.overrideWith(notificationRepositoryProvider, [fixture](Ref &ref) {
        (void)ref.watch(testAccountProvider);
        return std::make_shared<NotificationRepository>(fixture->client());
    });
}

// The order matters: first the subscription, then the scope with its providers, and last the
// fixture, whose client the repository uses. The fakes stay until init replaces them.
void NotificationPollerTest::cleanup()
{
    m_keep.reset();
    m_env.reset();
    m_fixture.reset();
}

// Listening comes before reading, so that the poller is held by m_keep and the returned pointer is
// the instance in use. Without a user the result is null.
std::shared_ptr<NotificationPoller> NotificationPollerTest::startPoller()
{
    m_keep = m_env->scope().listen(notificationPollerProvider, [](const auto &) {});
    return m_env->scope().read(notificationPollerProvider);
}

// Keeps the order in which the service received them, so comparisons also check the sequence.
QList<int> NotificationPollerTest::shownIds() const
{
    QList<int> ids;
    for (const auto &request : m_service->shown)
        ids.append(request.id);
    return ids;
}

// Empty when nothing was stored for the account, which is different from a stored 0.
std::optional<qint64> NotificationPollerTest::stored(const QString &account) const
{
    return m_env->preferences()->getInt(PreferenceKeys::lastSeenNotificationIdForAccount(account));
}

// The revision column is the number of bumps after one poll, and pageFetches tells whether the
// list itself was requested besides the count.
void NotificationPollerTest::onePoll_data()
{
    QTest::addColumn<std::optional<qint64>>("lastSeen");
    QTest::addColumn<bool>("systemEnabled");
    QTest::addColumn<int>("unreadStatus");
    QTest::addColumn<Json>("unreadBody");
    QTest::addColumn<Json>("items");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("revision");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<std::optional<qint64>>("storedAfter");
    QTest::addColumn<int>("pageFetches");

    // The ids 11 to 17 are shuffled, so showing them in the order received would not pass.
    const Json seven = Json::array({item(17), item(12), item(15), item(11), item(16), item(13), item(14)});
    // Without a stored id there is nothing to compare with: 50 becomes the marker, and the 3
    // unread ones raise neither a notification nor a bump.
    QTest::newRow("first poll only stores the id")
        << std::optional<qint64>() << true << 200 << unread(3, 50) << seven << 3 << 0 << QList<int>{}
        << std::optional<qint64>(50) << 0;
    // Seven ids lie above 10, but one poll shows at most five, 11 to 15. The marker still moves to
    // the latest id, so 16 and 17 count as seen without having been shown.
    QTest::newRow("seven new: the five lowest, in order")
        << std::optional<qint64>(10) << true << 200 << unread(7, 17) << seven << 7 << 1
        << QList<int>{11, 12, 13, 14, 15} << std::optional<qint64>(17) << 1;
    // 13 is above 10, so the page is fetched and the revision goes up. Then 11 drops out as read,
    // 12 because push is false, and 9 and 10 because they are not above the marker.
    QTest::newRow("read, not push or already seen: only the bump")
        << std::optional<qint64>(10) << true << 200 << unread(1, 13)
        << Json::array({item(11, true), item(12, false, false), item(9), item(10)}) << 1 << 1 << QList<int>{}
        << std::optional<qint64>(13) << 1;
    // Lists inside the app still need the news, so the bump and the marker move even when no page
    // is fetched for the system.
    QTest::newRow("system notifications off: no page")
        << std::optional<qint64>(10) << false << 200 << unread(2, 12) << seven << 2 << 1 << QList<int>{}
        << std::optional<qint64>(12) << 0;
    // The badge follows the count, but without a latest id the marker has nothing to move to and
    // stays at 10.
    QTest::newRow("no latest id: only the count")
        << std::optional<qint64>(10) << true << 200 << unread(4, std::nullopt) << seven << 4 << 0 << QList<int>{}
        << std::optional<qint64>(10) << 0;
    // An equal id is not new; only one above the marker counts.
    QTest::newRow("nothing newer")
        << std::optional<qint64>(17) << true << 200 << unread(2, 17) << seven << 2 << 0 << QList<int>{}
        << std::optional<qint64>(17) << 0;
    QTest::newRow("count below 0 is 0")
        << std::optional<qint64>(10) << true << 200 << unread(-3, 10) << seven << 0 << 0 << QList<int>{}
        << std::optional<qint64>(10) << 0;
    // The count stays at the test's 6; nothing else moves.
    QTest::newRow("failing poll")
        << std::optional<qint64>(10) << true << 500 << Json{{"code", "INTERNAL"}} << seven << 6 << 0 << QList<int>{}
        << std::optional<qint64>(10) << 0;
    // The reply arrives with status 200 but its count is a text. It must act like a failed request
    // and leave the badge at 6.
    QTest::newRow("unreadable reply")
        << std::optional<qint64>(10) << true << 200 << Json{{"unreadCount", "viele"}} << seven << 6 << 0
        << QList<int>{} << std::optional<qint64>(10) << 0;
}

void NotificationPollerTest::onePoll()
{
    QFETCH(std::optional<qint64>, lastSeen);
    QFETCH(bool, systemEnabled);
    QFETCH(int, unreadStatus);
    QFETCH(Json, unreadBody);
    QFETCH(Json, items);
    QFETCH(int, count);
    QFETCH(int, revision);
    QFETCH(QList<int>, shown);
    QFETCH(std::optional<qint64>, storedAfter);
    QFETCH(int, pageFetches);

    // Must happen before the start, because the poller reads its marker when it is built. An unset
    // value leaves the key out for the first-poll case.
    if (lastSeen)
        m_env->preferences()->setInt(PreferenceKeys::lastSeenNotificationIdForAccount(QStringLiteral("acc-a")), *lastSeen);
    m_env->preferences()->setBool(PreferenceKeys::notificationsSystemEnabled(), systemEnabled);
    m_fixture->server().on("GET", kUnread, Reply::json(unreadStatus, unreadBody));
    m_fixture->server().on("GET", kPage, Reply::json(page(items)));
    (void)m_env->scope().controller(unreadNotificationsProvider).set(6);

    const auto poller = startPoller();
    QVERIFY(poller);
    // The interval is an hour, so this request can only come from the start itself.
    QVERIFY(waitUntil([&] { return m_fixture->server().count("GET", kUnread) == 1; }));
    // The poll has ended once a tick may poll again.
    QVERIFY(waitUntil([&] {
        (void)poller->refresh();
        // refresh is called on every round of the wait and does nothing while the first poll runs.
        // A second request therefore proves that the first poll is through with all its writes.
        return m_fixture->server().count("GET", kUnread) == 2;
    }));
    QCOMPARE(m_env->scope().read(unreadNotificationsProvider), count);
    QCOMPARE(m_env->scope().read(notificationsRevisionProvider), revision);
    QCOMPARE(shownIds(), shown);
    QCOMPARE(stored(QStringLiteral("acc-a")), storedAfter);
    QCOMPARE(m_fixture->server().count("GET", kPage), pageFetches);
    if (pageFetches > 0) {
        const auto request = m_fixture->server().last("GET", kPage);
        // The item count of the request matters with the five-item limit: up to 20 unread entries
        // are fetched and then filtered and cut.
        QCOMPARE(request->query.queryItemValue(QStringLiteral("unreadOnly")), QStringLiteral("true"));
        QCOMPARE(request->query.queryItemValue(QStringLiteral("size")), QStringLiteral("20"));
    }
    if (!shown.isEmpty()) {
        // The account travels in the payload, so that a later click can be matched to the account
        // it came from.
        const auto tap = SystemNotificationTap::fromPayload(m_service->shown.first().payload);
        QCOMPARE(tap.accountId, QStringLiteral("acc-a"));
    }
}

void NotificationPollerTest::tickDuringPollDoesNothing()
{
    m_env->preferences()->setInt(PreferenceKeys::lastSeenNotificationIdForAccount(QStringLiteral("acc-a")), 1);
    // The delay of 200 ms holds the first poll open while the two calls to refresh below are made.
    // The latest id equals the stored 1, so no page request mixes in.
    m_fixture->server().on("GET", kUnread, Reply::json(unread(1, 1)).delayed(200));
    const auto poller = startPoller();
    (void)poller->refresh();
    (void)poller->refresh();
    QVERIFY(waitUntil([&] { return m_env->scope().read(unreadNotificationsProvider) == 1; }));
    // Lets outstanding work finish first; a tick that had merely been queued would otherwise send
    // its request after the count was taken.
    QVERIFY(testing_support::settle(m_env->scope()));
    QCOMPARE(m_fixture->server().count("GET", kUnread), 1);
}

// Opening the list zeroes the badge while a poll is on its way; its older count must not bring it back.
void NotificationPollerTest::localChangeOutlivesPollUnderWay()
{
    // Marker and latest id are both 9, so the poll has nothing to do but write the count.
    m_env->preferences()->setInt(PreferenceKeys::lastSeenNotificationIdForAccount(QStringLiteral("acc-a")), 9);
    m_fixture->server().on("GET", kUnread, Reply::json(unread(3, 9)).delayed(150));
    const auto poller = startPoller();
    // The local change has to fall between request and answer. Waiting for the request to reach
    // the server, with its answer held back by 150 ms, gives that order.
    QVERIFY(waitUntil([&] { return m_fixture->server().count("GET", kUnread) == 1; }));
    (void)m_env->scope().controller(unreadNotificationsProvider).set(0);
    // The poll has ended once a tick may poll again.
    QVERIFY(waitUntil([&] {
        (void)poller->refresh();
        return m_fixture->server().count("GET", kUnread) == 2;
    }));
    // The first answer said 3, so a 0 here means it was dropped because the badge had changed
    // after the request went out.
    QCOMPARE(m_env->scope().read(unreadNotificationsProvider), 0);
    // The next poll, asked after the change, counts again.
    QVERIFY(waitUntil([&] { return m_env->scope().read(unreadNotificationsProvider) == 3; }));
}

void NotificationPollerTest::pausesWhileHidden()
{
    // Has to come before startPoller, so that the poller is built with the short interval.
    m_env->scope().overrideWithValue(notificationTimingsProvider,
                                     NotificationTimings{.pollInterval = 30ms, .serviceStartLimit = 1s});
    m_fixture->server().on("GET", kUnread, Reply::json(unread(0, std::nullopt)));
    const auto poller = startPoller();
    // Three requests show that the timer repeats; a first poll alone would give one.
    QVERIFY(waitUntil([&] { return m_fixture->server().count("GET", kUnread) >= 3; }));
    m_lifecycle->setShown(false);
    QVERIFY(!poller->isTicking());
    QVERIFY(testing_support::settle(m_env->scope()));
    // Taken after settling, so that a request already on its way when the window was hidden does
    // not count as a poll made while hidden.
    const int whileHidden = m_fixture->server().count("GET", kUnread);
    // The wait covers about five intervals of 30 ms, enough for a timer still running to give
    // itself away.
    QVERIFY(!waitUntil([&] { return m_fixture->server().count("GET", kUnread) > whileHidden; }, 150));
    QCOMPARE(m_fixture->server().count("GET", kUnread), whileHidden);
    m_lifecycle->setShown(true);
    // At once, not only after the next interval.
    QVERIFY(poller->isTicking());
    // The limit of 20 is below the 30 ms interval, so the timer alone could not meet it.
    QVERIFY(waitUntil([&] { return m_fixture->server().count("GET", kUnread) > whileHidden; }, 20));
}

void NotificationPollerTest::legacyKey_data()
{
    QTest::addColumn<std::optional<qint64>>("accountValue");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("account key empty: taken over") << std::optional<qint64>() << qint64(30);
    QTest::newRow("account key filled: kept") << std::optional<qint64>(44) << qint64(44);
}

// An older marker kept per user moves to the key of the account. It fills only an empty account
// key, so 30 is taken over when nothing is there and 44 stays when it is; the old key is removed
// in both cases.
void NotificationPollerTest::legacyKey()
{
    QFETCH(std::optional<qint64>, accountValue);
    QFETCH(qint64, expected);
    const auto &prefs = m_env->preferences();
    prefs->setInt(PreferenceKeys::lastSeenNotificationIdForUser(kUser), 30);
    if (accountValue)
        prefs->setInt(PreferenceKeys::lastSeenNotificationIdForAccount(QStringLiteral("acc-a")), *accountValue);
    // The answer is held back for longer than the test runs, so the marker seen below comes from
    // the start and not from a poll.
    m_fixture->server().on("GET", kUnread, Reply::json(unread(0, std::nullopt)).delayed(10000));
    const auto poller = startPoller();
    // No event loop turn lies between the start and this check, so the takeover must be done by
    // the time the poller is handed out.
    QCOMPARE(poller->lastSeenId(), expected);
    QCOMPARE(stored(QStringLiteral("acc-a")), expected);
    QVERIFY(!prefs->containsKey(PreferenceKeys::lastSeenNotificationIdForUser(kUser)));
}

// A new account disposes the old poller, whose late answer writes nothing; the new one polls at once.
void NotificationPollerTest::accountSwitchRebuilds()
{
    // The old answer carries id 20, above this 5. If it were processed it would move the marker,
    // bump the revision and fetch the page, and the checks at the end look at each of these.
    m_env->preferences()->setInt(PreferenceKeys::lastSeenNotificationIdForAccount(QStringLiteral("acc-a")), 5);
    m_fixture->server().on("GET", kUnread, Reply::json(unread(9, 20)).delayed(300));
    m_fixture->server().on("GET", kPage, Reply::json(page(Json::array({item(20)}))));
    const auto first = startPoller();
    QVERIFY(waitUntil([&] { return m_fixture->server().count("GET", kUnread) == 1; }));
    (void)m_env->scope().controller(unreadNotificationsProvider).set(3);

    // Set only after the first request has arrived, so that the old poller keeps its slow answer
    // and the new one gets this quick one.
    m_fixture->server().on("GET", kUnread, Reply::json(unread(2, 8)));
    m_env->scope().controller(testAccountProvider).set(QStringLiteral("acc-b"));
    const auto second = m_env->scope().read(notificationPollerProvider);
    QVERIFY(first->isDisposed());
    QVERIFY(second != first);
    QCOMPARE(second->accountId(), QStringLiteral("acc-b"));
    // One listener left means that the old poller has taken itself off the lifecycle.
    QCOMPARE(m_lifecycle->liveListeners(), 1);
    // acc-b has no marker yet, so its first poll just stores 8, without a bump or a notification.
    QVERIFY(waitUntil([&] { return stored(QStringLiteral("acc-b")) == 8; }));
    QCOMPARE(m_env->scope().read(unreadNotificationsProvider), 2);
    QVERIFY(testing_support::settle(m_env->scope()));
    // The old answer came (9 unread, id 20) and was dropped.
    QCOMPARE(stored(QStringLiteral("acc-a")), 5);
    QCOMPARE(m_env->scope().read(unreadNotificationsProvider), 2);
    QCOMPARE(m_env->scope().read(notificationsRevisionProvider), 0);
    QVERIFY(m_service->shown.isEmpty());
    QCOMPARE(m_fixture->server().count("GET", kPage), 0);
}

void NotificationPollerTest::noUserNoPoller()
{
    // Cleared before the start, as the override reads the user when the poller's provider asks for
    // it.
    m_userId.reset();
    m_fixture->server().on("GET", kUnread, Reply::json(unread(1, 1)));
    // The provider exists without a user but yields null, so callers have to check for it.
    QVERIFY(!startPoller());
    QVERIFY(testing_support::settle(m_env->scope()));
    QCOMPARE(m_fixture->server().count("GET", kUnread), 0);
}

// Marking an older id as seen must not lower the marker, or notifications already seen would count
// as new: 12 followed by 7 stays 12.
void NotificationPollerTest::markSeenOnlyMovesForward()
{
    PreferencesStore &prefs = *m_env->preferences();
    const std::optional<QString> account = QStringLiteral("acc-a");
    markNotificationsSeen(prefs, kUser, 12, account);
    markNotificationsSeen(prefs, kUser, 7, account);
    QCOMPARE(stored(QStringLiteral("acc-a")), 12);
    // Without an account the key of the user is used instead.
    markNotificationsSeen(prefs, kUser, 15, std::nullopt);
    // The keys are spelled out here on purpose of pinning them: stored markers would no longer be
    // found if the format changed.
    QCOMPARE(prefs.getInt(QStringLiteral("notifications.lastSeenId.4")), 15);
    QCOMPARE(lastSeenNotificationKey(kUser, account), QStringLiteral("notifications.lastSeenId.account.acc-a"));
}

// The start asks once per installation; the notifier starts once per run.
void NotificationPollerTest::permissionIsAskedOnce()
{
    const auto &prefs = m_env->preferences();
    m_fixture->server().on("GET", kUnread, Reply::json(unread(0, std::nullopt)));
    const auto poller = startPoller();
    // The flag is written after the start has gone through the service, so it needs waiting for.
    QVERIFY(waitUntil([&] { return prefs->getBool(PreferenceKeys::notificationsPermissionRequested()) == true; }));
    QCOMPARE(m_service->initializeCalls, 1);
    m_env->scope().controller(testAccountProvider).set(QStringLiteral("acc-b"));
    (void)m_env->scope().read(notificationPollerProvider);
    QVERIFY(testing_support::settle(m_env->scope()));
    // The switch built a second poller, but the flag was set and the notifier already started, so
    // nothing is asked again.
    QCOMPARE(m_service->initializeCalls, 1);

    // Switched off: no request at the start (a fresh installation).
    cleanup();
    // Gives a new scope and a new service whose calls count from 0. The prefs above belong to the
    // old scope, so from here on they are fetched through m_env again.
    init();
    m_env->preferences()->setBool(PreferenceKeys::notificationsSystemEnabled(), false);
    m_fixture->server().on("GET", kUnread, Reply::json(unread(0, std::nullopt)));
    (void)startPoller();
    // Polling goes on with system notifications off; it is the permission request that is skipped.
    QVERIFY(waitUntil([&] { return m_fixture->server().count("GET", kUnread) == 1; }));
    QVERIFY(testing_support::settle(m_env->scope()));
    QCOMPARE(m_service->initializeCalls, 0);
    // The flag stays unset, since nobody was asked.
    QVERIFY(!m_env->preferences()->containsKey(PreferenceKeys::notificationsPermissionRequested()));
}

VELMORANTHIX_TEST_GUILESS_MAIN(NotificationPollerTest)

} // namespace notification_poller_test
#include "notification_poller_test.moc"
