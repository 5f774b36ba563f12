#include "core/repositories/my_shifts_providers.h"

#include "core/auth/session_providers.h"

#include <algorithm>

QCoro::Task<QList<MyShiftDto>> loadMyShifts(Ref ref, YearMonth month)
{
    const auto repository = ref.watch(authRepositoryProvider);
    QList<MyShiftDto> shifts = co_await repository->getMyShifts(month.firstDay(), month.lastDay());
    // By day only; entries of one day keep the server's order.
    std::stable_sort(shifts.begin(), shifts.end(),
                     [](const MyShiftDto &a, const MyShiftDto &b) { return a.date < b.date; });
    // A released or rebuilt load hands nothing on; the listener does not wait.
    if (ref.isCurrent())
        ref.read(myShiftsMonthHookProvider)->notify(month, shifts);
    co_return shifts;
}

const Provider<std::shared_ptr<MyShiftsMonthHook>> myShiftsMonthHookProvider(
    QStringLiteral("myShiftsMonthHook"), [](Ref &) { return std::make_shared<MyShiftsMonthHook>(); });

const FutureProviderFamily<QList<MyShiftDto>, YearMonth> myShiftsProvider(QStringLiteral("myShifts"), loadMyShifts);
