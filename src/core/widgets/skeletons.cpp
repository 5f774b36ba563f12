/*
 * Paints grey placeholders and fades them in and out while they are visible. Most layouts are one
 * SkeletonCanvas, given a function that paints and one that tells the height for a width; the two
 * must agree, or the last shapes are cut off or space is left over. A SkeletonPulse wraps the
 * canvas, in four layouts with a SkeletonFrame between them that adds padding and clips what does
 * not fit. Each wrapper becomes the Qt parent of what it holds. The pulses share the ReducedMotion
 * object and stop or start when its setting changes.
 */
#include "core/widgets/skeletons.h"

#include "core/widgets/widget_palette.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <functional>

namespace {

constexpr int kPulseHalfPeriodMs = 900;
constexpr qreal kPulseLowOpacity = 0.45;
// Also the avatar's diameter. Rows without an avatar are 30 high, the sum of the two lines and
// their gap: 12 + 8 + 10.
constexpr qreal kSkeletonRowHeight = 36;
// Used both for painting the roster and for counting its columns, so the two stay in step.
constexpr qreal kRosterNameWidth = 120;

QString defaultSkeletonLabel()
{
    return QStringLiteral("Wird geladen …");
}

// Leaves the painter without a pen and with this brush, so a caller that wants an outline must set
// its pen again afterwards.
void fillShape(QPainter &painter, const QRectF &rect, qreal radius, const QColor &color)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, radius, radius);
}

// The width is held at 0 or above, so a very narrow widget yields an empty bar instead of a
// negative rectangle.
void fillLine(QPainter &painter, qreal x, qreal y, qreal availableWidth, qreal fraction, qreal height)
{
    fillShape(painter, QRectF(x, y, qMax<qreal>(0, availableWidth * fraction), height), 4, widgetColors().divider);
}

// One skeleton row at the top of rect; the shapes vary with the row's index.
void paintSkeletonRow(QPainter &painter, const QRectF &rect, int index, bool avatar)
{
    // The pattern repeats after four rows. The modulo in the index below must match the length of
    // both arrays.
    static constexpr std::array kFirstLine{0.55, 0.7, 0.45, 0.62};
    static constexpr std::array kSecondLine{0.8, 0.5, 0.68, 0.4};
    const WidgetColors &c = widgetColors();
    const qreal height = avatar ? kSkeletonRowHeight : 30;
    qreal x = rect.left();
    if (avatar) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.divider);
        painter.drawEllipse(QRectF(x, rect.top(), 36, 36));
        x += 36 + 12;
    }
    const qreal boxWidth = 44;
    // What is left between the avatar and the box at the right edge. In a row 320 wide with an
    // avatar: 320 − 48 − 12 − 44 = 216, so the first line of row 0 is 0.55 × 216, about 119 wide.
    const qreal linesWidth = qMax<qreal>(0, rect.right() - x - 12 - boxWidth);
    // Centres the 30-high pair of lines: 3 below the top beside an avatar, 0 without one.
    const qreal linesTop = rect.top() + (height - 30) / 2;
    fillLine(painter, x, linesTop, linesWidth, kFirstLine[std::size_t(index % 4)], 12);
    fillLine(painter, x, linesTop + 12 + 8, linesWidth, kSecondLine[std::size_t(index % 4)], 10);
    fillShape(painter, QRectF(rect.right() - boxWidth, rect.top() + (height - 22) / 2, boxWidth, 22), 6, c.divider);
}

void paintSkeletonCard(QPainter &painter, const QRectF &rect)
{
    DesignTokens::of().cardDecoration().paint(painter, rect);
}

// A painted placeholder whose natural height follows from its width.
class SkeletonCanvas final : public QWidget {
public:
    using Painter = std::function<void(QPainter &, qreal width)>;
    using Height = std::function<qreal(qreal width)>;

    // The vertical policy is fixed, so a layout gives the canvas the height computed for its width
    // and does not stretch it.
    SkeletonCanvas(Painter paint, Height height, QWidget *parent = nullptr)
        : QWidget(parent), m_paint(std::move(paint)), m_height(std::move(height))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    // Rounded up, so that a fraction of a pixel does not cut the last shape.
    [[nodiscard]] int heightForWidth(int width) const override { return int(std::ceil(m_height(width))); }
    [[nodiscard]] QSize sizeHint() const override { return {320, heightForWidth(320)}; }
    // Lets the surrounding layout shrink the placeholder freely, so it does not force a minimum
    // size on the page.
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The painter function gets the current width each time and looks up its colours then, so
        // nothing painted is stored.
        m_paint(painter, width());
    }

private:
    Painter m_paint;
    Height m_height;
};

