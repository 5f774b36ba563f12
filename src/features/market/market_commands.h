#pragma once

// The market's writes. Each refreshes what it changed; a refusal that shows
// the shown offers to be stale (404, 409, "INVALID_STATUS_TRANSITION")
// refreshes the offers before the failure is passed on.

#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <memory>

struct MarketOfferCreate;
struct MarketOfferDto;

class MarketCommands final {
public:
    explicit MarketCommands(ProviderScope &scope) : m_scope(&scope) {}

    // Posts the offer to the station's market.
    [[nodiscard]] QCoro::Task<MarketOfferDto> create(qint64 stationId, MarketOfferCreate offer) const;
    // The market's lists; with planChanged also the plans and what follows them.
    void changed(bool planChanged = false) const;

private:
    QPointer<ProviderScope> m_scope;
};

extern const Provider<std::shared_ptr<MarketCommands>> marketCommandsProvider;

// The German text of a failed market write.
[[nodiscard]] QString describeMarketError(std::exception_ptr error);
