#pragma once

// The layout model of the roster: the sizes of its two presets, its rows
// (people by writing group, pool people, the add row) and its day columns
// with one neighbour-month day at each end. Plain values, rebuilt from the
// held plan on every build; all extents are whole logical pixels.
//
//   const RosterMetrics metrics = RosterMetrics::wide();
//   const QList<RosterRow> rows = rosterLayout(*plan, /*withPool*/ true);
//   const QList<RosterDay> days = rosterDaysOf(key, plan, neighbours);  // days.size() == plan->days().size() + 2
//   if (const auto top = rosterRowOffset(rows, metrics, userId))  // scrollSpanIntoView of core/widgets/grid_axis.h
//       scrollSpanIntoView(*verticalScrollBar(), *top, metrics.rowHeight + 1, headerBand + footerBand);

#include "core/models/calendar_models.h"
#include "core/models/plan_models.h"
#include "features/roster/plan_keys.h"
#include "features/roster/plan_neighbours.h"

#include <QList>
#include <QString>

#include <optional>

// Wide on windows of at least 840 logical pixels, month otherwise.
enum class GridMode { Wide, Month };

// "GridMode.wide", "GridMode.month".
[[nodiscard]] QString toString(GridMode mode);

struct RosterRow;

struct RosterMetrics {
    bool compact = false;  // shortened names and the smaller cell forms
    bool dense = false;    // the smallest chips and the lower group headings
    int nameWidth = 0;     // the pinned name column
    int diffWidth = 0;     // the month-difference column; 0 leaves it out
    int dayWidth = 0;
    int rowHeight = 0;     // a person row without its 1 px rule
    int headerHeight = 0;  // the day header without its 1 px rule
    int footerHeight = 0;  // the staffing footer; 0 means no footer

    [[nodiscard]] static RosterMetrics wide();
    [[nodiscard]] static RosterMetrics month();
    [[nodiscard]] static RosterMetrics of(GridMode mode) { return mode == GridMode::Wide ? wide() : month(); }
    // The same sizes without the staffing footer.
    [[nodiscard]] RosterMetrics withoutFooter() const;

    // Group heading rows have no rule of their own.
    [[nodiscard]] int headingExtent() const { return dense ? 19 : 23; }
    [[nodiscard]] int personExtent() const { return rowHeight + 1; }
    [[nodiscard]] int extentOf(const RosterRow &row) const;
    // Header with its rule, the rows, the footer.
    [[nodiscard]] int contentHeight(int personRows, int headingRows) const;

    friend bool operator==(const RosterMetrics &, const RosterMetrics &) = default;
};

// One row of the roster: a person, a group heading, a pool person, or (none
// of them set) the last row from which a new pool duty is entered.
struct RosterRow {
    std::optional<PlanEmployeeDto> employee;
    std::optional<QString> heading;
    std::optional<PoolPersonRow> pool;
    bool addPool = false;

    [[nodiscard]] static RosterRow forEmployee(PlanEmployeeDto employee);
    [[nodiscard]] static RosterRow forHeading(QString heading);
    [[nodiscard]] static RosterRow forPool(PoolPersonRow pool);
    [[nodiscard]] static RosterRow addPoolRow();

    [[nodiscard]] bool isHeading() const { return heading.has_value(); }
};

enum class NeighbourEdge { Previous, Next };

// "NeighbourEdge.previous", "NeighbourEdge.next".
[[nodiscard]] QString toString(NeighbourEdge edge);

// One day column. Own days carry the shown plan; a neighbour day carries the
// neighbour month's plan, or none while it loads or when that month has none.
struct RosterDay {
    CalendarDayDto day;
    PlanKey key;  // the month the day belongs to
    MonthPlanPtr plan;
    std::optional<NeighbourEdge> edge;
    bool missingPlan = false;  // a neighbour month known to have no plan

    [[nodiscard]] bool isNeighbour() const { return edge.has_value(); }
    // Plans compare by identity: a held plan is never changed in place.
    friend bool operator==(const RosterDay &, const RosterDay &) = default;
};

// The person rows (grouped by writing group when the plan has groups; the
// rest under "Ohne Reihenfolge"), then with the pool one row per pool person
// and the add row.
[[nodiscard]] QList<RosterRow> rosterLayout(const MonthPlanDto &plan, bool withPool);

// The last day of the month before, the plan's days, the first day of the
// month after. Without neighbours (or when their list could not be read) both
// neighbour months count as existing.
[[nodiscard]] QList<RosterDay> rosterDaysOf(const PlanKey &key, const MonthPlanPtr &plan,
                                            const std::optional<PlanNeighbours> &neighbours);

// The plan's calendar day of the date; a made-up one (weekday, Saturday and
// Sunday as weekend, no holiday) when the plan is none or lacks the day.
[[nodiscard]] CalendarDayDto planDay(const MonthPlanDto *plan, const QDate &date);

// Top of the person's row below the pinned header; none when no row has them.
[[nodiscard]] std::optional<int> rosterRowOffset(const QList<RosterRow> &rows, const RosterMetrics &metrics,
                                                 qint64 userId);
