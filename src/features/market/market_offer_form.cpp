#include "features/market/market_offer_form.h"

#include "core/router/route_pages.h"
#include "core/widgets/widget_tasks.h"

#include <QVariant>

QCoro::Task<void> openMarketOfferForm(QWidget *context, qint64 stationId, QDate date, std::optional<LocalTime> start,
                                      std::optional<LocalTime> end)
{
    SheetBuilder builder = [stationId, date, start, end](ModalOverlay *, std::function<void()>) -> QWidget * {
        auto *page = new PlaceholderPage(QStringLiteral("/market"));
        page->setObjectName(QStringLiteral("market-offer-form"));
        page->setMinimumHeight(160);
        page->setProperty("stationId", stationId);
        page->setProperty("date", date);
        page->setProperty("start", start ? start->toString() : QString());
        page->setProperty("end", end ? end->toString() : QString());
        return page;
    };
    co_await awaitAdaptiveSheet(context, std::move(builder), {.maxWidth = 620});
}
