/*
 * Works out, for each day of a month plan, how many persons fall under the staffing requirements,
 * and puts the result into German sentences. StaffingMonthLoad::of indexes codes, qualifications
 * and assignments, then walks the days and lets the first requirement that applies decide each
 * one, so the order of the list matters. The summaries read only what that walk stored.
 * Separately, StaffingDayPreview::of notes the holidays of a month that change which days a rule
 * covers.
 */
#include "features/admin/staffing/staffing_load.h"

#include "core/calendar/austrian_holidays.h"
#include "core/format/formatters.h"
#include "core/models/plan_models.h"
#include "features/admin/staffing/staffing_rule.h"

#include <QHash>
#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Codes are compared in this form, so " n1 " and "N1" are equal. A missing code becomes an empty
// string, which the callers must not treat as a match.
QString loadCode(const std::optional<QString> &code)
{
    return code ? code->trimmed().toUpper() : QString();
}

// dgkp above pfa above pa; the others only match themselves.
int loadQualificationRank(Qualification qualification)
{
    switch (qualification) {
    case Qualification::Dgkp: return 3;
    case Qualification::Pfa: return 2;
    case Qualification::Pa: return 1;
    default: return 0;
    }
}

// Without a required qualification everybody passes; a person whose qualification is unknown fails
// any requirement. With Pfa (2) required, Dgkp (3) passes and Pa (1) does not.
bool loadPassesQualification(const std::optional<Qualification> &required, const std::optional<Qualification> &person)
{
    if (!required)
        return true;
    if (!person)
        return false;
    if (*person == *required)
        return true;
    const int need = loadQualificationRank(*required);
    const int have = loadQualificationRank(*person);
    // Rank 0 means outside the ladder. Without the checks for it, a required qualification of rank
    // 0 would accept everybody.
    return need > 0 && have > 0 && have >= need;
}

// The caller passes the plural with its leading space and in the case the sentence needs: 3 with "
// Tagen" gives "3 Tagen", while 1 gives "1 Tag" either way.
QString loadDayText(int days, const QString &plural)
{
    return days == 1 ? u"1 Tag"_s : QString::number(days) + plural;
}

QString loadIsCount(qint64 value, bool only)
{
    if (value == 1)
        return only ? u"ist nur 1"_s : u"ist 1"_s;
    return (only ? u"sind nur "_s : u"sind "_s) + QString::number(value);
}

// One requirement with what the walk over the days needs of it.
struct LoadRequirement {
    // Not owned; the caller's list of shared pointers keeps the draft alive during the walk.
    const StaffingRuleDraft *draft = nullptr;
    QString code;           // the counted type's code, normalized; empty for none
    QString conditionCode;  // normalized; empty for none
};

// Whether the day's assignments meet the requirement's condition: exactly the
// wanted number of persons on the condition type (by id or by code).
bool loadConditionMet(const LoadRequirement &entry, const QList<const AssignmentDto *> &assignments)
{
    const StaffingRuleDraft &draft = *entry.draft;
    if (!draft.hasCondition())
        return true;
    const auto wanted = draft.conditionCount();
    // A condition without a usable number is never met, so its requirement is passed over on all
    // days.
    if (!wanted)
        return false;
    // A set of user ids, so a person with two matching assignments counts once. If 2 are wanted, a
    // third person makes the condition fail again.
    QSet<qint64> persons;
    for (const AssignmentDto *assignment : assignments) {
        const bool byId = assignment->shiftTypeId == draft.whenShiftTypeId;
        // The check for an empty code keeps assignments without a code from matching a condition
        // that has none either.
        const bool byCode = !entry.conditionCode.isEmpty() && loadCode(assignment->code) == entry.conditionCode;
        if (byId || byCode)
            persons.insert(assignment->userId);
    }
    return persons.size() == *wanted;
}

// Whether the requirement counts the assignment: by category, or by type id or code.
bool loadCounts(const LoadRequirement &entry, const AssignmentDto &assignment)
{
    const StaffingRuleDraft &draft = *entry.draft;
    if (draft.target == StaffingTarget::Category)
        return assignment.effectiveCategory() == draft.countCategory;
    // For a shift-type target the id is set here, because StaffingMonthLoad::of turns away
    // requirements without one.
    if (assignment.shiftTypeId == draft.shiftTypeId)
        return true;
    const QString code = loadCode(assignment.code);
    // Both codes must be present, or an assignment without a code would count for a type without a
    // code.
    return !code.isEmpty() && !entry.code.isEmpty() && code == entry.code;
}

