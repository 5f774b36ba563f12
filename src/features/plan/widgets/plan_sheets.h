#pragma once

// The thin openers of the roster's panels, each in an adaptive sheet of its
// width.

#include "features/roster/plan_keys.h"

#include <QDate>

#include <functional>

class ModalOverlay;
class ProviderScope;
class QWidget;

ModalOverlay *openCellEditor(QWidget *screen, ProviderScope &scope, PlanKey key, CellRef cell);
// The read-only card of a cell; with onOpenMonth (a neighbour month's day) its
// open button closes the card first, then runs it.
ModalOverlay *openCellCard(QWidget *screen, ProviderScope &scope, qint64 stationId, CellRef cell,
                           std::function<void()> onOpenMonth = {});
// The signed-in user's own cell from outside the roster (my shifts): once the
// plan is loaded, the editor where the user may change the cell, else its
// read-only card, as the grid would open. A failed load is reported.
void openOwnCell(QWidget *screen, ProviderScope &scope, PlanKey key, CellRef cell);
ModalOverlay *openCellHistory(QWidget *screen, ProviderScope &scope, PlanKey key, CellRef cell);
// With an action, the panel's action closes the panel first, then runs it.
ModalOverlay *openDayDetails(QWidget *screen, ProviderScope &scope, PlanKey key, QDate date,
                             std::function<void()> action = {});
// The open button closes the panel first, then runs onOpen.
ModalOverlay *openNeighbourNoPlan(QWidget *screen, QDate date, std::function<void()> onOpen);
ModalOverlay *openEmployeeDetails(QWidget *screen, ProviderScope &scope, PlanKey key, qint64 userId);
// Not a panel: pushes the plan's history page.
void openPlanHistory(ProviderScope &scope, PlanKey key);
