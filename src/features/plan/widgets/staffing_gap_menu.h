#pragma once

// The menu of a staffing footer cell's gap button: what can close the
// day's gaps. Until the plan review lands it offers a pool duty per gap.

#include "core/models/plan_models.h"
#include "core/models/validation_models.h"
#include "features/plan/plan_keys.h"

#include <QDate>
#include <QList>
#include <QRect>

class ProviderScope;
class QMenu;
class QWidget;

// The day's staffing statuses that are gaps, in the server's order.
[[nodiscard]] QList<StaffingStatusDto> staffingGapsOf(const MonthPlanDto &plan, const QDate &date);

// anchor in window coordinates of context's window. Returns the open menu.
QMenu *openStaffingGapMenu(QWidget *context, ProviderScope &scope, const QRect &anchor, const QDate &date,
                           const QList<StaffingStatusDto> &statuses, PlanKey key);
