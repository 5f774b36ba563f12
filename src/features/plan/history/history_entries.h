#pragma once

// The vocabulary of a plan's change history: what kind an entry is, the old
// and new values of a cell, the two halves of an applied swap, and every text
// the history page, its rows and the cell history show for an entry. Pure
// functions of an entry, the plan and the swap parties.
//
//   const QHash<qint64, SwapParties> parties = pairSwaps(entries);
//   historyEntryTitle(entry, parties.value(entry.id));       // "Tausch mit Anna Huber"
//   HistoryValue::parse(u"F 07:00–13:30 (Zusatzdienst)"_s);  // code F, 07:00–13:30, additional
//   historyWhen(entry);                                      // "Mo 03.02. · 14:05"

#include "core/models/calendar_types.h"
#include "core/models/common_models.h"
#include "core/models/plan_models.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct ShiftTypeDto;

// The first four change a cell; status and writing are milestones of the plan.
enum class HistoryKind { Start, Edit, Delete, Swap, Status, Writing };
enum class HistoryBadgeTone { AfterRelease, Swap, TimeOff };
enum class HistoryTimelineVariant { Sheet, Panel };
enum class HistoryQuickFilter { All, Mine, AfterRelease, Status };
enum class HistoryKindFilter { Duties, Swaps, Process };

[[nodiscard]] HistoryKind historyKindOf(const PlanHistoryEntryDto &entry);
[[nodiscard]] bool isMilestone(HistoryKind kind);
[[nodiscard]] inline bool isCellChange(HistoryKind kind) { return !isMilestone(kind); }
// "start", "edit", … as used in keys.
[[nodiscard]] QString historyKindName(HistoryKind kind);
// "Alle", "Nur ich", "Nach Freigabe", "Status".
[[nodiscard]] QString historyQuickFilterLabel(HistoryQuickFilter filter);
// "all", "mine", "after-release", "status".
[[nodiscard]] QString historyQuickFilterKey(HistoryQuickFilter filter);
// "Dienste eingetragen / geändert", "Tausche", "Status & Schreibreihenfolge".
[[nodiscard]] QString historyKindFilterLabel(HistoryKindFilter filter);
// "duties", "swaps", "process".
[[nodiscard]] QString historyKindFilterName(HistoryKindFilter filter);

// One stored old or new value of a cell: "F", "F 07:00–13:30 (Zusatzdienst)",
// "07:00–13:30", "Eigene Zeit 07:00–13:30".
struct HistoryValue {
    std::optional<QString> code;
    std::optional<LocalTime> start;
    std::optional<LocalTime> end;
    bool isCustom = false;
    bool additional = false;

    [[nodiscard]] static HistoryValue parse(const std::optional<QString> &text);
    [[nodiscard]] bool isEmpty() const { return !code && !isCustom; }
    // The plan's first shift type of exactly this code; null for none.
    [[nodiscard]] const ShiftTypeDto *typeIn(const MonthPlanDto &plan) const;
    // "leer", the own times, the shift type's name, else the code.
    [[nodiscard]] QString name(const MonthPlanDto &plan) const;
    // "Frühdienst 06:45–13:15", the name alone, the own times, or empty.
    [[nodiscard]] QString describe(const MonthPlanDto &plan) const;

    friend bool operator==(const HistoryValue &, const HistoryValue &) = default;
};

// Who released an applied swap and who the other side was.
struct SwapParties {
    std::optional<UserRef> approver;
    std::optional<UserRef> partner;

    friend bool operator==(const SwapParties &, const SwapParties &) = default;
};

// The grouping key of an applied swap's halves: the instant in UTC with
// milliseconds and the comment (an absent comment differs from an empty one).
[[nodiscard]] QString swapGroupKey(const PlanHistoryEntryDto &entry);
// Entry id to parties, for the applied swaps whose other half is in the list.
[[nodiscard]] QHash<qint64, SwapParties> pairSwaps(const QList<PlanHistoryEntryDto> &entries);
// The number after the first "Tausch #" of the comment; none when there is
// none or it does not fit into 64 bits.
[[nodiscard]] std::optional<qint64> swapIdOf(const PlanHistoryEntryDto &entry);
// A swap comment the server wrote itself ("… Tausch #12 …"), not shown as a comment.
[[nodiscard]] bool isGeneratedSwapComment(const PlanHistoryEntryDto &entry);
// A comment a person wrote: present, not blank and not generated.
[[nodiscard]] bool hasShownComment(const PlanHistoryEntryDto &entry);

// The sentence announced for an entry.
[[nodiscard]] QString describeHistoryEntry(const PlanHistoryEntryDto &entry);
[[nodiscard]] QString historyEntryTitle(const PlanHistoryEntryDto &entry,
                                        const std::optional<SwapParties> &swap = std::nullopt);
[[nodiscard]] QString historyEntryMeta(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan,
                                       const std::optional<SwapParties> &parties);
[[nodiscard]] std::optional<QString> authorRoleLabel(const PlanHistoryEntryDto &entry);
// "Schreibphase DGKP, Position 3 von 7" for a person's own change during their turn.
[[nodiscard]] std::optional<QString> writingPhaseNote(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan);
[[nodiscard]] QString milestoneTitle(const PlanHistoryEntryDto &entry);
[[nodiscard]] QString milestoneMeta(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan);
[[nodiscard]] QString historyRowSubject(const PlanHistoryEntryDto &entry);
[[nodiscard]] QString historyRowAuthor(const PlanHistoryEntryDto &entry, const std::optional<SwapParties> &parties);
[[nodiscard]] QString historyRowAuthorLong(const PlanHistoryEntryDto &entry, const MonthPlanDto &plan,
                                           const std::optional<SwapParties> &parties);
// "Pool" or "Pool · Mo 03.02.".
[[nodiscard]] QString poolWhere(const PlanHistoryEntryDto &entry);
// The person after the first " · " of a pool value.
[[nodiscard]] std::optional<QString> poolPersonOf(const std::optional<QString> &value);
// "Mo 03.02. · 14:05" and "14:05", in local time.
[[nodiscard]] QString historyWhen(const PlanHistoryEntryDto &entry);
[[nodiscard]] QString historyClock(const PlanHistoryEntryDto &entry);
