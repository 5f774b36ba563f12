/*
 * Turns a member's shift entries, the month's figures and a few counts into the text the home
 * widget reads. buildHomeWidgetSnapshot hands the same entry list to three selections: the next
 * seven days, the calendar month split into weeks, and the duties that have not ended. widgetShift
 * prepares an entry for display in each of them, so codes, colours and times agree across the
 * widget. The toJson methods then nest the parts into one document, which encode writes as text.
 * Nothing is kept between calls, and the current moment comes in as an argument.
 */
#include "core/home_widget/home_widget_snapshot.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/json_utils.h"
#include "core/models/my_shift_rules.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/avatar_initials.h"

#include <QStringList>

#include <algorithm>

using namespace home_widget_detail;

namespace {

// Own times have no shift type, so their chip follows the category alone.
constexpr QRgb kOwnDayFill = 0xFFE9EDF1;
constexpr QRgb kOwnDayText = 0xFF3E4C5A;
constexpr QRgb kOwnNightFill = 0xFFD3DBE4;
constexpr QRgb kOwnNightText = 0xFF2F4253;

QString timeText(const std::optional<LocalTime> &time)
{
    return time ? time->toString() : QString();
}

// Empty parts are dropped before joining, so no separator stands alone: A, an empty part and B
// give "A · B". Only empty parts give an empty text, which detailLine relies on.
QString joinParts(const QStringList &parts)
{
    QStringList shown;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            shown.append(part);
    }
    return shown.join(QStringLiteral(" · "));
}

QString hoursText(qint64 minutes)
{
    return formatMinutes(minutes, {.withUnit = true});
}

// By day, then by start; an entry without start comes first on its day.
QList<MyShiftDto> sortedByDayAndStart(QList<MyShiftDto> entries)
{
    // Midnight is 0 minutes, so -1 puts an entry without start even before one at 00:00; 06:00 has
    // the key 360.
    const auto startKey = [](const MyShiftDto &entry) { return entry.start ? entry.start->minutesSinceMidnight() : -1; };
    // Stable, so entries with the same day and start keep the order in which they came.
    std::stable_sort(entries.begin(), entries.end(), [&](const MyShiftDto &a, const MyShiftDto &b) {
        if (a.date != b.date)
            return a.date < b.date;
        return startKey(a) < startKey(b);
    });
    return entries;
}

Json shiftsToJson(const QList<HomeWidgetShift> &shifts)
{
    // Created as an array at once: a default Json is null, and an empty list would then be written
    // as null and not as [].
    Json out = Json::array();
    for (const HomeWidgetShift &shift : shifts)
        out.push_back(shift.toJson());
    return out;
}

} // namespace

QString HomeWidgetLinks::day(const QDate &date)
{
    return QString::fromLatin1(kMyShifts) + QStringLiteral("?date=") + dateToJson(date);
}

Json HomeWidgetLinks::toJson()
{
    return Json{{"myShifts", kMyShifts}, {"notifications", kNotifications}, {"swaps", kSwaps}, {"plan", kPlan}};
}

Json HomeWidgetShift::toJson() const
{
    return Json{{"date", toStd(date)},
                {"weekday", toStd(weekday)},
                {"dateLabel", toStd(dateLabel)},
                {"code", toStd(code)},
                {"label", toStd(label)},
                {"custom", custom},
                {"name", toStd(name)},
                {"start", toStd(start)},
                {"end", toStd(end)},
                {"times", toStd(times)},
                {"color", toStd(color)},
                {"chipFill", toStd(chipFill)},
                {"chipText", toStd(chipText)},
                {"station", toStd(station)},
                {"hasViolation", hasViolation},
                {"isToday", isToday},
                {"link", toStd(link)},
                {"sick", sick},
                {"day", toStd(day)},
                {"detail", toStd(detail)}};
}

Json HomeWidgetUpcoming::toJson() const
{
    return Json{{"date", toStd(date)},
                {"weekday", toStd(weekday)},
                {"day", toStd(day)},
                {"code", toStd(code)},
                {"chipFill", toStd(chipFill)},
                {"chipText", toStd(chipText)},
                {"times", toStd(times)},
                {"startMillis", startMillis},
                {"endMillis", endMillis},
                {"startLabel", toStd(startLabel)},
                {"endLabel", toStd(endLabel)},
                {"subtitle", toStd(subtitle)},
                {"monthName", toStd(monthName)},
                {"colleagues", toStd(colleagues)},
                {"link", toStd(link)}};
}

Json HomeWidgetWeek::toJson() const
{
    return Json{{"from", toStd(from)},       {"to", toStd(to)},         {"label", toStd(label)},
                {"hours", toStd(hours)},     {"current", current},      {"shifts", shiftsToJson(shifts)}};
}

