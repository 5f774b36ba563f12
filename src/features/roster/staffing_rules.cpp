/*
 * Judges how well a day is staffed, matches market offers to its gaps and words both in German.
 * The ok flag of a status is taken as the verdict; the counts then tell whether people are
 * missing, too many are there, or both. The labels and descriptions build on these same tests, so
 * colour, number and text agree. A requirement comes in three kinds, by shift code, by duty
 * category or by time window, and many functions branch on that. StaffingDayPeople separately
 * lists who works and who is free on a date.
 */
#include "features/roster/staffing_rules.h"

#include "core/format/formatters.h"
#include "core/models/calendar_types.h"
#include "core/models/common_enums.h"
#include "core/models/plan_models.h"
#include "core/models/validation_models.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStaffingMinutesPerDay = 24 * 60;
const QString kStaffingEnDash = u"\u2013"_s;
const QString kStaffingMinus = u"\u2212"_s;
const QString kStaffingAtMost = u"\u2264"_s;
// The colour of a duty without shift type.
const QString kStaffingNeutralColor = u"#7C8FA3"_s;

// A code of blanks names no shift.
QString staffingCodeOf(const StaffingStatusDto &status)
{
    // Blanks decide only whether there is a code; a real code is returned untrimmed, as it was
    // stored.
    if (!status.shiftCode || status.shiftCode->trimmed().isEmpty())
        return {};
    return *status.shiftCode;
}

QString staffingCodeOrAll(const StaffingStatusDto &status)
{
    const QString code = staffingCodeOf(status);
    return code.isEmpty() ? u"Alle"_s : code;
}

// "2", "1–3", or "≤2" when nobody is required.
QString staffingBound(const StaffingStatusDto &status)
{
    // A maximum equal to the requirement is not written as a range: 2 and 2 give "2", the same as
    // 2 without a maximum.
    if (status.maximum && *status.maximum != status.required) {
        if (status.required != 0)
            return QString::number(status.required) + kStaffingEnDash + QString::number(*status.maximum);
        return kStaffingAtMost + QString::number(*status.maximum);
    }
    return QString::number(status.required);
}

QString qualificationLabelOf(const StaffingStatusDto &status)
{
    return status.qualification ? enumLabel(*status.qualification) : QString();
}

// Shift codes compare without surrounding blanks and ignoring case.
QString normalizedShiftCode(const std::optional<QString> &code)
{
    // Missing and blank codes both become the empty string, which offersForGap takes as "no code".
    return code ? code->trimmed().toLower() : QString();
}

// Whether an own-time offer overlaps a gap of a window. Minutes count from
// the window's first midnight: a gap before the window's start lies on the
// next day, an offer that ends before it starts ends on the next day. The
// offer's start always stays on its own day, so an offer after midnight never
// meets a gap that the window puts on the next day.
bool offerOverlapsGap(const MarketOfferMarkerDto &offer, const StaffingGapDto &gap,
                      const std::optional<LocalTime> &windowStart)
{
    // Both times of the offer are dereferenced unchecked, so the caller must have made sure that
    // they are set, as offersForGap does.
    const int start = offer.startTime->minutesSinceMidnight();
    int end = offer.endTime->minutesSinceMidnight();
    // An offer 22:00–06:00 runs from 1320 to 360 + 1440 = 1800. Equal start and end give a full
    // day.
    if (end <= start)
        end += kStaffingMinutesPerDay;
    int from = gap.from.minutesSinceMidnight();
    // In a window from 20:00, a gap 02:00–04:00 moves from 120 to 1560 and ends at 1680, so the
    // offer 22:00–06:00 (1320 to 1800) overlaps it.
    if (windowStart && gap.from.isBefore(*windowStart))
        from += kStaffingMinutesPerDay;
    // The remainder keeps the sign of the difference, hence the correction: 23:00–01:00 gives 60 −
    // 1380 = −1320, and adding 1440 makes it 120.
    int length = (gap.to.minutesSinceMidnight() - gap.from.minutesSinceMidnight()) % kStaffingMinutesPerDay;
    if (length < 0)
        length += kStaffingMinutesPerDay;
    // A gap that starts and ends at the same time lasts the whole day, not zero minutes.
    if (length == 0)
        length = kStaffingMinutesPerDay;
    // Both comparisons are strict, so touching is not overlapping: an offer that ends at 12:00
    // does not meet a gap that starts at 12:00.
    return start < from + length && from < end;
}

