/*
 * Turns clock times typed by hand into LocalTime values and derives length, break, shift category
 * and display texts from a start and an end. A range is split first and each side then goes
 * through the single-time parser. The break and the category build on durationMinutes, which moves
 * an end at or before the start to the next day. Nothing is kept between calls except the compiled
 * patterns.
 */
#include "core/models/custom_time.h"

#include "core/models/json_utils.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>

// The patterns use [0-9], not \d: \d would also take digits of other scripts.

std::optional<LocalTime> CustomTime::parseTime(const QString &text)
{
    static const QRegularExpression kTypedClock(QStringLiteral("^([0-9]{1,2}):([0-9]{2})$"));
    static const QRegularExpression kTypedDigits(QStringLiteral("^[0-9]{1,4}$"));
    // Dots become colons before matching, so 7.30 and 7:30 take the same branch.
    const QString typed = text.trimmed().replace(u'.', u':');
    int hour = 0;
    int minute = 0;
    if (const auto m = kTypedClock.match(typed); m.hasMatch()) {
        hour = m.captured(1).toInt();
        minute = m.captured(2).toInt();
    } else if (kTypedDigits.match(typed).hasMatch()) {
        if (typed.size() <= 2) {
            hour = typed.toInt();
        } else {
            // The last two digits are the minutes: 730 gives 7 and 30, and 0730 gives the same.
            hour = typed.left(typed.size() - 2).toInt();
            minute = typed.right(2).toInt();
        }
    } else {
        return std::nullopt;
    }
    // Has to come before the range check, which rejects hour 24; 24:30 keeps its hour and fails
    // there.
    if (hour == 24 && minute == 0)
        hour = 0;
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return LocalTime(hour, minute);
}

std::optional<std::pair<LocalTime, LocalTime>> CustomTime::parseRange(const QString &text)
{
    static const QRegularExpression kTypedRange(QStringLiteral("^\\s*([0-9:.]+)\\s*[-–—]\\s*([0-9:.]+)\\s*$"));
    const auto m = kTypedRange.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const auto start = parseTime(m.captured(1));
    const auto end = parseTime(m.captured(2));
    // Compared after parsing, so 0-24 counts as equal times: 24 has already become 0:00.
    if (!start || !end || *start == *end)
        return std::nullopt;
    return std::pair{*start, *end};
}

int CustomTime::durationMinutes(const LocalTime &start, const LocalTime &end)
{
    // 64-bit: times from LocalTime::parse are unchecked and may be far outside a day.
    qint64 d = qint64(end.minutesSinceMidnight()) - start.minutesSinceMidnight();
    // 22:00 to 06:00 is 360 - 1320 = -960; plus 1440 gives 480.
    if (d <= 0)
        d += 1440;
    return int(d);
}

bool CustomTime::overMidnight(const LocalTime &start, const LocalTime &end)
{
    return !end.isAfter(start);
}

int CustomTime::legalBreakMinutes(const LocalTime &start, const LocalTime &end)
{
    return durationMinutes(start, end) > 360 ? 30 : 0;
}

ShiftCategory CustomTime::category(const LocalTime &start, const LocalTime &end)
{
    if (!overMidnight(start, end))
        return ShiftCategory::Day;
    // Minutes from midnight before the start; the duty ends on the next day.
    const qint64 s = start.minutesSinceMidnight();
    const qint64 e = s + durationMinutes(start, end);
    // Minutes on an axis of two days: up to 06:00, 22:00 to 06:00 across midnight, and 22:00 to
    // the end of the second day.
    static constexpr std::array<std::pair<qint64, qint64>, 3> kNightWindows{{{0, 360}, {1320, 1800}, {2760, 2880}}};
    qint64 nightMinutes = 0;
    for (const auto &[from, to] : kNightWindows) {
        const qint64 overlap = std::min(e, to) - std::max(s, from);
        if (overlap > 0)
            nightMinutes += overlap;
    }
    // 20:00 to 01:00 runs from 1200 to 1500 and overlaps the second window by 180, just enough for
    // Night; an end at 00:30 leaves 150 and gives Day.
    return nightMinutes >= 180 ? ShiftCategory::Night : ShiftCategory::Day;
}

QString CustomTime::label(const std::optional<LocalTime> &start, const std::optional<LocalTime> &end)
{
    if (!start || !end)
        return {};
    return start->toString() + u'–' + end->toString();
}

QString CustomTime::compactLabel(const std::optional<LocalTime> &start, const std::optional<LocalTime> &end)
{
    if (!start || !end)
        return {};
    return shortTime(*start) + u'–' + shortTime(*end);
}

QString CustomTime::entryName(const std::optional<LocalTime> &start, const std::optional<LocalTime> &end)
{
    const QString text = label(start, end);
    return text.isEmpty() ? QStringLiteral("Eigene Zeit") : text;
}

QString CustomTime::shortTime(const LocalTime &time)
{
    if (time.minute() == 0)
        return QString::number(time.hour());
    return hourMinute(time);
}

QString CustomTime::hourMinute(const LocalTime &time)
{
    return QString::number(time.hour()) + u':' + zeroPad2(time.minute());
}

QString CustomTime::withoutName(const QString &text)
{
    static const QRegularExpression kNamePrefix(
        QStringLiteral("^\\s*Eigene Zeit\\s+(?=[0-9]{1,2}:[0-9]{2}\\s*[–-])"));
    const auto m = kNamePrefix.match(text);
    if (!m.hasMatch())
        return text;
    // The lookahead is not part of the match, so the cut leaves the time range whole.
    return text.mid(m.capturedEnd());
}
