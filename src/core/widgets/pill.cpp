/*
 * Measures and paints the small rounded label, and wraps it in a widget. PillData turns its style
 * or its own metrics into figures, and measure, minimumSize, shownText and paint all derive their
 * widths from the same small helpers, so that a pill given its measured size shows its whole text.
 * Pill holds one PillData and sends each change through setData and refresh, which update the
 * accessible name, the geometry and the tool tip. The tool tip also follows each resize, since the
 * width decides whether the text is cut.
 */
#include "core/widgets/pill.h"

#include "core/widgets/dashed_rrect_painter.h"
#include "core/widgets/paint_helpers.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

PillTone PillTone::soft(const QColor &color)
{
    // setAlphaF replaces the alpha the colour came with, so a translucent colour gets the same 12
    // % and 50 % as an opaque one; the text keeps the colour as given. The icon colour stays
    // invalid, and paint then uses the text's.
    QColor fill = color;
    fill.setAlphaF(0.12);
    QColor border = color;
    border.setAlphaF(0.5);
    return {fill, color, border};
}

PillTone PillTone::outlined(const QColor &color)
{
    return {QColor(), color, color};
}

// Figures not named in a case keep the defaults of PillMetrics. Tag, for example, still has padY
// 4, but its fixed height of 22 makes that irrelevant.
PillMetrics pillMetrics(PillStyle style)
{
    switch (style) {
    case PillStyle::Chip:
        return {.role = TextRole::LabelMedium, .fontSize = 12, .weight = 600, .padX = 10, .padY = 4};
    case PillStyle::Tag:
        return {.role = TextRole::LabelSmall, .fontSize = 11, .weight = 600, .padX = 8, .height = 22};
    case PillStyle::Badge:
        return {.role = TextRole::LabelSmall,
                .fontSize = 11,
                .weight = 600,
                .padX = 6,
                .padY = 1,
                .radius = DesignTokens::kRadiusSmall,
                .iconSize = 12,
                .gap = 3};
    case PillStyle::Status:
        return {.role = TextRole::LabelSmall, .fontSize = 11, .weight = 600, .padX = 8, .height = 20};
    }
    return {};
}

PillMetrics PillData::effectiveMetrics() const
{
    // The caller's metrics replace the style's as a whole, they are not merged. To change one
    // figure, start from pillMetrics(style) and alter the copy.
    return metrics.value_or(pillMetrics(style));
}

QFont PillData::font() const
{
    const PillMetrics m = effectiveMetrics();
    const TextStyle style = DesignTokens::of().textStyle(m.role);
    return styleFont(m.tabular ? DesignTokens::numeric(style) : style, m.fontSize, m.weight);
}

namespace {

qreal iconStart(const PillMetrics &metrics)
{
    return metrics.padStart.value_or(metrics.padX);
}

// The room the icon takes beyond the text's padding.
qreal iconRoom(const PillData &data, const PillMetrics &metrics)
{
    // Added to a width that already counts padX on both sides, so padX is taken off the icon's
    // start again. A Badge gives 6 - 6 + 12 + 3 = 15, a Tag 8 - 8 + 14 + 4 = 18.
    return data.icon ? iconStart(metrics) - metrics.padX + metrics.iconSize + metrics.gap : 0;
}

qreal textInset(const PillMetrics &metrics)
{
    // The minimum keeps an inset larger than padX from taking effect: measure reserves just padX,
    // and a larger inset would cut a text that was measured to fit.
    return std::min(metrics.padX, metrics.textInset.value_or(metrics.padX));
}

// Where the text's room starts: after the icon, or at the text's inset.
qreal textStart(const PillData &data, const PillMetrics &metrics)
{
    return data.icon ? iconStart(metrics) + metrics.iconSize + metrics.gap : textInset(metrics);
}

qreal pillHeight(const PillMetrics &metrics, const QFont &font)
{
    // Without a fixed height the line is rounded up first: with padY 4 a line of 14.2 px gives 15
    // + 8 = 23.
    return metrics.height.value_or(std::ceil(QFontMetricsF(font).height()) + 2 * metrics.padY);
}

} // namespace

QSizeF PillData::measure() const
{
    const PillMetrics m = effectiveMetrics();
    const QFont f = font();
    // Rounding the text up keeps the room that shownText computes at least as wide as the measured
    // text, so no fraction of a pixel brings on an ellipsis.
    const qreal width = std::ceil(textAdvance(f, text)) + 2 * m.padX + iconRoom(*this, m);
    return {std::max(width, m.minWidth.value_or(0)), pillHeight(m, f)};
}

QSizeF PillData::minimumSize() const
{
    const PillMetrics m = effectiveMetrics();
    const QFont f = font();
    const qreal ellipsis = text.isEmpty() ? 0 : std::ceil(textAdvance(f, QStringLiteral("…")));
    // A very short text can be narrower than the ellipsis, so the minimum is capped at the full
    // width. minWidth is applied last and wins over both.
    const qreal width = std::min(measure().width(), ellipsis + 2 * m.padX + iconRoom(*this, m));
    return {std::max(width, m.minWidth.value_or(0)), pillHeight(m, f)};
}