// The code a counted duty is listed under.
QString dutyCodeOf(bool custom, const std::optional<QString> &code, const ShiftTypeDto *shiftType)
{
    // Own times win over any code, so they all share the group "Zeit". The later fallbacks make
    // sure that the result is never empty.
    if (custom)
        return u"Zeit"_s;
    if (code && !code->isEmpty())
        return *code;
    if (shiftType && !shiftType->code.isEmpty())
        return shiftType->code;
    return u"?"_s;
}

// Duties that put a person on the ward: day, night and training, or own times
// when the server sent no category.
bool isCountedDuty(const std::optional<ShiftCategory> &category, bool custom)
{
    if (!category)
        return custom;
    return *category == ShiftCategory::Day || *category == ShiftCategory::Night
        || *category == ShiftCategory::Training;
}

void addToGroup(QList<StaffingDayPeople::Group> &groups, const QString &code, const ShiftTypeDto *shiftType,
                const QString &name)
{
    // Groups stay in the order in which their codes first appear, and the first duty of a code
    // sets the group's colour. Codes must match exactly here, unlike in normalizedShiftCode.
    for (StaffingDayPeople::Group &group : groups) {
        if (group.code == code) {
            group.names.append(name);
            return;
        }
    }
    groups.append({code, shiftType ? shiftType->color : kStaffingNeutralColor, {name}});
}

} // namespace

bool isWindowRequirement(const StaffingStatusDto &status)
{
    // One end of the window is enough to make it a window requirement.
    return status.windowStart.has_value() || status.windowEnd.has_value();
}

qint64 countedStaff(const StaffingStatusDto &status)
{
    // With a required qualification only the people who hold it count towards the requirement.
    return status.qualification ? status.qualifiedActual : status.actual;
}

qint64 missingStaff(const StaffingStatusDto &status)
{
    if (status.ok)
        return 0;
    // A status that is not ok reports at least one missing person, even if its counts look
    // sufficient: required 3 with 1 counted gives 2, required 2 with 2 counted still gives 1. The
    // explicit qint64 is needed because the literal 1 is an int.
    return std::max<qint64>(1, status.required - countedStaff(status));
}

bool isOverMaximum(const StaffingStatusDto &status)
{
    // The maximum limits everyone present, so this compares the total and not the qualified count.
    // It ignores ok, so a status that is ok can still be over its maximum.
    return status.maximum && status.actual > *status.maximum;
}

qint64 excessStaff(const StaffingStatusDto &status)
{
    return isOverMaximum(status) ? status.actual - *status.maximum : 0;
}

bool isUnderstaffed(const StaffingStatusDto &status)
{
    if (status.ok)
        return false;
    // Required 1, maximum 2 and 3 present is merely too many. If that requirement asks for a
    // qualification and none of the 3 has it, the status is over its maximum and understaffed at
    // once, and counts as understaffed.
    const bool onlyTooMany = isOverMaximum(status) && countedStaff(status) >= status.required;
    return !onlyTooMany;
}

QList<StaffingStatusDto> staffingGaps(const QList<StaffingStatusDto> &statuses)
{
    QList<StaffingStatusDto> gaps;
    // Keeps the order of the input, which the footer cell relies on when it takes the first gap.
    for (const StaffingStatusDto &status : statuses) {
        if (isUnderstaffed(status))
            gaps.append(status);
    }
    return gaps;
}

QString staffingGapRange(const StaffingGapDto &gap)
{
    return gap.from.toString() + kStaffingEnDash + gap.to.toString();
}

QString staffingGapTarget(const StaffingStatusDto &status)
{
    // Without a code the name is the label up to its last ": ", so "Alle Tagdienste: 1/2" gives
    // "Alle Tagdienste". Searching from the end keeps a name whole that contains ": " itself.
    const QString code = staffingCodeOf(status);
    if (!code.isEmpty())
        return code;
    // A colon at the very start is part of the name, not a count's separator.
    const qsizetype colon = status.label.lastIndexOf(u": "_s);
    if (colon > 0)
        return status.label.left(colon);
    return status.label;
}

std::optional<ShiftCategory> staffingGapCategory(const StaffingStatusDto &status)
{
    // A code or a window is more specific than a category, so such a status has none here, even if
    // its category field is set.
    if (!staffingCodeOf(status).isEmpty() || isWindowRequirement(status))
        return std::nullopt;
    if (status.category)
        return status.category;
    // Falls back to the label's wording when the status carries no category; the prefix must match
    // exactly, with colon and blank.
    if (status.label.startsWith(u"Alle Tagdienste: "_s))
        return ShiftCategory::Day;
    if (status.label.startsWith(u"Alle Nachtdienste: "_s))
        return ShiftCategory::Night;
    return std::nullopt;
}

