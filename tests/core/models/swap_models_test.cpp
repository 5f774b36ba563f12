/*
 * Checks how the swap models read JSON, which defaults they fill in and what they write back.
 * Literal JSON goes through fromJson, and the tests compare the resulting fields, derived answers
 * such as label() or the output of toJson; createBody covers the writing side alone. Slots ending
 * in _data fill a table, and Qt Test runs the slot of the same name once per row.
 */
#include "core/models/swap_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace swap_models_test {

namespace {
// Leaves out status, type, stationName, items and permissions so that requestDefaults can observe
// the fallbacks. It has to stay readable as it is: requestFailures spoils one key at a time, and a
// second broken key would make its rows pass for the wrong reason.
Json minimalSwapRequest()
{
    return jsonOf(R"({"id": 1, "planId": 2, "stationId": 3, "year": 2025, "month": 3,
                      "requester": {"id": 10, "displayName": "Anna"},
                      "target": {"id": 11, "displayName": "Ben"},
                      "createdAt": "2025-03-01T08:00:00Z"})");
}
} // namespace

class SwapModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void touches_data()
    {
        QTest::addColumn<qint64>("userId");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("expected");
        QTest::newRow("requester on a swap day") << qint64(10) << QDate(2025, 3, 3) << true;
        QTest::newRow("target on the second day") << qint64(11) << QDate(2025, 3, 5) << true;
        // 4 March lies between the swap dates 3 and 5 March, so this row fails if the dates are
        // treated as a range instead of a list.
        QTest::newRow("party on another day") << qint64(10) << QDate(2025, 3, 4) << false;
        QTest::newRow("outsider on a swap day") << qint64(12) << QDate(2025, 3, 3) << false;
    }
    void touches()
    {
        QFETCH(qint64, userId);
        QFETCH(QDate, day);
        QFETCH(bool, expected);
        const auto swap = OpenSwapDto::fromJson(jsonOf(
            R"({"id": 4, "status": "PENDING", "requesterId": 10, "targetId": 11, "dates": ["2025-03-03", "2025-03-05"]})"));
        QCOMPARE(swap.touches(userId, day), expected);
    }

    void openSwapWithoutDatesTouchesNothing()
    {
        const auto swap = OpenSwapDto::fromJson(jsonOf(R"({"id": 4, "requesterId": 10, "targetId": 11})"));
        // A missing status reads as Stale rather than as an error, and missing dates give an empty
        // list. A dates entry of the wrong type, here the number 3, does raise a model error.
        QCOMPARE(swap.status, SwapStatus::Stale);
        QVERIFY(swap.dates.isEmpty());
        QVERIFY(!swap.touches(10, QDate(2025, 3, 3)));
        QVERIFY(modelErrorOf([] {
            return OpenSwapDto::fromJson(jsonOf(R"({"id": 4, "requesterId": 10, "targetId": 11, "dates": [3]})"));
        }));
    }

    void requestDefaults()
    {
        const auto s = SwapRequestDto::fromJson(minimalSwapRequest());
        QCOMPARE(s.stationName, QString());
        QVERIFY(!s.requiresApproval);
        QVERIFY(s.items.isEmpty());
        QVERIFY(s.previewFindings.isEmpty());
        QCOMPARE(s.type, SwapType::Swap);
        QCOMPARE(s.status, SwapStatus::Stale);
        const auto p = s.permissions;
        QVERIFY(!p.accept && !p.decline && !p.cancel && !p.approve && !p.reject);
        QCOMPARE(s.yearMonth(), YearMonth(2025, 3));
        const Json j = s.toJson();
        QCOMPARE(j["status"], Json("STALE"));
        QCOMPARE(j["permissions"], jsonOf(R"({"accept": false, "decline": false, "cancel": false,
                                               "approve": false, "reject": false})"));
        // The first toJson wrote the defaults out as explicit keys, so this also proves that
        // fromJson accepts them.
        QCOMPARE(SwapRequestDto::fromJson(j).toJson(), j);
    }

    void requestFailures_data()
    {
        QTest::addColumn<QString>("key");
        // An empty optional removes the key, a filled one replaces its value.
        QTest::addColumn<std::optional<Json>>("value");
        QTest::newRow("no createdAt") << "createdAt" << std::optional<Json>();
        QTest::newRow("requester not an object") << "requester" << std::optional<Json>(Json(10));
        QTest::newRow("items not a list") << "items" << std::optional<Json>(Json::object());
        QTest::newRow("no planId") << "planId" << std::optional<Json>();
    }
    void requestFailures()
    {
        QFETCH(QString, key);
        QFETCH(std::optional<Json>, value);
        // The temporary byte array lives until the end of this expression, so the pointer is valid
        // during the call; keeping constData() in a variable would leave it dangling.
        const Json json = withKey(minimalSwapRequest(), key.toUtf8().constData(), value);
        QVERIFY(modelErrorOf([&] { return SwapRequestDto::fromJson(json); }));
    }

    void shiftNameAndLabel_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        // Without shiftTypeId the name is built from start and end, and the sent "Server" is
        // dropped. With an id the sent name is kept, and the label prefers the code over the time
        // span.
        QTest::newRow("own time ignores the server's name")
            << R"({"startTime": "07:00", "endTime": "13:00", "name": "Server"})" << QStringLiteral("07:00–13:00")
            << QStringLiteral("07:00–13:00");
        QTest::newRow("own time without times") << R"({})" << "Eigene Zeit" << "";
        QTest::newRow("shift type with code") << R"({"shiftTypeId": 3, "code": "T", "name": "Tag"})" << "Tag" << "T";
        QTest::newRow("shift type without code")
            << R"({"shiftTypeId": 3, "startTime": "07:00", "endTime": "13:00"})" << ""
            << QStringLiteral("07:00–13:00");
    }
    void shiftNameAndLabel()
    {
        QFETCH(QString, json);
        QFETCH(QString, name);
        QFETCH(QString, label);
        const auto s = SwapShiftDto::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(s.name, name);
        QCOMPARE(s.label(), label);
    }

    void shiftDefaults()
    {
        const auto s = SwapShiftDto::fromJson(jsonOf("{}"));
        QCOMPARE(s.color, QStringLiteral("#7C8FA3"));
        QCOMPARE(s.workMinutes, qint64(0));
        QCOMPARE(s.category, ShiftCategory::Unknown);
    }

    void createBody()
    {
        // 3 March is listed before 1 March and must stay so, since toJson does not sort. The unset
        // message is written as null, not left out.
        SwapCreate create{11, {QDate(2025, 3, 3), QDate(2025, 3, 1)}, std::nullopt};
        QCOMPARE(create.toJson(), jsonOf(R"({"targetUserId": 11, "dates": ["2025-03-03", "2025-03-01"], "message": null})"));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(SwapModelsTest)

} // namespace swap_models_test
#include "swap_models_test.moc"
