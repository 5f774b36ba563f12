#pragma once

// How a station lead moves a month plan through WRITING, IN_REVIEW, RELEASED
// and CLOSED: the moves each status offers, the confirmation with an
// optional comment, and the acknowledgement the server asks for before a
// plan with violations is released. The plan's status changes only through
// the server's reply. The moves and their texts are in roster_texts.h.
//
//   for (const StatusTransition &move : availableTransitions(plan->status(), session->isOrgAdmin))
//       ...
//   co_await runStatusTransition(this, scope, key, move);

#include "core/models/plan_enums.h"
#include "core/models/plan_models.h"
#include "features/roster/plan_keys.h"
#include "features/roster/roster_texts.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ProviderScope;
class QHBoxLayout;
enum class Severity;

namespace QCoro {
template<typename T>
class Task;
}

// One move with its dialogs and messages. Ends silently once screen is gone;
// a request already sent still updates the plan.
QCoro::Task<void> runStatusTransition(QPointer<QWidget> screen, ProviderScope &scope, PlanKey key,
                                      StatusTransition transition);

// The row above the wide roster ("plan-action-row"): the finding chips and
// the staffing badge, "Verlauf" ("open-history"), one button per move
// ("status-IN_REVIEW", …) and the plan menu.
class PlanActionRow final : public QWidget {
    Q_OBJECT

public:
    PlanActionRow(ProviderScope &scope, PlanKey key, MonthPlanPtr plan,
                  std::function<void(std::optional<Severity>)> openFindings, std::function<void()> openHistory,
                  QWidget *parent = nullptr);

    // Rebuilds for a new plan; the session and the switches are watched here.
    void setPlan(MonthPlanPtr plan);

private:
    void rebuild();

    QPointer<ProviderScope> m_scope;
    PlanKey m_key;
    std::function<void(std::optional<Severity>)> m_openFindings;
    std::function<void()> m_openHistory;
    MonthPlanPtr m_plan;
    QPointer<QWidget> m_content;
};