// An area that never scrolls: its content keeps its natural height and is
// clipped by the area's edge.
class SkeletonFrame final : public QWidget {
public:
    // Takes over the content as its child but uses no layout: a layout would fit the content to
    // the frame's height, while here it must keep its own.
    SkeletonFrame(QWidget *content, int padding, QWidget *parent = nullptr)
        : QWidget(parent), m_content(content), m_padding(padding)
    {
        m_content->setParent(this);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    [[nodiscard]] QSize sizeHint() const override
    {
        // An assumed content width for the hint only; with padding 16 the hint is 352 wide. The
        // real width comes with the resize.
        const int inner = 320;
        return {inner + 2 * m_padding, m_content->heightForWidth(inner) + 2 * m_padding};
    }
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int inner = qMax(0, width() - 2 * m_padding);
        // The content's height follows from its width alone, whatever the frame's own height is.
        // The part that reaches below the frame is clipped, as Qt clips children to their parent.
        m_content->setGeometry(m_padding, m_padding, inner, m_content->heightForWidth(inner));
    }

private:
    QWidget *m_content;
    int m_padding;
};

// Adding the child to the layout also makes owner its parent, which is why callers may create it
// without one.
void fillWith(QWidget *owner, QWidget *child)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
}

// pulse(frame(canvas)), the common frame of the four loading layouts.
void buildFramedSkeleton(QWidget *owner, SkeletonCanvas *canvas, int padding, const QString &label)
{
    fillWith(owner, new SkeletonPulse(new SkeletonFrame(canvas, padding), label));
}

} // namespace

// Created on first use and shared by the whole process.
ReducedMotion &ReducedMotion::instance()
{
    static ReducedMotion motion;
    return motion;
}

void ReducedMotion::setRequested(bool requested)
{
    ReducedMotion &motion = instance();
    if (motion.m_requested == requested)
        return;
    // Stored before the signal goes out, since the pulses' slots read requested() again. An
    // unchanged value has already returned and emits nothing.
    motion.m_requested = requested;
    emit motion.changed(requested);
}

// Only prepares the animation; showEvent starts it, so a placeholder that is never shown runs no
// timer.
SkeletonPulse::SkeletonPulse(QWidget *child, const QString &label, QWidget *parent) : QWidget(parent)
{
    setAccessibleName(label.isEmpty() ? defaultSkeletonLabel() : label);
    fillWith(this, child);
    m_effect = new QGraphicsOpacityEffect(child);
    m_effect->setOpacity(1.0);
    // The child now owns the effect and deletes it along with itself. m_effect is a QPointer so
    // that it turns null in that case.
    child->setGraphicsEffect(m_effect);

    m_animation = new QSequentialAnimationGroup(this);
    auto *fadeOut = new QPropertyAnimation(m_effect, "opacity", m_animation);
    fadeOut->setDuration(kPulseHalfPeriodMs);
    fadeOut->setStartValue(1.0);
    fadeOut->setEndValue(kPulseLowOpacity);
    fadeOut->setEasingCurve(QEasingCurve::InOutQuad);
    auto *fadeIn = new QPropertyAnimation(m_effect, "opacity", m_animation);
    fadeIn->setDuration(kPulseHalfPeriodMs);
    fadeIn->setStartValue(kPulseLowOpacity);
    fadeIn->setEndValue(1.0);
    fadeIn->setEasingCurve(QEasingCurve::InOutQuad);
    // Fading out comes first, and each half starts at the opacity where the other ends, so the
    // endless loop has no jump. One round takes 1800 ms.
    m_animation->addAnimation(fadeOut);
    m_animation->addAnimation(fadeIn);
    m_animation->setLoopCount(-1);

    connect(&ReducedMotion::instance(), &ReducedMotion::changed, this, [this] { followMotionSetting(); });
}

// Stops the animation before QWidget's destructor deletes the children and, with them, the effect
// it drives.
SkeletonPulse::~SkeletonPulse()
{
    if (m_animation)
        m_animation->stop();
}

bool SkeletonPulse::isPulsing() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

// Without an effect the child is painted normally, hence full opacity.
qreal SkeletonPulse::childOpacity() const
{
    return m_effect ? m_effect->opacity() : 1.0;
}

void SkeletonPulse::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Qt has already marked the widget visible when this event arrives, so the visibility check in
    // followMotionSetting passes.
    followMotionSetting();
}

void SkeletonPulse::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The opacity stays where it was; a stopped animation starts again from the beginning, at full
    // opacity.
    m_animation->stop();
}

// Called on showing and on a change of the setting. The visibility check matters for the second
// case: a hidden pulse must not begin to run.
void SkeletonPulse::followMotionSetting()
{
    if (ReducedMotion::requested() || !isVisible()) {
        m_animation->stop();
        // Stopping freezes the opacity at its last value, perhaps 0.5, so it is put back to full
        // for a still placeholder.
        if (m_effect)
            m_effect->setOpacity(1.0);
        return;
    }
    if (m_animation->state() != QAbstractAnimation::Running)
        m_animation->start();
}

