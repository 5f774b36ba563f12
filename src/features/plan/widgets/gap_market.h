#pragma once

// What closes a staffing gap through the shift market, and the action that
// does it. The gap menu and the day panel's gap actions share both: the
// rule (gapMarketOf) and the one executor (runGapMarket).
//
//   const GapMarket market = gapMarketOf(*plan, date, gap, today);
//   tile->setSubtitle(market.subtitle(gap));
//   const GapMarketScope scope = GapMarketScope::read(providers, key);   // at the tap
//   const std::optional<QString> error = co_await runGapMarket(origin, scope, date, gap);

#include "core/models/plan_models.h"
#include "core/models/shift_type_models.h"
#include "core/models/validation_models.h"
#include "features/roster/plan_keys.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class MarketCommands;
class MarketRepository;
class ProviderScope;
class QWidget;

enum class GapMarketMode {
    Create,    // missing duties remain and a shift type fits: offers are created directly
    Form,      // missing duties remain, no shift type fits: the offer form opens prefilled
    Withdraw,  // the open offers cover the gap and nobody applied: a tap withdraws them
    Decide,    // the open offers cover the gap and someone applied: the lead decides in the market
    Past,      // the day lies before today
    Closed,    // the plan is closed
};

struct GapMarket {
    GapMarketMode mode = GapMarketMode::Form;
    std::optional<ShiftTypeDto> shiftType;  // set for Create
    qint64 count = 0;                       // offers still to create (Create, Form)
    QList<MarketOfferMarkerDto> offers;     // the day's open offers that match the gap

    [[nodiscard]] qint64 applicants() const;
    // The line under the market action.
    [[nodiscard]] QString subtitle(const StaffingStatusDto &status) const;
};

// The gaps of the day's staffing in the validation; none without a summary.
[[nodiscard]] QList<StaffingStatusDto> staffingGapsOf(const MonthPlanDto &plan, const QDate &date);
[[nodiscard]] GapMarket gapMarketOf(const MonthPlanDto &plan, const QDate &date, const StaffingStatusDto &status,
                                    const QDate &today);
// The first market shift type of the plan whose code is the rule's shift code.
[[nodiscard]] std::optional<ShiftTypeDto> gapShiftType(const MonthPlanDto &plan, const StaffingStatusDto &status);
// "1 von 3 · es fehlen 2"
[[nodiscard]] QString gapCountText(const StaffingStatusDto &status);
// "Schon im Marktplatz: 2 × F (2 Meldungen), 1 × 07:00–12:00"
[[nodiscard]] QString gapMarketNote(const QList<MarketOfferMarkerDto> &offers);
// The label of the rule's qualification; empty without one.
[[nodiscard]] QString ruleQualificationLabel(const StaffingStatusDto &status);
// Required minus the qualified people counted, when the rule names a qualification.
[[nodiscard]] qint64 qualifiedShortfall(const StaffingStatusDto &status);

// Everything the action needs, read once at the tap: it is used even when
// the plan reloads or the menu that started it goes away meanwhile.
struct GapMarketScope {
    PlanKey key;
    MonthPlanPtr plan;  // null while none is held
    QDate today;
    QPointer<ProviderScope> providers;  // the plan's controller and the Forum tab live there
    std::shared_ptr<MarketRepository> repository;
    std::shared_ptr<MarketCommands> commands;

    [[nodiscard]] static GapMarketScope read(ProviderScope &scope, const PlanKey &key);
};

// Runs the action of the gap's current mode. Sheets, navigation and messages
// start from origin, and only while it exists. Completes with the error text
// to show, or none.
[[nodiscard]] QCoro::Task<std::optional<QString>> runGapMarket(QPointer<QWidget> origin, GapMarketScope scope,
                                                              QDate date, StaffingStatusDto status);
