#pragma once

// The panel beside (or below) the wide roster that explains what is
// selected: a cell, a day, a person, or a neighbour day without plan.
// Until the plan review lands it shows the cell's findings and a short
// line for days and people.

#include "core/models/plan_models.h"
#include "features/plan/detail_target.h"
#include "features/plan/plan_keys.h"

#include <QDate>
#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>

class ProviderScope;
class QVBoxLayout;

class PlanDetailPanel final : public QFrame {
    Q_OBJECT

public:
    // The edit action of a cell, or none when the cell may not be edited.
    using EditActionFor = std::function<std::function<void()>(const CellRef &)>;
    using OpenMonth = std::function<void(QDate, std::optional<qint64>)>;

    PlanDetailPanel(ProviderScope &scope, PlanKey key, std::function<void()> onClose, EditActionFor editActionFor,
                    OpenMonth openMonth, QWidget *parent = nullptr);

    void setTarget(std::optional<DetailTarget> target);
    void setPlan(MonthPlanPtr plan);
    [[nodiscard]] const std::optional<DetailTarget> &target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    [[nodiscard]] QWidget *buildCell(const CellRef &cell);
    [[nodiscard]] QWidget *buildDay(const QDate &date);
    [[nodiscard]] QWidget *buildRow(qint64 userId);

    QPointer<ProviderScope> m_scope;
    PlanKey m_key;
    std::function<void()> m_onClose;
    EditActionFor m_editActionFor;
    OpenMonth m_openMonth;
    MonthPlanPtr m_plan;
    std::optional<DetailTarget> m_target;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
};
