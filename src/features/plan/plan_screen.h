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

#include <memory>
#include <optional>
#include <vector>

class NarrowPlanHeader;
class PlanHeaderRow;
class PlanView;
class ProviderScope;
class ProviderSubscription;
class QProgressBar;
class QVBoxLayout;

class PlanScreen final : public QWidget {
    Q_OBJECT

public:
    explicit PlanScreen(ProviderScope &scope, QWidget *parent = nullptr);
    ~PlanScreen() override;

    // The shown view; null without a plan.
    [[nodiscard]] PlanView *view() const { return m_view; }
    [[nodiscard]] QWidget *bodyWidget() const { return m_bodyWidget; }
    // Where the e-mail prompt card goes, below the header.
    [[nodiscard]] QWidget *promptSlot() const { return m_promptSlot; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Body { None, Empty, Error, Loading, View };

    void followKey();
    // changed: a new value of the plan's member, not the first look at it.
    void onMember(bool changed);
    void rebuildHeader();
    void rebuildPrompt();
    void showBody();
    void replaceBody(QWidget *widget, Body kind);
    void placeProgress();

    ProviderScope &m_scope;
    QPointer<ProviderScope> m_guard;
    std::optional<PlanKey> m_key;
    MonthPlanPtr m_plan;
    bool m_loading = false;
    bool m_wide = false;
    std::vector<ProviderSubscription> m_subscriptions;
    std::unique_ptr<ProviderSubscription> m_member;

    QVBoxLayout *m_column = nullptr;
    QWidget *m_header = nullptr;
    PlanHeaderRow *m_wideHeader = nullptr;
    NarrowPlanHeader *m_narrowHeader = nullptr;
    QWidget *m_promptSlot = nullptr;
    QPointer<QWidget> m_prompt;
    QWidget *m_bodyHost = nullptr;
    QWidget *m_bodyWidget = nullptr;
    Body m_body = Body::None;
    PlanView *m_view = nullptr;
    QProgressBar *m_progress = nullptr;
};
