#pragma once

// A month plan out of the program: the CSV through the browser (a one-time
// link from the server) and the server's A4 PDF to print or to keep.

#include "core/models/plan_models.h"

#include <QString>

class ProviderScope;
class QWidget;

// "Dienstplan-Interne-3-Süd-2025-03.pdf": the station name keeps only its
// letters and digits, so the name never leaves its folder.
[[nodiscard]] QString planExportName(const MonthPlanDto &plan);

// The dialog "plan-print-dialog": orientation, then print or "PDF öffnen".
void showPlanPrintDialog(QWidget *screen, ProviderScope &scope, MonthPlanPtr plan);
// Starts the CSV download; the outcome is told as a message while screen is shown.
void exportPlanCsv(QWidget *screen, ProviderScope &scope, MonthPlanPtr plan);
