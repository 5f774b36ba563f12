/*
 * Checks how highlight rules are read from JSON, written back, picked for a shift type, copied and
 * compared. Rule texts pass through parse(), which restores the colour signs first, and then go
 * into HighlightRuleDto or HighlightRules. Where a set has no fitting rule, the expected result is
 * the built-in one. The tests share no state, so they do not depend on each other's order.
 */
#include "core/models/highlight_models.h"
#include "core/models/json_utils.h"

#include "support/test_main.h"

#include <QTest>

#include <algorithm>
#include <string>

namespace highlight_models_test {

namespace {

// Colours are spelled with "@" in the raw strings below: moc misreads a "#"
// inside a raw string literal as a directive and then finds no class.
std::string colours(std::string text)
{
    // Replaces each "@", so a test text cannot carry a literal one.
    std::replace(text.begin(), text.end(), '@', '#');
    return text;
}

Json parse(const std::string &text)
{
    return Json::parse(colours(text));
}

} // namespace

class HighlightModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ruleDefaults()
    {
        const auto rule = HighlightRuleDto::fromJson(parse(R"({"kind":"SICK_FREE"})"));
        QCOMPARE(rule.kind, HighlightKind::SickFree);
        QVERIFY(!rule.shiftTypeId);
        QCOMPARE(rule.ringStyle, LineStyle::None);
        QCOMPARE(rule.hatchStyle, LineStyle::None);
        QCOMPARE(rule.ringColor, QStringLiteral("#E8343A"));
        QCOMPARE(rule.hatchColor, QStringLiteral("#E8343A"));
        QVERIFY(!rule.badge);
        // An unknown kind is no error: it reads as SickDuty.
        QCOMPARE(HighlightRuleDto::fromJson(parse(R"({"kind":"NEW"})")).kind, HighlightKind::SickDuty);

