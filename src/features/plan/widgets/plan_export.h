#pragma once

// Printing and exporting a month plan.

#include "core/models/plan_models.h"

class ProviderScope;
class QWidget;

void showPlanPrintDialog(QWidget *screen, ProviderScope &scope, MonthPlanPtr plan);
void exportPlanCsv(QWidget *screen, ProviderScope &scope, MonthPlanPtr plan);
