#pragma once

// The sheets of other features that the day actions open, filled in by the
// application entry (the roster's cell editor and cell history, the sick
// report). An empty opener does nothing.

#include "core/state/provider.h"
#include "features/roster/plan_keys.h"

#include <functional>

class QWidget;

struct MyShiftOpeners {
    std::function<void(QWidget *, ProviderScope &, PlanKey, CellRef)> openCellEditor;
    std::function<void(QWidget *, ProviderScope &, PlanKey, CellRef)> openCellHistory;
    std::function<void(QWidget *, ProviderScope &)> openSickReport;
};

extern const Provider<MyShiftOpeners> myShiftOpenersProvider;
