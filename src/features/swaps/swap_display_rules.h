#pragma once

// The rules behind every swap display: what each side of a request gives,
// the status colours, the one-line texts of a duty, a day and a pair, and
// the summaries of the exchange. All pure.
//
//   const SwapGives mine = requesterGives(swap.items);
//   swapGivesSummary(mine);   // "Mo 03.04. F, Di 04.04. N"

#include "core/models/swap_enums.h"
#include "core/models/swap_models.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

class DesignTokens;
class MonthPlanDto;

// One duty a person gives away, with its day.
struct SwapGive {
    QDate date;
    SwapShiftDto shift;
};
using SwapGives = QList<SwapGive>;

// The requester's duties of the items in their order; a missing duty, an
// absence and a free day give nothing.
[[nodiscard]] SwapGives requesterGives(const QList<SwapItemDto> &items);
// The same for the target.
[[nodiscard]] SwapGives targetGives(const QList<SwapItemDto> &items);
// The work minutes of the list; 0 for none.
[[nodiscard]] qint64 swapGiveMinutes(const SwapGives &gives);

struct SwapStatusColors {
    QColor accent;
    QColor text;
};
[[nodiscard]] SwapStatusColors swapStatusColors(const DesignTokens &tokens, SwapStatus status);

// The chip's tooltip: an own time's range ("Eigene Zeit" without both
// times), else the name with the range when there is one.
[[nodiscard]] QString describeSwapShift(const SwapShiftDto &shift);
// The person's roster entry of that day as a swap duty, or none.
[[nodiscard]] std::optional<SwapShiftDto> planSwapShift(const MonthPlanDto &plan, qint64 userId, const QDate &date);
// "Anna Huber ⇄ Bernd Maier"
[[nodiscard]] QString swapPairTitle(const SwapRequestDto &swap);
// "nichts", else "Mo 03.04. F, Di 04.04. N".
[[nodiscard]] QString swapGivesSummary(const SwapGives &gives);

// The summary line between the two parties: "Übernahme ohne Gegendienst"
// when one side gives nothing, else "1 : 1 getauscht" with the hours of both
// sides (once when equal, none when both are 0).
[[nodiscard]] QString swapExchangeSummary(const QString &requesterName, const SwapGives &requester,
                                          const QString &targetName, const SwapGives &target);
// A person's duty of one day changes with the swap: exactly one of before and
// after is missing, or both exist with different labels.
[[nodiscard]] bool swapCellChanges(const std::optional<SwapShiftDto> &before, const std::optional<SwapShiftDto> &after);
// "+1:30 h", "-0:45 h", "±0:00 h".
[[nodiscard]] QString swapHoursText(qint64 deltaMinutes);
