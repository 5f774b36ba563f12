#pragma once

// The texts and small rules that the roster's cells, header and sheets share:
// cell descriptions, a person's writing state and balance tone, pool duty
// and time-off marker wording, the plan's status moves and a few labels.
//
// Every text here may hold what users typed (names, notes, server titles):
// show it as plain text (Qt::PlainText, plainToolTip), never as rich text.
//
//   formatDifference(-90)                            // "−1:30" (U+2212)
//   violationAckTitle(3)                             // "Plan enthält 3 Verstöße – trotzdem freigeben?"
//   openMonthLabel(QDate(2026, 1, 1))                // "Im Jänner öffnen"

#include <QList>
#include <QString>
#include <QtCore/qcontainerfwd.h>

#include <optional>

class MonthPlanDto;
class QDate;
class QPainter;
class QRectF;
class QSizeF;
struct AssignmentDto;
struct CalendarDayDto;
struct Finding;
struct PlanEmployeeDto;
struct PoolDutyDto;
struct PoolPersonRow;
struct RosterDay;
struct ShiftTypeDto;
struct TimeOffMarkerDto;
enum class Icon;
enum class PlanStatus;

// A person's state in the writing order, as the name cell tags it.
enum class RowTag { None, Done, Writing, Unclear, Skipped };

// The tone of a person's balance against the target hours.
enum class DifferenceTone { Plain, Pending, Warning, Violation };

// The tooltip and accessible name of a member cell of the shown month:
// person and day, the duty (or "Kein Dienst"), note, time off and findings,
// one per line.
[[nodiscard]] QString describeCell(const PlanEmployeeDto &employee, const CalendarDayDto &day,
                                   const AssignmentDto *assignment, const ShiftTypeDto *shiftType,
                                   const QList<Finding> &findings, bool sick, const TimeOffMarkerDto *timeOff);
// The same for a neighbour-month day: the month is only shown here, or has no plan.
[[nodiscard]] QString describeNeighbourCell(const PlanEmployeeDto &employee, const RosterDay &day,
                                            const AssignmentDto *assignment, const ShiftTypeDto *shiftType,
                                            const QList<Finding> &findings, bool sick,
                                            const TimeOffMarkerDto *timeOff);

// "schreibt" only while the turn is open: a finished or skipped writer who is
// still listed as current reads "fertig" or "übersprungen".
[[nodiscard]] RowTag rowTagOf(const MonthPlanDto &plan, qint64 userId);
// Pending while a person with minus hours still has to write; otherwise the
// worst of the row's R10 and R66 findings.
[[nodiscard]] DifferenceTone differenceToneOf(const MonthPlanDto &plan, qint64 userId);

// Signed hours:minutes without unit, with "−" (U+2212): "−1:30", "+1:30", "0:00".
[[nodiscard]] QString formatDifference(qint64 minutes);

// Whole hours with "h" and no blank, anything else as hours:minutes: "2h", "-1:30".
[[nodiscard]] QString formatShortHours(qint64 minutes);

// A time-off marker of the plan, as cells and the cell editor word it. What
// the marked request asks for, with its minutes.
[[nodiscard]] QString timeOffMarkerWhat(const TimeOffMarkerDto &marker);
// The account label, the request's state and what it asks for:
// "NG beantragt (ganzer Tag, 7:42 h) – wartet auf Stationsleitung".
[[nodiscard]] QString timeOffMarkerLine(const TimeOffMarkerDto &marker);

// "Maria Huber · F 07:00–13:00 · 6:00 h".
[[nodiscard]] QString describePoolDuty(const PoolDutyDto &duty);
// "Huber M." (the first letter as the user sees it); the display name's short
// form without a last name; the last name alone without a first name.
[[nodiscard]] QString poolShortName(const PoolPersonRow &person);

// What the chip of a pool duty shows: the start time of own times ("?"
// without one), else the duty's label.
struct PoolDutyChip {
    QString text;
    bool ownTime = false;
    bool dense = false;

    [[nodiscard]] static PoolDutyChip of(const PoolDutyDto &duty, bool dense = false);
    // A dashed lilac outline around the text, at least 28 × 22 (22 × 16 dense).
    [[nodiscard]] QSizeF measure() const;
    // Centred in box at its measured size.
    void paint(QPainter &painter, const QRectF &box) const;
    friend bool operator==(const PoolDutyChip &, const PoolDutyChip &) = default;
};

// One move of the plan's status, as the action row and the plan menu offer it.
struct StatusTransition {
    PlanStatus status;  // the target
    QString label;      // button, menu entry and the dialog's confirm button
    Icon icon;
    bool primary = false;  // a filled button in the action row
    QString description;   // the confirmation dialog's message
};

// The moves of the current status in their fixed order; reopening a closed
// month only when allowed (organisation administrators).
[[nodiscard]] QList<StatusTransition> availableTransitions(PlanStatus current, bool allowReopen);
// "Plan enthält 1 Verstoß – trotzdem freigeben?"
[[nodiscard]] QString violationAckTitle(qint64 violationCount);

// "Gespeichert – 1 Verstoß, 2 Warnungen": the counts per severity, worst first.
[[nodiscard]] QString savedWithFindingsTitle(const QList<Finding> &findings, bool deleted);
// "Dezember 2025 – hier nur Ansicht. Bearbeiten im Dezember."
[[nodiscard]] QString neighbourDayNote(const QDate &date);
// "Planungsfrist (R09): Freigabe bis 20.02.2026"; none without a deadline.
[[nodiscard]] std::optional<QString> deadlineTooltip(const MonthPlanDto &plan);
// "Im Februar öffnen".
[[nodiscard]] QString openMonthLabel(const QDate &date);

// The number of understaffed days of a plan beside its finding chips.
struct StaffingBadge {
    int understaffedDays = 0;

    // None when no day of the plan has a staffing line (so nothing was
    // checked); a badge of 0 when every checked day is fully staffed.
    [[nodiscard]] static std::optional<StaffingBadge> of(const MonthPlanDto &plan);
    // "Besetzung überall erfüllt", "1 Tag unterbesetzt", "3 Tage unterbesetzt".
    [[nodiscard]] QString text() const;
    // Green when every day is staffed, else red; 30 px high.
    [[nodiscard]] QSizeF measure() const;
    void paint(QPainter &painter, const QRectF &box) const;
    friend bool operator==(const StaffingBadge &, const StaffingBadge &) = default;
};
