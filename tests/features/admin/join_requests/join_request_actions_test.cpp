// The rules behind the join-request list and its two decisions against the
// loopback server: who sees which request and in which order, the texts of a
// request that is no longer open, the approval's confirmation, the fresh
// reads that keep a decision from acting on a request someone else handled,
// and the removal of an active member, which is never sent unconfirmed.

#include "features/admin/join_requests/join_request_actions.h"

#include "core/api/api_client.h"
#include "core/auth/session_providers.h"
#include "core/models/json_utils.h"
#include "core/session/session_controller.h"

#include "../../../core/api/task_runner.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"

#include <QFloat16>
#include <QTest>

#include <memory>

namespace join_request_actions_test {

using Reply = HttpTestServer::Reply;
using testing_support::TestScope;
using testing_support::waitUntil;
using namespace Qt::StringLiterals;

namespace {

// The path constants below contain this id as plain text, so they have to be changed along with
// it.
constexpr qint64 kOrg = 3;
const QString kMembers = u"/api/organizations/3/members"_s;
// The :id part is a placeholder in the route, so counts cover requests for every member. Tests
// that care which member was meant look at the path of the recorded request.
const QString kMember = u"/api/organizations/3/members/:id"_s;
const QString kApprove = u"/api/organizations/3/members/:id/approve"_s;

// The parts of a join request that vary between tests. An empty station stands for a request to
// join without naming one.
struct Request {
    std::optional<qint64> station;
    std::optional<QString> stationName;
    const char *requestedAt;
};

// Requests share one default time, so tests about the order must pass their own times.
Request req(std::optional<qint64> station, std::optional<QString> stationName = std::nullopt,
            const char *requestedAt = "2025-03-01T08:00:00Z")
{
    return Request{station, std::move(stationName), requestedAt};
}

MemberDto member(qint64 userId, MembershipStatus status, std::optional<Request> request = std::nullopt,
                 const char *joinedAt = "2025-01-01T08:00:00Z")
{
    MemberDto m;
    // Membership id and user id differ on purpose here: user 1 has membership 10. A request that
    // used the wrong one would go to /members/10 and miss the expected path.
    m.membershipId = userId * 10;
    m.userId = userId;
    m.displayName = u"Person %1"_s.arg(userId);
    m.status = status;
    m.joinedAt = QDateTime::fromString(QString::fromLatin1(joinedAt), Qt::ISODate);
    // Without this part the member has no join request at all, which is a different case from a
    // request that names no station.
    if (request) {
        JoinRequestDto join;
        join.stationId = request->station;
        join.stationName = request->stationName;
        join.requestedAt = QDateTime::fromString(QString::fromLatin1(request->requestedAt), Qt::ISODate);
        m.joinRequest = join;
    }
    return m;
}

constexpr auto Pending = MembershipStatus::Pending;
constexpr auto Active = MembershipStatus::Active;

// A signed-in user of organisation 3: its administrator, or leading the given stations.
Session sessionOf(bool orgAdmin, QList<qint64> ledStations = {}, QList<qint64> otherStations = {})
{
    Session session;
    // The same id as the current user set up in init. It differs from the member ids used below,
    // so none of the decisions concerns the signed-in user.
    session.user.id = 9;
    MeOrganization organization;
    organization.organizationId = kOrg;
    // The organisation role and the station roles are set independently, so a plain member can
    // still lead stations.
    organization.role = orgAdmin ? OrgRole::OrgAdmin : OrgRole::Member;
    organization.status = MembershipStatus::Active;
    for (qint64 id : ledStations)
        organization.stations.append({id, u"S%1"_s.arg(id), StationRole::StationAdmin});
    // Stations where the user only works. They let a test show that belonging to a station is not
    // enough to see its requests.
    for (qint64 id : otherStations)
        organization.stations.append({id, u"S%1"_s.arg(id), StationRole::Employee});
    session.organization = organization;
    return session;
}

// Keeps the order of the list, so comparing the ids checks the sorting as well as the selection.
QList<qint64> idsOf(const QList<MemberDto> &members)
{
    QList<qint64> ids;
    for (const MemberDto &m : members)
        ids.append(m.userId);
    return ids;
}

// Builds the reply of the members route through the DTO's own toJson, so the client parses back
// what the fixture holds.
Json listJson(const QList<MemberDto> &members)
{
    Json list = Json::array();
    for (const MemberDto &m : members)
        list.push_back(m.toJson());
    return list;
}

// The message text is the same for every code, so a test that expects another wording shows that
// it was not simply taken from the server.
Json refusal(const char *code)
{
    return {{"code", code}, {"message", "Nicht gefunden"}};
}

} // namespace

// The first two tests call plain functions. The others run a decision as a task against the
// loopback server, wait until it is done and then count the recorded requests, which shows what
// was sent and also what was held back.
class JoinRequestActionsTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void openRequests_data();
    void openRequests();
    void notOpenMessages_data();
    void notOpenMessages();
    void approvalConfirmations_data();
    void approvalConfirmations();

