// The administration's state against the loopback server: the orders and
// reloads of the providers, the write facade's requests and refreshes, and
// the leave guard's question.

#include "features/admin/admin_commands.h"
#include "features/admin/admin_leave_guard.h"
#include "features/admin/admin_providers.h"

#include "core/api/api_client.h"
#include "core/auth/auth_controller.h"
#include "core/auth/session_providers.h"
#include "core/notifications/notifications_revision.h"
#include "core/repositories/account_providers.h"
#include "core/repositories/highlight_repository.h"
#include "core/session/session_controller.h"
#include "core/settings/preference_keys.h"
#include "core/widgets/modal_overlay.h"

#include "../../core/api/task_runner.h"
#include "support/http_test_server.h"
#include "support/settle.h"
#include "support/test_main.h"
#include "support/test_scope.h"
#include "support/widget_helpers.h"

#include <QFloat16>
#include <QLoggingCategory>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace admin_state_test {

using Reply = HttpTestServer::Reply;
using testing_support::TestScope;
using testing_support::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// The paths further down spell these ids as digits, for example "/api/stations/4/members". Whoever
// changes a constant has to change the paths and the expected requests with it.
constexpr qint64 kOrg = 3;
constexpr qint64 kStation = 4;
// The signed-in user. Writes that touch this id are expected to reload the own profile, the same
// writes for kOther are not.
constexpr qint64 kMe = 9;
constexpr qint64 kOther = 12;

// The membership id is ten times the user id, so user 9 has membership 90. The two can't be
// mistaken for one another without a path or a comparison going wrong.
Json member(qint64 userId, const char *name)
{
    return {{"membershipId", userId * 10}, {"userId", userId}, {"displayName", name}, {"role", "MEMBER"},
            {"status", "ACTIVE"}, {"joinedAt", "2025-01-01T00:00:00Z"}};
}

// Without a position the key is left out of the JSON altogether, it isn't sent as null.
Json stationMember(qint64 userId, const char *name, std::optional<int> position = std::nullopt)
{
    Json j{{"userId", userId}, {"displayName", name}, {"role", "EMPLOYEE"}};
    if (position)
        j["rotationPosition"] = *position;
    return j;
}

// The status matters to the facade: an answer with "ACCEPTED" means that the person is a member
// already and widens the refresh. The date decides the place in the list.
Json invitation(qint64 id, const char *createdAt, const char *status = "OPEN")
{
    return {{"id", id}, {"email", "neu@example.at"}, {"role", "MEMBER"}, {"status", status}, {"createdAt", createdAt}};
}

Json accountType(qint64 id, const char *name, int sortOrder)
{
    return {{"id", id}, {"organizationId", kOrg}, {"code", "K"}, {"name", name}, {"sortOrder", sortOrder}};
}

// The code doubles as the name, because the order test looks at the codes.
Json shiftType(qint64 id, const char *code, int sortOrder)
{
    return {{"id", id}, {"stationId", kStation}, {"code", code}, {"name", code}, {"category", "DAY"},
            {"color", "#DCEBFB"}, {"sortOrder", sortOrder}};
}

Json organization(const char *name)
{
    return {{"id", kOrg}, {"name", name}, {"createdAt", "2024-01-01T00:00:00Z"}};
}

Json station(const char *name)
{
    return {{"id", kStation}, {"organizationId", kOrg}, {"name", name}};
}

// The answer to a reload of the own profile. The tests count how often it is asked for; the user
// and the organisation come from the overrides in init.
Json me()
{
    return {{"user", {{"id", kMe}, {"firstName", "Anna"}, {"lastName", "Huber"}, {"displayName", "Anna Huber"},
                      {"createdAt", "2024-01-01T00:00:00Z"}}},
            {"organizations", Json::array()}};
}

// The refetch of each watched family member, by the path it asks for.
const QString kStationMembers = u"/api/stations/4/members"_s;
const QString kOrgMembers = u"/api/organizations/3/members"_s;
const QString kInvitations = u"/api/organizations/3/invitations"_s;
// One path for three methods: GET reads the organisation, PUT renames it and DELETE removes it.
// That is why requests are counted by method and path together.
const QString kOrgDetails = u"/api/organizations/3"_s;
const QString kAccountTypes = u"/api/organizations/3/account-types"_s;
const QString kAccrualRules = u"/api/organizations/3/accrual-rules"_s;
const QString kStationAccounts = u"/api/stations/4/accounts"_s;
const QString kRules = u"/api/organizations/3/rules"_s;
const QString kRotation = u"/api/stations/4/rotation"_s;
// The path without its query. Start and length of the preview travel as query values and are
// checked separately in equalPreviewKeysShareOneMember.
const QString kPreview = u"/api/stations/4/rotation/preview"_s;
const QString kShiftTypes = u"/api/stations/4/shift-types"_s;
const QString kStaffing = u"/api/stations/4/staffing"_s;
const QString kStaffingSettings = u"/api/stations/4/staffing/settings"_s;
const QString kStations = u"/api/organizations/3/stations"_s;
const QString kUserAccounts = u"/api/organizations/3/users/9/accounts"_s;
// The 9 is kMe and the 2 is the account type that watchEverything uses in its AccountRef.
const QString kEntries = u"/api/organizations/3/users/9/accounts/2/entries"_s;
// Two providers read this one path, the plan's and the section's. A list of distinct paths can't
// tell them apart, only a count can.
const QString kHighlights = u"/api/stations/4/highlights"_s;

using Operation = std::function<QCoro::Task<void>(const AdminCommands &)>;

// The write that an operation has to send. Method and path serve twice: first to register the
// reply on the server, then to find the request in its log.
struct Expected {
    QByteArray method;
    QString path;
    Json body;  // null: not checked
};

} // namespace

// Each test gets its own server and its own provider scope from init, so neither logs nor cached
// values carry over. Tests of the refresh first watch the providers, wait until they have settled,
// clear the log and then write; what the log holds afterwards was caused by the write.
class AdminStateTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsComeInTheirOrder();
    void equalPreviewKeysShareOneMember();
    void aRevisionBumpRefetchesMembersOnly();
    void aFailedFetchKeepsTheError();

    void operationsSendAndRefresh_data();
    void operationsSendAndRefresh();
    void savedHighlightsReachThePlanToo();
    void aFailureRefreshesNothing();
    void aStaleRefusalRefreshesNothing_data();
    void aStaleRefusalRefreshesNothing();
    void aReplyAfterTheScopeWentRefreshesNothing();
    void aFailedProfileReloadStillCompletes();
    void deletingTheSelectedOrganizationClearsTheSelectionFirst();
    void deletingAnotherOrganizationKeepsTheSelection();

    void leaveGuard_data();
    void leaveGuard();
    void aDestroyedOwnerTakesItsMark();

