#pragma once

// Pieces of the panels about one roster cell: the heading and the note of a
// cell changed after release. The note names the change itself once the
// cell history lands.

#include "features/plan/plan_keys.h"

#include <QWidget>

#include <functional>
#include <optional>

class MonthPlanDto;
class PanelHeading;

// "Dienst ändern" (· the holiday) above cellTitle; keyed "cell-header".
class CellHeader final : public QWidget {
    Q_OBJECT
public:
    CellHeader(const QString &name, const QDate &date, const std::optional<QString> &holiday,
               std::function<void()> onClose, QWidget *parent = nullptr);

    [[nodiscard]] PanelHeading *heading() const { return m_heading; }

private:
    PanelHeading *m_heading;
};

// Keyed "after-release-note".
class AfterReleaseNote final : public QWidget {
    Q_OBJECT
public:
    AfterReleaseNote(const MonthPlanDto &plan, const CellRef &cell, const PlanKey &key, QWidget *parent = nullptr);
};
