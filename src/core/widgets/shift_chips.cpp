/*
 * Measures and paints two kinds of duty label, one from a shift code with its colour and one from
 * a start and end time. The data structs do the work: font, padding and text feed measure(), and
 * paint() calls measure() again, so the drawn chip and the reported size come from the same
 * numbers. Each widget holds one data value, gives its rounded-up measure() to the layout as size
 * hint and passes its own rect to paint(). New data has to go through setData, because accessible
 * name, tooltip and size policy are derived from it there and not while painting.
 */
#include "core/widgets/shift_chips.h"

#include "core/models/custom_time.h"
#include "core/models/shift_type_models.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/dashed_rrect_painter.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/widget_palette.h"

#include <QPainter>

#include <cmath>

namespace {

// A chip takes new data only when it differs, then applies it, measures and paints again.
template <typename Chip, typename Data>
void replaceChipData(Chip &chip, Data &held, const Data &data, void (Chip::*apply)())
{
    // The defaulted operator== compares each field, so a field added to the data struct takes part
    // without a change here. Setting equal data again costs no layout pass and no repaint.
    if (data == held)
        return;
    // The held value is the chip's own m_data, which apply reads, so it must be replaced before
    // the call.
    held = data;
    (chip.*apply)();
    // The size hint depends on the data, so the parent layout has to ask for it again; update()
    // alone would repaint at the old size.
    chip.updateGeometry();
    chip.update();
}

constexpr qreal kChipRadius = DesignTokens::kRadiusSmall;
constexpr qreal kChipLineHeight = 1.3;
constexpr qreal kStackedLineHeight = 1.15;

// Rounds each side up, so that fractional text widths are not cut off: 30.2 by 19.6 becomes 31 by
// 20.
QSize chipCeil(const QSizeF &size)
{
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

QFont shiftChipFont(const ShiftChipData &data)
{
    // The dash of a free day has one fixed weight, whatever bold or the size say.
    const int weight = data.isFreeDay() ? 400 : data.weight();
    return roleFont(TextRole::LabelLarge, shiftChipSizeMetrics(data.size).fontSize, weight);
}

// The inner spacing that the chip's case uses.
QMarginsF shiftChipPadding(const ShiftChipData &data)
{
    const QMarginsF padding = shiftChipSizeMetrics(data.size).padding;
    // Free types other than the free day get one pixel above and below and the average side
    // padding less one: Regular has (7 + 7) / 2 - 1 = 6 at each side, Dense 2. The lower bound of
    // 0 keeps the padding from turning negative.
    if (data.free && !data.isFreeDay()) {
        const qreal side = qMax<qreal>(0, (padding.left() + padding.right()) / 2 - 1);
        return {side, 1, side, 1};
    }
    return padding;
}

QFont customTimeFont(const CustomTimeChipData &data)
{
    QFont font = roleFont(TextRole::LabelSmall, data.effectiveFontSize(), 600);
    // Cancels any letter spacing of the text role. Measuring and painting both take their font
    // from here, so their widths agree.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return font;
}

qreal customTimeLineHeight(const CustomTimeChipData &data)
{
    // Missing times count as stacked even in the Inline layout, because lines() then returns two
    // lines. By default a stacked line is 10.5 * 1.15 = 12.075 high and an inline one 12 * 1.3 =
    // 15.6.
    const bool stacked = data.isMissingTime() || data.layout != CustomTimeLayout::Inline;
    return data.effectiveFontSize() * (stacked ? kStackedLineHeight : kChipLineHeight);
}

} // namespace

ShiftChipSizeMetrics shiftChipSizeMetrics(ShiftChipSize size)
{
    switch (size) {
    case ShiftChipSize::Dense: return {9.5, QMarginsF(3, 0, 3, 0)};
    case ShiftChipSize::Small: return {11, QMarginsF(5, 1, 5, 1)};
    case ShiftChipSize::Regular: return {12, QMarginsF(7, 2, 7, 2)};
    case ShiftChipSize::Large: return {14, QMarginsF(10, 4, 10, 4)};
    }
    // Reached only with a value outside the enum; it equals the Regular case and should change
    // with it.
    return {12, QMarginsF(7, 2, 7, 2)};
}

ShiftChipData ShiftChipData::forType(const ShiftTypeDto &type, const ShiftChipTypeOptions &options)
{
    ShiftChipData data;
    // Only an unset option falls back to the type's code; a set but empty string replaces it.
    data.code = options.code.value_or(type.code);
    data.color = parseHexColor(type.color);
    data.free = type.category == ShiftCategory::Free;
    data.additional = options.additional;
    data.size = options.size;
    data.bold = options.bold;
    data.minWidth = options.minWidth;
    data.strikethrough = options.strikethrough;
    return data;
}

ShiftChipData ShiftChipData::hex(const QString &code, const std::optional<QString> &colorText, ShiftChipSize size,
                                 const ShiftChipHexOptions &options)
{
    ShiftChipData data;
    data.code = code;
    data.color = parseHexColor(colorText);
    data.free = options.free;
    data.size = size;
    data.minWidth = options.minWidth;
    data.tooltip = options.tooltip;
    return data;
}

bool ShiftChipData::isFreeDay() const
{
    // Upper-casing makes "x" count as well. Without the free flag, a code "X" is an ordinary
    // coloured chip.
    return free && code.toUpper() == QLatin1String("X");
}

int ShiftChipData::weight() const
{
    // An explicit choice beats the size: a Large chip with bold set to false gets 600, while one
    // with bold unset gets 700.
    if (bold)
        return *bold ? 700 : 600;
    return size == ShiftChipSize::Large ? 700 : 600;
}

QString ShiftChipData::label() const
{
    // Tested first, so an additional free day still shows the bare dash without a plus sign.
    if (isFreeDay())
        return QStringLiteral("–");
    return additional ? code + QLatin1Char('+') : code;
}

QString ShiftChipData::accessibleLabel() const
{
    if (isFreeDay())
        return QStringLiteral("Frei");
    QString text = QStringLiteral("Dienst ") + code;
    if (additional)
        text += QStringLiteral(" (Zusatzdienst)");
    return text;
}

QSizeF ShiftChipData::measure() const
{
    const QFont font = shiftChipFont(*this);
    const QMarginsF padding = shiftChipPadding(*this);
    const qreal lineHeight = shiftChipSizeMetrics(size).fontSize * kChipLineHeight;
    // The minimum width applies to the whole chip including its padding, and a free day ignores
    // it. A Regular coloured chip is 12 * 1.3 + 2 + 2 = 19.6 high; a text advance of 10 gives 24
    // in width, which a minimum of 30 raises to 30.
    qreal width = textAdvance(font, label()) + padding.left() + padding.right();
    if (!isFreeDay())
        width = qMax(width, minWidth.value_or(0));
    return {width, lineHeight + padding.top() + padding.bottom()};
}

void ShiftChipData::paint(QPainter &painter, const QRectF &box) const
{
    const WidgetColors &c = widgetColors();
    const QSizeF size = measure();
    // Only the centre of box matters. A chip 30 wide in a box 40 wide starts 5 from its left edge,
    // and a box that is too small does not shrink the chip, which then reaches beyond it.
    const QRectF chip(box.center().x() - size.width() / 2, box.center().y() - size.height() / 2, size.width(),
                      size.height());
    const QFont font = shiftChipFont(*this);
    // This case must come before the plain free case, since a free day also has the free flag set
    // and would otherwise get the dashed frame.
    if (isFreeDay()) {
        drawCentredLine(painter, chip, label(), font, c.freeDayDash, strikethrough);
        return;
    }
    if (free) {
        DashedRRectPainter::make(c.freeOutline, kChipRadius, 1, 3, 2).paint(painter, chip);
        drawCentredLine(painter, chip, label(), font, c.freeText, strikethrough);
        return;
    }
    const ShiftChipPalette palette = DesignTokens::of().shiftChipPalette(code, color);
    // The saved state keeps the antialiasing hint, pen and brush from leaking into whatever the
    // caller draws next with the same painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette.fill);
    painter.drawRoundedRect(chip, kChipRadius, kChipRadius);
    painter.restore();
    drawCentredLine(painter, chip, label(), font, palette.text, strikethrough);
}

ShiftChip::ShiftChip(ShiftChipData data, QWidget *parent) : QWidget(parent), m_data(std::move(data))
{
    applyData();
}

ShiftChip::ShiftChip(const QString &code, const QColor &color, QWidget *parent)
    : QWidget(parent)
{
    m_data.code = code;
    m_data.color = color;
    applyData();
}

ShiftChip *ShiftChip::forType(const ShiftTypeDto &type, const ShiftChipTypeOptions &options, QWidget *parent)
{
    return new ShiftChip(ShiftChipData::forType(type, options), parent);
}

ShiftChip *ShiftChip::hex(const QString &code, const std::optional<QString> &colorText, ShiftChipSize size,
                          const ShiftChipHexOptions &options, QWidget *parent)
{
    return new ShiftChip(ShiftChipData::hex(code, colorText, size, options), parent);
}

void ShiftChip::setData(const ShiftChipData &data)
{
    replaceChipData(*this, m_data, data, &ShiftChip::applyData);
}

// Runs from the constructors and from setData, each time after m_data is in place. The fixed
// policy makes layouts keep the hinted size, because paint() cannot shrink this chip.
void ShiftChip::applyData()
{
    setAccessibleName(m_data.accessibleLabel());
    setPlainToolTip(this, m_data.tooltip);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ShiftChip::sizeHint() const
{
    return chipCeil(m_data.measure());
}

void ShiftChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_data.paint(painter, QRectF(rect()));
}

QStringList CustomTimeChipData::lines() const
{
    const QString suffix = additional ? QStringLiteral("+") : QString();
    // Must come before the switch, whose Compact and Stacked cases dereference both times. In each
    // arrangement the plus sign goes on the last line only.
    if (isMissingTime())
        return {QStringLiteral("?"), QStringLiteral("?") + suffix};
    switch (layout) {
    case CustomTimeLayout::Inline: return {CustomTime::label(start, end) + suffix};
    case CustomTimeLayout::Compact: return {CustomTime::hourMinute(*start), CustomTime::hourMinute(*end) + suffix};
    case CustomTimeLayout::Stacked: return {start->toString(), end->toString() + suffix};
    }
    return {};
}

qreal CustomTimeChipData::effectiveFontSize() const
{
    if (isMissingTime())
        return fontSize.value_or(10.5);
    switch (layout) {
    case CustomTimeLayout::Inline: return fontSize.value_or(12);
    // The half point is also taken off a size the caller gave: 10 becomes 9.5, for the default and
    // an explicit value alike.
    case CustomTimeLayout::Compact: return fontSize.value_or(10) - 0.5;
    case CustomTimeLayout::Stacked: return fontSize.value_or(10.5);
    }
    return 10.5;
}

QMarginsF CustomTimeChipData::padding() const
{
    if (isMissingTime())
        return {3, 2, 3, 2};
    switch (layout) {
    case CustomTimeLayout::Inline: return {6, 3, 6, 3};
    case CustomTimeLayout::Compact: return {2, 1, 2, 1};
    case CustomTimeLayout::Stacked: return {3, 2, 3, 2};
    }
    return {3, 2, 3, 2};
}

QColor CustomTimeChipData::fill() const
{
    return night ? widgetColors().customNightFill : widgetColors().customFill;
}

QColor CustomTimeChipData::textColor() const
{
    return night ? widgetColors().customNightText : widgetColors().customText;
}

QString CustomTimeChipData::accessibleLabel() const
{
    QString text = CustomTime::entryName(start, end);
    if (additional)
        text += QStringLiteral(" (Zusatzdienst)");
    return text;
}

QSizeF CustomTimeChipData::measure() const
{
    const QFont font = customTimeFont(*this);
    qreal width = 0;
    const QStringList texts = lines();
    // The widest line sets the width and the number of lines the height. Stacked with the default
    // font is 2 * 12.075 + 2 + 2 = 28.15 high, Inline 15.6 + 3 + 3 = 21.6.
    for (const QString &line : texts)
        width = qMax(width, textAdvance(font, line));
    const QMarginsF pad = padding();
    return {width + pad.left() + pad.right(), customTimeLineHeight(*this) * texts.size() + pad.top() + pad.bottom()};
}

void CustomTimeChipData::paint(QPainter &painter, const QRectF &box) const
{
    const QSizeF natural = measure();
    // Chips with missing times keep their size like inline ones. For the others the tighter side
    // decides: 40 by 28 in a box of 30 by 28 gives a scale of 0.75. The checks for a positive size
    // guard the divisions.
    const bool shrinks = !isMissingTime() && layout != CustomTimeLayout::Inline;
    qreal scale = 1;
    if (shrinks && natural.width() > 0 && natural.height() > 0)
        scale = qMin<qreal>(1, qMin(box.width() / natural.width(), box.height() / natural.height()));

    painter.save();
    // Moving the origin to the centre before scaling lets the chip shrink towards the middle of
    // box, with text, padding and corners in proportion. In the reverse order the offset itself
    // would be scaled and the chip would drift.
    painter.translate(box.center());
    painter.scale(scale, scale);
    const QRectF chip(-natural.width() / 2, -natural.height() / 2, natural.width(), natural.height());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawRoundedRect(chip, kChipRadius, kChipRadius);

    const QFont font = customTimeFont(*this);
    const QMarginsF pad = padding();
    const qreal lineHeight = customTimeLineHeight(*this);
    const QStringList texts = lines();
    for (int i = 0; i < texts.size(); ++i) {
        // Each line spans the full chip width, so lines of different length are centred below each
        // other.
        const QRectF line(chip.left(), chip.top() + pad.top() + i * lineHeight, chip.width(), lineHeight);
        drawCentredLine(painter, line, texts.at(i), font, textColor(), strikethrough);
    }
    painter.restore();
}

CustomTimeChip::CustomTimeChip(CustomTimeChipData data, QWidget *parent) : QWidget(parent), m_data(std::move(data))
{
    applyData();
}

void CustomTimeChip::setData(const CustomTimeChipData &data)
{
    replaceChipData(*this, m_data, data, &CustomTimeChip::applyData);
}

void CustomTimeChip::applyData()
{
    setAccessibleName(m_data.accessibleLabel());
    setPlainToolTip(this, m_data.tooltip);
    // The same condition stands in CustomTimeChipData::paint() and minimumSizeHint(), and the
    // three must agree. Maximum lets a layout go below the size hint, which only helps chips that
    // paint() can scale down.
    const bool shrinks = !m_data.isMissingTime() && m_data.layout != CustomTimeLayout::Inline;
    setSizePolicy(shrinks ? QSizePolicy::Maximum : QSizePolicy::Fixed, shrinks ? QSizePolicy::Maximum : QSizePolicy::Fixed);
}

QSize CustomTimeChip::sizeHint() const
{
    return chipCeil(m_data.measure());
}

QSize CustomTimeChip::minimumSizeHint() const
{
    const bool shrinks = !m_data.isMissingTime() && m_data.layout != CustomTimeLayout::Inline;
    // Half the natural size is the floor offered to layouts: 41 by 28.15 is halved to 20.5 by
    // 14.075 and rounded up to 21 by 15.
    return shrinks ? chipCeil(m_data.measure() / 2) : sizeHint();
}

void CustomTimeChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_data.paint(painter, QRectF(rect()));
}