Json HomeWidgetMonth::toJson() const
{
    Json weekList = Json::array();
    for (const HomeWidgetWeek &week : weeks)
        weekList.push_back(week.toJson());
    return Json{{"label", toStd(label)},
                {"duties", duties},
                {"actual", toStd(actual)},
                {"target", toStd(target)},
                {"difference", toStd(difference)},
                {"differenceTone", toStd(differenceTone)},
                {"caption", toStd(caption)},
                {"weeks", std::move(weekList)},
                {"link", toStd(link)}};
}

// Sets only the flag and the time. The rest keeps its defaults, so the counts are 0, the lists are
// empty and month is written as null; nothing is taken over from an earlier snapshot.
HomeWidgetSnapshot HomeWidgetSnapshot::signedOut(const QDateTime &now)
{
    HomeWidgetSnapshot snapshot;
    snapshot.loggedIn = false;
    snapshot.updatedAt = now;
    snapshot.updatedLabel = formatClock(now);
    return snapshot;
}

Json HomeWidgetSnapshot::toJson() const
{
    Json upcomingList = Json::array();
    for (const HomeWidgetUpcoming &duty : upcoming)
        upcomingList.push_back(duty.toJson());
    // updatedAt goes out in UTC with milliseconds, while updatedLabel is the clock text made from
    // the same moment before that conversion. The month key is present in either case:
    // Json(nullptr) gives both branches one type and writes null when there is no month.
    return Json{{"version", kVersion},
                {"loggedIn", loggedIn},
                {"updatedAt", toStd(updatedAt.toUTC().toString(Qt::ISODateWithMs))},
                {"updatedLabel", toStd(updatedLabel)},
                {"shifts", shiftsToJson(shifts)},
                {"unreadNotifications", unreadNotifications},
                {"openSwapRequests", openSwapRequests},
                {"writingTurn", writingTurn},
                {"writingTurnLabel", toStd(writingTurnLabel)},
                {"month", month ? month->toJson() : Json(nullptr)},
                {"upcoming", std::move(upcomingList)},
                {"links", HomeWidgetLinks::toJson()}};
}

QString HomeWidgetSnapshot::encode() const
{
    return QString::fromStdString(toJson().dump());
}

// Both ends belong to the window, hence 6 and not 7: on 10 March 2025 it runs from 10 to 16 March,
// seven days.
HomeWidgetRange homeWidgetWindow(const QDateTime &now)
{
    const QDate today = now.date();
    return {today, today.addDays(6)};
}

// Near the end of a month the window reaches into the next one. On 10 March 2025 the range is 1 to
// 31 March; on 28 March the window ends on 3 April, so the range is 1 March to 3 April.
HomeWidgetRange homeWidgetMonthRange(const QDateTime &now)
{
    const YearMonth month = YearMonth::fromDate(now.date());
    return {month.firstDay(), std::max(month.lastDay(), homeWidgetWindow(now).second)};
}

// Yesterday matters on the first of a month: on 1 March 2025 the range starts on 28 February, so a
// duty dated yesterday is still at hand for buildHomeWidgetUpcoming, which drops entries by their
// end and not by their date. On 10 March it runs from 1 March to 10 April.
HomeWidgetRange homeWidgetLoadRange(const QDateTime &now)
{
    const QDate today = now.date();
    const HomeWidgetRange month = homeWidgetMonthRange(now);
    return {std::min(today.addDays(-1), month.first), std::max(today.addDays(31), month.second)};
}

HomeWidgetSnapshot buildHomeWidgetSnapshot(const std::optional<HomeWidgetMonthFigures> &figures, const QDateTime &now,
                                           qint64 openSwapRequests, const QList<MyShiftDto> &entries,
                                           qint64 unreadNotifications, bool writingTurn,
                                           const QString &writingTurnLabel)
{
    constexpr qsizetype kMaxShifts = 10;
    const auto [first, last] = homeWidgetWindow(now);
    QList<MyShiftDto> inWindow;
    for (const MyShiftDto &entry : entries) {
        // Free days are left out before the list is cut, so they take none of the ten places.
        if (entry.date >= first && entry.date <= last && entry.category != ShiftCategory::Free)
            inWindow.append(entry);
    }
    HomeWidgetSnapshot snapshot;
    // Sorting comes before the cut: with twelve entries in the window the two latest fall away,
    // not the two that happened to stand last.
    for (const MyShiftDto &entry : sortedByDayAndStart(inWindow).mid(0, kMaxShifts))
        snapshot.shifts.append(widgetShift(entry, now.date()));
    snapshot.month = buildHomeWidgetMonth(figures, now, entries);
    snapshot.upcoming = buildHomeWidgetUpcoming(now, entries);
    snapshot.loggedIn = true;
    snapshot.updatedAt = now;
    snapshot.updatedLabel = formatClock(now);
    snapshot.unreadNotifications = std::max<qint64>(0, unreadNotifications);
    snapshot.openSwapRequests = std::max<qint64>(0, openSwapRequests);
    snapshot.writingTurn = writingTurn;
    // A label handed in without an open turn is dropped, so flag and label cannot contradict each
    // other.
    snapshot.writingTurnLabel = writingTurn ? writingTurnLabel : QString();
    return snapshot;
}

