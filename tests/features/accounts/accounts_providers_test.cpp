// The account providers against the loopback server: the balances' order
// (character codes, not the administration's case-blind order), bookings in
// the server's order, the own account key, and the daily target from the
// station's member list, which gives none on every failure.

#include "features/accounts/accounts_providers.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/me_models.h"
#include "core/notifications/notifications_revision.h"
#include "core/session/session_controller.h"

#include "account_samples.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/test_session.h"
#include "support/wait.h"

#include <QFloat16>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace accounts_providers_test {

using namespace Qt::StringLiterals;
using namespace account_samples;
using testing_support::testSessionProvider;
using Reply = HttpTestServer::Reply;

namespace {

// Path of the member list for the station that signedIn() picks. The stub and the request count
// both use it, so it has to match kStation.
const QString kMembers = u"/api/stations/7/members"_s;

// Builds the session the tests start from. By default the user has an organisation and a station;
// each can be left out to reach the cases where a provider has nothing to work with. An empty
// optional in its place means signed out.
std::optional<Session> signedIn(bool withOrganization = true, bool withStation = true)
{
    Session s;
    s.user.id = kMe;
    s.user.displayName = u"Anna Huber"_s;
    if (withOrganization) {
        MeOrganization organization;
        organization.organizationId = kOrganization;
        organization.status = MembershipStatus::Active;
        s.organization = organization;
    }
    if (withStation)
        s.station = StationChoice{kStation, u"Chirurgie 2"_s, StationRole::Employee};
    return s;
}

// Goes through the model's own toJson(), so the reply has the fields the client reads. The balance
// is always 60 because only order and name matter here.
Json accountJson(const QString &code, qint64 sortOrder, const QString &name)
{
    AccountTypeDto type = accountType(code, name);
    type.sortOrder = sortOrder;
    return balanceOf(type, 60).toJson();
}

// Without weekly minutes the key is left out entirely, which is a different case from a week of 0;
// the daily target test covers both.
Json memberJson(qint64 userId, std::optional<qint64> weeklyMinutes)
{
    Json member{{"userId", userId}, {"displayName", "Person"}, {"role", "EMPLOYEE"}};
    if (weeklyMinutes)
        member["weeklyMinutes"] = *weeklyMinutes;
    return member;
}

} // namespace

// Qt Test calls init() before and cleanup() after each test function, and for each data row. So
// every run has its own server, scope and subscriptions, and neither loaded values nor request
// counts carry over.
class AccountsProvidersTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void balancesByOrderThenCharacterCodes();
    void entriesInTheServersOrder();
    void ownerOfTheSignedInUser();
    void dailyTarget_data();
    void dailyTarget();
    void dailyTargetIgnoresNews();

private:
    [[nodiscard]] ProviderScope &scope() { return m_env->scope(); }
    // Listens with an empty callback and stores the subscription, so the provider has a listener
    // for as long as the test waits on it.
    template<typename P>
    void keep(const P &provider)
    {
        m_held.push_back(scope().listen(provider, [](const auto &) {}));
    }
    // Counts the requests to one exact path, which tells a value that was loaded again from one
    // that was kept.
    [[nodiscard]] int count(const QString &path) const
    {
        int n = 0;
        for (const auto &request : m_server->requests())
            n += request.path == path;
        return n;
    }

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<testing_support::TestScope> m_env;
    // Belongs to the scope in m_env, so it has to be emptied before that scope goes.
    std::vector<ProviderSubscription> m_held;
};

// The overrides are in place before the first provider is read. The API client points at the
// loopback server under /api.
void AccountsProvidersTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<testing_support::TestScope>();
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    // Forwards to a provider the tests can set. Because it is watched, a new session also reaches
    // the providers that depend on the session, which the tests use to sign out or change station.
    scope().overrideWith(sessionProvider, [](Ref &ref) { return ref.watch(testSessionProvider); });
    scope().controller(testSessionProvider).set(signedIn());
}

