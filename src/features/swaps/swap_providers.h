#pragma once

// The swap requests other screens look at by id.
//
//   watchProvider(this, scope, swapDetailProvider(12), [this](const AsyncValue<SwapRequestDto> &swap) { … });

#include "core/models/swap_models.h"
#include "core/state/provider.h"

// One swap request by id; loads again when the notifications report news.
[[nodiscard]] QCoro::Task<SwapRequestDto> loadSwapDetail(Ref ref, qint64 swapId);
inline const FutureProviderFamily<SwapRequestDto, qint64> swapDetailProvider(QStringLiteral("swapDetail"),
                                                                            loadSwapDetail);
