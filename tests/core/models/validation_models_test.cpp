/*
 * Tests how a plan's validation result is read from JSON, looked up and written back. Most cases
 * parse a small document with fromJson and then compare either single fields or the full toJson
 * output, so defaults show up as written values. The findings are split by whether they name a
 * person, a date or both, and the cell index over them is built on the first cell lookup rather
 * than while parsing. Input that cannot be read is expected to raise a model error, which
 * modelErrorOf turns into an optional for checking.
 */
#include "core/models/validation_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace validation_models_test {

namespace {
// Findings of one plan: two for cell 42 on 3 March, one for the row of 42,
// one for the day, one for person 43's cell, and one that names neither.
Json sampleValidation()
{
    // Person 42 has two summaries with different minutes, so a lookup reveals which of them it
    // took. The summary object leaves out infos although two findings are INFO, which shows that
    // the counts are read as sent and not counted from the findings.
    return jsonOf(R"({
        "summary": {"violations": 2, "warnings": 3},
        "findings": [
            {"ruleId": "R1", "severity": "VIOLATION", "userId": 42, "date": "2025-03-03", "title": "first"},
            {"ruleId": "R2", "severity": "WARNING", "userId": 42, "title": "row"},
            {"ruleId": "R3", "severity": "WARNING", "date": "2025-03-03", "title": "day"},
            {"ruleId": "R4", "severity": "INFO", "userId": 42, "date": "2025-03-03", "title": "second"},
            {"ruleId": "R5", "severity": "UNCLEAR", "userId": 43, "date": "2025-03-04", "title": "other cell"},
            {"ruleId": "R6", "severity": "INFO", "title": "plan"}
        ],
        "employeeSummaries": [
            {"userId": 42, "differenceMinutes": -90},
            {"userId": 42, "differenceMinutes": 10}
        ],
        "daySummaries": [{"date": "2025-03-03", "staffing": [{"label": "Früh", "ok": false}]}]
    })");
}

// Reduces findings to their titles in list order, so one comparison checks both which findings
// were picked and how they are ordered.
QStringList titles(const QList<Finding> &findings)
{
    QStringList out;
    for (const auto &finding : findings)
        out.push_back(finding.title);
    return out;
}
} // namespace

class ValidationModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A finding with person and date belongs to a cell, one with only a person to the row, and one
    // with only a date to the day. R6 names neither and turns up in none of the lists asked for
    // here.
    void findingsAreSortedIntoCellRowAndDay()
    {
        const auto v = ValidationDto::fromJson(sampleValidation());
        // Parsing leaves the index unbuilt; the first findingsForCell call builds it, even on a
        // const object.
        QVERIFY(!v.isCellIndexBuilt());
        // R1 and R4 keep their order from the document although R2 and R3 stand between them.
        QCOMPARE(titles(v.findingsForCell(42, QDate(2025, 3, 3))), (QStringList{"first", "second"}));
        QVERIFY(v.isCellIndexBuilt());
        QCOMPARE(titles(v.findingsForCell(43, QDate(2025, 3, 4))), QStringList{"other cell"});
        // Person and date must match together: 42 has findings on 3 March and 4 March has one for
        // 43, yet this pair has none.
        QVERIFY(v.findingsForCell(42, QDate(2025, 3, 4)).isEmpty());
        // Cells without findings share one empty list instead of a new one each time.
        QCOMPARE(&v.findingsForCell(1, QDate(2025, 3, 1)), &v.findingsForCell(2, QDate(2025, 3, 2)));
        // The row list holds R2 alone; the two findings of 42 that also carry a date stay out of
        // it.
        QCOMPARE(titles(v.rowFindings(42)), QStringList{"row"});
        QCOMPARE(titles(v.dayFindings(QDate(2025, 3, 3))), QStringList{"day"});
        QVERIFY(v.dayFindings(QDate(2025, 3, 4)).isEmpty());
    }

    void copiesStartWithoutIndex()
    {
        const auto v = ValidationDto::fromJson(sampleValidation());
        (void)v.findingsForCell(42, QDate(2025, 3, 3));
        // This has to be a real copy. A reference would see the index that the lookup above built
        // in v, and the next check would fail.
        const ValidationDto copy = v; // NOLINT(performance-unnecessary-copy-initialization)
        QVERIFY(!copy.isCellIndexBuilt());
        // The copy builds its own index on demand and finds the same two entries.
        QCOMPARE(copy.findingsForCell(42, QDate(2025, 3, 3)).size(), 2);
    }

    // When a person has several summaries the first in document order wins: 42 gives -90, not 10.
    // A person or day without a summary gives an empty result.
    void summariesTakeTheFirstMatch()
    {
        const auto v = ValidationDto::fromJson(sampleValidation());
        QCOMPARE(v.summary().violations, qint64(2));
        QCOMPARE(v.summary().infos, qint64(0));
        QVERIFY(v.summaryFor(42));
        QCOMPARE(v.summaryFor(42)->differenceMinutes, qint64(-90));
        QVERIFY(!v.summaryFor(7));
        QVERIFY(v.daySummaryFor(QDate(2025, 3, 3)));
        QVERIFY(!v.daySummaryFor(QDate(2025, 3, 5)));
    }

    // A left-out, a null and an empty summary must all read as the same empty validation.
    void emptyValidation_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("no summary") << "{}";
        QTest::newRow("null summary") << R"({"summary": null})";
        QTest::newRow("empty summary") << R"({"summary": {}})";
    }
    void emptyValidation()
    {
        QFETCH(QString, json);
        const auto v = ValidationDto::fromJson(Json::parse(json.toStdString()));
        // Left-out counts are written as 0 and left-out lists as empty arrays, so the output has
        // the full set of keys whatever the input lacked.
        QCOMPARE(v.toJson(), jsonOf(R"({"summary": {"violations": 0, "warnings": 0, "unclear": 0, "infos": 0},
                                        "findings": [], "employeeSummaries": [], "daySummaries": []})"));
        // A default-constructed object has to match a parsed empty one, or the two ways of getting
        // an empty validation would differ once written.
        QCOMPARE(ValidationDto().toJson(), v.toJson());
    }

    // Without values of their own, remaining and over come from the difference: -90 gives 90
    // remaining and 0 over, 45 gives 0 remaining and 45 over. A left-out difference counts as 0.
    void remainingAndOverFollowDifference_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("remaining");
        QTest::addColumn<qint64>("over");
        QTest::newRow("missing time") << R"({"userId": 1, "differenceMinutes": -90})" << qint64(90) << qint64(0);
        QTest::newRow("above target") << R"({"userId": 1, "differenceMinutes": 45})" << qint64(0) << qint64(45);
        QTest::newRow("even") << R"({"userId": 1})" << qint64(0) << qint64(0);
        // Values that were sent win over the derived ones: the difference of 45 alone would give 0
        // and 45, but 5 and 7 stay.
        QTest::newRow("given values as sent")
            << R"({"userId": 1, "differenceMinutes": 45, "remainingMinutes": 5, "overMinutes": 7})" << qint64(5)
            << qint64(7);
    }
    void remainingAndOverFollowDifference()
    {
        QFETCH(QString, json);
        QFETCH(qint64, remaining);
        QFETCH(qint64, over);
        const auto e = EmployeeSummaryDto::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(e.remainingMinutes, remaining);
        QCOMPARE(e.overMinutes, over);
    }

    // The written form tells three cases apart: gaps is null without a time window, an empty array
    // with a window but no gaps, and maximum and category appear as keys only when they have a
    // value. A left-out ok reads as true.
    void staffingStatusWriting_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no window, no gaps: gaps null, optional keys left out")
            << R"({"label": "Früh"})"
            << R"({"label": "Früh", "shiftCode": null, "required": 0, "actual": 0, "qualification": null,
                   "qualifiedActual": 0, "ok": true, "windowStart": null, "windowEnd": null, "gaps": null})";
        QTest::newRow("window without gaps: empty array")
            << R"({"windowStart": "06:00", "windowEnd": "10:00", "ok": false})"
            << R"({"label": "", "shiftCode": null, "required": 0, "actual": 0, "qualification": null,
                   "qualifiedActual": 0, "ok": false, "windowStart": "06:00", "windowEnd": "10:00", "gaps": []})";
        QTest::newRow("maximum and category written when present")
            << R"({"maximum": 4, "category": "NIGHT", "qualification": "DGKP"})"
            << R"({"label": "", "shiftCode": null, "required": 0, "actual": 0, "qualification": "DGKP",
                   "qualifiedActual": 0, "ok": true, "windowStart": null, "windowEnd": null, "gaps": null,
                   "maximum": 4, "category": "NIGHT"})";
        // An unknown category is dropped without an error, unlike an unknown week status, and its
        // key is then left out of the output.
        QTest::newRow("unknown category reads as none")
            << R"({"category": "EVENING"})"
            << R"({"label": "", "shiftCode": null, "required": 0, "actual": 0, "qualification": null,
                   "qualifiedActual": 0, "ok": true, "windowStart": null, "windowEnd": null, "gaps": null})";
    }
    void staffingStatusWriting()
    {
        QFETCH(QString, json);
        QFETCH(QString, expected);
        QCOMPARE(StaffingStatusDto::fromJson(Json::parse(json.toStdString())).toJson(),
                 Json::parse(expected.toStdString()));
    }

    // A gap without qualifiedActual takes over actual, here 1, and toJson writes the value out.
    // With both left out the result is 0.
    void gapQualifiedActualFallsBackToActual()
    {
        const auto g = StaffingGapDto::fromJson(jsonOf(R"({"from": "06:00", "to": "07:30", "actual": 1})"));
        QCOMPARE(g.qualifiedActual, qint64(1));
        QCOMPARE(g.toJson(), jsonOf(R"({"from": "06:00", "to": "07:30", "actual": 1, "qualifiedActual": 1})"));
        QCOMPARE(StaffingGapDto::fromJson(jsonOf(R"({"from": "06:00", "to": "07:30"})")).qualifiedActual, qint64(0));
        // A time without the colon is refused instead of being guessed, with a message in German.
        const auto bad = modelErrorOf([] { return StaffingGapDto::fromJson(jsonOf(R"({"from": "0600", "to": "07:30"})")); });
        QVERIFY(bad);
        QCOMPARE(bad->message(), QStringLiteral("Ungültige Uhrzeit"));
    }

    void weekStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("expected");
        // A null QString stands for a left-out key, which reads as Ok.
        QTest::newRow("absent") << QString() << false << int(WeekStatus::Ok);
        QTest::newRow("near") << "NEAR" << false << int(WeekStatus::Near);
        // The expected number is a filler here, since the failing branch compares only the
        // message.
        QTest::newRow("unknown text") << "WAY_OVER" << true << 0;
    }
    void weekStatus()
    {
        QFETCH(QString, status);
        QFETCH(bool, fails);
        QFETCH(int, expected);
        Json json = jsonOf(R"({"isoWeek": 10, "from": "2025-03-03", "to": "2025-03-09"})");
        // isNull rather than isEmpty, so that an empty text would still be sent as a status and
        // only the null marker leaves the key out.
        if (!status.isNull())
            json["status"] = status.toStdString();
        const auto error = modelErrorOf([&] { return WeekSummaryDto::fromJson(json); });
        QCOMPARE(error.has_value(), fails);
        if (fails) {
            QCOMPARE(error->message(), QStringLiteral("Unbekannter Wert für WeekStatus"));
        } else {
            // Parsed a second time because the first call served only to catch the error; this
            // branch runs when it raised none.
            QCOMPARE(int(WeekSummaryDto::fromJson(json).status), expected);
        }
    }

    void roundTrip()
    {
        const auto v = ValidationDto::fromJson(sampleValidation());
        // Reading the written form again must lose nothing. The JSON comparison covers the output,
        // the findings comparison the parsed objects and their order.
        const auto again = ValidationDto::fromJson(v.toJson());
        QCOMPARE(again.toJson(), v.toJson());
        QCOMPARE(again.findings(), v.findings());
    }

    void badListsFail()
    {
        // An object where a list is expected must fail as a whole instead of reading as no
        // findings.
        const auto error = modelErrorOf([] { return ValidationDto::fromJson(jsonOf(R"({"findings": {}})")); });
        QVERIFY(error);
        // Only the start of the message is compared; the part after the colon depends on what was
        // received.
        QVERIFY(error->message().startsWith(QStringLiteral("JSON-Array erwartet, erhalten: ")));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(ValidationModelsTest)

} // namespace validation_models_test
#include "validation_models_test.moc"
