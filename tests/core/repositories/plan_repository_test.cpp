/*
 * Checks the plan, pool and plan change repositories against a loopback server: what their calls
 * put on the wire and what they make of the answers. The request table is built first, then the
 * shared fixture runs one row at a time and compares method, raw path, query, body and result.
 * Further slots register their own replies to look at refusals, empty or malformed answers and the
 * warning for a bad field. The download link table makes no request and calls the link reader
 * directly.
 */
#include "core/repositories/plan_change_repository.h"
#include "core/repositories/plan_repository.h"
#include "core/repositories/pool_repository.h"
#include "core/repositories/repository_p.h"

#include "core/repositories/repository_test_support.h"

#include "support/test_main.h"

#include <QRegularExpression>
#include <QTest>

namespace plan_repository_test {

using namespace repository_testing;
using Reply = HttpTestServer::Reply;

namespace {

// Station, year and month match the arguments of getMonthPlan(4, 2026, 3). Rows use this JSON both
// as answer and as expected result, so it must come through the reader unchanged.
Json planJson(qint64 id)
{
    MonthPlanDto::Fields fields;
    fields.id = id;
    fields.stationId = 4;
    fields.year = 2026;
    fields.month = 3;
    return MonthPlanDto(fields).toJson();
}

AssignmentUpsert upsert()
{
    AssignmentUpsert upsert;
    upsert.userId = 7;
    upsert.date = QDate(2026, 3, 4);
    upsert.shiftTypeId = 2;
    upsert.note = QStringLiteral("Tausch");
    return upsert;
}

PoolDutyUpsert poolUpsert()
{
    PoolDutyUpsert upsert;
    upsert.poolPersonId = 3;
    upsert.date = QDate(2026, 3, 5);
    upsert.startTime = LocalTime(7, 0);
    upsert.endTime = LocalTime(15, 30);
    return upsert;
}

} // namespace

// Qt Test runs the private slots on one object and calls a slot's _data function first to build
// its rows. Q_OBJECT in a .cpp file also needs the .moc include at the end, or linking fails.
class PlanRepositoryTest final : public QObject {
    Q_OBJECT

private slots:
    void requests_data();
    void requests() { verifyRequestRow(m_fixture); }
    void failuresPassThrough();
    void emptyReplies();
    void refusedFieldIsLoggedWithoutItsValue();
    void downloadLinks_data();
    void downloadLinks();

private:
    // One server serves all slots, so routes outlive the slot that set them. Clear them before
    // registering new ones, as verify() and refusal() do.
    Fixture m_fixture;
};

void PlanRepositoryTest::requests_data()
{
    addRequestColumns();
    // The rows are only stored here and run after this function has returned. The calls therefore
    // capture by value; a reference to this local would dangle by then.
    const auto plans = [](auto client) { return PlanRepository(client); };
    const Json summary = recordedList<PlanSummaryDto>([](PlanSummaryDto &r) { r.id = 3; });
    const Json history = recordedList<PlanHistoryEntryDto>([](PlanHistoryEntryDto &r) {
        r.id = 5;
        r.timestamp = kStamp;
    });
    const Json change = recorded<AssignmentChangeResponse>([](AssignmentChangeResponse &r) { r.planVersion = 8; });

    // Without a separate expected value, addRow() takes the answer as the expected result. March
    // must go out as /3, not /03, because the path is compared as raw text.
    addRow("month plan: numbers without leading zeros", [=](auto c) { return result(plans(c).getMonthPlan(4, 2026, 3)); },
           Sent{"GET", "/stations/4/plans/2026/3", "", std::nullopt}, planJson(12));
    addRow("plans", [=](auto c) { return result(plans(c).getPlans(4)); }, Sent{"GET", "/stations/4/plans", "", std::nullopt},
           summary);
    addRow("history of the plan", [=](auto c) { return result(plans(c).getHistory(12)); },
           Sent{"GET", "/plans/12/history", "", std::nullopt}, history);
    // The query is compared as text too, so the order of its parameters matters as well as the ISO
    // date.
    addRow("history of one cell",
           [=](auto c) { return result(plans(c).getHistory(12, qint64(7), QDate(2026, 3, 4))); },
           Sent{"GET", "/plans/12/history", "userId=7&date=2026-03-04", std::nullopt}, history);
    addRow("upsert assignment", [=](auto c) { return result(plans(c).upsertAssignment(12, upsert())); },
           Sent{"PUT", "/plans/12/assignments", "", upsert().toJson()}, change);
    addRow("delete assignment", [=](auto c) { return result(plans(c).deleteAssignment(12, QDate(2026, 3, 4), 7)); },
           Sent{"DELETE", "/plans/12/assignments", "userId=7&date=2026-03-04", std::nullopt}, change);
    // Absent values still go out as null keys. Bodies are compared as dumped text, so dropping a
    // key or changing the order fails the row.
    addRow("status without comment sends nulls",
           [=](auto c) { return result(plans(c).changeStatus(12, PlanStatus::InReview)); },
           Sent{"POST", "/plans/12/status", "",
                Json{{"status", "IN_REVIEW"}, {"comment", nullptr}, {"acknowledgeViolations", nullptr}}},
           planJson(12));
    addRow("status with comment and acknowledgement",
           [=](auto c) { return result(plans(c).changeStatus(12, PlanStatus::Released, QStringLiteral("passt"), true)); },
           Sent{"POST", "/plans/12/status", "",
                Json{{"status", "RELEASED"}, {"comment", "passt"}, {"acknowledgeViolations", true}}},
           planJson(12));
    addRow("complete writing", [=](auto c) { return result(plans(c).completeWriting(12)); },
           Sent{"POST", "/plans/12/writing/complete", "", std::nullopt}, planJson(12));
    // An absent person drops the query altogether, unlike the status body, which keeps its keys
    // with null.
    addRow("skip writing without person: no query", [=](auto c) { return result(plans(c).skipWriting(12)); },
           Sent{"POST", "/plans/12/writing/skip", "", std::nullopt}, planJson(12));
    addRow("skip writing of a person", [=](auto c) { return result(plans(c).skipWriting(12, qint64(7))); },
           Sent{"POST", "/plans/12/writing/skip", "userId=7", std::nullopt}, planJson(12));
    // The expected value is given separately because the server answers with an object, while the
    // call yields the URL under "url", which toResult() turns into plain text.
    addRow("export link", [=](auto c) { return result(plans(c).exportLink(12)); },
           Sent{"POST", "/plans/12/export-link", "", Json{{"format", "CSV"}}},
           Reply::json(Json{{"url", "https://files.example.at/plan.csv?t=1"}}), Json("https://files.example.at/plan.csv?t=1"));
    // The flag picks the format: false asks for PDF_PORTRAIT, true for PDF_LANDSCAPE. The result
    // is the reply's bytes, not parsed JSON.
    addRow("export pdf portrait", [=](auto c) { return result(plans(c).exportPdf(12, false)); },
           Sent{"GET", "/plans/12/export", "format=PDF_PORTRAIT", std::nullopt},
           Reply::bytes(200, "%PDF-1.4", "application/octet-stream"), Json("%PDF-1.4"));
    addRow("export pdf landscape, empty body", [=](auto c) { return result(plans(c).exportPdf(12, true)); },
           Sent{"GET", "/plans/12/export", "format=PDF_LANDSCAPE", std::nullopt}, Reply::empty(200), Json(""));

    const auto pool = [](auto client) { return PoolRepository(client); };
    const Json poolChange = recorded<PoolDutyChangeResponse>([](PoolDutyChangeResponse &r) { r.planVersion = 9; });
    addRow("pool people: no query", [=](auto c) { return result(pool(c).getPeople(4)); },
           Sent{"GET", "/stations/4/pool-people", "", std::nullopt}, recordedList<PoolPersonDto>([](PoolPersonDto &r) { r.id = 3; }));
    addRow("pool duty upsert", [=](auto c) { return result(pool(c).upsertDuty(12, poolUpsert())); },
           Sent{"PUT", "/plans/12/pool-duties", "", poolUpsert().toJson()}, poolChange);
    addRow("pool duty delete", [=](auto c) { return result(pool(c).deleteDuty(12, 33)); },
           Sent{"DELETE", "/plans/12/pool-duties/33", "", std::nullopt}, poolChange);

    const auto changes = [](auto client) { return PlanChangeRepository(client); };
    const Json changesAnswer = PlanChanges{}.toJson();
    // The reader takes the month as a separate argument. The expected value is therefore the
    // answer read with the same March 2026 the calls ask for, then written out again.
    const Json changesRead = PlanChanges::fromJson(changesAnswer, YearMonth(2026, 3)).toJson();
    addRow("station plan changes", [=](auto c) { return result(changes(c).getStation(4, YearMonth(2026, 3))); },
           Sent{"GET", "/stations/4/plan-changes", "year=2026&month=3", std::nullopt}, Reply::json(changesAnswer), changesRead);
    addRow("own plan changes: no station", [=](auto c) { return result(changes(c).getMine(YearMonth(2026, 3))); },
           Sent{"GET", "/me/plan-changes", "year=2026&month=3", std::nullopt}, Reply::json(changesAnswer), changesRead);
}

void PlanRepositoryTest::failuresPassThrough()
{
    const auto refusal = m_fixture.refusal([](auto c) { return result(PlanRepository(c).changeStatus(12, PlanStatus::Released)); },
                                           409, Json{{"error", "VIOLATIONS_NOT_ACKNOWLEDGED"}, {"message", "Bitte bestätigen."}});
    // The optional is empty if the call did not end in an API error, so it is checked before it is
    // dereferenced.
    QVERIFY(refusal);
    QCOMPARE(refusal->statusCode(), 409);
    QCOMPARE(refusal->code(), QStringLiteral("VIOLATIONS_NOT_ACKNOWLEDGED"));
    QCOMPARE(refusal->message(), QStringLiteral("Bitte bestätigen."));
}

void PlanRepositoryTest::refusedFieldIsLoggedWithoutItsValue()
{
    Json plan = planJson(12);
    plan["year"] = "Zweitausendsechsundzwanzig";
    m_fixture.server().clearRoutes();
    m_fixture.server().on("GET", QStringLiteral("/*"), Reply::json(plan));
    // The record and the field, the kinds; never the refused value.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
        "^Antwort abgelehnt: MonthPlanDto, Feld „year“: Falscher Datentyp: Zahl erwartet, erhalten: Text$")));
    // ignoreMessage() has to precede the call, and the test fails if no matching warning arrives.
    // The pattern is anchored at both ends, so a warning that also carried the refused text would
    // not match.
    const auto outcome = task_runner::run(PlanRepository(m_fixture.client()).getMonthPlan(4, 2026, 3));
    QVERIFY(outcome.error);
    // A list names its record kind as well.
    m_fixture.server().on("GET", QStringLiteral("/*"), Reply::json(Json::array({Json{{"id", true}}})));
    // Open at the end, this pattern fixes only the record kind and the field. The list route was
    // added without clearRoutes(), so the test depends on the newer entry answering.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Antwort abgelehnt: PlanSummaryDto, Feld „id“: ")));
    QVERIFY(task_runner::run(PlanRepository(m_fixture.client()).getPlans(4)).error);
}

