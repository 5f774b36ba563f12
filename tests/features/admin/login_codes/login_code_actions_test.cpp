// The login-code actions against the loopback server: the bodies of the
// creations, the revocation of a person's active codes, the e-mail and the
// PDF, which lists reload after each; the issuing rule and the wording of
// failures as tables.

#include "features/admin/login_codes/login_code_actions.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/auth/session_providers.h"
#include "core/models/organization_models.h"
#include "core/models/station_models.h"
#include "core/session/session_controller.h"
#include "features/admin/admin_providers.h"

#include "../../../core/api/task_runner.h"
#include "../login_code_samples.h"
#include "support/http_test_server.h"
#include "support/test_main.h"
#include "support/test_scope.h"

#include <QFloat16>
#include <QTest>

#include <nlohmann/json.hpp>

#include <memory>
#include <stdexcept>

namespace login_code_actions_test {

using Reply = HttpTestServer::Reply;
using testing_support::TestScope;
using testing_support::waitUntil;
using namespace Qt::StringLiterals;
using namespace login_code_samples;

namespace {

// The 3 and the 7 in these two paths repeat kOrg and kStation from the samples. Change one side
// alone and the requests of the actions miss the routes registered here.
const QString kCodes = u"/api/organizations/3/login-codes"_s;
const QString kTeam = u"/api/stations/7/members"_s;

// The selected station is kStation for each viewer. StationAdminElsewhere is a mere employee there
// and holds the admin role only at station 8.
enum class Viewer { OrgAdmin, StationAdmin, StationAdminElsewhere };
enum class Person { Employee, StationAdminHere };
// What the organisation's member list knows about the person. None stands for no entry at hand, as
// while that list is still loading.
enum class Record { None, Plain, OrgAdmin, StationAdminElsewhere };

// Builds the viewer's session from two independent choices: the organisation role, and the role at
// kStation. User id 9 differs from the person's id 20, so no row of the table has somebody issuing
// a code for themselves.
Session sessionOf(Viewer viewer)
{
    Session session;
    session.user.id = 9;
    MeOrganization organization;
    organization.organizationId = kOrg;
    organization.status = MembershipStatus::Active;
    organization.role = viewer == Viewer::OrgAdmin ? OrgRole::OrgAdmin : OrgRole::Member;
    const StationRole here = viewer == Viewer::StationAdmin ? StationRole::StationAdmin : StationRole::Employee;
    organization.stations = {StationRoleRef{kStation, u"Chirurgie"_s, here}};
    // Station 8 joins the list but is not the selected one, so an admin role found here must not
    // count for kStation.
    if (viewer == Viewer::StationAdminElsewhere)
        organization.stations.append(StationRoleRef{8, u"Interne"_s, StationRole::StationAdmin});
    session.organization = organization;
    // Carries the same role as the entry in the organisation's stations. Keep the two equal, or a
    // row's result would depend on which of them the rule reads.
    session.station = StationChoice{kStation, u"Chirurgie"_s, here};
    return session;
}

std::optional<MemberDto> recordOf(Record record)
{
    if (record == Record::None)
        return std::nullopt;
    MemberDto member;
    // Must be the same id as the StationMemberDto in whoMayReceiveACode, since both describe one
    // person.
    member.userId = 20;
    member.role = record == Record::OrgAdmin ? OrgRole::OrgAdmin : OrgRole::Member;
    // The record says Employee at kStation even when the row's person is a station admin there, so
    // such a row is decided by the StationMemberDto alone.
    member.stations = {StationRoleRef{kStation, u"Chirurgie"_s, StationRole::Employee}};
    if (record == Record::StationAdminElsewhere)
        member.stations.append(StationRoleRef{8, u"Interne"_s, StationRole::StationAdmin});
    return member;
}

// Packs the failure as an exception_ptr, so a table column can hold it without anything being
// thrown. The fixed message shows up in a result only where the wording falls back on the server's
// own text.
std::exception_ptr refusal(const char *code, int status = 409)
{
    return std::make_exception_ptr(ApiException(status, QString::fromLatin1(code), u"Die Meldung des Servers."_s));
}

} // namespace

// QTest runs init and cleanup around each test function and, for the table tests, around each row,
// so routes, recorded requests and provider state don't carry over from one row to the next.
class LoginCodeActionsTest final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void whoMayReceiveACode_data();
    void whoMayReceiveACode();
    void failureTexts_data();
    void failureTexts();

