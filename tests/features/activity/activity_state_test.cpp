// The activity state against the loopback server: the dot on "Log", the seen
// time that only moves forward, and the newest change by someone else.

#include "features/activity/activity_providers.h"

#include "core/api/api_client.h"
#include "core/auth/accounts_controller.h"
#include "core/auth/auth_controller.h"
#include "core/auth/session_providers.h"
#include "core/notifications/notifications_revision.h"
#include "core/settings/preference_keys.h"

#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/wait.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>

#include <nlohmann/json.hpp>

namespace activity_state_test {

using testing_support::TestScope;
using testing_support::waitUntil;
using Reply = HttpTestServer::Reply;
using namespace Qt::StringLiterals;

namespace {

// Stands in for the signed-in account, starting as "account-a". set() goes through setState, so
// providers that watch it are rebuilt; std::nullopt means no account.
class TestAccount final : public Controller<std::optional<QString>> {
public:
    std::optional<QString> build(Ref &) override { return u"account-a"_s; }
    void set(std::optional<QString> id) { setState(std::move(id)); }
};
const ControllerProvider<TestAccount> testAccountProvider("activityTestAccount");

class TestUser final : public Controller<std::optional<UserDto>> {
public:
    std::optional<UserDto> build(Ref &) override
    {
        UserDto user;
        // The id shows up in the fallback key "activity.user.4.lastSeenAt" that seenKey_data
        // expects.
        user.id = 4;
        user.firstName = u"Anna"_s;
        user.lastName = u"Huber"_s;
        return user;
    }
    void set(std::optional<UserDto> user) { setState(std::move(user)); }
};
const ControllerProvider<TestUser> testUserProvider("activityTestUser");

// Both times are in UTC, so their milliseconds are the same on every machine. In the feeds kNewest
// comes before kOlder, newest first.
const QDateTime kNewest(QDate(2025, 3, 5), QTime(10, 0), Qt::UTC);
const QDateTime kOlder(QDate(2025, 3, 4), QTime(8, 0), Qt::UTC);

// Category and actor are left out of the object when not given, not written as null. The rows
// without a category thus test what the type alone leads to.
Json item(const char *id, const char *type, const QDateTime &at, bool actor, const char *category = nullptr)
{
    // kNewest becomes "2025-03-05T10:00:00.000Z".
    Json json{{"id", id}, {"at", at.toString(Qt::ISODateWithMs).toStdString()}, {"type", type}, {"title", "Dienst"}};
    if (category)
        json["category"] = category;
    if (actor)
        json["actor"] = Json{{"id", 9}, {"displayName", "Maria Lead"}, {"role", "STATION_ADMIN"}};
    return json;
}

Json page(Json items)
{
    // The outer braces make an object: nlohmann reads an inner list of two values that begins with
    // a string as a key and its value.
    return Json{{"items", std::move(items)}};
}

} // namespace

// init() and cleanup() run around each test and each data row, so server, scope and preferences
// start fresh and no seen time carries over.
class ActivityStateTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void dot_data();
    void dot();
    void seenTimeOnlyMovesForward();
    void seenTimeIsStoredPerAccount();
    void seenKey_data();
    void seenKey();
    void failedRequestGivesNoDot();
    void newestByOthersIsTheFirstWithActor();
    void noUserFetchesNothing();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    // Keeps the dot watched as the shell does and waits for the feed.
    bool watchDot();

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    ProviderSubscription m_dot;
};

// The overrides are set before anything is read from the scope. The real activity providers then
// run against the loopback server, with account and user under the test's control.
void ActivityStateTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // Uses watch and not a single read, so a later set() on the test controller reaches whatever
    // depends on the account.
    scope().overrideWith(activeAccountIdProvider, [](Ref &ref) { return ref.watch(testAccountProvider); });
    scope().overrideWith(currentUserProvider, [](Ref &ref) { return ref.watch(testUserProvider); });
}

// Runs from the dependent to the base: the subscription belongs to the scope, and the scope's
// client talks to the server.
void ActivityStateTest::cleanup()
{
    m_dot.reset();
    m_env.reset();
    m_server.reset();
}

// The empty callback is enough, as the subscription only has to keep the provider in use. A failed
// load also ends the wait, since it checks for "not loading" and not for a value;
// failedRequestGivesNoDot relies on a result either way.
bool ActivityStateTest::watchDot()
{
    m_dot = scope().listen(activityUnseenProvider, [](bool) {});
    return waitUntil([&] {
        const auto latest = scope().read(activityLatestProvider);
        return !latest.isLoading();
    });
}

