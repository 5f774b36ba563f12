#pragma once

// The data behind the cards of the administration overview: the station's
// plans of this month and the next two, and the pure functions that turn a
// month plan and today's date into what the cards show. Today is always the
// date of clockProvider's time; callers pass it in.
//
//   watchProvider(this, scope, overviewPlansProvider(stationId), [this](const auto &months) { ... });
//   const TodayOnDuty duty = todayOnDuty(*months.value().first().plan, today);
//   reloadOverviewPlans(scope, stationId);   // a card's retry, once for all cards

#include "core/models/calendar_types.h"
#include "core/models/plan_models.h"
#include "core/models/station_models.h"
#include "core/state/provider.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QDateTime;

// One month of the overview: no plan on the server (no summary), listed but
// not loaded (summary, no plan), or loaded.
struct OverviewPlanMonth {
    YearMonth month{1970, 1};
    std::optional<PlanSummaryDto> summary;
    MonthPlanPtr plan;

    // The loaded plan's status, else the summary's; none without either.
    [[nodiscard]] std::optional<PlanStatus> status() const;

    friend bool operator==(const OverviewPlanMonth &a, const OverviewPlanMonth &b);
};

// A line of today's duties: a shift code, an own-time label or the label of
// a staffing rule of a time window.
struct DutyLine {
    QString label;
    std::optional<ShiftTypeDto> shiftType;
    QStringList names;
    qint64 actual = 0;
    std::optional<qint64> required;
    std::optional<qint64> maximum;
    bool ok = true;

    // A maximum is present and actual lies above it.
    [[nodiscard]] bool isOver() const { return maximum && *maximum < actual; }
    // Not ok and not over its maximum.
    [[nodiscard]] bool isShort() const { return !ok && !isOver(); }
};

struct TodayOnDuty {
    QList<DutyLine> lines;  // in display order
    QStringList sick;       // short names, with the day's duty in brackets
};

// The writing state of one writing group, or of the whole plan without groups.
struct WritingProgress {
    std::optional<qint64> group;  // the writing group's number; none without groups
    std::optional<QString> groupName;
    std::optional<WritingTurnDto> current;
    int done = 0;      // turns completed or skipped
    int total = 0;
    int position = 0;  // 1-based place of the current turn; 0 without one
};

enum class DayStaffingState { Ok, Short, Over, NoPlan };

struct DayStaffing {
    QDate date;
    DayStaffingState state = DayStaffingState::NoPlan;
    QString label;        // for the day cell: "✓", "−2 F", "+1 N", "–"
    QStringList details;  // one per short, then one per over rule
};

// The active members whose profile lacks weekly minutes or a qualification.
struct TeamOverview {
    QList<StationMemberDto> incomplete;
};

[[nodiscard]] QCoro::Task<QList<OverviewPlanMonth>> loadOverviewPlans(Ref ref, qint64 stationId);
[[nodiscard]] QCoro::Task<QList<PlanSummaryDto>> loadOverviewPlanList(Ref ref, qint64 stationId);

// The station's plan list, read by overviewPlansProvider only.
extern const FutureProviderFamily<QList<PlanSummaryDto>, qint64> overviewPlanListProvider;
// The three months of overviewMonths, in month order. Kept for the run; the
// loaded plans stay watched, so a saved cell or a status change computes the
// months again (without asking for the plan list again).
extern const FutureProviderFamily<QList<OverviewPlanMonth>, qint64> overviewPlansProvider;

// Fetches the station's plan list again and with it the three months.
void reloadOverviewPlans(ProviderScope &scope, qint64 stationId);

// Today's month and the two following.
[[nodiscard]] QList<YearMonth> overviewMonths(const QDate &today);
// The plan must be the one of today's month.
[[nodiscard]] TodayOnDuty todayOnDuty(const MonthPlanDto &plan, const QDate &today);
// "Maria Anna Huber" -> "Maria H."; a single word as it is.
[[nodiscard]] QString overviewShortName(const QString &name);
// The planning deadline lies before today while the plan is written or reviewed.
[[nodiscard]] bool deadlineOverdue(const MonthPlanDto &plan, const QDate &today);
[[nodiscard]] QList<WritingProgress> writingProgressOf(const MonthPlanDto &plan);
// Today and the 13 days after it; plans by month hold the loaded plans only.
[[nodiscard]] QList<DayStaffing> staffingDays(const QDate &today, const QHash<YearMonth, MonthPlanPtr> &plans);
[[nodiscard]] QString staffingSentence(const QList<DayStaffing> &days);
[[nodiscard]] TeamOverview teamOverview(const QList<StationMemberDto> &members);
[[nodiscard]] QString overviewGreeting(const QDateTime &now);
