#pragma once

// The signed-in user's own shifts of a month, as the writes of other areas
// invalidate them. A plain fetch for now; the my-shifts feature takes it over
// with its order and the hand-over to the home widget.

#include "core/models/calendar_types.h"
#include "core/models/me_models.h"
#include "core/state/provider.h"

#include <QList>

[[nodiscard]] QCoro::Task<QList<MyShiftDto>> loadMyShifts(Ref ref, YearMonth month);

inline const FutureProviderFamily<QList<MyShiftDto>, YearMonth> myShiftsProvider(QStringLiteral("myShifts"), loadMyShifts);
