#include "features/plan/widgets/plan_sheets.h"

#include "core/format/formatters.h"
#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/state/provider.h"
#include "core/widgets/adaptive_sheet.h"
#include "core/widgets/panel_titles.h"
#include "features/plan/history/cell_history_sheet.h"
#include "features/plan/widgets/cell_editor.h"
#include "features/plan/widgets/neighbour_days.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Until the plan review lands: its heading and one line.
QWidget *placeholderPanel(const QString &key, const QString &eyebrow, const QString &title,
                          std::function<void()> close, std::function<void()> action = {})
{
    auto *panel = new QWidget;
    panel->setObjectName(key);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new PanelHeading(eyebrow, title, close, panel));
    auto *line = new QLabel(QStringLiteral("Diese Ansicht folgt in Kürze."), panel);
    line->setObjectName(QStringLiteral("panel-placeholder"));
    column->addWidget(line);
    if (action) {
        auto *button = new QPushButton(QStringLiteral("Öffnen"), panel);
        button->setObjectName(QStringLiteral("panel-action"));
        QObject::connect(button, &QPushButton::clicked, panel, [close, action] {
            close();
            action();
        });
        column->addWidget(button, 0, Qt::AlignRight);
    }
    return panel;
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

ModalOverlay *openDayDetails(QWidget *screen, ProviderScope &, PlanKey, QDate date, std::function<void()> action)
{
    return showAdaptiveSheet(
        screen,
        [date, action](ModalOverlay *, std::function<void()> close) {
            return placeholderPanel(QStringLiteral("day-details"), formatDateWithWeekday(date), QStringLiteral("Tag"),
                                    std::move(close), action);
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

ModalOverlay *openEmployeeDetails(QWidget *screen, ProviderScope &, PlanKey key, qint64)
{
    return showAdaptiveSheet(
        screen,
        [key](ModalOverlay *, std::function<void()> close) {
            return placeholderPanel(QStringLiteral("employee-details"), formatYearMonth(key.month),
                                    QStringLiteral("Monatswerte"), std::move(close));
        },
        {.maxWidth = 520});
}

void openPlanHistory(ProviderScope &scope, PlanKey key)
{
    scope.read(appRouterProvider)
        ->push(AppRoutes::planHistory(key.stationId, key.month.year(), key.month.month()));
}
