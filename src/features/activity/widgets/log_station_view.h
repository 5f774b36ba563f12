#pragma once

// The station view of the log: the short kind of a change in its table.

#include "core/models/plan_change_models.h"

#include <QString>

// "Abgelehnt", the account label of time off, else the kind's label.
[[nodiscard]] QString logKindShort(const PlanChange &change);
