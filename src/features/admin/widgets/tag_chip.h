#pragma once

// A tag on an administration row: the Tag style of the one Pill, soft (the
// colour at 12 % with a border at 50 %) or outlined (a border in the colour),
// icon and text in the colour. Without a colour, the tokens' grey for tags.
//
//   titleRow->addWidget(tagChip(u"deaktiviert"_s, std::nullopt, std::nullopt, this));
//   titleRow->addWidget(outlinedTagChip(type.code, tokens.textSecondary(), this));

// Callers place the chip in their layouts, so the Pill comes whole with it.
#include "core/widgets/pill.h"

#include <optional>

[[nodiscard]] PillData tagChipData(const QString &text, const QColor &color, std::optional<Icon> icon = std::nullopt);
[[nodiscard]] Pill *tagChip(const QString &text, std::optional<QColor> color = std::nullopt,
                            std::optional<Icon> icon = std::nullopt, QWidget *parent = nullptr);
[[nodiscard]] Pill *outlinedTagChip(const QString &text, const QColor &color, QWidget *parent = nullptr);