    void handledMeanwhileSendsNothing_data();
    void handledMeanwhileSendsNothing();
    void aGoneRefusalIsWordedByASecondRead_data();
    void aGoneRefusalIsWordedByASecondRead();
    void otherFailuresPassUnchanged();

    void declineOfAPendingMemberRemovesIt();
    void anActiveMemberIsRemovedOnlyWhenConfirmed_data();
    void anActiveMemberIsRemovedOnlyWhenConfirmed();
    void shownPendingFoundActiveSendsNothing();

private:
    [[nodiscard]] std::shared_ptr<JoinRequestActions> actions() { return m_env->scope().read(joinRequestActionsProvider); }
    // Adds up both ways a decision can change something, approval and removal, so a result of 0
    // means neither was sent.
    [[nodiscard]] int writes() const
    {
        return m_server->count("POST", kApprove) + m_server->count("DELETE", kMember);
    }
    // Condenses an outcome to one string: empty on success, the message for a request that is no
    // longer open, and a marker for any other error. A failed comparison then shows which of the
    // three happened.
    template<typename T>
    [[nodiscard]] QString notOpenText(const task_runner::Outcome<T> &outcome) const
    {
        if (!outcome.error)
            return {};
        try {
            // A stored exception can only be examined by throwing it again, so the catch clauses
            // sort the error by type.
            std::rethrow_exception(outcome.error);
        } catch (const JoinRequestNotOpen &notOpen) {
            return notOpen.message();
        } catch (...) {
            return u"(another failure)"_s;
        }
    }

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
};

void JoinRequestActionsTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    m_env->scope().overrideWithValue(apiClientProvider,
                                     std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    UserDto user;
    // The current user is supplied directly, so the tests need no sign-in against the server.
    user.id = 9;
    m_env->scope().overrideWithValue(currentUserProvider, std::optional<UserDto>(user));
    // Removal succeeds by default. A DELETE that should not have happened is therefore answered
    // and counted rather than hidden behind an unknown route.
    m_server->on("DELETE", kMember, Reply::empty());
}

void JoinRequestActionsTest::cleanup()
{
    // The scope goes first because it holds the client that points at the server.
    m_env.reset();
    m_server.reset();
}

void JoinRequestActionsTest::openRequests_data()
{
    QTest::addColumn<Session>("session");
    QTest::addColumn<QList<MemberDto>>("members");
    QTest::addColumn<QList<qint64>>("expected");

    // The times are deliberately not in list order, so the expected results cannot come about
    // without sorting.
    const QList<MemberDto> mixed{
        member(1, Active),                                                       // no request
        member(2, Pending, req(7, u"S7"_s, "2025-03-01T08:00:00Z")),         // led station
        member(3, Pending, req(8, u"S8"_s, "2025-03-03T08:00:00Z")),         // another lead's station
        member(4, Pending, req(std::nullopt, std::nullopt, "2025-03-02T08:00:00Z")), // no station
        member(5, Active, req(7, u"S7"_s, "2025-03-04T08:00:00Z")),          // a further station
        member(6, Pending, std::nullopt, "2025-02-15T08:00:00Z"),                // joined without request
    };
    // Member 1 is left out, being active without a request. The others are sorted by request time,
    // 4, 3, 2 and 1 March; member 6 has no request and is placed by the joining date of 15
    // February.
    QTest::newRow("organisation administrator sees all, newest first")
        << sessionOf(true) << mixed << QList<qint64>{5, 3, 4, 2, 6};
    // Member 3 drops out because the user is only an employee at station 8. Members 4 and 6 name
    // no station and are visible to any lead.
    QTest::newRow("lead of station 7: its requests and those without station")
        << sessionOf(false, {7}, {8}) << mixed << QList<qint64>{5, 4, 2, 6};
    // Requests without a station need someone who leads at least one, so an employee of two
    // stations sees nothing.
    QTest::newRow("leading nothing: none, not even without station")
        << sessionOf(false, {}, {7, 8}) << mixed << QList<qint64>{};
    // Both requests have the same time, so the sort must be stable to keep 1 before 2.
    QTest::newRow("equal times keep the list's order")
        << sessionOf(true)
        << QList<MemberDto>{member(1, Pending, req(7, std::nullopt, "2025-03-01T08:00:00Z")),
                            member(2, Pending, req(7, std::nullopt, "2025-03-01T08:00:00Z"))}
        << QList<qint64>{1, 2};
}