QList<MarketOfferMarkerDto> offersForGap(const StaffingStatusDto &status, const QList<MarketOfferMarkerDto> &offers)
{
    QList<MarketOfferMarkerDto> matching;
    const QString code = normalizedShiftCode(status.shiftCode);
    // The kinds exclude each other, and the code goes first: a status with a code never looks at
    // categories or times, even if it also has a window.
    if (!code.isEmpty()) {
        for (const MarketOfferMarkerDto &offer : offers) {
            if (normalizedShiftCode(offer.code) == code)
                matching.append(offer);
        }
        return matching;
    }
    if (!isWindowRequirement(status)) {
        const std::optional<ShiftCategory> category = staffingGapCategory(status);
        if (!category)
            return matching;
        for (const MarketOfferMarkerDto &offer : offers) {
            if (offer.category == category)
                matching.append(offer);
        }
        return matching;
    }
    for (const MarketOfferMarkerDto &offer : offers) {
        // Only own-time offers with both times can be compared with a window. The test also guards
        // the dereferences in offerOverlapsGap.
        if (!offer.custom || !offer.startTime || !offer.endTime)
            continue;
        for (const StaffingGapDto &gap : status.gaps) {
            if (offerOverlapsGap(offer, gap, status.windowStart)) {
                matching.append(offer);
                // Stops at the first overlap, so an offer that meets two gaps is listed once and
                // gapFullyOffered does not count it twice.
                break;
            }
        }
    }
    return matching;
}

bool gapFullyOffered(const StaffingStatusDto &status, const QList<MarketOfferMarkerDto> &offers)
{
    // Compares numbers of people: 2 missing need at least 2 matching offers. For a status that is
    // ok nobody is missing, so the result is true even without offers.
    return offersForGap(status, offers).size() >= missingStaff(status);
}

QString staffingShortLabel(const StaffingStatusDto &status)
{
    // Over the maximum, the total is shown even when a qualification is required, because the
    // maximum applies to the total.
    const qint64 shown = !status.qualification || isOverMaximum(status) ? status.actual : status.qualifiedActual;
    if (isWindowRequirement(status))
        return QString::number(shown) + u" von "_s + QString::number(status.required);
    if (status.ok)
        return staffingCodeOrAll(status) + u' ' + QString::number(shown) + u'/' + staffingBound(status);
    if (isUnderstaffed(status))
        return staffingCodeOrAll(status) + u' ' + kStaffingMinus + QString::number(missingStaff(status));
    // Reached only when the status is neither ok nor understaffed, which means over its maximum,
    // so the number is at least 1: maximum 2 with 3 present gives "+1".
    return staffingCodeOrAll(status) + u" +"_s + QString::number(excessStaff(status));
}

QString staffingCount(const StaffingStatusDto &status)
{
    // Windows show the counted staff, qualified people only where a qualification is required.
    // Other requirements show the total, and describeStaffing adds the qualified number after it.
    if (isWindowRequirement(status))
        return QString::number(countedStaff(status)) + u" von "_s + QString::number(status.required);
    return QString::number(status.actual) + u'/' + staffingBound(status);
}

QString staffingGapCount(const StaffingStatusDto &status, const StaffingGapDto &gap)
{
    // The people come from the gap, the required number from the whole status, since a gap has no
    // requirement of its own.
    if (!status.qualification)
        return QString::number(gap.actual) + u" von "_s + QString::number(status.required);
    return QString::number(gap.qualifiedActual) + u" von "_s + QString::number(status.required) + u' '
        + qualificationLabelOf(status) + u" (gesamt "_s + QString::number(gap.actual) + u')';
}

// Crossing midnight is tested first. 22:00–02:00 gets "über Mitternacht", 22:00–00:00 does not,
// and 02:00–04:00 in a window from 20:00 gets "Folgetag".
std::optional<QString> staffingGapNote(const StaffingStatusDto &status, const StaffingGapDto &gap)
{
    // A gap that ends at midnight ends with its day.
    if (!gap.to.isAfter(gap.from) && gap.to != LocalTime(0, 0))
        return u"über Mitternacht"_s;
    if (status.windowStart && gap.from.isBefore(*status.windowStart))
        return u"Folgetag"_s;
    return std::nullopt;
}

