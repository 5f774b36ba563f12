#pragma once

// The single-day time-off request sheets of a roster cell: the night-credit
// request without a preselected option and the vacation request. Until the
// requests land they show the cell they were opened for.

#include "features/plan/plan_keys.h"

#include <QCoro/QCoroTask>

class ProviderScope;
class QWidget;

// Completes when the sheet closes.
QCoro::Task<void> openTimeOffRequest(QWidget *context, ProviderScope &scope, PlanKey key, CellRef cell);
QCoro::Task<void> openVacationRequest(QWidget *context, ProviderScope &scope, PlanKey key, CellRef cell);
