/*
 * Keeps the Forum's small shared state and loads the lists behind it. The three controllers only
 * hold a value that others set; the two loaders fetch a station's offers and plan months through
 * the repositories they watch. The badge has no request of its own: it counts over the offers
 * provider that the screen's list also uses, so a reload of the open list reaches both.
 */
#include "features/market/market_providers.h"

#include "core/auth/accounts_controller.h"
#include "core/models/plan_models.h"
#include "core/notifications/notifications_revision.h"
#include "core/repositories/market_repository.h"
#include "core/repositories/plan_repository.h"
#include "core/session/app_resume_tick.h"
#include "core/session/session_controller.h"
#include "features/market/market_texts.h"

#include <algorithm>

std::optional<ForumTab> ForumTabController::build(Ref &ref)
{
    (void)ref.watch(activeAccountIdProvider);
    return std::nullopt;
}

std::optional<qint64> MarketFocusController::build(Ref &ref)
{
    (void)ref.watch(activeAccountIdProvider);
    return std::nullopt;
}

bool MarketIncludeClosedController::build(Ref &ref)
{
    (void)ref.watch(activeAccountIdProvider);
    return false;
}

QCoro::Task<QList<MarketOfferDto>> loadMarketOffers(Ref ref, MarketOffersKey key)
{
    (void)ref.watch(notificationsRevisionProvider);
    (void)ref.watch(appResumeTickProvider);
    // All three watches stand before the co_await, so the dependencies are already registered
    // while the request runs or when it fails.
    const std::shared_ptr<MarketRepository> repository = ref.watch(marketRepositoryProvider);
    co_return sortMarketOffers(co_await repository->getOffers(key.stationId, key.includeClosed));
}

QCoro::Task<QList<YearMonth>> loadMarketPlanMonths(Ref ref, qint64 stationId)
{
    const std::shared_ptr<PlanRepository> repository = ref.watch(planRepositoryProvider);
    const QList<PlanSummaryDto> plans = co_await repository->getPlans(stationId);
    QList<YearMonth> months;
    for (const PlanSummaryDto &plan : plans) {
        // The first open plan of a month fixes its place: open plans for May, June and May again
        // give May, June. A closed plan is merely skipped, so it does not hide an open one of the
        // same month.
        if (plan.status != PlanStatus::Closed && !months.contains(plan.yearMonth()))
            months.append(plan.yearMonth());
    }
    co_return months;
}

int countMarketBadge(Ref &ref)
{
    // The station's id alone: a new name or role of the same station is no change.
    const std::optional<qint64> stationId = ref.watch(currentStationIdProvider);
    if (!stationId)
        return 0;
    // The key equals the one MarketScreen builds for this station while its filter is off.
    const AsyncValue<QList<MarketOfferDto>> offers = ref.watch(marketOffersProvider(MarketOffersKey{false, *stationId}));
    if (!offers.hasValue())
        return 0;
    const QList<MarketOfferDto> &list = offers.value();
    return int(std::count_if(list.cbegin(), list.cend(), marketOfferNeedsAttention));
}

const ControllerProvider<ForumTabController> forumTabProvider(QStringLiteral("forumTab"));

const ControllerProvider<MarketFocusController> marketFocusProvider(QStringLiteral("marketFocus"));

const ControllerProvider<MarketIncludeClosedController> marketIncludeClosedProvider(
    QStringLiteral("marketIncludeClosed"));

const FutureProviderFamily<QList<MarketOfferDto>, MarketOffersKey> marketOffersProvider(QStringLiteral("marketOffers"),
                                                                                       loadMarketOffers);

const Provider<int> marketBadgeCountProvider(QStringLiteral("marketBadgeCount"), countMarketBadge,
                                             ProviderBase::Lifetime::AutoDispose);

const FutureProviderFamily<QList<YearMonth>, qint64> marketPlanMonthsProvider(QStringLiteral("marketPlanMonths"),
                                                                              loadMarketPlanMonths);
