#include "core/repositories/my_shifts_providers.h"

#include "core/auth/session_providers.h"

QCoro::Task<QList<MyShiftDto>> loadMyShifts(Ref ref, YearMonth month)
{
    const auto repository = ref.watch(authRepositoryProvider);
    co_return co_await repository->getMyShifts(month.firstDay(), month.lastDay());
}