// The rows vary type, category and actor. No seen time is stored here, so a lit dot depends on the
// entries alone.
void ActivityStateTest::dot_data()
{
    QTest::addColumn<Json>("items");
    QTest::addColumn<bool>("lit");
    QTest::newRow("plan entry with actor") << Json::array({item("1", "SHIFT_CHANGED", kNewest, true)}) << true;
    QTest::newRow("swap, time off and sick light it too")
        << Json::array({item("1", "SWAP_RECEIVED", kNewest, true), item("2", "SICK_REPORTED", kOlder, true)}) << true;
    QTest::newRow("late entry never") << Json::array({item("1", "LATE_ENTERED", kNewest, true)}) << false;
    QTest::newRow("cover request never") << Json::array({item("1", "COVER_REQUESTED", kNewest, true)}) << false;
    QTest::newRow("without actor never") << Json::array({item("1", "SHIFT_CHANGED", kNewest, false)}) << false;
    QTest::newRow("account category never")
        << Json::array({item("1", "ACCOUNT_BOOKED", kNewest, true)}) << false;
    // SHIFT_CHANGED lights the dot in the first row; with MEMBERSHIP as its listed category the
    // same entry does not.
    QTest::newRow("listed category wins over the type's")
        << Json::array({item("1", "SHIFT_CHANGED", kNewest, true, "MEMBERSHIP")}) << false;
    // An entry that does not count is skipped and does not end the search, so the older one below
    // still lights the dot.
    QTest::newRow("a late entry first, a lit one below")
        << Json::array({item("1", "LATE_ENTERED", kNewest, true), item("2", "SHIFT_ASSIGNED", kOlder, true)}) << true;
    QTest::newRow("empty feed") << Json::array() << false;
}

void ActivityStateTest::dot()
{
    QFETCH(Json, items);
    QFETCH(bool, lit);
    m_server->on("GET", u"/api/me/activity"_s, Reply::json(page(items)));
    QVERIFY(watchDot());
    QCOMPARE(scope().read(activityUnseenProvider), lit);
    // The request asks for the 20 newest, nothing else.
    const HttpTestServer::Request request = m_server->requests().constLast();
    // Checking the number of query items as well makes an added parameter fail the test, not just
    // a changed limit.
    QCOMPARE(request.query.queryItemValue(u"limit"_s), u"20"_s);
    QCOMPARE(request.query.queryItems().size(), 1);
}

void ActivityStateTest::seenTimeOnlyMovesForward()
{
    const QDateTime stored = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    // Stored before the controller is first asked for, so that its first state comes from the
    // preference.
    m_env->preferences()->setInt(PreferenceKeys::activityLastSeenAtFor(u"account-a"_s), 1'700'000'000'000);
    auto &seen = scope().controller(activitySeenProvider);
    QCOMPARE(scope().read(activitySeenProvider), std::optional<QDateTime>(stored));

    // An hour earlier than the stored time: both the state and the preference have to keep the old
    // value.
    seen.markSeen(stored.addSecs(-3600));
    QCOMPARE(scope().read(activitySeenProvider), std::optional<QDateTime>(stored));
    QCOMPARE(m_env->preferences()->getInt(PreferenceKeys::activityLastSeenAtFor(u"account-a"_s)),
             std::optional<qint64>(1'700'000'000'000));

    // A later time is written in whole milliseconds.
    const QDateTime later = QDateTime::fromMSecsSinceEpoch(1'700'000'123'456, Qt::UTC);
    seen.markSeen(later);
    QCOMPARE(scope().read(activitySeenProvider), std::optional<QDateTime>(later));
    QCOMPARE(m_env->preferences()->getInt(PreferenceKeys::activityLastSeenAtFor(u"account-a"_s)),
             std::optional<qint64>(1'700'000'123'456));
}

// The feed stays the same throughout; only the account and its seen time change.
void ActivityStateTest::seenTimeIsStoredPerAccount()
{
    m_server->on("GET", u"/api/me/activity"_s, Reply::json(page(Json::array({item("1", "SHIFT_CHANGED", kNewest, true)}))));
    QVERIFY(watchDot());
    QVERIFY(scope().read(activityUnseenProvider));
    // Marks exactly the entry's own time. The dot goes out, so an entry counts as unseen only when
    // it is later than the seen time, not equal to it.
    scope().controller(activitySeenProvider).markSeen(kNewest);
    QVERIFY(!scope().read(activityUnseenProvider));

    // Another account has seen nothing yet: the same feed lights its dot.
    scope().controller(testAccountProvider).set(u"account-b"_s);
    QVERIFY(waitUntil([&] { return scope().read(activityUnseenProvider); }));
    QCOMPARE(scope().read(activitySeenProvider), std::optional<QDateTime>());
    // Going back finds the time stored for "account-a" again, so the dot goes out without another
    // markSeen.
    scope().controller(testAccountProvider).set(u"account-a"_s);
    QVERIFY(waitUntil([&] { return !scope().read(activityUnseenProvider); }));
}

