/*
 * Checks the repositories for rules, rotation, shift types with staffing, highlights and the
 * staffing calculator against a loopback server. One table pairs each operation with the request
 * it must send and the answer it gets; the shared fixture then runs the rows singly and compares
 * the raw request and the result as JSON text. Results without a JSON form that suits the
 * comparison go through small coroutines that await the call and build one. A last slot checks
 * that a server error reaches the caller with its status.
 */
#include "core/repositories/highlight_repository.h"
#include "core/repositories/rotation_repository.h"
#include "core/repositories/rule_repository.h"
#include "core/repositories/shift_type_repository.h"
#include "core/repositories/staffing_calculator_repository.h"

#include "core/repositories/repository_test_support.h"

#include "support/test_main.h"

#include <QTest>

namespace rule_repository_test {

using namespace repository_testing;
using Reply = HttpTestServer::Reply;

namespace {

// A default record with only the id set. It serves as answer and as expected result, so reading
// and writing it again must not change it.
Json ruleJson() { return recorded<RuleConfigDto>([](RuleConfigDto &r) { r.ruleId = QStringLiteral("R07"); }); }
Json rotationJson() { return recorded<RotationDto>([](RotationDto &r) { r.stationId = 4; }); }

// The same object stands for the server's answer, the expected result and the body of the save
// row, so the order of the built-in rules counts in all of them.
Json highlightsJson()
{
    Json rules = Json::array();
    for (const auto &rule : builtInHighlightRules().rules)
        rules.push_back(rule.toJson());
    return Json{{"rules", rules}};
}

// Highlight rules have no JSON form of their own: their rules'.
QCoro::Task<Json> rulesOf(QCoro::Task<HighlightRules> task)
{
    const HighlightRules highlights = co_await std::move(task);
    Json out = Json::array();
    for (const auto &rule : highlights.rules)
        out.push_back(rule.toJson());
    co_return Json{{"rules", out}};
}

// Reduces a preview to whether a plan exists and how many hits it has. The month in the answer and
// the contents of the hits are not compared.
QCoro::Task<Json> hitsOf(QCoro::Task<CustomRulePreviewDto> task)
{
    const CustomRulePreviewDto preview = co_await std::move(task);
    co_return Json{{"planExists", preview.planExists}, {"hits", preview.hits.size()}};
}

} // namespace

class RuleRepositoryTest final : public QObject {
    Q_OBJECT

private slots:
    void requests_data();
    void requests() { verifyRequestRow(m_fixture); }
    void failuresPassThrough();

private:
    // Shared by both test slots; verify() and refusal() each clear the routes before setting their
    // own reply.
    Fixture m_fixture;
};

void RuleRepositoryTest::requests_data()
{
    addRequestColumns();
    const auto rules = [](auto client) { return RuleRepository(client); };
    // The calls run only after this function has returned, so the lambdas hold copies of `update`
    // and `custom`. Set the fields before the rows are added: later changes would not reach the
    // copies or the expected bodies.
    RuleConfigUpdate update;
    update.params = {{QStringLiteral("maxMinutes"), 600}};
    CustomRuleRequest custom;
    custom.name = QStringLiteral("Keine zwei Nächte");
    addRow("rules", [=](auto c) { return result(rules(c).getRules(1)); }, Sent{"GET", "/organizations/1/rules", "", std::nullopt},
           Json::array({ruleJson()}));
    addRow("update rule: plain id", [=](auto c) { return result(rules(c).updateRule(1, QStringLiteral("R-07_b"), update)); },
           Sent{"PUT", "/organizations/1/rules/R-07_b", "", update.toJson()}, ruleJson());
    // The id has to stay one path segment. "a b/c" becomes a%20b%2Fc; a bare slash would split it
    // in two. The fixture compares the target before decoding, so the encoding itself is checked.
    addRow("update rule: blank and slash are encoded",
           [=](auto c) { return result(rules(c).updateRule(1, QStringLiteral("a b/c"), update)); },
           Sent{"PUT", "/organizations/1/rules/a%20b%2Fc", "", update.toJson()}, ruleJson());
    addRow("reset: no body, whole set back", [=](auto c) { return result(rules(c).resetRules(1)); },
           Sent{"POST", "/organizations/1/rules/reset", "", std::nullopt}, Json::array({ruleJson()}));
    addRow("create custom rule", [=](auto c) { return result(rules(c).createCustomRule(1, custom)); },
           Sent{"POST", "/organizations/1/rules/custom", "", custom.toJson()}, ruleJson());
    addRow("update custom rule", [=](auto c) { return result(rules(c).updateCustomRule(1, QStringLiteral("C-12"), custom)); },
           Sent{"PUT", "/organizations/1/rules/custom/C-12", "", custom.toJson()}, ruleJson());
    // With a bare slash the path would read custom/../reset, which resolves to the reset path of
    // the rule set. Encoded as ..%2Freset it remains the id of one custom rule. The call yields no
    // value, so result() reports "done".
    addRow("delete custom rule: dots stay inside the segment",
           [=](auto c) { return result(rules(c).deleteCustomRule(1, QStringLiteral("../reset"))); },
           Sent{"DELETE", "/organizations/1/rules/custom/..%2Freset", "", std::nullopt}, Reply::empty(204), Json("done"));
    // 15 March 2026 goes out as month=2026-03. The custom rule travels in the body, while station
    // and month go in the query.
    addRow("preview: month as text, day ignored",
           [=](auto c) { return hitsOf(RuleRepository(c).previewCustomRule(1, custom, QDate(2026, 3, 15), 4)); },
           Sent{"POST", "/organizations/1/rules/custom/preview", "stationId=4&month=2026-03", custom.toJson()},
           Reply::json(Json{{"month", "2026-03"}, {"planExists", true}, {"hits", Json::array()}}), Json{{"planExists", true}, {"hits", 0}});

    const auto rotation = [](auto client) { return RotationRepository(client); };
    addRow("rotation", [=](auto c) { return result(rotation(c).getRotation(4)); },
           Sent{"GET", "/stations/4/rotation", "", std::nullopt}, rotationJson());
    addRow("rotation preview: numbers without leading zeros", [=](auto c) { return result(rotation(c).getRotationPreview(4, 2026, 3, 6)); },
           Sent{"GET", "/stations/4/rotation/preview", "fromYear=2026&fromMonth=3&months=6", std::nullopt},
           recordedList<RotationMonthDto>([](RotationMonthDto &r) { r.year = 2026; r.month = 3; }));
    // Groups and start month are left out of the body here. Sending them as null would fail the
    // row, since the dumped texts must be equal.
    addRow("rotation update without groups and start",
           [=](auto c) { return result(rotation(c).updateRotation(4, 2026, 1, {7, 8}, false)); },
           Sent{"PUT", "/stations/4/rotation", "",
                Json{{"anchorYear", 2026}, {"anchorMonth", 1}, {"userIds", {7, 8}}, {"groupsEnabled", false}}},
           rotationJson());
    // The start month April 2026 is split into applyFromYear 2026 and applyFromMonth 4.
    // Json::array spells out the nesting of the groups, because a brace list made up only of pairs
    // led by a string would turn into an object.
    addRow("rotation update with groups and start",
           [=](auto c) {
               return result(rotation(c).updateRotation(4, 2026, 1, {7}, true,
                                                        QList<QList<Qualification>>{{Qualification::Dgkp}, {Qualification::Pfa, Qualification::Pa}},
                                                        YearMonth(2026, 4)));
           },
           Sent{"PUT", "/stations/4/rotation", "",
                Json{{"anchorYear", 2026}, {"anchorMonth", 1}, {"userIds", {7}}, {"groupsEnabled", true},
                     {"groups", Json::array({Json::array({enumToJson(Qualification::Dgkp)}),
                                             Json::array({enumToJson(Qualification::Pfa), enumToJson(Qualification::Pa)})})},
                     {"applyFromYear", 2026}, {"applyFromMonth", 4}}},
           rotationJson());

    const auto shiftTypes = [](auto client) { return ShiftTypeRepository(client); };
    const Json shiftType = recorded<ShiftTypeDto>([](ShiftTypeDto &r) { r.id = 2; });
    ShiftTypeUpsert shiftUpsert;
    shiftUpsert.code = QStringLiteral("F");
    StaffingRequirementDto requirement;
    requirement.label = QStringLiteral("Früh");
    const Json requirements = Json::array({requirement.toJson()});
    StaffingSettingsDto settings;
    settings.minDutyMinutes = 240;
    addRow("shift types", [=](auto c) { return result(shiftTypes(c).getShiftTypes(4)); },
           Sent{"GET", "/stations/4/shift-types", "", std::nullopt}, Json::array({shiftType}));
    addRow("create shift type", [=](auto c) { return result(shiftTypes(c).createShiftType(4, shiftUpsert)); },
           Sent{"POST", "/stations/4/shift-types", "", shiftUpsert.toJson()}, shiftType);
    // Changing and deleting address the shift type by its own id, 2, without the station; listing
    // and creating go through station 4.
    addRow("update shift type", [=](auto c) { return result(shiftTypes(c).updateShiftType(2, shiftUpsert)); },
           Sent{"PUT", "/shift-types/2", "", shiftUpsert.toJson()}, shiftType);
    addRow("delete shift type", [=](auto c) { return result(shiftTypes(c).deleteShiftType(2)); },
           Sent{"DELETE", "/shift-types/2", "", std::nullopt}, Reply::empty(204), Json("done"));
    // The expected list is the requirement after one pass through fromJson(), so the row compares
    // with what the reader makes of the answer rather than with the answer's own text.
    addRow("staffing", [=](auto c) { return result(shiftTypes(c).getStaffing(4)); },
           Sent{"GET", "/stations/4/staffing", "", std::nullopt}, Reply::json(requirements),
           toResult(QList<StaffingRequirementDto>{StaffingRequirementDto::fromJson(requirement.toJson())}));
    // Two forms of the same requirement are in play: toUpsertJson() goes out, and the toJson()
    // form comes back.
    addRow("replace staffing: upsert forms in order", [=](auto c) { return result(shiftTypes(c).replaceStaffing(4, {requirement})); },
           Sent{"PUT", "/stations/4/staffing", "", Json::array({requirement.toUpsertJson()})}, Reply::json(requirements),
           toResult(QList<StaffingRequirementDto>{StaffingRequirementDto::fromJson(requirement.toJson())}));
    // An empty list is sent as [], which differs from sending no body: for that the fixture would
    // expect empty content and no Content-Type header.
    addRow("replace staffing with nothing sends an empty array", [=](auto c) { return result(shiftTypes(c).replaceStaffing(4, {})); },
           Sent{"PUT", "/stations/4/staffing", "", Json::array()}, Json::array());
    addRow("staffing settings", [=](auto c) { return result(shiftTypes(c).getStaffingSettings(4)); },
           Sent{"GET", "/stations/4/staffing/settings", "", std::nullopt}, settings.toJson());
    // The body is written out by hand, so it also pins the values not set above: minDutyActive
    // goes out as false and maxWishFreePerMonth as null, not left out.
    addRow("update staffing settings", [=](auto c) { return result(shiftTypes(c).updateStaffingSettings(4, settings)); },
           Sent{"PUT", "/stations/4/staffing/settings", "",
                Json{{"minDutyMinutes", 240}, {"minDutyActive", false}, {"maxWishFreePerMonth", nullptr}}},
           settings.toJson());

    addRow("highlights", [](auto c) { return rulesOf(HighlightRepository(c).getHighlights(4)); },
           Sent{"GET", "/stations/4/highlights", "", std::nullopt}, highlightsJson());
    // The call takes the bare list of rules, and the repository has to wrap it in an object under
    // "rules".
    addRow("save highlights: all rules inside rules",
           [](auto c) { return rulesOf(HighlightRepository(c).saveHighlights(4, builtInHighlightRules().rules)); },
           Sent{"PUT", "/stations/4/highlights", "", highlightsJson()}, highlightsJson());

    const auto calculator = [](auto client) { return StaffingCalculatorRepository(client); };
    // Reading, saving and previewing all answer with this default state. The rows differ in
    // method, path and body: saving is a PUT, previewing a POST to its own path, both with the
    // same input.
    const Json state = StaffingCalculatorDto{}.toJson();
    const CalculatorInput input{};
    addRow("calculator", [=](auto c) { return result(calculator(c).get(4)); },
           Sent{"GET", "/stations/4/staffing-calculator", "", std::nullopt}, state);
    addRow("save calculator", [=](auto c) { return result(calculator(c).save(4, input)); },
           Sent{"PUT", "/stations/4/staffing-calculator", "", input.toJson()}, state);
    addRow("calculator preview", [=](auto c) { return result(calculator(c).preview(4, input)); },
           Sent{"POST", "/stations/4/staffing-calculator/preview", "", input.toJson()}, state);
}

void RuleRepositoryTest::failuresPassThrough()
{
    const auto refusal = m_fixture.refusal([](auto c) { return result(RuleRepository(c).resetRules(1)); }, 500,
                                           Json{{"error", "INTERNAL"}, {"message", "Fehler."}});
    // Check the optional first; it holds nothing if the call ended without an API error.
    QVERIFY(refusal);
    QCOMPARE(refusal->statusCode(), 500);
}

VELMORANTHIX_TEST_GUILESS_MAIN(RuleRepositoryTest)

} // namespace rule_repository_test
#include "rule_repository_test.moc"
