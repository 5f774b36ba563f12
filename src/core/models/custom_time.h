#pragma once

// Own times ("Eigene Zeit"): a start and an end typed by hand instead of a
// shift type. An end earlier than or equal to the start ends on the next day.

#include "core/models/calendar_types.h"
#include "core/models/common_enums.h"

#include <QString>

#include <optional>
#include <utility>

class CustomTime final {
public:
    CustomTime() = delete;

    // What a person types: "7", "7:30", "7.30", "730", "0730"; 24:00 is midnight.
    // Absent for anything else or a time outside the day.
    [[nodiscard]] static std::optional<LocalTime> parseTime(const QString &text);
    // "7-15", "22:00 – 06:00" (hyphen, en or em dash). Absent when either side
    // does not read or both sides are the same time.
    [[nodiscard]] static std::optional<std::pair<LocalTime, LocalTime>> parseRange(const QString &text);

    // 1 to 1440; equal times last a whole day.
    [[nodiscard]] static int durationMinutes(const LocalTime &start, const LocalTime &end);
    // True unless the end is strictly after the start.
    [[nodiscard]] static bool overMidnight(const LocalTime &start, const LocalTime &end);
    // 30 for more than six hours, else 0.
    [[nodiscard]] static int legalBreakMinutes(const LocalTime &start, const LocalTime &end);
    // Night when at least three hours fall between 22:00 and 06:00.
    [[nodiscard]] static ShiftCategory category(const LocalTime &start, const LocalTime &end);

    // "07:00–15:30", or empty when either end is missing.
    [[nodiscard]] static QString label(const std::optional<LocalTime> &start, const std::optional<LocalTime> &end);
    // "7–15:30", or empty when either end is missing.
    [[nodiscard]] static QString compactLabel(const std::optional<LocalTime> &start,
                                              const std::optional<LocalTime> &end);
    // label(), or "Eigene Zeit" when that is empty.
    [[nodiscard]] static QString entryName(const std::optional<LocalTime> &start, const std::optional<LocalTime> &end);
    // "7" or "7:05".
    [[nodiscard]] static QString shortTime(const LocalTime &time);
    // "7:00".
    [[nodiscard]] static QString hourMinute(const LocalTime &time);
    // Drops a leading "Eigene Zeit" in front of a time range; otherwise unchanged.
    [[nodiscard]] static QString withoutName(const QString &text);
};
