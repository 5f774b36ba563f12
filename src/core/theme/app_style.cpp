/*
 * Paints check boxes, radio buttons, scroll bars and focus rings from the design tokens and leaves
 * other drawing to Fusion. Scroll bar geometry has one source, scrollBarRect: painting,
 * sub-control rects and hit testing go through it, so the thumb on screen is the thumb the mouse
 * grabs. Check boxes and radio buttons grow in sizeFromContents and shift in subElementRect by the
 * same margin, so the two must change together. polish hooks a shared event filter onto value
 * controls, which sends the wheel to the surrounding scroll area while the control lacks the
 * focus; unpolish takes it off.
 */
#include "core/theme/app_style.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kScrollThumbMinLength = 24;  // a thumb stays long enough to grab

// Checked and partly checked share the filled box and differ in the mark; unchecked is an outline
// on the canvas colour.
void drawCheckBox(const QStyleOption *option, QPainter *painter)
{
    const DesignTokens &tokens = DesignTokens::of();
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool on = option->state & (QStyle::State_On | QStyle::State_NoChange);
    const QColor accent = enabled ? tokens.primaryButton() : tokens.textDisabled();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Half of the 1.5 px outline falls outside its path, so the path is inset: a 16 px square
    // gives a 13 px path and an outline 14.5 px across, inside the rect.
    const QRectF box = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
    if (on) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(accent);
        // The fill has no pen, so it grows by half a pen width to end where the unchecked outline
        // ends: 13 px becomes 14.5 px. Otherwise the box would look smaller once checked.
        painter->drawRoundedRect(box.adjusted(-0.75, -0.75, 0.75, 0.75), DesignTokens::kRadiusSmall,
                                 DesignTokens::kRadiusSmall);
        // The stroke scales with the box but stays at 1.5 px or more: 13 / 7 gives about 1.86 px.
        QPen mark(tokens.textOnAccent(), qMax<qreal>(1.5, box.width() / 7));
        mark.setCapStyle(Qt::RoundCap);
        mark.setJoinStyle(Qt::RoundJoin);
        painter->setPen(mark);
        const QPointF c = box.center();
        const qreal s = box.width() / 2;
        if (option->state & QStyle::State_NoChange) {
            painter->drawLine(QPointF(c.x() - s * 0.5, c.y()), QPointF(c.x() + s * 0.5, c.y()));
        } else {
            // The points are fractions of half the box width, so the tick scales with the box.
            QPainterPath path;
            path.moveTo(c.x() - s * 0.55, c.y() + s * 0.02);
            path.lineTo(c.x() - s * 0.15, c.y() + s * 0.42);
            path.lineTo(c.x() + s * 0.58, c.y() - s * 0.4);
            painter->drawPath(path);
        }
    } else {
        painter->setPen(QPen(tokens.textDisabled(), 1.5));
        painter->setBrush(tokens.canvas());
        painter->drawRoundedRect(box, DesignTokens::kRadiusSmall, DesignTokens::kRadiusSmall);
    }
    painter->restore();
}

void drawRadio(const QStyleOption *option, QPainter *painter)
{
    const DesignTokens &tokens = DesignTokens::of();
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool on = option->state & QStyle::State_On;
    // The accent needs both states; a disabled button that is on gets its ring and its dot in the
    // disabled colour.
    const QColor ring = on && enabled ? tokens.primaryButton() : tokens.textDisabled();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRectF circle = QRectF(option->rect).adjusted(1.5, 1.5, -1.5, -1.5);
    painter->setPen(QPen(ring, 1.5));
    painter->setBrush(tokens.canvas());
    painter->drawEllipse(circle);
    if (on) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ring);
        // A quarter of the width as radius makes the dot half as wide as the circle: 6.5 px in 13
        // px.
        const qreal r = circle.width() / 4;
        painter->drawEllipse(circle.center(), r, r);
    }
    painter->restore();
}

// Room on each side of a check box or radio button for the ring round it,
// so that the ring does not cut into the box.
constexpr int kCheckRingRoom = 3;

