#pragma once

// The market's lists, its badge counter and the state holders that other
// features set before they open it.
//
//   scope.controller(marketFocusProvider).set(offerId);   // the market opens and highlights it
//   watchProvider(this, scope, marketOffersProvider({false, stationId}), [this](const auto &offers) { … });
//   scope.invalidateFamily(marketOffersProvider);

#include "core/models/calendar_types.h"
#include "core/models/market_models.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QHashFunctions>
#include <QList>

#include <optional>

enum class ForumTab { Market, Swaps };

// The three holders start empty and return to empty when the active stored
// account changes; none is kept across runs.

// The tab the Forum shows next; none opens the hub.
class ForumTabController final : public Controller<std::optional<ForumTab>> {
public:
    std::optional<ForumTab> build(Ref &ref) override;
    void set(std::optional<ForumTab> tab) { setState(tab); }
};

extern const ControllerProvider<ForumTabController> forumTabProvider;

// The offer the market opens and highlights next.
class MarketFocusController final : public Controller<std::optional<qint64>> {
public:
    std::optional<qint64> build(Ref &ref) override;
    void set(std::optional<qint64> offerId) { setState(offerId); }
    void clear() { setState(std::nullopt); }
};

extern const ControllerProvider<MarketFocusController> marketFocusProvider;

// Whether the lead's list also shows assigned and withdrawn offers.
class MarketIncludeClosedController final : public Controller<bool> {
public:
    bool build(Ref &ref) override;
    void set(bool includeClosed) { setState(includeClosed); }
};

extern const ControllerProvider<MarketIncludeClosedController> marketIncludeClosedProvider;

struct MarketOffersKey {
    bool includeClosed = false;
    qint64 stationId = 0;
    friend bool operator==(const MarketOffersKey &, const MarketOffersKey &) = default;
};

[[nodiscard]] inline size_t qHash(const MarketOffersKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.includeClosed, key.stationId);
}

[[nodiscard]] QCoro::Task<QList<MarketOfferDto>> loadMarketOffers(Ref ref, MarketOffersKey key);
[[nodiscard]] QCoro::Task<QList<YearMonth>> loadMarketPlanMonths(Ref ref, qint64 stationId);
[[nodiscard]] int countMarketBadge(Ref &ref);

// A station's offers in the order of sortMarketOffers; fetched again on news
// from the notifications and on a return to the program. Released when unwatched.
extern const FutureProviderFamily<QList<MarketOfferDto>, MarketOffersKey> marketOffersProvider;
// The offers of the chosen station that wait for the signed-in person (the
// open list); 0 without a station or a list, the earlier list's count after
// a failed reload. Only a new station id rebuilds it.
extern const Provider<int> marketBadgeCountProvider;
// The months in which the station has a plan that is not closed, in the
// server's order, each once. Released when unwatched.
extern const FutureProviderFamily<QList<YearMonth>, qint64> marketPlanMonthsProvider;
