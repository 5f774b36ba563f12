#pragma once

// The panel beside (or below) the wide roster that explains what is
// selected: a cell (with its details and, for those who may see it, its
// history), a day, a person's month, a neighbour day without plan, or, with
// nothing selected, a guide to the keyboard and the plan's deadline.

#include "core/models/plan_models.h"
#include "features/plan/detail_target.h"
#include "features/roster/plan_keys.h"

#include <QDate>
#include <QFrame>

#include <functional>
#include <optional>

class PanelHeading;
class ProviderScope;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

enum class CellPanelTab { Details, History };

// Overdue: today lies after the deadline's day while the plan is written or reviewed.
[[nodiscard]] bool isDeadlineOverdue(const MonthPlanDto &plan, const QDate &today);

class PlanDetailPanel final : public QFrame {
    Q_OBJECT

public:
    // The edit action of a cell, or none when the cell may not be edited.
    using EditActionFor = std::function<std::function<void()>(const CellRef &)>;
    using OpenMonth = std::function<void(QDate, std::optional<qint64>)>;

    PlanDetailPanel(ProviderScope &scope, PlanKey key, std::function<void()> onClose, EditActionFor editActionFor,
                    OpenMonth openMonth, QWidget *parent = nullptr);

    void setTarget(std::optional<DetailTarget> target);
    // The views follow the plans themselves; a new plan may change what a cell may do.
    void setPlan(MonthPlanPtr plan);
    [[nodiscard]] const std::optional<DetailTarget> &target() const { return m_target; }
    [[nodiscard]] CellPanelTab cellTab() const { return m_tab; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // What a cell's footer offers: edit a cell of the month, open a neighbour's month.
    struct CellActions {
        std::function<void()> edit;
        std::function<void()> openMonth;
    };

    void rebuild();
    [[nodiscard]] CellActions cellActions(const CellRef &ref) const;
    [[nodiscard]] QWidget *scrolled(QWidget *content);

    ProviderScope &m_scope;
    PlanKey m_key;
    std::function<void()> m_onClose;
    EditActionFor m_editActionFor;
    OpenMonth m_openMonth;
    MonthPlanPtr m_plan;
    std::optional<DetailTarget> m_target;
    CellPanelTab m_tab = CellPanelTab::Details;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
};

// The selected cell: heading, the tabs (when the history is offered), the
// chosen tab's body and the footer with the edit, open-month and month
// history buttons. Another cell of the same month with the same buttons is
// shown in the same widgets (showCell); anything else builds anew.
class CellPanel final : public QWidget {
    Q_OBJECT
public:
    CellPanel(ProviderScope &scope, PlanKey key, CellRef cell, std::function<void()> edit,
              std::function<void()> openMonth, CellPanelTab tab, QWidget *parent = nullptr);

    // False, showing nothing new, when the cell's month or which of the
    // footer's actions exist differ from the shown ones.
    bool showCell(const PlanKey &key, CellRef cell, std::function<void()> edit, std::function<void()> openMonth);
    [[nodiscard]] const CellRef &cell() const { return m_cell; }
    // Details whenever the history is not offered.
    [[nodiscard]] CellPanelTab shownTab() const;

signals:
    void tabChosen(CellPanelTab tab);

private:
    void rebuild();
    [[nodiscard]] QWidget *tabBar(CellPanelTab tab);
    [[nodiscard]] QWidget *footer(bool monthHistory);
    // The parts that follow the cell: heading, history count, tab body, edit label.
    void fill(const MonthPlanDto &plan);

    ProviderScope &m_scope;
    PlanKey m_key;
    CellRef m_cell;
    std::function<void()> m_edit;
    std::function<void()> m_openMonth;
    CellPanelTab m_tab;
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    // Parts of m_body; null while no plan is held (and those the body lacks).
    PanelHeading *m_heading = nullptr;
    QPushButton *m_historyTab = nullptr;
    QObject *m_countWatch = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_holderColumn = nullptr;
    QWidget *m_content = nullptr;
    QPushButton *m_editButton = nullptr;
};
