/*
 * Builds a repeatable change history for a month plan. A small generator seeded from the options
 * makes the choices, so the same plan, count and seed give the same entries. One loop walks the
 * slots from oldest to newest, puts the status changes at fixed slots and fills the rest with
 * rolled actions; the list is reversed at the end. The plan helper stamps the same release time
 * and lead on the plan that the release entry carries.
 */
#include "support/history_fixture.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// A linear congruential generator on unsigned arithmetic, which wraps by definition. roll(n) drops
// the 16 low bits, which vary least in such a generator, and returns 0 to n - 1; n must be above
// zero. Adding, removing or reordering a roll changes all later entries for a given seed.
class Dice {
public:
    explicit Dice(unsigned seed) : m_state(seed * 2654435761u + 1) {}
    int roll(int n)
    {
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 16) % unsigned(n));
    }

private:
    unsigned m_state;
};

UserRef refOf(const PlanEmployeeDto &e)
{
    return UserRef{e.userId, e.displayName, e.gender};
}

} // namespace

// Changes a copy of the fields and wraps it in a new plan, so the plan passed in keeps its status.
// It must not be null.
MonthPlanPtr historyFixturePlan(const MonthPlanPtr &plan)
{
    MonthPlanDto::Fields f = plan->fields();
    f.status = PlanStatus::Released;
    f.releasedAt = kHistoryFixtureRelease;
    f.statusChangedAt = kHistoryFixtureRelease;
    f.statusChangedBy = kHistoryFixtureLead;
    return std::make_shared<const MonthPlanDto>(std::move(f));
}

