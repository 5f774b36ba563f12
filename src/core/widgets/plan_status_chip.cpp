/*
 * Turns a plan status into a small coloured pill, in a compact or a full size. planStatusColors
 * picks the border and text colours, and planStatusPill adds the label and measurements without
 * creating a widget. planStatusChip wraps that data in a Pill with an accessible name and a
 * tooltip.
 */
#include "core/widgets/plan_status_chip.h"

#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/widget_palette.h"

PlanStatusColors planStatusColors(PlanStatus status)
{
    const WidgetColors &c = widgetColors();
    switch (status) {
    case PlanStatus::Writing: return {c.brandBlue, c.navy};
    case PlanStatus::InReview: return {c.amber, c.amberText};
    case PlanStatus::Released: return {c.green, c.greenText};
    case PlanStatus::Closed: return {c.grey, c.closedText};
    }
    // Reached only by a value with no case above, which then looks like Closed.
    return {c.grey, c.closedText};
}

PillData planStatusPill(PlanStatus status, bool compact)
{
    const PlanStatusColors colors = planStatusColors(status);
    // The height is 1.3 times the font size plus padding and border: compact 14.3 + 4 + 2 = 20.3,
    // full 15.6 + 8 + 2 = 25.6.
    const qreal fontSize = compact ? 11 : 12;
    const qreal padX = compact ? 8 : 10;
    const qreal padY = compact ? 2 : 4;
    // One pixel of the border beyond the padding on each side.
    return {.text = enumLabel(status),
            .tone = {.text = colors.text, .border = colors.border},
            .style = PillStyle::Status,
            .metrics = PillMetrics{.role = TextRole::LabelMedium,
                                   .fontSize = fontSize,
                                   .weight = 600,
                                   .padX = padX + 1,
                                   .textInset = padX,
                                   .height = fontSize * 1.3 + 2 * padY + 2}};
}

Pill *planStatusChip(PlanStatus status, bool compact, const QString &tooltip, QWidget *parent)
{
    auto *chip = new Pill(planStatusPill(status, compact), parent);
    chip->setObjectName(QStringLiteral("plan-status-chip"));
    chip->setAccessibleName(QStringLiteral("Status: ") + enumLabel(status));
    setPlainToolTip(chip, tooltip);
    // Keeps layouts from stretching or squeezing the chip away from its size hint.
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}
