#pragma once

// What the roster tells about one member cell, and the small pieces that
// every detail view of the roster shares: the grey note, the cell editor's
// header and the note on a cell changed after the plan's release. The
// heading pieces are in core/widgets/panel_titles.h, the findings list in
// core/widgets/finding_cards.h and the duty line (describeDuty) in
// features/plan/cell_texts.h.

#include "core/models/plan_models.h"
#include "core/widgets/measured_label.h"
#include "features/roster/plan_keys.h"

#include <QFrame>

#include <QLabel>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <tuple>

class CustomTimeChip;
class PanelHeading;
class ProviderScope;
class QHBoxLayout;
class QPushButton;
class QVBoxLayout;
class ShiftChip;
class TimeOffCellSection;
struct AssignmentDto;
struct ShiftTypeDto;

// Whether the entry counts as work: its effective category (else the shift
// type's) is day, night or training. False without an assignment.
[[nodiscard]] bool isWorkEntry(const AssignmentDto *assignment, const ShiftTypeDto *type);
// The extra lines of an entry: note, additional duty, overridden times, own times.
[[nodiscard]] QStringList assignmentFacts(const AssignmentDto &assignment);

// A plain-text label of the detail views (a MeasuredLabel): size in pixels,
// colour, an optional key and weight; wraps.
[[nodiscard]] QLabel *detailText(const QString &text, qreal pixelSize, const QColor &color, QWidget *parent,
                                 const QString &key = {}, int weight = 400);

// Takes the old body out of column and leaves body null; deleted later,
// since a tap inside it may be what rebuilds.
void retireBody(QVBoxLayout *column, QWidget *&body);
// The thin dividing line of the detail views and the gap menu.
[[nodiscard]] QWidget *detailDivider(QWidget *parent);

// A detail view whose body is built anew from the held plan of its key
// whenever that plan changes (and whatever else a subclass watches); while
// no plan is held it shows the card-shaped loading placeholder. Subclasses
// call rebuild() at the end of their constructor.
class HeldPlanView : public QWidget {
    Q_OBJECT
protected:
    HeldPlanView(ProviderScope &scope, PlanKey key, QWidget *parent);

    void rebuild();
    [[nodiscard]] virtual QWidget *buildBody(const MonthPlanDto &plan) = 0;
    // Brings the body built by buildBody up to date in place; false builds it anew.
    [[nodiscard]] virtual bool refreshBody(const MonthPlanDto &) { return false; }

    QPointer<ProviderScope> m_scope;
    PlanKey m_key;

private:
    QVBoxLayout *m_column;
    QWidget *m_body = nullptr;
    bool m_bodyOfPlan = false;  // not the loading placeholder
};

// Small dark-grey text in a light-grey rounded box; keyed "panel-note".
class PanelNote final : public MeasuredLabel {
    Q_OBJECT
public:
    explicit PanelNote(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The body of the cell panel's "Details" tab, keyed "cell-details". Follows
// the plan of the cell's month, the session and the clock; a neighbour cell
// (outside the month on screen) is read-only.
class CellDetailsView final : public HeldPlanView {
    Q_OBJECT
public:
    CellDetailsView(ProviderScope &scope, CellRef cell, qint64 stationId, bool neighbour, QWidget *parent = nullptr);

    // Another cell of the same month, in the same widgets.
    void setCell(CellRef cell);

private:
    [[nodiscard]] QWidget *buildBody(const MonthPlanDto &plan) override;
    [[nodiscard]] bool refreshBody(const MonthPlanDto &plan) override;
    // The chip of the entry's kind; one of each kind is made when first needed, the others hide.
    void showChip(const AssignmentDto *entry, const ShiftTypeDto *type);

    CellRef m_cell;
    bool m_neighbour;
    // The body's parts, in their order; a slot holds a part only some cells have.
    QHBoxLayout *m_dutyRow = nullptr;
    QWidget *m_emptyChip = nullptr;
    CustomTimeChip *m_customChip = nullptr;
    ShiftChip *m_shiftChip = nullptr;
    QLabel *m_duty = nullptr;
    QWidget *m_facts = nullptr;
    QWidget *m_sickSlot = nullptr;
    // The sick note's report, person and whether the day is work; none before the first note.
    std::optional<std::tuple<qint64, qint64, bool>> m_shownSick;
    QLabel *m_noFindings = nullptr;
    QWidget *m_findingsSlot = nullptr;
    // The findings as their cards show them (without person and day), hidden on a cell without.
    QList<Finding> m_shownFindings;
    TimeOffCellSection *m_markerSection = nullptr;
    QWidget *m_openSwapsSlot = nullptr;
    QWidget *m_appliedSwapsSlot = nullptr;
    PanelNote *m_note = nullptr;
    QPushButton *m_swapButton = nullptr;
    std::function<void()> m_startSwap;
    TimeOffCellSection *m_entrySection = nullptr;
};

// "Dienst ändern", or "Dienst eintragen" on an empty cell (· the holiday),
// above cellTitle; keyed "cell-header".
class CellHeader final : public QWidget {
    Q_OBJECT
public:
    CellHeader(const QString &name, const QDate &date, const std::optional<QString> &holiday, bool hasEntry,
               std::function<void()> onClose, QWidget *parent = nullptr);

    [[nodiscard]] PanelHeading *heading() const { return m_heading; }

private:
    PanelHeading *m_heading;
};

// The amber note on an entry changed after the plan's release, keyed
// "cell-after-release-note": the change from the cell's history (its first
// entry marked after release) and, for the station's lead, the way to the
// cell's history. Follows the history and the lead's right.
class AfterReleaseNote final : public QFrame {
    Q_OBJECT
public:
    AfterReleaseNote(ProviderScope &scope, MonthPlanPtr plan, CellRef cell, PlanKey key, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    QPointer<ProviderScope> m_scope;
    MonthPlanPtr m_plan;
    CellRef m_cell;
    PlanKey m_key;
    QVBoxLayout *m_lines;
    QWidget *m_body = nullptr;
};