    void creationBodies_data();
    void creationBodies();
    void aBatchKeepsTheServersOrder();
    void revokingSkipsInvitationsAndReloadsEvenWhenNoneWasActive();
    void aFailingRevocationStopsAndReloadsNothing();
    void sendingMailsTheTrimmedAddressAndReloadsOnlyCodeLists();
    void thePdfSendsItsItemsInOrder();
    void anEmptyPdfReplyFails();

private:
    ProviderScope &scope() { return m_env->scope(); }
    LoginCodeActions &actions() { return *scope().read(loginCodeActionsProvider); }
    // Watches a station team and a code list, and waits until both loaded.
    void watchLists();
    // Compares the path without its query, so a lookup by userId counts together with the watched
    // code list.
    [[nodiscard]] int count(const QByteArray &method, const QString &path) const;
    [[nodiscard]] QList<HttpTestServer::Request> posts() const;

    std::unique_ptr<HttpTestServer> m_server;
    std::unique_ptr<TestScope> m_env;
    // Keeps the listeners of watchLists alive for the rest of the test. The reload checks count on
    // the two lists still being watched when an action has run.
    QList<std::shared_ptr<ProviderSubscription>> m_held;
};

// The server comes first because the client needs its URL, and the client is overridden before a
// test reads any provider. The two GET routes are defaults: tests that need other codes register
// kCodes again before they call watchLists.
void LoginCodeActionsTest::init()
{
    m_server = std::make_unique<HttpTestServer>();
    m_env = std::make_unique<TestScope>();
    scope().overrideWithValue(apiClientProvider, std::make_shared<ApiClient>(m_server->url(u"/api"_s), makeHttpClient()));
    m_server->on("GET", kTeam, Reply::json(Json::array({{{"userId", 20}, {"displayName", "Eva Berger"}, {"role", "EMPLOYEE"}}})));
    m_server->on("GET", kCodes, Reply::json(Json::array({codeJson(1)})));
}

// Tears down in reverse order of use: the subscriptions belong to the scope, and the scope's
// client talks to the server.
void LoginCodeActionsTest::cleanup()
{
    m_held.clear();
    m_env.reset();
    m_server.reset();
}

// Call it after the test's routes are registered, as it sends the first GET of both lists, and
// before taking any "before" count.
void LoginCodeActionsTest::watchLists()
{
    // Without a userId, which is how the route handlers below tell this list from the lookup made
    // by revokeActiveOf.
    const LoginCodeQuery query{
        .organizationId = kOrg, .status = LoginCodeStatus::Active, .stationId = kStation, .userId = std::nullopt};
    m_held.append(std::make_shared<ProviderSubscription>(scope().listen(stationMembersProvider(kStation), [](const auto &) {})));
    m_held.append(std::make_shared<ProviderSubscription>(scope().listen(loginCodesProvider(query), [](const auto &) {})));
    // Waits for both values, so that a first load still under way isn't mistaken later for a
    // reload.
    QVERIFY(waitUntil([&] {
        return scope().read(stationMembersProvider(kStation)).hasValue() && scope().read(loginCodesProvider(query)).hasValue();
    }));
}

int LoginCodeActionsTest::count(const QByteArray &method, const QString &path) const
{
    int n = 0;
    for (const auto &request : m_server->requests())
        n += request.method == method && request.path == path ? 1 : 0;
    return n;
}

