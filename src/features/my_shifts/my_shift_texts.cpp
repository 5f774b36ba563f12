/*
 * Derives what the own-shift views show from the entries and, where time matters, from the now
 * passed in; no clock is read here. Choosing the highlighted duty and captioning it are separate
 * steps that need the same month and now to agree. Times shared with a colleague are compared as
 * minutes from the start of the shift's day, which puts duties of neighbouring days on one scale.
 * The rest groups, filters and counts entries in their given order.
 */
#include "features/my_shifts/my_shift_texts.h"

#include "core/format/formatters.h"
#include "core/models/custom_time.h"
#include "core/models/json_utils.h"
#include "core/models/my_shift_rules.h"

#include <QSet>
#include <QStringList>
#include <QTextBoundaryFinder>

using namespace my_shift_texts_detail;

std::optional<MyShiftDto> highlightedShift(const QList<MyShiftDto> &shifts, const YearMonth &month,
                                           const QDateTime &now)
{
    if (month.compareTo(YearMonth::fromDate(now.date())) < 0)
        return std::nullopt;
    // The list must be in time order for the first match to be the next duty; nothing is sorted
    // here.
    for (const MyShiftDto &shift : shifts) {
        if (isDuty(shift) && !shift.sick && !isPastShift(shift, now))
            return shift;
    }
    return std::nullopt;
}

QString highlightedShiftCaption(const MyShiftDto &shift, const YearMonth &month, const QDateTime &now)
{
    if (isRunningShift(shift, now))
        return QStringLiteral("Jetzt im Dienst · heute");
    // Tested before the day word: on 30 November, a duty of 1 December seen in December's view
    // reads "Erster Dienst im Dezember", not "morgen".
    if (!month.contains(now.date()))
        return QStringLiteral("Erster Dienst im ") + monthName(month.month());
    if (const auto word = relativeDayWord(shift.date, now))
        return QStringLiteral("Nächster Dienst · ") + *word;
    return QStringLiteral("Nächster Dienst");
}

std::optional<QString> relativeDayWord(const QDate &date, const QDateTime &now)
{
    // Counts dates, not hours: at 23:00 a duty of the next day is already "morgen". Days gone by
    // are negative and get no word.
    switch (now.date().daysTo(date)) {
    case 0:
        return QStringLiteral("heute");
    case 1:
        return QStringLiteral("morgen");
    case 2:
        return QStringLiteral("übermorgen");
    default:
        return std::nullopt;
    }
}

QString shiftDetailsLine(const MyShiftDto &shift)
{
    QStringList parts;
    if (const QString range = CustomTime::label(shift.start, shift.end); !range.isEmpty())
        parts << range;
    if (shift.workMinutes >= 1)
        parts << formatMinutes(shift.workMinutes, {.withUnit = true});
    if (shift.additional)
        parts << QStringLiteral("Zusatzdienst");
    return parts.join(QStringLiteral(" · "));
}

namespace {

// " H." of "Anna Maria Huber" (the letter as the user sees it); empty for a single word.
QString lastInitialOf(const QString &name)
{
    const QStringList words = name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return {};
    // Cutting at a grapheme boundary keeps a letter together with its combining marks, where
    // left(1) could split them.
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, words.last());
    const qsizetype end = letters.toNextBoundary();
    return QLatin1Char(' ') + words.last().left(end < 0 ? words.last().size() : end) + QLatin1Char('.');
}

} // namespace

QString colleaguesSummary(const QList<ColleagueDto> &colleagues)
{
    if (colleagues.isEmpty())
        return {};
    QStringList names;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, colleagues.size()); ++i)
        names << firstNameOf(colleagues[i].displayName);
    // Two alike first names tell apart by the last name's initial, as the plan's short names do.
    if (names.size() == 2 && names[0] == names[1]) {
        // "Anna Berger" and "Anna Huber" become "Anna B., Anna H."; a name of one word stays as it
        // is. Only the two names shown are compared, not those behind the "+" count.
        for (qsizetype i = 0; i < names.size(); ++i)
            names[i] += lastInitialOf(colleagues[i].displayName);
    }
    QString text = QStringLiteral("mit ") + names.join(QStringLiteral(", "));
    if (colleagues.size() > 2)
        text += QStringLiteral(" +") + QString::number(colleagues.size() - 2);
    return text;
}