QString PillData::shownText(qreal width) const
{
    const PillMetrics m = effectiveMetrics();
    // A pill narrower than its icon and padding would give a negative room, so it is held at 0.
    const qreal room = std::max<qreal>(0, width - textStart(*this, m) - textInset(m));
    return QFontMetricsF(font()).elidedText(text, Qt::ElideRight, room);
}

void PillData::paint(QPainter &painter, const QRectF &box) const
{
    if (box.isEmpty())
        return;
    const PillMetrics m = effectiveMetrics();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const bool bordered = tone.border.isValid() && tone.border.alpha() > 0 && m.borderWidth > 0;
    // A pen draws half its width on each side of the path. Moving the frame in by that half, 0.5
    // px for a 1 px border, keeps the stroke inside the box.
    const qreal inset = m.borderWidth / 2;
    if (bordered && outline == PillOutline::Dashed) {
        const QRectF frame = box.adjusted(inset, inset, -inset, -inset);
        const qreal radius = m.radius.value_or(box.height() / 2);
        const std::optional<QColor> fill = tone.fill.isValid() ? std::optional(tone.fill) : std::nullopt;
        const PillDash dashes = dash.value_or(PillDash{});
        // The dashed painter gets the whole box, while the radius is limited by the inset frame: a
        // box 22 px high with a 1 px border allows at most 10.5.
        DashedRRectPainter::make(tone.border, std::min(radius, frame.height() / 2), m.borderWidth, dashes.dash,
                                 dashes.gap, fill)
            .paint(painter, box);
    } else if (bordered || tone.fill.isValid()) {
        // A border runs along the inside of the box, a bare fill covers it whole.
        const QRectF frame = bordered ? box.adjusted(inset, inset, -inset, -inset) : box;
        const qreal radius = std::min(m.radius.value_or(frame.height() / 2), frame.height() / 2);
        painter.setPen(bordered ? QPen(tone.border, m.borderWidth) : QPen(Qt::NoPen));
        painter.setBrush(tone.fill.isValid() ? QBrush(tone.fill) : QBrush(Qt::NoBrush));
        painter.drawRoundedRect(frame, radius, radius);
    }

    // The icon at the start, the text centred in the room after it.
    if (icon) {
        paintIcon(painter,
                  QRectF(box.left() + iconStart(m), box.center().y() - m.iconSize / 2, m.iconSize, m.iconSize), *icon,
                  tone.icon.isValid() ? tone.icon : tone.text);
    }
    const qreal x = box.left() + textStart(*this, m);
    painter.setFont(font());
    painter.setPen(tone.text);
    // The text is centred in its room, so a whole text in a wider pill does not stick to the left.
    // A room of width 0 is possible, hence the clamp.
    painter.drawText(QRectF(x, box.top(), std::max<qreal>(0, box.right() - textInset(m) - x), box.height()),
                     Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                     shownText(box.width()));
    painter.restore();
}

// The Maximum policy lets a layout shrink the pill down to minimumSizeHint but not stretch it
// beyond its sizeHint.
Pill::Pill(PillData data, QWidget *parent) : QWidget(parent), m_data(std::move(data))
{
    setObjectName(QStringLiteral("pill"));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    refresh({});
}

void Pill::setData(const PillData &data)
{
    // Equal data stops here, which spares a relayout and repaint when callers set the same state
    // again.
    if (data == m_data)
        return;
    // Kept before the data is replaced: refresh needs the old text to tell a name it set itself
    // from one the caller gave.
    const QString old = m_data.text;
    m_data = data;
    refresh(old);
}

void Pill::setText(const QString &text)
{
    PillData next = m_data;
    next.text = text;
    setData(next);
}

void Pill::setTone(const PillTone &tone)
{
    PillData next = m_data;
    next.tone = tone;
    setData(next);
}

QString Pill::shownText() const
{
    return m_data.shownText(width());
}

QSize Pill::sizeHint() const
{
    const QSizeF size = m_data.measure();
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

QSize Pill::minimumSizeHint() const
{
    const QSizeF size = m_data.minimumSize();
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void Pill::refresh(const QString &oldText)
{
    // The text names the pill unless the caller gave it a name of its own.
    if (accessibleName().isEmpty() || accessibleName() == oldText)
        setAccessibleName(m_data.text);
    updateGeometry();
    // Needed besides the call in resizeEvent, since a new text may leave the width unchanged and
    // then no resize follows.
    followWidth();
    update();
}

// m_cutToolTip remembers the tool tip last set here. If the current one differs, the caller has
// set it, and both it and the accessible description are left alone.
void Pill::followWidth()
{
    // A cut text is shown whole as the tool tip; a tool tip of the caller's stays.
    if (toolTip() != m_cutToolTip)
        return;
    const bool cut = shownText() != m_data.text;
    setToolTip(cut ? plainToolTip(m_data.text) : QString());
    m_cutToolTip = toolTip();
    // Described by the plain text, not by the tool tip's markup.
    setAccessibleDescription(cut ? m_data.text : QString());
}

void Pill::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    followWidth();
}

void Pill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_data.paint(painter, QRectF(rect()));
}
