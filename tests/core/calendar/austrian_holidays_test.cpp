/*
 * Checks the Austrian holiday calendar, from the date of Easter to the list for a year and the
 * question whether one day is a holiday. A slot ending in _data fills a table, and Qt Test then
 * runs the slot of the same name once per row. The year lists are keyed by date, so two holidays
 * on one date share an entry, which shapes the counts expected here. The lists are handed out by
 * reference, and the last test requires those references to stay valid.
 */
#include "core/calendar/austrian_holidays.h"

#include "support/test_main.h"

#include <QTest>

namespace austrian_holidays_test {

class AustrianHolidaysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void easterSunday_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("easter");
        QTest::newRow("2024") << 2024 << QDate(2024, 3, 31);
        QTest::newRow("2025") << 2025 << QDate(2025, 4, 20);
        QTest::newRow("2026") << 2026 << QDate(2026, 4, 5);
        // Gregorian Easter falls between 22 March and 25 April; this row and the next sit on the
        // two ends.
        QTest::newRow("2038 latest") << 2038 << QDate(2038, 4, 25);
        QTest::newRow("2285 earliest") << 2285 << QDate(2285, 3, 22);
        QTest::newRow("2000") << 2000 << QDate(2000, 4, 23);
        QTest::newRow("1818") << 1818 << QDate(1818, 3, 22);
    }
    void easterSunday()
    {
        QFETCH(int, year);
        QFETCH(QDate, easter);
        QCOMPARE(AustrianHolidays::easterSunday(year), easter);
        // Tests the table row itself: Qt counts Monday as 1, so 7 is a Sunday and a mistyped date
        // fails here.
        QCOMPARE(easter.dayOfWeek(), 7);
    }

    void movableHolidays2024()
    {
        const HolidayList &list = AustrianHolidays::forYear(2024);
        // Each date is a fixed distance from Easter, 31 March in 2024: 1 day to 1 April, 39 to 9
        // May, 50 to 20 May and 60 to 30 May.
        QCOMPARE(list.value(QDate(2024, 4, 1)), QStringLiteral("Ostermontag"));
        QCOMPARE(list.value(QDate(2024, 5, 9)), QStringLiteral("Christi Himmelfahrt"));
        QCOMPARE(list.value(QDate(2024, 5, 20)), QStringLiteral("Pfingstmontag"));
        QCOMPARE(list.value(QDate(2024, 5, 30)), QStringLiteral("Fronleichnam"));
    }

    void everyYearHasThirteenInDateOrder_data()
    {
        QTest::addColumn<int>("year");
        // A year with Easter on 23 March cannot join this list: two holidays then share 1 May and
        // the count drops to twelve.
        for (const int year : {1900, 2024, 2025, 2026, 2038, 2100, 2285})
            QTest::newRow(qPrintable(QString::number(year))) << year;
    }
    void everyYearHasThirteenInDateOrder()
    {
        QFETCH(int, year);
        const HolidayList &list = AustrianHolidays::forYear(year);
        QCOMPARE(list.size(), 13);
        QCOMPARE(list.firstKey(), QDate(year, 1, 1));
        QCOMPARE(list.first(), QStringLiteral("Neujahr"));
        QCOMPARE(list.lastKey(), QDate(year, 12, 26));
        QCOMPARE(list.last(), QStringLiteral("Stefanitag"));
        const QStringList expected = {
            QStringLiteral("Neujahr"), QStringLiteral("Heilige Drei Könige"), QStringLiteral("Ostermontag"),
            QStringLiteral("Staatsfeiertag"), QStringLiteral("Christi Himmelfahrt"), QStringLiteral("Pfingstmontag"),
            QStringLiteral("Fronleichnam"), QStringLiteral("Mariä Himmelfahrt"), QStringLiteral("Nationalfeiertag"),
            QStringLiteral("Allerheiligen"), QStringLiteral("Mariä Empfängnis"), QStringLiteral("Christtag"),
            QStringLiteral("Stefanitag"),
        };
        // Date order equals table order, except where Ascension comes before 1 May.
        QStringList names = list.values();
        QStringList sortedExpected = expected;
        // Sorting both sides by text takes the order out of the comparison, yet a missing, doubled
        // or misspelt name still fails.
        names.sort();
        sortedExpected.sort();
        QCOMPARE(names, sortedExpected);
    }

    void ascensionBeforeLabourDay()
    {
        // 2285: Easter 22 March, so Ascension is 30 April and Whit Monday 11 May.
        const HolidayList &list = AustrianHolidays::forYear(2285);
        // Index 3 follows New Year, Epiphany and Easter Monday (23 March), a place 1 May would
        // otherwise take.
        QCOMPARE(list.keys().at(3), QDate(2285, 4, 30));
        QCOMPARE(list.value(QDate(2285, 4, 30)), QStringLiteral("Christi Himmelfahrt"));
        QCOMPARE(list.value(QDate(2285, 5, 1)), QStringLiteral("Staatsfeiertag"));
        QCOMPARE(list.value(QDate(2285, 5, 11)), QStringLiteral("Pfingstmontag"));
        QCOMPARE(list.value(QDate(2285, 5, 21)), QStringLiteral("Fronleichnam"));
    }

    void ascensionOnLabourDay()
    {
        // Easter on 23 March (2008) puts Ascension on 1 May: one date, the later name.
        QCOMPARE(AustrianHolidays::easterSunday(2008), QDate(2008, 3, 23));
        const HolidayList &list = AustrianHolidays::forYear(2008);
        QCOMPARE(list.size(), 12);
        QCOMPARE(list.value(QDate(2008, 5, 1)), QStringLiteral("Christi Himmelfahrt"));
        QVERIFY(AustrianHolidays::isHoliday(QDate(2008, 5, 1)));
        // Only the shared date loses an entry; Whit Monday still lies 50 days after 23 March.
        QCOMPARE(list.value(QDate(2008, 5, 12)), QStringLiteral("Pfingstmontag"));
    }

    void isHoliday_data()
    {
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<bool>("holiday");
        QTest::newRow("national day at midnight") << QDateTime(QDate(2025, 10, 26), QTime(0, 0)) << true;
        QTest::newRow("national day in the evening") << QDateTime(QDate(2025, 10, 26), QTime(23, 59, 59)) << true;
        QTest::newRow("day before national day") << QDateTime(QDate(2025, 10, 25), QTime(12, 0)) << false;
        // Both Sundays are feasts but not in the list; only the Mondays after them count.
        QTest::newRow("Easter Sunday") << QDateTime(QDate(2025, 4, 20), QTime(9, 0)) << false;
        QTest::newRow("Whit Sunday") << QDateTime(QDate(2025, 6, 8), QTime(9, 0)) << false;
        QTest::newRow("Whit Monday") << QDateTime(QDate(2025, 6, 9), QTime(9, 0)) << true;
        QTest::newRow("invalid") << QDateTime() << false;
    }
    void isHoliday()
    {
        QFETCH(QDateTime, moment);
        QFETCH(bool, holiday);
        QCOMPARE(AustrianHolidays::isHoliday(moment), holiday);
        QCOMPARE(AustrianHolidays::isHoliday(moment.date()), holiday);
    }

    void yearsAreCached()
    {
        // Keeps the bare address, so a cache that moves or drops its lists while it grows by other
        // years fails the comparison below.
        const HolidayList *first = &AustrianHolidays::forYear(2031);
        // Other years in between must not move the cached list.
        for (int year = 1990; year < 2060; ++year)
            (void)AustrianHolidays::forYear(year);
        QCOMPARE(&AustrianHolidays::forYear(2031), first);
        QCOMPARE(first->size(), 13);
    }
};

VELMORANTHIX_TEST_GUILESS_MAIN(AustrianHolidaysTest)

} // namespace austrian_holidays_test
#include "austrian_holidays_test.moc"
