/*
 * Checks the time-off models, from single requests and account labels to pending counts, result
 * totals and the bodies for creating requests. Many tests take the request from requestJson, alter
 * some keys, read it with fromJson and compare fields, computed answers or the rewritten JSON.
 * Unknown enum texts and missing optional keys fall back to defaults, while missing required keys,
 * wrong types and bad dates raise a model error.
 */
#include "core/models/time_off_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace time_off_models_test {

namespace {

// The 480 minutes are part of the sum that resultTotals expects. Permissions, findings, balance
// and the station name are left out, so that tests can see the fallback or set their own value.
Json requestJson()
{
    return jsonOf(R"({"id": 1, "groupId": "g-1", "kind": "FULL_DAY", "date": "2025-03-03",
                      "user": {"id": 7, "displayName": "Anna"}, "station": {"id": 3},
                      "accountType": {"id": 2, "code": "NG"}, "minutes": 480, "status": "REQUESTED",
                      "createdAt": "2025-02-20T09:00:00Z"})");
}

} // namespace

class TimeOffModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestDefaults()
    {
        Json json = requestJson();
        // Unknown texts are not rejected: HALF_DAY reads as FullDay and PAUSED as Withdrawn.
        json["kind"] = "HALF_DAY";
        json["status"] = "PAUSED";
        const auto request = TimeOffRequestDto::fromJson(json);
        QCOMPARE(request.kind, TimeOffKind::FullDay);
        QCOMPARE(request.status, TimeOffStatus::Withdrawn);
        QCOMPARE(request.station.name, QString());
        QVERIFY(!request.permissions.approve && !request.permissions.reject && !request.permissions.revoke
                && !request.permissions.withdraw);
        QVERIFY(!request.selfApproved);
        QCOMPARE(request.toJson()["permissions"], jsonOf(R"({"approve":false,"reject":false,"revoke":false,"withdraw":false})"));
        QCOMPARE(TimeOffRequestDto::fromJson(request.toJson()).toJson(), request.toJson());

        Json granted = requestJson();
        // A partial permissions object grants just what it names; the missing approve stays false.
        granted["permissions"] = jsonOf(R"({"withdraw": true})");
        QVERIFY(TimeOffRequestDto::fromJson(granted).permissions.withdraw);
        QVERIFY(!TimeOffRequestDto::fromJson(granted).permissions.approve);
    }

    void requestFails_data()
    {
        QTest::addColumn<QString>("key");
        // Holds JSON text, so a string needs its own quotes: the minutes row parses to text, while
        // 5 parses to a number. An empty cell means that the key is removed.
        QTest::addColumn<QString>("value");
        QTest::newRow("no createdAt") << "createdAt" << "";
        QTest::newRow("numeric group id") << "groupId" << "5";
        QTest::newRow("no user") << "user" << "";
        QTest::newRow("no station") << "station" << "";
        QTest::newRow("bad date") << "date" << R"("03.03.2025")";
        QTest::newRow("minutes as text") << "minutes" << R"("480")";
        QTest::newRow("permissions not an object") << "permissions" << "true";
    }
    void requestFails()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        // An empty cell becomes an empty optional without being parsed, since empty text is not
        // valid JSON.
        const Json json = withKey(requestJson(), key.toStdString().c_str(),
                                  value.isEmpty() ? std::nullopt : std::optional<Json>(Json::parse(value.toStdString())));
        QVERIFY(modelErrorOf([&] { return TimeOffRequestDto::fromJson(json); }));
    }

    void balanceInsufficient_data()
    {
        QTest::addColumn<QString>("findings");
        // Kept as JSON text so that one column can hold both numbers and null.
        QTest::addColumn<QString>("balance");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("insufficient");
        const QString p04 = R"([{"ruleId": "P04", "severity": "WARNING"}])";
        const QString other = R"([{"ruleId": "P05", "severity": "WARNING"}])";
        // A P04 finding decides alone: 1000 covers 480 and the answer is still true. Without it
        // the balance must be strictly below the minutes, so 479 is insufficient and 480 is not.
        // An absent balance does not count as insufficient.
        QTest::newRow("P04 although covered") << p04 << "1000" << 480 << true;
        QTest::newRow("balance below") << "[]" << "120" << 480 << true;
        QTest::newRow("balance equal") << "[]" << "480" << 480 << false;
        QTest::newRow("balance one above") << "[]" << "481" << 480 << false;
        QTest::newRow("balance one below") << other << "479" << 480 << true;
        QTest::newRow("balance absent") << "[]" << "null" << 480 << false;
    }
    void balanceInsufficient()
    {
        QFETCH(QString, findings);
        QFETCH(QString, balance);
        QFETCH(int, minutes);
        QFETCH(bool, insufficient);
        Json json = requestJson();
        json["findings"] = Json::parse(findings.toStdString());
        json["balanceBeforeMinutes"] = Json::parse(balance.toStdString());
        json["minutes"] = minutes;
        QCOMPARE(TimeOffRequestDto::fromJson(json).balanceInsufficient(), insufficient);
    }

    void accountLabel_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("label");
        // The label falls back to the code and then to "NG". The code itself stays empty, so the
        // fallback shows only in the label.
        QTest::newRow("neither") << R"({"id": 1})" << "" << "NG";
        QTest::newRow("code only") << R"({"id": 1, "code": "UL"})" << "UL" << "UL";
        QTest::newRow("label wins") << R"({"id": 1, "code": "UL", "label": "Urlaub"})" << "UL" << "Urlaub";
    }
    void accountLabel()
    {
        QFETCH(QString, json);
        QFETCH(QString, code);
        QFETCH(QString, label);
        const auto account = TimeOffAccountRef::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(account.code, code);
        QCOMPARE(account.label, label);
    }

    void plannedShift()
    {
        // The missing label is taken from the code. An unrecognised category becomes Unknown,
        // whereas a missing one leaves the optional empty, so callers can tell the two apart.
        const auto shift = TimeOffShiftDto::fromJson(jsonOf(R"({"code": "T1", "category": "WHATEVER", "start": "07:00"})"));
        QVERIFY(!shift.workMinutes);
        QCOMPARE(shift.label, QStringLiteral("T1"));
        QCOMPARE(shift.category, std::optional<ShiftCategory>(ShiftCategory::Unknown));
        QCOMPARE(shift.toJson()["workMinutes"], Json(nullptr));
        QVERIFY(!TimeOffShiftDto::fromJson(Json::object()).category);
    }

    void pendingApprovals()
    {
        const auto pending = PendingApprovalsDto::fromJson(jsonOf(
            R"({"openTimeOffRequests": 9, "stations": [{"stationId": 3, "openTimeOffRequests": 2}, {"stationId": 3, "openTimeOffRequests": 5}, {"stationId": 4}]})"));
        // Station 3 is listed twice and the first entry wins: 2, not 5 or the sum 7. A missing
        // count and an unlisted station both give 0.
        QCOMPARE(pending.openFor(3), 2);
        QCOMPARE(pending.openFor(4), 0);
        QCOMPARE(pending.openFor(99), 0);
        QCOMPARE(PendingApprovalsDto::fromJson(Json::object()).openTimeOffRequests, 0);
    }

    void resultTotals()
    {
        QCOMPARE(TimeOffResultDto::fromJson(Json::object()).totalMinutes(), 0);
        Json json = Json::object();
        // 480 + 120 gives the 600 expected below; the skipped day adds nothing.
        json["requests"] = Json::array({requestJson(), withKey(requestJson(), "minutes", Json(120))});
        json["skipped"] = jsonOf(R"([{"date": "2025-03-04"}])");
        const auto result = TimeOffResultDto::fromJson(json);
        QCOMPARE(result.totalMinutes(), 600);
        QCOMPARE(result.skipped[0].reason, QString());
    }

    void createBodies()
    {
        // Both bodies carry the same eight keys, with null for what is unset: the range leaves
        // date empty, the early end leaves from and to empty.
        TimeOffCreate range;
        range.kind = TimeOffKind::Range;
        range.from = QDate(2025, 3, 3);
        range.to = QDate(2025, 3, 7);
        range.accountTypeCode = QStringLiteral("NG");
        QCOMPARE(range.toJson(),
                 jsonOf(R"({"kind":"RANGE","date":null,"from":"2025-03-03","to":"2025-03-07","newEnd":null,"accountTypeCode":"NG","comment":null,"userId":null})"));
        TimeOffCreate early;
        early.kind = TimeOffKind::EarlyEnd;
        early.date = QDate(2025, 3, 3);
        early.newEnd = LocalTime(13, 5);
        // The surrounding spaces must reach the body untouched, as toJson does not trim.
        early.comment = QStringLiteral(" Arzt ");
        early.userId = 7;
        QCOMPARE(early.toJson(),
                 jsonOf(R"({"kind":"EARLY_END","date":"2025-03-03","from":null,"to":null,"newEnd":"13:05","accountTypeCode":null,"comment":" Arzt ","userId":7})"));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(TimeOffModelsTest)

} // namespace time_off_models_test
#include "time_off_models_test.moc"
