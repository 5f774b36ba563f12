#pragma once

// The plan's status as an outlined, fully rounded chip.

#include "core/models/plan_enums.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class Pill;
struct PillData;

struct PlanStatusColors {
    QColor border;
    QColor text;
};
[[nodiscard]] PlanStatusColors planStatusColors(PlanStatus status);

// Read as "Status: …"; the tool tip is plain text.
[[nodiscard]] PillData planStatusPill(PlanStatus status, bool compact = false);
[[nodiscard]] Pill *planStatusChip(PlanStatus status, bool compact = false, const QString &tooltip = {},
                                   QWidget *parent = nullptr);
