/*
 * Turns numbers, durations, dates and times into Austrian German text and reads typed durations
 * and decimals back. Hour values end in formatMinutes, decimals pass through roundHalfUp and
 * formatDecimal, and dates are put together from twoDigits, yearDigits and the name tables. Date
 * and time-range formatters answer an invalid date or a missing end with an empty text, the
 * parsers answer unreadable input with none. Only initializeFormatting changes state that other
 * code sees.
 */
#include "core/format/formatters.h"

#include <QLocale>
#include <QRegularExpression>

#include <array>
#include <cmath>
#include <limits>

namespace {

constexpr std::array<const char16_t *, 12> kGermanMonthNames = {
    u"Jänner", u"Februar", u"März", u"April", u"Mai", u"Juni",
    u"Juli", u"August", u"September", u"Oktober", u"November", u"Dezember",
};
constexpr std::array<const char16_t *, 7> kGermanWeekdayNames = {
    u"Montag", u"Dienstag", u"Mittwoch", u"Donnerstag", u"Freitag", u"Samstag", u"Sonntag",
};
constexpr std::array<const char16_t *, 7> kGermanWeekdayShortNames = {
    u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So",
};
constexpr QChar kGroupSeparator(0x00A0);
// Only parseDurationInput accepts this sign; the formatters write the plain hyphen.
constexpr QChar kMinusSign(0x2212);
constexpr double kRoundingNudge = 1e-7;

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString yearDigits(int year)
{
    // The sign is added apart so that the padding counts digits only: -5 becomes "-0005". Widening
    // to qint64 first lets the smallest int be negated.
    if (year < 0)
        return QLatin1Char('-') + QStringLiteral("%1").arg(-qint64(year), 4, 10, QLatin1Char('0'));
    return QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

QString clockText(const QTime &time)
{
    return twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute());
}

QString localTimeText(const LocalTime &time)
{
    return twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute());
}

// A rounded double that fits an int, or none (NaN, infinities, huge values).
std::optional<int> toMinutes(double minutes)
{
    if (!std::isfinite(minutes))
        return std::nullopt;
    const double rounded = std::round(minutes);
    // Checked before the cast, because converting a double outside the range of int is undefined
    // behaviour.
    if (rounded < double(std::numeric_limits<int>::min()) || rounded > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(rounded);
}

// Drops every blank, the no-break space included.
QString withoutBlanks(QString text)
{
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
}

} // namespace

QString formatMinutes(qint64 minutes, MinutesFormat format)
{
    // The magnitude is taken unsigned so that the most negative value has one.
    const quint64 magnitude = minutes < 0 ? quint64(0) - quint64(minutes) : quint64(minutes);
    // Kept apart from the hours, which may be zero and would lose it: -5 minutes must read
    // "-0:05".
    QString sign;
    if (minutes < 0)
        sign = QStringLiteral("-");
    else if (format.signedValue && minutes > 0)
        sign = QStringLiteral("+");
    QString out = sign + QString::number(magnitude / 60) + QLatin1Char(':')
        + QStringLiteral("%1").arg(magnitude % 60, 2, 10, QLatin1Char('0'));
    if (format.withUnit)
        out += QStringLiteral(" h");
    return out;
}

QString formatHoursShort(qint64 minutes)
{
    if (minutes % 60 == 0)
        return QString::number(minutes / 60) + QStringLiteral(" h");
    return formatMinutes(minutes, {.withUnit = true});
}

QString formatDecimalHours(double hours)
{
    // 7.58 hours are 454.8 minutes, rounded to 455 and shown as "7:35 h". The bound below lies
    // just under 2^53, up to which a double holds every whole number, and keeps the cast within
    // qint64.
    const double minutes = hours * 60.0;
    // Out of range or not a number: shown as nothing rather than as garbage.
    const qint64 whole = std::isfinite(minutes) && std::fabs(minutes) < 9.0e15 ? qint64(std::round(minutes)) : 0;
    return formatMinutes(whole, {.withUnit = true});
}

double roundHalfUp(double value, int digits)
{
    const double factor = std::pow(10.0, digits);
    double scaled = value * factor;
    // The nudge comes after scaling, so it weighs the same against the last kept digit for every
    // digits value, and it follows the sign to stay symmetric. 1.005 with two digits scales to
    // just under 100.5, is lifted over it and gives 1.01.
    scaled += scaled >= 0 ? kRoundingNudge : -kRoundingNudge;
    return std::round(scaled) / factor;
}