void PlanRepositoryTest::emptyReplies()
{
    m_fixture.server().clearRoutes();
    // One 204 route serves both calls, because the outcome depends on the type asked for: a list
    // comes back empty, a single record is an error.
    m_fixture.server().on("*", QStringLiteral("/*"), Reply::empty(204));
    const auto list = task_runner::run(PlanRepository(m_fixture.client()).getPlans(4));
    QVERIFY(list.ok());
    QVERIFY(list.value->isEmpty());

    const auto object = task_runner::run(PlanRepository(m_fixture.client()).getMonthPlan(4, 2026, 3));
    QVERIFY(object.error);
    // The outcome keeps the failure as an exception pointer, so only rethrowing it reveals the
    // type. The message is compared by its start alone.
    try {
        std::rethrow_exception(object.error);
    } catch (const ModelError &error) {
        QVERIFY2(error.message().startsWith(QLatin1String("JSON-Objekt erwartet, erhalten: ")), qPrintable(error.message()));
    } catch (...) {
        QFAIL("not a model error");
    }

    // A link reply without a text under "url" is a malformed reply.
    m_fixture.server().on("*", QStringLiteral("/*"), Reply::json(Json{{"url", 5}}));
    const auto link = task_runner::run(PlanRepository(m_fixture.client()).exportLink(12));
    QCOMPARE(link.errorCode(), QStringLiteral("INVALID_RESPONSE"));
}

