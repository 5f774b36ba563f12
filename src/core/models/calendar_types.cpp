/*
 * Does the arithmetic behind month keys, times of day and small date steps. Month and minute
 * wrap-around both rest on floorDiv() and floorMod(), so steps backwards cross a year or midnight
 * without special cases. Times from text come in by two ways: parse() throws on malformed text,
 * tryParse() returns nothing.
 */
#include "core/models/calendar_types.h"

#include "core/models/json_utils.h"

#include <QRegularExpression>

// dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Thursday (4) moves by 1 − 4 = −3 days
// and a Monday stays put.
QDate mondayOf(const QDate &date)
{
    return date.addDays(1 - date.dayOfWeek());
}

QDate addDays(const QDate &date, qint64 days)
{
    return date.addDays(days);
}

bool isSameDay(const QDate &a, const QDate &b)
{
    return a == b;
}

// Each value gives the date in its own time zone; nothing is converted first, so one instant held
// in two zones can count as two days.
bool isSameDay(const QDateTime &a, const QDateTime &b)
{
    return a.date() == b.date();
}

// ---------------------------------------------------------------------------
// YearMonth

namespace {
// Floor division and its non-negative remainder, for month and minute wrap-around.
qint64 floorDiv(qint64 a, qint64 b)
{
    // C++ division cuts toward zero: −1 / 12 is 0, where the floor is −1. The quotient drops by
    // one only if there is a remainder and the signs differ.
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

qint64 floorMod(qint64 a, qint64 b)
{
    return a - floorDiv(a, b) * b;
}
} // namespace

YearMonth YearMonth::fromDate(const QDate &date)
{
    return {date.year(), date.month()};
}

YearMonth YearMonth::fromDate(const QDateTime &dateTime)
{
    return fromDate(dateTime.date());
}

QDate YearMonth::firstDay() const
{
    // Adding zero months normalises the key, as the constructor takes any numbers: (2025, 13)
    // becomes January 2026 before QDate sees it.
    const YearMonth normal = addMonths(0);
    return QDate(normal.m_year, normal.m_month, 1);
}

QDate YearMonth::lastDay() const
{
    const QDate first = firstDay();
    return QDate(first.year(), first.month(), first.daysInMonth());
}

bool YearMonth::contains(const QDate &date) const
{
    return date.year() == m_year && date.month() == m_month;
}

bool YearMonth::contains(const QDateTime &dateTime) const
{
    return contains(dateTime.date());
}

YearMonth YearMonth::addMonths(qint64 months) const
{
    // Months become one zero-based running count: January 2025 is 24300, and 24300 − 13 = 24287
    // splits into 2023 × 12 + 11, which is month 12 after the final + 1.
    const qint64 total = qint64(m_year) * 12 + (qint64(m_month) - 1) + months;
    // The month is the non-negative remainder; the year follows from it, so that
    // January 2025 minus 13 months is December 2023.
    return {int(floorDiv(total, 12)), int(floorMod(total, 12)) + 1};
}

int YearMonth::compareTo(const YearMonth &other) const
{
    const qint64 a = qint64(m_year) * 12 + m_month;
    const qint64 b = qint64(other.m_year) * 12 + other.m_month;
    return a < b ? -1 : (a > b ? 1 : 0);
}

QString YearMonth::toString() const
{
    return QStringLiteral("%1-%2").arg(m_year, 4, 10, QLatin1Char('0')).arg(zeroPad2(m_month));
}

// ---------------------------------------------------------------------------
// LocalTime

LocalTime LocalTime::parse(const QString &text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() < 2)
        throw ModelError::formatError(QStringLiteral("Ungültige Uhrzeit"), text);
    return {parseDatePart(parts[0]), parseDatePart(parts[1])};
}

std::optional<LocalTime> LocalTime::tryParse(const QString &text)
{
    // [0-9], not \d: \d would also take digits of other scripts.
    static const QRegularExpression kLocalTimePattern(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    if (text.isEmpty())
        return std::nullopt;
    const auto m = kLocalTimePattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    // The pattern only limits the digits, so 24:00 or 12:75 still gets this far and is turned away
    // here.
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return LocalTime(hour, minute);
}

std::optional<LocalTime> LocalTime::fromJsonOrNull(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    return parse(readString(value));
}

LocalTime LocalTime::fromMinutes(qint64 minutes)
{
    // For −30 the floor remainder is 1410, giving 23:30; a plain % would leave −30.
    const qint64 r = floorMod(minutes, 1440);
    return {int(r / 60), int(r % 60)};
}

int LocalTime::minutesSinceMidnight() const
{
    // Parsed times are unchecked; keep the arithmetic in 64 bits.
    return int(qint64(m_hour) * 60 + m_minute);
}

Json LocalTime::toJson() const
{
    return toString().toStdString();
}

QString LocalTime::toString() const
{
    return zeroPad2(m_hour) + u':' + zeroPad2(m_minute);
}

int LocalTime::compareTo(const LocalTime &other) const
{
    const qint64 a = qint64(m_hour) * 60 + m_minute;
    const qint64 b = qint64(other.m_hour) * 60 + other.m_minute;
    return a < b ? -1 : (a > b ? 1 : 0);
}
