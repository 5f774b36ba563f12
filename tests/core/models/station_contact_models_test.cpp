/*
 * Checks the contact list of a station, the line shown under each contact and the body sent when a
 * contact is saved. Reading keeps a phone display text as it came, while saving trims what was
 * typed. The list needs a station id and each contact needs its own id; the other values have
 * defaults.
 */
#include "core/models/station_contact_models.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QTest>

namespace station_contact_models_test {

class StationContactModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listDefaults()
    {
        const auto list = StationContactsDto::fromJson(jsonOf(R"({"stationId": 3})"));
        // Notification is on unless the JSON turns it off.
        QVERIFY(list.notifyOnSickReport);
        QVERIFY(list.contacts.isEmpty());
        QCOMPARE(list.toJson(), jsonOf(R"({"stationId":3,"stationName":"","notifyOnSickReport":true,"contacts":[]})"));
        QVERIFY(modelErrorOf([] { return StationContactsDto::fromJson(Json::object()); }));
        QVERIFY(modelErrorOf([] { return StationContactsDto::fromJson(jsonOf(R"({"stationId": 3, "notifyOnSickReport": "ja"})")); }));
        // One contact without an id fails the whole list. A label is not needed, as the table
        // below reads contacts that have none.
        QVERIFY(modelErrorOf([] { return StationContactsDto::fromJson(jsonOf(R"({"stationId": 3, "contacts": [{"label": "x"}]})")); }));
    }

    void subtitle_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("subtitle");
        // The display form is preferred to the raw phone number. Availability is trimmed and
        // joined with a middle dot, and the dot is left out when availability is blank.
        QTest::newRow("display and availability")
            << R"({"id": 1, "phone": "+431", "phoneDisplay": "01 / 1", "availability": " Mo–Fr "})" << "01 / 1 · Mo–Fr";
        QTest::newRow("phone when no display") << R"({"id": 1, "phone": "+431"})" << "+431";
        QTest::newRow("neither") << R"({"id": 1})" << "";
        QTest::newRow("blank availability") << R"({"id": 1, "phone": "+431", "availability": "   "})" << "+431";
        QTest::newRow("display kept untrimmed") << R"({"id": 1, "phoneDisplay": " 01 "})" << " 01 ";
    }
    void subtitle()
    {
        QFETCH(QString, json);
        QFETCH(QString, subtitle);
        QCOMPARE(StationContactDto::fromJson(Json::parse(json.toStdString())).subtitle(), subtitle);
    }

    void upsertTrims()
    {
        const StationContactUpsert blank{QStringLiteral(" "), QString(), QStringLiteral("   ")};
        // A blank label or phone becomes an empty text, but a blank availability becomes null.
        QCOMPARE(blank.toJson(), jsonOf(R"({"label":"","phone":"","availability":null})"));
        const StationContactUpsert typed{QStringLiteral(" Stationsleitung "), QStringLiteral(" 0664 1 "), QStringLiteral(" bis 18 Uhr ")};
        QCOMPARE(typed.toJson(), jsonOf(R"({"label":"Stationsleitung","phone":"0664 1","availability":"bis 18 Uhr"})"));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(StationContactModelsTest)

} // namespace station_contact_models_test
#include "station_contact_models_test.moc"