// The rows describe one rule: a link must be absolute and name a host, https is accepted from
// either server, and http only when the server address itself is http.
void PlanRepositoryTest::downloadLinks_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("accepted");
    const QString secure = QStringLiteral("https://dienst.example.at/api");
    const QString plain = QStringLiteral("http://192.168.1.20:8080/api");
    QTest::newRow("https link") << secure << "https://files.example.at/x.zip" << true;
    QTest::newRow("http link from an https server") << secure << "http://files.example.at/x.zip" << false;
    QTest::newRow("http link from an http server") << plain << "http://192.168.1.20:8080/x.csv" << true;
    QTest::newRow("https link from an http server") << plain << "https://files.example.at/x.zip" << true;
    QTest::newRow("relative link") << secure << "/exports/x.zip" << false;
    // Even with the http server, where the looser rule applies, a scheme other than http and https
    // is refused.
    QTest::newRow("file link") << plain << "file:///etc/passwd" << false;
    QTest::newRow("script link") << secure << "javascript:alert(1)" << false;
    QTest::newRow("other scheme") << secure << "ftp://files.example.at/x.zip" << false;
    QTest::newRow("no host") << secure << "https:///x.zip" << false;
    QTest::newRow("empty") << secure << "" << false;
}

void PlanRepositoryTest::downloadLinks()
{
    QFETCH(QString, server);
    QFETCH(QString, link);
    QFETCH(bool, accepted);
    // The reader either returns the URL or throws, and both ways out are checked: returning fails
    // a row marked false, throwing fails a row marked true. An accepted link must also come back
    // unchanged.
    try {
        const QUrl url = repository_detail::readDownloadLink(Json{{"url", link.toStdString()}}, server);
        QVERIFY2(accepted, qPrintable(url.toString()));
        QCOMPARE(url, QUrl(link));
    } catch (const ApiException &error) {
        QVERIFY2(!accepted, qPrintable(error.toString()));
        QCOMPARE(error.code(), QStringLiteral("INVALID_RESPONSE"));
    }
}

VELMORANTHIX_TEST_GUILESS_MAIN(PlanRepositoryTest)

} // namespace plan_repository_test
#include "plan_repository_test.moc"