private:
    ProviderScope &scope() { return m_env->scope(); }
    void serveReads();
    void watchEverything();
    [[nodiscard]] QStringList fetchedPaths() const;
    [[nodiscard]] int count(const QByteArray &method, const QString &path) const;
    // Listens with an empty callback for the rest of the test, so the provider stays watched and a
    // refresh leads to a visible request. The shared pointer makes the entry copyable, which QList
    // asks of its elements.
    template<typename P>
    void hold(const P &provider)
    {
        m_held.push_back(std::make_shared<ProviderSubscription>(scope().listen(provider, [](const auto &) {})));
    }
    // Needs watchEverything first: until then m_allLoaded is empty, and calling an empty
    // std::function throws.
    [[nodiscard]] bool settled();

    // Members are destroyed in reverse order of declaration. The order here therefore matches
    // cleanup: the condition and the subscriptions go first, then the scope, and the server last.
    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    QList<std::shared_ptr<ProviderSubscription>> m_held;
    // Set by watchEverything, dropped by cleanup. It reads through the current scope and must not
    // be called once m_env is gone.
    std::function<bool()> m_allLoaded;
};

// The server comes first because the client needs its address. The overrides are put in place
// before a test reads its first provider, so no provider gets to see the real client or user.
void AdminStateTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    // A real client on the loopback server, not a mock: paths, bodies and error answers go through
    // the same code as in the application.
    scope().overrideWithValue(apiClientProvider,
                              std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    UserDto user;
    user.id = kMe;
    user.displayName = u"Anna Huber"_s;
    // User and organisation are given as fixed values, so the tests need no sign-in. It also means
    // that a reload of the profile can be counted without changing who is signed in.
    scope().overrideWithValue(currentUserProvider, std::optional<UserDto>(user));
    scope().overrideWithValue(currentOrganizationIdProvider, std::optional<qint64>(kOrg));
    serveReads();
}

// Takes things down in the reverse order of their use. The subscriptions are released while their
// scope still exists, and the server outlives the client that talks to it. A test that has already
// reset m_env is fine, since resetting an empty pointer does nothing.
void AdminStateTest::cleanup()
{
    m_allLoaded = {};
    m_held.clear();
    m_env.reset();
    m_server.reset();
}

// Default answers for the reads. A test may register a different reply for the same route
// afterwards, which then takes the place of the one given here; aFailedFetchKeepsTheError does so
// with the rules.
void AdminStateTest::serveReads()
{
    // Served out of order on purpose: the two members with a position stand behind one without,
    // and position 2 comes before position 1.
    m_server->on("GET", kStationMembers,
                 Reply::json(Json::array({stationMember(1, "bert"), stationMember(2, "Zora", 2), stationMember(3, "Anna"),
                                          stationMember(4, "Yann", 1)})));
    // Names that differ only in case come in pairs, so the test can see both that case is ignored
    // and that equal names stay in the order in which they were sent.
    m_server->on("GET", kOrgMembers,
                 Reply::json(Json::array({member(1, "bert"), member(2, "Anna"), member(3, "Bert"), member(4, "anna")})));
    // The dates don't follow the ids, so a list that is merely reversed or sorted by id gives a
    // different result from one sorted by date.
    m_server->on("GET", kInvitations,
                 Reply::json(Json::array({invitation(1, "2025-01-01T08:00:00Z"), invitation(2, "2025-03-01T08:00:00Z"),
                                          invitation(3, "2025-02-01T08:00:00Z")})));
    m_server->on("GET", kOrgDetails, Reply::json(organization("Klinikum")));
    // Two types share sort order 1 and arrive in the wrong order by name, so the name has to
    // decide between them.
    m_server->on("GET", kAccountTypes,
                 Reply::json(Json::array({accountType(1, "urlaub", 1), accountType(2, "Gutstunden", 1), accountType(3, "Alt", 0)})));
    m_server->on("GET", kAccrualRules, Reply::json(Json::array()));
    m_server->on("GET", kStationAccounts, Reply::json(Json::array()));
    m_server->on("GET", kRules, Reply::json(Json::array()));
    m_server->on("GET", kRotation,
                 Reply::json({{"stationId", kStation}, {"anchorYear", 2025}, {"anchorMonth", 3}, {"members", Json::array()}}));
    m_server->on("GET", kPreview, Reply::json(Json::array()));
    // The codes "n" and "T" share sort order 1. Ignoring case would put "n" first, a comparison of
    // character codes puts "T" first.
    m_server->on("GET", kShiftTypes,
                 Reply::json(Json::array({shiftType(1, "n", 1), shiftType(2, "T", 1), shiftType(3, "F", 0)})));
    m_server->on("GET", kStaffing, Reply::json(Json::array()));
    m_server->on("GET", kStaffingSettings, Reply::json({{"minDutyActive", false}}));
    m_server->on("GET", kStations, Reply::json(Json::array({station("Chirurgie")})));
    m_server->on("GET", kUserAccounts, Reply::json(Json::array()));
    m_server->on("GET", kEntries, Reply::json(Json::array()));
    m_server->on("GET", kHighlights, Reply::json({{"rules", Json::array()}}));
    m_server->on("GET", u"/api/me"_s, Reply::json(me()));
}

