#include "features/time_off/time_off_providers.h"

#include "core/repositories/time_off_repository.h"

QCoro::Task<QList<TimeOffRequestDto>> loadStationTimeOffRequests(Ref ref, qint64 stationId)
{
    const std::shared_ptr<TimeOffRepository> repository = ref.watch(timeOffRepositoryProvider);
    co_return co_await repository->getStationRequests(stationId, {});
}

QCoro::Task<PendingApprovalsDto> loadTimeOffApprovals(Ref ref)
{
    const std::shared_ptr<TimeOffRepository> repository = ref.watch(timeOffRepositoryProvider);
    co_return co_await repository->getMyApprovals();
}

QCoro::Task<QList<TimeOffRequestDto>> loadMyTimeOffRequests(Ref ref)
{
    const std::shared_ptr<TimeOffRepository> repository = ref.watch(timeOffRepositoryProvider);
    co_return co_await repository->getMyRequests();
}

QCoro::Task<TimeOffRequestDto> loadTimeOffRequest(Ref ref, TimeOffRequestKey key)
{
    const std::shared_ptr<TimeOffRepository> repository = ref.watch(timeOffRepositoryProvider);
    co_return co_await repository->getRequest(key.stationId, key.requestId);
}

const ControllerProvider<TimeOffFocusController> timeOffFocusProvider(QStringLiteral("timeOffFocus"));

const FutureProviderFamily<QList<TimeOffRequestDto>, qint64> stationTimeOffRequestsProvider(
    QStringLiteral("stationTimeOffRequests"), loadStationTimeOffRequests);

const FutureProvider<PendingApprovalsDto> timeOffApprovalsProvider(QStringLiteral("timeOffApprovals"),
                                                                   loadTimeOffApprovals,
                                                                   ProviderBase::Lifetime::AutoDispose);

const FutureProvider<QList<TimeOffRequestDto>> myTimeOffRequestsProvider(
    QStringLiteral("myTimeOffRequests"), loadMyTimeOffRequests, ProviderBase::Lifetime::AutoDispose);

const FutureProviderFamily<TimeOffRequestDto, TimeOffRequestKey> timeOffRequestProvider(
    QStringLiteral("timeOffRequest"), loadTimeOffRequest);
