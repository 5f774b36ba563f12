/*
 * Tests the handling of freely typed shift times: parsing a single time or a range, working out
 * length, statutory break and day or night category, and formatting the result. Rows give times as
 * text, which the slots turn into LocalTime values before calling CustomTime. Failed parsing shows
 * up as the word "absent", so good and bad input share one table. Times are clock times without a
 * date, so an end at or before the start is taken to lie on the next day.
 */
#include "core/models/custom_time.h"

#include "support/test_main.h"

#include <QTest>

namespace custom_time_test {

namespace {
QString timeText(const std::optional<LocalTime> &time)
{
    return time ? time->toString() : QStringLiteral("absent");
}

LocalTime at(const char *text)
{
    // Converts as Latin-1, so the literals passed in should stay plain ASCII.
    return LocalTime::parse(QString::fromLatin1(text));
}
} // namespace

class CustomTimeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseTime_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hour only") << "7" << "07:00";
        QTest::newRow("point") << "7.30" << "07:30";
        QTest::newRow("colon") << "7:30" << "07:30";
        // Without a separator the last two digits are the minutes: 730 is 7 and 30, 1930 is 19 and
        // 30.
        QTest::newRow("three digits") << "730" << "07:30";
        QTest::newRow("four digits") << "0730" << "07:30";
        QTest::newRow("evening digits") << "1930" << "19:30";
        QTest::newRow("blanks") << "  22:15 " << "22:15";
        // 24 o'clock is accepted in each notation and becomes 00:00, but one minute later, 2401,
        // is refused.
        QTest::newRow("2400") << "2400" << "00:00";
        QTest::newRow("24") << "24" << "00:00";
        QTest::newRow("24:00") << "24:00" << "00:00";
        QTest::newRow("2401") << "2401" << "absent";
        // The digits split into 7 and 60, and 60 is no valid minute.
        QTest::newRow("760") << "760" << "absent";
        QTest::newRow("25") << "25" << "absent";
        // Minutes need two digits, because 7:5 could mean 7:05 or 7:50.
        QTest::newRow("one-digit minute") << "7:5" << "absent";
        QTest::newRow("seconds") << "7:30:00" << "absent";
        QTest::newRow("five digits") << "07300" << "absent";
        QTest::newRow("empty") << "" << "absent";
        QTest::newRow("letters") << "sieben" << "absent";
        // Unicode-aware checks such as QChar::isDigit accept this character, so the parser has to
        // restrict itself to 0 to 9.
        QTest::newRow("other-script digits") << QString::fromUtf16(u"٧") << "absent";
    }
    void parseTime()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QCOMPARE(timeText(CustomTime::parseTime(typed)), expected);
    }

    void parseRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected"); // "start end" or "absent"
        QTest::newRow("hours") << "7-15" << "07:00 15:00";
        // Hyphen, en dash and em dash all separate a range, with or without blanks around them.
        // The end may be earlier than the start.
        QTest::newRow("en dash with blanks") << QString::fromUtf16(u"22:00 – 06:00") << "22:00 06:00";
        QTest::newRow("em dash") << QString::fromUtf16(u"22:00—06:00") << "22:00 06:00";
        QTest::newRow("points") << " 7.30 - 16 " << "07:30 16:00";
        // Equal ends are refused when typed, although durationMinutes treats them as a whole day.
        QTest::newRow("equal ends") << "7-7" << "absent";
        // The ends are compared as parsed times, not as text, so 07:00 and 7 count as equal.
        QTest::newRow("equal in other forms") << "07:00-7" << "absent";
        QTest::newRow("open end") << "7-" << "absent";
        QTest::newRow("bad side") << "7-25" << "absent";
        QTest::newRow("words") << "7 bis 15" << "absent";
    }
    void parseRange()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        const auto range = CustomTime::parseRange(typed);
        QCOMPARE(range ? range->first.toString() + u' ' + range->second.toString() : QStringLiteral("absent"),
                 expected);
    }

    void durationsAndBreaks_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("overMidnight");
        QTest::addColumn<int>("breakMinutes");
        // A difference of zero is read as 24 hours, 1440 minutes, and counts as running over
        // midnight.
        QTest::newRow("equal is a whole day") << "07:00" << "07:00" << 1440 << true << 30;
        // 06:00 minus 22:00 is -960 minutes; adding 1440 gives 480.
        QTest::newRow("night") << "22:00" << "06:00" << 480 << true << 30;
        // The break starts above six hours, not at six: 360 minutes give 0, 361 give 30.
        QTest::newRow("six hours") << "07:00" << "13:00" << 360 << false << 0;
        QTest::newRow("six hours one minute") << "07:00" << "13:01" << 361 << false << 30;
        QTest::newRow("one minute") << "07:00" << "07:01" << 1 << false << 0;
        QTest::newRow("one minute short of a day") << "07:01" << "07:00" << 1439 << true << 30;
    }
    void durationsAndBreaks()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, minutes);
        QFETCH(bool, overMidnight);
        QFETCH(int, breakMinutes);
        const LocalTime s = LocalTime::parse(start);
        const LocalTime e = LocalTime::parse(end);
        QCOMPARE(CustomTime::durationMinutes(s, e), minutes);
        QCOMPARE(CustomTime::overMidnight(s, e), overMidnight);
        QCOMPARE(CustomTime::legalBreakMinutes(s, e), breakMinutes);
    }

    void category_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("night");
        QTest::newRow("day duty") << "07:00" << "19:00" << false;
        QTest::newRow("twelve-hour night") << "19:00" << "07:00" << true;
        // Night minutes count from 22:00, so an end at 01:00 gives 180, which is enough for Night.
        // An end at 00:59 gives 179 and stays Day.
        QTest::newRow("exactly 180 night minutes") << "18:00" << "01:00" << true;
        QTest::newRow("179 night minutes") << "18:00" << "00:59" << false;
        QTest::newRow("120 night minutes") << "23:00" << "01:00" << false;
        QTest::newRow("whole day from midnight") << "00:00" << "00:00" << true;
        // Night also requires crossing midnight. A shift that starts at 00:00 and ends at 06:00
        // doesn't, so it is Day however many night minutes it has.
        QTest::newRow("early morning, not over midnight") << "00:00" << "06:00" << false;
        QTest::newRow("whole day from noon") << "12:00" << "12:00" << true;
        // Runs 23 hours to 01:00 on the next day, so it crosses midnight and reaches the following
        // night.
        QTest::newRow("late start, into second night") << "02:00" << "01:00" << true;
    }
    void category()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, night);
        QCOMPARE(CustomTime::category(LocalTime::parse(start), LocalTime::parse(end)),
                 night ? ShiftCategory::Night : ShiftCategory::Day);
    }

    void labels()
    {
        QCOMPARE(CustomTime::label(at("7:00"), at("15:30")), QString::fromUtf16(u"07:00–15:30"));
        // With one end missing, label and compactLabel give an empty text, while entryName falls
        // back to the fixed name.
        QCOMPARE(CustomTime::label(at("7:00"), std::nullopt), QString());
        QCOMPARE(CustomTime::entryName(at("7:00"), std::nullopt), QStringLiteral("Eigene Zeit"));
        QCOMPARE(CustomTime::entryName(std::nullopt, std::nullopt), QStringLiteral("Eigene Zeit"));
        QCOMPARE(CustomTime::entryName(at("22:00"), at("6:00")), QString::fromUtf16(u"22:00–06:00"));
        // The compact form drops the leading zero and a full hour's minutes, separately for each
        // end: 07:00 becomes 7, 15:30 stays.
        QCOMPARE(CustomTime::compactLabel(at("7:00"), at("15:30")), QString::fromUtf16(u"7–15:30"));
        QCOMPARE(CustomTime::compactLabel(at("22:00"), at("6:00")), QString::fromUtf16(u"22–6"));
        QCOMPARE(CustomTime::compactLabel(std::nullopt, at("6:00")), QString());
        QCOMPARE(CustomTime::shortTime(at("0:00")), QStringLiteral("0"));
        QCOMPARE(CustomTime::shortTime(at("7:05")), QStringLiteral("7:05"));
        // Drops the leading zero like shortTime but keeps the minutes of a full hour.
        QCOMPARE(CustomTime::hourMinute(at("7:00")), QStringLiteral("7:00"));
        QCOMPARE(CustomTime::hourMinute(at("19:30")), QStringLiteral("19:30"));
    }

    void withoutName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name and range") << QString::fromUtf16(u"Eigene Zeit 07:00–15:00")
                                        << QString::fromUtf16(u"07:00–15:00");
        // The name is removed when a blank and a time range follow it. The remainder is kept as
        // typed, so 7:00 isn't padded and the hyphen stays.
        QTest::newRow("leading blanks, hyphen") << "  Eigene Zeit  7:00 - 15:00" << "7:00 - 15:00";
        QTest::newRow("name alone") << "Eigene Zeit" << "Eigene Zeit";
        QTest::newRow("name and words") << "Eigene Zeit Frühdienst" << "Eigene Zeit Frühdienst";
        // A single time isn't a range, so the text comes back unchanged, as it does for other
        // words after the name.
        QTest::newRow("time without dash") << "Eigene Zeit 07:00" << "Eigene Zeit 07:00";
        QTest::newRow("lower case") << QString::fromUtf16(u"eigene Zeit 07:00–15:00")
                                    << QString::fromUtf16(u"eigene Zeit 07:00–15:00");
        // An em dash isn't recognised here, although parseRange accepts one.
        QTest::newRow("em dash") << QString::fromUtf16(u"Eigene Zeit 07:00—15:00")
                                 << QString::fromUtf16(u"Eigene Zeit 07:00—15:00");
        QTest::newRow("no blank after name") << QString::fromUtf16(u"Eigene Zeit07:00–15:00")
                                             << QString::fromUtf16(u"Eigene Zeit07:00–15:00");
        QTest::newRow("other text") << "Frühdienst" << "Frühdienst";
    }
    void withoutName()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(CustomTime::withoutName(text), expected);
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(CustomTimeTest)

} // namespace custom_time_test
#include "custom_time_test.moc"
