/*
 * Supplies the plan facts of a month and holds two pieces of view state, the chosen day and the
 * open tab. The summary is found in stages, first the station, then its list of plans, then the
 * month's plan, and a gap at any stage ends it without a value. Both view states watch the active
 * account while building, so a switch of account builds them anew and drops the old choice.
 */
#include "features/my_shifts/my_shifts_providers.h"

#include "core/auth/accounts_controller.h"
#include "core/repositories/plan_repository.h"
#include "core/session/session_controller.h"
#include "features/plan/plan_controller.h"

#include <QDateTime>

QCoro::Task<std::optional<MyMonthSummary>> loadMyMonthSummary(Ref ref, YearMonth month)
{
    const std::optional<qint64> stationId = ref.watch(currentStationIdProvider);
    if (!stationId)
        co_return std::nullopt;
    const auto repository = ref.watch(planRepositoryProvider);
    const QList<PlanSummaryDto> plans = co_await repository->getPlans(*stationId);
    const bool planned = std::any_of(plans.begin(), plans.end(),
                                     [month](const PlanSummaryDto &plan) { return plan.yearMonth() == month; });
    if (!planned)
        co_return std::nullopt;
    // Watched, so a reload of the plan rebuilds the summary.
    const MonthPlanPtr plan = co_await ref.future(planControllerProvider(PlanKey(*stationId, month)));
    if (!plan)
        co_return std::nullopt;
    co_return MyMonthSummary{plan->days()};
}

std::optional<QDate> MyShiftsSelectedDay::build(Ref &ref)
{
    (void)ref.watch(activeAccountIdProvider);
    return std::nullopt;
}

std::optional<QDate> MyShiftsSelectedDay::select(std::optional<QDate> day)
{
    // An invalid date is stored as no selection, so a day that is present can be used without
    // another check.
    if (day && !day->isValid())
        day.reset();
    setState(day);
    return day;
}

std::optional<QDate> MyShiftsSelectedDay::select(const QDateTime &moment)
{
    // An invalid moment has an invalid date, so it too ends as no selection.
    return select(std::optional<QDate>(moment.date()));
}

MyShiftsTab MyShiftsTabController::build(Ref &ref)
{
    (void)ref.watch(activeAccountIdProvider);
    return MyShiftsTab::Shifts;
}

const FutureProviderFamily<std::optional<MyMonthSummary>, YearMonth>
    myMonthSummaryProvider(QStringLiteral("myMonthSummary"), loadMyMonthSummary);

const ControllerProvider<MyShiftsSelectedDay> myShiftsSelectedDayProvider(QStringLiteral("myShiftsSelectedDay"));

const ControllerProvider<MyShiftsTabController> myShiftsTabProvider(QStringLiteral("myShiftsTab"));
