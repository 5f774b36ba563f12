/*
 * Checks the state of the staffing calculator: its number format, default values, user input,
 * results, checks and hints. The DTO reads a whole state and hands its parts to smaller types,
 * which the tests also call directly to pin down what each accepts. Numbers are often compared as
 * dumped text, because Json treats 40 and 40.0 as equal and the difference would go unseen.
 * Invalid input must throw ModelError.
 */
#include "core/models/staffing_calculator_models.h"
#include "core/models/json_utils.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace staffing_calculator_models_test {

namespace {

Json parse(const char *text)
{
    return Json::parse(text);
}

// The four empty objects are enough to be read, so each of these keys has to be present but may be
// empty.
Json minimalState()
{
    return parse(R"({"stationId":4,"input":{},"result":{},"actual":{},"legal":{}})");
}

} // namespace

class StaffingCalculatorModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whole decimals go out as JSON integers.
    void numbers_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("json");
        QTest::newRow("40.0") << 40.0 << "40";
        QTest::newRow("1.75") << 1.75 << "1.75";
        QTest::newRow("zero") << 0.0 << "0";
        // Negative zero is whole and goes out as a plain 0; written as a decimal it would keep its
        // sign.
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("negative whole") << -12.0 << "-12";
        // Whole, but too large for the integer form, so it stays a decimal and is dumped with an
        // exponent. The next row, 999999999999999, still goes out as an integer.
        QTest::newRow("2.5e15") << 2.5e15 << "2.5e+15";
        QTest::newRow("just below 1e15") << 999999999999999.0 << "999999999999999";
    }
    void numbers()
    {
        QFETCH(double, value);
        QFETCH(QString, json);
        QCOMPARE(QString::fromStdString(calculatorNumber(value).dump()), json);
    }

    void stateWithoutDefaultsUsesBuiltIn()
    {
        const auto state = StaffingCalculatorDto::fromJson(minimalState());
        // Without a defaults object the built-in values apply, and they are written out as if they
        // had been read.
        QCOMPARE(state.defaults.ratios, (QList<double>{20, 20, 7, 2, 1.75, 1.5, 1.25, 1}));
        QCOMPARE(state.toJson()["defaults"].dump(),
                 std::string(R"({"ratios":[20,20,7,2,1.75,1.5,1.25,1],"reductionPercent":0,)"
                             R"("maxReductionPercent":10,"dgkpMinShare":30,"supportMaxShare":20,"fullTimeHoursPerWeek":40})"));
        QCOMPARE(state.toJson().size(), std::size_t(12));
        QCOMPARE(state.toJson()["updatedAt"], Json(nullptr));
    }

    void defaultsReading()
    {
        const auto defaults = CalculatorDefaults::fromJson(parse(R"({"ratios":[7.0]})"));
        QCOMPARE(defaults.maxReductionPercent, 10.0);
        QCOMPARE(defaults.fullTimeHoursPerWeek, 40.0);
        QCOMPARE(defaults.toJson()["ratios"].dump(), std::string("[7]"));
        // The built-in ratios stand in only when the whole defaults object is missing. Once it is
        // present, ratios is required and may not contain null, while other values such as
        // maxReductionPercent are filled in.
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)CalculatorDefaults::fromJson(parse("{}")));
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)CalculatorDefaults::fromJson(parse(R"({"ratios":[1,null]})")));
    }

    void inputNullsAndDefaults()
    {
        const auto input = CalculatorInput::fromJson(parse(R"({"residents":[3,null,2.9],"ratios":[1.25,null,7.0]})"));
        // Resident counts are whole numbers: null becomes 0 and 2.9 is cut to 2, not rounded to 3.
        QCOMPARE(input.residents, (QList<qint64>{3, 0, 2}));
        QCOMPARE(input.ratios.size(), 3);
        // A null ratio stays empty instead of becoming 0, so each position in the list keeps its
        // meaning and null is written back.
        QVERIFY(!input.ratios[1]);
        const Json out = input.toJson();
        QCOMPARE(out["ratios"].dump(), std::string("[1.25,null,7]"));
        QCOMPARE(out["additionalFte"].dump(), std::string("0"));
        QCOMPARE(out["reductionPercent"].dump(), std::string("0"));
        QCOMPARE(out["dgkpMinShare"], Json(nullptr));
        QCOMPARE(out.size(), std::size_t(12));
        // Text is not converted to a number, and a single number is not taken as a list.
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)CalculatorInput::fromJson(parse(R"({"ratios":["1.5"]})")));
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)CalculatorInput::fromJson(parse(R"({"residents":3})")));
    }

    void resultAndGroups()
    {
        const auto result = CalculatorResultDto::fromJson(parse(R"({"minFte":12.0,"byLevel":[{"level":1,"ratio":20}]})"));
        QCOMPARE(result.toJson()["minFte"].dump(), std::string("12"));
        QCOMPARE(result.toJson().size(), std::size_t(18));
        // A level without its ratio fails, although the result as a whole can be read from an
        // empty object.
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)CalculatorResultDto::fromJson(parse(R"({"byLevel":[{"level":1}]})")));

        const auto group = ActualGroupDto::fromJson(parse(R"({"group":"DGKP"})"));
        // Without a label the group code serves as one.
        QCOMPARE(group.label, QStringLiteral("DGKP"));
    }

    void checksAndHints()
    {
        Json state = minimalState();
        state["checks"] = parse(R"([{"id":"TOTAL","target":1},{"id":"TOTAL","target":2},{"id":"DGKP_MIN"}])");
        const auto dto = StaffingCalculatorDto::fromJson(state);
        // Of two checks with the same id the first is returned, so the target is 1 and not 2. The
        // lookup is by exact case, and an unknown id gives an empty result that must be tested
        // before use.
        QCOMPARE(dto.check(QStringLiteral("TOTAL"))->target, 1.0);
        QVERIFY(!dto.check(QStringLiteral("total")));
        QVERIFY(!dto.check(QStringLiteral("SUPPORT_MAX")));

        state["hints"] = parse(R"([{"id":"h","message":"m"}])");
        // Severity is what this hint lacks. The hint below has neither id nor message and still
        // reads.
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)StaffingCalculatorDto::fromJson(state));
        state["hints"] = parse(R"([{"severity":"WARNING","field":"ratios"}])");
        const auto hinted = StaffingCalculatorDto::fromJson(state);
        QCOMPARE(hinted.hints[0].severity, Severity::Warning);
        QCOMPARE(hinted.hints[0].field, std::optional(QStringLiteral("ratios")));
    }

    void requiredParts_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::newRow("stationId") << "stationId";
        QTest::newRow("input") << "input";
        QTest::newRow("result") << "result";
        QTest::newRow("actual") << "actual";
        QTest::newRow("legal") << "legal";
    }
    void requiredParts()
    {
        QFETCH(QString, missing);
        Json state = minimalState();
        // The name must match a key of minimalState. Erasing one that is not there changes
        // nothing, and the state would then read without error.
        state.erase(missing.toStdString());
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)StaffingCalculatorDto::fromJson(state));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(StaffingCalculatorModelsTest)

} // namespace staffing_calculator_models_test
#include "staffing_calculator_models_test.moc"
