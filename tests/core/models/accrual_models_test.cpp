/*
 * Checks reading accrual rules, building upsert bodies from them, and reading previews and delete
 * results. A rule goes from JSON to AccrualRuleDto, through AccrualRuleUpsert::fromRule, and back
 * to JSON, where the trigger decides which keys are written. Several tests turn on the difference
 * between a missing key, a null and an empty list, since these mean different things to the
 * records. Bad input is expected to end in ModelError. The slots share only constant text and
 * small helpers and can run in any order.
 */
#include "core/models/accrual_models.h"
#include "core/models/json_utils.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

#include <set>
#include <string>

namespace accrual_models_test {

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

// Collects the key names into a sorted set, so a test can compare which keys a body has without
// depending on the order they were written in.
std::set<std::string> keysOf(const Json &object)
{
    std::set<std::string> keys;
    for (const auto &[key, value] : object.items())
        keys.insert(key);
    return keys;
}

// Holds the inputs for all three triggers except that only TIME_WINDOW is selected, so one text
// serves each upsert case. LATE and NURSE are texts the enums do not know, and 5 is not a text at
// all.
const char *kAccrualRule = R"({"id":7,"accountTypeId":3,"trigger":"TIME_WINDOW",
    "categories":["NIGHT","LATE",5],"shiftTypeCodes":["N"],"windowStart":"22:00","windowEnd":"06:00",
    "qualifications":["DGKP","NURSE"],"amountValue":30})";

} // namespace

class AccrualModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ruleDefaults()
    {
        const auto rule = AccrualRuleDto::fromJson(parse(R"({"id":1,"accountTypeId":2})"));
        // A missing weekdays key means all seven days, starting with MON, whereas the explicit
        // empty list further down stays empty. Treating the two alike would turn a rule for no day
        // into one for every day.
        QCOMPARE(rule.weekdays.size(), 7);
        QCOMPARE(rule.weekdays.first(), QStringLiteral("MON"));
        QCOMPARE(rule.monthDays, QStringLiteral("ALL"));
        QCOMPARE(rule.holidays, QStringLiteral("AS_SUNDAY"));
        QVERIFY(rule.active);
        QVERIFY(rule.includeCustom);
        QVERIFY(!rule.booked);
        QCOMPARE(rule.trigger, AccrualTrigger::ShiftCategory);
        QCOMPARE(rule.toJson().size(), std::size_t(29));

        const auto none = AccrualRuleDto::fromJson(parse(R"({"id":1,"accountTypeId":2,"weekdays":[]})"));
        QVERIFY(none.weekdays.isEmpty());
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)AccrualRuleDto::fromJson(parse(R"({"accountTypeId":2})")));
        // The time needs its colon: "2200" fails the whole rule and does not fall back to an unset
        // window.
        QVERIFY_THROWS_EXCEPTION(ModelError,
                                 (void)AccrualRuleDto::fromJson(parse(R"({"id":1,"accountTypeId":2,"windowStart":"2200"})")));
        // A single text where a list belongs is an error and is not wrapped into a list of one.
        QVERIFY_THROWS_EXCEPTION(ModelError,
                                 (void)AccrualRuleDto::fromJson(parse(R"({"id":1,"accountTypeId":2,"categories":"NIGHT"})")));
    }

    void unknownListTextsSurvive()
    {
        const auto rule = AccrualRuleDto::fromJson(parse(kAccrualRule));
        // The three entries take three paths: NIGHT becomes an enum value, LATE goes to
        // unknownCategories, and the number 5 is dropped without an error.
        QCOMPARE(rule.categories, QList<ShiftCategory>{ShiftCategory::Night});
        QCOMPARE(rule.unknownCategories, QStringList{QStringLiteral("LATE")});
        QCOMPARE(rule.qualifications, QList<Qualification>{Qualification::Dgkp});
        QCOMPARE(rule.unknownQualifications, QStringList{QStringLiteral("NURSE")});
        const Json out = rule.toJson();
        // Known values are written first and the unknown texts after them, so saving a rule does
        // not lose LATE; only the 5 is gone.
        QCOMPARE(out["categories"], parse(R"(["NIGHT","LATE"])"));
        QCOMPARE(out["qualifications"], parse(R"(["DGKP","NURSE"])"));
    }

    // The body carries only the keys of its trigger.
    void upsertKeysPerTrigger_data()
    {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<QString>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("shift category") << int(AccrualTrigger::ShiftCategory) << "categories"
                                        << QStringList{"shiftTypeCodes", "windowStart", "windowEnd"};
        QTest::newRow("shift types") << int(AccrualTrigger::ShiftTypes) << "shiftTypeCodes"
                                     << QStringList{"categories", "windowStart", "windowEnd"};
        QTest::newRow("time window") << int(AccrualTrigger::TimeWindow) << "windowStart"
                                     << QStringList{"categories", "shiftTypeCodes"};
    }
    void upsertKeysPerTrigger()
    {
        QFETCH(int, trigger);
        QFETCH(QString, present);
        QFETCH(QStringList, absent);
        AccrualRuleUpsert upsert = AccrualRuleUpsert::fromRule(AccrualRuleDto::fromJson(parse(kAccrualRule)));
        // Only the trigger changes, while the lists and times copied from the rule stay filled.
        // The keys missing from the body are therefore left out by toJson because of the trigger,
        // not because they had no value.
        upsert.trigger = AccrualTrigger(trigger);
        const Json body = upsert.toJson();
        QVERIFY(body.contains(present.toStdString()));
        for (const QString &key : absent)
            QVERIFY2(!body.contains(key.toStdString()), qPrintable(key));
        // A time window needs two keys, windowStart and windowEnd, where the other triggers need
        // one. With 19 keys common to all, that makes 21 against 20.
        QCOMPARE(keysOf(body).size(), std::size_t(trigger == int(AccrualTrigger::TimeWindow) ? 21 : 20));
    }

    void upsertFromRuleAndCopy()
    {
        const auto rule = AccrualRuleDto::fromJson(parse(kAccrualRule));
        const AccrualRuleUpsert upsert = AccrualRuleUpsert::fromRule(rule);
        const Json body = upsert.toJson();
        QCOMPARE(body["windowStart"], Json("22:00"));
        QCOMPARE(body["windowEnd"], Json("06:00"));
        QCOMPARE(body["sortOrder"], Json(0));
        QVERIFY(!body.contains("id") && !body.contains("summary") && !body.contains("booked"));

        Json off = upsert.copyWith(false).toJson();
        QCOMPARE(off["active"], Json(false));
        // With active set back to true the body must equal the first one, which proves that
        // copyWith changed nothing else.
        off["active"] = true;
        QCOMPARE(off, body);

        AccrualRuleUpsert duplicate = upsert;
        // The two resets have different results: without a sortOrder the key is left out, while
        // without weekdays the key stays and holds null.
        duplicate.sortOrder.reset();
        duplicate.weekdays.reset();
        QVERIFY(!duplicate.toJson().contains("sortOrder"));
        QCOMPARE(duplicate.toJson()["weekdays"], Json(nullptr));
    }

    void previewRequestKeys()
    {
        AccrualPreviewRequest request;
        // The rule is written even when nothing was set, while ruleId appears only once it has a
        // value.
        QCOMPARE(keysOf(request.toJson()), (std::set<std::string>{"rule"}));
        request.ruleId = 9;
        QCOMPARE(keysOf(request.toJson()), (std::set<std::string>{"rule", "ruleId"}));
        request.month = YearMonth(2025, 3);
        request.stationId = 4;
        QCOMPARE(request.toJson()["month"], Json("2025-03"));
    }

    void previewMonth_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        // A missing or null month falls back to January 2026. In the failing rows below, year and
        // month are fillers that are never compared.
        QTest::newRow("absent") << "{}" << false << 2026 << 1;
        QTest::newRow("null") << R"({"month":null})" << false << 2026 << 1;
        QTest::newRow("year and month") << R"({"month":"2025-11"})" << false << 2025 << 11;
        // A day after the month is accepted and ignored, so 2025-11-30 reads as November 2025.
        QTest::newRow("with a day") << R"({"month":"2025-11-30"})" << false << 2025 << 11;
        QTest::newRow("no dash") << R"({"month":"202511"})" << true << 0 << 0;
        QTest::newRow("empty") << R"({"month":""})" << true << 0 << 0;
        QTest::newRow("only a dash") << R"({"month":"-"})" << true << 0 << 0;
        QTest::newRow("letters") << R"({"month":"2025-xx"})" << true << 0 << 0;
        QTest::newRow("month 13") << R"({"month":"2025-13"})" << true << 0 << 0;
        QTest::newRow("month 0") << R"({"month":"2025-00"})" << true << 0 << 0;
        // The text starts with a dash, so a parser that splits at the first one finds no year in
        // front of it.
        QTest::newRow("negative year") << R"({"month":"-2025-01"})" << true << 0 << 0;
        // Twenty nines do not fit in a 64-bit integer, so this has to end in ModelError and not in
        // a wrapped month number.
        QTest::newRow("huge number") << R"({"month":"2025-99999999999999999999"})" << true << 0 << 0;
        QTest::newRow("not a text") << R"({"month":202511})" << true << 0 << 0;
    }
    void previewMonth()
    {
        QFETCH(QString, json);
        QFETCH(bool, fails);
        const Json value = Json::parse(json.toStdString());
        // Rows that must fail return here, before the year and month columns are looked at.
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(ModelError, (void)AccrualPreviewDto::fromJson(value));
            return;
        }
        const auto preview = AccrualPreviewDto::fromJson(value);
        QTEST(preview.month.year(), "year");
        QTEST(preview.month.month(), "month");
    }

    void previewMonthIsAFormatError()
    {
        // The exception is caught by hand because its kind matters here, not only its type; QFAIL
        // is reached only if month 13 was read without an error.
        try {
            (void)AccrualPreviewDto::fromJson(parse(R"({"month":"2025-13"})"));
            QFAIL("month 13 accepted");
        } catch (const ModelError &e) {
            QVERIFY(e.isFormatError());
        }
    }

    void previewTotalsAbsentVersusEmpty()
    {
        const auto absent = AccrualPreviewDto::fromJson(parse(R"({"month":"2025-11"})"));
        // Without the key monthTotals stays unset and is written as null, while an empty list
        // stays a list and is written as []. Code that reads the totals must check the optional
        // before using it.
        QVERIFY(!absent.monthTotals);
        QCOMPARE(absent.toJson()["monthTotals"], Json(nullptr));
        QCOMPARE(absent.toJson()["month"], Json("2025-11"));
        const auto empty = AccrualPreviewDto::fromJson(parse(R"({"monthTotals":[],
            "examples":[{"date":"2025-11-02","creditMinutes":30}]})"));
        QVERIFY(empty.monthTotals && empty.monthTotals->isEmpty());
        QCOMPARE(empty.toJson()["monthTotals"], Json::array());
        QCOMPARE(empty.examples[0].minutesInScope, qint64(0));
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)AccrualPreviewDto::fromJson(parse(R"({"examples":[{}]})")));
    }

    void deleteResult()
    {
        const auto empty = AccrualRuleDeleteResult::fromJson(Json::object());
        // An empty answer counts as deleted. Only an explicit false reports that the rule was
        // kept, and here it comes with the rule, now inactive.
        QVERIFY(empty.deleted);
        QVERIFY(!empty.rule);
        const auto kept = AccrualRuleDeleteResult::fromJson(parse(
            R"({"deleted":false,"rule":{"id":1,"accountTypeId":2,"active":false}})"));
        QVERIFY(!kept.deleted);
        QVERIFY(kept.rule && !kept.rule->active);
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(AccrualModelsTest)

} // namespace accrual_models_test
#include "accrual_models_test.moc"
