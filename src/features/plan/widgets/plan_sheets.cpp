/*
 * Builds the adaptive sheets opened from the roster and hands each panel a close function to shut
 * its own sheet. The openers that need the provider scope hold it through a QPointer, because the
 * builder lambda may find it gone and then has to return some widget all the same. openOwnCell
 * goes a step further: it waits for the plan, then picks the editor or the read-only card by the
 * user's rights. openPlanHistory opens no sheet and goes through the router.
 */
#include "features/plan/widgets/plan_sheets.h"

#include "core/format/formatters.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/session/session_controller.h"
#include "core/state/provider.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/panel_titles.h"
#include "core/widgets/widget_tasks.h"
#include "features/plan/cell_rights.h"
#include "features/plan/held_plan.h"
#include "features/plan/plan_controller.h"
#include "features/plan/history/cell_history_sheet.h"
#include "features/plan/widgets/cell_editor.h"
#include "features/plan/widgets/day_details.h"
#include "features/plan/widgets/narrow_cell_card.h"
#include "features/plan/widgets/neighbour_days.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace {

// Closes the sheet, then runs the action; nothing without an action.
std::function<void()> closingThen(const std::function<void()> &close, const std::function<void()> &action)
{
    // An empty action stays an empty function rather than one that only closes, so the panel that
    // receives it can still tell that there is no action.
    if (!action)
        return {};
    return [close, action] {
        // Closing comes first so that whatever the action opens does not appear over the old
        // sheet. Both functions are captured by value, as the returned lambda outlives this call.
        close();
        action();
    };
}

} // namespace

ModalOverlay *openCellEditor(QWidget *screen, ProviderScope &scope, PlanKey key, CellRef cell)
{
    QPointer<ProviderScope> guard(&scope);
    return showAdaptiveSheet(
        screen,
        [guard, key, cell](ModalOverlay *, std::function<void()> close) -> QWidget * {
            if (!guard)
                return new QWidget;
            return new CellEditor(*guard, key, cell, std::move(close));
        },
        {.maxWidth = 600, .scrollable = false});
}

ModalOverlay *openCellCard(QWidget *screen, ProviderScope &scope, qint64 stationId, CellRef cell,
                           std::function<void()> onOpenMonth)
{
    QPointer<ProviderScope> guard(&scope);
    return showAdaptiveSheet(
        screen,
        [guard, stationId, cell, onOpenMonth](ModalOverlay *, std::function<void()> close) -> QWidget * {
            if (!guard)
                return new QWidget;
            // The card gets close twice, once chained before onOpenMonth and once alone, so it is
            // copied here and not moved.
            return new NarrowCellCard(*guard, cell, stationId, closingThen(close, onOpenMonth), close);
        },
        {.maxWidth = 520});
}

void openOwnCell(QWidget *screen, ProviderScope &scope, PlanKey key, CellRef cell)
{
    QPointer<QWidget> context(screen);
    QPointer<ProviderScope> guard(&scope);
    runReported(screen, [context, guard, key, cell]() -> QCoro::Task<void> {
        // The task works with guarded pointers only, since screen and scope may go while it runs.
        if (!guard)
            co_return;
        // Held until the coroutine ends, so the hold still stands when heldPlanProvider is read
        // below. If the load throws, the exception leaves the coroutine and reaches runReported.
        const std::shared_ptr<void> held = co_await holdPlanLoaded(*guard, key);
        // Either one may have been destroyed during the wait, so both are checked again before
        // they are used.
        if (!context || !guard)
            co_return;
        const MonthPlanPtr plan = guard->read(heldPlanProvider(key));
        const std::optional<Session> session = guard->read(sessionProvider);
        if (!plan || !session)
            co_return;
        // The rights are judged on the loaded plan and the current session, which is why this
        // choice cannot be made before the wait.
        if (mayEditCell(*session, *plan, cell))
            openCellEditor(context, *guard, key, cell);
        else
            openCellCard(context, *guard, key.stationId, cell);
    });
}

ModalOverlay *openCellHistory(QWidget *screen, ProviderScope &scope, PlanKey key, CellRef cell)
{
    QPointer<ProviderScope> guard(&scope);
    return showAdaptiveSheet(
        screen,
        [guard, key, cell](ModalOverlay *, std::function<void()> close) -> QWidget * {
            if (!guard)
                return new QWidget;
            return new CellHistorySheet(*guard, key, cell, std::move(close));
        },
        {.maxWidth = 560});
}

ModalOverlay *openDayDetails(QWidget *screen, ProviderScope &scope, PlanKey key, QDate date, std::function<void()> action)
{
    QPointer<ProviderScope> guard(&scope);
    return showAdaptiveSheet(
        screen,
        [guard, key, date, action](ModalOverlay *, std::function<void()> close) -> QWidget * {
            if (!guard)
                return new QWidget;
            // The plain close and the chained one are separate arguments: the first only shuts the
            // panel, the second also runs the action.
            return new DayDetailsView(*guard, key, date, close, closingThen(close, action));
        },
        {.maxWidth = 520});
}

ModalOverlay *openNeighbourNoPlan(QWidget *screen, QDate date, std::function<void()> onOpen)
{
    return showAdaptiveSheet(
        screen,
        [date, onOpen](ModalOverlay *, std::function<void()> close) -> QWidget * {
            return new NeighbourNoPlanView(
                date,
                [close, onOpen] {
                    close();
                    if (onOpen)
                        onOpen();
                },
                close);
        },
        {.maxWidth = 480});
}

ModalOverlay *openEmployeeDetails(QWidget *screen, ProviderScope &scope, PlanKey key, qint64 userId)
{
    QPointer<ProviderScope> guard(&scope);
    return showAdaptiveSheet(
        screen,
        [guard, key, userId](ModalOverlay *, std::function<void()> close) -> QWidget * {
            if (!guard)
                return new QWidget;
            return new EmployeeMonthDetails(*guard, key, userId, std::move(close));
        },
        {.maxWidth = 520});
}

void openPlanHistory(ProviderScope &scope, PlanKey key)
{
    scope.read(appRouterProvider)
        ->push(AppRoutes::planHistory(key.stationId, key.month.year(), key.month.month()));
}