QList<HomeWidgetUpcoming> buildHomeWidgetUpcoming(const QDateTime &now, const QList<MyShiftDto> &entries)
{
    struct Coming {
        MyShiftDto entry;
        QDateTime startsAt;
        QDateTime endsAt;
    };
    QList<Coming> coming;
    for (const MyShiftDto &entry : entries) {
        if (!isDuty(entry) || entry.sick)
            continue;
        const std::optional<QDateTime> startsAt = shiftStartsAt(entry);
        const std::optional<QDateTime> endsAt = shiftEndsAt(entry);
        // A running duty counts: only its end must lie ahead.
        if (!startsAt || !endsAt || *endsAt <= now)
            continue;
        coming.append({entry, *startsAt, *endsAt});
    }
    std::stable_sort(coming.begin(), coming.end(),
                     [](const Coming &a, const Coming &b) { return a.startsAt < b.startsAt; });
    QList<HomeWidgetUpcoming> out;
    for (const Coming &duty : coming)
        out.append(upcoming(duty.entry, duty.startsAt, duty.endsAt, widgetShift(duty.entry, now.date())));
    return out;
}

HomeWidgetMonth buildHomeWidgetMonth(const std::optional<HomeWidgetMonthFigures> &figures, const QDateTime &now,
                                     const QList<MyShiftDto> &entries)
{
    const QDate today = now.date();
    const YearMonth month = YearMonth::fromDate(today);
    QList<MyShiftDto> inMonth;
    for (const MyShiftDto &entry : entries) {
        // The load range reaches into the neighbouring months, whose entries must not count here.
        if (month.contains(entry.date))
            inMonth.append(entry);
    }
    inMonth = sortedByDayAndStart(inMonth);

    HomeWidgetMonth out;
    out.label = formatYearMonth(month);
    out.duties = std::count_if(inMonth.cbegin(), inMonth.cend(), [](const MyShiftDto &entry) { return isDuty(entry); });
    if (figures) {
        // With 9480 actual and 9600 target minutes the difference is -120, so the tone is
        // "negative"; an exact match is "neutral".
        const qint64 difference = figures->actualMinutes - figures->targetMinutes;
        out.actual = hoursText(figures->actualMinutes);
        out.target = hoursText(figures->targetMinutes);
        out.difference = formatMinutes(difference, {.signedValue = true, .withUnit = true});
        out.differenceTone = difference > 0   ? QStringLiteral("positive")
                             : difference < 0 ? QStringLiteral("negative")
                                              : QStringLiteral("neutral");
    } else {
        // Without figures there is no target to compare with, so target and difference stay empty
        // and the tone is neutral whatever the sum.
        qint64 worked = 0;
        for (const MyShiftDto &entry : std::as_const(inMonth))
            worked += entry.workMinutes;
        out.actual = hoursText(worked);
        out.differenceTone = QStringLiteral("neutral");
    }
    out.link = QString::fromLatin1(HomeWidgetLinks::kMyShifts);

    const QDate todaysMonday = mondayOf(today);
    // Starts on the Monday on or before the first, so the first week may begin in the month
    // before. March 2025 begins on a Saturday: the weeks start on 24 February and on 3, 10, 17, 24
    // and 31 March, six in all before empty ones are dropped.
    for (QDate monday = mondayOf(month.firstDay()); monday <= month.lastDay(); monday = monday.addDays(7)) {
        const QDate sunday = monday.addDays(6);
        HomeWidgetWeek week;
        qint64 worked = 0;
        // Only the month's own entries are looked through, so a week across the border shows and
        // adds up just its days in this month: 24 February to 2 March 2025 counts 1 and 2 March.
        for (const MyShiftDto &entry : std::as_const(inMonth)) {
            if (entry.date < monday || entry.date > sunday)
                continue;
            // Free days count towards the hours but show no chip.
            worked += entry.workMinutes;
            if (entry.category != ShiftCategory::Free)
                week.shifts.append(widgetShift(entry, today));
        }
        // A week without a chip is left out, even when its free days carry minutes; the sum made
        // above without figures still contains those minutes.
        if (week.shifts.isEmpty())
            continue;
        week.from = dateToJson(monday);
        week.to = dateToJson(sunday);
        week.label = QStringLiteral("KW %1 · %2–%3")
                         .arg(isoWeekNumber(monday))
                         .arg(formatDayMonth(monday), formatDayMonth(sunday));
        week.hours = hoursText(worked);
        week.current = monday == todaysMonday;
        out.weeks.append(week);
    }
    return out;
}