// The day's count under the requirement chosen for it. A maximum counts
// everybody on the shift, whatever the qualification; a minimum the qualified.
StaffingDayCount loadDayCount(const QDate &date, const LoadRequirement &chosen,
                              const QList<const AssignmentDto *> &assignments,
                              const QHash<qint64, std::optional<Qualification>> &qualificationOf)
{
    const StaffingRuleDraft &draft = *chosen.draft;
    // Sets again, so several assignments of one person on a day raise the count by one only.
    QSet<qint64> counted;
    QSet<qint64> qualified;
    for (const AssignmentDto *assignment : assignments) {
        if (!loadCounts(chosen, *assignment))
            continue;
        counted.insert(assignment->userId);
        // Somebody who has assignments but is not among the plan's employees gets an empty
        // qualification here, and so counts only where none is required.
        if (loadPassesQualification(draft.qualification, qualificationOf.value(assignment->userId)))
            qualified.insert(assignment->userId);
    }
    // A requirement with a maximum is judged by that alone. With a maximum of 3, two persons are
    // Free, three are Full and four are Over.
    if (const auto maximum = draft.maxValue()) {
        const qint64 n = counted.size();
        const StaffingDayLoad state = n > *maximum ? StaffingDayLoad::Over
                                      : n == *maximum ? StaffingDayLoad::Full
                                                      : StaffingDayLoad::Free;
        return {date, state, n, *maximum};
    }
    const qint64 n = qualified.size();
    // Without a minimum the need is 0 and the day is Enough. With a need of 2, one qualified
    // person is Short.
    const qint64 need = draft.minValue().value_or(0);
    return {date, n < need ? StaffingDayLoad::Short : StaffingDayLoad::Enough, n, need};
}

} // namespace

QString StaffingDayLoad::label() const
{
    switch (m_value) {
    case Off: return u"gilt nicht"_s;
    case Free: return u"frei"_s;
    case Full: return u"voll"_s;
    case Over: return u"zu viele"_s;
    case Enough: return u"erfüllt"_s;
    // Leaves the switch for the final return, which gives the text for Short.
    case Short: break;
    }
    return u"zu wenige"_s;
}

