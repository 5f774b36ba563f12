#pragma once

// How a person's planned hours stand against the month's target while the
// plan is being written, and the texts of a calendar week against the weekly
// maximum. The figures come from the server's summary; nothing here blocks
// writing.
//
//   hoursProgressText(summary)   // "128:00 von 160:00 h"
//   hoursHeadline(summary)       // "Noch 32:00 h einzutragen"
//   weekLabel(week)              // "KW 10 · 02.03.–08.03."

#include <QString>

#include <optional>

struct EmployeeSummaryDto;
struct WeekSummaryDto;

enum class HoursState { Remaining, Reached, Over };

// "HoursState.remaining", "HoursState.reached", "HoursState.over".
[[nodiscard]] QString toString(HoursState state);
// Over as soon as one minute is over the target, even with minutes still remaining.
[[nodiscard]] HoursState hoursStateOf(const EmployeeSummaryDto &summary);

// Planned work plus credited absence.
[[nodiscard]] qint64 countedMinutes(const EmployeeSummaryDto &summary);
// Counted minutes over the target, 0 to 1; 0 without a target.
[[nodiscard]] double hoursProgress(const EmployeeSummaryDto &summary);
// With ordinary blanks; the indicator swaps them for no-break spaces.
[[nodiscard]] QString hoursProgressText(const EmployeeSummaryDto &summary);
[[nodiscard]] QString hoursHeadline(const EmployeeSummaryDto &summary);
// The first week over the maximum, else the first one near it.
[[nodiscard]] std::optional<WeekSummaryDto> criticalWeek(const EmployeeSummaryDto &summary);
// What assistive technology reads for the hours indicator, which opens the weeks.
[[nodiscard]] QString hoursAccessibleText(const EmployeeSummaryDto &summary);

[[nodiscard]] QString weekLabel(const WeekSummaryDto &week);
// Work minutes over the maximum, 0 to 1; full for a maximum of 0 or less; none without one.
[[nodiscard]] std::optional<double> weekProgress(const WeekSummaryDto &week);
// "+2:00 h über dem Höchstmaß" (over, with a maximum), "fast erreicht" (near), else none.
[[nodiscard]] std::optional<QString> weekNote(const WeekSummaryDto &week);
// The note and, for a week the neighbour month still fills, that it may rise; empty for neither.
[[nodiscard]] QString weekFootnote(const WeekSummaryDto &week);
// "KW 11: 50:00 h – Wochenhöchstarbeitszeit überschritten"
[[nodiscard]] QString weekPillTooltip(const WeekSummaryDto &week);