// One watched member of every family a write can refresh.
void AdminStateTest::watchEverything()
{
    // The keys are built once and used for listening as well as in the condition below. Equal keys
    // lead to the same family member, so both talk about the same fetch.
    const RotationPreviewKey preview{kStation, YearMonth(2025, 3), 12};
    const AccountOwner owner{kOrg, kMe};
    hold(stationMembersProvider(kStation));
    hold(orgMembersProvider(kOrg));
    hold(invitationsProvider(kOrg));
    hold(organizationDetailsProvider(kOrg));
    hold(accountTypesProvider(kOrg));
    hold(accrualRulesProvider(kOrg));
    hold(stationAccountsProvider(kStation));
    hold(rulesProvider(kOrg));
    hold(rotationProvider(kStation));
    hold(rotationPreviewProvider(preview));
    hold(shiftTypesProvider(kStation));
    hold(staffingProvider(kStation));
    hold(staffingSettingsProvider(kStation));
    // The one provider in this list that takes no key.
    hold(organizationStationsProvider);
    hold(userAccountsProvider(owner));
    hold(accountEntriesProvider(AccountRef{owner, 2}));
    // This provider and the next fetch the same path, so the first load already asks for it twice.
    hold(stationHighlightsProvider(kStation));
    hold(adminHighlightsProvider(kStation));
    // Keys are captured by value because the lambda outlives this function. It asks only that
    // loading is over, not that data came. A provider that is held above but missing here could
    // still be loading when settled() returns.
    m_allLoaded = [this, preview, owner] {
        auto &s = scope();
        return !s.read(stationMembersProvider(kStation)).isLoading() && !s.read(orgMembersProvider(kOrg)).isLoading()
            && !s.read(invitationsProvider(kOrg)).isLoading() && !s.read(organizationDetailsProvider(kOrg)).isLoading()
            && !s.read(accountTypesProvider(kOrg)).isLoading() && !s.read(accrualRulesProvider(kOrg)).isLoading()
            && !s.read(stationAccountsProvider(kStation)).isLoading() && !s.read(rulesProvider(kOrg)).isLoading()
            && !s.read(rotationProvider(kStation)).isLoading() && !s.read(rotationPreviewProvider(preview)).isLoading()
            && !s.read(shiftTypesProvider(kStation)).isLoading() && !s.read(staffingProvider(kStation)).isLoading()
            && !s.read(staffingSettingsProvider(kStation)).isLoading() && !s.read(organizationStationsProvider).isLoading()
            && !s.read(userAccountsProvider(owner)).isLoading()
            && !s.read(accountEntriesProvider(AccountRef{owner, 2})).isLoading()
            && !s.read(stationHighlightsProvider(kStation)).isLoading()
            && !s.read(adminHighlightsProvider(kStation)).isLoading();
    };
}

// Waits for the end of loads that have begun. After a write it is meaningful only because the
// operation marks its providers for refetching before it completes; otherwise the condition would
// be true at once and the log still empty.
bool AdminStateTest::settled()
{
    return waitUntil([this] { return m_allLoaded(); });
}

// The distinct paths that were read, sorted, so the comparison doesn't depend on the order in
// which requests arrive. The own profile is left out because the tests count it on their own. Two
// fetches of one path appear as a single entry.
QStringList AdminStateTest::fetchedPaths() const
{
    QStringList paths;
    for (const auto &request : m_server->requests()) {
        if (request.method == "GET" && request.path != u"/api/me"_s && !paths.contains(request.path))
            paths << request.path;
    }
    paths.sort();
    return paths;
}

// Adds the comparison as 0 or 1 per request. The path has to match in full, so
// "/api/organizations/3" doesn't also count its members or rules.
int AdminStateTest::count(const QByteArray &method, const QString &path) const
{
    int n = 0;
    for (const auto &request : m_server->requests())
        n += request.method == method && request.path == path;
    return n;
}

// ---------------------------------------------------------------------------
// Providers

void AdminStateTest::listsComeInTheirOrder()
{
    // Each future is run to its end before the next starts. No subscription is needed here, since
    // the test looks at a single result of each list.
    const auto stationMembers = task_runner::run(scope().future(stationMembersProvider(kStation)));
    const auto orgMembers = task_runner::run(scope().future(orgMembersProvider(kOrg)));
    const auto invitations = task_runner::run(scope().future(invitationsProvider(kOrg)));
    const auto types = task_runner::run(scope().future(accountTypesProvider(kOrg)));
    const auto shiftTypes = task_runner::run(scope().future(shiftTypesProvider(kStation)));
    // The values are dereferenced below, so a failed fetch has to stop the test here.
    QVERIFY(stationMembers.ok() && orgMembers.ok() && invitations.ok() && types.ok() && shiftTypes.ok());

    QStringList names;
    for (const StationMemberDto &m : *stationMembers.value)
        names << m.displayName;
    // Positions first, then the rest by character codes: "Anna" before "bert".
    QCOMPARE(names, QStringList({u"Yann"_s, u"Zora"_s, u"Anna"_s, u"bert"_s}));

    names.clear();
    for (const MemberDto &m : *orgMembers.value)
        names << m.displayName;
    // Case ignored, equal names kept in the server's order.
    QCOMPARE(names, QStringList({u"Anna"_s, u"anna"_s, u"bert"_s, u"Bert"_s}));

    QList<qint64> ids;
    for (const InvitationDto &i : *invitations.value)
        ids << i.id;
    // Newest first: March (2), February (3), January (1).
    QCOMPARE(ids, QList<qint64>({2, 3, 1}));

    names.clear();
    for (const AccountTypeDto &t : *types.value)
        names << t.name;
    // Sort order 0 puts "Alt" first; "Gutstunden" and "urlaub" tie at 1 and are ordered by name,
    // against the order in which they were served.
    QCOMPARE(names, QStringList({u"Alt"_s, u"Gutstunden"_s, u"urlaub"_s}));

    names.clear();
    for (const ShiftTypeDto &t : *shiftTypes.value)
        names << t.code;
    // Codes compare case-sensitively: "T" before "n".
    QCOMPARE(names, QStringList({u"F"_s, u"T"_s, u"n"_s}));
}

// The key is a struct, so the family finds its member through operator== and qHash. Without both,
// each read with a newly built key would start its own fetch.
void AdminStateTest::equalPreviewKeysShareOneMember()
{
    const RotationPreviewKey first{kStation, YearMonth(2025, 3), 12};
    const RotationPreviewKey again{kStation, YearMonth(2025, 3), 12};
    const RotationPreviewKey shorter{kStation, YearMonth(2025, 3), 6};
    QVERIFY(first == again);
    // Equal keys must have equal hashes, otherwise a lookup in a hash table would miss the
    // existing member.
    QCOMPARE(qHash(first), qHash(again));
    QVERIFY(!(first == shorter));
    // The addresses are compared, because it isn't enough for the two providers to look alike: it
    // has to be the same object.
    QCOMPARE(&rotationPreviewProvider(first), &rotationPreviewProvider(again));
    QVERIFY(&rotationPreviewProvider(first) != &rotationPreviewProvider(shorter));

    hold(rotationPreviewProvider(first));
    hold(rotationPreviewProvider(again));
    QVERIFY(waitUntil([&] { return scope().read(rotationPreviewProvider(first)).hasData(); }));
    // Two subscriptions through two separately built keys, but one request.
    QCOMPARE(count("GET", kPreview), 1);
    const auto request = m_server->last("GET", kPreview);
    QCOMPARE(request->queryValue(u"fromYear"_s), u"2025"_s);
    // The month goes out as written in YearMonth, counted from 1: March is "3", with no leading
    // zero.
    QCOMPARE(request->queryValue(u"fromMonth"_s), u"3"_s);
    QCOMPARE(request->queryValue(u"months"_s), u"12"_s);
}

