#pragma once

// What other areas watch of the activity log. For now only the time of the
// newest change made by someone else, read straight from the repository; the
// activity feature takes it over with the rest of its providers.

#include "core/state/provider.h"

#include <QDateTime>

#include <optional>

[[nodiscard]] QCoro::Task<std::optional<QDateTime>> loadActivityNewestByOthers(Ref ref);

// The time of the first entry of the recent activity list that names an
// actor, or none. Released when nothing watches it.
inline const FutureProvider<std::optional<QDateTime>> activityNewestByOthersProvider(
    QStringLiteral("activityNewestByOthers"), loadActivityNewestByOthers, ProviderBase::Lifetime::AutoDispose);
