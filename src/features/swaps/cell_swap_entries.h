#pragma once

// The swap way out of a roster cell: an offer for one's own duty, a request
// for a colleague's, and the notes of the swaps that touch the cell.

#include "core/models/plan_models.h"
#include "core/session/session_controller.h"
#include "features/roster/plan_keys.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class AppRouter;
class QWidget;
class ProviderScope;
struct SwapRequestDto;

// Request: a swap for a colleague's duty; offer: one that starts from the
// viewer's own duty. Each carries the label of the cell editor's button.
enum class CellSwapKind { Request, Offer };

struct CellSwapAction {
    CellSwapKind kind = CellSwapKind::Request;
    QString label;
};

[[nodiscard]] QString cellSwapActionLabel(CellSwapKind kind);

// Offer for a cell in the signed-in member's own row, request for a
// colleague's; none without a session, for a closed plan, a day before
// today (days compared, today counts), or when the member or the row's
// person is not among the plan's people.
[[nodiscard]] std::optional<CellSwapAction> cellSwapAction(const CellRef &cell, const MonthPlanDto &plan,
                                                           const std::optional<Session> &session, const QDate &today);

// What the wizard is opened with: an offer starts from the viewer's own
// day; a request names the colleague and their day.
struct CellSwapInputs {
    std::optional<QDate> myDate;
    std::optional<qint64> targetUserId;
    std::optional<QDate> theirDate;
};
[[nodiscard]] CellSwapInputs cellSwapInputs(const CellRef &cell, CellSwapKind kind);

// Opens the swap wizard for the cell; completes when it closes.
QCoro::Task<void> startCellSwap(QWidget *context, ProviderScope &scope, PlanKey key, CellRef cell, CellSwapAction action);

// Opens the plan at the swap's first day: selects the swap's station (stored
// at once), moves the plan month, focuses the viewer when a party, else the
// requester (no focus without items), and goes to "/plan".
void showSwapInPlanWith(ProviderScope &scope, AppRouter &router, const SwapRequestDto &swap);
// The same with the scope's router.
void showSwapInPlan(ProviderScope &scope, const SwapRequestDto &swap);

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