// Leaves out the GETs of the watched lists, so first() is the action's own first request, and
// keeps the order in which the server recorded them.
QList<HttpTestServer::Request> LoginCodeActionsTest::posts() const
{
    QList<HttpTestServer::Request> result;
    for (const auto &request : m_server->requests()) {
        if (request.method == "POST")
            result.append(request);
    }
    return result;
}

void LoginCodeActionsTest::whoMayReceiveACode_data()
{
    QTest::addColumn<Viewer>("viewer");
    QTest::addColumn<Person>("person");
    QTest::addColumn<Record>("record");
    QTest::addColumn<bool>("may");
    // Expects true without a record, so an organisation admin doesn't depend on the member list.
    QTest::newRow("organisation admin, even for a station admin")
        << Viewer::OrgAdmin << Person::StationAdminHere << Record::None << true;
    // The record is plain here, so only the role in the StationMemberDto can lead to the refusal.
    QTest::newRow("station admin, another station admin here")
        << Viewer::StationAdmin << Person::StationAdminHere << Record::Plain << false;
    // The reverse case: an employee at the station, refused because of the organisation role that
    // only the record holds.
    QTest::newRow("station admin, an organisation admin")
        << Viewer::StationAdmin << Person::Employee << Record::OrgAdmin << false;
    // Refused for the role at station 8, although the person is an employee at kStation.
    QTest::newRow("station admin, a station admin elsewhere")
        << Viewer::StationAdmin << Person::Employee << Record::StationAdminElsewhere << false;
    QTest::newRow("station admin, a plain employee") << Viewer::StationAdmin << Person::Employee << Record::Plain << true;
    // A missing record doesn't block a station admin; the StationMemberDto alone decides until the
    // list is there.
    QTest::newRow("station admin, member list still loading")
        << Viewer::StationAdmin << Person::Employee << Record::None << true;
    QTest::newRow("no admin of the selected station")
        << Viewer::StationAdminElsewhere << Person::Employee << Record::Plain << false;
}

void LoginCodeActionsTest::whoMayReceiveACode()
{
    QFETCH(Viewer, viewer);
    QFETCH(Person, person);
    QFETCH(Record, record);
    QFETCH(bool, may);
    StationMemberDto member;
    member.userId = 20;
    member.role = person == Person::StationAdminHere ? StationRole::StationAdmin : StationRole::Employee;
    QCOMPARE(canIssueLoginCode(sessionOf(viewer), member, recordOf(record)), may);
}

// Each row pairs a failure with the exact German text expected. The rows cover server codes with
// their own wording, a code that falls back on the server's message, a time-out, a nested
// exception and one that isn't an ApiException.
void LoginCodeActionsTest::failureTexts_data()
{
    QTest::addColumn<std::exception_ptr>("failure");
    QTest::addColumn<QString>("text");
    const QString gone = u"Dieser Code ist nicht mehr gültig – erstelle einfach einen neuen."_s;
    QTest::newRow("expired") << refusal("LOGIN_CODE_EXPIRED", 410) << gone;
    QTest::newRow("revoked") << refusal("LOGIN_CODE_REVOKED") << gone;
    QTest::newRow("used") << refusal("LOGIN_CODE_USED") << gone;
    QTest::newRow("invalid") << refusal("INVALID_LOGIN_CODE", 400)
                             << u"Der Code passt nicht mehr – erstelle einfach einen neuen."_s;
    QTest::newRow("conflict") << refusal("CONFLICT") << u"Der Code wurde bereits eingelöst."_s;
    // FORBIDDEN has no wording of its own, so the message given in refusal comes through
    // unchanged.
    QTest::newRow("another code") << refusal("FORBIDDEN", 403) << u"Die Meldung des Servers."_s;
    QTest::newRow("time-out") << std::make_exception_ptr(ApiException::timeout({}))
                              << u"Zeitüberschreitung – der Server antwortet nicht."_s;
    // Builds a runtime_error with the CONFLICT failure nested inside. throw_with_nested picks up
    // the exception being handled, so it has to run inside the inner catch, and current_exception
    // inside the outer one. The expected text equals that of the plain conflict row, so the
    // description has to look through the wrapper.
    std::exception_ptr wrapped;
    try {
        try {
            std::rethrow_exception(refusal("CONFLICT"));
        } catch (...) {
            std::throw_with_nested(std::runtime_error("provider"));
        }
    } catch (...) {
        wrapped = std::current_exception();
    }
    QTest::newRow("wrapped") << wrapped << u"Der Code wurde bereits eingelöst."_s;
    QTest::newRow("no server failure") << std::make_exception_ptr(std::logic_error("x"))
                                       << u"Ein unerwarteter Fehler ist aufgetreten."_s;
}

