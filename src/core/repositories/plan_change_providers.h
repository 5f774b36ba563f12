#pragma once

// The plan-change logs as the plan's writes invalidate them: the user's own
// changes of a month and a station's changes of a month. Plain fetches for
// now; the activity feature adds its refresh triggers when it takes them over.

#include "core/models/calendar_types.h"
#include "core/models/plan_change_models.h"
#include "core/state/provider.h"

#include <QHashFunctions>

struct StationPlanChangesKey {
    YearMonth month;
    qint64 stationId = 0;
    friend bool operator==(const StationPlanChangesKey &, const StationPlanChangesKey &) = default;
};

[[nodiscard]] inline size_t qHash(const StationPlanChangesKey &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.month, key.stationId);
}

[[nodiscard]] QCoro::Task<PlanChanges> loadMyPlanChanges(Ref ref, YearMonth month);
[[nodiscard]] QCoro::Task<PlanChanges> loadStationPlanChanges(Ref ref, StationPlanChangesKey key);

inline const FutureProviderFamily<PlanChanges, YearMonth> myPlanChangesProvider(QStringLiteral("myPlanChanges"),
                                                                                loadMyPlanChanges);
inline const FutureProviderFamily<PlanChanges, StationPlanChangesKey> stationPlanChangesProvider(
    QStringLiteral("stationPlanChanges"), loadStationPlanChanges);