namespace home_widget_detail {

HomeWidgetShift widgetShift(const MyShiftDto &entry, const QDate &today)
{
    const QColor color = parseHexColor(entry.color);
    ShiftChipPalette palette;
    if (entry.custom) {
        const bool night = entry.category == ShiftCategory::Night;
        palette = {QColor::fromRgba(night ? kOwnNightFill : kOwnDayFill),
                   QColor::fromRgba(night ? kOwnNightText : kOwnDayText)};
    } else {
        palette = DesignTokens::of().shiftChipPalette(entry.code.value_or(QString()), color);
    }
    HomeWidgetShift shift;
    shift.date = dateToJson(entry.date);
    shift.weekday = weekdayShortName(entry.date.dayOfWeek());
    shift.dateLabel = formatDayMonth(entry.date);
    // The chip of an own time shows a short form of its times, where other entries show their
    // label.
    shift.code = entry.custom ? CustomTime::compactLabel(entry.start, entry.end) : entry.label();
    shift.label = entry.label();
    shift.custom = entry.custom;
    shift.name = name(entry);
    shift.start = timeText(entry.start);
    shift.end = timeText(entry.end);
    shift.times = CustomTime::label(entry.start, entry.end);
    shift.color = colorToHex(color);
    shift.chipFill = colorToHex(palette.fill);
    shift.chipText = colorToHex(palette.text);
    shift.station = entry.stationName;
    shift.hasViolation = std::any_of(entry.findings.cbegin(), entry.findings.cend(),
                                     [](const Finding &finding) { return finding.severity == Severity::Violation; });
    shift.isToday = entry.date == today;
    shift.link = HomeWidgetLinks::day(entry.date);
    shift.sick = entry.sick.has_value();
    shift.day = QString::number(entry.date.day());
    shift.detail = detailLine(entry);
    return shift;
}

HomeWidgetUpcoming upcoming(const MyShiftDto &entry, const QDateTime &startsAt, const QDateTime &endsAt,
                            const HomeWidgetShift &shift)
{
    HomeWidgetUpcoming out;
    out.date = shift.date;
    out.weekday = shift.weekday;
    out.day = shift.day;
    out.code = shift.code;
    out.chipFill = shift.chipFill;
    out.chipText = shift.chipText;
    out.times = shift.times;
    // Milliseconds since the epoch name a moment regardless of time zone; startLabel and endLabel
    // are the entry's own clock times.
    out.startMillis = startsAt.toMSecsSinceEpoch();
    out.endMillis = endsAt.toMSecsSinceEpoch();
    out.startLabel = timeText(entry.start);
    out.endLabel = timeText(entry.end);
    out.subtitle = joinParts({entry.stationName, entry.workMinutes > 0 ? hoursText(entry.workMinutes) : QString()});
    out.monthName = monthName(entry.date.month());
    const QList<ColleagueDto> alongside = workingAlongside(entry);
    QStringList names;
    // Two names at most, and the rest as a number: five colleagues give two names and " +3", two
    // give no suffix, none an empty text.
    for (const ColleagueDto &colleague : alongside.mid(0, 2))
        names.append(shortNameOf(colleague.displayName));
    out.colleagues = names.join(QStringLiteral(", "));
    if (alongside.size() > 2)
        out.colleagues += QStringLiteral(" +%1").arg(alongside.size() - 2);
    out.link = shift.link;
    return out;
}

QString detailLine(const MyShiftDto &entry)
{
    const QString line = joinParts({CustomTime::label(entry.start, entry.end),
                                    entry.workMinutes >= 1 ? hoursText(entry.workMinutes) : QString(),
                                    entry.additional ? QStringLiteral("Zusatzdienst") : QString()});
    // joinParts returns an empty text only when all three parts were empty; then the plain name
    // stands in, without the sick note that name() adds.
    return line.isEmpty() ? entry.name : line;
}

QString name(const MyShiftDto &entry)
{
    QString text = entry.custom ? CustomTime::entryName(entry.start, entry.end) : entry.name;
    if (entry.sick)
        text += QStringLiteral(" · krank gemeldet");
    return text;
}

} // namespace home_widget_detail
