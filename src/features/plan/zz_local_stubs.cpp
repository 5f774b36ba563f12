// Local only: stand-ins so the view links before the helpers land. Never committed.
#include "features/plan/plan_status_flow.h"
#include "features/plan/roster_keyboard.h"
#include "features/plan/widgets/plan_export.h"
#include "features/plan/widgets/plan_findings.h"
#include "features/plan/widgets/plan_header.h"
#include "features/plan/widgets/writing_order_banner.h"
#include "features/sick/sick_report_screen.h"
#include "core/models/custom_time.h"

#include <QCoro/QCoroTask>
#include <QMenu>

// Both callbacks are unnamed and dropped, so the row reports neither a severity nor its second
// action. It reserves 36 px of height and carries the object name by which it can be found.
PlanActionRow::PlanActionRow(ProviderScope &, PlanKey, std::function<void(std::optional<Severity>)>, std::function<void()>, QWidget *parent) : QWidget(parent) { setObjectName("plan-action-row"); setFixedHeight(36); }
void PlanActionRow::setPlan(MonthPlanPtr) {}
// Runs no transition and opens nothing, so a caller that awaits it continues straight away with
// the plan as it was.
QCoro::Task<void> runStatusTransition(QPointer<QWidget>, ProviderScope &, PlanKey, StatusTransition) { co_return; }
PlanMenuButton::PlanMenuButton(ProviderScope &, bool, QWidget *parent) : QToolButton(parent) {}
void PlanMenuButton::setPlan(std::optional<PlanKey>, MonthPlanPtr) {}
// Each call gives a new, empty menu owned by the parent; with a null parent the caller has to
// delete it.
QMenu *PlanMenuButton::buildMenu(QWidget *parent) { return new QMenu(parent); }
PlanHeaderRow::PlanHeaderRow(ProviderScope &, QWidget *parent) : QWidget(parent) { setFixedHeight(56); }
void PlanHeaderRow::setPlan(MonthPlanPtr) {}
NarrowPlanHeader::NarrowPlanHeader(ProviderScope &, QWidget *parent) : QWidget(parent) { setFixedHeight(56); }
void NarrowPlanHeader::setPlan(std::optional<PlanKey>, MonthPlanPtr) {}
// The badge is kept in m_badge, but paintEvent draws nothing from it.
StaffingBadgeView::StaffingBadgeView(StaffingBadge b, QWidget *parent) : QWidget(parent), m_badge(b) {}
// A default QSize is invalid (-1 by -1), which tells a layout that there is no preferred size.
QSize StaffingBadgeView::sizeHint() const { return {}; }
void StaffingBadgeView::paintEvent(QPaintEvent *) {}
ValidationChips::ValidationChips(ValidationSummaryDto, std::function<void(std::optional<Severity>)>, bool, QWidget *parent) : QWidget(parent) {}
void ValidationChips::setSummary(const ValidationSummaryDto &) {}
bool ValidationChips::hasAny(const ValidationSummaryDto &) { return false; }
// Yields no finding without opening anything, so callers must cope with an empty result.
QCoro::Task<std::optional<Finding>> showPlanFindings(QPointer<QWidget>, ProviderScope &, PlanKey, std::optional<Severity>) { co_return std::nullopt; }
WritingOrderBar::WritingOrderBar(ProviderScope &, PlanKey, MonthPlanPtr, QWidget *parent) : QWidget(parent) {}
void WritingOrderBar::setPlan(MonthPlanPtr) {}
NarrowWritingBar::NarrowWritingBar(ProviderScope &, PlanKey, MonthPlanPtr, QWidget *parent) : QWidget(parent) {}
void NarrowWritingBar::setPlan(MonthPlanPtr) {}