// Indicator and label have to shift together, or the ring's room would come out of the gap between
// them.
[[nodiscard]] bool isCheckOrRadio(QStyle::SubElement element)
{
    return element == QStyle::SE_CheckBoxIndicator || element == QStyle::SE_CheckBoxContents
           || element == QStyle::SE_RadioButtonIndicator || element == QStyle::SE_RadioButtonContents;
}

// The ring goes round a push button's whole box: the style sheet hands over
// its contents rect, which would ring the label only. A check box or radio
// button is rung whole, box and label, as the control a tap toggles.
void drawFocusRing(const QStyleOption *option, QPainter *painter, const QWidget *widget)
{
    // qobject_cast gives null for a null widget too, so a call without a widget falls through to
    // the option's rect at the end.
    if (const auto *button = qobject_cast<const QPushButton *>(widget)) {
        // Compared through themeVariantName, the same source the style sheet's selectors use;
        // chips have the smaller corner radius there as well.
        const bool chip = widget->property(kThemeVariantProperty).toString() == themeVariantName(ThemeVariant::ChipButton);
        paintFocusRing(*painter, QRectF(button->rect()), chip ? DesignTokens::kRadiusSmall : DesignTokens::kRadius);
        return;
    }
    if (qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget)) {
        paintFocusRing(*painter, QRectF(widget->rect()), DesignTokens::kRadiusSmall);
        return;
    }
    paintFocusRing(*painter, QRectF(option->rect), DesignTokens::kRadiusSmall);
}

// Controls whose value the wheel turns.
bool takesWheelValue(const QWidget *widget)
{
    // A scroll bar is a QAbstractSlider too; it is left out so that the wheel over it keeps
    // scrolling.
    return qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
        || (qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget));
}

// The nearest area whose page holds the widget.
QAbstractScrollArea *scrollingAreaOf(const QWidget *widget)
{
    for (QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(parent);
        // The viewport test passes over an area that holds the widget outside its page, for
        // example as a corner widget. The window test comes after it, so an area that is itself a
        // window still counts.
        if (area && area->viewport()->isAncestorOf(widget))
            return area;
        if (parent->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

// Hands the wheel over an unfocused value control to its scrolling area.
class WheelGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning false leaves the event to the control; true keeps it from changing the value.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        // The cast holds because AppStyle::polish installs this filter on widgets only.
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->hasFocus())
            return false;
        QAbstractScrollArea *area = scrollingAreaOf(widget);
        if (!area)
            return false;
        const auto *wheel = static_cast<QWheelEvent *>(event);
        QWidget *viewport = area->viewport();
        // A new event is needed because the local position must be in the viewport's coordinates;
        // the rest is carried over unchanged.
        QWheelEvent passed(viewport->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                           wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                           wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
        QCoreApplication::sendEvent(viewport, &passed);
        // Not taken (the area is at its end): the wheel goes on to the areas around.
        event->setAccepted(passed.isAccepted());
        return true;
    }
};

// QProxyStyle takes ownership of the Fusion style, and the guard is a child of this style, so both
// go with it.
AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), m_wheelGuard(new WheelGuard(this))
{
}

AppStyle::~AppStyle() = default;

void AppStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (!widget || !takesWheelValue(widget))
        return;
    // The wheel must not give them the focus on its way over a form.
    if (widget->focusPolicy() == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
    // Installing a filter again does not add it twice, so a widget polished repeatedly still
    // passes each wheel event once.
    widget->installEventFilter(m_wheelGuard);
}

void AppStyle::unpolish(QWidget *widget)
{
    // Removing a filter that was not installed does nothing, so the kind of widget need not be
    // tested here.
    if (widget)
        widget->removeEventFilter(m_wheelGuard);
    QProxyStyle::unpolish(widget);
}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
        drawCheckBox(option, painter);
        return;
    case PE_IndicatorRadioButton:
        drawRadio(option, painter);
        return;
    case PE_FrameFocusRect:
        drawFocusRing(option, painter, widget);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

