/*
 * Tests SickReportRepository against an HTTP test server. Each row that requests_data adds holds a
 * repository call, the request it should send and the reply to serve; Qt Test then runs requests
 * once per row, and verifyRequestRow does the comparing. The upload and the refused report have
 * test functions of their own, because they look at multipart data, progress and error codes. The
 * last pair needs no server: it builds exceptions by hand and checks which report id
 * existingSickReportId reads out of them.
 */
#include "core/repositories/sick_report_repository.h"

#include "core/repositories/repository_test_support.h"

#include "support/test_main.h"

#include <QTest>

#include <exception>

namespace sick_report_repository_test {

using namespace repository_testing;
using Reply = HttpTestServer::Reply;

namespace {

Json reportJson()
{
    return recorded<SickReportDto>([](SickReportDto &r) {
        r.id = 71;
        r.from = QDate(2026, 3, 2);
    });
}
Json resultJson()
{
    return recorded<SickReportResultDto>([](SickReportResultDto &r) {
        r.report.id = 71;
        r.report.from = QDate(2026, 3, 2);
    });
}
Json coverJson()
{
    return recorded<CoverRequestDto>([](CoverRequestDto &r) {
        r.id = 81;
        r.date = QDate(2026, 3, 3);
    });
}
Json contactsJson() { return recorded<StationContactsDto>([](StationContactsDto &r) { r.stationName = QStringLiteral("3B"); }); }

// Rows call this twice, once for the repository and once for the expected body, so both sides
// start from equal values. As the expected body comes from toJson(), such a row shows that the
// repository sends the DTO's own JSON, not which keys that JSON has.
SickReportCreate reportCreate()
{
    SickReportCreate create;
    create.from = QDate(2026, 3, 2);
    create.message = QStringLiteral("Grippe");
    create.organizationId = 1;
    return create;
}

} // namespace

class SickReportRepositoryTest final : public QObject {
    Q_OBJECT

private slots:
    void requests_data();
    void requests() { verifyRequestRow(m_fixture); }
    void upload();
    void failuresPassThrough();
    void existingReportId_data();
    void existingReportId();

private:
    Fixture m_fixture;
};

void SickReportRepositoryTest::requests_data()
{
    addRequestColumns();
    // Builds a new repository for each call. The rows capture this lambda and the DTOs by value,
    // since requests_data has returned and its locals are gone by the time requests runs them; a
    // capture by reference would dangle.
    const auto repo = [](auto client) { return SickReportRepository(client); };
    const Json attachment = recorded<SickAttachmentDto>([](SickAttachmentDto &r) {
        r.id = 91;
        r.fileName = QStringLiteral("befund.pdf");
    });
    StationContactUpsert contact;
    contact.label = QStringLiteral("Stationsleitung");
    contact.phone = QStringLiteral("+43 1 234");
    contact.availability = QStringLiteral("Mo–Fr");

    addRow("one report", [=](auto c) { return result(repo(c).getReport(71)); }, Sent{"GET", "/sick-reports/71", "", std::nullopt},
           reportJson());
    addRow("station reports", [=](auto c) { return result(repo(c).getStationReports(4)); },
           Sent{"GET", "/stations/4/sick-reports", "", std::nullopt}, Json::array({reportJson()}));
    addRow("own reports", [=](auto c) { return result(repo(c).getMine()); }, Sent{"GET", "/me/sick-reports", "", std::nullopt},
           Json::array({reportJson()}));
    addRow("own cover requests", [=](auto c) { return result(repo(c).getMyCoverRequests()); },
           Sent{"GET", "/me/cover-requests", "", std::nullopt}, Json::array({coverJson()}));
    // report, extend, end and withdraw are answered with the result type, acknowledge and
    // confirmationReceived with the bare report. The reply of a row has to fit the type its call
    // parses.
    addRow("report", [=](auto c) { return result(repo(c).report(reportCreate())); },
           Sent{"POST", "/me/sick-reports", "", reportCreate().toJson()}, resultJson());
    addRow("report for another person", [=](auto c) { return result(repo(c).reportFor(4, reportCreate())); },
           Sent{"POST", "/stations/4/sick-reports", "", reportCreate().toJson()}, resultJson());
    // Without an end date the body still carries the key until, with null as its value; a request
    // without a body would not match.
    addRow("extend to an open end", [=](auto c) { return result(repo(c).extend(71, std::nullopt)); },
           Sent{"POST", "/sick-reports/71/extend", "", Json{{"until", nullptr}}}, resultJson());
    addRow("extend to a day", [=](auto c) { return result(repo(c).extend(71, QDate(2026, 3, 9))); },
           Sent{"POST", "/sick-reports/71/extend", "", Json{{"until", "2026-03-09"}}}, resultJson());
    addRow("end", [=](auto c) { return result(repo(c).end(71, QDate(2026, 3, 5))); },
           Sent{"POST", "/sick-reports/71/end", "", Json{{"lastSickDay", "2026-03-05"}}}, resultJson());
    addRow("withdraw", [=](auto c) { return result(repo(c).withdraw(71)); },
           Sent{"POST", "/sick-reports/71/withdraw", "", std::nullopt}, resultJson());
    addRow("acknowledge", [=](auto c) { return result(repo(c).acknowledge(71)); },
           Sent{"POST", "/sick-reports/71/acknowledge", "", std::nullopt}, reportJson());
    addRow("confirmation received", [=](auto c) { return result(repo(c).confirmationReceived(71)); },
           Sent{"POST", "/sick-reports/71/confirmation-received", "", std::nullopt}, reportJson());
    addRow("attachments", [=](auto c) { return result(repo(c).getAttachments(71)); },
           Sent{"GET", "/sick-reports/71/attachments", "", std::nullopt}, Json::array({attachment}));
    // The reply is raw bytes and not JSON, so the expected outcome is passed as an extra argument.
    // The content is fetched by attachment id 91 alone, without the report id.
    addRow("download attachment", [=](auto c) { return result(repo(c).downloadAttachment(91)); },
           Sent{"GET", "/sick-report-attachments/91/content", "", std::nullopt}, Reply::bytes(200, "JPEGDATA", "text/plain"),
           Json("JPEGDATA"));
    // A 204 has no body to parse; the expected value "done" stands for a call that succeeded
    // without a result.
    addRow("delete attachment", [=](auto c) { return result(repo(c).deleteAttachment(91)); },
           Sent{"DELETE", "/sick-report-attachments/91", "", std::nullopt}, Reply::empty(204), Json("done"));
    addRow("cover suggestions", [=](auto c) { return result(repo(c).getCoverSuggestions(71, QDate(2026, 3, 3), 4)); },
           Sent{"GET", "/sick-reports/71/cover-suggestions", "date=2026-03-03&stationId=4", std::nullopt},
           recorded<CoverSuggestionsDto>([](CoverSuggestionsDto &r) { r.date = QDate(2026, 3, 3); }));
    // The call ends after user 8 and gives no message, yet the body has to name the key with null.
    addRow("request cover sends a null message", [=](auto c) { return result(repo(c).requestCover(71, QDate(2026, 3, 3), 4, 8)); },
           Sent{"POST", "/sick-reports/71/cover-requests", "",
                Json{{"date", "2026-03-03"}, {"stationId", 4}, {"userId", 8}, {"message", nullptr}}},
           coverJson());
    addRow("accept cover sends a null comment", [=](auto c) { return result(repo(c).acceptCover(81)); },
           Sent{"POST", "/cover-requests/81/accept", "", Json{{"comment", nullptr}}}, coverJson());
    addRow("decline cover", [=](auto c) { return result(repo(c).declineCover(81, QStringLiteral("krank"))); },
           Sent{"POST", "/cover-requests/81/decline", "", Json{{"comment", "krank"}}}, coverJson());
    addRow("contacts", [=](auto c) { return result(repo(c).getContacts(4)); },
           Sent{"GET", "/stations/4/contacts", "", std::nullopt}, contactsJson());
    addRow("save contacts", [=](auto c) { return result(repo(c).saveContacts(4, {contact}, false)); },
           Sent{"PUT", "/stations/4/contacts", "", Json{{"contacts", Json::array({contact.toJson()})}, {"notifyOnSickReport", false}}},
           contactsJson());
}

// Sends a small file and then inspects what the server received. The reply is registered before
// the call, under the full path with /api, a prefix that the rows of requests_data leave out.
void SickReportRepositoryTest::upload()
{
    const Json attachment = recorded<SickAttachmentDto>([](SickAttachmentDto &r) {
        r.id = 91;
        r.fileName = QStringLiteral("befund.pdf");
    });
    m_fixture.server().on("POST", QStringLiteral("/api/me/sick-reports/71/attachments"), Reply::json(201, attachment));
    QList<double> progress;
    // The callback writes to progress by reference, so the list has to live until run has returned
    // the outcome.
    const auto outcome = task_runner::run(SickReportRepository(m_fixture.client())
                                              .uploadAttachment(71, QByteArray("%PDF-1.7 body"), QStringLiteral("befund.pdf"),
                                                                [&progress](double share) { progress.push_back(share); }));
    QVERIFY2(outcome.ok(), qPrintable(describeError(outcome.error)));
    QCOMPARE(outcome.value->id, qint64(91));
    const auto request = *m_fixture.server().last("POST", QStringLiteral("/api/me/sick-reports/71/attachments"));
    const auto *file = request.part("file");
    QVERIFY(file);
    QCOMPARE(file->fileName, QByteArray("befund.pdf"));
    QCOMPARE(file->data, QByteArray("%PDF-1.7 body"));
    QVERIFY(!progress.isEmpty());
    // Qt compares doubles by relative distance, so against 0.0 nothing but an exact zero passes.
    // Later values are not checked here.
    QCOMPARE(progress.first(), 0.0);
}

void SickReportRepositoryTest::failuresPassThrough()
{
    // The server answers 409, and the error field of its body has to come back as the exception's
    // code(). The QVERIFY guards the dereference that follows.
    const auto refusal = m_fixture.refusal([](auto c) { return result(SickReportRepository(c).report(reportCreate())); }, 409,
                                           Json{{"error", "SICK_REPORT_EXISTS"}, {"message", "Gibt es schon."}});
    QVERIFY(refusal);
    QCOMPARE(refusal->code(), QStringLiteral("SICK_REPORT_EXISTS"));
}

// Rows for reading the id of the existing report from a refusal. An id is expected when the code
// is SICK_REPORT_EXISTS and summary.sickReportId is a JSON number; the remaining rows expect no
// id, and no exception either.
void SickReportRepositoryTest::existingReportId_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("wrapped");
    QTest::addColumn<qint64>("expected"); // -1: none
    const QString exists = QStringLiteral("SICK_REPORT_EXISTS");
    QTest::newRow("id in the summary") << exists << R"({"summary": {"sickReportId": 42}})" << false << qint64(42);
    // The decimals are cut off, not rounded: 42.9 gives 42, where rounding would give 43.
    QTest::newRow("fraction truncated") << exists << R"({"summary": {"sickReportId": 42.9}})" << false << qint64(42);
    // Same body as the first row, but the test hides the refusal inside another exception.
    QTest::newRow("wrapped by a provider") << exists << R"({"summary": {"sickReportId": 42}})" << true << qint64(42);
    QTest::newRow("empty body") << exists << "" << false << qint64(-1);
    QTest::newRow("not json") << exists << "<html>" << false << qint64(-1);
    QTest::newRow("summary not an object") << exists << R"({"summary": [42]})" << false << qint64(-1);
    QTest::newRow("id as text") << exists << R"({"summary": {"sickReportId": "42"}})" << false << qint64(-1);
    QTest::newRow("id null") << exists << R"({"summary": {"sickReportId": null}})" << false << qint64(-1);
    // The body alone would give 42; the different code is enough to get none.
    QTest::newRow("other code") << "CONFLICT" << R"({"summary": {"sickReportId": 42}})" << false << qint64(-1);
}

