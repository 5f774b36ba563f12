#pragma once

// The swap way out of a roster cell: an offer for one's own duty, a request
// for a colleague's, and the notes of the swaps that touch the cell.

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

// Offer for a cell in the signed-in member's own row, request for a
// colleague's; none without a session, for a closed plan, a day before
// today, or when the member or the row's person is not among the plan's people.
[[nodiscard]] inline std::optional<CellSwapAction> cellSwapAction(const CellRef &cell, const MonthPlanDto &plan,
                                                                  const std::optional<Session> &session,
                                                                  const QDate &today)
{
    if (!session || plan.status() == PlanStatus::Closed || cell.date < today)
        return std::nullopt;
    if (!plan.employeeById(session->user.id) || !plan.employeeById(cell.userId))
        return std::nullopt;
    if (cell.userId == session->user.id)
        return CellSwapAction{CellSwapKind::Offer, QStringLiteral("Tausch anbieten")};
    return CellSwapAction{CellSwapKind::Request, QStringLiteral("Tausch anfragen")};
}

// Opens nothing until the swap wizard lands.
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