// Scroll bars: a thin rounded thumb on nothing, no arrows, no track.
void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                                  const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // With nothing to scroll the bar stays blank.
    if (bar->minimum == bar->maximum)
        return;
    const QRect thumb = scrollBarRect(*bar, SC_ScrollBarSlider);
    // Halved as an integer below: a 7 px thumb allows a radius of 3.
    const int thickness = bar->orientation == Qt::Horizontal ? thumb.height() : thumb.width();
    // The radius is capped at half the thickness, the most a thin bar can round.
    const qreal radius = std::min<qreal>(DesignTokens::kRadiusSmall, thickness / 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(DesignTokens::of().scrollThumb());
    painter->drawRoundedRect(QRectF(thumb), radius, radius);
    painter->restore();
}

// The thumb takes the page's share of the whole. With length 200, values 0 to 300 and page step
// 100 it is 100 * 200 / 400 = 50 px; at position 150 it starts at 75, half of the 150 px left
// free, so the page parts cover 0 to 75 and 125 to 200.
QRect AppStyle::scrollBarRect(const QStyleOptionSlider &bar, SubControl subControl)
{
    const QRect whole = bar.rect;
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int length = horizontal ? whole.width() : whole.height();
    // 64 bits, because the difference of two ints and the product below can exceed an int.
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    int thumbLength = length;
    if (range > 0) {
        thumbLength = int(qint64(bar.pageStep) * length / (range + bar.pageStep));
        // A range of 10000 with page step 100 on 200 px gives 1 px, raised to 24. The lower bound
        // drops to the length for shorter bars, since std::clamp needs its low bound not above its
        // high one.
        thumbLength = std::clamp(thumbLength, std::min(kScrollThumbMinLength, length), length);
    }
    // The span is the free length, so at the maximum the thumb ends exactly at the bar's end.
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                      length - thumbLength, bar.upsideDown);
    const auto along = [&](int from, int size) {
        return horizontal ? QRect(whole.left() + from, whole.top(), size, whole.height())
                          : QRect(whole.left(), whole.top() + from, whole.width(), size);
    };
    switch (subControl) {
    case SC_ScrollBarSlider: return along(start, thumbLength);
    case SC_ScrollBarSubPage: return along(0, start);
    case SC_ScrollBarAddPage: return along(start + thumbLength, length - start - thumbLength);
    case SC_ScrollBarGroove: return whole;
    default: return {};  // no arrows
    }
}

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                               const QWidget *widget) const
{
    if (const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option); control == CC_ScrollBar && bar)
        return scrollBarRect(*bar, subControl);
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QStyle::SubControl AppStyle::hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                                   const QPoint &position, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar)
        return QProxyStyle::hitTestComplexControl(control, option, position, widget);
    // The three parts do not overlap, and one of zero length contains no point: with the thumb at
    // the start, the part before it cannot be hit.
    for (const SubControl part : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
        if (scrollBarRect(*bar, part).contains(position))
            return part;
    }
    return SC_None;
}

QRect AppStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    const QRect rect = QProxyStyle::subElementRect(element, option, widget);
    if (!isCheckOrRadio(element))
        return rect;
    // The control is 6 px wider than its contents need. A label ending at 106 moves to 109 and is
    // cut at 103, which leaves 3 px free on the right.
    const QRect moved = rect.translated(kCheckRingRoom, 0);
    // The label keeps its width: it ends where the grown control ends.
    return option ? moved.intersected(option->rect.adjusted(0, 0, -kCheckRingRoom, 0)) : moved;
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                 const QWidget *widget) const
{
    QSize grown = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Room on both sides, hence twice the margin; subElementRect hands it out again.
    if (type == CT_CheckBox || type == CT_RadioButton)
        grown += QSize(2 * kCheckRingRoom, 2 * kCheckRingRoom);
    return grown;
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent: return DesignTokens::kScrollBarThickness;
    // The same minimum that scrollBarRect applies, so code asking the style gets the length really
    // used.
    case PM_ScrollBarSliderMin: return kScrollThumbMinLength;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}
