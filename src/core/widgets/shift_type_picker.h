#pragma once

// The station's shift types as options to pick one from: sorted by their
// sort order, grouped by category in a fixed order (day, night, on call,
// training, absence, free, unknown) without headings, in one wrapping flow.
// The picker holds no choice of its own: a tap reports the type, and the form
// tells the picker what is selected (setSelection).
//
//   auto *picker = new ShiftTypePicker(plan.shiftTypes(), assignment.shiftTypeId,
//                                      [this](const ShiftTypeDto &type) { choose(type); }, ownTimes);
//   picker->setSelection(type.id, false);

#include "core/models/shift_type_models.h"
#include "core/widgets/shift_chips.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class ColorTransition;
class QLabel;

// "Zeit selbst eintragen" for training; else the type's times with " (+1)"
// over midnight and, with work minutes, " · " and those minutes ("11:00 h");
// none for a type without times.
[[nodiscard]] std::optional<QString> shiftTypeOptionDetail(const ShiftTypeDto &type);
// The types in the order the picker shows them.
[[nodiscard]] QList<ShiftTypeDto> orderedShiftTypes(QList<ShiftTypeDto> types);

// One option: the type's chip, its name with the detail below, a check mark
// while selected. Keyed "shift-option-" + code.
class ShiftTypeOption final : public QAbstractButton {
    Q_OBJECT
public:
    explicit ShiftTypeOption(ShiftTypeDto type, QWidget *parent = nullptr);

    [[nodiscard]] const ShiftTypeDto &type() const { return m_type; }
    [[nodiscard]] const std::optional<QString> &detail() const { return m_detail; }
    void setSelected(bool selected);
    [[nodiscard]] bool isSelected() const { return isChecked(); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The picker decides what is selected, not a tap.
    void nextCheckState() override {}

private:
    ShiftTypeDto m_type;
    std::optional<QString> m_detail;
    ShiftChipData m_chip;
    ColorTransition *m_colors;
};

class ShiftTypePicker final : public QWidget {
    Q_OBJECT
public:
    ShiftTypePicker(QList<ShiftTypeDto> types, std::optional<qint64> selectedId,
                    std::function<void(const ShiftTypeDto &)> onSelect, bool ownTimes = false,
                    QWidget *parent = nullptr);

    // ownTimes: the form takes own times, so no type is selected.
    void setSelection(std::optional<qint64> selectedId, bool ownTimes);
    [[nodiscard]] QList<ShiftTypeOption *> options() const { return m_options; }

private:
    std::function<void(const ShiftTypeDto &)> m_onSelect;
    QList<ShiftTypeOption *> m_options;
};
