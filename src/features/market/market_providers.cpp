#include "features/market/market_providers.h"

#include "core/auth/accounts_controller.h"
#include "core/repositories/market_repository.h"

std::optional<ForumTab> ForumTabController::build(Ref &ref)
{
    (void)ref.watch(activeAccountIdProvider);
    return std::nullopt;
}

QCoro::Task<QList<MarketOfferDto>> loadMarketOffers(Ref ref, qint64 stationId)
{
    const std::shared_ptr<MarketRepository> repository = ref.watch(marketRepositoryProvider);
    co_return co_await repository->getOffers(stationId);
}

const ControllerProvider<ForumTabController> forumTabProvider(QStringLiteral("forumTab"));

const ControllerProvider<MarketFocusController> marketFocusProvider(QStringLiteral("marketFocus"));

const FutureProviderFamily<QList<MarketOfferDto>, qint64> marketOffersProvider(QStringLiteral("marketOffers"),
                                                                              loadMarketOffers);