// A missing and an empty account id are treated alike: both fall back to the user's id.
void ActivityStateTest::seenKey_data()
{
    QTest::addColumn<std::optional<QString>>("account");
    QTest::addColumn<QString>("key");
    QTest::newRow("account") << std::optional<QString>(u"acc-1"_s) << u"activity.acc-1.lastSeenAt"_s;
    QTest::newRow("no account") << std::optional<QString>() << u"activity.user.4.lastSeenAt"_s;
    QTest::newRow("empty account") << std::optional<QString>(QString()) << u"activity.user.4.lastSeenAt"_s;
}

// Checks the key function on its own first and then that the controller uses it. Reading the
// preference under the literal key shows that both agree.
void ActivityStateTest::seenKey()
{
    QFETCH(std::optional<QString>, account);
    QFETCH(QString, key);
    QCOMPARE(activitySeenKey(account, 4), key);
    // The controller writes under that key.
    scope().controller(testAccountProvider).set(account);
    scope().controller(activitySeenProvider).markSeen(kNewest);
    QCOMPARE(m_env->preferences()->getInt(key), std::optional<qint64>(kNewest.toMSecsSinceEpoch()));
}

void ActivityStateTest::failedRequestGivesNoDot()
{
    m_server->on("GET", u"/api/me/activity"_s, Reply::json(500, Json{{"message", "kaputt"}}));
    // The test run switches debug output off; the failure's line is checked here.
    static QLoggingCategory::CategoryFilter previous = nullptr;
    previous = QLoggingCategory::installFilter([](QLoggingCategory *category) {
        // The earlier filter goes first, because it could otherwise switch this category off again
        // after it was enabled.
        if (previous)
            previous(category);
        if (qstrcmp(category->categoryName(), "velmoranthix.activity") == 0)
            category->setEnabled(QtDebugMsg, true);
    });
    // Has to be registered before the request runs. It also fails the test when no such line
    // appears, and the pattern asks for the server's own "kaputt" in it.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Log konnte nicht abgefragt werden: .*kaputt"_s));
    QVERIFY(watchDot());
    // The filter applies to the whole process, so the earlier one is put back for the tests that
    // follow.
    QLoggingCategory::installFilter(previous);
    // The failure arrives as an empty list and not as an error, so the providers built on it end
    // up with "no dot" and "no time".
    QVERIFY(scope().read(activityRecentProvider).value().isEmpty());
    QVERIFY(!scope().read(activityUnseenProvider));
    auto newest = scope().listen(activityNewestByOthersProvider, [](const auto &) {});
    QVERIFY(waitUntil([&] { return scope().read(activityNewestByOthersProvider).hasValue(); }));
    QCOMPARE(scope().read(activityNewestByOthersProvider).value(), std::optional<QDateTime>());
}

// The entry of 6 March has no actor and is passed over, although it is the newest. The late entry
// of 5 March has one and counts here, whatever its type.
void ActivityStateTest::newestByOthersIsTheFirstWithActor()
{
    const QDateTime own(QDate(2025, 3, 6), QTime(7, 0), Qt::UTC);
    m_server->on("GET", u"/api/me/activity"_s,
                 Reply::json(page(Json::array({item("0", "SHIFT_CHANGED", own, false),
                                               item("1", "LATE_ENTERED", kNewest, true),
                                               item("2", "SHIFT_CHANGED", kOlder, true)}))));
    auto newest = scope().listen(activityNewestByOthersProvider, [](const auto &) {});
    QVERIFY(waitUntil([&] { return scope().read(activityNewestByOthersProvider).hasValue(); }));
    QCOMPARE(scope().read(activityNewestByOthersProvider).value(), std::optional<QDateTime>(kNewest));
    // The dot skips the late entry.
    QVERIFY(watchDot());
    // From the same feed this provider gives 4 March, as it leaves out the late entry as well as
    // the one without an actor.
    QCOMPARE(scope().read(activityLatestProvider).value(), std::optional<QDateTime>(kOlder));

    // News fetch the feed again.
    const qsizetype before = m_server->requests().size();
    (void)scope().controller(notificationsRevisionProvider).bump();
    // Exactly one more request is expected, although both the newest time and the dot are being
    // watched: they share one load of the feed.
    QVERIFY(waitUntil([&] { return m_server->requests().size() == before + 1; }));
}

// The server holds an entry that would light the dot, so a request sent without a user would show
// up in both checks.
void ActivityStateTest::noUserFetchesNothing()
{
    scope().controller(testUserProvider).set(std::nullopt);
    m_server->on("GET", u"/api/me/activity"_s, Reply::json(page(Json::array({item("1", "SHIFT_CHANGED", kNewest, true)}))));
    QVERIFY(watchDot());
    QVERIFY(!scope().read(activityUnseenProvider));
    QVERIFY(m_server->requests().isEmpty());
}

// No widgets are used here, so the variant without a GUI is enough.
VELMORANTHIX_TEST_GUILESS_MAIN(ActivityStateTest)

} // namespace activity_state_test
#include "activity_state_test.moc"
