/*
 * Checks how a calendar day is read from JSON, judged as working or non-working, and written back.
 * A table slot supplies JSON texts, and its partner parses each one, compares the verdict and
 * sends the value through a write and a second read. A further slot pins the exact output text and
 * the inputs that must raise ModelError.
 */
#include "core/models/calendar_models.h"
#include "core/models/json_utils.h"

#include "support/test_main.h"

#include <QTest>

namespace calendar_models_test {

class CalendarModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before nonWorkingDays and then calls that slot once per row, so the column
    // names must match its QFETCH names.
    void nonWorkingDays_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("nonWorking");
        QTest::newRow("plain weekday") << R"({"date":"2025-03-04","weekday":2})" << false;
        QTest::newRow("weekend") << R"({"date":"2025-03-08","weekday":6,"weekend":true})" << true;
        // The holiday name alone decides here, since weekend is explicitly false.
        QTest::newRow("holiday on a weekday")
            << R"({"date":"2025-05-01","weekday":4,"weekend":false,"holiday":"Staatsfeiertag"})" << true;
        QTest::newRow("null holiday") << R"({"date":"2025-03-04","weekday":2,"holiday":null})" << false;
    }
    void nonWorkingDays()
    {
        QFETCH(QString, json);
        QFETCH(bool, nonWorking);
        const CalendarDayDto day = CalendarDayDto::fromJson(Json::parse(json.toStdString()));
        QCOMPARE(day.isNonWorkingDay(), nonWorking);
        QCOMPARE(CalendarDayDto::fromJson(day.toJson()), day);
    }

    void readsAndWrites()
    {
        // Input is lenient and output is normalised: 2025-5-1 is written as 2025-05-01 and 4.0 as
        // 4.
        const CalendarDayDto day = CalendarDayDto::fromJson(Json::parse(R"({"date":"2025-5-1","weekday":4.0})"));
        QCOMPARE(day.date, QDate(2025, 5, 1));
        QCOMPARE(day.weekday, qint64(4));
        QCOMPARE(day.toJson().dump(),
                 std::string(R"({"date":"2025-05-01","weekday":4,"weekend":false,"holiday":null})"));
        QVERIFY_THROWS_EXCEPTION(ModelError, (void)CalendarDayDto::fromJson(Json::parse(R"({"weekday":4})")));
        QVERIFY_THROWS_EXCEPTION(ModelError,
                                 (void)CalendarDayDto::fromJson(Json::parse(R"({"date":"2025-05-01"})")));
        // A missing weekend reads as false, but a number is not converted to a flag.
        QVERIFY_THROWS_EXCEPTION(
            ModelError, (void)CalendarDayDto::fromJson(Json::parse(R"({"date":"2025-05-01","weekday":4,"weekend":1})")));
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(CalendarModelsTest)

} // namespace calendar_models_test
#include "calendar_models_test.moc"
