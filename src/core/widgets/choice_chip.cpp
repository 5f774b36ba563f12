/*
 * A checkable pill button whose size and look come from two static functions, measure and paint,
 * which work without a widget. sizeHint adds the room of an optional leading mark to measure's
 * result, and paintEvent hands the button's state to paint. With a mark, paint draws only the pill
 * and the check, and paintEvent places the label and the mark itself. Both paths share the same
 * paddings, so a change to one constant must suit all of these.
 */
#include "core/widgets/choice_chip.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/icons.h"
#include "core/widgets/paint_helpers.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

constexpr qreal kHeight = 32;
constexpr qreal kPadding = 14;
constexpr qreal kCheckSide = 16;
constexpr qreal kCheckGap = 4;
constexpr qreal kMarkGap = 6;

QFont chipFont(bool selected)
{
    return roleFont(TextRole::LabelLarge, 13, selected ? 700 : 500);
}

} // namespace

ChoiceChip::ChoiceChip(const QString &label, QWidget *parent, Form form) : QAbstractButton(parent), m_form(form)
{
    setText(label);
    setCheckable(true);
    // Checking one chip leaves its siblings as they are; exclusive choice is up to the caller.
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Repaints on enter and leave, which the underMouse() test in paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    exposeAsSelectable(this, SelectableRole::Button);
}

// The selected flag is ignored. A label 50 wide in bold gives 50 + 28 = 78 for a choice and 98 for
// a filter.
QSizeF ChoiceChip::measure(const QString &label, bool, Form form)
{
    // Measured bold and with room for the check, so that selecting a chip never moves its neighbours.
    const qreal check = form == Form::Filter ? kCheckSide + kCheckGap : 0;
    return {std::ceil(QFontMetricsF(chipFont(true)).horizontalAdvance(label)) + 2 * kPadding + check, kHeight};
}

void ChoiceChip::paint(QPainter &painter, const QRectF &box, const QString &label, bool selected, bool hovered,
                       bool focused, Form form)
{
    const DesignTokens &t = DesignTokens::of();
    const PanelColors &c = t.panels();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that a border of width 1 lies inside the box.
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
    if (focused)
        paintFocusRing(painter, box, box.height() / 2);
    // Drops the pen, brush and hint set above before the icon and the label are drawn.
    painter.restore();
    const QColor ink = selected ? c.optionCheck : t.textPrimary();
    if (form == Form::Filter && selected) {
        // The check goes before the label; unselected, the label sits in the middle of the same width.
        const qreal check = kCheckSide + kCheckGap;
        paintIcon(painter, QRectF(box.left() + kPadding, box.center().y() - kCheckSide / 2, kCheckSide, kCheckSide),
                  Icon::Check, ink);
        // In a filter box 98 wide the check spans 14 to 30 and the label centres in 20 to 98, so a
        // bold label of 50 spans 34 to 84 and keeps the padding of 14 on the right.
        drawCentredLine(painter, box.adjusted(check, 0, 0, 0), label, chipFont(selected), ink);
        return;
    }
    drawCentredLine(painter, box, label, chipFont(selected), ink);
}

void ChoiceChip::setLeadingMark(qreal side, MarkPainter paint)
{
    // Tested before the move below empties it. An empty function removes the mark and its room.
    m_markSide = paint ? side : 0;
    m_mark = std::move(paint);
    updateGeometry();
    update();
}

QSize ChoiceChip::sizeHint() const
{
    const QSizeF size = measure(text(), isChecked(), m_form);
    return QSizeF(size.width() + (m_mark ? m_markSide + kMarkGap : 0), size.height()).toSize();
}

void ChoiceChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (!m_mark) {
        paint(painter, QRectF(rect()), text(), isChecked(), underMouse(), hasFocus(), m_form);
        return;
    }
    // The pill and the check as always, then the mark and the label centred as a pair in the rest.
    const qreal room = m_markSide + kMarkGap;
    const QRectF box(rect());
    const bool selected = isChecked();
    // The empty label keeps paint from drawing the text, which follows below in the narrower rest.
    paint(painter, box, QString(), selected, underMouse(), hasFocus(), m_form);
    const bool checked = m_form == Form::Filter && selected;
    const QRectF content = box.adjusted(room + (checked ? kCheckSide + kCheckGap : 0), 0, 0, 0);
    const QFont font = chipFont(selected);
    const QColor ink = selected ? DesignTokens::of().panels().optionCheck : DesignTokens::of().textPrimary();
    drawCentredLine(painter, content, text(), font, ink);
    // Finds where the centred label begins, to set the mark just before it. With a mark of 10,
    // room is 16; a bold label of 50 in a choice box 94 wide centres at 55 and begins at 30, so
    // the mark spans 14 to 24.
    const qreal labelLeft = content.center().x() - QFontMetricsF(font).horizontalAdvance(text()) / 2;
    m_mark(painter, QRectF(labelLeft - room, box.center().y() - m_markSide / 2, m_markSide, m_markSide));
}
