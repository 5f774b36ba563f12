/*
 * Pins the exact text the formatters produce for durations, numbers, dates and times, and what the
 * two input parsers accept or refuse. In several tables the formatter already runs while the rows
 * are built, and the slot that fetches them only compares two strings. The other slots fetch raw
 * input and call the function themselves. Local times depend on the zone set in initTestCase,
 * which Qt Test runs before the first table is built. The slot that changes the default locale
 * comes last, because that setting holds for the whole process.
 */
#include "core/format/formatters.h"

#include "support/test_main.h"

#include <QTest>

#include <ctime>
#include <limits>

namespace formatters_test {

using OptionalInt = std::optional<int>;
using OptionalDouble = std::optional<double>;

namespace {

// Given by code point because these characters look like an ordinary space or hyphen in an editor,
// and a swapped one would change what the rows check.
const QString kNbsp = QString(QChar(0x00A0));
const QString kEnDash = QString(QChar(0x2013));
const QString kMinus = QString(QChar(0x2212));

// Returns an optional because the range formatters also take std::nullopt for a missing time.
std::optional<LocalTime> at(int hour, int minute)
{
    return LocalTime(hour, minute);
}

} // namespace

class FormattersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A fixed zone one hour ahead of UTC, without daylight saving and without tzdata.
        qputenv("TZ", "CET-1");
        // Makes the C library read TZ again, in case a zone was already loaded. POSIX states the
        // hours to add to local time to reach UTC, so -1 means ahead of UTC.
        tzset();
    }

    void formatMinutes_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<MinutesFormat>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("90") << qint64(90) << MinutesFormat{} << "1:30";
        QTest::newRow("-90") << qint64(-90) << MinutesFormat{} << "-1:30";
        QTest::newRow("90 signed") << qint64(90) << MinutesFormat{.signedValue = true} << "+1:30";
        QTest::newRow("0 signed has no sign") << qint64(0) << MinutesFormat{.signedValue = true} << "0:00";
        QTest::newRow("605 with unit") << qint64(605) << MinutesFormat{.withUnit = true} << "10:05 h";
        // The hour part is 0 and cannot carry the sign, so the minus has to come from the whole
        // value.
        QTest::newRow("-5 signed with unit") << qint64(-5) << MinutesFormat{true, true} << "-0:05 h";
        QTest::newRow("6000 not grouped") << qint64(6000) << MinutesFormat{} << "100:00";
        // This value has no positive counterpart in qint64, so simply negating it would overflow.
        // Its magnitude 9223372036854775808 is 153722867280912930 times 60 plus 8.
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << MinutesFormat{}
                                       << "-153722867280912930:08";
    }
    void formatMinutes()
    {
        QFETCH(qint64, minutes);
        QFETCH(MinutesFormat, format);
        QFETCH(QString, expected);
        // The leading :: is needed because the slot of the same name hides the free function
        // inside the class.
        QCOMPARE(::formatMinutes(minutes, format), expected);
    }

    void roundingAndDecimals_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        QTest::newRow("decimal hours 7.5") << formatDecimalHours(7.5) << "7:30 h";
        // 0.0083 hours are 0.498 minutes, which round down to 0.
        QTest::newRow("decimal hours 0.0083") << formatDecimalHours(0.0083) << "0:00 h";
        QTest::newRow("decimal hours negative half") << formatDecimalHours(-0.5) << "-0:30 h";
        QTest::newRow("hours short 0") << formatHoursShort(0) << "0 h";
        // Whole hours drop the minutes: 480 is 8 times 60, while 90 leaves a remainder and keeps
        // the colon form.
        QTest::newRow("hours short 480") << formatHoursShort(480) << "8 h";
        QTest::newRow("hours short 90") << formatHoursShort(90) << "1:30 h";
        QTest::newRow("hours short -120") << formatHoursShort(-120) << "-2 h";
        QTest::newRow("hours short -45 keeps its sign") << formatHoursShort(-45) << "-0:45 h";
        // The double nearest to 1.005 lies slightly below it, so rounding the stored binary value
        // would give 1,00.
        QTest::newRow("decimal 1.005") << formatDecimal(1.005, 2) << "1,01";
        // The sign is judged after rounding: -0.004 becomes zero at two digits, and zero carries
        // no minus.
        QTest::newRow("decimal -0.004 without minus") << formatDecimal(-0.004, 2) << "0,00";
        QTest::newRow("decimal no grouping") << formatDecimal(1234567.891, 1) << "1234567,9";
        QTest::newRow("decimal 0 digits") << formatDecimal(2.5, 0) << "3";
        QTest::newRow("compact 1.5") << formatDecimalCompact(1.5) << "1,5";
        QTest::newRow("compact 2.0") << formatDecimalCompact(2.0) << "2";
        QTest::newRow("compact 10.0 keeps whole zeros") << formatDecimalCompact(10.0) << "10";
        // With no decimal comma there is nothing to trim; stripping zeros blindly would turn 100
        // into 1.
        QTest::newRow("compact 0 digits keeps zeros") << formatDecimalCompact(100.0, 0) << "100";
        QTest::newRow("compact 0.12345") << formatDecimalCompact(0.12345) << "0,123";
        QTest::newRow("compact 12.345 max 2") << formatDecimalCompact(12.345, 2) << "12,35";
        QTest::newRow("fte 1") << formatFte(1) << QStringLiteral("1,00 VZÄ");
        QTest::newRow("fte 0.755") << formatFte(0.755) << QStringLiteral("0,76 VZÄ");
        // Groups are joined by no-break spaces, so a number cannot wrap at the end of a line.
        // formatDecimal leaves its digits ungrouped.
        QTest::newRow("count 1234567") << formatCount(1234567) << "1" + kNbsp + "234" + kNbsp + "567";
        QTest::newRow("count 999") << formatCount(999) << "999";
        QTest::newRow("count -1000") << formatCount(-1000) << "-1" + kNbsp + "000";
        QTest::newRow("count 0") << formatCount(0) << "0";
    }
    void roundingAndDecimals()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void roundHalfUp_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("expected");
        QTest::newRow("1.005 to 2") << 1.005 << 2 << 1.01;
        // Ties go away from zero on both sides. Adding 0.5 and taking the floor would give -2
        // here.
        QTest::newRow("-2.5 to 0") << -2.5 << 0 << -3.0;
        QTest::newRow("2.5 to 0") << 2.5 << 0 << 3.0;
        QTest::newRow("-1.005 to 2") << -1.005 << 2 << -1.01;
        QTest::newRow("1.004 to 2") << 1.004 << 2 << 1.0;
        // 0.125 is exact in binary and so a true tie; rounding half to even would give 0.12.
        QTest::newRow("0.125 to 2") << 0.125 << 2 << 0.13;
    }
    void roundHalfUp()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(double, expected);
        // QCOMPARE allows a tiny relative difference between doubles, so a last-bit deviation does
        // not fail a row.
        QCOMPARE(::roundHalfUp(value, digits), expected);
    }

    void dates_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        const QDate day(2026, 3, 5);
        QTest::newRow("date") << formatDate(day) << "05.03.2026";
        QTest::newRow("day and month") << formatDayMonth(day) << "05.03.";
        QTest::newRow("with weekday") << formatDateWithWeekday(day) << "Do, 05.03.2026";
        QTest::newRow("weekday, day and month") << formatWeekdayDayMonth(day) << "Do 05.03.";
        // Monday and Sunday are the ends of Qt's weekday range 1 to 7, where a shifted name table
        // would show.
        QTest::newRow("monday, day and month") << formatWeekdayDayMonth(QDate(2025, 2, 3)) << "Mo 03.02.";
        QTest::newRow("sunday, day and month") << formatWeekdayDayMonth(QDate(2025, 2, 9)) << "So 09.02.";
        QTest::newRow("invalid weekday, day and month") << formatWeekdayDayMonth(QDate()) << "";
        QTest::newRow("weekday long") << formatWeekdayLong(day) << "Donnerstag";
        QTest::newRow("monday short") << formatDateWithWeekday(QDate(2026, 3, 2)) << "Mo, 02.03.2026";
        QTest::newRow("sunday long") << formatWeekdayLong(QDate(2026, 3, 8)) << "Sonntag";
        QTest::newRow("month 1") << monthName(1) << QStringLiteral("Jänner");
        QTest::newRow("month 3") << monthName(3) << QStringLiteral("März");
        QTest::newRow("month 12") << monthName(12) << "Dezember";
        QTest::newRow("month 13 carries") << monthName(13) << QStringLiteral("Jänner");
        // Month 0 is the one before January. A plain remainder of (0 - 1) by 12 is -1 in C++, so
        // the carry has to handle negative values.
        QTest::newRow("month 0 carries back") << monthName(0) << "Dezember";
        QTest::newRow("year month") << formatYearMonth(YearMonth(2026, 1)) << QStringLiteral("Jänner 2026");
        // Here the carry moves the year as well: month 13 of 2025 is month 1 of 2026, and month 0
        // of 2026 is month 12 of 2025.
        QTest::newRow("month year carries") << formatMonthYear(2025, 13) << QStringLiteral("Jänner 2026");
        QTest::newRow("month year carries back") << formatMonthYear(2026, 0) << "Dezember 2025";
        QTest::newRow("invalid date") << formatDate(QDate()) << "";
    }
    void dates()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void instantsInLocalTime()
    {
        const QDateTime instant(QDate(2026, 3, 5), QTime(6, 30), Qt::UTC);
        // The fixed zone adds one hour to 06:30 UTC; with the zone of the machine the result would
        // vary.
        QCOMPARE(formatClock(instant), QStringLiteral("07:30"));
        QCOMPARE(formatTimestamp(instant), QStringLiteral("05.03.2026, 07:30"));
        // Late in the UTC evening is already the next local day.
        const QDateTime lateUtc(QDate(2026, 3, 5), QTime(23, 30), Qt::UTC);
        QCOMPARE(formatTimestamp(lateUtc), QStringLiteral("06.03.2026, 00:30"));
    }

    void formatAgo_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        QTest::newRow("30 s") << qint64(30) << "gerade eben";
        // A negative age puts the moment ten minutes after now, as clocks that disagree can do; it
        // must not yield a negative count.
        QTest::newRow("in the future") << qint64(-600) << "gerade eben";
        QTest::newRow("1 min") << qint64(60) << "vor 1 Min.";
        // Units are cut off, not rounded: 3599 seconds are 59 full minutes, and 23 h 59 min below
        // stay at 23 hours.
        QTest::newRow("59 min 59 s") << qint64(59 * 60 + 59) << "vor 59 Min.";
        QTest::newRow("60 min") << qint64(3600) << "vor 1 Std.";
        QTest::newRow("23 h 59 min") << qint64(23 * 3600 + 59 * 60) << "vor 23 Std.";
        // From 24 hours on the date replaces the age: noon UTC on 5 March less one day is 4 March,
        // also in local time.
        QTest::newRow("24 h") << qint64(24 * 3600) << "04.03.2026";
    }
    void formatAgo()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
        // Now is passed in, so the result does not depend on when the test runs.
        QCOMPARE(::formatAgo(now.addSecs(-secondsAgo), now), expected);
    }

    void timeRanges()
    {
        QCOMPARE(formatShiftTimes(at(7, 0), at(15, 30)), "07:00" + kEnDash + "15:30");
        QCOMPARE(formatShiftTimes(at(19, 0), at(7, 0)), "19:00" + kEnDash + "07:00 (+1)");
        // An end equal to the start means a full day, not an empty shift, so it is marked as the
        // next day like any earlier end.
        QCOMPARE(formatShiftTimes(at(7, 0), at(7, 0)), "07:00" + kEnDash + "07:00 (+1)");
        QCOMPARE(formatShiftTimes(at(7, 0), std::nullopt), QString());
        QCOMPARE(formatShiftTimes(std::nullopt, at(7, 0)), QString());
        // formatTimeRange leaves out the (+1) mark even when the end lies before the start.
        QCOMPARE(formatTimeRange(at(19, 0), at(7, 5)), "19:00" + kEnDash + "07:05");
        QCOMPARE(formatTimeRange(std::nullopt, std::nullopt), QString());
    }

    void isoWeekNumber_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<int>("week");
        // An ISO week belongs to the year of its Thursday. For this Friday that is 31 December
        // 2020, hence week 53; for 30 December 2024 it is 2 January 2025, hence week 1.
        QTest::newRow("2021-01-01 Friday") << QDate(2021, 1, 1) << 53;
        QTest::newRow("2024-12-30 Monday") << QDate(2024, 12, 30) << 1;
        QTest::newRow("2027-01-04 Monday") << QDate(2027, 1, 4) << 1;
        QTest::newRow("2026-03-05") << QDate(2026, 3, 5) << 10;
        QTest::newRow("2020-12-31 Thursday") << QDate(2020, 12, 31) << 53;
        QTest::newRow("2023-01-01 Sunday") << QDate(2023, 1, 1) << 52;
    }
    void isoWeekNumber()
    {
        QFETCH(QDate, date);
        QFETCH(int, week);
        QCOMPARE(::isoWeekNumber(date), week);
        // Qt's own week number is a second source, so a wrong expectation in the table is noticed
        // too.
        QCOMPARE(::isoWeekNumber(date), date.weekNumber());
    }

    void parseDurationInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalInt>("expected");
        QTest::newRow("1:30") << "1:30" << OptionalInt(90);
        QTest::newRow("1:30 h") << "1:30 h" << OptionalInt(90);
        QTest::newRow("1 : 30") << "1 : 30" << OptionalInt(90);
        QTest::newRow("1:30H") << "1:30H" << OptionalInt(90);
        QTest::newRow("minus sign -2,5") << kMinus + "2,5" << OptionalInt(-150);
        // The sign covers hours and minutes together: -(60 + 15) is -75, not -60 + 15.
        QTest::newRow("hyphen -1:15") << "-1:15" << OptionalInt(-75);
        QTest::newRow("+8") << "+8" << OptionalInt(480);
        QTest::newRow("8h") << "8h" << OptionalInt(480);
        QTest::newRow("7.25") << "7.25" << OptionalInt(435);
        // Decimal hours are rounded to whole minutes: 1.999 times 60 is 119.94, which gives 120.
        QTest::newRow("1.999") << "1.999" << OptionalInt(120);
        QTest::newRow("no-break space") << "1" + kNbsp + ":30" << OptionalInt(90);
        // Zero is a valid duration and must stay distinct from std::nullopt, the answer to
        // unreadable text.
        QTest::newRow("0:00") << "0:00" << OptionalInt(0);
        QTest::newRow("1:60") << "1:60" << OptionalInt();
        // Minutes need two digits, since 1:5 could mean five minutes or fifty.
        QTest::newRow("1:5") << "1:5" << OptionalInt();
        QTest::newRow(":30") << ":30" << OptionalInt();
        QTest::newRow(",5") << ",5" << OptionalInt();
        QTest::newRow("1,,") << "1,," << OptionalInt();
        QTest::newRow("--1") << "--1" << OptionalInt();
        QTest::newRow("+-1") << "+-1" << OptionalInt();
        QTest::newRow("h") << "h" << OptionalInt();
        QTest::newRow("empty") << "" << OptionalInt();
        // U+0661 counts as a digit in Unicode, so a check with QChar::isDigit would let it
        // through; only ASCII digits are accepted.
        QTest::newRow("arabic-indic digits") << QString::fromUtf16(u"\u0661:30") << OptionalInt();
        QTest::newRow("too large") << "99999999999999999999:00" << OptionalInt();
        // The hours fit an int, but 40000000 times 60 is 2400000000 minutes, above the int limit
        // of 2147483647.
        QTest::newRow("beyond int") << "40000000" << OptionalInt();
    }
    void parseDurationInput()
    {
        QFETCH(QString, text);
        QFETCH(OptionalInt, expected);
        QCOMPARE(::parseDurationInput(text), expected);
    }

    void parseDurationWithoutText()
    {
        QCOMPARE(::parseDurationInput(std::nullopt), OptionalInt());
    }

    void parseDecimalInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalDouble>("expected");
        QTest::newRow("1,5") << "1,5" << OptionalDouble(1.5);
        // Digits before the comma are optional here, whereas parseDurationInput refuses ",5".
        QTest::newRow("-,5") << "-,5" << OptionalDouble(-0.5);
        QTest::newRow("3.") << "3." << OptionalDouble(3.0);
        QTest::newRow("1 000,5") << "1 000,5" << OptionalDouble(1000.5);
        QTest::newRow("point 2.25") << "2.25" << OptionalDouble(2.25);
        // Comma and point both act as the decimal separator, so a point cannot also group
        // thousands; only a space may do that.
        QTest::newRow("1.000,5") << "1.000,5" << OptionalDouble();
        QTest::newRow("dot alone") << "." << OptionalDouble();
        QTest::newRow("minus alone") << "-" << OptionalDouble();
        QTest::newRow("empty") << "" << OptionalDouble();
        QTest::newRow("letters") << "1,5a" << OptionalDouble();
        QTest::newRow("exponent") << "1e5" << OptionalDouble();
    }
    void parseDecimalInput()
    {
        QFETCH(QString, text);
        QFETCH(OptionalDouble, expected);
        // std::optional compares its doubles with ==, without the tolerance QCOMPARE gives plain
        // doubles, so the rows use values binary holds exactly, such as 2.25.
        QCOMPARE(::parseDecimalInput(text), expected);
    }

    void initializeFormattingMakesAustrianGermanTheDefault()
    {
        initializeFormatting();
        // A default-constructed QLocale takes on the process default, so this shows what later
        // code gets without naming a locale.
        QCOMPARE(QLocale().language(), QLocale::German);
        QCOMPARE(QLocale().territory(), QLocale::Austria);
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(FormattersTest)

} // namespace formatters_test
#include "formatters_test.moc"
