/*
 * Paints a small calendar with three figures and a clock, and moves it with one endless animation.
 * The animation writes its progress from 0 to 1 into m_t and asks for a repaint; paintEvent() then
 * turns m_t into a fill per cell through cellFill() and a pop per figure through figurePop(), so
 * m_t is the only thing carried from frame to frame. followMotionSetting() starts or stops the
 * animation, and a stopped mark is painted complete, whatever m_t holds.
 */
#include "features/auth/loading_mark.h"

#include "core/theme/design_tokens.h"
#include "core/widgets/skeletons.h"

#include <QEasingCurve>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// Cell colours in reading order: 0 cell, 1 band, 2 green, 3 blue.
constexpr int kMarkCellTones[12] = {0, 1, 0, 0, 0, 0, 2, 0, 0, 3, 0, 0};

// Lengths are units of the 96 by 96 grid used in paintEvent(): top is the upper edge of the head,
// left the left edge of the body, head the diameter. popIndex is the place in the order of popping
// up, kept apart from the array order, which decides what covers what.
struct MarkFigure {
    qreal left, top, bodyWidth, bodyHeight, head;
    int tone; // 1 band, 2 green, 3 blue
    int popIndex;
};

// Drawn green, red, blue so that blue lies on top.
constexpr MarkFigure kMarkFigures[3] = {
    {7, 63.5, 15, 12.5, 11, 2, 0},
    {43, 63.5, 15, 12.5, 11, 1, 2},
    {20, 59.5, 25, 15.5, 13, 3, 1},
};

// The curve is built on the first call and reused. OutCubic is fast at first: 0.5 gives 0.875.
qreal easeOut(qreal x)
{
    static const QEasingCurve curve(QEasingCurve::OutCubic);
    return curve.valueForProgress(std::clamp(x, 0.0, 1.0));
}

qreal easeIn(qreal x)
{
    static const QEasingCurve curve(QEasingCurve::InCubic);
    return curve.valueForProgress(std::clamp(x, 0.0, 1.0));
}

// OutBack rises above 1 before it settles there, so figurePop() limits the result again.
qreal easeOutBack(qreal x)
{
    static const QEasingCurve curve(QEasingCurve::OutBack);
    return curve.valueForProgress(std::clamp(x, 0.0, 1.0));
}

QColor markTone(const DesignTokens &tokens, int tone)
{
    switch (tone) {
    case 1:
        return tokens.markBand();
    case 2:
        return tokens.markGreen();
    case 3:
        return tokens.markBlue();
    default:
        return tokens.markCell();
    }
}

} // namespace

LoadingMark::LoadingMark(qreal size, QWidget *parent)
    : QWidget(parent), m_size(size), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("loadingMark"));
    setAccessibleName(QStringLiteral("Velmoranthix lädt"));
    setFixedSize(qRound(size), qRound(size));
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kPeriodMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_t = value.toReal();
        update();
    });
    connect(&ReducedMotion::instance(), &ReducedMotion::changed, this, [this] { followMotionSetting(); });
    followMotionSetting();
}

// Every cell runs the same cycle, each 9/280 of a period after the one before, which is 90 ms of
// 2800. The fill rises until 0.14, stays full until 0.78 and fades to 0 at the end, where the next
// cycle begins at 0, so the loop shows no jump.
qreal LoadingMark::cellFill(int cell, qreal t)
{
    // fmod keeps the sign of its first argument, so 1 is added and the remainder taken again to
    // land in [0, 1). Cell 11 at t = 0.1 gives -0.254, then 0.746, and is still full from the
    // cycle before.
    const qreal q = std::fmod(std::fmod(t - cell * 9.0 / 280.0, 1.0) + 1.0, 1.0);
    if (q < 0.14)
        return easeOut(q / 0.14);
    if (q >= 0.78)
        return 1.0 - easeIn((q - 0.78) / 0.22);
    return 1.0;
}

// Figures 0, 1 and 2 start at 0.36, 0.42 and 0.48 and need 0.1 each, so the last one is up at
// 0.58. The fade from 0.86 has no offset: all three leave together and reach 0 where the period
// starts again.
qreal LoadingMark::figurePop(int figure, qreal t)
{
    const qreal start = 0.36 + 0.06 * figure;
    if (t < start)
        return 0.0;
    if (t < start + 0.1)
        return std::clamp(easeOutBack((t - start) / 0.1), 0.0, 1.0);
    if (t >= 0.86)
        return 1.0 - easeIn((t - 0.86) / 0.14);
    return 1.0;
}

bool LoadingMark::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

QSize LoadingMark::sizeHint() const
{
    return QSize(qRound(m_size), qRound(m_size));
}

void LoadingMark::followMotionSetting()
{
    if (ReducedMotion::requested()) {
        m_animation->stop();
        // No tick follows a stop, so the repaint is requested here. The 0.5 only serves value(),
        // as painting ignores m_t while the animation stands.
        m_t = 0.5;
        update();
    } else if (!isAnimating()) {
        m_animation->start();
    }
}