void AdminStateTest::aRevisionBumpRefetchesMembersOnly()
{
    hold(orgMembersProvider(kOrg));
    hold(invitationsProvider(kOrg));
    // Both lists have to be loaded before the bump. Each path then stands at one request, and a
    // second one can only come from the revision.
    QVERIFY(waitUntil([&] {
        return scope().read(orgMembersProvider(kOrg)).hasData() && scope().read(invitationsProvider(kOrg)).hasData();
    }));
    scope().controller(notificationsRevisionProvider).bump();
    QVERIFY(waitUntil([&] { return count("GET", kOrgMembers) == 2; }));
    // Seeing the second request isn't enough. Letting the scope settle gives an unwanted third
    // one, or a refetch of the invitations, the time to show up in the counts.
    QVERIFY(testing_support::settle(scope()));
    QCOMPARE(count("GET", kOrgMembers), 2);
    QCOMPARE(count("GET", kInvitations), 1);
}

void AdminStateTest::aFailedFetchKeepsTheError()
{
    // Replaces the reply from serveReads before the provider is first read, so the very first
    // fetch fails.
    m_server->on("GET", kRules, Reply::json(403, {{"error", "FORBIDDEN"}, {"message", "Keine Berechtigung."}}));
    hold(rulesProvider(kOrg));
    QVERIFY(waitUntil([&] { return scope().read(rulesProvider(kOrg)).hasError(); }));
    // The provider stores a general error. The test turns it back into the API's own type, since a
    // section needs the status to tell a missing right from other failures.
    const auto error = asApiException(scope().read(rulesProvider(kOrg)).error());
    QVERIFY(error);
    QCOMPARE(error->statusCode(), 403);
}

// ---------------------------------------------------------------------------
// The facade

