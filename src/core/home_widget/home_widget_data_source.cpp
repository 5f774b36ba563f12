/*
 * Answers four questions about a member from the auth, swap and plan repositories: shifts, swap
 * requests still to answer, the plan waiting for the member's entries, and a month's target and
 * planned minutes. Nothing is cached and requests run one after another, so each call costs its
 * full number of repository calls. No exception is caught here; a failing request reaches the
 * awaiting caller. An absent turn or figure is none, not an error.
 */
#include "core/home_widget/home_widget_data_source.h"

#include "core/auth/auth_repository.h"
#include "core/auth/session_providers.h"
#include "core/format/formatters.h"
#include "core/models/plan_models.h"
#include "core/models/swap_models.h"
#include "core/repositories/plan_repository.h"
#include "core/repositories/swap_repository.h"

#include <QPair>

ApiHomeWidgetDataSource::ApiHomeWidgetDataSource(std::shared_ptr<AuthRepository> auth,
                                                 std::shared_ptr<SwapRepository> swaps,
                                                 std::shared_ptr<PlanRepository> plans)
    : m_auth(std::move(auth)), m_swaps(std::move(swaps)), m_plans(std::move(plans))
{
}

QCoro::Task<QList<MyShiftDto>> ApiHomeWidgetDataSource::myShifts(QDate from, QDate to)
{
    co_return co_await m_auth->getMyShifts(from, to);
}

QCoro::Task<qint64> ApiHomeWidgetDataSource::openIncomingSwapCount()
{
    const QList<SwapRequestDto> swaps = co_await m_swaps->getMySwaps(SwapBox::Incoming, SwapState::Open);
    // Only the requests the member can still answer.
    co_return std::count_if(swaps.cbegin(), swaps.cend(), [](const SwapRequestDto &swap) {
        return swap.status == SwapStatus::Pending && swap.permissions.accept;
    });
}

// member is taken by value, so the coroutine owns its copy across every await below.
QCoro::Task<std::optional<QString>> ApiHomeWidgetDataSource::writingTurn(MeDto member)
{
    // Stations of the active organisations in order; the first name of an id wins.
    QList<QPair<qint64, QString>> stations;
    for (const MeOrganization &organization : member.activeOrganizations()) {
        for (const StationRoleRef &station : organization.stations) {
            // A linear search in a list keeps the order of the organisations, which decides whose
            // plan is looked at first.
            const bool known = std::any_of(stations.cbegin(), stations.cend(),
                                           [&](const auto &entry) { return entry.first == station.stationId; });
            if (!known)
                stations.append({station.stationId, station.stationName});
        }
    }
    // The cap bounds the requests made for a member with many stations; a shorter list is taken
    // whole.
    for (const auto &[stationId, stationName] : stations.mid(0, kWritingTurnStations)) {
        const QList<PlanSummaryDto> plans = co_await m_plans->getPlans(stationId);
        for (const PlanSummaryDto &summary : plans) {
            // The summary already tells the status, so the full plan is loaded only for months
            // being written. The status is tested again on the loaded plan, which comes from a
            // later request and may have moved on.
            if (summary.status != PlanStatus::Writing)
                continue;
            const MonthPlanPtr plan = co_await m_plans->getMonthPlan(stationId, int(summary.year), int(summary.month));
            // Listed as a writer is not enough: a finished or skipped turn is no turn,
            // as the roster counts it.
            if (plan && plan->status() == PlanStatus::Writing && plan->hasOpenTurn(member.user.id))
                co_return QStringLiteral("Dienstplan %1 · %2").arg(formatYearMonth(plan->yearMonth()), stationName);
        }
    }
    // Reached only when no plan of the stations looked at has an open turn; the first hit ends the
    // search.
    co_return std::nullopt;
}

QCoro::Task<std::optional<HomeWidgetMonthFigures>> ApiHomeWidgetDataSource::monthFigures(MeDto member,
                                                                                       qint64 stationId,
                                                                                       YearMonth month)
{
    const QList<PlanSummaryDto> plans = co_await m_plans->getPlans(stationId);
    // The month is looked up in the station's list first, so getMonthPlan is called only for a
    // month that has a plan.
    const bool planned = std::any_of(plans.cbegin(), plans.cend(),
                                     [&](const PlanSummaryDto &summary) { return summary.yearMonth() == month; });
    if (!planned)
        co_return std::nullopt;
    const MonthPlanPtr plan = co_await m_plans->getMonthPlan(stationId, month.year(), month.month());
    // A null plan and a member without a summary in it both end as none.
    const EmployeeSummaryDto *summary = plan ? plan->validation().summaryFor(member.user.id) : nullptr;
    if (!summary)
        co_return std::nullopt;
    // Credited absence counts toward the planned figure: 8640 minutes of work and 960 of credit
    // give 9600, which meets a target of 9600.
    co_return HomeWidgetMonthFigures{summary->targetMinutes,
                                     summary->plannedWorkMinutes + summary->absenceCreditMinutes};
}

std::shared_ptr<HomeWidgetDataSource> buildHomeWidgetDataSource(Ref &ref)
{
    return std::make_shared<ApiHomeWidgetDataSource>(ref.watch(authRepositoryProvider),
                                                     ref.watch(swapRepositoryProvider),
                                                     ref.watch(planRepositoryProvider));
}

const Provider<std::shared_ptr<HomeWidgetDataSource>> homeWidgetDataSourceProvider(
    QStringLiteral("homeWidgetDataSource"), buildHomeWidgetDataSource);
