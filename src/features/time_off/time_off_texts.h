#pragma once

// The wording of time-off requests that other screens embed: the line a
// request's mark adds to a plan cell and the compact hours of its badge.
//
//   formatShortHours(120)      // "2h"
//   formatShortHours(-90)      // "-1:30"
//   timeOffMarkerWhat(marker)  // "früher gehen bis 13:00, 2:00 h"
//   timeOffMarkerLine(marker)  // "NG beantragt (ganzer Tag, 7:42 h) – wartet auf Stationsleitung"

#include <QString>

struct TimeOffMarkerDto;

// Whole hours with "h" and no blank, anything else as hours:minutes.
[[nodiscard]] QString formatShortHours(qint64 minutes);

// What the request asks for, with its minutes.
[[nodiscard]] QString timeOffMarkerWhat(const TimeOffMarkerDto &marker);
// The account label, the request's state and what it asks for.
[[nodiscard]] QString timeOffMarkerLine(const TimeOffMarkerDto &marker);
