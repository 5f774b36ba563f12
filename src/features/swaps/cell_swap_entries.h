#pragma once

// The swap way out of a roster cell: an offer for one's own duty, a request
// for a colleague's. Until the swaps land no cell offers one.

#include "core/models/plan_models.h"
#include "core/session/session_controller.h"
#include "features/plan/plan_keys.h"

#include <QDate>
#include <QString>
#include <optional>

class QWidget;
class ProviderScope;

enum class CellSwapKind { Offer, Request };

struct CellSwapAction {
    CellSwapKind kind = CellSwapKind::Offer;
    QString label;
};

[[nodiscard]] inline std::optional<CellSwapAction> cellSwapAction(const CellRef &, const MonthPlanDto &,
                                                                  const std::optional<Session> &, const QDate &)
{
    return std::nullopt;
}

inline void startCellSwap(QWidget *, ProviderScope &, const PlanKey &, const CellRef &, const CellSwapAction &) {}
