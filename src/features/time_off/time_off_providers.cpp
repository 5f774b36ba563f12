/*
 * Fetches the time-off data through the repository and derives the badge count and the balance
 * from providers that are already loaded. The loaders watch the notifications revision, and the
 * lists and the approvals summary also the resume tick, which is what makes them run again. The
 * user's own requests and the approvals depend on the session too, through two small providers,
 * and skip the repository when there is no user or no right. The count and the balance send no
 * request of their own; they follow the approvals and the account list.
 */
#include "features/time_off/time_off_providers.h"

#include "core/notifications/notifications_revision.h"
#include "core/repositories/time_off_repository.h"
#include "core/session/app_resume_tick.h"
#include "core/session/session_controller.h"
#include "core/settings/program_clock.h"
#include "features/time_off/time_off_texts.h"

namespace {

// The inbox's "done" tab looks this many calendar days back.
constexpr int kDoneTabDays = 90;

const Provider<std::optional<qint64>> timeOffUserIdProvider(QStringLiteral("timeOffUserId"), [](Ref &ref) {
    const std::optional<Session> session = ref.watch(sessionProvider);
    return session ? std::optional<qint64>(session->user.id) : std::nullopt;
});

const Provider<bool> timeOffMayAdministerProvider(QStringLiteral("timeOffMayAdminister"), [](Ref &ref) {
    const std::optional<Session> session = ref.watch(sessionProvider);
    return session && session->canAccessAdministration();
});

QCoro::Task<QList<TimeOffRequestDto>> loadMyRequests(Ref ref)
{
    (void)ref.watch(notificationsRevisionProvider);
    (void)ref.watch(appResumeTickProvider);
    // Everything is watched before the early return, so a run without a user still depends on the
    // id and loads once someone signs in.
    const std::optional<qint64> userId = ref.watch(timeOffUserIdProvider);
    const std::shared_ptr<TimeOffRepository> repository = ref.watch(timeOffRepositoryProvider);
    if (!userId)
        co_return QList<TimeOffRequestDto>{};
    co_return co_await repository->getMyRequests();
}

QCoro::Task<TimeOffRequestDto> loadRequest(Ref ref, TimeOffRequestKey key)
{
    (void)ref.watch(notificationsRevisionProvider);
    const std::shared_ptr<TimeOffRepository> repository = ref.watch(timeOffRepositoryProvider);
    co_return co_await repository->getRequest(key.stationId, key.requestId);
}

QCoro::Task<PendingApprovalsDto> loadApprovals(Ref ref)
{
    (void)ref.watch(notificationsRevisionProvider);
    (void)ref.watch(appResumeTickProvider);
    // Watched ahead of the check for the same reason: when the right is gained or lost, the
    // summary is worked out anew.
    const bool mayAdminister = ref.watch(timeOffMayAdministerProvider);
    const std::shared_ptr<TimeOffRepository> repository = ref.watch(timeOffRepositoryProvider);
    if (!mayAdminister)
        co_return PendingApprovalsDto{};
    co_return co_await repository->getMyApprovals();
}

QCoro::Task<QList<TimeOffRequestDto>> loadStationRequests(Ref ref, StationTimeOffKey key)
{
    (void)ref.watch(notificationsRevisionProvider);
    (void)ref.watch(appResumeTickProvider);
    const std::shared_ptr<TimeOffRepository> repository = ref.watch(timeOffRepositoryProvider);
    // The clock is read, not watched, so the day is fixed at each load and a new day alone does
    // not fetch again. An empty clock falls back to the system time.
    const ProgramClock clock = ref.read(clockProvider);
    const QDate today = (clock ? clock() : QDateTime::currentDateTime()).date();
    QList<TimeOffStatus> statuses;
    std::optional<QDate> from;
    // Open passes no start date, so a request still waiting is not cut off by its age. Approved
    // starts today. Done goes back kDoneTabDays: on 10 June the start is 12 March.
    switch (key.tab) {
    case TimeOffInboxTab::Open:
        statuses = {TimeOffStatus::Requested};
        break;
    case TimeOffInboxTab::Approved:
        statuses = {TimeOffStatus::Approved};
        from = today;
        break;
    case TimeOffInboxTab::Done:
        statuses = {TimeOffStatus::Rejected, TimeOffStatus::Withdrawn, TimeOffStatus::Revoked};
        from = today.addDays(-kDoneTabDays);
        break;
    }
    co_return co_await repository->getStationRequests(key.stationId, std::move(statuses), from);
}

int countOpenApprovals(Ref &ref)
{
    // Until a summary has been loaded there is no value and the badge counts 0.
    const AsyncValue<PendingApprovalsDto> approvals = ref.watch(timeOffApprovalsProvider);
    return approvals.hasValue() ? int(approvals.value().openTimeOffRequests) : 0;
}

std::optional<AccountBalanceDto> balanceOf(Ref &ref, AccountOwner owner)
{
    // Watches the owner's account list, so the balance follows each change to it. None can mean
    // that the list has no value yet or that timeOffBalanceOf() found no fitting account.
    const AsyncValue<QList<AccountBalanceDto>> accounts = ref.watch(userAccountsProvider(owner));
    if (!accounts.hasValue())
        return std::nullopt;
    return timeOffBalanceOf(accounts.value());
}

} // namespace

const ControllerProvider<TimeOffFocusController> timeOffFocusProvider(QStringLiteral("timeOffFocus"));

const FutureProvider<QList<TimeOffRequestDto>> myTimeOffRequestsProvider(
    QStringLiteral("myTimeOffRequests"), loadMyRequests, ProviderBase::Lifetime::AutoDispose);

const FutureProviderFamily<TimeOffRequestDto, TimeOffRequestKey> timeOffRequestProvider(
    QStringLiteral("timeOffRequest"), loadRequest, ProviderBase::Lifetime::KeepAlive);

const FutureProvider<PendingApprovalsDto> timeOffApprovalsProvider(
    QStringLiteral("timeOffApprovals"), loadApprovals, ProviderBase::Lifetime::AutoDispose);

const FutureProviderFamily<QList<TimeOffRequestDto>, StationTimeOffKey> stationTimeOffRequestsProvider(
    QStringLiteral("stationTimeOffRequests"), loadStationRequests, ProviderBase::Lifetime::KeepAlive);

const Provider<int> openTimeOffApprovalCountProvider(QStringLiteral("openTimeOffApprovalCount"), countOpenApprovals,
                                                     ProviderBase::Lifetime::AutoDispose);

const ProviderFamily<std::optional<AccountBalanceDto>, AccountOwner> timeOffBalanceProvider(
    QStringLiteral("timeOffBalance"), balanceOf, ProviderBase::Lifetime::KeepAlive);

std::optional<AccountOwner> timeOffOwnerOf(const std::optional<Session> &session, qint64 userId)
{
    // The organisation comes from the session but the user id from the caller, so this also works
    // for someone other than the signed-in user.
    if (!session || !session->organization)
        return std::nullopt;
    return AccountOwner{session->organization->organizationId, userId};
}
