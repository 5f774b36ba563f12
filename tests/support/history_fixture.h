#pragma once

// A generated change history of a roster fixture plan: tests, the history
// benchmark and the screenshot tool use the same one. Newest first, as the
// server sends it: own entries in the writing turns, the station lead's
// changes, deletions, applied swaps (both halves), time off, sick reports,
// covers and pool duties, the writing turns and the status changes up to the
// release, then changes after the release.
//
//   const MonthPlanPtr plan = historyFixturePlan(rosterFixturePlan());
//   const QList<PlanHistoryEntryDto> entries = historyFixtureEntries(*plan, {.count = 10000});

#include "core/models/plan_models.h"

#include <QList>

// The station lead who releases the fixture plan.
inline const UserRef kHistoryFixtureLead{50, QStringLiteral("Lena Berg"), Gender::Female};
// The release of the fixture history (local time).
inline const QDateTime kHistoryFixtureRelease(QDate(2025, 2, 24), QTime(10, 0));

struct HistoryFixtureOptions {
    int count = 10000;  // entries, milestones included
    unsigned seed = 7;
};

// The plan released by the fixture lead at the fixture release.
[[nodiscard]] MonthPlanPtr historyFixturePlan(const MonthPlanPtr &plan);
[[nodiscard]] QList<PlanHistoryEntryDto> historyFixtureEntries(const MonthPlanDto &plan,
                                                               const HistoryFixtureOptions &options = {});
