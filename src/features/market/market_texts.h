#pragma once

// The market's small rules that other features share.

struct ShiftTypeDto;

// Active and of a working category (day, night, on call, training).
[[nodiscard]] bool isMarketShiftType(const ShiftTypeDto &type);
