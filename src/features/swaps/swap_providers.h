#pragma once

// The member's and a station's swap requests, one request by id, and what
// the badges, the administration menu and the calendars count of them.
//
//   watchProvider(this, scope, swapDetailProvider(12), [this](const AsyncValue<SwapRequestDto> &swap) { … });
//   const int open = scope.read(incomingOpenSwapCountProvider);

#include "core/models/swap_enums.h"
#include "core/models/swap_models.h"
#include "core/state/provider.h"

#include <QHashFunctions>
#include <QList>
#include <QSet>
#include <QString>

[[nodiscard]] inline size_t qHash(SwapBox box, size_t seed = 0) noexcept
{
    return qHash(int(box), seed);
}

[[nodiscard]] QCoro::Task<QList<SwapRequestDto>> loadMySwaps(Ref ref, SwapBox box);
[[nodiscard]] QCoro::Task<QList<SwapRequestDto>> loadStationSwaps(Ref ref, qint64 stationId);
[[nodiscard]] QCoro::Task<SwapRequestDto> loadSwapDetail(Ref ref, qint64 swapId);

// The three lists stay once created; each fetches again on news from the
// notifications and with a new repository (another account or server).
// The member's requests of one box, in every state.
extern const FutureProviderFamily<QList<SwapRequestDto>, SwapBox> mySwapsProvider;
// A station's requests, in every state.
extern const FutureProviderFamily<QList<SwapRequestDto>, qint64> stationSwapsProvider;
// One request by id.
extern const FutureProviderFamily<SwapRequestDto, qint64> swapDetailProvider;

[[nodiscard]] int countIncomingOpenSwaps(Ref &ref);
[[nodiscard]] int countPendingApprovals(Ref &ref);
[[nodiscard]] AsyncValue<QSet<QString>> collectMyOpenSwapDays(Ref &ref);
[[nodiscard]] AsyncValue<QList<SwapRequestDto>> mergeMySwaps(Ref &ref);

// The counters never fail: a list without a value counts as empty, one that
// reloads or failed to reload counts what it held before.
// Incoming requests still waiting for the member's answer that the member may accept; 0 without a session.
extern const Provider<int> incomingOpenSwapCountProvider;
// Requests of the selected station awaiting the lead; 0 (and nothing
// fetched) without a session, a selected station or the right to administer it.
extern const Provider<int> pendingApprovalCountProvider;
// The days (YYYY-MM-DD) of every item of the member's open requests; empty
// without a session. Always data: it reads the lists, it never fetches.
extern const Provider<AsyncValue<QSet<QString>>> myOpenSwapDaysProvider;
// Incoming and outgoing in one list: each request once, newest first, open
// ones before the others. Loading until both boxes have a value; the
// incoming box's error wins over the outgoing one's.
extern const Provider<AsyncValue<QList<SwapRequestDto>>> allMySwapsProvider;

// The open requests in their order, then all others in theirs.
[[nodiscard]] QList<SwapRequestDto> sortSwaps(const QList<SwapRequestDto> &swaps);
// Each request once, at its first place with the record of its last
// occurrence; newest first by createdAt (ties keep that order), then sortSwaps.
[[nodiscard]] QList<SwapRequestDto> mergeSwapBoxes(const QList<SwapRequestDto> &incoming,
                                                   const QList<SwapRequestDto> &outgoing);