// Takes things down in reverse order: subscriptions, then the scope they listen in, then the
// server its client talks to.
void AccountsProvidersTest::cleanup()
{
    m_held.clear();
    m_env.reset();
    m_server.reset();
}

// The reply is in neither the expected order nor its reverse. Sort order goes first, so "null"
// with 0 leads the three accounts with 1; among those the character codes decide, Z (90) before a
// (97) before Ä (196).
void AccountsProvidersTest::balancesByOrderThenCharacterCodes()
{
    m_server->on("GET", u"/api/organizations/3/users/100/accounts"_s,
                 Reply::json(Json::array({accountJson(u"A"_s, 1, u"abc"_s), accountJson(u"U"_s, 1, u"Ärger"_s),
                                          accountJson(u"Z"_s, 1, u"Zeit"_s), accountJson(u"N"_s, 0, u"null"_s)})));
    const auto &balances = userAccountsProvider(AccountOwner{kOrganization, kMe});
    keep(balances);
    // The request runs asynchronously, so the test waits for data before it reads the value.
    QVERIFY(testing_support::waitUntil([&] { return scope().read(balances).hasData(); }));
    QStringList names;
    // Named first: a range-for over value() of the temporary would read a destroyed list.
    const auto read = scope().read(balances);
    for (const AccountBalanceDto &b : read.value())
        names.append(b.accountType.name);
    // A capital before a lower-case initial, both before a letter beyond ASCII.
    QCOMPARE(names, (QStringList{u"null"_s, u"Zeit"_s, u"abc"_s, u"Ärger"_s}));
}

// The ids 2, 9, 4 fit no sorting: by id or date it would be 2, 4, 9, and newest first 9, 4, 2. Any
// sorting by these on the client would therefore fail here.
void AccountsProvidersTest::entriesInTheServersOrder()
{
    m_server->on("GET", u"/api/organizations/3/users/100/accounts/5/entries"_s,
                 Reply::json(Json::array({entry({.id = 2, .date = QDate(2025, 1, 1), .minutes = 60}).toJson(),
                                          entry({.id = 9, .date = QDate(2025, 3, 1), .minutes = -30}).toJson(),
                                          entry({.id = 4, .date = QDate(2025, 2, 1), .minutes = 10}).toJson()})));
    const auto &entries = accountEntriesProvider(AccountRef{{kOrganization, kMe}, 5});
    keep(entries);
    QVERIFY(testing_support::waitUntil([&] { return scope().read(entries).hasData(); }));
    QList<qint64> ids;
    // Kept in a named variable for the same reason as in the balances test: the loop needs a list
    // that outlives its first line.
    const auto read = scope().read(entries);
    for (const AccountEntryDto &e : read.value())
        ids.append(e.id);
    QCOMPARE(ids, (QList<qint64>{2, 9, 4}));
}

// Moves one scope through three sessions: signed out, signed in without an organisation, and
// complete. The key needs both user and organisation, and it must follow the session without a new
// scope.
void AccountsProvidersTest::ownerOfTheSignedInUser()
{
    scope().controller(testSessionProvider).set(std::nullopt);
    QVERIFY(!scope().read(myAccountOwnerProvider));
    scope().controller(testSessionProvider).set(signedIn(false));
    QVERIFY(!scope().read(myAccountOwnerProvider));
    scope().controller(testSessionProvider).set(signedIn());
    const std::optional<AccountOwner> owner = scope().read(myAccountOwnerProvider);
    QVERIFY(owner);
    QCOMPARE(*owner, (AccountOwner{kOrganization, kMe}));
}