void JoinRequestActionsTest::openRequests()
{
    QFETCH(Session, session);
    QFETCH(QList<MemberDto>, members);
    QFETCH(QList<qint64>, expected);
    QCOMPARE(idsOf(openJoinRequests(session, members)), expected);
}

void JoinRequestActionsTest::notOpenMessages_data()
{
    QTest::addColumn<MemberDto>("shown");
    QTest::addColumn<bool>("gone");
    QTest::addColumn<MemberDto>("current");
    QTest::addColumn<QString>("expected");

    const QString approved = u"Person 1 wurde bereits von jemand anderem bestätigt."_s;
    const QString handled
        = u"Die Anfrage von Person 1 ist nicht mehr offen – sie wurde bereits von jemand anderem bearbeitet oder "
          u"zurückgezogen."_s;
    // Only the change from pending to active counts as an approval by someone else. Whether the
    // member has meanwhile asked for a further station, as in the next row, makes no difference.
    QTest::newRow("pending, now active") << member(1, Pending) << false << member(1, Active) << approved;
    QTest::newRow("pending, now active with a request")
        << member(1, Pending) << false << member(1, Active, req(8)) << approved;
    // The empty MemberDto only fills the column, as the gone flag makes the test pass no current
    // member at all.
    QTest::newRow("pending, gone") << member(1, Pending) << true << MemberDto() << handled;
    QTest::newRow("pending, still pending") << member(1, Pending) << false << member(1, Pending) << handled;
    // The member was already active when shown, so being active now says nothing about an
    // approval. Only the request has disappeared, hence the general wording.
    QTest::newRow("active with request, now without")
        << member(1, Active, req(8)) << false << member(1, Active) << handled;
}

void JoinRequestActionsTest::notOpenMessages()
{
    QFETCH(MemberDto, shown);
    QFETCH(bool, gone);
    QFETCH(MemberDto, current);
    QFETCH(QString, expected);
    // An empty optional stands for a member who is no longer in the list.
    const std::optional<MemberDto> now = gone ? std::nullopt : std::optional<MemberDto>(current);
    QCOMPARE(JoinRequestActions::notOpenMessage(shown, now).message(), expected);
}

void JoinRequestActionsTest::approvalConfirmations_data()
{
    QTest::addColumn<MemberDto>("shown");
    QTest::addColumn<std::optional<qint64>>("station");
    QTest::addColumn<std::optional<QString>>("callerName");
    QTest::addColumn<Json>("returnedStations");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<Json>("body");

    const Json seven = Json::array({{{"stationId", 7}, {"stationName", "Kardiologie"}, {"role", "EMPLOYEE"}}});
    // The expected request body. A chosen station is sent together with the employee role,
    // whatever name the confirmation uses.
    const Json employee7{{"stationId", 7}, {"stationRole", "EMPLOYEE"}};
    // Three names compete here, and the one returned by the server beats both the caller's and the
    // one in the request.
    QTest::newRow("the returned member's station first")
        << member(1, Pending, req(7, u"Alt"_s)) << std::optional<qint64>(7) << std::optional<QString>(u"Gewählt"_s)
        << seven << u"Person 1 ist jetzt in Kardiologie."_s << employee7;
    QTest::newRow("else the caller's name")
        << member(1, Pending, req(7, u"Alt"_s)) << std::optional<qint64>(7) << std::optional<QString>(u"Gewählt"_s)
        << Json::array() << u"Person 1 ist jetzt in Gewählt."_s << employee7;
    QTest::newRow("else the request's, for the same station")
        << member(1, Pending, req(7, u"Angefragt"_s)) << std::optional<qint64>(7) << std::optional<QString>()
        << Json::array() << u"Person 1 ist jetzt in Angefragt."_s << employee7;
    // The person asked for station 8 but is approved for 7. Using the request's name would
    // announce the wrong station, so the text names none.
    QTest::newRow("a request for another station names nothing")
        << member(1, Pending, req(8, u"Angefragt"_s)) << std::optional<qint64>(7) << std::optional<QString>()
        << Json::array() << u"Person 1 ist jetzt Mitglied."_s << employee7;
    QTest::newRow("an active member's further station")
        << member(1, Active, req(7)) << std::optional<qint64>(7) << std::optional<QString>() << seven
        << u"Person 1 ist jetzt in Kardiologie."_s << employee7;
    // No station was chosen, so none is named, although both the request and the reply contain
    // one. The body must hold both keys as explicit nulls.
    QTest::newRow("without station: two nulls")
        << member(1, Pending, req(7, u"Angefragt"_s)) << std::optional<qint64>() << std::optional<QString>()
        << seven << u"Person 1 ist jetzt Mitglied."_s << Json{{"stationId", nullptr}, {"stationRole", nullptr}};
}

