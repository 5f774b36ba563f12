/*
 * Loads swap requests through the repository and derives the counts, day set and merged list that
 * other screens watch. The three load functions back keep-alive families, and a new notification
 * revision or another repository runs them again. The derived functions watch those families as
 * AsyncValue, so they work on what a list holds at the moment instead of waiting for a request.
 * Merging has a fixed order: unique by id, then newest first, then open before closed.
 */
#include "features/swaps/swap_providers.h"

#include "core/models/json_utils.h"
#include "core/notifications/notifications_revision.h"
#include "core/repositories/swap_repository.h"
#include "core/session/session_controller.h"

#include <QHash>

#include <algorithm>

// The revision's value is dropped on purpose: watching it is what makes news trigger another
// fetch. Both watches come before the co_await, so they are in place while the request is still
// under way.
QCoro::Task<QList<SwapRequestDto>> loadMySwaps(Ref ref, SwapBox box)
{
    (void)ref.watch(notificationsRevisionProvider);
    const auto repository = ref.watch(swapRepositoryProvider);
    co_return co_await repository->getMySwaps(box, SwapState::All);
}

QCoro::Task<QList<SwapRequestDto>> loadStationSwaps(Ref ref, qint64 stationId)
{
    (void)ref.watch(notificationsRevisionProvider);
    const auto repository = ref.watch(swapRepositoryProvider);
    co_return co_await repository->getStationSwaps(stationId);
}

QCoro::Task<SwapRequestDto> loadSwapDetail(Ref ref, qint64 swapId)
{
    (void)ref.watch(notificationsRevisionProvider);
    const auto repository = ref.watch(swapRepositoryProvider);
    co_return co_await repository->getSwap(swapId);
}

namespace {

// What a list held last, also while it reloads or after a failed reload.
QList<SwapRequestDto> heldSwaps(const AsyncValue<QList<SwapRequestDto>> &list)
{
    // value() is read only behind hasValue(); a list that has not loaded yet becomes an empty one.
    return list.hasValue() ? list.value() : QList<SwapRequestDto>{};
}

} // namespace

// Pending alone is not enough: a pending request that this member may not accept is left out.
// Three pending requests, one of them without the accept permission, count as 2.
int countIncomingOpenSwaps(Ref &ref)
{
    if (!ref.watch(sessionProvider))
        return 0;
    const QList<SwapRequestDto> swaps = heldSwaps(ref.watch(mySwapsProvider(SwapBox::Incoming)));
    return int(std::count_if(swaps.cbegin(), swaps.cend(), [](const SwapRequestDto &swap) {
        return swap.status == SwapStatus::Pending && swap.permissions.accept;
    }));
}

int countPendingApprovals(Ref &ref)
{
    // The checks build on each other: the session is tested before its station, and the station
    // before its id becomes the family's key below.
    const std::optional<Session> session = ref.watch(sessionProvider);
    if (!session || !session->station || !session->canAdministerStation())
        return 0;
    const QList<SwapRequestDto> swaps = heldSwaps(ref.watch(stationSwapsProvider(session->station->id)));
    return int(std::count_if(swaps.cbegin(), swaps.cend(),
                             [](const SwapRequestDto &swap) { return swap.status == SwapStatus::AwaitingApproval; }));
}

// Being a set, the result holds a day once even when items of several open requests fall on it.
AsyncValue<QSet<QString>> collectMyOpenSwapDays(Ref &ref)
{
    QSet<QString> days;
    if (!ref.watch(sessionProvider))
        return AsyncValue<QSet<QString>>::data(days);
    for (const SwapRequestDto &swap : heldSwaps(ref.watch(mySwapsProvider(SwapBox::All)))) {
        if (!swapStatusIsOpen(swap.status))
            continue;
        for (const SwapItemDto &item : swap.items)
            days.insert(dateToJson(item.date));
    }
    return AsyncValue<QSet<QString>>::data(days);
}

