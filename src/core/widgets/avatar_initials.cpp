/*
 * Shortens names to initials or to a first name with one letter, and paints the initials on a
 * filled circle. Both shortenings split the name into words and cut by grapheme cluster, so they
 * agree on what a word and a character are. The static paint does the drawing for the widget's own
 * paintEvent and for callers that hold a painter.
 */
#include "core/widgets/avatar_initials.h"

#include "core/widgets/paint_helpers.h"
#include "core/widgets/widget_palette.h"

#include <QPainter>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <cmath>

namespace {

QStringList nameParts(const QString &name)
{
    // simplified() turns tabs and runs of blanks into single blanks; skipping empty parts makes a
    // blank name an empty list instead of one empty word.
    return name.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The first count grapheme clusters of text.
QString leadingGraphemes(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // The finder returns -1 past the end of the text; end then keeps the last boundary, so a
        // text with fewer clusters comes back whole.
        if (next < 0)
            break;
        end = next;
    }
    return text.left(end);
}

} // namespace

QString initialsOf(const QString &name)
{
    const QStringList parts = nameParts(name);
    if (parts.isEmpty())
        return QStringLiteral("?");
    if (parts.size() == 1)
        return leadingGraphemes(parts.first(), 2).toUpper();
    return (leadingGraphemes(parts.first(), 1) + leadingGraphemes(parts.last(), 1)).toUpper();
}

QString shortNameOf(const QString &name)
{
    const QStringList parts = nameParts(name);
    if (parts.size() < 2)
        return name.trimmed();
    return parts.first() + QLatin1Char(' ') + leadingGraphemes(parts.last(), 1) + QLatin1Char('.');
}

AvatarInitials::AvatarInitials(const QString &name, qreal diameter, std::optional<QColor> fill, bool ring,
                               QWidget *parent)
    : QWidget(parent), m_name(name), m_diameter(diameter), m_fill(std::move(fill)), m_ring(ring)
{
    setAccessibleName(name);
    setFixedSize(sizeHint());
}

void AvatarInitials::paint(QPainter &painter, const QRectF &box, const QString &name,
                           const std::optional<QColor> &fill, bool ring)
{
    const WidgetColors &c = widgetColors();
    // The shorter side sets the circle: a box of 100 x 40 gets a diameter of 40, from x = 30 to
    // 70. An empty box returns before save(), so the painter's save and restore stay paired.
    const qreal d = qMin(box.width(), box.height());
    if (d <= 0)
        return;
    const QRectF circle(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill.value_or(c.avatarFill));
    painter.drawEllipse(circle);
    if (ring) {
        constexpr qreal kAvatarRingWidth = 2.5;
        painter.setPen(QPen(c.brandBlue, kAvatarRingWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen straddles its path, so moving the path in by half the width, 1.25, puts the ring's
        // outer edge on the circle's edge.
        const qreal inset = kAvatarRingWidth / 2;
        painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));
    }
    drawCentredLine(painter, circle, initialsOf(name), roleFont(TextRole::LabelLarge, 0.38 * d, 600), c.white);
    painter.restore();
}

void AvatarInitials::setDiameter(qreal diameter)
{
    if (qFuzzyCompare(diameter, m_diameter))
        return;
    m_diameter = diameter;
    setFixedSize(sizeHint());
    // Needed besides the resize: going from 40.2 to 40.6 keeps the widget at 41, and no resize
    // would repaint it.
    update();
}

QSize AvatarInitials::sizeHint() const
{
    const int side = int(std::ceil(m_diameter));
    return {side, side};
}

void AvatarInitials::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(0, 0, m_diameter, m_diameter), m_name, m_fill, m_ring);
}