void LoginCodeActionsTest::failureTexts()
{
    QFETCH(std::exception_ptr, failure);
    QFETCH(QString, text);
    QCOMPARE(describeLoginCodeAdminError(failure), text);
}

void LoginCodeActionsTest::creationBodies_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("body");
    // The test passes no number of days for a member; the 30 comes from the action itself.
    QTest::newRow("member")
        << 0 << uR"({"kind":"PERSONAL_LOGIN","userId":20,"stationId":7,"validDays":30})"_s;
    // The blank last name must be missing from the prefill, not sent as an empty string, and the
    // first name arrives trimmed.
    QTest::newRow("invitation with a prefill")
        << 1 << uR"({"kind":"PERSONAL_INVITE","stationId":7,"prefill":{"firstName":"Lena","gender":"FEMALE"},"validDays":14})"_s;
    // A first name of spaces only leaves nothing to prefill, so the whole "prefill" key is absent.
    QTest::newRow("invitation with an empty prefill")
        << 2 << uR"({"kind":"PERSONAL_INVITE","stationId":7,"validDays":7})"_s;
}

void LoginCodeActionsTest::creationBodies()
{
    QFETCH(int, which);
    QFETCH(QString, body);
    m_server->on("POST", kCodes, Reply::json(createdJson(5, barePayload())));
    watchLists();
    // Taken once both lists have loaded; any higher count later is a reload caused by the
    // creation.
    const int teamBefore = count("GET", kTeam);
    const int codesBefore = count("GET", kCodes);
    LoginCodePrefill prefill;
    if (which == 1) {
        prefill.firstName = u"  Lena "_s;
        prefill.lastName = u"   "_s;
        prefill.gender = Gender::Female;
    } else if (which == 2) {
        prefill.firstName = u"  "_s;
    }
    auto outcome = which == 0 ? task_runner::run(actions().createForMember(kOrg, kStation, 20))
                              : task_runner::run(actions().createInvite(kOrg, prefill, kStation, which == 1 ? 14 : 7));
    QVERIFY(outcome.ok());
    // createdJson builds the secret from the id, so SECRET-5 shows that the answer to this POST
    // was decoded.
    QCOMPARE(outcome.value->secret, u"SECRET-5"_s);
    QCOMPARE(posts().size(), 1);
    // Both sides are parsed JSON, so spacing in the table's text doesn't matter, while an extra or
    // missing key fails the test.
    QCOMPARE(posts().first().json(), Json::parse(body.toStdString()));
    // Every list reloads: the team shows the member's code state.
    QVERIFY(waitUntil([&] { return count("GET", kTeam) > teamBefore && count("GET", kCodes) > codesBefore; }));
}

void LoginCodeActionsTest::aBatchKeepsTheServersOrder()
{
    // Id 8 "Zora" stands before id 6 "Anna", so sorting by id or by name would put the wrong code
    // first.
    m_server->on("POST", kCodes + u"/batch"_s,
                 Reply::json(Json::array({createdJson(8, barePayload(), "Zora"), createdJson(6, barePayload(), "Anna")})));
    const auto outcome = task_runner::run(actions().createBatch(kOrg, kStation, {30, 20}));
    QVERIFY(outcome.ok());
    QCOMPARE(outcome.value->size(), 2);
    QCOMPARE(outcome.value->at(0).code.id, 8);
    // The user ids go out as passed, 30 before 20, with one station and one validity for the whole
    // batch.
    QCOMPARE(posts().first().json(), Json::parse(R"({"userIds":[30,20],"stationId":7,"validDays":30})"));
}

