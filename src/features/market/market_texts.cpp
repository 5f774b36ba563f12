#include "features/market/market_texts.h"

#include "core/models/shift_type_models.h"

bool isMarketShiftType(const ShiftTypeDto &type)
{
    if (!type.active)
        return false;
    switch (type.category) {
    case ShiftCategory::Day:
    case ShiftCategory::Night:
    case ShiftCategory::OnCall:
    case ShiftCategory::Training:
        return true;
    default:
        return false;
    }
}
