/*
 * Draws a square corner badge with the letter K and builds pills that mark sickness in words. The
 * badge's paint() takes all it needs as arguments, and its widget merely calls it with the stored
 * size and colour. The day pill is split the same way: sickDayPillData() derives colours and
 * metrics, and sickDayPill() wraps them in a widget of fixed size.
 */
#include "core/widgets/sick_marks.h"

#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/widget_palette.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {

// The string is built on first use and then shared, so callers get a reference that stays valid.
const QString &sickPillText()
{
    static const QString text = QStringLiteral("krank");
    return text;
}

constexpr qreal kPillSidePadding = 8;
constexpr qreal kPillTopPadding = 2;

} // namespace

SickCornerBadge::SickCornerBadge(qreal size, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), m_size(size), m_color(std::move(color))
{
    setObjectName(QStringLiteral("sick-corner-badge"));
    setAccessibleName(QStringLiteral("Krank"));
    // sizeHint() reads m_size, which the initialiser list has already set.
    setFixedSize(sizeHint());
}

void SickCornerBadge::paint(QPainter &painter, const QRectF &box, const std::optional<QColor> &color)
{
    const WidgetColors &c = widgetColors();
    // The shorter side decides, and the square sits at the top left of box, not in its centre: 30
    // by 12 gives a 12 by 12 badge.
    const qreal size = qMin(box.width(), box.height());
    if (size <= 0)
        return;
    const QRectF square(box.topLeft(), QSizeF(size, size));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(c.white, 0.8));
    painter.setBrush(color.value_or(c.red));
    // Half of the 0.8 pen width, so the outline stays inside the square. Corner radius and letter
    // grow with the badge: at size 14 they are 4.2 and 9.52.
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
    // Paints at the exact size and not at the rounded-up widget size: a badge of 13.5 stays 13.5
    // inside a 14 pixel widget.
    paint(painter, QRectF(0, 0, m_size, m_size), m_color);
}

PillData sickDayPillData(bool compact)
{
    const WidgetColors &c = widgetColors();
    const qreal size = compact ? 8.5 : 11;
    const qreal border = compact ? 0.8 : 1.0;
    const qreal lineHeight = size * 1.25;
    // Padding and height include the border. Compact gives 3 + 0.8 = 3.8 at the sides and 10.625 +
    // 1.6 = 12.225 in height; the full form gives 8 and 13.75 + 2 + 4 = 19.75.
    PillMetrics metrics{.role = TextRole::LabelSmall,
                        .fontSize = size,
                        .weight = 700,
                        .padX = (compact ? 3 : 7) + border,
                        .height = lineHeight + 2 * border + (compact ? 0 : 2 * 2),
                        .borderWidth = border};
    // Only the compact form sets a radius; the full one keeps the PillMetrics default.
    if (compact)
        metrics.radius = 3;
    return {.text = sickPillText(),
            .tone = {.fill = c.sickPillFill, .text = c.sickPillText, .border = c.sickPillBorder},
            .style = PillStyle::Badge,
            .metrics = metrics};
}

Pill *sickDayPill(bool compact, QWidget *parent)
{
    auto *pill = new Pill(sickDayPillData(compact), parent);
    pill->setObjectName(QStringLiteral("sick-day-pill"));
    pill->setFixedSize(pill->sizeHint());
    return pill;
}

Pill *sickPill(const QString &text, std::optional<QColor> fill, std::optional<QColor> textColor, QWidget *parent)
{
    // Colours left unset fall back to dark red text on pale red. The height is 13.75 + 4 = 17.75,
    // and the size is not fixed here, unlike in sickDayPill().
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
    setPlainToolTip(pill, text);
    return pill;
}