std::optional<StaffingMonthLoad> StaffingMonthLoad::of(const MonthPlanDto &plan,
                                                       const QList<std::shared_ptr<StaffingRuleDraft>> &requirements,
                                                       const QList<ShiftTypeDto> &shiftTypes)
{
    if (requirements.isEmpty())
        return std::nullopt;
    // One requirement that cannot be counted per day voids the whole result, so nobody sees
    // numbers that cover just part of the rule. The checks also make the dereferences further down
    // valid.
    for (const auto &draft : requirements) {
        if (!draft || draft->target == StaffingTarget::Window
            || (draft->target == StaffingTarget::ShiftType && !draft->shiftTypeId))
            return std::nullopt;
    }

    const auto &fields = plan.fields();
    StaffingMonthLoad load;
    load.month = YearMonth(int(fields.year), int(fields.month));

    QHash<qint64, QString> codeById;  // the caller's types win over the plan's
    // The order of the two lists matters: an id already stored is not overwritten, so the first
    // list wins.
    for (const QList<ShiftTypeDto> *types : {&shiftTypes, &fields.shiftTypes}) {
        for (const ShiftTypeDto &type : *types) {
            if (!codeById.contains(type.id))
                codeById.insert(type.id, loadCode(type.code));
        }
    }
    QHash<qint64, std::optional<Qualification>> qualificationOf;
    for (const PlanEmployeeDto &employee : fields.employees)
        qualificationOf.insert(employee.userId, employee.qualification);

    // Holds pointers into the plan's assignments. They are used during this call only; the result
    // keeps dates and numbers.
    QHash<int, QList<const AssignmentDto *>> byDay;
    for (const AssignmentDto &assignment : fields.assignments) {
        // The index key is just the day number, so an assignment from a neighbouring month, say on
        // its 3rd, would otherwise be counted on the 3rd of this one.
        if (load.month.contains(assignment.date))
            byDay[assignment.date.day()].append(&assignment);
    }

    QList<LoadRequirement> prepared;
    for (const auto &draft : requirements) {
        LoadRequirement entry{draft.get(), {}, {}};
        // An id found in neither list gives an empty code, and the requirement then matches by id
        // only.
        if (draft->target == StaffingTarget::ShiftType)
            entry.code = codeById.value(*draft->shiftTypeId);
        entry.conditionCode = loadCode(draft->conditionCode(shiftTypes));
        prepared.append(entry);
    }

    const QDate last = load.month.lastDay();
    for (QDate date = load.month.firstDay(); date <= last; date = date.addDays(1)) {
        const QList<const AssignmentDto *> assignments = byDay.value(date.day());
        const LoadRequirement *chosen = nullptr;
        // The first requirement whose days and condition both fit decides the day, and later ones
        // are not looked at. A special case therefore has to stand before a general one.
        for (const LoadRequirement &entry : prepared) {
            if (entry.draft->days.appliesTo(date) && loadConditionMet(entry, assignments)) {
                chosen = &entry;
                break;
            }
        }
        if (!chosen) {
            // Off days carry neither count nor limit, and worst skips them for that reason.
            load.days.append({date, StaffingDayLoad::Off, std::nullopt, std::nullopt});
            continue;
        }
        load.days.append(loadDayCount(date, *chosen, assignments, qualificationOf));
    }

    load.minimumOnly = std::all_of(requirements.cbegin(), requirements.cend(), [](const auto &draft) {
        return draft->effectiveBound() == StaffingBound::AtLeast;
    });
    // One requirement that is set to block and able to do so is enough; the flag picks the wording
    // in sentence.
    load.blocking = std::any_of(requirements.cbegin(), requirements.cend(),
                                [](const auto &draft) { return draft->blocking && draft->canBlock(); });
    return load;
}

// Finds the day furthest beyond its limit in either direction: 5 of at most 3 deviates by 2, 1 of
// at least 2 by 1. Without a violated limit the result is empty.
std::optional<StaffingDayCount> StaffingMonthLoad::worst() const
{
    std::optional<StaffingDayCount> result;
    qint64 largest = 0;
    for (const StaffingDayCount &day : days) {
        if (!day.count || !day.limit)
            continue;
        qint64 deviation = 0;
        if (day.load == StaffingDayLoad::Over)
            deviation = *day.count - *day.limit;
        else if (day.load == StaffingDayLoad::Short)
            deviation = *day.limit - *day.count;
        // Strictly greater, so the earliest of equally bad days is kept and days with a deviation
        // of 0 are never chosen.
        if (deviation > largest) {
            largest = deviation;
            result = day;
        }
    }
    return result;
}

int StaffingMonthLoad::countOf(StaffingDayLoad load) const
{
    return int(std::count_if(days.cbegin(), days.cend(), [load](const StaffingDayCount &day) { return day.load == load; }));
}

bool StaffingMonthLoad::appliesNowhere() const
{
    // Also true for a load without any days, as 0 equals 0.
    return countOf(StaffingDayLoad::Off) == days.size();
}