QString formatDecimal(double value, int digits)
{
    digits = qMax(0, digits);
    // Rounded before printing, since QString::number alone would show 1.005 with two digits as
    // "1.00".
    double rounded = roundHalfUp(value, digits);
    if (rounded == 0)
        rounded = 0;  // also turns -0.0 into 0.0
    return QString::number(rounded, 'f', digits).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString formatDecimalCompact(double value, int maxDigits)
{
    QString text = formatDecimal(value, maxDigits);
    // A text without a comma must leave here: the pattern below would cut "100" down to "1".
    if (!text.contains(QLatin1Char(',')))
        return text;
    // "1,500" loses "00" and becomes "1,5"; "2,000" loses ",000" and becomes "2".
    static const QRegularExpression trailingZeros(QStringLiteral(",?0+$"));
    const QRegularExpressionMatch match = trailingZeros.match(text);
    if (match.hasMatch())
        text.remove(match.capturedStart(), match.capturedLength());
    return text;
}

QString formatFte(double fullTimeEquivalents)
{
    return formatDecimal(fullTimeEquivalents, 2) + QStringLiteral(" VZÄ");
}

QString formatCount(qint64 value)
{
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    const QString digits = QString::number(magnitude);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    if (value < 0)
        out.append(QLatin1Char('-'));
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes where the digits left are a multiple of three: 1234567 gets one at i =
        // 1 and i = 4. The test i > 0 keeps "123" from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out.append(kGroupSeparator);
        out.append(digits.at(i));
    }
    return out;
}

QString formatDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    return twoDigits(date.day()) + QLatin1Char('.') + twoDigits(date.month()) + QLatin1Char('.')
        + yearDigits(date.year());
}

QString formatDayMonth(const QDate &date)
{
    if (!date.isValid())
        return {};
    return twoDigits(date.day()) + QLatin1Char('.') + twoDigits(date.month()) + QLatin1Char('.');
}

QString formatWeekdayDayMonth(const QDate &date)
{
    if (!date.isValid())
        return {};
    return weekdayShortName(date.dayOfWeek()) + QLatin1Char(' ') + formatDayMonth(date);
}

QString germanQuoted(const QString &text)
{
    return QChar(0x201E) + text + QChar(0x201C);
}

QString formatDateWithWeekday(const QDate &date)
{
    if (!date.isValid())
        return {};
    return weekdayShortName(date.dayOfWeek()) + QStringLiteral(", ") + formatDate(date);
}

QString formatWeekdayLong(const QDate &date)
{
    return date.isValid() ? weekdayLongName(date.dayOfWeek()) : QString();
}

QString weekdayShortName(int isoWeekday)
{
    if (isoWeekday < 1 || isoWeekday > 7)
        return {};
    return QString::fromUtf16(kGermanWeekdayShortNames[std::size_t(isoWeekday - 1)]);
}

QString weekdayLongName(int isoWeekday)
{
    if (isoWeekday < 1 || isoWeekday > 7)
        return {};
    return QString::fromUtf16(kGermanWeekdayNames[std::size_t(isoWeekday - 1)]);
}

QString monthName(int month)
{
    // The second modulo is needed because % keeps the sign of a negative left side: month 0 gives
    // -1, then 11, "Dezember"; month 13 gives "Jänner".
    const int index = ((month - 1) % 12 + 12) % 12;
    return QString::fromUtf16(kGermanMonthNames[std::size_t(index)]);
}

QString formatLongDay(const QDate &date)
{
    if (!date.isValid())
        return {};
    return formatWeekdayLong(date) + QStringLiteral(", ") + QString::number(date.day()) + QStringLiteral(". ")
           + monthName(date.month());
}

QString firstNameOf(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Trimmed first, as leading blanks would make the first piece empty.
    const QString first = name.trimmed().split(blanks).value(0);
    return first.isEmpty() ? name : first;
}

QString formatMonthYear(int year, int month)
{
    // Like the first of that month: month 13 is January of the next year.
    const qint64 total = qint64(year) * 12 + (month - 1);
    // Rounds down for negative totals too, so that the month index stays within 0 to 11. Year
    // 2026, month 13 gives total 24324, hence year 2027 and month 1; year 0, month 0 gives -1,
    // hence year -1 and month 12.
    const qint64 normalYear = total >= 0 ? total / 12 : -((-total + 11) / 12);
    const int normalMonth = int(total - normalYear * 12) + 1;
    return monthName(normalMonth) + QLatin1Char(' ') + yearDigits(int(normalYear));
}

QString formatYearMonth(const YearMonth &month)
{
    return formatMonthYear(month.year(), month.month());
}

QString formatClock(const QDateTime &instant)
{
    if (!instant.isValid())
        return {};
    return clockText(instant.toLocalTime().time());
}

QString formatTimestamp(const QDateTime &instant)
{
    if (!instant.isValid())
        return {};
    // Date and time must come from the same converted value: the conversion can move the instant
    // over midnight into another day.
    const QDateTime local = instant.toLocalTime();
    return formatDate(local.date()) + QStringLiteral(", ") + clockText(local.time());
}