void LoadingMark::paintEvent(QPaintEvent *)
{
    const DesignTokens &tokens = DesignTokens::of(this);
    const bool ticking = isAnimating();
    const QColor slot = tokens.divider();
    const QColor ink = tokens.textPrimary();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on all coordinates are on a 96 by 96 grid; a mark of size 48 halves them.
    painter.scale(m_size / 96.0, m_size / 96.0);

    // The tile.
    painter.setPen(QPen(slot, 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(0.5, 0.5, 95, 95), 24, 24);

    // The calendar: band with binder rings, then the framed body of cells.
    const QRectF band(14, 14, 68, 14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tokens.markBand());
    QPainterPath bandPath;
    bandPath.addRoundedRect(band, 4, 4);
    painter.drawPath(bandPath);
    painter.setBrush(ink);
    painter.drawRoundedRect(QRectF(band.left() + 15, band.top() - 5, 4, 10), 2, 2);
    painter.drawRoundedRect(QRectF(band.right() - 15 - 4, band.top() - 5, 4, 10), 2, 2);
    const QRectF body(14, band.bottom(), 68, 4 + 3 * (9 + 4));
    painter.setPen(QPen(slot, 1.5));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(body.adjusted(0.75, -0.75, -0.75, -0.75), 4, 4);
    // Five gaps of 4 take 20 of the 68 units, which leaves 12 for each of the four cells.
    const qreal cellWidth = (body.width() - 5 * 4) / 4.0;
    for (int i = 0; i < 12; ++i) {
        const int rowIndex = i / 4;
        const int columnIndex = i % 4;
        const QRectF cell(body.left() + 4 + columnIndex * (cellWidth + 4), body.top() + 4 + rowIndex * (9 + 4), cellWidth, 9);
        painter.setPen(Qt::NoPen);
        painter.setBrush(slot);
        painter.drawRoundedRect(cell, 2, 2);
        const qreal fill = ticking ? std::clamp(cellFill(i, m_t), 0.0, 1.0) : 1.0;
        // The coloured square grows from 55 % to the full cell while it fades in; at fill 0 it is
        // transparent and only the slot below shows.
        const qreal scale = 0.55 + 0.45 * fill;
        QRectF square(0, 0, cell.width() * scale, cell.height() * scale);
        square.moveCenter(cell.center());
        painter.setOpacity(fill);
        painter.setBrush(markTone(tokens, kMarkCellTones[i]));
        painter.drawRoundedRect(square, 2, 2);
        // Without this the slot of the next cell would be drawn with the opacity of this one.
        painter.setOpacity(1.0);
    }

    // The figures: head above a body with a rounded top, outlined in white.
    for (const MarkFigure &figure : kMarkFigures) {
        const qreal pop = ticking ? std::clamp(figurePop(figure.popIndex, m_t), 0.0, 1.0) : 1.0;
        painter.save();
        painter.setOpacity(pop);
        // A figure starts 6 units too low and rises into place as pop nears 1.
        painter.translate(0, (1.0 - pop) * 6);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.setBrush(markTone(tokens, figure.tone));
        const QRectF torso(figure.left, figure.top + figure.head - 1, figure.bodyWidth, figure.bodyHeight);
        QPainterPath torsoPath;
        const qreal radius = figure.bodyWidth / 2;
        torsoPath.moveTo(torso.left(), torso.bottom());
        torsoPath.lineTo(torso.left(), torso.top() + radius);
        // Qt counts angles counter-clockwise from the right, so a sweep of -180 from 180 runs from
        // the left edge over the top to the right edge.
        torsoPath.arcTo(QRectF(torso.left(), torso.top(), torso.width(), 2 * radius), 180, -180);
        torsoPath.lineTo(torso.right(), torso.bottom());
        torsoPath.closeSubpath();
        painter.drawPath(torsoPath);
        painter.drawEllipse(QRectF(figure.left + (figure.bodyWidth - figure.head) / 2, figure.top, figure.head, figure.head));
        painter.restore();
    }

    // The clock, which does not move.
    const qreal clockSize = 37;
    // Every length of the clock is multiplied by u, which is 1 at size 37, so changing clockSize
    // scales the whole clock.
    const qreal u = clockSize / 37.0;
    const QPointF centre(56 + clockSize / 2, 48 + clockSize / 2);
    const qreal r = clockSize / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(centre, r, r);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ink, 2.8 * u, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(centre, r - 3.6 * u, r - 3.6 * u);
    painter.setPen(QPen(ink, 2 * u, Qt::SolidLine, Qt::RoundCap));
    const QPointF directions[4] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    for (const QPointF &d : directions)
        painter.drawLine(centre + d * (r - 8.5 * u), centre + d * (r - 6.5 * u));
    painter.setPen(QPen(ink, 2.2 * u, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, centre + QPointF(5 * u, -5 * u));
    painter.drawLine(centre, centre + QPointF(3.5 * u, 3.5 * u));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(centre, 1.8 * u, 1.8 * u);
}
