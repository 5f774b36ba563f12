/*
 * Checks the JSON handling of swap options, the request that asks for them and the swap preview. A
 * central rule under test is the difference between missing and empty findings, which has to
 * survive reading and writing. Malformed dates and colleague entries without a user must raise a
 * model error, while missing optional values and an unknown preview type fall back to defaults.
 */
#include "core/models/swap_option_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace swap_option_models_test {

class SwapOptionModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestWritesOnlyGivenKeys()
    {
        QCOMPARE(SwapOptionsRequest{}.toJson(), Json::object());
        // Unset members leave no key behind, so only targetUserId appears. The extra parentheses
        // keep the commas inside the braces from splitting the macro's arguments.
        QCOMPARE((SwapOptionsRequest{std::nullopt, std::nullopt, 9}.toJson()), jsonOf(R"({"targetUserId":9})"));
        QCOMPARE((SwapOptionsRequest{QDate(2025, 3, 3), QDate(2025, 3, 4), std::nullopt}.toJson()),
                 jsonOf(R"({"myDate":"2025-03-03","theirDate":"2025-03-04"})"));
    }

    void optionFindingsAbsentVersusEmpty()
    {
        // There is no findings key here and the dates run backwards. The checks below thus show
        // that list order is kept and that absent findings are written as null, while an empty
        // list stays an empty list.
        const char *base = R"({"myDate": "2025-03-03", "theirDate": "2025-03-04", "dates": ["2025-03-04", "2025-03-03"]})";
        const auto absent = SwapOptionDto::fromJson(jsonOf(base));
        QVERIFY(!absent.findings);
        QVERIFY(!absent.sameDay);
        QCOMPARE(absent.dates, (QList<QDate>{QDate(2025, 3, 4), QDate(2025, 3, 3)}));
        QCOMPARE(absent.toJson()["findings"], Json(nullptr));
        const auto empty = SwapOptionDto::fromJson(withKey(jsonOf(base), "findings", Json::array()));
        QVERIFY(empty.findings && empty.findings->isEmpty());
        QCOMPARE(empty.toJson()["findings"], Json::array());
        QCOMPARE(SwapOptionDto::fromJson(empty.toJson()).toJson(), empty.toJson());

        QVERIFY(modelErrorOf([&] { return SwapOptionDto::fromJson(withKey(jsonOf(base), "myDate", std::nullopt)); }));
        QVERIFY(modelErrorOf([&] { return SwapOptionDto::fromJson(withKey(jsonOf(base), "dates", Json::array({1}))); }));
        const auto bad = modelErrorOf([&] { return SwapOptionDto::fromJson(withKey(jsonOf(base), "theirDate", Json("2025/03/04"))); });
        QVERIFY(bad);
        QCOMPARE(bad->message(), QStringLiteral("Ungültiges Datum"));
    }

    void colleagues()
    {
        // User 1 occurs twice and colleague(1) returns the first entry, "A" rather than "A2". Its
        // missing options read as an empty list, and an id that is not listed gives an empty
        // result.
        const auto options = SwapOptionsDto::fromJson(jsonOf(R"({"colleagues": [
            {"user": {"id": 1, "displayName": "A"}, "reason": "Kein Dienst"},
            {"user": {"id": 2, "displayName": "B"}, "options": [{"myDate": "2025-03-03", "theirDate": "2025-03-03", "sameDay": true}]},
            {"user": {"id": 1, "displayName": "A2"}}]})"));
        QVERIFY(!options.myDate);
        QCOMPARE(options.colleague(1)->user.displayName, QStringLiteral("A"));
        QVERIFY(options.colleague(1)->options.isEmpty());
        QCOMPARE(options.colleague(1)->reason, std::optional<QString>(QStringLiteral("Kein Dienst")));
        QVERIFY(options.colleague(2)->options[0].sameDay);
        QVERIFY(!options.colleague(3));
        QVERIFY(SwapOptionsDto::fromJson(Json::object()).colleagues.isEmpty());
        QVERIFY(modelErrorOf([] { return SwapOptionsDto::fromJson(jsonOf(R"({"colleagues": [{"options": []}]})")); }));
    }

    void preview()
    {
        // The unknown type TRIPLE reads as Swap, so writing it back yields "SWAP" and the received
        // text is lost.
        const auto preview = SwapPreviewDto::fromJson(jsonOf(R"({"type": "TRIPLE"})"));
        QCOMPARE(preview.type, SwapType::Swap);
        QVERIFY(!preview.requiresApproval);
        QCOMPARE(preview.toJson(), jsonOf(R"({"type":"SWAP","requiresApproval":false,"items":[],"previewFindings":[]})"));
        QCOMPARE(SwapPreviewDto::fromJson(jsonOf(R"({"type": "TAKEOVER", "requiresApproval": true})")).type, SwapType::Takeover);
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(SwapOptionModelsTest)

} // namespace swap_option_models_test
#include "swap_option_models_test.moc"
