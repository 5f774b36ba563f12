#pragma once

// The swap way out of a roster cell: an offer for one's own duty, a request
// for a colleague's, and the notes of the swaps that touch the cell. Until
// the swaps land no cell offers one.

#include "core/models/plan_models.h"
#include "core/session/session_controller.h"
#include "features/plan/plan_keys.h"

#include <QDate>
#include <QString>
#include <QWidget>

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

// The other party of a swap for the cell's person: the target when the
// person asked, else the requester; "Kollege" when the plan does not list them.
[[nodiscard]] QString swapCounterpartName(const MonthPlanDto &plan, const OpenSwapDto &swap, qint64 cellUserId);

// One grey row per applied swap of the cell ("applied-swap-<id>", "Getauscht
// mit …"); it opens the swap only for the station's lead and both parties.
// Nothing when there is none.
class AppliedSwapsNote final : public QWidget {
    Q_OBJECT
public:
    AppliedSwapsNote(ProviderScope &scope, const MonthPlanDto &plan, const CellRef &cell, QWidget *parent = nullptr);
};

// One blue row per open swap of the cell ("open-swap-<id>"): "Tausch in
// Prüfung – …" while the lead decides, else "Offener Tausch mit …"; every row
// opens the swap. Nothing when there is none.
class OpenSwapsNote final : public QWidget {
    Q_OBJECT
public:
    OpenSwapsNote(ProviderScope &scope, const MonthPlanDto &plan, const CellRef &cell, QWidget *parent = nullptr);
};
