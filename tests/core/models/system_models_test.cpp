/*
 * Checks how the API error and health models turn server JSON into values and back. Missing keys
 * give defaults, whereas the wrong JSON type for a key raises a ModelError. Round trips compare
 * whole models with ==, so a value lost in writing shows up as a difference.
 */
#include "core/models/system_models.h"

#include "support/test_main.h"

#include <QTest>

namespace system_models_test {

class SystemModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void apiErrorOfEmptyObject()
    {
        const ApiErrorDto dto = ApiErrorDto::fromJson(Json::object());
        QCOMPARE(dto.status, qint64(0));
        QCOMPARE(dto.error, QString());
        QCOMPARE(dto.message, QString());
        QVERIFY(dto.fieldErrors.isEmpty());
        QVERIFY(!dto.summary);
        // Comparing the dumped text fixes the key order as well; an absent summary is left out
        // rather than written as null.
        QCOMPARE(dto.toJson().dump(), std::string(R"({"status":0,"error":"","message":"","fieldErrors":{}})"));
    }

    void apiErrorKeepsFieldOrderAndTextifies()
    {
        // The field names are not in alphabetical order, so sorted storage would show up in the
        // comparison. Values that are not text become their JSON spelling: 5 turns into "5" and
        // null into "null".
        const ApiErrorDto dto = ApiErrorDto::fromJson(Json::parse(R"({"status":422,"error":"VALIDATION",
            "message":"Bitte prüfen","fieldErrors":{"zeta":"fehlt","alpha":5,"mid":2.5,"flag":true,"none":null},
            "summary":{"violations":1}})"));
        QCOMPARE(dto.status, qint64(422));
        const QList<std::pair<QString, QString>> expected{
            {"zeta", "fehlt"}, {"alpha", "5"}, {"mid", "2.5"}, {"flag", "true"}, {"none", "null"}};
        QCOMPARE(dto.fieldErrors, expected);
        QCOMPARE(dto.fieldError(QStringLiteral("alpha")), QStringLiteral("5"));
        QVERIFY(!dto.fieldError(QStringLiteral("beta")));
        QVERIFY(dto.summary && (*dto.summary)["violations"] == 1);
        const Json written = dto.toJson();
        QCOMPARE(written["fieldErrors"].begin().key(), std::string("zeta"));
        // Works although 5 was written back as the text "5", because text is read unchanged.
        QCOMPARE(ApiErrorDto::fromJson(written), dto);
    }

    void apiErrorFailures_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message"); // empty: a type error
        QTest::newRow("field errors as list") << R"({"fieldErrors":["x"]})" << "JSON-Objekt erwartet, erhalten: Array";
        QTest::newRow("summary as text") << R"({"summary":"x"})" << "JSON-Objekt erwartet, erhalten: Text";
        QTest::newRow("status as text") << R"({"status":"500"})" << QString();
        QTest::newRow("message as number") << R"({"message":5})" << QString();
    }
    void apiErrorFailures()
    {
        QFETCH(QString, json);
        QFETCH(QString, message);
        // Reaching QFAIL means the input was accepted. Rows with a message expect an error that is
        // not a type error and carries exactly that text; rows without one check only the kind of
        // error.
        try {
            (void)ApiErrorDto::fromJson(Json::parse(json.toStdString()));
            QFAIL("read without failure");
        } catch (const ModelError &e) {
            QCOMPARE(e.isTypeError(), message.isEmpty());
            if (!message.isEmpty())
                QCOMPARE(e.message(), message);
        }
    }

    void health_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("up");
        QTest::newRow("up") << R"({"status":"UP","version":"1.4.2"})" << "UP" << true;
        // The comparison is case-sensitive: "up" is kept as received but does not count as up. A
        // missing status reads as UNKNOWN.
        QTest::newRow("lower case") << R"({"status":"up"})" << "up" << false;
        QTest::newRow("absent") << "{}" << "UNKNOWN" << false;
        QTest::newRow("down") << R"({"status":"DOWN"})" << "DOWN" << false;
    }
    void health()
    {
        QFETCH(QString, json);
        QFETCH(QString, status);
        QFETCH(bool, up);
        const HealthDto dto = HealthDto::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(dto.status, status);
        QCOMPARE(dto.isUp(), up);
        QCOMPARE(HealthDto::fromJson(dto.toJson()), dto);
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(SystemModelsTest)

} // namespace system_models_test
#include "system_models_test.moc"