QList<SwapRequestDto> sortSwaps(const QList<SwapRequestDto> &swaps)
{
    // Two passes instead of a sort keep each group in its input order: closed A, open B, closed C,
    // open D becomes B, D, A, C.
    QList<SwapRequestDto> sorted;
    sorted.reserve(swaps.size());
    for (const SwapRequestDto &swap : swaps) {
        if (swapStatusIsOpen(swap.status))
            sorted.append(swap);
    }
    for (const SwapRequestDto &swap : swaps) {
        if (!swapStatusIsOpen(swap.status))
            sorted.append(swap);
    }
    return sorted;
}

QList<SwapRequestDto> mergeSwapBoxes(const QList<SwapRequestDto> &incoming, const QList<SwapRequestDto> &outgoing)
{
    // A QHash has no dependable order, so the first places are kept apart. Incoming 5, 7 and
    // outgoing 7, 9 give the order 5, 7, 9, and insert() replaces the record of 7 with the
    // outgoing one.
    QList<qint64> order;
    QHash<qint64, SwapRequestDto> byId;
    for (const QList<SwapRequestDto> *box : {&incoming, &outgoing}) {
        for (const SwapRequestDto &swap : *box) {
            if (!byId.contains(swap.id))
                order.append(swap.id);
            byId.insert(swap.id, swap);
        }
    }
    QList<SwapRequestDto> merged;
    merged.reserve(order.size());
    for (const qint64 id : order)
        merged.append(byId.value(id));
    // Stable, so that equal times keep the order from above; sortSwaps() then moves the open ones
    // forward without disturbing the dates inside each group.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const SwapRequestDto &a, const SwapRequestDto &b) { return a.createdAt > b.createdAt; });
    return sortSwaps(merged);
}

AsyncValue<QList<SwapRequestDto>> mergeMySwaps(Ref &ref)
{
    using Value = AsyncValue<QList<SwapRequestDto>>;
    const Value incoming = ref.watch(mySwapsProvider(SwapBox::Incoming));
    const Value outgoing = ref.watch(mySwapsProvider(SwapBox::Outgoing));
    // Values are tested before errors, so a box that still holds its list after a failed reload
    // stays on show. If one box failed without a value, the error is returned even while the other
    // still loads.
    if (incoming.hasValue() && outgoing.hasValue())
        return Value::data(mergeSwapBoxes(incoming.value(), outgoing.value()));
    if (incoming.hasError())
        return Value::error(incoming.error());
    if (outgoing.hasError())
        return Value::error(outgoing.error());
    return Value::loading();
}

const FutureProviderFamily<QList<SwapRequestDto>, SwapBox> mySwapsProvider(
    QStringLiteral("mySwaps"), loadMySwaps, ProviderBase::Lifetime::KeepAlive);

const FutureProviderFamily<QList<SwapRequestDto>, qint64> stationSwapsProvider(
    QStringLiteral("stationSwaps"), loadStationSwaps, ProviderBase::Lifetime::KeepAlive);

const FutureProviderFamily<SwapRequestDto, qint64> swapDetailProvider(
    QStringLiteral("swapDetail"), loadSwapDetail, ProviderBase::Lifetime::KeepAlive);

// The derived values need no keep-alive: they can be computed again from the lists, which stay.
const Provider<int> incomingOpenSwapCountProvider(QStringLiteral("incomingOpenSwapCount"),
                                                  countIncomingOpenSwaps, ProviderBase::Lifetime::AutoDispose);

const Provider<int> pendingApprovalCountProvider(QStringLiteral("pendingApprovalCount"),
                                                 countPendingApprovals, ProviderBase::Lifetime::AutoDispose);

const Provider<AsyncValue<QSet<QString>>> myOpenSwapDaysProvider(
    QStringLiteral("myOpenSwapDays"), collectMyOpenSwapDays, ProviderBase::Lifetime::AutoDispose);

const Provider<AsyncValue<QList<SwapRequestDto>>> allMySwapsProvider(
    QStringLiteral("allMySwaps"), mergeMySwaps, ProviderBase::Lifetime::AutoDispose);