std::optional<QString> colleagueChipNote(const MyShiftDto &shift, const ColleagueDto &colleague)
{
    if (colleague.relation == ColleagueRelation::SameShift)
        return std::nullopt;
    return togetherWindow(shift, colleague);
}

std::optional<QString> togetherWindow(const MyShiftDto &shift, const ColleagueDto &colleague)
{
    const auto own = interval(shift);
    if (!own || !colleague.start || !colleague.end || !colleague.overlapFrom || !colleague.overlapUntil)
        return std::nullopt;
    // Own duty 07:00–15:00 is 420 to 900. A colleague from 10:00 to 18:00 that day has 600 to
    // 1080, which covers the end only, so the text is "ab " with the overlap's start.
    const qint64 start = minutesFrom(shift.date, colleague.date, *colleague.start);
    const qint64 end = start + CustomTime::durationMinutes(*colleague.start, *colleague.end);
    // Equal times count as covered, so a colleague who starts with the user gets no "ab".
    const bool coversStart = start <= own->first;
    const bool coversEnd = end >= own->second;
    if (coversStart && coversEnd)
        return std::nullopt;
    if (coversStart)
        return QStringLiteral("bis ") + colleague.overlapUntil->toString();
    if (coversEnd)
        return QStringLiteral("ab ") + colleague.overlapFrom->toString();
    return colleague.overlapFrom->toString() + QStringLiteral("–") + colleague.overlapUntil->toString();
}

namespace my_shift_texts_detail {

qint64 minutesFrom(const QDate &shiftDate, const QDate &colleagueDate, const LocalTime &time)
{
    // A 22:00 start on the day before gives -1440 + 1320 = -120. If either date is invalid, both
    // are taken as the same day.
    const qint64 days = colleagueDate.isValid() && shiftDate.isValid() ? shiftDate.daysTo(colleagueDate) : 0;
    return days * 1440 + time.minutesSinceMidnight();
}

std::optional<std::pair<qint64, qint64>> interval(const MyShiftDto &shift)
{
    if (!shift.start || !shift.end)
        return std::nullopt;
    // The end is start plus duration, not the end's own clock time, so both values stay on one
    // running scale.
    const qint64 start = shift.start->minutesSinceMidnight();
    return std::pair<qint64, qint64>(start, start + CustomTime::durationMinutes(*shift.start, *shift.end));
}

} // namespace my_shift_texts_detail

QList<QList<QDate>> calendarWeeksOf(const YearMonth &month)
{
    QList<QList<QDate>> weeks;
    QDate start = mondayOf(month.firstDay());
    // For a 31-day month that starts on a Monday, the last day is a Wednesday and end is Sunday
    // the 4th of the next month, which makes five weeks.
    const QDate end = addDays(mondayOf(month.lastDay()), 6);
    while (start <= end) {
        QList<QDate> week;
        for (int i = 0; i < 7; ++i)
            week << start.addDays(i);
        weeks << week;
        start = start.addDays(7);
    }
    return weeks;
}

QHash<QString, QList<MyShiftDto>> shiftsByDay(const QList<MyShiftDto> &shifts)
{
    QHash<QString, QList<MyShiftDto>> byDay;
    // The index operator creates the list on a day's first entry; days without entries have no
    // key, so look them up with value() or contains().
    for (const MyShiftDto &shift : shifts)
        byDay[dateToJson(shift.date)].append(shift);
    return byDay;
}

QList<MyShiftDto> shownEntries(const QList<MyShiftDto> &dayShifts)
{
    QList<MyShiftDto> shown;
    for (const MyShiftDto &shift : dayShifts) {
        if (shift.category != ShiftCategory::Free || shift.timeOff)
            shown.append(shift);
    }
    return shown;
}

PlanKey planKeyOf(const MyShiftDto &shift)
{
    // The month follows the shift's date, so a night that runs past the month's end stays in the
    // plan it began in.
    return PlanKey(shift.stationId, YearMonth::fromDate(shift.date));
}

bool canOfferSwap(const MyShiftDto &shift, const QDateTime &now)
{
    // Only the date is compared, so a duty from earlier today still passes this test.
    if (shift.date < now.date() || shift.planStatus == PlanStatus::Closed)
        return false;
    return isDuty(shift);
}

bool hasSeveralStations(const QList<MyShiftDto> &shifts)
{
    QSet<qint64> ids;
    for (const MyShiftDto &shift : shifts)
        ids.insert(shift.stationId);
    return ids.size() > 1;
}
