/*
 * Turns a month plan into the flat lists the roster is shown from: rows from top to bottom, day
 * columns from left to right, and the pixel sizes that place them. rosterLayout puts the people
 * first and the pool after them; rosterDaysOf frames the plan's days with one day of each
 * adjoining month. rosterRowOffset adds up the heights of finished rows, so it needs the same
 * metrics the rows are shown with. No state is kept between calls.
 */
#include "features/roster/roster_layout.h"

#include <QSet>

#include <algorithm>

namespace {

// Null when the plan has no employee with this id; with duplicate ids the first in plan order
// wins.
const PlanEmployeeDto *rosterFirstEmployee(const MonthPlanDto &plan, qint64 userId)
{
    const auto &employees = plan.employees();
    const auto it = std::find_if(employees.cbegin(), employees.cend(),
                                 [userId](const PlanEmployeeDto &employee) { return employee.userId == userId; });
    return it == employees.cend() ? nullptr : &*it;
}

void appendPersonRows(const MonthPlanDto &plan, QList<RosterRow> &rows)
{
    const QList<WritingGroupTurns> groups = plan.writingGroups();
    if (groups.isEmpty()) {
        for (const auto &employee : plan.employees())
            rows.push_back(RosterRow::forEmployee(employee));
        return;
    }
    QSet<qint64> placed;
    for (const auto &group : groups) {
        // The members are looked up before the heading is written, so a group whose turns match no
        // employee leaves no lone heading behind.
        QList<const PlanEmployeeDto *> members;
        for (const auto &turn : group.turns) {
            if (const PlanEmployeeDto *employee = rosterFirstEmployee(plan, turn.userId))
                members.push_back(employee);
        }
        if (members.isEmpty())
            continue;
        rows.push_back(RosterRow::forHeading(group.name));
        for (const PlanEmployeeDto *employee : members) {
            rows.push_back(RosterRow::forEmployee(*employee));
            // The set only keeps people out of the rest below. Someone with turns in two groups
            // gets a row in both.
            placed.insert(employee->userId);
        }
    }
    bool headed = false;
    for (const auto &employee : plan.employees()) {
        if (placed.contains(employee.userId))
            continue;
        // The heading waits for the first person left over; when the groups cover everybody it
        // does not appear.
        if (!headed) {
            rows.push_back(RosterRow::forHeading(QStringLiteral("Ohne Reihenfolge")));
            headed = true;
        }
        rows.push_back(RosterRow::forEmployee(employee));
    }
}

RosterDay neighbourDay(const PlanKey &key, const QDate &date, NeighbourEdge edge, MonthPlanPtr plan, bool exists)
{
    // Braced initialisers run from top to bottom, so planDay reads the plan before std::move
    // empties the pointer. Keep day ahead of plan.
    return RosterDay{
        .day = planDay(plan.get(), date),
        .key = PlanKey(key.stationId, YearMonth::fromDate(date)),
        .plan = std::move(plan),
        .edge = edge,
        .missingPlan = !exists,
    };
}

} // namespace

QString toString(GridMode mode)
{
    return mode == GridMode::Wide ? QStringLiteral("GridMode.wide") : QStringLiteral("GridMode.month");
}

QString toString(NeighbourEdge edge)
{
    return edge == NeighbourEdge::Previous ? QStringLiteral("NeighbourEdge.previous")
                                           : QStringLiteral("NeighbourEdge.next");
}

RosterMetrics RosterMetrics::wide()
{
    return {.compact = false,
            .dense = false,
            .nameWidth = 214,
            .diffWidth = 64,
            .dayWidth = 40,
            .rowHeight = 36,
            .headerHeight = 44,
            .footerHeight = 50};
}

RosterMetrics RosterMetrics::month()
{
    return {.compact = true,
            .dense = true,
            .nameWidth = 84,
            .diffWidth = 0,
            .dayWidth = 34,
            .rowHeight = 32,
            .headerHeight = 38,
            .footerHeight = 26};
}

