#pragma once

// A staffing requirement read aloud: the sentence of the rule list ("Mindestens
// 2 Personen im Nachtdienst"), its parts, the helper line of the editor, the
// days text, and the titles, lines and keys of groups of requirements that
// depend on a condition shift type. Pure: the shift types are the caller's.
//
//   staffingSentence(*draft, shiftTypes);     // "Genau 2 Nachtdienste"
//   staffingHelperText(*draft, shiftTypes);   // "Zählt nur Nachtdienst (ND) · 19:00–07:00 (über Mitternacht)."
//
// The overview's staffingSentence over DayStaffing (overview_data.h) is another
// function of the same name.

#include "core/models/shift_type_models.h"

#include <QList>
#include <QString>

#include <optional>

class StaffingDays;
class StaffingRuleDraft;

// The bound phrase, a blank and the target phrase.
[[nodiscard]] QString staffingSentence(const StaffingRuleDraft &draft, const QList<ShiftTypeDto> &types);
// "Mindestens 2", "Höchstens 3", "Genau 1", "2 bis 4".
[[nodiscard]] QString staffingBoundPhrase(const StaffingRuleDraft &draft);
// Who is counted where; the count decides singular and plural.
[[nodiscard]] QString staffingTargetPhrase(const StaffingRuleDraft &draft, const QList<ShiftTypeDto> &types,
                                           std::optional<qint64> count);
// "Nachtdienst" for one, "Nachtdienste" or "× Früh" for more.
[[nodiscard]] QString staffingTypePhrase(const QString &name, std::optional<qint64> count);
// The type's code, "Nachtdienst", "Tagdienst" or the window's range.
[[nodiscard]] QString staffingTargetCode(const StaffingRuleDraft &draft, const QList<ShiftTypeDto> &types);
// "ND richtet sich nach FD".
[[nodiscard]] QString staffingDependencyTitle(const StaffingRuleDraft &draft, const QList<ShiftTypeDto> &types);
// "2 FD → mind. 1 ND".
[[nodiscard]] QString staffingDependencyPart(const StaffingRuleDraft &draft, const QList<ShiftTypeDto> &types);
// Requirements with equal keys count the same thing under the same condition type.
[[nodiscard]] QString staffingDependencyKey(const StaffingRuleDraft &draft);
// The day label with " · " between its parts, "jeden Tag" for every day.
[[nodiscard]] QString staffingDaysText(const StaffingDays &days);
// The matching preset's label, else staffingDaysText.
[[nodiscard]] QString staffingDayChoiceText(const StaffingDays &days);
// What is counted, the qualification and (unless left out) the condition.
[[nodiscard]] QString staffingHelperText(const StaffingRuleDraft &draft, const QList<ShiftTypeDto> &types,
                                         bool condition = true);
