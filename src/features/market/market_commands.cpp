#include "features/market/market_commands.h"

#include "core/api/api_exception.h"
#include "core/home_widget/home_widget_sync.h"
#include "core/models/market_models.h"
#include "core/repositories/market_repository.h"
#include "core/repositories/my_shifts_providers.h"
#include "features/activity/log_providers.h"
#include "features/plan/plan_controller.h"

#include <QStringList>

namespace {

// Refusals that say the offers shown are no longer what the server holds.
bool showsStaleOffers(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(unwrapError(error));
    } catch (const ApiException &e) {
        return e.statusCode() == 409 || e.statusCode() == 404 || e.code() == u"INVALID_STATUS_TRANSITION";
    } catch (...) {
        return false;
    }
}

} // namespace

QCoro::Task<MarketOfferDto> MarketCommands::create(qint64 stationId, MarketOfferCreate offer) const
{
    if (!m_scope)
        throw StaleRefError();
    const std::shared_ptr<MarketRepository> repository = m_scope->read(marketRepositoryProvider);
    QPointer<ProviderScope> scope = m_scope;
    std::exception_ptr failure;
    try {
        MarketOfferDto created = co_await repository->create(stationId, std::move(offer));
        changed(false);
        co_return created;
    } catch (...) {
        failure = std::current_exception();
    }
    if (scope && showsStaleOffers(failure))
        changed(false);
    std::rethrow_exception(failure);
}

void MarketCommands::changed(bool planChanged) const
{
    if (!m_scope)
        return;
    // The market's own offer list joins here once the market screens exist.
    if (!planChanged)
        return;
    m_scope->invalidateFamily(planControllerProvider);
    m_scope->invalidateFamily(myShiftsProvider);
    m_scope->invalidateFamily(myPlanChangesProvider);
    m_scope->invalidateFamily(stationPlanChangesProvider);
    (void)m_scope->read(homeWidgetSyncProvider)->refresh();
}

QString describeMarketError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(unwrapError(error));
    } catch (const ApiException &e) {
        if (e.code() == u"VALIDATION_ERROR" && !e.fieldErrors().isEmpty()) {
            QStringList messages;
            for (const auto &[field, message] : e.fieldErrors())
                messages.append(message);
            return messages.join(QLatin1Char('\n'));
        }
        if (e.code() == u"INVALID_STATUS_TRANSITION" && !e.hasServerMessage())
            return QStringLiteral("Der Dienst ist nicht mehr zu haben.");
    } catch (...) {
    }
    return describeError(error);
}

const Provider<std::shared_ptr<MarketCommands>> marketCommandsProvider(
    QStringLiteral("marketCommands"), [](Ref &ref) { return std::make_shared<MarketCommands>(ref.scope()); });