void JoinRequestActionsTest::approvalConfirmations()
{
    QFETCH(MemberDto, shown);
    QFETCH(std::optional<qint64>, station);
    QFETCH(std::optional<QString>, callerName);
    QFETCH(Json, returnedStations);
    QFETCH(QString, expected);
    QFETCH(Json, body);
    // The approval reads the members first, so the list has to contain the shown request as still
    // open for the POST to go out.
    m_server->on("GET", kMembers, Reply::json(listJson({shown})));
    Json returned = member(1, Active).toJson();
    // Replaces the stations of the returned member, the first source for the name in the
    // confirmation.
    returned["stations"] = returnedStations;
    m_server->on("POST", kApprove, Reply::json(returned));

    const auto outcome = task_runner::start(actions()->approve(kOrg, shown, station, callerName));
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QVERIFY(outcome->ok());
    QCOMPARE(*outcome->value, expected);
    const auto sent = m_server->last("POST", kApprove);
    QVERIFY(sent);
    // The path uses user id 1 and not membership id 10.
    QCOMPARE(sent->path, u"/api/organizations/3/members/1/approve"_s);
    QCOMPARE(sent->json(), body);
}

void JoinRequestActionsTest::handledMeanwhileSendsNothing_data()
{
    QTest::addColumn<bool>("approving");
    QTest::addColumn<Json>("now");
    QTest::addColumn<QString>("expected");
    QTest::newRow("approving what someone else just approved")
        << true << listJson({member(1, Active)}) << u"Person 1 wurde bereits von jemand anderem bestätigt."_s;
    // The list contains only member 2, so the request of member 1 counts as withdrawn and gets the
    // general wording.
    QTest::newRow("declining a withdrawn request")
        << false << listJson({member(2, Active)})
        << u"Die Anfrage von Person 1 ist nicht mehr offen – sie wurde bereits von jemand anderem bearbeitet oder "
           u"zurückgezogen."_s;
}

void JoinRequestActionsTest::handledMeanwhileSendsNothing()
{
    QFETCH(bool, approving);
    QFETCH(Json, now);
    QFETCH(QString, expected);
    m_server->on("GET", kMembers, Reply::json(now));
    const MemberDto shown = member(1, Pending, req(7));
    // Both decisions produce the same kind of task, so one test covers them. Only the chosen one
    // is created.
    const auto outcome = task_runner::start(approving ? actions()->approve(kOrg, shown, 7, u"S7"_s)
                                                      : actions()->decline(kOrg, shown));
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(notOpenText(*outcome), expected);
    QCOMPARE(writes(), 0);
    // One read is enough: it already shows that the request was handled, so there is neither a
    // write nor a second look.
    QCOMPARE(m_server->count("GET", kMembers), 1);
}

void JoinRequestActionsTest::aGoneRefusalIsWordedByASecondRead_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("secondReadFails");
    QTest::addColumn<QString>("expected");
    // In this row the second read finds member 1 active, so the refusal can be explained as an
    // approval by someone else.
    QTest::newRow("409, the second read finds the member approved")
        << 409 << false << u"Person 1 wurde bereits von jemand anderem bestätigt."_s;
    // When the second read fails as well, the current state is unknown, and the general wording
    // takes the place of the read's own error.
    QTest::newRow("404, the second read fails too")
        << 404 << true
        << u"Die Anfrage von Person 1 ist nicht mehr offen – sie wurde bereits von jemand anderem bearbeitet oder "
           u"zurückgezogen."_s;
}

