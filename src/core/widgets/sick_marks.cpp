#include "core/widgets/sick_marks.h"

#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/widget_palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

const QString &sickPillText()
{
    static const QString text = QStringLiteral("krank");
    return text;
}

QFont sickPillFont(bool compact)
{
    QFont font = roleFont(TextRole::LabelSmall, compact ? 8.5 : 11, 700);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    return font;
}

constexpr qreal kPillSidePadding = 8;
constexpr qreal kPillTopPadding = 2;

} // namespace

SickCornerBadge::SickCornerBadge(qreal size, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), m_size(size), m_color(std::move(color))
{
    setObjectName(QStringLiteral("sick-corner-badge"));
    setAccessibleName(QStringLiteral("Krank"));
    setFixedSize(sizeHint());
}

void SickCornerBadge::paint(QPainter &painter, const QRectF &box, const std::optional<QColor> &color)
{
    const WidgetColors &c = widgetColors();
    const qreal size = qMin(box.width(), box.height());
    if (size <= 0)
        return;
    const QRectF square(box.topLeft(), QSizeF(size, size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(c.white, 0.8));
    painter.setBrush(color.value_or(c.red));
    const qreal inset = 0.4;
    painter.drawRoundedRect(square.adjusted(inset, inset, -inset, -inset), 0.3 * size, 0.3 * size);
    QFont font = roleFont(TextRole::LabelSmall, 0.68 * size, 800);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    drawCentredLine(painter, square, QStringLiteral("K"), font, c.white);
    painter.restore();
}

QSize SickCornerBadge::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void SickCornerBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_size, m_size), m_color);
}

SickDayPill::SickDayPill(bool compact, QWidget *parent) : QWidget(parent), m_compact(compact)
{
    setObjectName(QStringLiteral("sick-day-pill"));
    setAccessibleName(sickPillText());
    setFixedSize(sizeHint());
}

QSizeF SickDayPill::measure(bool compact)
{
    const QFont font = sickPillFont(compact);
    const qreal lineHeight = fontPixelSize(font) * 1.25;
    const qreal width = textAdvance(font, sickPillText());
    const qreal border = compact ? 0.8 : 1.0;
    if (compact)
        return {width + 2 * 3 + 2 * border, lineHeight + 2 * border};
    return {width + 2 * 7 + 2 * border, lineHeight + 2 * 2 + 2 * border};
}

void SickDayPill::paint(QPainter &painter, const QRectF &box, bool compact)
{
    const WidgetColors &c = widgetColors();
    const qreal border = compact ? 0.8 : 1.0;
    const QRectF frame = box.adjusted(border / 2, border / 2, -border / 2, -border / 2);
    const qreal radius = compact ? 3 : frame.height() / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(c.sickPillBorder, border));
    painter.setBrush(c.sickPillFill);
    painter.drawRoundedRect(frame, radius, radius);
    drawCentredLine(painter, box, sickPillText(), sickPillFont(compact), c.sickPillText);
    painter.restore();
}

QSize SickDayPill::sizeHint() const
{
    const QSizeF size = measure(m_compact);
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

void SickDayPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_compact);
}

Pill *sickPill(const QString &text, std::optional<QColor> fill, std::optional<QColor> textColor, QWidget *parent)
{
    auto *pill = new Pill({.text = text,
                           .tone = {.fill = fill.value_or(QColor(0xFFFEE4E2)),
                                    .text = textColor.value_or(QColor(0xFFB42318))},
                           .style = PillStyle::Status,
                           .metrics = PillMetrics{.role = TextRole::LabelSmall,
                                                  .fontSize = 11,
                                                  .weight = 700,
                                                  .padX = kPillSidePadding,
                                                  .height = 11 * 1.25 + 2 * kPillTopPadding}},
                          parent);
    pill->setObjectName(QStringLiteral("sick-pill"));
    pill->setToolTip(text);
    return pill;
}
