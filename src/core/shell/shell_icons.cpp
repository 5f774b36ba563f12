/*
 * Draws the shell's icons as vector strokes in one colour. paintShellIcon maps a 24 by 24 grid
 * onto the target rectangle, sets a round pen without a fill and then draws the chosen shape in
 * grid coordinates, with helpers for the shapes that are used twice or need more steps. shellIcon
 * wraps the same painting in a QIcon.
 */
#include "core/shell/shell_icons.h"

#include "core/widgets/painted_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <numbers>

namespace {

constexpr qreal kShellIconGrid = 24;
constexpr qreal kShellIconStroke = 1.8;

void paintGear(QPainter &p)
{
    QPainterPath gear;
    constexpr int teeth = 8;
    // Sixteen steps of 22.5 degrees, each a straight edge at one radius: even steps are tooth tips
    // at 9.2, odd ones gaps at 7.2. Step 0 runs from (21.2, 12) to the tip's end at 22.5 degrees;
    // step 1 starts at that same angle but at 7.2, and the line between them is the tooth's flank.
    for (int i = 0; i < teeth * 2; ++i) {
        const qreal angle = i * std::numbers::pi / teeth;
        const qreal next = (i + 1) * std::numbers::pi / teeth;
        const qreal radius = (i % 2 == 0) ? 9.2 : 7.2;
        const QPointF a(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
        const QPointF b(12 + radius * std::cos(next), 12 + radius * std::sin(next));
        if (i == 0)
            gear.moveTo(a);
        else
            gear.lineTo(a);
        gear.lineTo(b);
    }
    gear.closeSubpath();
    p.drawPath(gear);
    p.drawEllipse(QPointF(12, 12), 3, 3);
}

// The bell's body, shared by the outlined and the filled icon. The two curves mirror each other
// around x = 12, and closing the path draws the lower left slope from (6.5, 15) to (5, 17).
QPainterPath bellPath()
{
    QPainterPath bell;
    bell.moveTo(5, 17);
    bell.lineTo(19, 17);
    bell.lineTo(17.5, 15);
    bell.lineTo(17.5, 10.5);
    bell.cubicTo(17.5, 7, 15.2, 4.8, 12, 4.8);
    bell.cubicTo(8.8, 4.8, 6.5, 7, 6.5, 10.5);
    bell.lineTo(6.5, 15);
    bell.closeSubpath();
    return bell;
}

// Head and shoulders, sized from the head's centre. The shoulder curve is left open at the bottom:
// for (9.5, 8) at scale 1 it runs from (3, 20) to (16, 20).
void paintPerson(QPainter &p, qreal cx, qreal headY, qreal scale)
{
    p.drawEllipse(QPointF(cx, headY), 3.3 * scale, 3.3 * scale);
    QPainterPath body;
    body.moveTo(cx - 6.5 * scale, headY + 12 * scale);
    body.cubicTo(cx - 6.5 * scale, headY + 6.5 * scale, cx + 6.5 * scale, headY + 6.5 * scale, cx + 6.5 * scale,
                 headY + 12 * scale);
    p.drawPath(body);
}

} // namespace

void paintShellIcon(QPainter &painter, const QRectF &rect, ShellIcon icon, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    // The pen width is scaled along with the shapes, so the 1.8 stroke becomes 3.6 in a 48 pixel
    // square. A rectangle that is not square stretches the icon.
    painter.scale(rect.width() / kShellIconGrid, rect.height() / kShellIconGrid);
    QPen pen(color, kShellIconStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (icon) {
    case ShellIcon::Plan:
        painter.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2, 2);
        painter.drawLine(QPointF(3.5, 9.5), QPointF(20.5, 9.5));
        painter.drawLine(QPointF(8, 3), QPointF(8, 6.5));
        painter.drawLine(QPointF(16, 3), QPointF(16, 6.5));
        // The dots are filled without an outline, because the 1.8 stroke would nearly double their
        // radius of 1.05.
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 3; ++col)
                painter.drawEllipse(QPointF(8 + col * 4, 13 + row * 4), 1.05, 1.05);
        break;
    case ShellIcon::MyShifts:
        painter.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        painter.drawLine(QPointF(12, 7.5), QPointF(12, 12));
        painter.drawLine(QPointF(12, 12), QPointF(15.2, 14));
        break;
    case ShellIcon::Forum: {
        QPainterPath back;
        back.moveTo(3.5, 4.5);
        back.lineTo(15, 4.5);
        back.lineTo(15, 12.5);
        back.lineTo(7, 12.5);
        back.lineTo(3.5, 15.5);
        back.closeSubpath();
        painter.drawPath(back);
        // The front bubble stays an open path, with its ends short of the back bubble's outline so
        // that the two don't cross.
        QPainterPath front;
        front.moveTo(18, 8);
        front.lineTo(20.5, 8);
        front.lineTo(20.5, 19.5);
        front.lineTo(17, 16.5);
        front.lineTo(9, 16.5);
        front.lineTo(9, 15);
        painter.drawPath(front);
        break;
    }
    case ShellIcon::Accounts:
        painter.drawRoundedRect(QRectF(3.5, 4, 17, 5), 1, 1);
        painter.drawRect(QRectF(5, 9, 14, 11));
        painter.drawLine(QPointF(10, 12.5), QPointF(14, 12.5));
        break;
    case ShellIcon::Log: {
        QPainterPath receipt;
        receipt.moveTo(5.5, 21);
        receipt.lineTo(5.5, 3);
        receipt.lineTo(18.5, 3);
        receipt.lineTo(18.5, 21);
        // Four teeth of 3.25 cover the width of 13 from right to left. The last step (i = 3) ends
        // at 18.5 - 3.25 - 9.75 = 5.5, the starting point, so the outline meets without
        // closeSubpath.
        for (int i = 0; i < 4; ++i) {
            receipt.lineTo(18.5 - 1.625 - i * 3.25, 19.5);
            receipt.lineTo(18.5 - 3.25 - i * 3.25, 21);
        }
        painter.drawPath(receipt);
        painter.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
        painter.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
        painter.drawLine(QPointF(8.5, 16), QPointF(12.5, 16));
        break;
    }
    case ShellIcon::Admin:
        paintPerson(painter, 9.5, 8, 1.0);
        painter.drawLine(QPointF(15, 14.5), QPointF(17, 16.5));
        painter.drawLine(QPointF(17, 16.5), QPointF(21, 12));
        break;
    case ShellIcon::Notifications:
        painter.drawPath(bellPath());
        painter.drawLine(QPointF(10, 20), QPointF(14, 20));
        break;
    case ShellIcon::BellFilled:
        // Only the brush changes; the outline is still stroked, so the filled bell has the same
        // outer size as the outlined one.
        painter.setBrush(color);
        painter.drawPath(bellPath());
        painter.drawLine(QPointF(10, 20), QPointF(14, 20));
        break;
    case ShellIcon::Settings:
        paintGear(painter);
        break;
    case ShellIcon::DropDown: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        QPainterPath arrow;
        arrow.moveTo(7, 10);
        arrow.lineTo(17, 10);
        arrow.lineTo(12, 15);
        arrow.closeSubpath();
        painter.drawPath(arrow);
        break;
    }
    case ShellIcon::Check:
        // The painter holds its own copy of the pen, so the wider one has to be set again.
        pen.setWidthF(2.2);
        painter.setPen(pen);
        painter.drawLine(QPointF(5, 12.5), QPointF(9.5, 17));
        painter.drawLine(QPointF(9.5, 17), QPointF(19, 7));
        break;
    case ShellIcon::GroupAdd:
        paintPerson(painter, 8, 7.5, 0.9);
        paintPerson(painter, 14.5, 7.5, 0.9);
        painter.drawLine(QPointF(19.5, 15), QPointF(19.5, 21));
        painter.drawLine(QPointF(16.5, 18), QPointF(22.5, 18));
        break;
    }
    // Undoes the translation, scale, pen and brush, so that the caller can go on drawing in its
    // own coordinates.
    painter.restore();
}

QIcon shellIcon(ShellIcon icon, const QColor &color, int size)
{
    // The lambda refers to this function's parameters, so it may only be called before shellIcon
    // returns.
    return glyphIcon([&](QPainter &painter, const QRectF &square) { paintShellIcon(painter, square, icon, color); },
                     size);
}
