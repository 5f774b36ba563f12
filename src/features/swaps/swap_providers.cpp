#include "features/swaps/swap_providers.h"

#include "core/notifications/notifications_revision.h"
#include "core/repositories/swap_repository.h"

QCoro::Task<SwapRequestDto> loadSwapDetail(Ref ref, qint64 swapId)
{
    (void)ref.watch(notificationsRevisionProvider);
    const auto repository = ref.watch(swapRepositoryProvider);
    co_return co_await repository->getSwap(swapId);
}
