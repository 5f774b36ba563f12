#pragma once

// Plan values of the log tests: a duty with a code, an own time and a free day.

#include "core/models/plan_change_models.h"

#include <optional>

namespace log_fixtures {

constexpr LocalTime t(int hour, int minute = 0)
{
    return LocalTime(hour, minute);
}

inline PlanCellValue shift(const char *code, std::optional<LocalTime> start = std::nullopt,
                           std::optional<LocalTime> end = std::nullopt, qint64 work = 0)
{
    PlanCellValue v;
    v.code = QString::fromLatin1(code);
    v.color = QStringLiteral("#1E7FE6");
    v.start = start;
    v.end = end;
    v.workMinutes = work;
    v.duty = true;
    return v;
}

// A duty without a code.
inline PlanCellValue ownTime(std::optional<LocalTime> start, std::optional<LocalTime> end, qint64 work = 0)
{
    PlanCellValue v;
    v.start = start;
    v.end = end;
    v.workMinutes = work;
    v.duty = true;
    return v;
}

inline PlanCellValue freeValue(const char *code)
{
    PlanCellValue v;
    v.code = QString::fromLatin1(code);
    v.category = ShiftCategory::Free;
    return v;
}

} // namespace log_fixtures