void AdminStateTest::operationsSendAndRefresh_data()
{
    // Each row holds one operation of the facade, the request it must send, the server's answer,
    // the paths that must be fetched again and the number of profile reloads. As everything is
    // being watched, a refresh too many fails the row just like a missing one.
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<Expected>("request");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QStringList>("refetched");
    QTest::addColumn<int>("profileReloads");

    // What depends on who belongs to the organisation: the lists of people, the invitations, the
    // organisation and its stations, and what a station derives from its team.
    const QStringList membership{kOrgMembers, kInvitations, kOrgDetails, kStations, kStationMembers,
                                 kRotation,   kPreview,     kStationAccounts};
    // The same without the invitations and the organisation's details, for changes that stay
    // within one station's team.
    const QStringList team{kStationMembers, kOrgMembers, kStations, kRotation, kPreview, kStationAccounts};
    // The three views of an account's balance: the station's table, one user's accounts and the
    // entries of one account.
    const QStringList balances{kStationAccounts, kUserAccounts, kEntries};
    const Reply none = Reply::empty(204);

    // Removing oneself changes the own memberships, hence the one profile reload. The nullptr
    // becomes a null body, which leaves the body unchecked.
    QTest::newRow("removeMember, the signed-in user")
        << Operation([](const AdminCommands &c) { return c.removeMember(kOrg, kMe); })
        << Expected{"DELETE", u"/api/organizations/3/members/9"_s, nullptr} << none << membership << 1;
    // The wrapping coroutine drops the returned value so that each operation fits the one type
    // Operation. The lambdas capture nothing, and the facade they refer to is kept alive by the
    // test that runs them.
    QTest::newRow("updateMemberRole, another user")
        << Operation([](const AdminCommands &c) -> QCoro::Task<void> {
               (void)co_await c.updateMemberRole(kOrg, kOther, OrgRole::OrgAdmin);
           })
        << Expected{"PUT", u"/api/organizations/3/members/12"_s, Json{{"role", "ORG_ADMIN"}}}
        << Reply::json(member(kOther, "Berta")) << QStringList{kOrgMembers} << 0;
    // The address is sent without its surrounding blanks. A station role makes no sense without a
    // station, so StationAdmin is sent as null here.
    QTest::newRow("invite, open: the station role goes with no station")
        << Operation([](const AdminCommands &c) -> QCoro::Task<void> {
               (void)co_await c.invite(kOrg, u"  neu@example.at "_s, OrgRole::Member, std::nullopt, StationRole::StationAdmin);
           })
        << Expected{"POST", kInvitations,
                    Json{{"email", "neu@example.at"}, {"role", "MEMBER"}, {"stationId", nullptr}, {"stationRole", nullptr}}}
        << Reply::json(invitation(7, "2025-04-01T08:00:00Z")) << QStringList{kInvitations} << 0;
    // The answer decides, not the request: the invitation comes back as accepted, so the person is
    // a member now and the whole membership list is refreshed instead of the invitations alone.
    QTest::newRow("invite, accepted: a member already")
        << Operation([](const AdminCommands &c) -> QCoro::Task<void> {
               (void)co_await c.invite(kOrg, u"neu@example.at"_s, OrgRole::Member, kStation, StationRole::Employee);
           })
        << Expected{"POST", kInvitations,
                    Json{{"email", "neu@example.at"}, {"role", "MEMBER"}, {"stationId", kStation}, {"stationRole", "EMPLOYEE"}}}
        << Reply::json(invitation(7, "2025-04-01T08:00:00Z", "ACCEPTED")) << membership << 0;
    // The caller passes just the station; the role EMPLOYEE is filled in by the facade.
    QTest::newRow("approveMember with a station")
        << Operation([](const AdminCommands &c) -> QCoro::Task<void> { (void)co_await c.approveMember(kOrg, kOther, kStation); })
        << Expected{"POST", u"/api/organizations/3/members/12/approve"_s, Json{{"stationId", kStation}, {"stationRole", "EMPLOYEE"}}}
        << Reply::json(member(kOther, "Berta")) << membership << 0;
    // Without a station both fields are still in the body, as null. The refresh is as wide as with
    // a station.
    QTest::newRow("approveMember without a station")
        << Operation([](const AdminCommands &c) -> QCoro::Task<void> { (void)co_await c.approveMember(kOrg, kOther, std::nullopt); })
        << Expected{"POST", u"/api/organizations/3/members/12/approve"_s, Json{{"stationId", nullptr}, {"stationRole", nullptr}}}
        << Reply::json(member(kOther, "Berta")) << membership << 0;
    // The name is trimmed before it is sent. The profile is reloaded as well, and that reload is
    // expected whoever is signed in.
    QTest::newRow("renameOrganization")
        << Operation([](const AdminCommands &c) -> QCoro::Task<void> { (void)co_await c.renameOrganization(kOrg, u" Klinik Nord "_s); })
        << Expected{"PUT", kOrgDetails, Json{{"name", "Klinik Nord"}}} << Reply::json(organization("Klinik Nord"))
        << QStringList{kOrgDetails} << 1;
    // A description of blanks is sent as null rather than as an empty text. Unlike a rename or a
    // deletion, a new station leads to no profile reload.
    QTest::newRow("createStation, a blank description is none")
        << Operation([](const AdminCommands &c) -> QCoro::Task<void> { (void)co_await c.createStation(kOrg, u" Chirurgie "_s, u"   "_s); })
        << Expected{"POST", kStations, Json{{"name", "Chirurgie"}, {"description", nullptr}}} << Reply::json(station("Chirurgie"))
        << QStringList{kStations} << 0;
    // The write goes to the station's own path, while the list that has to be fetched again
    // belongs to the organisation.
    QTest::newRow("updateStation")
        << Operation([](const AdminCommands &c) -> QCoro::Task<void> { (void)co_await c.updateStation(kStation, u"Chirurgie 2"_s, u" Ost "_s); })
        << Expected{"PUT", u"/api/stations/4"_s, Json{{"name", "Chirurgie 2"}, {"description", "Ost"}}}
        << Reply::json(station("Chirurgie 2")) << QStringList{kStations} << 1;
    // The organisation's members are fetched again along with the stations, and the profile is
    // reloaded once.
    QTest::newRow("deleteStation")
        << Operation([](const AdminCommands &c) { return c.deleteStation(kStation); })
        << Expected{"DELETE", u"/api/stations/4"_s, nullptr} << none << QStringList{kStations, kOrgMembers} << 1;
    // The request's body isn't checked here. The point of the row is the id of the signed-in user,
    // which adds the profile reload to the usual team refresh.
    QTest::newRow("updateStationMember, the signed-in user")
        << Operation([](const AdminCommands &c) -> QCoro::Task<void> {
               StationMemberUpsert upsert;
               upsert.userId = kMe;
               (void)co_await c.updateStationMember(kStation, kMe, upsert);
           })
        << Expected{"PUT", u"/api/stations/4/members/9"_s, nullptr} << Reply::json(stationMember(kMe, "Anna Huber")) << team << 1;
    // The same refresh as for a changed member, but with another user, so the own profile stays as
    // it is.
    QTest::newRow("removeStationMember, another user")
        << Operation([](const AdminCommands &c) { return c.removeStationMember(kStation, kOther); })
        << Expected{"DELETE", u"/api/stations/4/members/12"_s, nullptr} << none << team << 0;
    QTest::newRow("sendLoginLink")
        << Operation([](const AdminCommands &c) -> QCoro::Task<void> { (void)co_await c.sendLoginLink(kStation, kOther); })
        << Expected{"POST", u"/api/stations/4/members/12/login-link"_s, nullptr} << Reply::json({{"sentTo", "b@example.at"}})
        << QStringList{kStationMembers} << 0;
    // A phone number concerns neither rotation nor balances, so the refresh is much narrower than
    // the one after updateStationMember.
    QTest::newRow("updateMemberPhone: the station's list only")
        << Operation([](const AdminCommands &c) -> QCoro::Task<void> {
               (void)co_await c.updateMemberPhone(kStation, kOther, u"0664 123 4567"_s);
           })
        << Expected{"PUT", u"/api/stations/4/members/12/phone"_s, Json{{"phone", "0664 123 4567"}}}
        << Reply::json(stationMember(kOther, "Berta")) << QStringList{kStationMembers} << 0;
    // No number is sent as an explicit null; leaving the key out would be a different request.
    QTest::newRow("updateMemberPhone, none removes the number")
        << Operation([](const AdminCommands &c) -> QCoro::Task<void> {
               (void)co_await c.updateMemberPhone(kStation, kOther, std::nullopt);
           })
        << Expected{"PUT", u"/api/stations/4/members/12/phone"_s, Json{{"phone", nullptr}}}
        << Reply::json(stationMember(kOther, "Berta")) << QStringList{kStationMembers} << 0;
    // The id contains a blank and has to arrive as part of a single path segment, "C 1".
    QTest::newRow("deleteCustomRule")
        << Operation([](const AdminCommands &c) { return c.deleteCustomRule(kOrg, u"C 1"_s); })
        << Expected{"DELETE", u"/api/organizations/3/rules/custom/C 1"_s, nullptr} << none << QStringList{kRules} << 0;
    // The organisation isn't part of the path. The refresh reaches beyond the account types: shift
    // types and the three views of the balances are fetched again too.
    QTest::newRow("deactivateAccountType")
        << Operation([](const AdminCommands &c) { return c.deactivateAccountType(kOrg, 2); })
        << Expected{"DELETE", u"/api/account-types/2"_s, nullptr} << none
        << QStringList{kAccountTypes, kShiftTypes, kStationAccounts, kUserAccounts, kEntries} << 0;
    // The path holds the entry's id and nothing about its owner or station, and the call isn't
    // given them either. The balances being watched are therefore expected to be refetched
    // together.
    QTest::newRow("deleteAccountEntry")
        << Operation([](const AdminCommands &c) { return c.deleteAccountEntry(77); })
        << Expected{"DELETE", u"/api/account-entries/77"_s, nullptr} << none << balances << 0;
    // Checks the path and the refresh; the content of the takeover isn't compared.
    QTest::newRow("takeOverBalances")
        << Operation([](const AdminCommands &c) -> QCoro::Task<void> {
               BalanceTakeover takeover;
               takeover.date = QDate(2025, 3, 31);
               (void)co_await c.takeOverBalances(kStation, takeover);
           })
        << Expected{"POST", u"/api/stations/4/account-balances"_s, nullptr} << Reply::json(Json::array()) << balances << 0;
    // The expected list has the path once, because fetchedPaths drops repeats. That both copies
    // are fetched is checked in savedHighlightsReachThePlanToo.
    QTest::newRow("saveHighlights: the plan's and the section's copy")
        << Operation([](const AdminCommands &c) -> QCoro::Task<void> {
               (void)co_await c.saveHighlights(kStation, {});
           })
        << Expected{"PUT", kHighlights, Json{{"rules", Json::array()}}} << Reply::json({{"rules", Json::array()}})
        << QStringList{kHighlights} << 0;
    // The staffing is fetched again as well as the shift types. The station isn't in the path of
    // the request.
    QTest::newRow("deactivateShiftType")
        << Operation([](const AdminCommands &c) { return c.deactivateShiftType(kStation, 5); })
        << Expected{"DELETE", u"/api/shift-types/5"_s, nullptr} << none << QStringList{kShiftTypes, kStaffing} << 0;
    // The settings have a provider of their own, so the staffing itself isn't fetched again.
    QTest::newRow("updateStaffingSettings")
        << Operation([](const AdminCommands &c) -> QCoro::Task<void> {
               StaffingSettingsDto settings;
               settings.minDutyActive = true;
               (void)co_await c.updateStaffingSettings(kStation, settings);
           })
        << Expected{"PUT", kStaffingSettings, nullptr} << Reply::json({{"minDutyActive", true}})
        << QStringList{kStaffingSettings} << 0;
}

