#pragma once

// When one of the user's own duties starts and ends, whether it runs or is
// over, and who works alongside. Every rule that depends on the time takes
// now as an argument, so the same time gives the same answer.
//
//   shiftEndsAt(night);                  // 22:00–06:00 on 31 March: 1 April 06:00
//   isRunningShift(night, clock());      // start inclusive, end exclusive

#include "core/models/me_models.h"

#include <QDateTime>
#include <QList>

#include <optional>

// The day at the start time; none without a start.
[[nodiscard]] std::optional<QDateTime> shiftStartsAt(const MyShiftDto &shift);
// An end not after the start lies on the next calendar day (07:00–07:00 lasts
// 24 h); none unless both times are there.
[[nodiscard]] std::optional<QDateTime> shiftEndsAt(const MyShiftDto &shift);
[[nodiscard]] bool isRunningShift(const MyShiftDto &shift, const QDateTime &now);
// Without an end: from the day after the shift's date on.
[[nodiscard]] bool isPastShift(const MyShiftDto &shift, const QDateTime &now);
// Neither an absence nor a free day.
[[nodiscard]] bool isDuty(const MyShiftDto &shift);
// The colleagues of the shift except those of a handover, in their order.
[[nodiscard]] QList<ColleagueDto> workingAlongside(const MyShiftDto &shift);