void LoginCodeActionsTest::revokingSkipsInvitationsAndReloadsEvenWhenNoneWasActive()
{
    const QString listed = u"/api/organizations/3/login-codes"_s;
    // Shared with the route handler, so that assigning to *active further down changes what the
    // next lookup answers without a new route.
    auto active = std::make_shared<Json>(Json::array({codeJson(1), codeJson(2, "PERSONAL_INVITE"), codeJson(3)}));
    m_server->on("GET", listed, [active](const HttpTestServer::Request &request) {
        // The watched list gets an empty array and only the lookup by userId sees the codes.
        return request.queryValue(u"userId"_s).isEmpty() ? Reply::json(Json::array()) : Reply::json(*active);
    });
    m_server->on("POST", kCodes + u"/:id/revoke"_s, [](const HttpTestServer::Request &request) {
        return Reply::json(codeJson(request.param(u"id"_s).toLongLong(), "PERSONAL_LOGIN", "REVOKED"));
    });
    watchLists();
    auto outcome = task_runner::run(actions().revokeActiveOf(kOrg, 20));
    QVERIFY(outcome.ok());
    // Of the codes 1, 2 and 3, number 2 is an invitation, which leaves two revocations.
    QCOMPARE(*outcome.value, 2);
    QStringList revoked;
    for (const auto &request : posts())
        revoked << request.path;
    QCOMPARE(revoked, (QStringList{kCodes + u"/1/revoke"_s, kCodes + u"/3/revoke"_s}));
    // The list asked for the person's active codes on every station.
    HttpTestServer::Request lookup;
    // Ends with the last GET that carries a userId; so far only the lookup of revokeActiveOf has
    // sent one.
    for (const auto &request : m_server->requests()) {
        if (request.method == "GET" && request.query.hasQueryItem(u"userId"_s))
            lookup = request;
    }
    QCOMPARE(lookup.queryValue(u"status"_s), u"ACTIVE"_s);
    QCOMPARE(lookup.queryValue(u"userId"_s), u"20"_s);
    QVERIFY(!lookup.query.hasQueryItem(u"stationId"_s));

    // Nothing active any more: 0, and the lists still reload.
    *active = Json::array({codeJson(2, "PERSONAL_INVITE")});
    // Counted afresh, so the reload after the first revocation doesn't satisfy the wait below.
    const int teamBefore = count("GET", kTeam);
    outcome = task_runner::run(actions().revokeActiveOf(kOrg, 20));
    QVERIFY(outcome.ok());
    QCOMPARE(*outcome.value, 0);
    // Still the two POSTs of the first call: the remaining invitation was left alone.
    QCOMPARE(posts().size(), 2);
    QVERIFY(waitUntil([&] { return count("GET", kTeam) > teamBefore; }));
}

