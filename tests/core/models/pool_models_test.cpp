/*
 * Checks how the pool staff models read JSON, fill gaps with defaults and write JSON again. Most
 * tests are table driven: a slot ending in _data adds the rows, and Qt Test then runs the slot of
 * the same name once per row, which picks up its columns with QFETCH. Rows hold only the keys
 * under test; the test body adds the ids and the date before calling fromJson. The tests share no
 * state.
 */
#include "core/models/pool_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace pool_models_test {

class PoolModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Without a shiftTypeId a duty counts as custom and can build its label from its times; with
    // one, the code comes first, then the given label, then an empty text.
    void dutyLabelAndCustom_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QString>("label");
        QTest::newRow("own times, no label") << R"({"startTime": "07:00", "endTime": "13:30"})" << true
                                             << QStringLiteral("07:00–13:30");
        QTest::newRow("own times, one missing") << R"({"startTime": "07:00"})" << true << QString();
        QTest::newRow("own times, given label") << R"({"startTime": "07:00", "endTime": "13:30", "label": "Kurs"})"
                                                << true << "Kurs";
        QTest::newRow("shift type: code wins over label") << R"({"shiftTypeId": 12, "code": "T", "label": "Tag"})"
                                                          << false << "T";
        QTest::newRow("shift type: label without code") << R"({"shiftTypeId": 12, "label": "Tag"})" << false
                                                        << "Tag";
        QTest::newRow("shift type: neither") << R"({"shiftTypeId": 12})" << false << QString();
        // The explicit flag beats the shiftTypeId. As a custom duty it ignores the code "T", and
        // with no label and no times the result is empty.
        QTest::newRow("explicit custom wins") << R"({"shiftTypeId": 12, "custom": true, "code": "T"})" << true
                                              << QString();
    }
    void dutyLabelAndCustom()
    {
        QFETCH(QString, json);
        QFETCH(bool, custom);
        QFETCH(QString, label);
        Json object = Json::parse(json.toStdString());
        object["id"] = 1;
        object["poolPersonId"] = 2;
        object["date"] = "2025-03-03";
        const auto d = PoolDutyDto::fromJson(object);
        QCOMPARE(d.custom, custom);
        QCOMPARE(d.label(), label);
        // toJson writes the worked-out label, not the one read: the first row has no label key,
        // yet "07:00–13:30" goes out. An empty label goes out as "" and not as null.
        QCOMPARE(d.toJson()["label"], Json(label.toStdString()));
        // The count holds for every row, so keys without a value are written too. A new key in the
        // output means raising this number.
        QCOMPARE(d.toJson().size(), size_t(18));
    }

    void displayNameDefaults_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("first name only") << R"({"firstName": "Eva"})" << "Eva";
        QTest::newRow("last name only") << R"({"lastName": "Huber"})" << "Huber";
        QTest::newRow("both") << R"({"firstName": "Eva", "lastName": "Huber"})" << "Eva Huber";
        QTest::newRow("none") << R"({})" << "";
        QTest::newRow("given wins") << R"({"firstName": "Eva", "displayName": "E. H."})" << "E. H.";
    }
    void displayNameDefaults()
    {
        QFETCH(QString, json);
        QFETCH(QString, displayName);
        Json person = Json::parse(json.toStdString());
        person["id"] = 5;
        QCOMPARE(PoolPersonDto::fromJson(person).displayName, displayName);
        // The same object now serves as a duty, so person and duty must follow the same rule for
        // the display name.
        Json duty = person;
        duty["poolPersonId"] = 5;
        duty["date"] = "2025-03-03";
        QCOMPARE(PoolDutyDto::fromJson(duty).displayName, displayName);
    }

    void personDefaultsAndRoundTrip()
    {
        // An unknown qualification text becomes Unknown instead of an error, and a missing active
        // flag means active.
        const auto p = PoolPersonDto::fromJson(jsonOf(R"({"id": 5, "qualification": "NURSE"})"));
        QVERIFY(p.active);
        QCOMPARE(p.dutiesHere, qint64(0));
        QCOMPARE(p.qualification, Qualification::Unknown);
        const auto full = PoolPersonDto::fromJson(jsonOf(R"({"id": 5, "firstName": "Eva", "lastName": "Huber",
            "qualification": "PFA", "dutiesHere": 3, "lastUsedHere": "2025-02-11", "active": false,
            "createdAt": "2025-01-01T10:00:00.000Z", "createdBy": {"id": 1, "displayName": "Lea"}})"));
        QCOMPARE(PoolPersonDto::fromJson(full.toJson()).toJson(), full.toJson());
        QCOMPARE(full.toJson()["createdAt"], Json("2025-01-01T10:00:00.000Z"));
    }

    void upsertNotes_data()
    {
        QTest::addColumn<std::optional<QString>>("note");
        QTest::addColumn<Json>("expected");
        QTest::newRow("none") << std::optional<QString>() << Json(nullptr);
        QTest::newRow("blanks only") << std::optional<QString>(QStringLiteral("   ")) << Json(nullptr);
        QTest::newRow("trimmed") << std::optional<QString>(QStringLiteral("  Einschulung ")) << Json("Einschulung");
    }
    void upsertNotes()
    {
        QFETCH(std::optional<QString>, note);
        QFETCH(Json, expected);
        PoolDutyUpsert upsert;
        upsert.newPerson = PoolPersonCreate{QStringLiteral(" Eva "), QStringLiteral("Huber "), Qualification::Pfa};
        upsert.date = QDate(2025, 3, 3);
        upsert.startTime = LocalTime(7, 0);
        upsert.endTime = LocalTime(15, 0);
        upsert.note = note;
        const Json body = upsert.toJson();
        QCOMPARE(body["note"], expected);
        // expected.dump() yields null or a quoted text, which completes the literal before the
        // closing brace. Comparing the whole body also pins that unset ids are sent as null and
        // that both names are trimmed.
        QCOMPARE(body, Json::parse(R"({"id": null, "poolPersonId": null,
            "newPerson": {"firstName": "Eva", "lastName": "Huber", "qualification": "PFA"},
            "date": "2025-03-03", "shiftTypeId": null, "startTime": "07:00", "endTime": "15:00", "note": )"
                                   + expected.dump() + "}"));
    }

    void changeResponse()
    {
        // A null duty is a valid answer, here for a deletion, as long as the validation object is
        // there.
        const auto deleted = PoolDutyChangeResponse::fromJson(
            jsonOf(R"({"poolDuty": null, "planVersion": 8, "validation": {}})"));
        QVERIFY(!deleted.poolDuty);
        QCOMPARE(deleted.planVersion, qint64(8));
        const auto noValidation = modelErrorOf(
            [] { return PoolDutyChangeResponse::fromJson(jsonOf(R"({"poolDuty": null, "planVersion": 8})")); });
        // Checked first because the next line dereferences the result.
        QVERIFY(noValidation);
        QVERIFY(noValidation->message().startsWith(QStringLiteral("JSON-Objekt erwartet, erhalten: ")));
        QVERIFY(modelErrorOf([] { return PoolDutyChangeResponse::fromJson(jsonOf(R"({"validation": {}})")); }));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(PoolModelsTest)

} // namespace pool_models_test
#include "pool_models_test.moc"
