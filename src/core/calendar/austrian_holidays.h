#pragma once

// The thirteen national public holidays of Austria, from fixed dates and from
// Easter Sunday; regional holidays of the federal states are not included.
// Each year is computed once and served from a cache for the rest of the run.
//
//   if (AustrianHolidays::isHoliday(day)) ...
//   for (auto it = list.cbegin(); it != list.cend(); ++it)   // date order
//       qDebug() << it.key() << it.value();                  // "Neujahr", …

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QString>

// Date to German name, in date order.
using HolidayList = QMap<QDate, QString>;

class AustrianHolidays final {
public:
    AustrianHolidays() = delete;

    // The year's list; the reference stays valid for the whole run.
    [[nodiscard]] static const HolidayList &forYear(int year);
    [[nodiscard]] static bool isHoliday(const QDate &date);
    // The calendar day of the date-time as it is held; its time of day is ignored.
    [[nodiscard]] static bool isHoliday(const QDateTime &dateTime);
    // Gregorian Easter Sunday (anonymous algorithm of Meeus, Jones and Butcher).
    [[nodiscard]] static QDate easterSunday(int year);
};
