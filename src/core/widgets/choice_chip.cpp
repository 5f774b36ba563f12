#include "core/widgets/choice_chip.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/paint_helpers.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal kHeight = 32;
constexpr qreal kPadding = 14;

QFont chipFont(bool selected)
{
    return roleFont(TextRole::LabelLarge, 13, selected ? 700 : 500);
}

} // namespace

ChoiceChip::ChoiceChip(const QString &label, QWidget *parent) : QAbstractButton(parent)
{
    setText(label);
    setCheckable(true);
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    exposeAsSelectable(this, SelectableRole::Button);
}

QSizeF ChoiceChip::measure(const QString &label, bool)
{
    // Measured bold, so that selecting a chip never moves its neighbours.
    return {std::ceil(QFontMetricsF(chipFont(true)).horizontalAdvance(label)) + 2 * kPadding, kHeight};
}

void ChoiceChip::paint(QPainter &painter, const QRectF &box, const QString &label, bool selected, bool hovered,
                       bool focused)
{
    const DesignTokens &t = DesignTokens::of();
    const PanelColors &c = t.panels();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF pill = box.adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = selected ? c.optionSelectedFill : t.canvas();
    painter.setBrush(fill);
    painter.setPen(QPen(selected ? c.optionSelectedBorder : t.border(), selected ? 1.5 : 1));
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    if (hovered && !selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(t.hoverOverlay());
        painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    }
    if (focused) {
        painter.setPen(QPen(t.scheme().primary, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(pill.adjusted(1, 1, -1, -1), pill.height() / 2 - 1, pill.height() / 2 - 1);
    }
    painter.restore();
    drawCentredLine(painter, box, label, chipFont(selected), selected ? c.optionCheck : t.textPrimary());
}

QSize ChoiceChip::sizeHint() const
{
    return measure(text(), isChecked()).toSize();
}

void ChoiceChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), text(), isChecked(), underMouse(), hasFocus());
}