QString formatAgo(const QDateTime &moment, const QDateTime &now)
{
    // A moment after now gives a negative span and so reads "gerade eben", as does an invalid
    // date-time, for which msecsTo returns 0. Parts of a unit are dropped: 90 minutes read "vor 1
    // Std.".
    const qint64 elapsedMs = moment.msecsTo(now);
    const qint64 minutes = elapsedMs / 60000;  // truncated toward zero
    if (minutes < 1)
        return QStringLiteral("gerade eben");
    if (minutes < 60)
        return QStringLiteral("vor %1 Min.").arg(minutes);
    const qint64 hours = elapsedMs / 3600000;
    if (hours < 24)
        return QStringLiteral("vor %1 Std.").arg(hours);
    return formatDate(moment.toLocalTime().date());
}

QString formatTimeRange(const std::optional<LocalTime> &start, const std::optional<LocalTime> &end)
{
    if (!start || !end)
        return {};
    return localTimeText(*start) + QChar(0x2013) + localTimeText(*end);
}

QString formatShiftTimes(const std::optional<LocalTime> &start, const std::optional<LocalTime> &end)
{
    if (!start || !end)
        return {};
    QString out = formatTimeRange(start, end);
    // Equal times count as a full day: 07:00 to 07:00 gets the mark just as 22:00 to 06:00 does.
    if (!end->isAfter(*start))
        out += QStringLiteral(" (+1)");
    return out;
}

int isoWeekNumber(const QDate &date)
{
    if (!date.isValid())
        return 0;
    // An ISO week belongs to the year of its Thursday. For Friday, 1 January 2027, that is 31
    // December 2026, 364 days after 1 January 2026: 364 / 7 + 1 = 53.
    const QDate thursday = date.addDays(4 - date.dayOfWeek());
    const QDate januaryFirst(thursday.year(), 1, 1);
    return int(januaryFirst.daysTo(thursday) / 7 + 1);
}

std::optional<int> parseDurationInput(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // Blanks go before the unit is looked for, and lower case makes "8 H" read like "8h". The
    // empty check follows the chop, so a lone "h" gives none.
    QString s = withoutBlanks(text->trimmed().toLower());
    if (s.endsWith(QLatin1Char('h')))
        s.chop(1);
    if (s.isEmpty())
        return std::nullopt;
    int sign = 1;
    // One sign at most is taken off here; the patterns know digits only, so "--5" matches neither.
    if (s.startsWith(QLatin1Char('-')) || s.startsWith(kMinusSign)) {
        sign = -1;
        s.remove(0, 1);
    } else if (s.startsWith(QLatin1Char('+'))) {
        s.remove(0, 1);
    }

    static const QRegularExpression clock(QStringLiteral("^([0-9]+):([0-5][0-9])$"));
    // Digits are required on both sides of the mark: ",5" and "3." are refused here, while
    // parseDecimalInput takes them.
    static const QRegularExpression decimal(QStringLiteral("^([0-9]+)(?:[.,]([0-9]+))?$"));
    if (const QRegularExpressionMatch m = clock.match(s); m.hasMatch()) {
        bool ok = false;
        const qint64 hours = m.captured(1).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        // The sign applies to hours and minutes together, so "-1:30" is -90 and "-0:30" keeps its
        // minus. Computing in double avoids integer overflow for huge hours, which toMinutes then
        // rejects.
        return toMinutes(sign * (double(hours) * 60.0 + m.captured(2).toInt()));
    }
    if (const QRegularExpressionMatch m = decimal.match(s); m.hasMatch()) {
        const QString fraction = m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2);
        bool ok = false;
        const double hours = (m.captured(1) + QLatin1Char('.') + fraction).toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return toMinutes(sign * hours * 60.0);
    }
    return std::nullopt;
}

std::optional<double> parseDecimalInput(const QString &text)
{
    const QString s = withoutBlanks(text.trimmed());
    static const QRegularExpression pattern(QStringLiteral("^(-?)([0-9]*)(?:[.,]([0-9]*))?$"));
    const QRegularExpressionMatch m = pattern.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    const QString whole = m.captured(2);
    const QString fraction = m.captured(3);
    // The pattern also matches "", "-" and ".", which hold no digit and are turned away here.
    if (whole.isEmpty() && fraction.isEmpty())
        return std::nullopt;
    // Fills the missing side with a zero: "-,5" becomes "-0.5" and "3." becomes "3.0".
    const QString number = m.captured(1) + (whole.isEmpty() ? QStringLiteral("0") : whole) + QLatin1Char('.')
        + (fraction.isEmpty() ? QStringLiteral("0") : fraction);
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

void initializeFormatting()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Austria));
}
