/*
 * Sends each market write along one path: a command takes the repository from the scope, starts
 * the request there and passes the task to run(), which awaits it and picks the reloads that
 * follow. Only assign() asks for the wide reload that includes the plans. changed() triggers the
 * same reloads without a write of its own. The last definitions supply the error wordings and the
 * provider that builds the commands for a scope.
 */
#include "features/market/market_commands.h"

#include "core/api/api_exception.h"
#include "core/api/error_texts.h"
#include "core/api/write_frame.h"
#include "core/home_widget/home_widget_sync.h"
#include "core/models/market_models.h"
#include "core/repositories/market_repository.h"
#include "core/repositories/my_shifts_providers.h"
#include "features/activity/log_providers.h"
#include "features/market/market_providers.h"
#include "features/plan/plan_controller.h"

#include <QStringList>

namespace {

std::shared_ptr<MarketRepository> repositoryOf(const QPointer<ProviderScope> &scope)
{
    // The QPointer turns null once the scope is destroyed. The throw happens inside the calling
    // coroutine, so the failure surfaces where the command's task is awaited.
    if (!scope)
        throw StaleRefError();
    return scope->read(marketRepositoryProvider);
}

void refresh(ProviderScope &scope, bool planChanged)
{
    scope.invalidateFamily(marketOffersProvider);
    // The offer lists are dropped in both cases; the early return spares the plans a reload after
    // a write that left them alone.
    if (!planChanged)
        return;
    scope.invalidateFamily(planControllerProvider);
    scope.invalidateFamily(myShiftsProvider);
    scope.invalidateFamily(myPlanChangesProvider);
    scope.invalidateFamily(stationPlanChangesProvider);
    // Not awaited: the snapshot follows in its own time.
    (void)scope.read(homeWidgetSyncProvider)->refresh();
}

void refreshOffers(ProviderScope &scope)
{
    refresh(scope, false);
}

void refreshOffersAndPlans(ProviderScope &scope)
{
    refresh(scope, true);
}

} // namespace

// The scope, not this object, is what must outlive the wait: the commands
// object belongs to it.
QCoro::Task<MarketOfferDto> MarketCommands::run(QCoro::Task<MarketOfferDto> action, bool planChanged) const
{
    // Whatever the command: a stale refusal changed no plan.
    const WriteReload afterSuccess = planChanged ? &refreshOffersAndPlans : &refreshOffers;
    co_return co_await runWrite(m_scope, std::move(action), afterSuccess, &refreshOffers);
}

// The parameters come by value because the coroutine's frame then keeps them, while a reference
// could dangle after the first suspension.
QCoro::Task<MarketOfferDto> MarketCommands::create(qint64 stationId, MarketOfferCreate offer) const
{
    QCoro::Task<MarketOfferDto> action = repositoryOf(m_scope)->create(stationId, std::move(offer));
    co_return co_await run(std::move(action));
}

QCoro::Task<MarketOfferDto> MarketCommands::apply(MarketOfferDto offer, QString comment) const
{
    QCoro::Task<MarketOfferDto> action = repositoryOf(m_scope)->apply(offer.id, std::move(comment));
    co_return co_await run(std::move(action));
}

QCoro::Task<MarketOfferDto> MarketCommands::withdraw(MarketOfferDto offer) const
{
    QCoro::Task<MarketOfferDto> action = repositoryOf(m_scope)->withdraw(offer.id);
    co_return co_await run(std::move(action));
}

QCoro::Task<MarketOfferDto> MarketCommands::cancel(MarketOfferDto offer) const
{
    QCoro::Task<MarketOfferDto> action = repositoryOf(m_scope)->cancel(offer.id);
    co_return co_await run(std::move(action));
}

QCoro::Task<MarketOfferDto> MarketCommands::assign(MarketOfferDto offer, qint64 userId) const
{
    QCoro::Task<MarketOfferDto> action = repositoryOf(m_scope)->assign(offer.id, userId);
    // True because an assignment enters the duty in the roster, so the plan views are out of date
    // too.
    co_return co_await run(std::move(action), true);
}

void MarketCommands::changed(bool planChanged) const
{
    // Without a scope nothing is left to refresh, so this returns quietly where the writes throw.
    if (m_scope)
        refresh(*m_scope, planChanged);
}

namespace {

constexpr ErrorText kMarketErrorRows[] = {
    {.code = u"VALIDATION_ERROR", .wording = ErrorWording::FieldLines},
    {.code = u"INVALID_STATUS_TRANSITION", .text = u"Der Dienst ist nicht mehr zu haben.", .wording = ErrorWording::ServerMessageFirst},
};

} // namespace

const ErrorTexts marketErrorTexts{kMarketErrorRows};

const Provider<std::shared_ptr<MarketCommands>> marketCommandsProvider(
    QStringLiteral("marketCommands"), [](Ref &ref) { return std::make_shared<MarketCommands>(ref.scope()); });
