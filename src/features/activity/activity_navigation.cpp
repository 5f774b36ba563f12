/*
 * Turns a log entry into a place in the program and goes there. The two activityTargetOf()
 * overloads are plain mappings without side effects, and ActivityNavigator carries out their
 * result. For a plan target the order is station, month, focus, route, so the plan opens on state
 * that is already set. That state lives in providers; the navigator itself keeps only its Ref.
 */
#include "features/activity/activity_navigation.h"

#include "core/auth/auth_controller.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/session/month_cursor.h"
#include "core/session/session_controller.h"
#include "features/plan/plan_providers.h"

#include <QCoro/QCoroTask>

QString ActivityRouteTarget::toString() const
{
    return QStringLiteral("ActivityRouteTarget(") + route + u')';
}

QString ActivityPlanTarget::toString() const
{
    const QString station = stationId ? QString::number(*stationId) : QStringLiteral("null");
    return QStringLiteral("ActivityPlanTarget(%1, %2, %3, %4)")
        .arg(station, date.toString(Qt::ISODate), month.toString(), QString::number(userId));
}

ActivityPlanTarget activityTargetOf(const PlanChange &change)
{
    std::optional<qint64> stationId;
    if (change.station)
        stationId = change.station->id;
    // The month is derived from the date, so the two agree: 2025-03-05 gives March 2025.
    return ActivityPlanTarget{stationId, change.date, YearMonth::fromDate(change.date), change.user.id};
}

ActivityRouteTarget activityTargetOf(const PlanOpenRequest &request)
{
    // A swap request never reaches the time-off branch: without a swap id it opens the list of
    // swaps.
    if (request.type == PlanOpenRequestType::Swap) {
        if (request.swap && request.swap->swapId)
            return {AppRoutes::swapDetail(*request.swap->swapId)};
        return {QStringLiteral("/my-shifts?tab=swaps")};
    }
    if (request.timeOff && request.timeOff->requestId)
        return {AppRoutes::myTimeOffRequest(*request.timeOff->requestId)};
    return {QStringLiteral("/accounts/time-off")};
}

QCoro::Task<> ActivityNavigator::openTarget(ActivityTarget target)
{
    // Copies: the coroutine may outlive this navigator when the scope ends.
    const Ref ref = m_ref;
    const std::shared_ptr<AppRouter> router = ref.read(appRouterProvider);
    if (const auto *route = std::get_if<ActivityRouteTarget>(&target)) {
        router->go(route->route);
        co_return;
    }
    // The variant has just two alternatives, and the route has returned above.
    const ActivityPlanTarget plan = std::get<ActivityPlanTarget>(target);
    co_await selectStation(ref, plan.stationId);
    ref.controller(planMonthProvider).set(plan.month);
    ref.controller(planFocusProvider).show(plan.date, plan.userId);
    if (ref.isCurrent())
        router->go(QStringLiteral("/plan"));
}

// Takes the Ref by value and is static, so it needs nothing of the navigator while it runs.
// Without a station id, or with a station in none of the user's active organisations, the
// selection stays as it is and the caller still goes on to the plan.
QCoro::Task<> ActivityNavigator::selectStation(Ref ref, std::optional<qint64> stationId)
{
    if (!stationId)
        co_return;
    const std::optional<MeOrganization> organization = organizationOfStation(ref, *stationId);
    if (!organization)
        co_return;
    // The organisation first: choosing another one drops the station.
    auto &session = ref.controller(sessionControllerProvider);
    session.selectOrganization(organization->organizationId);
    session.selectStation(*stationId);
}

std::optional<MeOrganization> ActivityNavigator::organizationOfStation(const Ref &ref, qint64 stationId)
{
    const std::optional<MeDto> me = ref.read(meProvider);
    if (!me)
        return std::nullopt;
    for (const MeOrganization &organization : me->activeOrganizations()) {
        if (organization.stationById(stationId))
            return organization;
    }
    return std::nullopt;
}

std::shared_ptr<ActivityNavigator> buildActivityNavigator(Ref &ref)
{
    return std::make_shared<ActivityNavigator>(ref);
}

const Provider<std::shared_ptr<ActivityNavigator>> activityNavigatorProvider(QStringLiteral("activityNavigator"),
                                                                             buildActivityNavigator);
