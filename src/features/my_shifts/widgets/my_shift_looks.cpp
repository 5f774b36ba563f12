/*
 * Supplies the tokens, labels, rows and card face from which the own-shift views are put together.
 * The helpers hand back new widgets owned by the given parent and styled once, at creation.
 * CardButton keeps its fill, border and radius as state: setFrame replaces them and asks for a
 * repaint, and paintEvent draws them under the child widgets.
 */
#include "features/my_shifts/widgets/my_shift_looks.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/paint_helpers.h"

#include <QDate>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

#include <array>

const MyShiftsColors &myShiftColors()
{
    return DesignTokens::of().myShifts();
}

QLabel *lookLabel(const QString &text, qreal pixelSize, int weight, const QColor &color, QWidget *parent,
                  bool tabular)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    const TextStyle style = tabular ? DesignTokens::numeric(DesignTokens::of().textStyle(TextRole::BodyMedium))
                                    : DesignTokens::of().textStyle(TextRole::BodyMedium);
    label->setFont(styleFont(style, pixelSize, weight));
    setTextColor(label, color);
    return label;
}

KeyedRow keyedRow(const QString &key, int spacing, QWidget *parent, QMargins margins)
{
    auto *widget = new QWidget(parent);
    widget->setObjectName(key);
    auto *line = new QHBoxLayout(widget);
    line->setContentsMargins(margins);
    line->setSpacing(spacing);
    return {widget, line};
}

QString weekdayAbbreviation(const QDate &date)
{
    static const std::array<const char16_t *, 7> names = {u"Mo", u"Di", u"Mi", u"Do", u"Fr", u"Sa", u"So"};
    if (!date.isValid())
        return {};
    // dayOfWeek() counts from 1 for Monday to 7 for Sunday, so a Sunday reads index 6. An invalid
    // date gives 0, which would read index -1; the check above keeps it out.
    return QString::fromUtf16(names[std::size_t(date.dayOfWeek() - 1)]);
}

CardButton::CardButton(QWidget *parent) : ContentButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFlat(true);
    // The face is painted here; the theme's button box would force its own height.
    setThemeVariant(this, ThemeVariant::BareButton);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_border = DesignTokens::of().myShifts().cardBorder;
}

void CardButton::setFrame(const QColor &fill, const QColor &border, qreal borderWidth, qreal radius)
{
    m_fill = fill;
    m_border = border;
    m_borderWidth = borderWidth;
    m_radius = radius;
    update();
}

void CardButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so half of it would fall outside the widget and be cut. A
    // border of 2 moves the box in by 1.
    const qreal half = m_borderWidth / 2;
    const QRectF box = QRectF(rect()).adjusted(half, half, -half, -half);
    // A width of 0 has to switch the pen off, since Qt draws such a pen one pixel wide.
    painter.setPen(m_borderWidth > 0 ? QPen(m_border, m_borderWidth) : Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawRoundedRect(box, m_radius, m_radius);
    if (underMouse() || isDown()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(DesignTokens::of().hoverOverlay());
        painter.drawRoundedRect(box, m_radius, m_radius);
    }
    paintFocusRing(painter, *this, m_radius);
}