void SickReportRepositoryTest::existingReportId()
{
    QFETCH(QString, code);
    QFETCH(QString, body);
    QFETCH(bool, wrapped);
    QFETCH(qint64, expected);
    const ApiException refusal(409, code, QStringLiteral("Gibt es schon."), {}, body);
    std::exception_ptr error = std::make_exception_ptr(refusal);
    // Builds a chain of exceptions. std::throw_with_nested has to be called inside the inner
    // handler, because it stores the exception being handled there, so the runtime_error carries
    // the ApiException. std::current_exception then keeps the outer one alive after its handler
    // ends. To find 42, existingSickReportId has to look into the nested exception.
    if (wrapped) {
        try {
            try {
                throw refusal;
            } catch (...) {
                std::throw_with_nested(std::runtime_error("provider failed"));
            }
        } catch (...) {
            error = std::current_exception();
        }
    }
    // A negative expected value becomes nullopt. The explicit std::optional<qint64> gives both
    // branches a common type; a bare qint64 next to std::nullopt would not compile.
    QCOMPARE(existingSickReportId(error), expected < 0 ? std::nullopt : std::optional<qint64>(expected));
}

VELMORANTHIX_TEST_GUILESS_MAIN(SickReportRepositoryTest)

} // namespace sick_report_repository_test
#include "sick_report_repository_test.moc"