QList<PlanHistoryEntryDto> historyFixtureEntries(const MonthPlanDto &plan, const HistoryFixtureOptions &options)
{
    Dice dice(options.seed);
    QList<PlanHistoryEntryDto> entries;
    // With at least 4 slots the release slot is 2 or higher, so it never falls on slot 0, which
    // opens the writing phase.
    const int count = std::max(options.count, 4);
    entries.reserve(count + 1);
    const QList<PlanEmployeeDto> &people = plan.employees();
    const QDate first(int(plan.year()), int(plan.month()), 1);
    const int days = first.daysInMonth();
    const QStringList codes{u"T"_s, u"ND"_s, u"F"_s, u"RB"_s, u"X"_s, u"07:00–13:30"_s, u"F 07:00–13:00 (Zusatzdienst)"_s};
    const QDateTime start(first.addMonths(-1), QTime(8, 0));
    const QDateTime end(first.addDays(days - 1), QTime(18, 0));
    const qint64 span = start.secsTo(end);
    // The default of 10000 entries puts the review at slot 5500 and the release at slot 5800.
    const int reviewAt = count * 55 / 100;
    const int releaseAt = count * 58 / 100;
    qint64 id = 1;
    int swaps = 0;

    // Ids count up from the oldest entry, one for each entry made.
    const auto base = [&](PlanHistoryAction action, const QDateTime &when) {
        PlanHistoryEntryDto e;
        e.id = id++;
        e.timestamp = when;
        e.action = action;
        return e;
    };
    for (int i = 0; i < count; ++i) {
        // Release first, then spread the rest over the two months.
        QDateTime when;
        // Slots before the release are spaced evenly from the start to the release: with 10000
        // entries, slot 2900 of 5800 lies halfway. Later slots cover up to half the span, and the
        // extra 60 seconds keep them behind the release. Times rise only if the start lies before
        // the release constant, as for a plan of March 2025.
        if (i < releaseAt)
            when = start.addSecs(start.secsTo(kHistoryFixtureRelease) * i / releaseAt);
        else
            when = kHistoryFixtureRelease.addSecs(span * (i - releaseAt) / (count - releaseAt) / 2 + 60);
        const bool after = i > releaseAt;
        if (i == 0) {
            auto e = base(PlanHistoryAction::StatusChanged, when);
            e.newValue = u"WRITING"_s;
            entries << e;
            continue;
        }
        if (i == reviewAt || i == releaseAt) {
            auto e = base(PlanHistoryAction::StatusChanged, i == releaseAt ? kHistoryFixtureRelease : when);
            e.user = kHistoryFixtureLead;
            e.userRole = HistoryUserRole::StationAdmin;
            e.oldValue = i == releaseAt ? u"IN_REVIEW"_s : u"WRITING"_s;
            e.newValue = i == releaseAt ? u"RELEASED"_s : u"IN_REVIEW"_s;
            if (i == reviewAt)
                e.comment = u"Bitte bis Freitag prüfen"_s;
            entries << e;
            continue;
        }
        // The plan needs employees, as a roll over zero would divide by zero.
        const int personIndex = dice.roll(int(people.size()));
        const PlanEmployeeDto &person = people.at(personIndex);
        const UserRef target = refOf(person);
        const QDate day = first.addDays(dice.roll(days));
        const int kind = dice.roll(24);
        // After the release there are no writing turns; a rolled 0 then falls through to a plain
        // assignment.
        if (kind == 0 && !after) {
            auto e = base(dice.roll(4) ? PlanHistoryAction::WritingCompleted : PlanHistoryAction::WritingSkipped, when);
            e.user = dice.roll(2) ? target : kHistoryFixtureLead;
            e.targetUser = target;
            entries << e;
            continue;
        }
        // A swap fills two slots, so the next one must exist and must not be a status change.
        // Otherwise the roll becomes a plain assignment.
        if (kind == 1 && i + 1 < count && i + 1 != reviewAt && i + 1 != releaseAt) {
            // The offset runs from 1 to size - 1, so nobody swaps with themselves: of 5 people,
            // index 3 can meet 4, 0, 1 or 2. This needs at least two employees.
            const PlanEmployeeDto &other =
                people.at((personIndex + 1 + dice.roll(int(people.size()) - 1)) % people.size());
            const QString comment = u"Tausch #"_s + QString::number(500 + ++swaps);
            // Both halves share time, day and comment, and their values mirror each other.
            for (const UserRef &side : {target, refOf(other)}) {
                auto e = base(PlanHistoryAction::SwapApplied, when);
                e.user = kHistoryFixtureLead;
                e.userRole = HistoryUserRole::StationAdmin;
                e.targetUser = side;
                e.date = day;
                e.oldValue = side.id == target.id ? u"T"_s : u"ND"_s;
                e.newValue = side.id == target.id ? u"ND"_s : u"T"_s;
                e.comment = comment;
                e.afterRelease = after;
                entries << e;
            }
            // Skips the second slot, which keeps the total at the requested count.
            ++i;
            continue;
        }
        PlanHistoryAction action = PlanHistoryAction::AssignmentSet;
        switch (kind) {
        case 2: action = PlanHistoryAction::AssignmentDeleted; break;
        case 3: action = PlanHistoryAction::TimeOffApplied; break;
        case 4: action = PlanHistoryAction::SickApplied; break;
        case 5: action = PlanHistoryAction::CoverApplied; break;
        case 6: action = PlanHistoryAction::PoolSet; break;
        default: break;
        }
        auto e = base(action, when);
        // Employees make changes of their own only before the release; afterwards the lead makes
        // them all.
        const bool own = !after && dice.roll(3) == 0;
        e.user = own ? target : kHistoryFixtureLead;
        e.userRole = own ? HistoryUserRole::Employee : HistoryUserRole::StationAdmin;
        if (action == PlanHistoryAction::TimeOffApplied && dice.roll(2))
            e.user.reset();
        e.targetUser = target;
        e.date = day;
        if (dice.roll(3))
            e.oldValue = codes.at(dice.roll(int(codes.size())));
        // A deletion leaves no new value. Other entries draw from the first five codes, so the
        // long ones with times turn up only as old values.
        e.newValue = action == PlanHistoryAction::AssignmentDeleted ? std::nullopt
                                                                    : std::optional(codes.at(dice.roll(5)));
        // A pool duty has no target employee, so the values set above are replaced.
        if (action == PlanHistoryAction::PoolSet) {
            e.targetUser.reset();
            e.newValue = u"T · Eva Pool"_s;
        }
        if (after && dice.roll(4) == 0)
            e.comment = u"Mit "_s + person.displayName + u" abgesprochen"_s;
        e.afterRelease = after;
        entries << e;
    }
    std::reverse(entries.begin(), entries.end());
    return entries;
}