// Tries the cases in order: no day covered, no limit violated, then the worst day. Full days are
// mentioned only if no limit is violated.
QString StaffingMonthLoad::sentence() const
{
    const QString monthText = monthName(month.month());
    if (appliesNowhere())
        return u"Die Regel gilt im "_s + monthText + u" an keinem Tag."_s;
    const auto day = worst();
    if (!day) {
        if (minimumOnly)
            return u"An allen Tagen sind genug eingetragen."_s;
        const int full = countOf(StaffingDayLoad::Full);
        if (full == 0)
            return u"An allen Tagen ist noch Platz."_s;
        return u"An "_s + loadDayText(full, u" Tagen"_s) + u" ist die Grenze erreicht – "_s
               + (blocking ? u"Mitarbeiter können dort nichts mehr eintragen."_s
                           : u"weitere Einträge markiert der Plan."_s);
    }
    const bool over = day->load == StaffingDayLoad::Over;
    // A maximum of 3 with 4 entered reads "sind 4 eingetragen – erlaubt sind 3"; a minimum of 2
    // with 1 entered reads "ist nur 1 eingetragen – nötig sind 2".
    QString text = u"Am "_s + staffingShortDate(day->date) + u" "_s + loadIsCount(*day->count, !over)
                   + (over ? u" eingetragen – erlaubt "_s : u" eingetragen – nötig "_s) + loadIsCount(*day->limit, false)
                   + u"."_s;
    // Minus one for the day already named, counting only days that miss in the same direction: 4
    // days over the limit add "Zu viele noch an 3 Tagen."
    const int further = countOf(over ? StaffingDayLoad::Over : StaffingDayLoad::Short) - 1;
    if (further > 0)
        text += (over ? u" Zu viele noch an "_s : u" Zu wenige noch an "_s) + loadDayText(further, u" Tagen"_s) + u"."_s;
    return text;
}

QString StaffingMonthLoad::shortSummary() const
{
    const QString monthText = monthName(month.month());
    if (appliesNowhere())
        return monthText + u": an keinem Tag"_s;
    if (minimumOnly) {
        const int shortDays = countOf(StaffingDayLoad::Short);
        if (shortDays > 0)
            return monthText + u": "_s + loadDayText(shortDays, u" Tage"_s) + u" zu wenige"_s;
        return monthText + u": alle Tage erfüllt"_s;
    }
    // Each part appears only if it has days, for example "2 Tage voll, 1 Tag zu viele" after the
    // month's name.
    QStringList parts;
    if (const int full = countOf(StaffingDayLoad::Full); full > 0)
        parts << loadDayText(full, u" Tage"_s) + u" voll"_s;
    if (const int over = countOf(StaffingDayLoad::Over); over > 0)
        parts << loadDayText(over, u" Tage"_s) + u" zu viele"_s;
    if (parts.isEmpty())
        return monthText + u": an allen Tagen Platz"_s;
    return monthText + u": "_s + parts.join(u", "_s);
}

QString StaffingHolidayNote::text() const
{
    switch (effect) {
    case StaffingHolidayEffect::AddedAsSunday: return staffingShortDate(date) + u" "_s + name + u" (wie Sonntag)"_s;
    case StaffingHolidayEffect::RemovedAsSunday:
        return name + u" "_s + staffingShortDate(date) + u" ausgenommen (wie Sonntag)"_s;
    case StaffingHolidayEffect::Excluded: break;
    }
    return name + u" "_s + staffingShortDate(date) + u" ausgenommen"_s;
}

StaffingDayPreview StaffingDayPreview::of(const StaffingDays &days, const YearMonth &month)
{
    StaffingDayPreview preview;
    // A rule for holidays only gets no notes.
    if (days.holidays() == StaffingHolidays::Only)
        return preview;
    const HolidayList &holidays = AustrianHolidays::forYear(month.year());
    for (auto it = holidays.cbegin(); it != holidays.cend(); ++it) {
        const QDate date = it.key();
        // Days that the month-day filter leaves out are skipped, because their absence has nothing
        // to do with the holiday.
        if (!month.contains(date) || !days.monthDays().matches(date.day()))
            continue;
        // Compares the full day rule with the plain weekday choice. A holiday on a Thursday that
        // counts as Sunday is added to a rule for Sundays (selected, not own) and taken out of a
        // rule for Thursdays (own, not selected). If both agree, there is nothing to note.
        const bool selected = days.appliesTo(date);
        const bool own = days.weekdays().contains(StaffingWeekday::of(date));
        if (selected && !own)
            preview.notes.append({date, it.value(), StaffingHolidayEffect::AddedAsSunday});
        else if (own && !selected)
            preview.notes.append({date, it.value(),
                                  days.holidays() == StaffingHolidays::Exclude ? StaffingHolidayEffect::Excluded
                                                                               : StaffingHolidayEffect::RemovedAsSunday});
    }
    return preview;
}

// Day and month without leading zeros or year: the fifth of March gives "5.3.".
QString staffingShortDate(const QDate &date)
{
    return QString::number(date.day()) + u"."_s + QString::number(date.month()) + u"."_s;
}
