#pragma once

// The signed-in user's own entries of a month (GET /me/shifts from the first
// to the last day), earliest day first. The writes of other areas invalidate
// the family; it sits in core so that they can without linking my shifts.

#include "core/models/calendar_types.h"
#include "core/models/me_models.h"
#include "core/state/provider.h"

#include <QList>

[[nodiscard]] QCoro::Task<QList<MyShiftDto>> loadMyShifts(Ref ref, YearMonth month);

inline const FutureProviderFamily<QList<MyShiftDto>, YearMonth> myShiftsProvider(QStringLiteral("myShifts"), loadMyShifts);
