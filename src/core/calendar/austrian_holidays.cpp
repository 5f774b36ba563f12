/*
 * Builds a year's holiday table from fixed dates and day offsets to a computed Easter Sunday, and
 * answers day lookups from it. Both isHoliday overloads end in forYear, which fills a process-wide
 * cache under a mutex the first time a year is asked for; easterSunday is plain arithmetic without
 * shared state.
 */
#include "core/calendar/austrian_holidays.h"

#include <map>
#include <mutex>

namespace {

// Division and remainder rounding toward negative infinity, so that the
// Easter rule holds for years before year 1 as well.
constexpr int floorDiv(int a, int b)
{
    const int q = a / b;
    // C++ division truncates toward zero, so a remainder with unlike signs needs one less: -7 / 3
    // is -2, floorDiv gives -3 and floorMod 2.
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr int floorMod(int a, int b)
{
    return a - floorDiv(a, b) * b;
}

HolidayList computeHolidays(int year)
{
    HolidayList list;
    // The calendar has no year 0; there is nothing to list.
    if (year == 0)
        return list;
    const QDate easter = AustrianHolidays::easterSunday(year);
    list.insert(QDate(year, 1, 1), QStringLiteral("Neujahr"));
    list.insert(QDate(year, 1, 6), QStringLiteral("Heilige Drei Könige"));
    list.insert(easter.addDays(1), QStringLiteral("Ostermontag"));
    list.insert(QDate(year, 5, 1), QStringLiteral("Staatsfeiertag"));
    // insert replaces an equal key: with Easter on 23 March, as in 2008, day 39 is 1 May and this
    // name takes the place of Staatsfeiertag.
    list.insert(easter.addDays(39), QStringLiteral("Christi Himmelfahrt"));
    list.insert(easter.addDays(50), QStringLiteral("Pfingstmontag"));
    list.insert(easter.addDays(60), QStringLiteral("Fronleichnam"));
    list.insert(QDate(year, 8, 15), QStringLiteral("Mariä Himmelfahrt"));
    list.insert(QDate(year, 10, 26), QStringLiteral("Nationalfeiertag"));
    list.insert(QDate(year, 11, 1), QStringLiteral("Allerheiligen"));
    list.insert(QDate(year, 12, 8), QStringLiteral("Mariä Empfängnis"));
    list.insert(QDate(year, 12, 25), QStringLiteral("Christtag"));
    list.insert(QDate(year, 12, 26), QStringLiteral("Stefanitag"));
    return list;
}

} // namespace

const HolidayList &AustrianHolidays::forYear(int year)
{
    // std::map keeps its nodes in place, so handed-out references stay valid.
    static std::map<int, HolidayList> cache;
    static std::mutex mutex;
    // Held during the computation too, so a year is inserted once. The mutex is not recursive:
    // computeHolidays must not call forYear.
    const std::lock_guard lock(mutex);
    auto it = cache.find(year);
    if (it == cache.end())
        it = cache.emplace(year, computeHolidays(year)).first;
    return it->second;
}

bool AustrianHolidays::isHoliday(const QDate &date)
{
    return date.isValid() && forYear(date.year()).contains(date);
}

bool AustrianHolidays::isHoliday(const QDateTime &dateTime)
{
    return dateTime.isValid() && isHoliday(dateTime.date());
}

QDate AustrianHolidays::easterSunday(int year)
{
    // For 2026: a=12, b=20, c=26, d=5, e=0, f=1, g=6, h=12, i=6, k=2, l=2, m=0; the sum 128 gives
    // month 4 and day 5.
    const int a = floorMod(year, 19);
    const int b = floorDiv(year, 100);
    const int c = floorMod(year, 100);
    const int d = floorDiv(b, 4);
    const int e = floorMod(b, 4);
    const int f = floorDiv(b + 8, 25);
    const int g = floorDiv(b - f + 1, 3);
    const int h = floorMod(19 * a + b - d - g + 15, 30);
    const int i = floorDiv(c, 4);
    const int k = floorMod(c, 4);
    const int l = floorMod(32 + 2 * e + 2 * i - h - k, 7);
    const int m = floorDiv(a + 11 * h + 22 * l, 451);
    const int month = floorDiv(h + l - 7 * m + 114, 31);
    const int day = floorMod(h + l - 7 * m + 114, 31) + 1;
    return QDate(year, month, day);
}
