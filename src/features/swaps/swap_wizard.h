#pragma once

// The swap wizard for a plan with the user's own day preselected, in an
// adaptive sheet of at most 620 px. Until the swaps land it shows the day it
// was opened for.

#include "features/plan/plan_keys.h"

#include <QCoro/QCoroTask>
#include <QDate>

class ProviderScope;
class QWidget;

// Completes when the sheet closes.
QCoro::Task<void> openSwapWizard(QWidget *context, ProviderScope &scope, PlanKey key, QDate myDate);
