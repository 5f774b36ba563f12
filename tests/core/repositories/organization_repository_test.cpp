/*
 * Checks the requests of the organisation, station and login code repositories against a test
 * server, along with the results they make of the replies. The helpers at the top build the reply
 * JSON, which several rows share. requests_data() puts the calls of all three repositories into
 * one table, and requests() runs it row by row through verifyRequestRow. The other two slots cover
 * a call that has to fail before anything is sent, and failures that come from the server's reply.
 * One fixture serves all slots, so its request log and its replies can carry over from one to the
 * next.
 */
#include "core/repositories/login_code_repository.h"
#include "core/repositories/organization_repository.h"
#include "core/repositories/station_repository.h"

#include "core/repositories/repository_test_support.h"

#include "support/test_main.h"

#include <QTest>

#include <stdexcept>

namespace organization_repository_test {

using namespace repository_testing;
using Reply = HttpTestServer::Reply;

namespace {

Json orgJson()
{
    return recorded<OrganizationDto>([](OrganizationDto &r) {
        r.id = 1;
        r.name = QStringLiteral("LK Nord");
        r.createdAt = kStamp;
    });
}

Json memberJson()
{
    return recorded<MemberDto>([](MemberDto &r) {
        r.userId = 7;
        r.joinedAt = kStamp;
    });
}

Json stationMemberJson() { return recorded<StationMemberDto>([](StationMemberDto &r) { r.userId = 7; }); }

Json loginCodeJson()
{
    return recorded<LoginCodeDto>([](LoginCodeDto &r) {
        r.id = 44;
        r.expiresAt = kStamp;
    });
}

// Put together by hand: the code's own record sits under "code", next to the secret that the rows
// for new codes compare.
Json createdCodeJson()
{
    return Json{{"code", loginCodeJson()}, {"secret", "s3cr3t"}, {"displayCode", "ABCD-EFGH-JKLM"}, {"qrPayload", "q"}};
}

// The created codes' secrets: the record has no JSON form of its own.
QCoro::Task<Json> secretsOf(QCoro::Task<QList<LoginCodeCreatedDto>> task)
{
    // A QCoro task can only be moved, and awaiting it uses it up. It came in by value, so it lives
    // in this coroutine until the codes are there.
    const auto created = co_await std::move(task);
    Json out = Json::array();
    for (const auto &code : created)
        out.push_back(toStd(code.secret));
    co_return out;
}

} // namespace

class OrganizationRepositoryTest final : public QObject {
    Q_OBJECT

private slots:
    void requests_data();
    void requests() { verifyRequestRow(m_fixture); }
    void addMemberNeedsThePerson();
    void failuresPassThrough();

private:
    // Shared by all slots. The catch-all reply of failuresPassThrough() is set in the slot
    // declared last, so no later slot runs into it.
    Fixture m_fixture;
};

void OrganizationRepositoryTest::requests_data()
{
    // QTest wants the columns before any row.
    addRequestColumns();
    // This lambda and the two like it below build a repository from the client that the running
    // row passes in. The rows copy them, because this function has returned by the time a row
    // runs.
    const auto orgs = [](auto client) { return OrganizationRepository(client); };
    const Json invitation = recorded<InvitationDto>([](InvitationDto &r) {
        r.id = 3;
        r.createdAt = kStamp;
    });
    addRow("organisation", [=](auto c) { return result(orgs(c).getOrganization(1)); },
           Sent{"GET", "/organizations/1", "", std::nullopt}, orgJson());
    addRow("found", [=](auto c) { return result(orgs(c).createOrganization(QStringLiteral("LK Nord"))); },
           Sent{"POST", "/organizations", "", Json{{"name", "LK Nord"}}}, orgJson());
    // The reply still has the old name. The row checks that the new name is sent and that the
    // server's answer, whatever it holds, is what the caller gets.
    addRow("rename", [=](auto c) { return result(orgs(c).updateOrganization(1, QStringLiteral("LK Süd"))); },
           Sent{"PUT", "/organizations/1", "", Json{{"name", "LK Süd"}}}, orgJson());
    // The other DELETE rows in this table send no body; this one has to carry the name.
    addRow("delete sends the name in its body", [=](auto c) { return result(orgs(c).deleteOrganization(1, QStringLiteral("LK Nord"))); },
           Sent{"DELETE", "/organizations/1", "", Json{{"name", "LK Nord"}}}, Reply::empty(204), Json("done"));
    // The result is the bare address, taken out of the reply's "url" field.
    addRow("export link: no body", [=](auto c) { return result(orgs(c).exportLink(1)); },
           Sent{"POST", "/organizations/1/export-link", "", std::nullopt},
           Reply::json(Json{{"url", "https://files.example.at/org.zip"}}), Json("https://files.example.at/org.zip"));
    addRow("members", [=](auto c) { return result(orgs(c).getMembers(1)); },
           Sent{"GET", "/organizations/1/members", "", std::nullopt}, Json::array({memberJson()}));
    // Roles travel under their wire names: OrgRole::OrgAdmin becomes "ORG_ADMIN".
    addRow("member role", [=](auto c) { return result(orgs(c).updateMemberRole(1, 7, OrgRole::OrgAdmin)); },
           Sent{"PUT", "/organizations/1/members/7", "", Json{{"role", "ORG_ADMIN"}}}, memberJson());
    addRow("remove member", [=](auto c) { return result(orgs(c).removeMember(1, 7)); },
           Sent{"DELETE", "/organizations/1/members/7", "", std::nullopt}, Reply::empty(204), Json("done"));
    // Missing values are sent as null here and not left out. The row for completing a login code
    // without gender expects the opposite.
    addRow("approve without station", [=](auto c) { return result(orgs(c).approveMember(1, 7, std::nullopt, std::nullopt)); },
           Sent{"POST", "/organizations/1/members/7/approve", "", Json{{"stationId", nullptr}, {"stationRole", nullptr}}}, memberJson());
    addRow("approve into a station",
           [=](auto c) { return result(orgs(c).approveMember(1, 7, qint64(4), StationRole::Employee)); },
           Sent{"POST", "/organizations/1/members/7/approve", "", Json{{"stationId", 4}, {"stationRole", "EMPLOYEE"}}}, memberJson());
    addRow("invitations", [=](auto c) { return result(orgs(c).getInvitations(1)); },
           Sent{"GET", "/organizations/1/invitations", "", std::nullopt}, Json::array({invitation}));
    // The same rule as for approving: without a station both station fields are there and null.
    addRow("invite",
           [=](auto c) { return result(orgs(c).createInvitation(1, QStringLiteral("neu@lk.at"), OrgRole::Member, std::nullopt, std::nullopt)); },
           Sent{"POST", "/organizations/1/invitations", "",
                Json{{"email", "neu@lk.at"}, {"role", "MEMBER"}, {"stationId", nullptr}, {"stationRole", nullptr}}},
           invitation);
    // The path has no user id, unlike the one for removing a member.
    addRow("withdraw membership", [=](auto c) { return result(orgs(c).withdrawMembership(1)); },
           Sent{"DELETE", "/organizations/1/membership", "", std::nullopt}, Reply::empty(204), Json("done"));

    const auto stations = [](auto client) { return StationRepository(client); };
    const Json station = recorded<StationDto>([](StationDto &r) { r.id = 4; });
    StationMemberUpsert member;
    // addStationMember() needs the person and throws without one, as addMemberNeedsThePerson()
    // shows.
    member.userId = 7;
    EmployeeCreate employee;
    employee.firstName = QStringLiteral("Eva");
    employee.lastName = QStringLiteral("Huber");
    ContactUpdate contact;
    contact.firstName = QStringLiteral("Eva");
    contact.lastName = QStringLiteral("Huber");
    addRow("stations", [=](auto c) { return result(stations(c).getStations(1)); },
           Sent{"GET", "/organizations/1/stations", "", std::nullopt}, Json::array({station}));
    // An absent description still has its key in the body, with null as value.
    addRow("create station without description sends null",
           [=](auto c) { return result(stations(c).createStation(1, QStringLiteral("3B"), std::nullopt)); },
           Sent{"POST", "/organizations/1/stations", "", Json{{"name", "3B"}, {"description", nullptr}}}, station);
    addRow("update station", [=](auto c) { return result(stations(c).updateStation(4, QStringLiteral("3B"), QStringLiteral("Chirurgie"))); },
           Sent{"PUT", "/stations/4", "", Json{{"name", "3B"}, {"description", "Chirurgie"}}}, station);
    addRow("delete station", [=](auto c) { return result(stations(c).deleteStation(4)); },
           Sent{"DELETE", "/stations/4", "", std::nullopt}, Reply::empty(204), Json("done"));
    addRow("station members", [=](auto c) { return result(stations(c).getStationMembers(4)); },
           Sent{"GET", "/stations/4/members", "", std::nullopt}, Json::array({stationMemberJson()}));
    addRow("add member", [=](auto c) { return result(stations(c).addStationMember(4, member)); },
           Sent{"POST", "/stations/4/members", "", member.toJson()}, stationMemberJson());
    // An upsert without userId is fine here, since the person is already in the path.
    addRow("update member", [=](auto c) { return result(stations(c).updateStationMember(4, 7, StationMemberUpsert{})); },
           Sent{"PUT", "/stations/4/members/7", "", StationMemberUpsert{}.toJson()}, stationMemberJson());
    addRow("remove from station", [=](auto c) { return result(stations(c).removeStationMember(4, 7)); },
           Sent{"DELETE", "/stations/4/members/7", "", std::nullopt}, Reply::empty(204), Json("done"));
    addRow("new employee", [=](auto c) { return result(stations(c).createEmployee(4, employee)); },
           Sent{"POST", "/stations/4/employees", "", employee.toJson()}, stationMemberJson());
    addRow("contact", [=](auto c) { return result(stations(c).updateContact(4, 7, contact)); },
           Sent{"PUT", "/stations/4/members/7/contact", "", contact.toJson()}, stationMemberJson());
    // Removing the number takes an explicit null under "phone"; an empty body would not match.
    addRow("phone removed", [=](auto c) { return result(stations(c).updateMemberPhone(4, 7, std::nullopt)); },
           Sent{"PUT", "/stations/4/members/7/phone", "", Json{{"phone", nullptr}}}, stationMemberJson());
    addRow("login link", [=](auto c) { return result(stations(c).sendLoginLink(4, 7)); },
           Sent{"POST", "/stations/4/members/7/login-link", "", std::nullopt},
           recorded<LoginLinkResponse>([](LoginLinkResponse &r) { r.sentTo = QStringLiteral("e***@lk.at"); }));
    // An empty reply counts as success and gives a LoginLinkResponse with its default values.
    addRow("login link, empty reply", [=](auto c) { return result(stations(c).sendLoginLink(4, 7)); },
           Sent{"POST", "/stations/4/members/7/login-link", "", std::nullopt}, Reply::empty(204), LoginLinkResponse{}.toJson());

    const auto codes = [](auto client) { return LoginCodeRepository(client); };
    // Only the expected body of the "create code" row comes from this request. The row builds its
    // own, and the two have to stay equal.
    LoginCodeCreateRequest create;
    create.userId = 7;
    create.stationId = 4;
    create.validDays = 14;
    // Filters that are not given leave no trace in the query, not even an empty key.
    addRow("codes: nothing given, no query", [=](auto c) { return result(codes(c).list(1)); },
           Sent{"GET", "/organizations/1/login-codes", "", std::nullopt}, Json::array({loginCodeJson()}));
    addRow("codes of a station", [=](auto c) { return result(codes(c).list(1, std::nullopt, std::nullopt, qint64(4))); },
           Sent{"GET", "/organizations/1/login-codes", "stationId=4", std::nullopt}, Json::array({loginCodeJson()}));
    // Only the filters that are set appear, status before userId, and the status goes out as
    // "ACTIVE".
    addRow("active codes of a person", [=](auto c) { return result(codes(c).list(1, LoginCodeStatus::Active, qint64(7))); },
           Sent{"GET", "/organizations/1/login-codes", "status=ACTIVE&userId=7", std::nullopt}, Json::array({loginCodeJson()}));
    addRow("create code",
           [](std::shared_ptr<ApiClient> c) -> QCoro::Task<Json> {
               // The request is a local of the coroutine, so it stays alive while create() is
               // awaited. A captured one would belong to the closure, which may be gone by then.
               // The client comes in by value for the same reason.
               LoginCodeCreateRequest request;
               request.userId = 7;
               request.stationId = 4;
               request.validDays = 14;
               const auto created = co_await LoginCodeRepository(c).create(1, request);
               // Only the secret is compared, as the created record has no toJson() to compare as
               // a whole.
               co_return Json(toStd(created.secret));
           },
           Sent{"POST", "/organizations/1/login-codes", "", create.toJson()}, Reply::json(createdCodeJson()), Json("s3cr3t"));
    // The call names the station and the people but no validity, and the body still has to say
    // validDays 30. The single code above sets its 14 days itself.
    addRow("batch", [](auto c) { return secretsOf(LoginCodeRepository(c).createBatch(1, 4, {7, 8})); },
           Sent{"POST", "/organizations/1/login-codes/batch", "", Json{{"userIds", {7, 8}}, {"stationId", 4}, {"validDays", 30}}},
           Reply::json(Json::array({createdCodeJson()})), Json::array({"s3cr3t"}));
    addRow("revoke", [=](auto c) { return result(codes(c).revoke(1, 44)); },
           Sent{"POST", "/organizations/1/login-codes/44/revoke", "", std::nullopt}, loginCodeJson());
    addRow("send by e-mail", [=](auto c) { return result(codes(c).sendEmail(1, 44, QStringLiteral("eva@lk.at"), QStringLiteral("s3cr3t"))); },
           Sent{"POST", "/organizations/1/login-codes/44/email", "", Json{{"email", "eva@lk.at"}, {"secret", "s3cr3t"}}}, loginCodeJson());
    // The items keep their order, and the layout "LETTER" is filled in without the caller naming
    // it. The result is the reply's bytes as they came, not parsed JSON.
    addRow("pdf sheet", [=](auto c) { return result(codes(c).pdf({LoginCodePdfItem{44, QStringLiteral("a")}, LoginCodePdfItem{45, QStringLiteral("b")}})); },
           Sent{"POST", "/login-codes/pdf", "",
                Json{{"items", Json::array({Json{{"codeId", 44}, {"secret", "a"}}, Json{{"codeId", 45}, {"secret", "b"}}})},
                     {"layout", "LETTER"}}},
           Reply::bytes(200, "%PDF-1.4", "application/pdf"), Json("%PDF-1.4"));
    const Json redeemed = recorded<LoginCodeRedeemResponse>([](LoginCodeRedeemResponse &r) { r.organizationName = QStringLiteral("LK Nord"); });
    // The false at the end of Sent says that the request must carry no token, which also holds for
    // the two rows below.
    addRow("redeem goes without token",
           [=](auto c) { return result(codes(c).redeem(QStringLiteral("ABCDEFGHJKLM"), QStringLiteral("Gerät"))); },
           Sent{"POST", "/auth/login-code", "", Json{{"code", "ABCDEFGHJKLM"}, {"deviceName", "Gerät"}}, false}, redeemed);
    addRow("complete without gender and e-mail",
           [=](auto c) {
               // The call takes the device name second, while the body names each value. The four
               // texts differ, so two swapped arguments would fail the row.
               return result(codes(c).complete(QStringLiteral("ABCDEFGHJKLM"), QStringLiteral("Gerät"), QStringLiteral("Eva"),
                                               QStringLiteral("Huber"), std::nullopt, std::nullopt));
           },
           Sent{"POST", "/auth/login-code/complete", "",
                Json{{"code", "ABCDEFGHJKLM"}, {"firstName", "Eva"}, {"lastName", "Huber"}, {"deviceName", "Gerät"}}, false},
           redeemed);
    // With both values given their keys appear, and Gender::Female goes out as "FEMALE". In the
    // row above the keys are missing altogether.
    addRow("complete with gender and e-mail",
           [=](auto c) {
               return result(codes(c).complete(QStringLiteral("ABCDEFGHJKLM"), QStringLiteral("Gerät"), QStringLiteral("Eva"),
                                               QStringLiteral("Huber"), Gender::Female, QStringLiteral("eva@lk.at")));
           },
           Sent{"POST", "/auth/login-code/complete", "",
                Json{{"code", "ABCDEFGHJKLM"}, {"firstName", "Eva"}, {"lastName", "Huber"}, {"gender", "FEMALE"},
                     {"email", "eva@lk.at"}, {"deviceName", "Gerät"}},
                false},
           redeemed);
}

// A new member without userId has to be turned down on the client's side, before any request is
// made.
void OrganizationRepositoryTest::addMemberNeedsThePerson()
{
    // The rows before this slot left their requests in the shared log, and the check at the end
    // needs it empty.
    m_fixture.server().clearLog();
    const auto outcome = task_runner::run(StationRepository(m_fixture.client()).addStationMember(4, StationMemberUpsert{}));
    // Has to come before the rethrow, because rethrowing a null exception_ptr is undefined
    // behaviour.
    QVERIFY(outcome.error);
    try {
        // The task hands its exception over as a pointer, so throwing it again is the way to learn
        // its type and text.
        std::rethrow_exception(outcome.error);
    } catch (const std::invalid_argument &error) {
        QVERIFY(QString::fromUtf8(error.what()).contains(QLatin1String("userId is required")));
    } catch (...) {
        QFAIL("not an invalid argument");
    }
    // Shows that the error came before the network: had the request gone out first, the log would
    // hold it.
    QVERIFY(m_fixture.server().requests().isEmpty());
}

// First a refusal with an error body, whose status has to reach the caller, then a reply that
// succeeds but is of no use.
void OrganizationRepositoryTest::failuresPassThrough()
{
    const auto refusal = m_fixture.refusal([](auto c) { return result(OrganizationRepository(c).getMembers(1)); }, 403,
                                           Json{{"error", "FORBIDDEN"}, {"message", "Keine Berechtigung."}});
    QVERIFY(refusal);
    QCOMPARE(refusal->statusCode(), 403);
    // The PDF sheet refuses an empty reply.
    m_fixture.server().on("*", QStringLiteral("/*"), Reply::empty(200));
    // Status 200 with no bytes is not a PDF, so the call has to report INVALID_RESPONSE and not
    // hand an empty document to its caller.
    const auto pdf = task_runner::run(LoginCodeRepository(m_fixture.client()).pdf({LoginCodePdfItem{44, QStringLiteral("a")}}));
    QCOMPARE(pdf.errorCode(), QStringLiteral("INVALID_RESPONSE"));
}

VELMORANTHIX_TEST_GUILESS_MAIN(OrganizationRepositoryTest)

} // namespace organization_repository_test
#include "organization_repository_test.moc"
