#pragma once

// The headers above the roster and the plan's "more" menu: PlanHeaderRow on
// wide windows, NarrowPlanHeader (a top bar and the month bar) on narrow ones.
// Both show the organisation and station, the month and the plan's status.
//
//   auto *header = new PlanHeaderRow(scope, this);
//   header->setPlan(plan);                      // null while the plan loads: no status chip

#include "core/models/plan_models.h"
#include "features/roster/plan_keys.h"
#include "features/roster/roster_texts.h"

#include <QPointer>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <optional>
#include <utility>

class MonthSwitcher;
class Pill;
class ProviderScope;
class QLabel;
class QMenu;
class Ref;
struct Session;

enum class PlanMenuAction { History, WritingOrder, Legend, CurrentMonth, Reload, Print, Csv, SickReport, SickReportFor };

// Tooltip "Weitere Aktionen", key "plan-menu". The compact form (narrow
// header) also offers the history and the status moves, which the wide
// action row shows as buttons.
class PlanMenuButton final : public QToolButton {
    Q_OBJECT

public:
    PlanMenuButton(ProviderScope &scope, bool compact, QWidget *parent = nullptr);

    void setPlan(std::optional<PlanKey> key, MonthPlanPtr plan);
    // The menu as it would open now; the caller owns it. Entries carry their keys as object names.
    [[nodiscard]] QMenu *buildMenu(QWidget *parent);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void openMenu();
    bool addCompactEntries(QMenu *menu, const std::optional<Session> &session);
    void addSickEntries(QMenu *menu, const std::optional<Session> &session);

    ProviderScope &m_scope;
    bool m_compact;
    std::optional<PlanKey> m_key;
    MonthPlanPtr m_plan;
};

// The status chip a header shows: remade only when the status or its note changes.
struct PlanStatusSlot {
    QPointer<QWidget> holder;
    std::optional<std::pair<PlanStatus, QString>> shown;

    // Hidden without a plan.
    void show(const MonthPlanPtr &plan, bool compact);
};

class PlanHeaderRow final : public QWidget {
    Q_OBJECT

public:
    explicit PlanHeaderRow(ProviderScope &scope, QWidget *parent = nullptr);
    // Only the status chip follows the plan: a new month keeps the rest.
    void setPlan(MonthPlanPtr plan);

private:
    void rebuild();

    ProviderScope &m_scope;
    MonthPlanPtr m_plan;
    QPointer<QWidget> m_group;
    PlanStatusSlot m_status;
};

class NarrowPlanHeader final : public QWidget {
    Q_OBJECT

public:
    explicit NarrowPlanHeader(ProviderScope &scope, QWidget *parent = nullptr);
    // The status chip and the menu follow the plan; the rest of the bar stays.
    void setPlan(std::optional<PlanKey> key, MonthPlanPtr plan);

private:
    void rebuild();

    ProviderScope &m_scope;
    std::optional<PlanKey> m_key;
    MonthPlanPtr m_plan;
    QWidget *m_bar;
    QPointer<QWidget> m_barContent;
    QPointer<PlanMenuButton> m_menu;
    PlanStatusSlot m_status;
};

// "staffing-badge" beside the finding chips of the wide action row.
class StaffingBadgeView final : public QWidget {
    Q_OBJECT

public:
    explicit StaffingBadgeView(StaffingBadge badge, QWidget *parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    StaffingBadge m_badge;
};

// Station administrators always see the station switcher, everybody else
// with the advanced options.
[[nodiscard]] bool showPlanStationSwitcher(Ref &ref);
// "Wer ist krank?" ("sick-pick-person"), then the sick report of the chosen person.
void reportSomebodySick(QWidget *screen, ProviderScope &scope, MonthPlanPtr plan);
