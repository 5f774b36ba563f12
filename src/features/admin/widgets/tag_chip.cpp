#include "features/admin/widgets/tag_chip.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kPadX = 8;
constexpr int kIconSize = 14;
constexpr int kGap = 4;
constexpr int kHeight = 22;
} // namespace

TagChip::TagChip(const QString &label, std::optional<QColor> color, std::optional<Icon> icon, bool outlined, QWidget *parent)
    : QWidget(parent), m_label(label), m_color(color.value_or(DesignTokens::of(parent).panels().tagDefault)),
      m_icon(icon), m_outlined(outlined)
{
    setObjectName(QStringLiteral("tag-chip"));
    setAccessibleName(label);
    setPlainToolTip(this, label);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QFont TagChip::labelFont() const
{
    // Not the widget's own font: a late polish would change it after the layout measured.
    return DesignTokens::of(this).textStyle(TextRole::LabelSmall).withWeight(600).font();
}

QSize TagChip::sizeHint() const
{
    // One pixel of slack: eliding measures in fractions, the advance rounds.
    int width = 2 * kPadX + QFontMetrics(labelFont()).horizontalAdvance(m_label) + 1;
    if (m_icon)
        width += kIconSize + kGap;
    return {width, kHeight};
}

QSize TagChip::minimumSizeHint() const
{
    return {2 * kPadX + (m_icon ? kIconSize + kGap : 0) + QFontMetrics(labelFont()).horizontalAdvance(QStringLiteral("…")),
            kHeight};
}

int TagChip::textRoom() const
{
    return qMax(0, width() - 2 * kPadX - (m_icon ? kIconSize + kGap : 0));
}

QString TagChip::shownText() const
{
    return QFontMetrics(labelFont()).elidedText(m_label, Qt::ElideRight, textRoom());
}

void TagChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = box.height() / 2;
    QColor border = m_color;
    if (!m_outlined) {
        QColor fill = m_color;
        fill.setAlphaF(0.12);
        painter.setBrush(fill);
        border.setAlphaF(0.5);
    } else {
        painter.setBrush(Qt::NoBrush);
    }
    painter.setPen(QPen(border, 1));
    painter.drawRoundedRect(box, radius, radius);
    int x = kPadX;
    if (m_icon) {
        paintIcon(painter, QRectF(x, (height() - kIconSize) / 2.0, kIconSize, kIconSize), *m_icon, m_color);
        x += kIconSize + kGap;
    }
    painter.setFont(labelFont());
    painter.setPen(m_color);
    painter.drawText(QRect(x, 0, textRoom(), height()), Qt::AlignVCenter | Qt::AlignLeft, shownText());
}