void JoinRequestActionsTest::aGoneRefusalIsWordedByASecondRead()
{
    QFETCH(int, status);
    QFETCH(bool, secondReadFails);
    QFETCH(QString, expected);
    // The first read fails, so the decision goes ahead and the server answers.
    m_server->onSequence("GET", kMembers,
                         {Reply::json(500, refusal("INTERNAL")),
                          secondReadFails ? Reply::json(500, refusal("INTERNAL")) : Reply::json(listJson({member(1, Active)}))});
    // The body says CONFLICT in both rows, even with status 404, so the 404 row shows that a
    // matching error code is not needed.
    m_server->on("POST", kApprove, Reply::json(status, refusal("CONFLICT")));
    const auto outcome = task_runner::start(actions()->approve(kOrg, member(1, Pending, req(7)), 7, u"S7"_s));
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(notOpenText(*outcome), expected);
    QCOMPARE(m_server->count("POST", kApprove), 1);
    // One read before the decision and one after the refusal. The failed first read did not block
    // the approval.
    QCOMPARE(m_server->count("GET", kMembers), 2);
}

void JoinRequestActionsTest::otherFailuresPassUnchanged()
{
    m_server->on("GET", kMembers, Reply::json(listJson({member(1, Pending)})));
    // Replaces the default reply from init, so the removal is refused for lack of permission.
    m_server->on("DELETE", kMember, Reply::json(403, refusal("FORBIDDEN")));
    const auto outcome = task_runner::start(actions()->decline(kOrg, member(1, Pending)));
    QVERIFY(waitUntil([&] { return outcome->done; }));
    // A refusal of this kind does not mean that the request is gone, so the original error must
    // reach the caller. It also needs no second read, as the count below shows.
    QCOMPARE(outcome->errorCode(), u"FORBIDDEN"_s);
    QCOMPARE(m_server->count("GET", kMembers), 1);
}

void JoinRequestActionsTest::declineOfAPendingMemberRemovesIt()
{
    m_server->on("GET", kMembers, Reply::json(listJson({member(1, Pending)})));
    // No confirmation is passed, since declining a pending member does not require one.
    const auto outcome = task_runner::start(actions()->decline(kOrg, member(1, Pending)));
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QVERIFY(outcome->ok());
    QCOMPARE(*outcome->value, u"Anfrage von Person 1 abgelehnt."_s);
    QCOMPARE(m_server->last("DELETE", kMember)->path, u"/api/organizations/3/members/1"_s);
}

void JoinRequestActionsTest::anActiveMemberIsRemovedOnlyWhenConfirmed_data()
{
    QTest::addColumn<bool>("readFails");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<int>("deletes");
    // The number of removals follows the confirmation alone. A failed read neither blocks a
    // confirmed removal nor lets an unconfirmed one through.
    QTest::newRow("confirmed") << false << true << 1;
    QTest::newRow("confirmed, the read failed") << true << true << 1;
    QTest::newRow("unconfirmed") << false << false << 0;
    QTest::newRow("unconfirmed, the read failed") << true << false << 0;
}

void JoinRequestActionsTest::anActiveMemberIsRemovedOnlyWhenConfirmed()
{
    QFETCH(bool, readFails);
    QFETCH(bool, confirmed);
    QFETCH(int, deletes);
    // An active member asking for a further station. Declining here ends the whole membership and
    // not just the request, hence the confirmation.
    const MemberDto shown = member(1, Active, req(8));
    m_server->on("GET", kMembers, readFails ? Reply::json(500, refusal("INTERNAL")) : Reply::json(listJson({shown})));
    const auto outcome = task_runner::start(
        actions()->decline(kOrg, shown, confirmed ? MemberRemoval::Confirmed : MemberRemoval::NotConfirmed));
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(m_server->count("DELETE", kMember), deletes);
    // The success text says "entfernt" rather than "abgelehnt", because an active member was
    // removed. Without confirmation the task ends in an error instead of passing silently.
    if (confirmed)
        QCOMPARE(*outcome->value, u"Person 1 wurde entfernt."_s);
    else
        QVERIFY(outcome->error);
}

void JoinRequestActionsTest::shownPendingFoundActiveSendsNothing()
{
    // Approved by someone else, and asking for a further station by now.
    m_server->on("GET", kMembers, Reply::json(listJson({member(1, Active, req(8))})));
    // The user saw a pending request for station 7 and wanted to decline that. The member is
    // active by now, so a DELETE would remove an approved member; the fresh read stops it.
    const auto outcome = task_runner::start(actions()->decline(kOrg, member(1, Pending, req(7))));
    QVERIFY(waitUntil([&] { return outcome->done; }));
    // The new request for station 8 does not make the old one count as open. The change from
    // pending to active decides the wording.
    QCOMPARE(notOpenText(*outcome), u"Person 1 wurde bereits von jemand anderem bestätigt."_s);
    QCOMPARE(writes(), 0);
}

VELMORANTHIX_TEST_MAIN(JoinRequestActionsTest)

} // namespace join_request_actions_test
#include "join_request_actions_test.moc"