// Expected is a fifth of the weekly minutes, or -1 where no target may come out; a plain 0 could
// not be told from a target of 0. The last column is the number of requests to the member list.
void AccountsProvidersTest::dailyTarget_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<Json>("members");
    QTest::addColumn<bool>("withStation");
    QTest::addColumn<qint64>("expected");  // below 0: none
    QTest::addColumn<int>("asked");

    // Has a contracted week of its own, so picking the wrong member would give 480 instead of 462
    // or none.
    const Json others = memberJson(12, 2400);
    // 2310 / 5 = 462, with the own entry in second place, so it has to be found by user id.
    QTest::newRow("a fifth of the week") << 200 << Json::array({others, memberJson(kMe, 2310)}) << true
                                         << qint64(462) << 1;
    // 2400 / 5 = 480 from the first entry; the second would give 240.
    QTest::newRow("the first matching member counts")
        << 200 << Json::array({memberJson(kMe, 2400), memberJson(kMe, 1200)}) << true << qint64(480) << 1;
    QTest::newRow("not a member") << 200 << Json::array({others}) << true << qint64(-1) << 1;
    QTest::newRow("no contracted week") << 200 << Json::array({memberJson(kMe, std::nullopt)}) << true << qint64(-1)
                                        << 1;
    QTest::newRow("a week of 0") << 200 << Json::array({memberJson(kMe, 0)}) << true << qint64(-1) << 1;
    QTest::newRow("the member list fails") << 500 << Json{{"code", "INTERNAL"}, {"message", "kaputt"}} << true
                                           << qint64(-1) << 1;
    // A successful status with an object where a list belongs, so it is the reading that fails and
    // not the request.
    QTest::newRow("an unreadable member list") << 200 << Json{{"members", 1}} << true << qint64(-1) << 1;
    QTest::newRow("no station: nothing asked") << 200 << Json::array({memberJson(kMe, 2310)}) << false << qint64(-1)
                                               << 0;
}

// The session and the stub are set before the provider gets its listener, because that starts the
// loading.
void AccountsProvidersTest::dailyTarget()
{
    QFETCH(int, status);
    QFETCH(Json, members);
    QFETCH(bool, withStation);
    QFETCH(qint64, expected);
    QFETCH(int, asked);
    scope().controller(testSessionProvider).set(signedIn(true, withStation));
    m_server->on("GET", kMembers, Reply::json(status, members));
    keep(myDailyTargetMinutesProvider);
    // Waits for data in the failing rows too: a failure has to end as a value without a target,
    // not as an error state.
    QVERIFY(testing_support::waitUntil([this] { return scope().read(myDailyTargetMinutesProvider).hasData(); }));
    const std::optional<qint64> target = scope().read(myDailyTargetMinutesProvider).value();
    QCOMPARE(target.has_value(), expected >= 0);
    if (target)
        QCOMPARE(*target, expected);
    QCOMPARE(count(kMembers), asked);
}

// Separates two triggers: news must leave the target alone, a change of station must load it anew.
void AccountsProvidersTest::dailyTargetIgnoresNews()
{
    m_server->on("GET", kMembers, Reply::json(Json::array({memberJson(kMe, 2400)})));
    keep(myDailyTargetMinutesProvider);
    QVERIFY(testing_support::waitUntil([this] { return scope().read(myDailyTargetMinutesProvider).hasData(); }));
    // News does not reload it (a reload would show loading at once); another station asks again.
    (void)scope().controller(notificationsRevisionProvider).bump();
    QVERIFY(!scope().read(myDailyTargetMinutesProvider).isLoading());
    Session other = *signedIn();
    other.station = StationChoice{8, u"Interne"_s, StationRole::Employee};
    // Registered before the session changes, since the change sets off the request to station 8.
    m_server->on("GET", u"/api/stations/8/members"_s, Reply::json(Json::array({memberJson(kMe, 1200)})));
    scope().controller(testSessionProvider).set(other);
    // Waits for the value and not just for data, as the 480 of the old station may still be
    // readable at first. 1200 / 5 = 240 can only come from the new one.
    QVERIFY(testing_support::waitUntil([this] {
        const auto target = scope().read(myDailyTargetMinutesProvider);
        return target.hasData() && target.value() == std::optional<qint64>(240);
    }));
    // Still the one request from the start: neither the news nor the change asked station 7 again.
    QCOMPARE(count(kMembers), 1);
}

VELMORANTHIX_TEST_MAIN(AccountsProvidersTest)

} // namespace accounts_providers_test
#include "accounts_providers_test.moc"
