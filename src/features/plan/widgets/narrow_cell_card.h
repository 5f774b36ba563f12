#pragma once

// The read-only result of one roster cell on a narrow window: the entry, the
// rule findings, the sick, after-release and time-off notes, and for a day
// of a neighbour month the way into that month. It follows the plan of the
// cell's own month.

#include "features/roster/plan_keys.h"

#include <QFrame>

#include <functional>

class ProviderScope;
class QLayout;
class QVBoxLayout;

// Keyed "cell-card".
class NarrowCellCard final : public QFrame {
    Q_OBJECT
public:
    // onOpenMonth only for a day of a neighbour month.
    NarrowCellCard(ProviderScope &scope, CellRef cell, qint64 stationId, std::function<void()> onOpenMonth,
                   std::function<void()> onClose, QWidget *parent = nullptr);

    // Another cell (by calendar day) collapses the findings again.
    void setCell(CellRef cell, std::function<void()> onOpenMonth);
    [[nodiscard]] bool isExpanded() const { return m_expanded; }

private:
    void watchPlan();
    void rebuild();
    [[nodiscard]] QLayout *cardActions(bool many, QWidget *body);

    ProviderScope &m_scope;
    CellRef m_cell;
    qint64 m_stationId;
    std::function<void()> m_onOpenMonth;
    std::function<void()> m_onClose;
    bool m_expanded = false;
    QObject *m_watch = nullptr;
    QVBoxLayout *m_column;
    QWidget *m_content = nullptr;
};
