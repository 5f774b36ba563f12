#pragma once

// What the files of the accrual rule editor share (the editor itself, its
// form in accrual_rule_editor_form.cpp, its conditions in
// accrual_rule_editor_conditions.cpp): widths, the section titles, the
// segments' values and the fields that leave their checks to the draft.

#include "core/models/wire_enum.h"
#include "core/widgets/form_fields.h"

#include <QString>

#include <optional>

class QLabel;
class QWidget;

// The preview column of the dialog, and the widest an amount field grows.
inline constexpr int kAccrualPreviewColumnWidth = 360;
inline constexpr int kAccrualAccountIconSize = 22;

// A small bold title above a group of the form.
[[nodiscard]] QLabel *accrualSectionTitle(const QString &text, QWidget *parent);
// The fields run no checks of their own: the draft's validation speaks for them.
[[nodiscard]] std::optional<QString> accrualNoCheck(const QString &text);
// The minimum's wording follows the trigger.
[[nodiscard]] DurationFieldOptions accrualMinimumOptions(bool timeWindow);

// The segment's wire back to its value.
template<WireEnum E>
[[nodiscard]] E accrualChosenValue(const QString &wire)
{
    for (const auto &row : wireMembers<E>()) {
        if (enumWire(E(row.value)) == wire)
            return E(row.value);
    }
    return E(wireMembers<E>().front().value);
}
