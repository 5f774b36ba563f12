#pragma once

// The wording of time-off requests that other screens embed: the line a
// request's mark adds to a plan cell and the compact hours of its badge.
//
//   formatShortHours(120)      // "2h"
//   formatShortHours(-90)      // "-1:30"
//   timeOffMarkerWhat(marker)  // "früher gehen bis 13:00, 2:00 h"
//   timeOffMarkerLine(marker)  // "NG beantragt (ganzer Tag, 7:42 h) – wartet auf Stationsleitung"

#include "core/models/calendar_models.h"
#include "core/models/common_enums.h"

#include <QList>
#include <QString>

#include <optional>

struct AssignmentDto;

struct TimeOffMarkerDto;

// Whole hours with "h" and no blank, anything else as hours:minutes.
[[nodiscard]] QString formatShortHours(qint64 minutes);

// What the request asks for, with its minutes.
[[nodiscard]] QString timeOffMarkerWhat(const TimeOffMarkerDto &marker);
// The account label, the request's state and what it asks for.
[[nodiscard]] QString timeOffMarkerLine(const TimeOffMarkerDto &marker);

// The time-off requests a roster cell offers.

enum class TimeOffCellOption { EarlyEnd, FullDay, FreeDay };

// Early end and full day for a timed day, night or training duty; a free day
// when there is no duty (or a free one) and the day has a daily target
// (weekly minutes above 0, Monday to Friday, no weekend, no holiday); else none.
[[nodiscard]] QList<TimeOffCellOption> timeOffOptionsFor(const AssignmentDto *assignment,
                                                         std::optional<ShiftCategory> category,
                                                         const CalendarDayDto &day,
                                                         std::optional<qint64> weeklyMinutes);
