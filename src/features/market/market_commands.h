#pragma once

// The market's writes. Each returns the offer as the server answers it and
// refreshes what it changed: the offer lists, and after an assignment also
// the plans, my shifts, both plan-change logs and the home-widget snapshot.
// A refusal that shows the shown offers to be stale (404, 409,
// "INVALID_STATUS_TRANSITION") refreshes only the offer lists before the
// same failure is passed on; any other failure refreshes nothing.
//
//   const MarketOfferDto offer = co_await scope.read(marketCommandsProvider)->apply(offer, comment);

#include "core/state/provider.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <exception>
#include <memory>

struct ErrorTexts;
struct MarketOfferCreate;
struct MarketOfferDto;

class MarketCommands final {
public:
    explicit MarketCommands(ProviderScope &scope) : m_scope(&scope) {}

    // Posts the offer to the station's market.
    [[nodiscard]] QCoro::Task<MarketOfferDto> create(qint64 stationId, MarketOfferCreate offer) const;
    // The signed-in member applies; the comment is trimmed, nothing left sends none.
    [[nodiscard]] QCoro::Task<MarketOfferDto> apply(MarketOfferDto offer, QString comment) const;
    // Takes back the signed-in member's own application.
    [[nodiscard]] QCoro::Task<MarketOfferDto> withdraw(MarketOfferDto offer) const;
    // The lead withdraws the whole offer.
    [[nodiscard]] QCoro::Task<MarketOfferDto> cancel(MarketOfferDto offer) const;
    // The lead gives the duty to the applicant; the server enters it in the roster.
    [[nodiscard]] QCoro::Task<MarketOfferDto> assign(MarketOfferDto offer, qint64 userId) const;

    // The offer lists (every member); with planChanged also the plans and
    // what follows them. For writes made past these commands too.
    void changed(bool planChanged = false) const;

private:
    [[nodiscard]] QCoro::Task<MarketOfferDto> run(QCoro::Task<MarketOfferDto> action, bool planChanged = false) const;

    QPointer<ProviderScope> m_scope;
};

extern const Provider<std::shared_ptr<MarketCommands>> marketCommandsProvider;

// The German texts of failed market writes, for describeError.
extern const ErrorTexts marketErrorTexts;
