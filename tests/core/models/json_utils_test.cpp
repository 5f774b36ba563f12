/*
 * Checks the JSON readers and the date, month and clock-time types built on them. Strict readers
 * must throw a ModelError, marked as a type error for a wrong JSON kind or a format error for
 * unusable text; lenient readers must return an absent or empty result for the same input. Most
 * tests are table-driven: Qt Test calls the slot ending in _data first and then runs its namesake
 * once per row. The error texts compared here are German and must match the readers' wording
 * exactly. No test keeps state for another.
 */
#include "core/models/json_utils.h"

#include "model_test_helpers.h"

#include "support/test_main.h"

#include <QHash>
#include <QTest>
#include <QVariant>

#include <limits>

namespace json_utils_test {

class JsonUtilsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The columns json, fails and expected are also used by
    // readIntRejectsNumbersOutsideSixtyFourBits(), which runs the same test body. Rename them in
    // both tables or in neither.
    void readIntTruncatesAndRejectsNonNumbers_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<qint64>("expected");
        // The cast to qint64 is needed: Qt Test checks each value against the type of its column,
        // and a plain int would not match.
        QTest::newRow("integer") << "7" << false << qint64(7);
        QTest::newRow("decimal 7.0") << "7.0" << false << qint64(7);
        QTest::newRow("2.9 toward zero") << "2.9" << false << qint64(2);
        // Truncation drops the fraction, so -2.9 gives -2; rounding down would give -3.
        QTest::newRow("-2.9 toward zero") << "-2.9" << false << qint64(-2);
        QTest::newRow("-0.5") << "-0.5" << false << qint64(0);
        // Digits inside a text are not converted; the strict reader accepts JSON numbers only.
        QTest::newRow("text") << "\"7\"" << true << qint64(0);
        QTest::newRow("bool") << "true" << true << qint64(0);
        QTest::newRow("null") << "null" << true << qint64(0);
    }
    void readIntTruncatesAndRejectsNonNumbers()
    {
        QFETCH(QString, json);
        QFETCH(bool, fails);
        QFETCH(qint64, expected);
        const Json value = Json::parse(json.toStdString());
        if (fails) {
            try {
                (void)readInt(value);
                // Reached only if readInt() returned a value, which would otherwise go unnoticed.
                QFAIL("expected a type error");
            } catch (const ModelError &e) {
                QVERIFY(e.isTypeError());
            }
        } else {
            QCOMPARE(readInt(value), expected);
        }
    }

    void readBoolAndReadStringRefuseOtherKinds_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("bool from text") << "bool" << "\"true\"" << "Falscher Datentyp: Wahrheitswert erwartet, erhalten: Text";
        QTest::newRow("bool from number") << "bool" << "1" << "Falscher Datentyp: Wahrheitswert erwartet, erhalten: Zahl";
        // An empty message means that only the error kind is checked, not its wording.
        QTest::newRow("bool from null") << "bool" << "null" << "";
        QTest::newRow("text from number") << "string" << "7" << "Falscher Datentyp: Text erwartet, erhalten: Zahl";
        QTest::newRow("text from bool") << "string" << "false" << "";
        QTest::newRow("text from object") << "string" << "{\"de\":\"x\"}" << "";
        QTest::newRow("text from null") << "string" << "null" << "";
    }
    void readBoolAndReadStringRefuseOtherKinds()
    {
        QFETCH(QString, reader);
        QFETCH(QString, json);
        QFETCH(QString, message);
        const Json value = Json::parse(json.toStdString());
        try {
            // Anything but "bool" in the reader column selects readString().
            if (reader == QLatin1String("bool"))
                (void)readBool(value);
            else
                (void)readString(value);
            QFAIL("expected a type error");
        } catch (const ModelError &e) {
            QVERIFY(e.isTypeError());
            if (!message.isEmpty())
                QCOMPARE(e.message(), message);
        }
    }

    void decodeListKinds()
    {
        // Uses the strict readers, so a bad id would throw here; a decimal id is truncated, which
        // turns 2.5 into 2 below.
        auto decode = [](const Json &o) { return readInt(field(o, "id")); };
        // A null list counts as empty, whereas any other non-array is an error, as the object
        // below shows.
        QVERIFY(decodeList<qint64>(Json(nullptr), decode).isEmpty());
        QVERIFY(decodeList<qint64>(Json::array(), decode).isEmpty());
        QCOMPARE(decodeList<qint64>(Json::parse(R"([{"id":1},{"id":2.5}])"), decode), (QList<qint64>{1, 2}));
        try {
            (void)decodeList<qint64>(Json::parse(R"({"id":1})"), decode);
            QFAIL("object accepted as list");
        } catch (const ModelError &e) {
            // Only the start is compared, which leaves open how the received kind is described.
            QVERIFY(e.message().startsWith(QStringLiteral("JSON-Array erwartet, erhalten: ")));
        }
        // The array itself is fine here; its element 1 is not the object that is required.
        try {
            (void)decodeList<qint64>(Json::parse("[1]"), decode);
            QFAIL("number accepted as list element");
        } catch (const ModelError &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("JSON-Objekt erwartet, erhalten: ")));
        }
    }

    void readersWithFallbacks()
    {
        // The fallback covers null only. A number that is present is still truncated, so 2.9 gives
        // 2 and not the fallback 3.
        QCOMPARE(readIntOr(Json(nullptr), 3), qint64(3));
        QCOMPARE(readIntOr(Json(2.9), 3), qint64(2));
        QCOMPARE(readDoubleOr(Json(nullptr), 1.5), 1.5);
        QCOMPARE(readDoubleOr(Json(7), 1.5), 7.0);
        // A present value of the wrong kind must throw, since returning the fallback would hide
        // faulty data.
        for (const Json &wrong : {Json("7"), Json(true), Json::array()}) {
            const auto intError = modelErrorOf([&] { return readIntOr(wrong, 0); });
            QVERIFY(intError && intError->isTypeError());
            const auto doubleError = modelErrorOf([&] { return readDoubleOr(wrong, 0); });
            QVERIFY(doubleError && doubleError->isTypeError());
        }
        // Kept as sent: the empty text too, so that it goes back unchanged.
        QCOMPARE(rawWire(Json("")), std::optional<QString>(QString()));
        QCOMPARE(rawWire(Json("NURSE")), std::optional<QString>("NURSE"));
        // Only texts have a raw form; a number is not turned into one, unlike in lenientId().
        QCOMPARE(rawWire(Json(1)), std::nullopt);
        QCOMPARE(rawWire(Json(nullptr)), std::nullopt);
    }

    // One input per row, and what each lenient reader makes of it; an invalid
    // QVariant, QDate or QDateTime, or an empty time, stands for absent.
    void lenientReaders_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QVariant>("integer");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QDateTime>("timestamp");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QVariant>("id");

        // An invalid QVariant, used in the integer, text and id columns for an absent result.
        const QVariant none;
        QTest::newRow("null") << "null" << none << false << none << QDate() << QDateTime() << "" << none;
        QTest::newRow("whole number") << "7" << QVariant(qint64(7)) << false << none << QDate() << QDateTime() << ""
                                      << QVariant("7");
        // The integer is truncated, but the id keeps the number as written.
        QTest::newRow("decimal toward zero") << "-2.9" << QVariant(qint64(-2)) << false << none << QDate()
                                             << QDateTime() << "" << QVariant("-2.9");
        // The value is 2^64 - 1 and does not fit a qint64, so the integer is absent rather than
        // wrapped to -1. The id still keeps all digits.
        QTest::newRow("beyond 64 bits") << "18446744073709551615" << none << false << none << QDate() << QDateTime()
                                        << "" << QVariant("18446744073709551615");
        QTest::newRow("true") << "true" << none << true << none << QDate() << QDateTime() << "" << QVariant("true");
        // The flag alone cannot tell false from absent: lenientBool() gives false for both.
        QTest::newRow("false") << "false" << none << false << none << QDate() << QDateTime() << ""
                               << QVariant("false");
        // A bare date also reads as a timestamp, namely midnight in local time.
        QTest::newRow("date") << R"("2025-03-02")" << none << false << QVariant("2025-03-02") << QDate(2025, 3, 2)
                              << QDateTime(QDate(2025, 3, 2), QTime(0, 0), Qt::LocalTime) << ""
                              << QVariant("2025-03-02");
        // A text that fails as a date is still returned unchanged as text and id.
        QTest::newRow("malformed date") << R"("2025-02-xx")" << none << false << QVariant("2025-02-xx") << QDate()
                                        << QDateTime() << "" << QVariant("2025-02-xx");
        // The reverse does not hold: a text with a time part is no date for lenientDate().
        QTest::newRow("timestamp") << R"("2025-03-02T07:15:00Z")" << none << false
                                   << QVariant("2025-03-02T07:15:00Z") << QDate()
                                   << QDateTime(QDate(2025, 3, 2), QTime(7, 15), Qt::UTC) << ""
                                   << QVariant("2025-03-02T07:15:00Z");
        // A one-digit hour is accepted and written back with two digits.
        QTest::newRow("time") << R"("8:30")" << none << false << QVariant("8:30") << QDate() << QDateTime() << "08:30"
                              << QVariant("8:30");
        QTest::newRow("time beyond the day") << R"("24:00")" << none << false << QVariant("24:00") << QDate()
                                             << QDateTime() << "" << QVariant("24:00");
        // Blank text counts as absent for lenientString(), but lenientId() keeps even the blank.
        QTest::newRow("blank text") << R"(" ")" << none << false << none << QDate() << QDateTime() << ""
                                    << QVariant(" ");
        QTest::newRow("empty text") << R"("")" << none << false << none << QDate() << QDateTime() << ""
                                    << QVariant("");
        // No conversion from text to number here either: the integer stays absent.
        QTest::newRow("number as text") << R"("7")" << none << false << QVariant("7") << QDate() << QDateTime() << ""
                                        << QVariant("7");
        // For objects and arrays the id is their compact JSON text.
        QTest::newRow("object") << R"({"id":1})" << none << false << none << QDate() << QDateTime() << ""
                                << QVariant(R"({"id":1})");
        QTest::newRow("array") << "[1]" << none << false << none << QDate() << QDateTime() << "" << QVariant("[1]");
    }
    void lenientReaders()
    {
        QFETCH(QString, json);
        QFETCH(QVariant, integer);
        QFETCH(bool, flag);
        QFETCH(QVariant, text);
        QFETCH(QDate, date);
        QFETCH(QDateTime, timestamp);
        QFETCH(QString, time);
        QFETCH(QVariant, id);
        const Json value = Json::parse(json.toStdString());

        const auto asInt = lenientInt(value);
        // Presence is compared before the value, so that a missing result is reported and never
        // dereferenced.
        QCOMPARE(asInt.has_value(), integer.isValid());
        if (asInt)
            QCOMPARE(*asInt, integer.toLongLong());
        QCOMPARE(lenientBool(value), flag);
        QCOMPARE(lenientString(value), text.isValid() ? std::optional<QString>(text.toString()) : std::nullopt);
        QCOMPARE(lenientDate(value), date.isValid() ? std::optional<QDate>(date) : std::nullopt);
        // QDateTime compares points in time, so a local and a UTC value for the same moment are
        // equal.
        QCOMPARE(lenientTimestamp(value), timestamp.isValid() ? std::optional<QDateTime>(timestamp) : std::nullopt);
        const auto asTime = lenientTime(value);
        // An absent time becomes an empty text, matching the empty time column.
        QCOMPARE(asTime ? asTime->toString() : QString(), time);
        QCOMPARE(lenientId(value), id.isValid() ? std::optional<QString>(id.toString()) : std::nullopt);
    }

    void lenientFieldsAndLists()
    {
        const Json object = Json::parse(R"({"a":1,"n":null})");
        QCOMPARE(lenientField(object, "a"), Json(1));
        QVERIFY(lenientField(object, "n").is_null());
        // A missing key and a key holding null look the same to the caller.
        QVERIFY(lenientField(object, "missing").is_null());
        // Where the strict field() fails, a non-object has no fields.
        QVERIFY(lenientField(Json::array(), "a").is_null());
        QVERIFY(lenientField(Json("a"), "a").is_null());
        // Compares addresses: lenientMap() returns a pointer to the object passed in, not a copy,
        // so the pointer must not outlive that object.
        QCOMPARE(lenientMap(object), &object);
        QCOMPARE(lenientMap(Json::array()), nullptr);

        const auto idOf = [](const Json &element) { return lenientInt(lenientField(element, "id")); };
        // Only 3 and 1 survive, in their original order. The elements 4 and null have no fields,
        // "x" is no number, and the inner array is not searched for its id 9.
        const Json list = Json::parse(R"([{"id":3}, 4, {"id":"x"}, null, {"id":1}, [{"id":9}]])");
        QCOMPARE(lenientList<qint64>(list, idOf), (QList<qint64>{3, 1}));
        // A single object is not treated as a list of one; whatever is not an array gives an empty
        // list.
        QVERIFY(lenientList<qint64>(Json::parse(R"({"id":3})"), idOf).isEmpty());
        QVERIFY(lenientList<qint64>(Json(nullptr), idOf).isEmpty());
    }

    void parseDateCarriesOverAndRejectsShapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        QTest::addColumn<QString>("error");
        QTest::newRow("short parts") << "2025-1-5" << QDate(2025, 1, 5) << QString();
        // February 2025 has 28 days, so day 30 carries two days over into March.
        QTest::newRow("day overflow") << "2025-02-30" << QDate(2025, 3, 2) << QString();
        QTest::newRow("month overflow") << "2025-13-01" << QDate(2026, 1, 1) << QString();
        // Wrong shapes and wrong numbers give different messages: a text without three parts is an
        // invalid date, while three parts with a non-numeric one are an invalid number.
        QTest::newRow("slashes") << "2025/01/05" << QDate() << "Ungültiges Datum";
        QTest::newRow("two parts") << "2025-01" << QDate() << "Ungültiges Datum";
        QTest::newRow("negative year") << "-2025-01-01" << QDate() << "Ungültiges Datum";
        QTest::newRow("letters") << "2025-01-xx" << QDate() << "Ungültige Zahl";
        // The text does split into three parts, but the last one, "01T08:00", is no number.
        QTest::newRow("time part") << "2025-03-01T08:00" << QDate() << "Ungültige Zahl";
    }
    void parseDateCarriesOverAndRejectsShapes()
    {
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        QFETCH(QString, error);
        try {
            const QDate got = parseDate(text);
            // Fails a row that expects an error but got a date. In the opposite case the catch
            // block fails, because the message is compared with an empty text.
            QVERIFY2(error.isEmpty(), "expected a format error");
            QCOMPARE(got, expected);
        } catch (const ModelError &e) {
            QCOMPARE(e.message(), error);
            QVERIFY(e.isFormatError());
        }
    }

    void writesDatesAndTimestamps()
    {
        QCOMPARE(dateToJson(QDate(987, 1, 5)), QStringLiteral("0987-01-05"));
        // Written in UTC with a trailing Z and three decimals, even when the milliseconds are
        // zero.
        QCOMPARE(timestampToJson(QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC)),
                 QStringLiteral("2025-03-01T08:00:00.000Z"));
        // The 120 milliseconds must survive the round trip. As both sides are compared as points
        // in time, the result does not depend on the machine's time zone.
        const QDateTime local(QDate(2025, 7, 1), QTime(10, 30, 5, 120), Qt::LocalTime);
        QCOMPARE(parseTimestamp(timestampToJson(local)), local.toUTC());
    }

    void parsesTimestampForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime utc(QDate(2025, 3, 1), QTime(7, 0), Qt::UTC);
        QTest::newRow("Z") << "2025-03-01T07:00:00Z" << utc;
        // 08:00 at an offset of +01:00 is 07:00 UTC.
        QTest::newRow("offset") << "2025-03-01T08:00:00+01:00" << utc;
        QTest::newRow("fraction") << "2025-03-01T07:00:00.000000Z" << utc;
        // A blank may stand in place of the "T", and the seconds may be missing.
        QTest::newRow("blank") << "2025-03-01 07:00Z" << utc;
        // Without a zone the text is taken as local time, so the expected value must not be the
        // shared UTC one.
        QTest::newRow("local") << "2025-03-01T07:00" << QDateTime(QDate(2025, 3, 1), QTime(7, 0), Qt::LocalTime);
    }
    void parsesTimestampForms()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        QCOMPARE(parseTimestamp(text), expected);
    }

    void calendarSteps()
    {
        // Weeks start on Monday, so Sunday the 9th goes back six days to the 3rd instead of
        // forward to the 10th.
        QCOMPARE(mondayOf(QDate(2025, 3, 9)), QDate(2025, 3, 3)); // Sunday
        QCOMPARE(mondayOf(QDate(2025, 3, 3)), QDate(2025, 3, 3));
        QCOMPARE(addDays(QDate(2025, 1, 31), 1), QDate(2025, 2, 1));
        QCOMPARE(addDays(QDate(2024, 3, 1), -1), QDate(2024, 2, 29));
        // Nearly 24 hours apart, yet the same day: only the calendar date counts.
        QVERIFY(isSameDay(QDateTime(QDate(2025, 1, 1), QTime(0, 1)), QDateTime(QDate(2025, 1, 1), QTime(23, 59))));
    }

    void readIntRejectsNumbersOutsideSixtyFourBits_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<qint64>("expected");
        // Both limits themselves must be accepted; the rows after them lie outside the range.
        QTest::newRow("int64 max") << "9223372036854775807" << false << std::numeric_limits<qint64>::max();
        QTest::newRow("int64 min") << "-9223372036854775808" << false << std::numeric_limits<qint64>::min();
        QTest::newRow("uint64 max") << "18446744073709551615" << true << qint64(0);
        // A floating-point number beyond the range must be refused before the cast, because
        // converting it to an integer is undefined in C++.
        QTest::newRow("1e19") << "1e19" << true << qint64(0);
        QTest::newRow("-1e19") << "-1e19" << true << qint64(0);
        QTest::newRow("1e300") << "1e300" << true << qint64(0);
        QTest::newRow("-9.3e18") << "-9.3e18" << true << qint64(0);
        // Written as a floating-point number but below the limit of about 9.22e18, and exactly
        // representable as a double, so the result is exact.
        QTest::newRow("9.2e18 fits") << "9.2e18" << false << qint64(9200000000000000000LL);
    }
    void readIntRejectsNumbersOutsideSixtyFourBits()
    {
        // QFETCH reads the table of the slot that is running, so the shared body works on the rows
        // above and not on its own.
        readIntTruncatesAndRejectsNonNumbers();
    }

    // The parts sit at the limits of a 32-bit int, where adding or subtracting one month or day
    // would overflow; the last row does not fit such an int at all.
    void parseDateSurvivesExtremeParts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("huge month") << "2025-2147483647-01";
        QTest::newRow("lowest month") << "2025--2147483648-01";
        QTest::newRow("huge day") << "2025-01-2147483647";
        QTest::newRow("huge year") << "2147483647-12-31";
        QTest::newRow("overflowing part") << "2025-99999999999-01";
    }
    void parseDateSurvivesExtremeParts()
    {
        // Either a carried-over date or the format error; never undefined arithmetic.
        QFETCH(QString, text);
        try {
            // Returning an invalid QDate without an exception counts as a failure.
            QVERIFY(parseDate(text).isValid());
        } catch (const ModelError &e) {
            QVERIFY(e.isFormatError());
        }
    }

    void decodeStringListRejectsNonTexts()
    {
        QCOMPARE(decodeStringList(Json::parse(R"(["a","b"])")), (QStringList{"a", "b"}));
        QVERIFY(decodeStringList(Json(nullptr)).isEmpty());
        // A wrong element, a bare text and an object: one bad element rejects the whole list, and
        // a single text is not wrapped into one.
        for (const char *bad : {R"(["a",1])", R"("a")", R"({"a":"b"})"}) {
            try {
                (void)decodeStringList(Json::parse(bad));
                // The input serves as the failure message, since this loop has no row names.
                QFAIL(bad);
            } catch (const ModelError &e) {
                QVERIFY(e.isTypeError());
            }
        }
    }

    void yearMonthDays_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("leap February") << 2024 << 2 << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("February") << 2025 << 2 << QDate(2025, 2, 1) << QDate(2025, 2, 28);
        QTest::newRow("December") << 2025 << 12 << QDate(2025, 12, 1) << QDate(2025, 12, 31);
        QTest::newRow("January") << 2026 << 1 << QDate(2026, 1, 1) << QDate(2026, 1, 31);
    }
    void yearMonthDays()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const YearMonth ym(year, month);
        QCOMPARE(ym.firstDay(), first);
        QCOMPARE(ym.lastDay(), last);
        QVERIFY(ym.contains(first));
        QVERIFY(ym.contains(last));
        // The days right next to the month catch an off-by-one error at either end.
        QVERIFY(!ym.contains(last.addDays(1)));
        QVERIFY(!ym.contains(first.addDays(-1)));
    }

    void yearMonthContainsDateTimes()
    {
        const YearMonth march(2025, 3);
        QVERIFY(march.contains(QDateTime(QDate(2025, 3, 31), QTime(23, 59))));
        // Midnight on 1 April already belongs to the next month, although it is only a minute
        // after the value accepted above.
        QVERIFY(!march.contains(QDateTime(QDate(2025, 4, 1), QTime(0, 0))));
        QCOMPARE(YearMonth::fromDate(QDateTime(QDate(2025, 3, 31), QTime(23, 59))), march);
    }

    void yearMonthArithmeticAcrossYears_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("add");
        QTest::addColumn<QString>("expected");
        QTest::newRow("December + 1") << 2025 << 12 << 1 << "2026-01";
        QTest::newRow("January - 1") << 2026 << 1 << -1 << "2025-12";
        // Counted in months from zero, January 2025 is 2025 * 12 + 0 = 24300. Minus 13 gives
        // 24287, which is 2023 * 12 + 11 and so December 2023.
        QTest::newRow("January - 13") << 2025 << 1 << -13 << "2023-12";
        QTest::newRow("zero") << 2025 << 1 << 0 << "2025-01";
        QTest::newRow("+ 24") << 2025 << 5 << 24 << "2027-05";
        QTest::newRow("- 12") << 2025 << 12 << -12 << "2024-12";
        // The constructor keeps month 13 as given; adding zero months brings it into range.
        QTest::newRow("month 13 normalises") << 2025 << 13 << 0 << "2026-01";
        // Year 0 is counted like any other year here, whereas QDate has none.
        QTest::newRow("before year 1") << 1 << 1 << -1 << "0000-12";
        QTest::newRow("year padding") << 987 << 3 << 0 << "0987-03";
    }
    void yearMonthArithmeticAcrossYears()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, add);
        QFETCH(QString, expected);
        const YearMonth got = YearMonth(year, month).addMonths(add);
        QCOMPARE(got.toString(), expected);
        QVERIFY(got.month() >= 1 && got.month() <= 12);
        // next() and previous() must agree with addMonths(), which only the rows that step by one
        // month can show.
        if (add == 1)
            QCOMPARE(YearMonth(year, month).next(), got);
        if (add == -1)
            QCOMPARE(YearMonth(year, month).previous(), got);
    }

    void yearMonthExtremeMonthsStayInRange()
    {
        // The constructor checks nothing; the arithmetic must not overflow on any int.
        for (const int month : {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0, -1}) {
            const YearMonth got = YearMonth(2025, month).addMonths(0);
            QVERIFY(got.month() >= 1 && got.month() <= 12);
        }
        // Month 0 is the month before January, so it becomes December of the previous year.
        QCOMPARE(YearMonth(2025, 0).addMonths(0), YearMonth(2024, 12));
    }

    void yearMonthOrdersAndHashes()
    {
        const YearMonth dec(2024, 12);
        const YearMonth jan(2025, 1);
        // The year decides before the month, otherwise December would sort after January.
        QVERIFY(dec.compareTo(jan) < 0);
        QVERIFY(jan.compareTo(dec) > 0);
        QCOMPARE(jan.compareTo(YearMonth(2025, 1)), 0);
        QVERIFY(dec < jan);
        QVERIFY(!(jan < jan));
        QCOMPARE(jan, dec.next());
        QVERIFY(jan != YearMonth(2024, 1));
        // Equal months must hash alike, whether they were constructed directly or reached by
        // next().
        QCOMPARE(qHash(jan), qHash(dec.next()));
        QHash<YearMonth, int> byMonth;
        byMonth.insert(jan, 1);
        // Same key as jan, so this replaces the value 1. That leaves two entries, and the lookup
        // below finds 2.
        byMonth.insert(dec.next(), 2);
        byMonth.insert(dec, 3);
        QCOMPARE(byMonth.size(), 2);
        QCOMPARE(byMonth.value(YearMonth(2025, 1)), 2);
    }

    void localTimeParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("error");
        QTest::newRow("short parts") << "7:5" << "07:05" << QString();
        QTest::newRow("seconds ignored") << "08:30:00" << "08:30" << QString();
        // parse() checks the form only, so hours and minutes beyond the clock pass through
        // unchanged. tryParse() is the one that checks the range.
        QTest::newRow("no range check") << "25:70" << "25:70" << QString();
        QTest::newRow("no colon") << "0730" << QString() << "Ungültige Uhrzeit";
        QTest::newRow("empty") << "" << QString() << "Ungültige Uhrzeit";
        QTest::newRow("letters") << "7:xx" << QString() << "Ungültige Zahl";
        // The colon is there, so the form is accepted and the empty minute fails as a number.
        QTest::newRow("empty minute") << "7:" << QString() << "Ungültige Zahl";
    }
    void localTimeParse()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        QFETCH(QString, error);
        try {
            const LocalTime time = LocalTime::parse(text);
            QVERIFY2(error.isEmpty(), "expected a format error");
            QCOMPARE(time.toString(), written);
            // The JSON form is the same padded text that toString() gives.
            QCOMPARE(time.toJson(), Json(written.toStdString()));
        } catch (const ModelError &e) {
            QVERIFY(e.isFormatError());
            QCOMPARE(e.message(), error);
        }
    }

    void localTimeTryParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: absent
        // Surrounding blanks are ignored, but nothing else is forgiven: the rows below show that
        // tryParse() is stricter than parse().
        QTest::newRow("blanks around") << "  7:30 " << "07:30";
        QTest::newRow("two-digit hour") << "23:59" << "23:59";
        QTest::newRow("24:00") << "24:00" << QString();
        // Minutes need two digits here, although parse() reads "7:5" as 07:05.
        QTest::newRow("one-digit minute") << "7:5" << QString();
        QTest::newRow("point") << "7.30" << QString();
        QTest::newRow("empty") << "" << QString();
        QTest::newRow("minute 60") << "7:60" << QString();
        QTest::newRow("seconds") << "07:30:00" << QString();
        // Unicode counts these characters as digits too, so a general digit test would let them
        // through; only 0 to 9 are accepted.
        QTest::newRow("other-script digits") << QString::fromUtf16(u"٧:٣٠") << QString();
    }
    void localTimeTryParse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const auto got = LocalTime::tryParse(text);
        // An unusable text gives an absent result and no exception.
        QCOMPARE(got ? got->toString() : QString(), expected);
    }

    void localTimeFromMinutesWraps_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("midnight") << qint64(0) << "00:00";
        QTest::newRow("1440") << qint64(1440) << "00:00";
        // 1500 - 1440 leaves 60 minutes, hence 01:00.
        QTest::newRow("1500") << qint64(1500) << "01:00";
        QTest::newRow("2879") << qint64(2879) << "23:59";
        // -30 + 1440 = 1410 minutes, hence 23:30. The C++ remainder of a negative number is not
        // positive, so a bare % 1440 would not be enough.
        QTest::newRow("-30") << qint64(-30) << "23:30";
        QTest::newRow("-1440") << qint64(-1440) << "00:00";
    }
    void localTimeFromMinutesWraps()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, expected);
        QCOMPARE(LocalTime::fromMinutes(minutes).toString(), expected);
    }

    void localTimeComparesAndReads()
    {
        const LocalTime night(22, 0);
        const LocalTime morning(6, 0);
        // Times are ordered within a single day; 22:00 is after 06:00 even if a shift runs from
        // one to the other over midnight.
        QVERIFY(night.isAfter(morning));
        QVERIFY(morning.isBefore(night));
        // Equal times are neither before nor after each other.
        QVERIFY(!night.isBefore(LocalTime(22, 0)));
        QVERIFY(!night.isAfter(LocalTime(22, 0)));
        QCOMPARE(night.compareTo(LocalTime(22, 0)), 0);
        // 22 * 60 = 1320.
        QCOMPARE(night.minutesSinceMidnight(), 1320);
        QCOMPARE(qHash(night), qHash(LocalTime(22, 0)));

        // Only null means absent. A number is a type error and a text without a colon a format
        // failure, so bad data is not mistaken for a missing time.
        QVERIFY(!LocalTime::fromJsonOrNull(Json(nullptr)));
        QCOMPARE(LocalTime::fromJsonOrNull(Json("06:15")), LocalTime(6, 15));
        try {
            (void)LocalTime::fromJsonOrNull(Json(615));
            QFAIL("a number read as a time");
        } catch (const ModelError &e) {
            QVERIFY(e.isTypeError());
        }
        try {
            (void)LocalTime::fromJsonOrNull(Json("0615"));
            QFAIL("a text without colon read as a time");
        } catch (const ModelError &e) {
            QCOMPARE(e.message(), QStringLiteral("Ungültige Uhrzeit"));
        }
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(JsonUtilsTest)

} // namespace json_utils_test
#include "json_utils_test.moc"
