/*
 * Draws the marks of a severity: a cell's fill and ring, the corner marks, the counting badge and
 * the pill. The drawing sits in functions that take a painter and a box, and the widgets' paint
 * events call them with their own rectangle, so a mark looks the same with or without a widget.
 * They change pen, brush and hints between save and restore, which leaves the caller's painter as
 * it was. SeverityFrame splits the work: it paints fill and ring behind its content, while a child
 * layer above the content carries the corner mark.
 */
#include "core/widgets/severity_marks.h"

#include "core/widgets/dashed_rrect_painter.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/pill.h"
#include "core/widgets/widget_palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr qreal kSeverityFrameRadius = 6;

// Rounds up so that a widget is never smaller than its drawing: 40.2 x 25.6 becomes 41 x 26.
QSize ceilSize(const QSizeF &size)
{
    return {int(std::ceil(size.width())), int(std::ceil(size.height()))};
}

// Shared by measure() and paint(), so the measured width fits the text drawn.
QFont badgeFont(bool compact)
{
    return roleFont(TextRole::LabelLarge, compact ? 12 : 13, 600);
}

// Draws the frame's corner mark over a box; it may reach beyond the box.
void paintSeverityCornerMark(QPainter &painter, const QRectF &box, Severity severity)
{
    // The marks keep their size whatever the box. In a box from 0 to 40 the badge spans x 26 to 38
    // and y 2 to 14, the dot x 29 to 36 and y 4 to 11. Other severities get no mark.
    if (severity == Severity::Violation) {
        constexpr qreal d = 12;
        ViolationBadge::paint(painter, QRectF(box.right() - 2 - d, box.top() + 2, d, d));
    } else if (severity == Severity::Info) {
        constexpr qreal d = 7;
        InfoDot::paint(painter, QRectF(box.right() - 4 - d, box.top() + 4, d, d));
    }
}

// Transparent layer above the frame's content that carries the corner mark.
class SeverityMarkLayer final : public QWidget {
public:
    SeverityMarkLayer(Severity severity, QWidget *parent) : QWidget(parent), m_severity(severity)
    {
        // The layer covers the whole frame, so clicks have to pass through it to the content.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        paintSeverityCornerMark(painter, QRectF(rect()), m_severity);
    }

private:
    Severity m_severity;
};

} // namespace

SeverityPainter SeverityPainter::forCell(Severity severity)
{
    const DesignTokens &t = DesignTokens::of();
    SeverityPainter p;
    p.fill = t.cellFill(severity);
    p.ring = t.cellRing(severity);
    p.dashed = severity == Severity::Unclear;
    if (!p.ring)
        p.fallbackRing = widgetColors().border;
    return p;
}

qreal SeverityPainter::cornerRadius(const QSizeF &box)
{
    // A 30 x 8 box gets 4, a 30 x 20 box the full 6; qMax keeps a negative size from giving a
    // negative radius.
    return qMax<qreal>(0, qMin(kSeverityFrameRadius, qMin(box.width(), box.height()) / 2));
}

void SeverityPainter::paint(QPainter &painter, const QRectF &box) const
{
    if (box.isEmpty())
        return;
    const qreal r = cornerRadius(box.size());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The fill covers the whole box and comes first, so the ring is drawn on top of it.
    if (fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*fill);
        painter.drawRoundedRect(box, r, r);
    }
    painter.setBrush(Qt::NoBrush);
    if (!ring) {
        if (fallbackRing) {
            // A pen is centred on its path: half a pixel of inset keeps the 1-pixel line inside
            // the box.
            painter.setPen(QPen(*fallbackRing, 1));
            painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
        }
    } else if (dashed) {
        DashedRRectPainter::make(*ring, kSeverityFrameRadius, 2, 4, 3).paint(painter, box);
    } else {
        // The 2-pixel pen runs 1 inside the box, so its path needs a radius smaller by 1: with r =
        // 6 the path has 5 and the ring's outer edge 6 again, in line with the fill.
        const qreal inner = qMax<qreal>(0, r - 1);
        painter.setPen(QPen(*ring, 2));
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), inner, inner);
    }
    painter.restore();
}

ViolationBadge::ViolationBadge(qreal diameter, QWidget *parent) : QWidget(parent)
{
    // The "!" is only painted, so screen readers need the name.
    setAccessibleName(enumLabel(Severity::Violation));
    setFixedSize(ceilSize({diameter, diameter}));
}

void ViolationBadge::paint(QPainter &painter, const QRectF &box)
{
    const WidgetColors &c = widgetColors();
    // The largest circle that fits, centred: a 20 x 12 box gets a diameter of 12 starting 4 from
    // its left edge.
    const qreal d = qMin(box.width(), box.height());
    const QRectF circle(box.center().x() - d / 2, box.center().y() - d / 2, d, d);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.red);
    painter.drawEllipse(circle);
    // The sign grows with the circle: a diameter of 12 gives a font size of 9.
    drawCentredLine(painter, circle, QStringLiteral("!"), roleFont(TextRole::LabelLarge, 0.75 * d, 700), c.white);
    painter.restore();
}

void ViolationBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()));
}

InfoDot::InfoDot(qreal diameter, QWidget *parent) : QWidget(parent)
{
    setAccessibleName(enumLabel(Severity::Info));
    setFixedSize(ceilSize({diameter, diameter}));
}

void InfoDot::paint(QPainter &painter, const QRectF &box)
{
    const qreal d = qMin(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(widgetColors().brandBlue);
    painter.drawEllipse(QRectF(box.center().x() - d / 2, box.center().y() - d / 2, d, d));
    painter.restore();
}

void InfoDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()));
}