        const auto withCode = HighlightRuleDto::fromJson(parse(R"({"kind":"SICK_DUTY","shiftTypeId":7,
            "shiftTypeCode":"N","ringStyle":"DASHED","badge":true})"));
        // Compared as text, so the key order counts as well. The shiftTypeCode from the input does
        // not appear in the output, while styles and colours missing from the input are written
        // with their defaults.
        QCOMPARE(withCode.toJson().dump(),
                 colours(R"({"kind":"SICK_DUTY","shiftTypeId":7,"ringStyle":"DASHED","ringColor":"@E8343A",)"
                             R"("hatchStyle":"NONE","hatchColor":"@E8343A","badge":true})"));
        // Wrong JSON types are errors and do not fall back to defaults: first a text as badge,
        // then an object where the list of rules belongs.
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)HighlightRules::fromJson(parse(R"({"rules":[{"badge":"yes"}]})")));
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)HighlightRules::fromJson(parse(R"({"rules":{}})")));
    }

    // Exception for the shift type, then the station's standard, then the built-in one.
    void resolve_data()
    {
        QTest::addColumn<QString>("rules");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("shiftTypeId"); // 0: none
        QTest::addColumn<QString>("expectedColor");
        QTest::addColumn<int>("expectedRing");
        // Has no ringStyle, so a match yields None although the built-in SickDuty rule is Solid.
        // An exception replaces the standard as a whole and is not merged with it.
        const QString exception7 = R"([{"kind":"SICK_DUTY","shiftTypeId":7,"ringColor":"@000007"}])";
        QTest::newRow("empty set, built-in") << "[]" << int(HighlightKind::TimeOffRequested) << 7 << "#4A6A8A"
                                             << int(LineStyle::Dashed);
        QTest::newRow("exception matches") << exception7 << int(HighlightKind::SickDuty) << 7 << "#000007"
                                           << int(LineStyle::None);
        QTest::newRow("other shift type") << exception7 << int(HighlightKind::SickDuty) << 8 << "#E8343A"
                                          << int(LineStyle::Solid);
        // resolve() turns the 0 into an empty id, and the exception for shift type 7 must not
        // apply to that.
        QTest::newRow("no shift type") << exception7 << int(HighlightKind::SickDuty) << 0 << "#E8343A"
                                       << int(LineStyle::Solid);
        QTest::newRow("first standard wins")
            << R"([{"kind":"SICK_FREE","ringColor":"@111111"},{"kind":"SICK_FREE","ringColor":"@222222"}])"
            << int(HighlightKind::SickFree) << 3 << "#111111" << int(LineStyle::None);
        QTest::newRow("first exception wins")
            << R"([{"kind":"SICK_FREE","shiftTypeId":3,"ringColor":"@333333"},{"kind":"SICK_FREE","shiftTypeId":3,"ringColor":"@444444"}])"
            << int(HighlightKind::SickFree) << 3 << "#333333" << int(LineStyle::None);
        // The shift type fits but the kind does not, so the built-in rule for VacationRequested
        // answers.
        QTest::newRow("exception of another kind ignored")
            << R"([{"kind":"SICK_FREE","shiftTypeId":3,"ringColor":"@333333"}])"
            << int(HighlightKind::VacationRequested) << 3 << "#34A65F" << int(LineStyle::Dashed);
    }
    void resolve()
    {
        QFETCH(QString, rules);
        QFETCH(int, kind);
        QFETCH(int, shiftTypeId);
        Json body = Json::object();
        // The bare list from the row is wrapped in an object, because fromJson() looks for it
        // under "rules".
        body["rules"] = parse(rules.toStdString());
        const HighlightRules set = HighlightRules::fromJson(body);
        const auto id = shiftTypeId ? std::optional<qint64>(shiftTypeId) : std::nullopt;
        const HighlightRuleDto rule = set.resolve(HighlightKind(kind), id);
        QTEST(rule.ringColor, "expectedColor");
        QTEST(int(rule.ringStyle), "expectedRing");
    }

    void standardsAndExceptions()
    {
        const auto set = HighlightRules::fromJson(parse(R"({"rules":[{"kind":"SICK_DUTY","shiftTypeId":7},
            {"kind":"SICK_DUTY","shiftTypeId":8},{"kind":"SICK_FREE","shiftTypeId":7}]})"));
        // The set holds exceptions only, so the standard comes from the built-in rules, where
        // SickDuty is at index 0.
        QCOMPARE(set.standardOf(HighlightKind::SickDuty), builtInHighlightRules().rules[0]);
        QCOMPARE(set.exceptionsOf(HighlightKind::SickDuty).size(), 2);
        QVERIFY(HighlightRules().exceptionsOf(HighlightKind::SickDuty).isEmpty());
        QCOMPARE(builtInHighlightRules().rules.size(), 4);
        QVERIFY(builtInHighlightRules().rules[2].badge);
    }

    void copyWithAndEquality()
    {
        const auto exception = HighlightRuleDto::fromJson(parse(R"({"kind":"SICK_DUTY","shiftTypeId":7,
            "shiftTypeCode":"N","ringColor":"@abcdef"})"));
        QCOMPARE(exception.copyWith({}), exception);
        HighlightRuleDto::Changes toStandard;
        // An assigned empty optional clears the field, while a member of Changes left untouched
        // keeps the old value, as the copyWith({}) check above shows.
        toStandard.shiftTypeId = std::optional<qint64>();
        toStandard.shiftTypeCode = std::optional<QString>();
        const auto standard = exception.copyWith(toStandard);
        QVERIFY(!standard.shiftTypeId);
        QVERIFY(!standard.shiftTypeCode);
        QCOMPARE(standard.ringColor, QStringLiteral("#abcdef"));
        QCOMPARE(standard.kind, HighlightKind::SickDuty);

        HighlightRuleDto upper = exception;
        upper.ringColor = QStringLiteral("#ABCDEF");
        upper.shiftTypeCode = QStringLiteral("X");
        // Equality ignores the letter case of colours and the shift type code. qHash() has to
        // ignore the same things, or equal rules would land in different hash buckets.
        QVERIFY(upper == exception);
        QCOMPARE(qHash(upper), qHash(exception));
        upper.badge = true;
        QVERIFY(!(upper == exception));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(HighlightModelsTest)

} // namespace highlight_models_test
#include "highlight_models_test.moc"