RosterMetrics RosterMetrics::withoutFooter() const
{
    RosterMetrics copy = *this;
    copy.footerHeight = 0;
    return copy;
}

int RosterMetrics::extentOf(const RosterRow &row) const
{
    // Pool rows and the add row count as person rows here, so a caller of contentHeight has to
    // include them in personRows for the two to agree.
    return row.isHeading() ? headingExtent() : personExtent();
}

int RosterMetrics::contentHeight(int personRows, int headingRows) const
{
    // The 1 is the rule under the header. Wide with three person rows and one heading: 44 + 1 + 3
    // * 37 + 23 + 50 = 229.
    return headerHeight + 1 + personRows * personExtent() + headingRows * headingExtent() + footerHeight;
}

RosterRow RosterRow::forEmployee(PlanEmployeeDto employee)
{
    RosterRow row;
    row.employee = std::move(employee);
    return row;
}

RosterRow RosterRow::forHeading(QString heading)
{
    RosterRow row;
    row.heading = std::move(heading);
    return row;
}

RosterRow RosterRow::forPool(PoolPersonRow pool)
{
    RosterRow row;
    row.pool = std::move(pool);
    return row;
}

RosterRow RosterRow::addPoolRow()
{
    RosterRow row;
    row.addPool = true;
    return row;
}

QList<RosterRow> rosterLayout(const MonthPlanDto &plan, bool withPool)
{
    QList<RosterRow> rows;
    appendPersonRows(plan, rows);
    if (!withPool)
        return rows;
    for (auto &person : plan.poolPeople())
        rows.push_back(RosterRow::forPool(std::move(person)));
    rows.push_back(RosterRow::addPoolRow());
    return rows;
}

QList<RosterDay> rosterDaysOf(const PlanKey &key, const MonthPlanPtr &plan,
                              const std::optional<PlanNeighbours> &neighbours)
{
    QList<RosterDay> days;
    // The 2 stands for the neighbour days, which are added even without a plan; the list then
    // holds just those two.
    days.reserve((plan ? plan->days().size() : 0) + 2);
    // Unknown neighbours pass true for exists, so a month still loading is not marked as missing
    // its plan.
    days.push_back(neighbourDay(key, key.month.previous().lastDay(), NeighbourEdge::Previous,
                                neighbours ? neighbours->previous : nullptr,
                                !neighbours || neighbours->previousExists));
    if (plan) {
        for (const auto &day : plan->days())
            days.push_back(RosterDay{.day = day, .key = key, .plan = plan, .edge = std::nullopt, .missingPlan = false});
    }
    days.push_back(neighbourDay(key, key.month.next().firstDay(), NeighbourEdge::Next,
                                neighbours ? neighbours->next : nullptr, !neighbours || neighbours->nextExists));
    return days;
}

CalendarDayDto planDay(const MonthPlanDto *plan, const QDate &date)
{
    if (plan) {
        const auto &days = plan->days();
        const auto it = std::find_if(days.cbegin(), days.cend(),
                                     [&date](const CalendarDayDto &day) { return day.date == date; });
        if (it != days.cend())
            return *it;
    }
    // Qt counts Monday as 1 to Sunday as 7, so 6 and 7 are the weekend.
    const int weekday = date.dayOfWeek();
    return CalendarDayDto{.date = date, .weekday = weekday, .weekend = weekday >= 6, .holiday = std::nullopt};
}

std::optional<int> rosterRowOffset(const QList<RosterRow> &rows, const RosterMetrics &metrics, qint64 userId)
{
    // The sum starts below the header. Wide, with a heading and two people: the first person is at
    // 23, the second at 23 + 37 = 60. A person listed twice is found at the upper row.
    int offset = 0;
    for (const auto &row : rows) {
        if (row.employee && row.employee->userId == userId)
            return offset;
        offset += metrics.extentOf(row);
    }
    return std::nullopt;
}
