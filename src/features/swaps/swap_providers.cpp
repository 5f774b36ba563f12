#include "features/swaps/swap_providers.h"

#include "core/notifications/notifications_revision.h"
#include "core/models/json_utils.h"
#include "core/repositories/swap_repository.h"
#include "core/session/session_controller.h"

QCoro::Task<SwapRequestDto> loadSwapDetail(Ref ref, qint64 swapId)
{
    (void)ref.watch(notificationsRevisionProvider);
    const auto repository = ref.watch(swapRepositoryProvider);
    co_return co_await repository->getSwap(swapId);
}

QCoro::Task<QSet<QString>> loadMyOpenSwapDays(Ref ref)
{
    if (!ref.watch(sessionProvider))
        co_return QSet<QString>{};
    (void)ref.watch(notificationsRevisionProvider);
    const auto repository = ref.watch(swapRepositoryProvider);
    const QList<SwapRequestDto> swaps = co_await repository->getMySwaps(SwapBox::All, SwapState::Open);
    QSet<QString> days;
    for (const SwapRequestDto &swap : swaps) {
        if (!swapStatusIsOpen(swap.status))
            continue;
        for (const SwapItemDto &item : swap.items)
            days.insert(dateToJson(item.date));
    }
    co_return days;
}