SeverityBadge::SeverityBadge(Severity severity, int count, bool compact, std::function<void()> onTap,
                             QWidget *parent)
    : QAbstractButton(parent), m_severity(severity), m_count(count), m_compact(compact)
{
    // paintEvent builds the label again from severity and count; the text set here supplies the
    // accessible name.
    setText(badgeText(severity, count));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Calling an empty std::function throws, so without a handler nothing is connected.
    if (onTap)
        connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] { onTap(); });
}

QString SeverityBadge::badgeText(Severity severity, int count)
{
    // Only 1 takes the singular; 0 is plural as well.
    return QString::number(count) + QLatin1Char(' ')
        + (count == 1 ? enumLabel(severity) : severityPluralLabel(severity));
}

QSizeF SeverityBadge::measure(Severity severity, int count, bool compact)
{
    const QFont font = badgeFont(compact);
    // 18 and 20 are twice the side padding of 9 and 10 in paint(); change them together.
    qreal width = textAdvance(font, badgeText(severity, count)) + (compact ? 18 : 20);
    // The dot's diameter of 7 and the gap of 6 after it, as paint() places them.
    if (severity == Severity::Info)
        width += 7 + 6;
    // A font of 12 pixels gives 12 * 1.3 + 10 = 25.6 when compact, which sizeHint() rounds up to
    // 26; 13 pixels give 28.9, so 29.
    const qreal height = fontPixelSize(font) * 1.3 + (compact ? 10 : 12);
    return {width, height};
}

void SeverityBadge::paint(QPainter &painter, const QRectF &box, Severity severity, int count, bool compact)
{
    const DesignTokens &t = DesignTokens::of();
    const WidgetColors &c = widgetColors();
    constexpr qreal radius = kSeverityFrameRadius;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (severity) {
    case Severity::Info:
        painter.setPen(QPen(c.border, 1));
        painter.setBrush(c.white);
        // The path lies half a pixel inside the box, hence the radius smaller by the same half:
        // the outline's outer edge keeps 6.
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        break;
    case Severity::Unclear:
        DashedRRectPainter::make(c.grey, radius, 1, 4, 3, c.white).paint(painter, box);
        break;
    case Severity::Violation:
    case Severity::Warning:
        painter.setPen(QPen(t.severityRing(severity), 1));
        painter.setBrush(t.severityFill(severity));
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
        break;
    }
    const qreal padX = compact ? 9 : 10;
    QRectF textBox = box.adjusted(padX, 0, -padX, 0);
    if (severity == Severity::Info) {
        const qreal d = 7;
        InfoDot::paint(painter, QRectF(textBox.left(), box.center().y() - d / 2, d, d));
        // The text is centred in what remains to the right of the dot.
        textBox.setLeft(textBox.left() + d + 6);
    }
    drawCentredLine(painter, textBox, badgeText(severity, count), badgeFont(compact), t.severityText(severity));
    painter.restore();
}

QSize SeverityBadge::sizeHint() const
{
    return ceilSize(measure(m_severity, m_count, m_compact));
}

void SeverityBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_severity, m_count, m_compact);
    // After the badge, which would otherwise paint over the ring.
    paintFocusRing(painter, *this, DesignTokens::kRadiusSmall);
}

QString severityPillText(Severity severity, const QString &ruleId)
{
    // Without a rule id the separator goes too.
    if (ruleId.isEmpty())
        return enumLabel(severity);
    return enumLabel(severity) + QStringLiteral(" · ") + ruleId;
}

Pill *severityPill(Severity severity, const QString &ruleId, QWidget *parent)
{
    const DesignTokens &t = DesignTokens::of();
    // The pill's height follows from it: 11 * 1.3 + 6 = 20.3.
    constexpr qreal kFontSize = 11;
    auto *pill = new Pill({.text = severityPillText(severity, ruleId),
                           .tone = {t.severityFill(severity), t.severityText(severity), t.severityRing(severity)},
                           .style = PillStyle::Status,
                           .metrics = PillMetrics{.role = TextRole::LabelSmall,
                                                  .fontSize = kFontSize,
                                                  .weight = 700,
                                                  .padX = 9,
                                                  .height = kFontSize * 1.3 + 6}},
                          parent);
    pill->setObjectName(QStringLiteral("severity-pill"));
    // Fixed, so a layout can't stretch the pill.
    pill->setFixedSize(pill->sizeHint());
    return pill;
}

SeverityFrame::SeverityFrame(Severity severity, QWidget *content, QWidget *parent)
    : QWidget(parent), m_severity(severity)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The content may be null; the frame then shows only its look.
    if (content)
        layout->addWidget(content);
    // Not part of the layout, which would place it beside the content; resizeEvent sizes it
    // instead.
    m_marks = new SeverityMarkLayer(severity, this);
    m_marks->raise();
}

void SeverityFrame::paint(QPainter &painter, const QRectF &box, Severity severity)
{
    // Without child widgets there is nothing to cover the mark, so both go into one pass.
    SeverityPainter::forCell(severity).paint(painter, box);
    paintSeverityCornerMark(painter, box, severity);
}

void SeverityFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // No corner mark here: a parent paints beneath its children, so the content could hide it.
    SeverityPainter::forCell(m_severity).paint(painter, QRectF(rect()));
}

void SeverityFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Null until the constructor has made the layer, and again once the layer is deleted.
    if (m_marks) {
        m_marks->setGeometry(rect());
        // Puts the layer back on top of any sibling raised since.
        m_marks->raise();
    }
}
