#pragma once

// Whether the signed-in user may change one cell of a month plan: the own
// row (any row for a station administrator) within the user's writing limit;
// before the own turn only an empty or wish-free cell. The grid and the day
// actions of my shifts ask the same question, so neither offers an editor
// that the server would then refuse.

#include "features/roster/plan_keys.h"

class MonthPlanDto;
struct Session;

[[nodiscard]] bool mayEditCell(const Session &session, const MonthPlanDto &plan, const CellRef &cell);
