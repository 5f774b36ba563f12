/*
 * Makes Pills in the tag style under one shared object name; the soft form takes its data from
 * tagChipData(), the outlined form carries no icon.
 */
#include "features/admin/widgets/tag_chip.h"

#include "core/theme/design_tokens.h"

namespace {

Pill *makeTagChip(PillData data, QWidget *parent)
{
    auto *chip = new Pill(std::move(data), parent);
    chip->setObjectName(QStringLiteral("tag-chip"));
    return chip;
}

} // namespace

PillData tagChipData(const QString &text, const QColor &color, std::optional<Icon> icon)
{
    return {.text = text, .tone = PillTone::soft(color), .style = PillStyle::Tag, .icon = icon};
}

Pill *tagChip(const QString &text, std::optional<QColor> color, std::optional<Icon> icon, QWidget *parent)
{
    // value_or() evaluates its argument first, so the default is looked up through parent even
    // when a colour is given.
    return makeTagChip(tagChipData(text, color.value_or(DesignTokens::of(parent).panels().tagDefault), icon), parent);
}

Pill *outlinedTagChip(const QString &text, const QColor &color, QWidget *parent)
{
    return makeTagChip({.text = text, .tone = PillTone::outlined(color), .style = PillStyle::Tag}, parent);
}
