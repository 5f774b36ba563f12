#pragma once

// The page of "/plan": the month plan of the selected station in the month
// of planMonthProvider, under the wide or narrow plan header. It shows the
// empty state without a station, the loading and error views, and once a
// plan is held the PlanView of its key; a reload keeps the plan shown, with
// a 2 px progress line over it.

#include "core/models/plan_models.h"
#include "features/roster/plan_keys.h"

#include <QPointer>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>

template<typename T>
class AsyncValue;
template<typename T>
class AsyncValueView;
template<typename C, typename Key>
class ControllerProviderFamily;
template<typename Family>
class FamilyWatch;
class PlanController;
class ProviderScope;
class NarrowPlanHeader;
class PlanHeaderRow;
class PlanView;
class QVBoxLayout;

class PlanScreen final : public QWidget {
    Q_OBJECT

public:
    explicit PlanScreen(ProviderScope &scope, QWidget *parent = nullptr);
    ~PlanScreen() override;

    // The shown view; null without a plan.
    [[nodiscard]] PlanView *view() const;
    // Where the e-mail prompt card goes, below the header.
    [[nodiscard]] QWidget *promptSlot() const { return m_promptSlot; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void followKey(const std::optional<PlanKey> &key);
    void onMember(const AsyncValue<MonthPlanPtr> &value);
    [[nodiscard]] QWidget *showPlan(const MonthPlanPtr &plan, QWidget *current);
    // The view shown before a change of the body, when the body dropped it.
    void retireIfReplaced(const QPointer<PlanView> &before) const;
    void rebuildHeader();
    void rebuildPrompt();

    ProviderScope &m_scope;
    MonthPlanPtr m_plan;
    bool m_wide = false;
    // Set while the watch moves to a key: its first state is no change to report.
    bool m_moving = false;

    QVBoxLayout *m_column = nullptr;
    QWidget *m_header = nullptr;
    PlanHeaderRow *m_wideHeader = nullptr;
    NarrowPlanHeader *m_narrowHeader = nullptr;
    QWidget *m_promptSlot = nullptr;
    QPointer<QWidget> m_prompt;
    AsyncValueView<MonthPlanPtr> *m_body = nullptr;
    std::unique_ptr<FamilyWatch<ControllerProviderFamily<PlanController, PlanKey>>> m_member;
    // The month shown before the last switch: held, so that the new month's
    // view finds it as a neighbour instead of fetching it again.
    std::unique_ptr<FamilyWatch<ControllerProviderFamily<PlanController, PlanKey>>> m_leftMonth;
};
