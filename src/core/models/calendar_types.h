#pragma once

// Calendar values that need only QtCore and the JSON declarations: the
// month key, the time of day and small steps between dates. LocalTime's
// reader and writer only name Json here; lenientTime() and toJsonValue() of
// an optional time are in json_utils.h.

#include "core/models/json_fwd.h"

#include <QDate>
#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include <functional>
#include <optional>

// A calendar month: the key of month plans, month cursors and month-keyed
// providers. The constructor takes any numbers; every operation yields months 1–12.
class YearMonth final {
public:
    constexpr YearMonth(int year, int month) : m_year(year), m_month(month) {}

    [[nodiscard]] static YearMonth fromDate(const QDate &date);
    [[nodiscard]] static YearMonth fromDate(const QDateTime &dateTime);

    [[nodiscard]] constexpr int year() const { return m_year; }
    [[nodiscard]] constexpr int month() const { return m_month; }

    [[nodiscard]] QDate firstDay() const;
    [[nodiscard]] QDate lastDay() const;
    [[nodiscard]] bool contains(const QDate &date) const;
    [[nodiscard]] bool contains(const QDateTime &dateTime) const;
    [[nodiscard]] YearMonth next() const { return addMonths(1); }
    [[nodiscard]] YearMonth previous() const { return addMonths(-1); }
    [[nodiscard]] YearMonth addMonths(qint64 months) const;
    // Negative, zero or positive, by year × 12 + month.
    [[nodiscard]] int compareTo(const YearMonth &other) const;
    // "2025-03".
    [[nodiscard]] QString toString() const;

    friend constexpr bool operator==(const YearMonth &, const YearMonth &) = default;
    friend bool operator<(const YearMonth &a, const YearMonth &b) { return a.compareTo(b) < 0; }
    friend bool operator>(const YearMonth &a, const YearMonth &b) { return a.compareTo(b) > 0; }
    friend bool operator<=(const YearMonth &a, const YearMonth &b) { return a.compareTo(b) <= 0; }
    friend bool operator>=(const YearMonth &a, const YearMonth &b) { return a.compareTo(b) >= 0; }

private:
    int m_year;
    int m_month;
};

[[nodiscard]] inline size_t qHash(const YearMonth &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.year(), key.month());
}

template<>
struct std::hash<YearMonth> {
    size_t operator()(const YearMonth &key) const noexcept { return qHash(key); }
};

// A time of day without a date; in JSON the text "HH:MM". Only parse() can
// make one outside 00:00–23:59 (it checks no range, like the server).
class LocalTime final {
public:
    constexpr LocalTime(int hour, int minute) : m_hour(hour), m_minute(minute) {}

    // Fails with the ModelError "Ungültige Uhrzeit" without a colon, or the
    // number error for a part that is not a whole number; seconds are
    // ignored (08:30:00 is 8:30).
    [[nodiscard]] static LocalTime parse(const QString &text);
    // Strict "H:MM" or "HH:MM" within one day, blanks trimmed; never fails.
    [[nodiscard]] static std::optional<LocalTime> tryParse(const QString &text);
    [[nodiscard]] static std::optional<LocalTime> fromJsonOrNull(const Json &value);
    // Wrapped into one day: 1500 is 01:00, −30 is 23:30.
    [[nodiscard]] static LocalTime fromMinutes(qint64 minutes);

    [[nodiscard]] constexpr int hour() const { return m_hour; }
    [[nodiscard]] constexpr int minute() const { return m_minute; }
    [[nodiscard]] int minutesSinceMidnight() const;

    [[nodiscard]] Json toJson() const;
    [[nodiscard]] QString toString() const;

    [[nodiscard]] int compareTo(const LocalTime &other) const;
    [[nodiscard]] bool isBefore(const LocalTime &other) const { return compareTo(other) < 0; }
    [[nodiscard]] bool isAfter(const LocalTime &other) const { return compareTo(other) > 0; }

    friend constexpr bool operator==(const LocalTime &, const LocalTime &) = default;

private:
    int m_hour;
    int m_minute;
};

[[nodiscard]] inline size_t qHash(const LocalTime &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.hour(), key.minute());
}

[[nodiscard]] QDate mondayOf(const QDate &date);
[[nodiscard]] QDate addDays(const QDate &date, qint64 days);
[[nodiscard]] bool isSameDay(const QDate &a, const QDate &b);
[[nodiscard]] bool isSameDay(const QDateTime &a, const QDateTime &b);
