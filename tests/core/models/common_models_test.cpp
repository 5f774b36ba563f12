/*
 * Exercises reading and writing of user references, full users and findings as JSON. Bad input
 * goes through one table-driven slot that picks the reader by record name and reduces the outcome
 * to a short text, which the row states in advance. Good input is checked by exact output text and
 * by reading the written form back. Together the slots fix which keys are required, which defaults
 * stand in for missing ones, and which absent values are written as null or left out.
 */
#include "core/models/common_models.h"
#include "core/models/json_utils.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QHash>
#include <QTest>

namespace common_models_test {

namespace {
Json parsed(const char *text)
{
    return Json::parse(text);
}

// The kind of failure of reading, or "ok".
template<typename Read>
QString failureOf(Read &&read)
{
    // Just ModelError becomes text. Another kind of exception passes through, so it can't be
    // mistaken for an expected failure.
    try {
        read();
        return QStringLiteral("ok");
    } catch (const ModelError &e) {
        // Type errors shrink to the bare word, so rows don't depend on their wording. Other errors
        // keep their message, as in "format: Ungültiges Datum".
        return e.isTypeError() ? QStringLiteral("type") : QStringLiteral("format: ") + e.message();
    }
}

// Holds phone, phoneDisplay and pendingEmail, which are written only when present. The keys stand
// in the order the round-trip test expects from the writer.
const char *const kFullUser = R"({"id":7,"email":"anna@example.at","firstName":"Anna","lastName":"Berger",
    "displayName":"Anna B.","emailVerified":true,"createdAt":"2025-03-01T07:00:00.000Z","hasPassword":false,
    "gender":"FEMALE","phone":"+43123","phoneDisplay":"+43 1 23","pendingEmail":"neu@example.at"})";
} // namespace

class CommonModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void userRefReadsAndWrites()
    {
        // A missing gender reads as an empty optional, yet the writer emits the key with null
        // instead of dropping it.
        const UserRef plain = UserRef::fromJson(parsed(R"({"id":4,"displayName":"Anna"})"));
        QCOMPARE(plain.id, qint64(4));
        QVERIFY(!plain.gender);
        QCOMPARE(plain.toJson().dump(), std::string(R"({"id":4,"displayName":"Anna","gender":null})"));

        // A fractional id is cut, not rounded: 5.9 becomes 5, and 5 is what gets written.
        const UserRef male = UserRef::fromJson(parsed(R"({"id":5.9,"displayName":"Ben","gender":"MALE"})"));
        QCOMPARE(male.id, qint64(5));
        QCOMPARE(male.toJson().dump(), std::string(R"({"id":5,"displayName":"Ben","gender":"MALE"})"));
        QCOMPARE(UserRef::fromJson(male.toJson()), male);
        QCOMPARE(male.toString(), QStringLiteral("UserRef(5, Ben)"));
    }

    void userRefEqualityAndHash()
    {
        const UserRef a{1, QStringLiteral("Anna"), Gender::Female};
        // The extra parentheses keep the macro from splitting the braced initialiser at its
        // commas.
        QCOMPARE(a, (UserRef{1, QStringLiteral("Anna"), Gender::Female}));
        QVERIFY(a != (UserRef{1, QStringLiteral("Anna"), std::nullopt}));
        QVERIFY(a != (UserRef{1, QStringLiteral("Anne"), Gender::Female}));
        QVERIFY(a != (UserRef{2, QStringLiteral("Anna"), Gender::Female}));
        // Equal values must hash alike, or the QSet below could keep both copies.
        QCOMPARE(qHash(a), qHash(UserRef{1, QStringLiteral("Anna"), Gender::Female}));
        // The two equal entries collapse into one. The third differs just by its empty gender and
        // stays, which gives 2.
        QSet<UserRef> set{a, a, UserRef{1, QStringLiteral("Anna"), std::nullopt}};
        QCOMPARE(set.size(), 2);
    }

    void readingFailures_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("failure");
        // A missing required number fails in the same way as one of the wrong type, as the next
        // row shows.
        QTest::newRow("UserRef without id") << "UserRef" << R"({"displayName":"A"})" << "type";
        QTest::newRow("UserRef id as text") << "UserRef" << R"({"id":"4","displayName":"A"})" << "type";
        // Gender may be absent, but a text outside the known values still raises.
        QTest::newRow("UserRef unknown gender") << "UserRef" << R"({"id":4,"displayName":"A","gender":"DIVERSE"})"
                                                << "format: Unbekannter Wert für Gender";
        QTest::newRow("UserRef not an object") << "UserRef" << "[1]" << "type";
        // A missing time is a type failure, while a text that can't be parsed as a time is a
        // format failure.
        QTest::newRow("UserDto without createdAt")
            << "UserDto" << R"({"id":1,"firstName":"A","lastName":"B","displayName":"A B"})" << "type";
        QTest::newRow("UserDto bad createdAt")
            << "UserDto" << R"({"id":1,"firstName":"A","lastName":"B","displayName":"A B","createdAt":"gestern"})"
            << "format: Ungültiger Zeitpunkt";
        // The default for hasPassword covers a missing key, not a value of the wrong type.
        QTest::newRow("UserDto flag as text")
            << "UserDto"
            << R"({"id":1,"firstName":"A","lastName":"B","displayName":"A B","createdAt":"2025-01-01T00:00:00Z","hasPassword":"yes"})"
            << "type";
        QTest::newRow("Finding unknown severity") << "Finding" << R"({"ruleId":"R1","severity":"SEVERE"})"
                                                  << "format: Unbekannter Wert für Severity";
        // Unlike a missing id, a missing severity is a format failure, because the enum reader
        // treats null as one more unknown value.
        QTest::newRow("Finding without severity") << "Finding" << R"({"ruleId":"R1"})"
                                                  << "format: Unbekannter Wert für Severity";
        QTest::newRow("Finding numeric rule id") << "Finding" << R"({"ruleId":1,"severity":"INFO"})" << "type";
        // Slashes are refused, although unpadded parts with hyphens, such as 2025-3-3, are
        // accepted further down.
        QTest::newRow("Finding bad date") << "Finding" << R"({"ruleId":"R","severity":"INFO","date":"2025/01/01"})"
                                          << "format: Ungültiges Datum";
    }
    void readingFailures()
    {
        QFETCH(QString, record);
        QFETCH(QString, json);
        QFETCH(QString, failure);
        // Parsed outside failureOf, so a syntax slip in a row's JSON isn't reported as a model
        // failure.
        const Json value = Json::parse(json.toStdString());
        QString got;
        // The last branch takes every name not matched before it, so a new record type needs its
        // own branch or its rows would be read as Finding.
        if (record == u"UserRef")
            got = failureOf([&] { (void)UserRef::fromJson(value); });
        else if (record == u"UserDto")
            got = failureOf([&] { (void)UserDto::fromJson(value); });
        else
            got = failureOf([&] { (void)Finding::fromJson(value); });
        QCOMPARE(got, failure);
    }

    void userDtoDefaultsAndOptionalKeys()
    {
        // Carries just the required keys. The two flags have opposite defaults: emailVerified
        // false, hasPassword true.
        const UserDto minimal = UserDto::fromJson(parsed(
            R"({"id":1,"firstName":"A","lastName":"B","displayName":"A B","createdAt":"2025-01-01T08:00:00+01:00"})"));
        QVERIFY(!minimal.emailVerified);
        QVERIFY(minimal.hasPassword);
        QVERIFY(!minimal.email);
        // Times are converted to UTC on reading: 08:00 at +01:00 is 07:00 UTC, written below with
        // milliseconds and Z.
        QCOMPARE(minimal.createdAt, QDateTime(QDate(2025, 1, 1), QTime(7, 0), Qt::UTC));
        const Json written = minimal.toJson();
        QCOMPARE(written.dump(),
                 std::string(R"({"id":1,"email":null,"firstName":"A","lastName":"B","displayName":"A B",)"
                             R"("emailVerified":false,"createdAt":"2025-01-01T07:00:00.000Z","hasPassword":true,)"
                             R"("gender":null})"));
    }

    void userDtoRoundTripKeepsKeyOrder()
    {
        const UserDto full = UserDto::fromJson(parsed(kFullUser));
        QCOMPARE(full.pendingEmail, QStringLiteral("neu@example.at"));
        QCOMPARE(full.gender, Gender::Female);
        const Json written = full.toJson();
        QStringList keys;
        // Collects the keys as they were written. A Json type that sorted its keys would put
        // createdAt first and fail the comparison.
        for (const auto &item : written.items())
            keys << QString::fromStdString(item.key());
        QCOMPARE(keys, (QStringList{"id", "email", "firstName", "lastName", "displayName", "emailVerified",
                                    "createdAt", "hasPassword", "gender", "phone", "phoneDisplay", "pendingEmail"}));
        QCOMPARE(UserDto::fromJson(written), full);
    }

    void findingDefaultsAndNulls()
    {
        const Finding finding = Finding::fromJson(parsed(R"({"ruleId":"REST_11H","severity":"WARNING"})"));
        // QString comparison treats null and empty as equal, so this accepts either. In the
        // written form title and message are "", whereas userId, date and source are null.
        QCOMPARE(finding.title, QString());
        QCOMPARE(finding.message, QString());
        QCOMPARE(finding.toJson().dump(),
                 std::string(R"({"ruleId":"REST_11H","severity":"WARNING","userId":null,"date":null,)"
                             R"("title":"","message":"","source":null})"));

        const Finding full = Finding::fromJson(parsed(R"({"ruleId":"R","severity":"VIOLATION","userId":42,
            "date":"2025-3-3","title":"Ruhezeit","message":"Zu kurz","source":"AZG §12"})"));
        QCOMPARE(full.date, QDate(2025, 3, 3));
        QCOMPARE(full.toJson()["date"], Json("2025-03-03"));
        QCOMPARE(Finding::fromJson(full.toJson()), full);
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(CommonModelsTest)

} // namespace common_models_test
#include "common_models_test.moc"
