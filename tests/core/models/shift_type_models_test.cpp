/*
 * Checks how shift types, staffing requirements and staffing settings are read from JSON and
 * written back, both as full records and as request bodies. A typical case takes a small valid
 * object, changes one key, reads it with fromJson and compares the fields or the output of toJson.
 * Paired slots form Qt Test tables: the one ending in _data adds rows and its namesake runs once
 * per row, so names and types in QFETCH must match the columns. The tests share no state, since
 * each builds its own Json.
 */
#include "core/models/shift_type_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace shift_type_models_test {

namespace {
// This object must stay readable as it is, because the failure rows rely on the one changed key
// being the sole cause of the error. It has no category, which lets the defaults test read it
// unchanged.
Json minimalShiftType()
{
    return jsonOf(R"({"id": 3, "stationId": 7, "code": "T", "name": "Tagdienst", "color": "#FFAA00"})");
}
} // namespace

class ShiftTypeModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shiftTypeEntryFlagsFollowCategory_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("breakEntry");
        QTest::addColumn<bool>("noteEntry");
        QTest::addColumn<bool>("freeTimes");
        // TRAINING turns the break flag off and the other two on. Text the reader does not know
        // gets the same flags as DAY, so the fallback acts like an ordinary shift.
        QTest::newRow("training") << "TRAINING" << false << true << true;
        QTest::newRow("day") << "DAY" << true << false << false;
        QTest::newRow("unknown text") << "SOMETHING" << true << false << false;
    }
    void shiftTypeEntryFlagsFollowCategory()
    {
        QFETCH(QString, category);
        QFETCH(bool, breakEntry);
        QFETCH(bool, noteEntry);
        QFETCH(bool, freeTimes);
        // None of the three flags is in this JSON, so their values can come only from the
        // category.
        const auto t = ShiftTypeDto::fromJson(withKey(minimalShiftType(), "category", Json(category.toStdString())));
        QCOMPARE(t.breakEntry, breakEntry);
        QCOMPARE(t.noteEntry, noteEntry);
        QCOMPARE(t.freeTimes, freeTimes);

        // Explicit values always win.
        Json explicitFlags = minimalShiftType();
        explicitFlags["category"] = category.toStdString();
        // Each flag is sent as the opposite of what the category gives, so a reader that ignored
        // it would fail. For DAY the derived flags are true, false, false and the ones sent are
        // false, true, true.
        explicitFlags["breakEntry"] = !breakEntry;
        explicitFlags["noteEntry"] = !noteEntry;
        explicitFlags["freeTimes"] = !freeTimes;
        const auto e = ShiftTypeDto::fromJson(explicitFlags);
        QCOMPARE(e.breakEntry, !breakEntry);
        QCOMPARE(e.noteEntry, !noteEntry);
        QCOMPARE(e.freeTimes, !freeTimes);
    }

    void shiftTypeDefaultsAndKeyOrder()
    {
        const auto t = ShiftTypeDto::fromJson(minimalShiftType());
        QCOMPARE(t.category, ShiftCategory::Unknown);
        // Without a category there is no raw text to keep, so toJson falls back to the name of the
        // enum value, UNKNOWN.
        QVERIFY(!t.categoryWire);
        QVERIFY(t.active);
        QVERIFY(t.catalogWarnings.isEmpty());
        QCOMPARE(t.creditMode, CreditMode::None);
        QCOMPARE(t.breakMinutes, 0);
        const Json j = t.toJson();
        // Unset values such as startTime are written as null and still count among the 21 keys. A
        // field added to toJson changes this number.
        QCOMPARE(j.size(), size_t(21));
        QCOMPARE(j["category"], Json("UNKNOWN"));
        QVERIFY(j["startTime"].is_null());
        QVERIFY(j["requiredQualification"].is_null());
        // These checks need a Json that keeps insertion order. Sorted keys would put category
        // before id.
        std::vector<std::string> keys;
        for (const auto &item : j.items())
            keys.push_back(item.key());
        QCOMPARE(keys.front(), std::string("id"));
        QCOMPARE(keys[4], std::string("category"));
        QCOMPARE(keys.back(), std::string("freeTimes"));
    }

    // Unknown server values must go back as they came, not as a fallback.
    void unknownWiresRoundTrip()
    {
        Json json = minimalShiftType();
        json["category"] = "STANDBY";
        json["requiredQualification"] = "NURSE";
        json["absenceKind"] = "SABBATICAL";
        json["creditMode"] = "HALF";
        json["startTime"] = "07:00";
        json["endTime"] = "19:30";
        const auto t = ShiftTypeDto::fromJson(json);
        // Each unknown text is mapped to an enum value that the program can work with: Unknown for
        // two of them, Other for the absence kind and None for the credit mode. The text itself is
        // kept beside it for writing.
        QCOMPARE(t.category, ShiftCategory::Unknown);
        QCOMPARE(t.requiredQualification, Qualification::Unknown);
        QCOMPARE(t.absenceKind, AbsenceKind::Other);
        const Json back = t.toJson();
        QCOMPARE(back["category"], Json("STANDBY"));
        QCOMPARE(back["requiredQualification"], Json("NURSE"));
        QCOMPARE(back["startTime"], Json("07:00"));
        QCOMPARE(back["endTime"], Json("19:30"));
        QCOMPARE(back["absenceKind"], Json("SABBATICAL"));
        QCOMPARE(back["creditMode"], Json("HALF"));
        QCOMPARE(t.creditMode, CreditMode::None);

        // Each enum is copied together with its Wire partner. The enum alone would lose the text:
        // SABBATICAL reads as Other, and Other cannot say which word came in.
        ShiftTypeUpsert upsert;
        upsert.code = t.code;
        upsert.name = t.name;
        upsert.category = t.category;
        upsert.categoryWire = t.categoryWire;
        upsert.requiredQualification = t.requiredQualification;
        upsert.requiredQualificationWire = t.requiredQualificationWire;
        upsert.absenceKind = t.absenceKind;
        upsert.absenceKindWire = t.absenceKindWire;
        upsert.creditMode = t.creditMode;
        upsert.creditModeWire = t.creditModeWire;
        const Json body = upsert.toJson();
        QCOMPARE(body["absenceKind"], Json("SABBATICAL"));
        QCOMPARE(body["creditMode"], Json("HALF"));
        // A member chosen in the form replaces the unknown text.
        upsert.absenceKind = AbsenceKind::Vacation;
        upsert.creditMode = CreditMode::DailyTarget;
        // The Wire fields still hold SABBATICAL and HALF here. They are passed over because the
        // enums no longer have the values those texts were read as.
        QCOMPARE(upsert.toJson()["absenceKind"], Json("VACATION"));
        QCOMPARE(upsert.toJson()["creditMode"], Json("DAILY_TARGET"));
        // body was built before the two changes above, so from here on the checks see the
        // untouched copy again.
        QCOMPARE(body.size(), size_t(16));
        QCOMPARE(body["category"], Json("STANDBY"));
        QCOMPARE(body["requiredQualification"], Json("NURSE"));
        QVERIFY(!body.contains("durationMinutes"));
        QVERIFY(!body.contains("catalogWarnings"));
    }

    void shiftTypeRequiredFieldsFail_data()
    {
        QTest::addColumn<QString>("key");
        // The optional separates a missing key from a key with a value: an empty one means that
        // the key is left out, which is not the same as a JSON null.
        QTest::addColumn<std::optional<Json>>("value");
        QTest::newRow("no id") << "id" << std::optional<Json>();
        QTest::newRow("code not text") << "code" << std::optional<Json>(Json(5));
        QTest::newRow("no color") << "color" << std::optional<Json>();
        QTest::newRow("active not bool") << "active" << std::optional<Json>(Json("yes"));
        // The time lacks its colon; 07:00 is the form that reads.
        QTest::newRow("bad time") << "startTime" << std::optional<Json>(Json("0700"));
    }
    void shiftTypeRequiredFieldsFail()
    {
        QFETCH(QString, key);
        QFETCH(std::optional<Json>, value);
        // The temporary QByteArray lives until the end of this statement, so the pointer is valid
        // during the call. It must not be stored for later use.
        const Json json = withKey(minimalShiftType(), key.toUtf8().constData(), value);
        QVERIFY(modelErrorOf([&] { return ShiftTypeDto::fromJson(json); }).has_value());
    }

    void requirementMinimalForms()
    {
        const auto r = StaffingRequirementDto::fromJson(jsonOf(R"({"minCount": 2})"));
        QVERIFY(!r.id);
        QVERIFY(!r.dayType);
        QVERIFY(r.label.isEmpty());
        QVERIFY(r.active);
        QVERIFY(!r.blocking);
        const Json j = r.toJson();
        // active reads as true but is not written, and neither are blocking and weekdays. The next
        // test shows that they do appear once they are given with other values.
        QCOMPARE(j, jsonOf(R"({"id": null, "shiftTypeId": null, "shiftCode": null, "dayType": null,
                               "minCount": 2, "qualification": null, "label": ""})"));
        // id and shiftCode, null in the full form, are dropped from the request body.
        QCOMPARE(r.toUpsertJson(), jsonOf(R"({"shiftTypeId": null, "dayType": null, "minCount": 2,
                                              "qualification": null, "label": ""})"));
    }

    void requirementUpsertDropsServerKeysAndCoarseDayType()
    {
        const auto r = StaffingRequirementDto::fromJson(jsonOf(R"({
            "id": 9, "shiftTypeId": 3, "shiftCode": "T", "dayType": "WEEKDAY", "minCount": 1,
            "qualification": "NURSE", "weekdays": [], "whenShiftTypeId": 4, "whenShiftCode": "N",
            "whenCount": 1, "active": false, "blocking": true})"));
        // An empty weekdays list is a value of its own and must not collapse into "not given",
        // since it is written back as an empty array.
        QVERIFY(r.weekdays.has_value());
        QVERIFY(r.weekdays->isEmpty());
        const Json j = r.toJson();
        QCOMPARE(j["weekdays"], Json::array());
        QCOMPARE(j["active"], Json(false));
        QCOMPARE(j["blocking"], Json(true));
        QCOMPARE(j["qualification"], Json("NURSE"));
        const Json u = r.toUpsertJson();
        QVERIFY(!u.contains("id"));
        QVERIFY(!u.contains("whenShiftCode"));
        // Because weekdays is set, the coarser dayType is left out of the request. In the minimal
        // form above, without weekdays, dayType is written as null.
        QVERIFY(!u.contains("dayType"));
        QCOMPARE(u["shiftCode"], Json("T"));
        QCOMPARE(u["whenShiftTypeId"], Json(4));
    }

    void requirementUnknownDayTypeFails()
    {
        // Unlike an unknown shift category, an unknown dayType has no fallback and makes the read
        // fail. The missing minCount is not the cause, as the table below reads objects without
        // it.
        const auto error = modelErrorOf([] { return StaffingRequirementDto::fromJson(jsonOf(R"({"dayType": "SOMEDAY"})")); });
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("Unbekannter Wert für DayType"));
    }

    void requirementIsCategory_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("expected");
        QTest::newRow("category only") << R"({"countCategory": "NIGHT"})" << true;
        // Either end of a time window is enough to make isCategory false, even though
        // countCategory is set.
        QTest::newRow("category with window start") << R"({"countCategory": "NIGHT", "windowStart": "06:00"})" << false;
        QTest::newRow("category with window end") << R"({"countCategory": "DAY", "windowEnd": "10:00"})" << false;
        QTest::newRow("no category") << R"({})" << false;
    }
    void requirementIsCategory()
    {
        QFETCH(QString, json);
        QFETCH(bool, expected);
        QCOMPARE(StaffingRequirementDto::fromJson(Json::parse(json.toStdString())).isCategory(), expected);
    }

    void settingsEqualityAndRoundTrip()
    {
        const auto a = StaffingSettingsDto::fromJson(jsonOf(R"({"minDutyMinutes": 240, "minDutyActive": true})"));
        QVERIFY(!a.maxWishFreePerMonth);
        auto b = a;
        QVERIFY(a == b);
        b.maxWishFreePerMonth = 31;
        QVERIFY(!(a == b));
        QCOMPARE(StaffingSettingsDto::fromJson(b.toJson()), b);
        QCOMPARE(a.toJson(), jsonOf(R"({"minDutyMinutes": 240, "minDutyActive": true, "maxWishFreePerMonth": null})"));
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc file included after the class, or the
// meta-object code is missing when linking.
VELMORANTHIX_TEST_GUILESS_MAIN(ShiftTypeModelsTest)

} // namespace shift_type_models_test
#include "shift_type_models_test.moc"
