#pragma once

// A generated month plan for the roster: tests, the roster benchmark, the
// gallery and the screenshot tool draw the same one. The default is the
// large plan (80 people in three writing groups, March 2025, about 70 % of
// the cells filled, sick days, time off, findings, notes, swaps, three pool
// people, staffing with a gap every day); the options make small variants.
// The same options always give the same plan.
//
//   const MonthPlanPtr plan = rosterFixturePlan();
//   const MonthPlanPtr small = rosterFixturePlan({.people = 4, .groups = 0, .poolPeople = 1});

#include "core/models/plan_models.h"

inline constexpr qint64 kRosterFixtureFirstUser = 100;
inline constexpr qint64 kRosterFixturePlanId = 901;
inline constexpr qint64 kRosterFixtureStation = 7;
// March 2025: 31 days starting on a Saturday.
inline const QDate kRosterFixtureFirstDay(2025, 3, 1);

struct RosterFixtureOptions {
    int people = 80;
    int groups = 3;            // writing groups; 0 for a plan without groups
    double filled = 0.7;       // share of cells with a duty
    int poolPeople = 3;
    bool staffing = true;      // day summaries with a gap on every day
    unsigned seed = 42;
    PlanStatus status = PlanStatus::Writing;
    qint64 firstUser = kRosterFixtureFirstUser;  // the person ids count up from here
    QDate firstDay = kRosterFixtureFirstDay;     // the month's first day
    qint64 planId = kRosterFixturePlanId;
};

[[nodiscard]] MonthPlanPtr rosterFixturePlan(const RosterFixtureOptions &options = {});
