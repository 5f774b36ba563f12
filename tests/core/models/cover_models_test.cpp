/*
 * Tests the JSON models for finding cover: the shift to be filled, the request, a candidate's
 * check result and the list of suggestions. Small helpers build a minimal valid request and single
 * findings, and the slots change fresh copies of them to try one variation at a time. The checks
 * centre on defaults for missing keys, on the worst severity among a request's findings, and on
 * which bad values raise an error.
 */
#include "core/models/cover_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace cover_models_test {

namespace {

// Leaves out status, canRespond and findings, so a test that reads it unchanged sees their
// defaults. Each call builds a new value, which callers may modify freely.
Json requestJson()
{
    return jsonOf(R"({"id": 1, "sickReportId": 2, "stationId": 3, "date": "2025-03-03",
                      "shift": {"label": "T1"}, "user": {"id": 7, "displayName": "Anna"}})");
}

Json findingOf(const char *severity)
{
    Json json = jsonOf(R"({"ruleId": "R1"})");
    json["severity"] = severity;
    return json;
}

} // namespace

class CoverModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shiftDescription_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("description");
        // The label stands in for a missing description; with neither, both are empty and reading
        // still succeeds.
        QTest::newRow("label as description") << R"({"label": "Früh"})" << "Früh" << "Früh";
        QTest::newRow("own description") << R"({"label": "Früh", "description": "Frühdienst"})" << "Früh" << "Frühdienst";
        QTest::newRow("neither") << R"({})" << "" << "";
    }
    void shiftDescription()
    {
        QFETCH(QString, json);
        QFETCH(QString, label);
        QFETCH(QString, description);
        const auto shift = CoverShiftDto::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(shift.label, label);
        QCOMPARE(shift.description, description);
        QCOMPARE(shift.workMinutes, 0);
    }

    void requestDefaultsAndWorstSeverity()
    {
        const auto bare = CoverRequestDto::fromJson(requestJson());
        QVERIFY(!bare.canRespond);
        // A request that doesn't state its status counts as closed, and one without findings has
        // no worst severity.
        QCOMPARE(bare.status, CoverRequestStatus::Closed);
        QVERIFY(!bare.worstSeverity());
        QCOMPARE(CoverRequestDto::fromJson(bare.toJson()).toJson(), bare.toJson());

        Json json = requestJson();
        // The violation is neither first nor last, so taking an end of the list would not pass.
        json["findings"] = Json::array({findingOf("INFO"), findingOf("WARNING"), findingOf("VIOLATION"), findingOf("UNCLEAR")});
        QCOMPARE(CoverRequestDto::fromJson(json).worstSeverity(), std::optional<Severity>(Severity::Violation));
        // Unclear outranks Info, here with the worse one in front.
        json["findings"] = Json::array({findingOf("UNCLEAR"), findingOf("INFO")});
        QCOMPARE(CoverRequestDto::fromJson(json).worstSeverity(), std::optional<Severity>(Severity::Unclear));

        // shift and sickReportId have no default, so reading fails as a whole.
        QVERIFY(modelErrorOf([] { return CoverRequestDto::fromJson(withKey(requestJson(), "shift", std::nullopt)); }));
        QVERIFY(modelErrorOf([] { return CoverRequestDto::fromJson(withKey(requestJson(), "sickReportId", std::nullopt)); }));
    }

    void candidateResult_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("written");
        QTest::newRow("violation") << R"("VIOLATION")" << "VIOLATION";
        QTest::newRow("warning") << R"("WARNING")" << "WARNING";
        // Matching is case-sensitive, and whatever isn't a known text falls back to OK without an
        // error, numbers included.
        QTest::newRow("lower-case warning") << R"("warning")" << "OK";
        QTest::newRow("absent") << "null" << "OK";
        QTest::newRow("OK") << R"("OK")" << "OK";
        QTest::newRow("not a text") << "2" << "OK";
    }
    void candidateResult()
    {
        QFETCH(QString, raw);
        QFETCH(QString, written);
        Json json = jsonOf(R"({"user": {"id": 7, "displayName": "Anna"}})");
        // The row text is itself JSON, which lets a row supply null or a number. The "absent" row
        // therefore has the key present with a null value.
        json["result"] = Json::parse(raw.toStdString());
        const auto candidate = CoverCandidateDto::fromJson(json);
        // Neither flag is in the JSON: a candidate counts as qualified and not declined unless
        // told otherwise.
        QVERIFY(candidate.qualificationOk);
        QVERIFY(!candidate.declined);
        QCOMPARE(candidate.toJson()["result"], Json(written.toStdString()));
    }

    void suggestions()
    {
        // The shift may be an empty object, and a missing candidates key gives an empty list.
        const auto bare = CoverSuggestionsDto::fromJson(
            jsonOf(R"({"sickReportId": 2, "date": "2025-03-03", "stationId": 3, "shift": {}})"));
        QVERIFY(!bare.staffing);
        QVERIFY(bare.candidates.isEmpty());
        QVERIFY(!bare.requiredQualification);
        QCOMPARE(bare.toJson()["staffing"], Json(nullptr));
        // A candidates value that is present but not an array raises. Just the start of the
        // message is compared, as the rest depends on the value received.
        const auto error = modelErrorOf([] {
            return CoverSuggestionsDto::fromJson(jsonOf(R"({"sickReportId": 2, "date": "2025-03-03", "stationId": 3, "shift": {}, "candidates": {}})"));
        });
        QVERIFY(error && error->message().startsWith(QStringLiteral("JSON-Array erwartet, erhalten: ")));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(CoverModelsTest)

} // namespace cover_models_test
#include "cover_models_test.moc"
