#pragma once

// The swap requests other screens look at by id.
//
//   watchProvider(this, scope, swapDetailProvider(12), [this](const AsyncValue<SwapRequestDto> &swap) { … });

#include "core/models/swap_models.h"
#include "core/state/provider.h"

#include <QSet>
#include <QString>

// One swap request by id; loads again when the notifications report news.
[[nodiscard]] QCoro::Task<SwapRequestDto> loadSwapDetail(Ref ref, qint64 swapId);
inline const FutureProviderFamily<SwapRequestDto, qint64> swapDetailProvider(QStringLiteral("swapDetail"),
                                                                            loadSwapDetail);

// The days (YYYY-MM-DD) of every item of the user's open swap requests;
// empty without a session.
[[nodiscard]] QCoro::Task<QSet<QString>> loadMyOpenSwapDays(Ref ref);
inline const FutureProvider<QSet<QString>> myOpenSwapDaysProvider(QStringLiteral("myOpenSwapDays"), loadMyOpenSwapDays,
                                                                  ProviderBase::Lifetime::AutoDispose);
