#pragma once

// The market's state holders that other features set before they open it,
// and the station's offers.
//
//   scope.controller(marketFocusProvider).set(offerId);   // the market opens and highlights it
//   scope.invalidateFamily(marketOffersProvider);

#include "core/models/market_models.h"
#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <optional>

enum class ForumTab { Market, Swaps };

// The tab the Forum shows next; none opens the hub. Back to none when the
// active account changes.
class ForumTabController final : public Controller<std::optional<ForumTab>> {
public:
    std::optional<ForumTab> build(Ref &ref) override;
    void set(std::optional<ForumTab> tab) { setState(tab); }
};

extern const ControllerProvider<ForumTabController> forumTabProvider;

// The offer the market opens and highlights next; none by default.
class MarketFocusController final : public Controller<std::optional<qint64>> {
public:
    std::optional<qint64> build(Ref &) override { return std::nullopt; }
    void set(std::optional<qint64> offerId) { setState(offerId); }
    void clear() { setState(std::nullopt); }
};

extern const ControllerProvider<MarketFocusController> marketFocusProvider;

[[nodiscard]] QCoro::Task<QList<MarketOfferDto>> loadMarketOffers(Ref ref, qint64 stationId);
// The open offers of a station, by station id.
extern const FutureProviderFamily<QList<MarketOfferDto>, qint64> marketOffersProvider;