void AdminStateTest::operationsSendAndRefresh()
{
    QFETCH(Operation, operation);
    QFETCH(Expected, request);
    QFETCH(Reply, reply);
    QFETCH(QStringList, refetched);
    QFETCH(int, profileReloads);

    // Registering a PUT or DELETE leaves the GET of the same path in place, which the refetch
    // after the write needs.
    m_server->on(request.method, request.path, reply);
    watchEverything();
    // The first loads must be over before the log is cleared. One that was still on its way would
    // otherwise be counted as a refresh.
    QVERIFY(settled());
    m_server->clearLog();

    // Held in a local variable because the operations take the facade by reference and must not
    // outlive it.
    const auto commands = scope().read(adminCommandsProvider);
    const auto outcome = task_runner::run(operation(*commands));
    // An operation that didn't finish in time has no error to describe, hence the second text.
    QVERIFY2(outcome.ok(), qPrintable(outcome.error ? describeError(outcome.error) : u"not done"_s));
    // Completed only after the refreshes started and the profile came back.
    QCOMPARE(count("GET", u"/api/me"_s), profileReloads);
    // The refreshes have been started by now but their answers may still be under way.
    QVERIFY(settled());

    // Sent exactly once: a repeated write could, for example, invite somebody twice.
    QCOMPARE(count(request.method, request.path), 1);
    // The whole body is compared, so an additional key fails the row as much as a missing one.
    if (!request.body.is_null())
        QCOMPARE(m_server->last(request.method, request.path)->json(), request.body);
    // The rows list their paths in a readable order; fetchedPaths gives them sorted, so the
    // expectation is sorted too.
    refetched.sort();
    QCOMPARE(fetchedPaths(), refetched);
}

// The plan's copy and the section's ask for the same rules: both fetch again.
void AdminStateTest::savedHighlightsReachThePlanToo()
{
    m_server->on("PUT", kHighlights, Reply::json({{"rules", Json::array()}}));
    watchEverything();
    QVERIFY(settled());
    m_server->clearLog();

    const auto commands = scope().read(adminCommandsProvider);
    QVERIFY(task_runner::run(commands->saveHighlights(kStation, {})).ok());
    QVERIFY(settled());
    // One GET from each of the two providers. With a count of 1, either the plan or the section
    // would still show the old rules.
    QCOMPARE(count("GET", kHighlights), 2);
}

// The write fails, so the data on display is still right and nothing may be loaded again. The
// error has to reach the caller with its code.
void AdminStateTest::aFailureRefreshesNothing()
{
    m_server->on("PUT", u"/api/organizations/3/rules/R01"_s,
                 Reply::json(422, {{"error", "VALIDATION"}, {"message", "Ungültig."}}));
    watchEverything();
    QVERIFY(settled());
    m_server->clearLog();

    const auto commands = scope().read(adminCommandsProvider);
    const auto outcome = task_runner::run(commands->updateRule(kOrg, u"R01"_s, RuleConfigUpdate{}));
    // Done and failed is what is wanted here. Checking done first tells a refusal apart from an
    // operation that never came back.
    QVERIFY(outcome.done);
    QCOMPARE(outcome.errorCode(), u"VALIDATION"_s);
    // Gives a refresh that was started by mistake the time to reach the server's log before the
    // log is read.
    QVERIFY(testing_support::settle(scope()));
    QCOMPARE(fetchedPaths(), QStringList());
    QCOMPARE(count("GET", u"/api/me"_s), 0);
}

// Unlike the other commands' writes, a refusal that says the data shown is
// out of date reloads nothing here either: the section shows it on what it has.
void AdminStateTest::aStaleRefusalRefreshesNothing_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Reply>("reply");

    // The refusals cover three different statuses, 404, 409 and 400, so the rule doesn't hang on
    // one of them.
    QTest::newRow("deleteStation, 404")
        << Operation([](const AdminCommands &c) { return c.deleteStation(kStation); }) << QByteArray("DELETE")
        << u"/api/stations/4"_s << Reply::json(404, {{"error", "NOT_FOUND"}, {"message", "Nicht gefunden."}});
    // The id is the signed-in user's, for whom a success would reload the profile. After the
    // refusal the profile must not be asked for either.
    QTest::newRow("removeMember of the signed-in user, 409")
        << Operation([](const AdminCommands &c) { return c.removeMember(kOrg, kMe); }) << QByteArray("DELETE")
        << u"/api/organizations/3/members/9"_s << Reply::json(409, {{"error", "CONFLICT"}, {"message", "Konflikt."}});
    // The status is a plain 400; it is the error code that says the request has been decided
    // already.
    QTest::newRow("approveMember, a transition refused")
        << Operation([](const AdminCommands &c) -> QCoro::Task<void> { (void)co_await c.approveMember(kOrg, kOther, kStation); })
        << QByteArray("POST") << u"/api/organizations/3/members/12/approve"_s
        << Reply::json(400, {{"error", "INVALID_STATUS_TRANSITION"}, {"message", "Schon entschieden."}});
}

