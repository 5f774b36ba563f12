#pragma once

// The roster's keyboard entry as pure rules, so the plan view's key handler
// only carries out what they decide: which key does what, where the arrows
// move the selection, and what a typed code or time range means.
//
//   const RosterKeyOutcome outcome = rosterKeyOutcome({.key = Qt::Key_N, .text = u"n"_s}, {.typed = u"7"_s, .hasSelection = true});
//   const std::optional<CellRef> next = rosterMoveTarget(members, ownDays, selected, 0, +1);
//   const TypedEntry entry = resolveTypedEntry(u"ND"_s, plan->shiftTypes());

#include "core/models/calendar_types.h"
#include "core/models/plan_models.h"
#include "features/roster/plan_keys.h"

#include <QDate>
#include <QList>
#include <QString>
#include <Qt>

#include <optional>

// One key event as the handler sees it.
struct RosterKeyPress {
    int key = 0;  // Qt::Key
    QString text{};
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool release = false;  // key-up: never looked at
};

struct RosterKeyContext {
    QString typed{};
    bool hasSelection = false;
    bool selectionOnNeighbourDay = false;
};

enum class RosterKeyCommand {
    Ignore,          // not handled
    Move,            // rowStep, dayStep
    ClearTyped,      // Escape with typed text
    ClearSelection,  // Escape without typed text
    Apply,           // Enter with typed text
    OpenEditor,      // Enter without typed text (the view checks the rights)
    SetTyped,        // a typed character or Backspace: typed is the new text
    ClearCell,       // Delete
};

struct RosterKeyOutcome {
    RosterKeyCommand command = RosterKeyCommand::Ignore;
    int rowStep = 0;
    int dayStep = 0;
    QString typed{};

    [[nodiscard]] bool handled() const { return command != RosterKeyCommand::Ignore; }
};

// The most characters the typed text holds.
inline constexpr int kRosterTypedMax = 11;

[[nodiscard]] RosterKeyOutcome rosterKeyOutcome(const RosterKeyPress &press, const RosterKeyContext &context);

// Where a move lands: members are the person ids in row order, own days the
// days of the month without the neighbour days. Without a selection (or one
// that is not found) the first member on the first day; from a neighbour day
// the nearest own day, without the day step. Clamped, never wrapping. None
// without members or days.
[[nodiscard]] std::optional<CellRef> rosterMoveTarget(const QList<qint64> &members, const QList<QDate> &ownDays,
                                                      const std::optional<CellRef> &selected, int rowStep, int dayStep);

// What typed text names: a shift type (its code, ignoring case), else an own
// time range; otherwise the German message to show.
struct TypedEntry {
    std::optional<qint64> shiftTypeId{};
    std::optional<LocalTime> start{};
    std::optional<LocalTime> end{};
    QString error{};  // "Unbekanntes Kürzel „XY“." or "Ungültige Zeit „7X“ – …"

    [[nodiscard]] bool isValid() const { return error.isEmpty(); }
};

[[nodiscard]] TypedEntry resolveTypedEntry(const QString &typed, const QList<ShiftTypeDto> &shiftTypes);

// The write for a valid entry: the cell's additional flag and note are kept,
// no break minutes.
[[nodiscard]] AssignmentUpsert typedUpsert(const MonthPlanDto &plan, const CellRef &cell, const TypedEntry &entry);
