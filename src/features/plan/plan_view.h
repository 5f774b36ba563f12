#pragma once

// The roster of one station's month and everything around it: the grid in
// its card, the selection, the detail panel (wide) or sheets (narrow), the
// keyboard entry and the banners above the grid. One view per PlanKey:
// another station or month gets a new view and so a fresh state.
//
//   auto *view = new PlanView(scope, key, plan, parent);
//   view->setPlan(newer);                       // a merged reply: selection and scroll stay
//   view->state().select(CellRef(7, QDate(2025, 3, 5)), /*scroll*/ true);
//
// PlanViewState decides (who may edit, what a tap or key does, how a focus
// request is taken); PlanView builds and places the widgets.

#include "core/models/plan_models.h"
#include "core/widgets/pinned_grid_view.h"
#include "features/plan/detail_target.h"
#include "features/roster/plan_keys.h"
#include "features/roster/roster_layout.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class NarrowWritingBar;
class PlanActionRow;
class PlanDetailPanel;
class PlanView;
class ProviderScope;
class ProviderSubscription;
class QKeyEvent;
class QToolButton;
class RefreshAction;
class RosterGridCard;
class ValidationChips;
class WritingHoursIndicator;
class WritingOrderBar;
enum class Severity;
struct StaffingStatusDto;

class PlanViewState final : public QObject {
    Q_OBJECT

public:
    PlanViewState(ProviderScope &scope, PlanKey key, PlanView *view);
    ~PlanViewState() override;

    [[nodiscard]] const PlanKey &key() const { return m_key; }
    [[nodiscard]] std::optional<CellRef> selected() const { return m_selected; }
    [[nodiscard]] const std::optional<DetailTarget> &target() const { return m_target; }
    [[nodiscard]] const QString &typed() const { return m_typed; }
    [[nodiscard]] std::optional<QDate> focusedDay() const { return m_focusedDay; }
    [[nodiscard]] const std::optional<RosterMetrics> &metrics() const { return m_metrics; }
    [[nodiscard]] const QList<RosterDay> &days() const { return m_days; }
    [[nodiscard]] const QList<PlanEmployeeDto> &members() const { return m_members; }
    [[nodiscard]] std::optional<GridMode> gridMode() const { return m_gridMode; }

    // The controller's current plan of the key, else the plan given to the view.
    [[nodiscard]] MonthPlanPtr plan() const;
    [[nodiscard]] PlanKey keyFor(const QDate &date) const;
    [[nodiscard]] const RosterDay *dayOf(const QDate &date) const;
    [[nodiscard]] bool isNeighbour(const QDate &date) const;

    // Whether the signed-in user may write this cell now.
    [[nodiscard]] bool canEdit(const CellRef &cell) const;

    void select(const CellRef &cell, bool scroll = false);
    void onCellTap(const CellRef &cell);
    void showDay(const QDate &date);
    void showRow(qint64 userId);
    void showMissingPlan(const QDate &date);
    void openMonth(const QDate &date, std::optional<qint64> userId = std::nullopt);
    void openEditor(const CellRef &cell);
    void openCellDetails(const CellRef &cell);
    void openFindings(std::optional<Severity> severity);
    void openHistory();
    void openGapMenu(const QDate &date, const StaffingStatusDto &status, const QRect &anchor);
    void openPool(std::optional<qint64> poolPersonId, const QDate &date);
    void clearTarget();
    void ensureVisible(const QDate &date, std::optional<qint64> userId);

    // The keyboard entry.
    bool onKey(const QKeyEvent &event, PinnedGridView::KeyStage stage);
    // keepTyped: the move after a save keeps what was typed meanwhile.
    void move(int rowStep, int dayStep, bool keepTyped = false);
    void applyTyped(const CellRef &cell);
    void clear(const CellRef &cell);

    // Everything the build reads, worked out again.
    void build();
    // The neighbour months' edge days, asked for once the grid has painted.
    void loadNeighbours();
    // The screen shows this view no more: builds still queued for it do nothing.
    void retire() { m_retired = true; }

signals:
    void targetChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setTyped(QString typed);
    void setTarget(std::optional<DetailTarget> target);
    void takeFocus();
    void applyFocus(const PlanFocusPtr &focus);
    void scheduleScrollToToday();
    void scheduleBuild();
    [[nodiscard]] bool isShown() const;
    [[nodiscard]] QWidget *context() const;

    ProviderScope &m_scope;
    QPointer<ProviderScope> m_scopeGuard;
    PlanKey m_key;
    PlanView *m_view;

    std::optional<CellRef> m_selected;
    std::optional<DetailTarget> m_target;
    QString m_typed;
    std::optional<RosterMetrics> m_metrics;
    QList<RosterDay> m_days;
    QList<PlanEmployeeDto> m_members;
    QList<RosterRow> m_rows;
    std::optional<QDate> m_focusedDay;
    PlanFocusPtr m_lastFocus;
    std::optional<GridMode> m_gridMode;
    bool m_buildQueued = false;
    bool m_neighboursAsked = false;
    bool m_retired = false;
    // The months around this one that were already held when the view was made.
};

class PlanView final : public QWidget {
    Q_OBJECT

public:
    // From this body width the detail panel stands beside the grid.
    static constexpr int kPanelBesideWidth = 936;
    static constexpr int kPanelWidth = 280;

    PlanView(ProviderScope &scope, PlanKey key, MonthPlanPtr plan, QWidget *parent = nullptr);
    ~PlanView() override;

    // The controller's current plan; the same view and state go on.
    void setPlan(MonthPlanPtr plan);
    [[nodiscard]] const MonthPlanPtr &givenPlan() const { return m_plan; }
    [[nodiscard]] const PlanKey &key() const { return m_key; }
    [[nodiscard]] PlanViewState &state() const { return *m_state; }

    [[nodiscard]] RosterGridCard *gridCard() const { return m_card; }
    // Only on wide windows.
    [[nodiscard]] PlanDetailPanel *detailPanel() const { return m_panel; }
    [[nodiscard]] bool isWideLayout() const { return m_wide; }
    // Wide and the body at least kPanelBesideWidth wide.
    [[nodiscard]] bool isPanelBeside() const;
    [[nodiscard]] QWidget *body() const { return m_body; }
    [[nodiscard]] RefreshAction *refreshAction() const { return m_refresh; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class PlanViewState;

    // The widgets above the grid and the panel, for the current layout.
    void rebuildLayout();
    void updateChrome();
    void placeBody();

    ProviderScope &m_scope;
    PlanKey m_key;
    MonthPlanPtr m_plan;
    PlanViewState *m_state = nullptr;
    bool m_wide = false;
    bool m_layoutBuilt = false;

    QWidget *m_top = nullptr;      // the rows above the grid
    QWidget *m_body = nullptr;     // the grid card and, wide, the panel
    RosterGridCard *m_card = nullptr;
    PlanDetailPanel *m_panel = nullptr;
    PlanActionRow *m_actionRow = nullptr;
    WritingOrderBar *m_writingBar = nullptr;
    NarrowWritingBar *m_narrowWritingBar = nullptr;
    ValidationChips *m_chips = nullptr;
    WritingHoursIndicator *m_hours = nullptr;
    QWidget *m_releaseNote = nullptr;
    QWidget *m_emptyCard = nullptr;
    RefreshAction *m_refresh = nullptr;
};