void AdminStateTest::aStaleRefusalRefreshesNothing()
{
    QFETCH(Operation, operation);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(Reply, reply);
    m_server->on(method, path, reply);
    watchEverything();
    QVERIFY(settled());
    m_server->clearLog();

    const auto commands = scope().read(adminCommandsProvider);
    const auto outcome = task_runner::run(operation(*commands));
    QVERIFY(outcome.done);
    // Compares with the status of the registered reply, so the failure seen is the one the server
    // sent and not, say, a failed connection.
    QCOMPARE(outcome.apiError()->statusCode(), reply.status);
    QCOMPARE(count(method, path), 1);
    // A reload would have marked the lists loading before the failure came back.
    QVERIFY(m_allLoaded());
    QCOMPARE(fetchedPaths(), QStringList());
    QCOMPARE(count("GET", u"/api/me"_s), 0);
}

// The scope goes away while a write is under way, as when the application closes the session. The
// operation still has to finish with the server's answer and must not touch the providers that are
// gone.
void AdminStateTest::aReplyAfterTheScopeWentRefreshesNothing()
{
    // The delay leaves the time to reset the scope between the arrival of the request and its
    // answer.
    m_server->on("PUT", kOrgDetails, Reply::json(organization("Klinik Nord")).delayed(100));
    // This pointer keeps the facade alive beyond the scope it was read from.
    const auto commands = scope().read(adminCommandsProvider);
    const auto outcome = task_runner::start(commands->renameOrganization(kOrg, u"Klinik Nord"_s));
    // Waits until the request has arrived. Without this the scope could be gone before anything
    // was sent, and the test would check something else.
    QVERIFY(waitUntil([&] { return count("PUT", kOrgDetails) == 1; }));
    m_env.reset();
    QVERIFY(task_runner::waitDone(outcome));
    QVERIFY(outcome->ok());
    QCOMPARE(outcome->value->name, u"Klinik Nord"_s);
    // Neither the own profile nor anything else was asked for.
    QCOMPARE(m_server->requests().size(), 1);
}

void AdminStateTest::aFailedProfileReloadStillCompletes()
{
    // The tests run with debug output off; this one reads it.
    static QLoggingCategory::CategoryFilter previous = nullptr;
    // The filter is a plain function pointer, so the lambda can't capture anything; that is why
    // the former filter sits in a static variable.
    previous = QLoggingCategory::installFilter([](QLoggingCategory *category) {
        // installFilter runs the new filter over the known categories before it returns, so the
        // first calls come while previous is still null.
        if (previous)
            previous(category);
        if (qstrcmp(category->categoryName(), "velmoranthix.admin") == 0)
            category->setEnabled(QtDebugMsg, true);
    });
    m_server->on("PUT", kOrgDetails, Reply::json(organization("Klinik Nord")));
    // Replaces the good answer from serveReads. The rename succeeds and only the reload that
    // follows it fails.
    m_server->on("GET", u"/api/me"_s, Reply::json(503, {{"error", "UNAVAILABLE"}, {"message", "Wartung."}}));
    // Has to stand before the operation. Qt Test fails the test when an announced message doesn't
    // appear, so this line also checks that the failure is logged.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(u"^Profil konnte nicht neu geladen werden: ApiException\\(503 UNAVAILABLE"_s));
    const auto commands = scope().read(adminCommandsProvider);
    const auto outcome = task_runner::run(commands->renameOrganization(kOrg, u"Klinik Nord"_s));
    // Restored before the checks, because a failing QVERIFY leaves the function and the filter
    // would stay in place for the tests that follow.
    QLoggingCategory::installFilter(previous);
    // The rename itself went through, so the caller must see a success. An error here would
    // suggest that the name wasn't saved.
    QVERIFY(outcome.ok());
    QCOMPARE(outcome.value->name, u"Klinik Nord"_s);
    // One attempt and no second try after the 503.
    QCOMPARE(count("GET", u"/api/me"_s), 1);
}

// The order matters: if the lists were refetched while the deleted organisation was still
// selected, they would be asked for on behalf of something that no longer exists. The test
// therefore records the selection at the moment the refetch begins.
void AdminStateTest::deletingTheSelectedOrganizationClearsTheSelectionFirst()
{
    scope().controller(sessionControllerProvider).selectOrganization(kOrg);
    scope().controller(sessionControllerProvider).selectStation(kStation);
    m_server->on("DELETE", kOrgDetails, Reply::empty(204));
    hold(orgMembersProvider(kOrg));
    // The list needs its data first, so that the next loading state the spy sees belongs to the
    // refetch and not to the first load.
    QVERIFY(waitUntil([&] { return scope().read(orgMembersProvider(kOrg)).hasData(); }));
    // What the selection held when the members were thrown away for the refetch.
    std::optional<SessionSelection> atRefetch;
    // Keeps the selection of the first loading state alone; later ones would overwrite it with a
    // state that proves nothing about the order.
    auto spy = scope().listen(orgMembersProvider(kOrg), [&](const AsyncValue<QList<MemberDto>> &value) {
        if (value.isLoading() && !atRefetch)
            atRefetch = scope().read(sessionControllerProvider);
    });
    const auto commands = scope().read(adminCommandsProvider);
    const auto outcome = task_runner::run(commands->deleteOrganization(kOrg, u" Klinikum "_s));
    QVERIFY(outcome.ok());
    // The name is sent in the body, trimmed from " Klinikum " to "Klinikum".
    QCOMPARE(m_server->last("DELETE", kOrgDetails)->json(), Json({{"name", "Klinikum"}}));
    QVERIFY(waitUntil([&] { return atRefetch.has_value(); }));
    // An empty selection means that station and organisation were both cleared, and that it
    // happened before the members were fetched again.
    QVERIFY(*atRefetch == SessionSelection{});
    QVERIFY(scope().read(sessionControllerProvider) == SessionSelection{});
    // The saved selection has to go too, not just the one in memory, or a later start would come
    // back to the deleted organisation.
    QVERIFY(!m_env->preferences()->getInt(PreferenceKeys::selectedOrganizationIdFor(std::nullopt)));
}