// Sizes are rounded up to whole pixels, 17.2 to 18. With circle the given width is ignored.
SkeletonBox::SkeletonBox(qreal width, qreal height, qreal radius, bool circle, QWidget *parent)
    : QWidget(parent), m_radius(radius), m_circle(circle)
{
    const int h = int(std::ceil(height));
    setFixedSize(circle ? h : int(std::ceil(width)), h);
}

void SkeletonBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(widgetColors().divider);
    if (m_circle)
        painter.drawEllipse(QRectF(0, 0, height(), height()));
    else
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

// The fraction is limited to 0 to 1, so the bar cannot be wider than its widget. It is applied at
// painting and thus follows a resize.
SkeletonLine::SkeletonLine(qreal widthFraction, qreal height, QWidget *parent)
    : QWidget(parent), m_fraction(qBound<qreal>(0, widthFraction, 1))
{
    setFixedHeight(int(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SkeletonLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    fillLine(painter, 0, 0, width(), m_fraction, height());
}

// The padding is part of the canvas here, as there is no frame, so the widget asks for its full
// height. Three avatar rows without padding need 3 × 36 + 2 × 14 = 136. Zero rows leave just the
// padding.
SkeletonRows::SkeletonRows(int rows, bool avatar, int padding, QWidget *parent) : QWidget(parent)
{
    const qreal rowHeight = avatar ? kSkeletonRowHeight : 30;
    auto *canvas = new SkeletonCanvas(
        [rows, avatar, padding, rowHeight](QPainter &painter, qreal width) {
            for (int i = 0; i < rows; ++i)
                paintSkeletonRow(painter, QRectF(padding, padding + i * (rowHeight + 14), width - 2 * padding, rowHeight),
                                 i, avatar);
        },
        [rows, padding, rowHeight](qreal) { return 2 * padding + rows * rowHeight + qMax(0, rows - 1) * 14; });
    fillWith(this, new SkeletonPulse(canvas));
}

SkeletonList::SkeletonList(int rows, const QString &label, QWidget *parent) : QWidget(parent)
{
    // 60 high: the inset of 12 on each side leaves exactly the 36 of an avatar row. Six cards with
    // gaps of 8 take 6 × 60 + 5 × 8 = 400.
    constexpr qreal cardHeight = 12 + kSkeletonRowHeight + 12;
    auto *canvas = new SkeletonCanvas(
        [rows](QPainter &painter, qreal width) {
            for (int i = 0; i < rows; ++i) {
                const QRectF card(0, i * (cardHeight + 8), width, cardHeight);
                paintSkeletonCard(painter, card);
                paintSkeletonRow(painter, card.adjusted(12, 12, -12, -12), i, true);
            }
        },
        [rows](qreal) { return rows * cardHeight + qMax(0, rows - 1) * 8; });
    buildFramedSkeleton(this, canvas, 16, label);
}

SkeletonCards::SkeletonCards(int cards, int padding, const QString &label, QWidget *parent) : QWidget(parent)
{
    // From top to bottom: inset, title, gap, three lines with two gaps of 9, inset; together 108.
    // A change to the painting below must be made here too.
    constexpr qreal cardHeight = 16 + 14 + 14 + 3 * 10 + 2 * 9 + 16;
    auto *canvas = new SkeletonCanvas(
        [cards](QPainter &painter, qreal width) {
            static constexpr std::array kTitle{0.35, 0.5, 0.3};
            static constexpr std::array kLines{0.95, 0.8, 0.6, 0.88};
            for (int i = 0; i < cards; ++i) {
                const QRectF card(0, i * (cardHeight + 12), width, cardHeight);
                paintSkeletonCard(painter, card);
                const QRectF inner = card.adjusted(16, 16, -16, -16);
                fillLine(painter, inner.left(), inner.top(), inner.width(), kTitle[std::size_t(i % 3)], 14);
                // Adding i shifts the widths by one from card to card: card 0 has 0.95, 0.8, 0.6
                // and card 1 has 0.8, 0.6, 0.88.
                for (int j = 0; j < 3; ++j)
                    fillLine(painter, inner.left(), inner.top() + 14 + 14 + j * (10 + 9), inner.width(),
                             kLines[std::size_t((i + j) % 4)], 10);
            }
        },
        [cards](qreal) { return cards * cardHeight + qMax(0, cards - 1) * 12; });
    buildFramedSkeleton(this, canvas, padding, label);
}

SkeletonForm::SkeletonForm(int fields, int padding, const QString &label, QWidget *parent) : QWidget(parent)
{
    // Label 10, gap 8 and input box 44, together 62; the box therefore starts 18 below the field's
    // top.
    constexpr qreal fieldHeight = 10 + 8 + 44;
    auto *canvas = new SkeletonCanvas(
        [fields](QPainter &painter, qreal width) {
            static constexpr std::array kLabel{0.25, 0.32, 0.2};
            const WidgetColors &c = widgetColors();
            for (int i = 0; i < fields; ++i) {
                const qreal top = i * (fieldHeight + 16);
                fillLine(painter, 0, top, width, kLabel[std::size_t(i % 3)], 10);
                // Must be set again for each field, after fillLine has removed the pen.
                painter.setPen(QPen(c.divider, 1));
                painter.setBrush(c.skeletonLight);
                // A 1-wide pen is centred on its path, so the half-pixel inset keeps the outline
                // sharp and inside the widget.
                painter.drawRoundedRect(QRectF(0.5, top + 18 + 0.5, width - 1, 44 - 1), 5.5, 5.5);
            }
        },
        [fields](qreal) { return fields * fieldHeight + qMax(0, fields - 1) * 16; });
    buildFramedSkeleton(this, canvas, padding, label);
}

SkeletonRoster::SkeletonRoster(int rows, int padding, const QString &label, QWidget *parent)
    : QWidget(parent), m_padding(padding)
{
    auto *canvas = new SkeletonCanvas(
        [rows](QPainter &painter, qreal width) {
            static constexpr std::array kName{0.8, 0.65, 0.72, 0.58};
            const WidgetColors &c = widgetColors();
            const int columns = columnsForWidth(width);
            for (int col = 0; col < columns; ++col)
                fillShape(painter, QRectF(kRosterNameWidth + col * 38, 0, 34, 18), 4, c.divider);
            for (int r = 0; r < rows; ++r) {
                // Header 18 and gap 4, then steps of 32: row 2 starts at 86. The height function
                // counts a gap after the last row too, so ten rows take 342.
                const qreal top = 18 + 4 + r * (28 + 4);
                fillLine(painter, 0, top + (28 - 11) / 2.0, kRosterNameWidth - 12, kName[std::size_t(r % 4)], 11);
                for (int col = 0; col < columns; ++col) {
                    // Darkens one cell in five along diagonals: row 0 at columns 0, 5, 10, row 1
                    // at 1, 6, 11, row 2 at 2, 7, 12.
                    const bool dark = (7 * r + 3 * col) % 5 == 0;
                    fillShape(painter, QRectF(kRosterNameWidth + col * 38, top, 34, 28), 4,
                              dark ? c.divider : c.skeletonLight);
                }
            }
        },
        [rows](qreal) { return 18 + 4 + rows * (28 + 4); });
    buildFramedSkeleton(this, canvas, padding, label);
}

// Each column takes 34 plus a gap of 4. A width of 320 gives 200 / 38, so 5 columns; 200 would
// give 2 and is raised to 4, whose last cells are then clipped at the right edge.
int SkeletonRoster::columnsForWidth(qreal width)
{
    const int columns = int(std::floor((width - kRosterNameWidth) / 38));
    return qBound(4, columns, 31);
}

int SkeletonRoster::columnCount() const
{
    // Repeats the frame's inner width, so the count matches what is painted: 360 wide with padding
    // 12 leaves 336, which gives 5 columns.
    return columnsForWidth(qMax(0, width() - 2 * m_padding));
}

SkeletonChips::SkeletonChips(QWidget *parent) : QWidget(parent)
{
    static constexpr std::array<qreal, 5> kChipWidths{96, 120, 84, 140, 104};
    // Lays the chips out for a width; calls place for each box.
    const auto flow = [](qreal width, const std::function<void(const QRectF &)> &place) {
        qreal x = 0;
        qreal y = 0;
        for (const qreal w : kChipWidths) {
            // The first chip of a line never wraps, so a width below 96 does not leave an empty
            // line on top. At 320 the first three chips end at 316, the other two go to a second
            // line, and the height is 96.
            if (x > 0 && x + w > width) {
                x = 0;
                y += 44 + 8;
            }
            place(QRectF(x, y, w, 44));
            x += w + 8;
        }
        return y + 44;
    };
    // Painting and height run the same flow, so they cannot disagree on the line breaks; the
    // height call just ignores the boxes.
    auto *canvas = new SkeletonCanvas(
        [flow](QPainter &painter, qreal width) {
            flow(width, [&painter](const QRectF &box) { fillShape(painter, box, 6, widgetColors().divider); });
        },
        [flow](qreal width) { return flow(width, [](const QRectF &) {}); });
    fillWith(this, new SkeletonPulse(canvas));
}
