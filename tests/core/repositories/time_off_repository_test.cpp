/*
 * Tests the requests that TimeOffRepository sends, one table row per call, with requests handing
 * the current row to verifyRequestRow. Apart from the two calls on the user's own lists, the paths
 * lie under a station. The rows put weight on optional input: which filters vanish from the query,
 * and which body fields stay as null. Group ids are text and get special care, both in the table
 * and in the last test, where an id must be stopped before a request is sent.
 */
#include "core/repositories/time_off_repository.h"

#include "core/repositories/repository_test_support.h"

#include "support/test_main.h"

#include <QTest>

namespace time_off_repository_test {

using namespace repository_testing;
using Reply = HttpTestServer::Reply;

namespace {

Json requestJson()
{
    return recorded<TimeOffRequestDto>([](TimeOffRequestDto &r) {
        r.id = 61;
        r.date = QDate(2026, 3, 2);
        r.createdAt = kStamp;
    });
}

} // namespace

class TimeOffRepositoryTest final : public QObject {
    Q_OBJECT

private slots:
    void requests_data();
    void requests() { verifyRequestRow(m_fixture); }
    void failuresPassThrough();

private:
    Fixture m_fixture;
};

void TimeOffRepositoryTest::requests_data()
{
    addRequestColumns();
    const auto repo = [](auto client) { return TimeOffRepository(client); };
    const Json list = Json::array({requestJson()});
    // The result holds DTOs and not JSON, so the recorded request is parsed back with fromJson
    // before it goes into the list. The create row and both group rows are answered with it.
    const Json resultJson = recorded<TimeOffResultDto>([](TimeOffResultDto &r) { r.requests = {TimeOffRequestDto::fromJson(requestJson())}; });
    TimeOffCreate create;
    create.kind = TimeOffKind::Range;
    create.from = QDate(2026, 3, 2);
    create.to = QDate(2026, 3, 6);
    create.accountTypeCode = QStringLiteral("URLAUB");

    addRow("my requests: no query", [=](auto c) { return result(repo(c).getMyRequests()); },
           Sent{"GET", "/me/time-off-requests", "", std::nullopt}, list);
    // The empty lambda sets no field: this row is about the path, and the values recorded fills in
    // are enough for the reply.
    addRow("my approvals", [=](auto c) { return result(repo(c).getMyApprovals()); },
           Sent{"GET", "/me/time-off-approvals", "", std::nullopt}, recorded<PendingApprovalsDto>([](auto &) {}));
    // The three statuses form one parameter, joined by commas that are encoded as %2C. As the call
    // gives no upper date, the query ends after from and has no empty parameter for it.
    addRow("station requests: statuses joined, from date, no upper date",
           [=](auto c) {
               return result(repo(c).getStationRequests(
                   4, {TimeOffStatus::Rejected, TimeOffStatus::Withdrawn, TimeOffStatus::Revoked}, QDate(2026, 3, 1)));
           },
           Sent{"GET", "/stations/4/time-off-requests", "status=REJECTED%2CWITHDRAWN%2CREVOKED&from=2026-03-01", std::nullopt}, list);
    // An empty status list drops the parameter; a bare status= would not match the empty query.
    addRow("station requests: nothing given, no query", [=](auto c) { return result(repo(c).getStationRequests(4, {})); },
           Sent{"GET", "/stations/4/time-off-requests", "", std::nullopt}, list);
    addRow("one request", [=](auto c) { return result(repo(c).getRequest(4, 61)); },
           Sent{"GET", "/stations/4/time-off-requests/61", "", std::nullopt}, requestJson());
    addRow("create", [=](auto c) { return result(repo(c).create(4, create)); },
           Sent{"POST", "/stations/4/time-off-requests", "", create.toJson()}, resultJson);
    addRow("withdraw: no body", [=](auto c) { return result(repo(c).withdraw(4, 61)); },
           Sent{"POST", "/stations/4/time-off-requests/61/withdraw", "", std::nullopt}, requestJson());
    addRow("approve sends a null comment", [=](auto c) { return result(repo(c).approve(4, 61)); },
           Sent{"POST", "/stations/4/time-off-requests/61/approve", "", Json{{"comment", nullptr}}}, requestJson());
    addRow("reject", [=](auto c) { return result(repo(c).reject(4, 61, QStringLiteral("Engpass"))); },
           Sent{"POST", "/stations/4/time-off-requests/61/reject", "", Json{{"comment", "Engpass"}}}, requestJson());
    // Both keys are expected although the call gives no replacement: replacementShiftTypeId is
    // then null. The next row passes 2 and expects the number in the same place.
    addRow("revoke without replacement", [=](auto c) { return result(repo(c).revoke(4, 61, QStringLiteral("Ausfall"))); },
           Sent{"POST", "/stations/4/time-off-requests/61/revoke", "",
                Json{{"reason", "Ausfall"}, {"replacementShiftTypeId", nullptr}}},
           requestJson());
    addRow("revoke with replacement", [=](auto c) { return result(repo(c).revoke(4, 61, QStringLiteral("Ausfall"), qint64(2))); },
           Sent{"POST", "/stations/4/time-off-requests/61/revoke", "", Json{{"reason", "Ausfall"}, {"replacementShiftTypeId", 2}}},
           requestJson());
    // Group calls take a text id in the path, where the single calls take a number. With an
    // unencoded slash, the id "../7" of the next row would add path steps, and groups/../7/reject
    // would resolve to 7/reject, a different address. So the slash must become %2F while the dots
    // stay.
    addRow("approve group sends a null comment", [=](auto c) { return result(repo(c).approveGroup(4, QStringLiteral("g-7f3a"))); },
           Sent{"POST", "/stations/4/time-off-requests/groups/g-7f3a/approve", "", Json{{"comment", nullptr}}}, resultJson);
    // Group ids come from the server as text: they stay inside their segment.
    addRow("reject group with an id that holds a slash",
           [=](auto c) { return result(repo(c).rejectGroup(4, QStringLiteral("../7"), QStringLiteral("nein"))); },
           Sent{"POST", "/stations/4/time-off-requests/groups/..%2F7/reject", "", Json{{"comment", "nein"}}}, resultJson);
}

// Checks two kinds of failure: one that the server reports, and one that arises in the client
// before anything is sent.
void TimeOffRepositoryTest::failuresPassThrough()
{
    const auto refusal = m_fixture.refusal([](auto c) { return result(TimeOffRepository(c).approve(4, 61)); }, 409,
                                           Json{{"error", "INVALID_STATUS_TRANSITION"}, {"message", "Schon entschieden."}});
    QVERIFY(refusal);
    QCOMPARE(refusal->code(), QStringLiteral("INVALID_STATUS_TRANSITION"));

    // "." and ".." would be path steps: such a group id never leaves the client.
    m_fixture.server().clearLog();
    // Encoding can't help with an id of dots alone, as there is no slash in it to encode. The log
    // was emptied just before, since the approve call above had reached the server and would make
    // the final isEmpty() check fail.
    const auto outcome = task_runner::run(TimeOffRepository(m_fixture.client()).approveGroup(4, QStringLiteral("..")));
    // An error alone would not be enough, as a request that the server turned down would give one
    // too; the empty log shows that nothing was sent.
    QVERIFY(outcome.error);
    QVERIFY(m_fixture.server().requests().isEmpty());
}

VELMORANTHIX_TEST_GUILESS_MAIN(TimeOffRepositoryTest)

} // namespace time_off_repository_test
#include "time_off_repository_test.moc"