// Three codes are active; the first is revoked, the second answers 409. The call must end with
// that failure, although code 1 is already revoked on the server.
void LoginCodeActionsTest::aFailingRevocationStopsAndReloadsNothing()
{
    m_server->on("GET", kCodes, [](const HttpTestServer::Request &request) {
        return request.queryValue(u"userId"_s).isEmpty() ? Reply::json(Json::array())
                                                          : Reply::json(Json::array({codeJson(1), codeJson(2), codeJson(3)}));
    });
    m_server->on("POST", kCodes + u"/1/revoke"_s, Reply::json(codeJson(1, "PERSONAL_LOGIN", "REVOKED")));
    m_server->on("POST", kCodes + u"/2/revoke"_s,
                 Reply::json(409, {{"error", "CONFLICT"}, {"message", "Schon eingelöst."}}));
    watchLists();
    const int teamBefore = count("GET", kTeam);
    const int listsBefore = count("GET", kCodes);
    const auto outcome = task_runner::run(actions().revokeActiveOf(kOrg, 20));
    QVERIFY(!outcome.ok());
    QCOMPARE(outcome.errorCode(), u"CONFLICT"_s);
    QCOMPARE(posts().size(), 2); // the third code was not tried
    // Gives a reload that might be queued the chance to run before the counts are compared.
    QCoreApplication::processEvents();
    QCOMPARE(count("GET", kTeam), teamBefore);
    // The lookup shares its path with the watched list, hence exactly one more GET.
    QCOMPARE(count("GET", kCodes), listsBefore + 1); // only the lookup
}

void LoginCodeActionsTest::sendingMailsTheTrimmedAddressAndReloadsOnlyCodeLists()
{
    Json answered = codeJson(5);
    answered["sentToEmail"] = "eva@example.at";
    m_server->on("POST", kCodes + u"/5/email"_s, Reply::json(answered));
    watchLists();
    const int teamBefore = count("GET", kTeam);
    const int codesBefore = count("GET", kCodes);
    // created(5) supplies both the id in the path and the secret in the body. The address has
    // blanks and a tab around it, which the body checked below must not contain.
    const auto outcome = task_runner::run(actions().sendEmail(kOrg, created(5), u"  eva@example.at \t"_s));
    QVERIFY(outcome.ok());
    QCOMPARE(outcome.value->sentToEmail, std::optional<QString>(u"eva@example.at"_s));
    QCOMPARE(posts().first().json(), Json::parse(R"({"email":"eva@example.at","secret":"SECRET-5"})"));
    // Waits for the expected reload first; a team count taken straight after the action could look
    // unchanged merely because it came too early.
    QVERIFY(waitUntil([&] { return count("GET", kCodes) > codesBefore; }));
    QCoreApplication::processEvents();
    QCOMPARE(count("GET", kTeam), teamBefore);
}

void LoginCodeActionsTest::thePdfSendsItsItemsInOrder()
{
    m_server->on("POST", u"/api/login-codes/pdf"_s, Reply::bytes(200, "%PDF-1.7 codes", "application/pdf"));
    watchLists();
    const int codesBefore = count("GET", kCodes);
    // Id 9 before 4, so sorting the items would show in the body.
    const auto outcome = task_runner::run(actions().pdf({created(9), created(4)}));
    QVERIFY(outcome.ok());
    QCOMPARE(*outcome.value, QByteArray("%PDF-1.7 codes"));
    const auto request = posts().first();
    // The layout isn't passed by the test; the action adds it.
    QCOMPARE(request.json(), Json::parse(R"({"items":[{"codeId":9,"secret":"SECRET-9"},{"codeId":4,"secret":"SECRET-4"}],)"
                                         R"("layout":"LETTER"})"));
    QVERIFY(request.header("Accept").contains("application/pdf"));
    QCoreApplication::processEvents();
    // Making the PDF changes no code, so the watched list is not fetched again.
    QCOMPARE(count("GET", kCodes), codesBefore);
}

void LoginCodeActionsTest::anEmptyPdfReplyFails()
{
    // Status 200 with no bytes: the action itself has to turn the empty body into a failure, as
    // the HTTP status reports none.
    m_server->on("POST", u"/api/login-codes/pdf"_s, Reply::bytes(200, {}, "application/pdf"));
    const auto outcome = task_runner::run(actions().pdf({created(9)}));
    QVERIFY(!outcome.ok());
    QCOMPARE(describeLoginCodeAdminError(outcome.error), u"Unerwartete Antwort vom Server."_s);
}

VELMORANTHIX_TEST_MAIN(LoginCodeActionsTest)

} // namespace login_code_actions_test
#include "login_code_actions_test.moc"