void AdminStateTest::deletingAnotherOrganizationKeepsTheSelection()
{
    // A different organisation from the one being deleted. The selection must survive, since the
    // deletion doesn't concern it.
    scope().controller(sessionControllerProvider).selectOrganization(kOrg + 1);
    m_server->on("DELETE", kOrgDetails, Reply::empty(204));
    const auto commands = scope().read(adminCommandsProvider);
    QVERIFY(task_runner::run(commands->deleteOrganization(kOrg, u"Klinikum"_s)).ok());
    QCOMPARE(scope().read(sessionControllerProvider).organizationId, std::optional<qint64>(kOrg + 1));
}

// ---------------------------------------------------------------------------
// The leave guard

namespace {
// Answers the open question with the button of that text.
bool answer(QWidget *window, const QString &button)
{
    // Looks again until the button is there, because the dialog may open a moment after the
    // question was asked. The result is that of the click, so a button that can't be clicked in
    // time gives false.
    return testing_support::waitUntil([&] {
        for (ModalOverlay *overlay : ModalOverlay::openOverlays(window)) {
            // An overlay that has been answered can still be listed while it closes. Skipping it
            // keeps a click from landing in the wrong dialog.
            if (!overlay->isFinished() && testing_support::findByText<QPushButton>(overlay, button))
                return testing_support::clickText(overlay, button);
        }
        return false;
    });
}
} // namespace

void AdminStateTest::leaveGuard_data()
{
    // marks: which of three editors are dirty; owner: whose leave is asked (-1 none);
    // button: the answer, empty when no question may come.
    QTest::addColumn<QList<int>>("marks");
    // The index of an editor; the test turns -1 into a null owner, which stands for leaving
    // everything at once.
    QTest::addColumn<int>("owner");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("leaves");
    QTest::addColumn<QList<int>>("marksAfter");

    QTest::newRow("nothing marked, no owner") << QList<int>{} << -1 << QString() << true << QList<int>{};
    QTest::newRow("nothing marked, an owner") << QList<int>{} << 0 << QString() << true << QList<int>{};
    // With an owner only that owner's mark counts. Editor 1 is dirty, but leaving editor 0 raises
    // no question and leaves the mark of editor 1 alone.
    QTest::newRow("another editor marked: its owner leaves freely") << QList<int>{1} << 0 << QString() << true << QList<int>{1};
    // Without an owner, any mark raises the question, and discarding clears the marks of both
    // editors.
    QTest::newRow("two marked, discard without owner clears both")
        << QList<int>{0, 1} << -1 << u"Verwerfen"_s << true << QList<int>{};
    // The narrow case: editor 0 is left and loses its mark, editor 1 is still being edited and
    // keeps its own.
    QTest::newRow("discard with an owner removes only its mark")
        << QList<int>{0, 1} << 0 << u"Verwerfen"_s << true << QList<int>{1};
    // Refusing to leave must not lose a mark, otherwise the next attempt would go through without
    // a question.
    QTest::newRow("keep editing keeps every mark")
        << QList<int>{0, 1} << -1 << u"Weiter bearbeiten"_s << false << QList<int>{0, 1};
}

void AdminStateTest::leaveGuard()
{
    QFETCH(QList<int>, marks);
    QFETCH(int, owner);
    QFETCH(QString, button);
    QFETCH(bool, leaves);
    QFETCH(QList<int>, marksAfter);

    QWidget window;
    window.resize(800, 600);
    window.show();
    // The guard tells owners apart by address alone, so plain integers can stand for the editors.
    // Their values are never read.
    int editors[3] = {};
    const auto guard = scope().read(adminLeaveGuardProvider);
    // Marking and asking happen in different places of the application, so each read has to give
    // the same guard.
    QCOMPARE(scope().read(adminLeaveGuardProvider), guard);
    for (int i : marks)
        guard->mark(&editors[i], true);
    guard->mark(&editors[2], false);  // removing an absent owner changes nothing

    // Started rather than run to the end: with a question open the task can't finish until the
    // test has answered it.
    const auto asked = task_runner::start(guard->confirmLeave(&window, owner < 0 ? nullptr : &editors[owner]));
    if (button.isEmpty()) {
        QVERIFY(asked->done);  // at once, no dialog
        QVERIFY(ModalOverlay::openOverlays(&window).isEmpty());
    } else {
        // The task must be waiting now. Had it finished, the editor could have been left before
        // the user decided.
        QVERIFY(!asked->done);
        QVERIFY(testing_support::waitForText(&window, u"Änderungen verwerfen?"_s));
        QVERIFY(answer(&window, button));
        QVERIFY(task_runner::waitDone(asked));
    }
    QCOMPARE(*asked->value, leaves);
    // Looks at all three editors, so a mark that was wrongly added or removed on another one is
    // noticed as well.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(guard->isMarked(&editors[i]), marksAfter.contains(i));
    QCOMPARE(guard->hasUnsavedChanges(), !marksAfter.isEmpty());
}

// An object that is destroyed can't clear its own mark any more. Without the automatic removal the
// guard would go on asking about an editor that is gone, and a later object at the same address
// would inherit the mark.
void AdminStateTest::aDestroyedOwnerTakesItsMark()
{
    const auto guard = scope().read(adminLeaveGuardProvider);
    // A QObject is needed here, unlike in leaveGuard: markObject has to learn of the destruction,
    // which a bare address can't report.
    auto editor = std::make_unique<QObject>();
    guard->markObject(editor.get(), true);
    QVERIFY(guard->hasUnsavedChanges());
    editor.reset();
    QVERIFY(!guard->hasUnsavedChanges());

    // Dismissing the question counts as keep editing.
    QWidget window;
    window.resize(800, 600);
    window.show();
    int calculator = 0;
    guard->mark(&calculator, true);
    const auto asked = task_runner::start(guard->confirmLeave(&window, &calculator));
    QVERIFY(testing_support::waitForText(&window, u"Änderungen verwerfen?"_s));
    // Closes the question without pressing either button.
    ModalOverlay::openOverlays(&window).constLast()->dismiss();
    QVERIFY(task_runner::waitDone(asked));
    // The task still has to complete after a dismissal, with false, and the mark stays so that the
    // question comes again next time.
    QCOMPARE(*asked->value, false);
    QVERIFY(guard->isMarked(&calculator));
}

// The leave guard's tests show real windows, and a QWidget can't be created without a
// QApplication.
VELMORANTHIX_TEST_MAIN(AdminStateTest)

} // namespace admin_state_test
#include "admin_state_test.moc"
