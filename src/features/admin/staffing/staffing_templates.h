#pragma once

// The six starting points of a new staffing requirement and the dialog "Neue
// Regel" that offers them. A chosen template becomes a draft already filled
// with a typical rule for the station's own shift types.
//
//   if (const auto chosen = co_await showStaffingTemplateDialog(screen))
//       drafts.append(chosen->create(nextKey++, workingTypes));

#include "core/models/shift_type_models.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <memory>
#include <optional>

class ModalOverlay;
class QWidget;
class StaffingRuleDraft;
enum class Icon;

class StaffingTemplate final {
public:
    enum Value : quint8 { MaxPerShift, Exact, Minimum, Window, Dependency, AllDay };
    static constexpr int kCount = 6;
    constexpr StaffingTemplate(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }
    [[nodiscard]] static constexpr std::array<StaffingTemplate, kCount> all()
    {
        return {MaxPerShift, Exact, Minimum, Window, Dependency, AllDay};
    }

    [[nodiscard]] QString memberName() const;  // "maxPerShift", …
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString description() const;
    [[nodiscard]] QString example() const;     // without the quotation marks
    [[nodiscard]] Icon icon() const;

    // A new draft with the key. Day and night types fall back to the first
    // type of the list; without any type a counted shift type becomes the
    // window 07:00–19:30, keeping bound, count and the further settings.
    [[nodiscard]] std::shared_ptr<StaffingRuleDraft> create(qint64 key, const QList<ShiftTypeDto> &shiftTypes) const;

private:
    Value m_value;
};

// "Neue Regel" (key "staffing-templates") over the context's window: no card
// selected at first, "Weiter" finishes with the selected template, "Abbrechen",
// Escape or a click outside without one. Null without a context.
ModalOverlay *openStaffingTemplateDialog(QWidget *context);
// The chosen template, none when cancelled or dismissed.
[[nodiscard]] QCoro::Task<std::optional<StaffingTemplate>> showStaffingTemplateDialog(QWidget *context);