QString staffingWindowLine(const LocalTime &start, const LocalTime &end)
{
    QString line = start.toString() + kStaffingEnDash + end.toString();
    // Equal times are tested first, because an end equal to the start is also "not after" it and
    // would otherwise read as crossing midnight.
    if (start == end)
        line += u" (24 h)"_s;
    else if (!end.isAfter(start))
        line += u" (über Mitternacht)"_s;
    return line;
}

QString describeStaffing(const StaffingStatusDto &status)
{
    const QString mark = status.ok ? u"\u2713"_s : u"\u2717"_s;
    QString line = status.label + u": "_s + staffingCount(status);
    // Requirements without a window finish here, with the qualified count before the mark and any
    // overstaffing after it. Window lines go on to list their gaps, separated by semicolons.
    if (!isWindowRequirement(status)) {
        if (status.qualification)
            line += u", davon "_s + qualificationLabelOf(status) + u": "_s + QString::number(status.qualifiedActual);
        line += u' ' + mark;
        if (isOverMaximum(status))
            line += u" "_s + kStaffingEnDash + u" überbesetzt"_s;
        return line;
    }
    if (status.qualification)
        line += u' ' + qualificationLabelOf(status);
    line += u' ' + mark;
    if (!status.gaps.isEmpty()) {
        QStringList parts;
        for (const StaffingGapDto &gap : status.gaps) {
            QString part = staffingGapRange(gap);
            if (const std::optional<QString> note = staffingGapNote(status, gap))
                part += u" ("_s + *note + u')';
            parts.append(part + u": "_s + staffingGapCount(status, gap));
        }
        line += u" "_s + kStaffingEnDash + u" unterbesetzt "_s + parts.join(u"; "_s);
    }
    return line;
}

QString describeGapAction(const QDate &date, const StaffingStatusDto &status)
{
    return u"Besetzung "_s + weekdayShortName(date.dayOfWeek()) + u' ' + formatDayMonth(date) + u": "_s
        + staffingGapTarget(status) + u" fehlt "_s + QString::number(missingStaff(status)) + u" "_s
        + kStaffingEnDash + u" Lücke füllen"_s;
}

QString employeeQualificationLine(const PlanEmployeeDto &person, bool hours, bool self)
{
    QStringList parts;
    if (person.qualification) {
        // The enum label has no feminine form to choose here, so female students get their own
        // word.
        if (*person.qualification == Qualification::Student && person.gender == Gender::Female)
            parts.append(u"Auszubildende"_s);
        else
            parts.append(enumLabel(*person.qualification));
    }
    if (hours && person.weeklyMinutes) {
        const qint64 minutes = *person.weeklyMinutes;
        // Whole hours drop the minutes: 2280 gives "38 h", while 2310 goes through formatMinutes.
        parts.append(minutes % 60 == 0 ? QString::number(minutes / 60) + u" h"_s
                                       : formatMinutes(minutes, {.withUnit = true}));
    }
    if (self)
        parts.append(u"du"_s);
    return parts.join(u" · "_s);
}

StaffingDayPeople StaffingDayPeople::of(const MonthPlanDto &plan, const QDate &date)
{
    StaffingDayPeople people;
    for (const PlanEmployeeDto &person : plan.employees()) {
        const AssignmentDto *assignment = plan.assignmentFor(person.userId, date);
        if (!assignment) {
            // Free means no duty, no sick report and no time off. Someone absent for one of these
            // reasons appears in neither list.
            if (!plan.sickReportIdFor(person.userId, date) && !plan.timeOffFor(person.userId, date))
                people.free.append(person.displayName);
            continue;
        }
        // Sick people and duties that do not count, such as other categories, are left out of the
        // groups but are not free either.
        if (assignment->sick || !isCountedDuty(assignment->category, assignment->custom))
            continue;
        const ShiftTypeDto *shiftType = plan.shiftTypeById(assignment->shiftTypeId);
        addToGroup(people.groups, dutyCodeOf(assignment->custom, assignment->code, shiftType), shiftType,
                   person.displayName);
    }
    // Pool duties come after the employees, so within a shared group their names stand last. They
    // never add anyone to the free list.
    for (const PoolDutyDto &duty : plan.poolDutiesOn(date)) {
        if (!isCountedDuty(duty.category, duty.custom))
            continue;
        const ShiftTypeDto *shiftType = plan.shiftTypeById(duty.shiftTypeId);
        addToGroup(people.groups, dutyCodeOf(duty.custom, duty.code, shiftType), shiftType,
                   duty.displayName + u" (Pool)"_s);
    }
    return people;
}
