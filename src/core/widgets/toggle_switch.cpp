/*
 * Paints an on/off switch and combines it with texts into a row that can be clicked as a whole.
 * The checked state lives in the button alone: the row reads it, sets it and forwards its toggled
 * signal, so the two cannot disagree. The row keeps no pointers to its labels but finds them by
 * object name among its direct children.
 */
#include "core/widgets/toggle_switch.h"

#include "core/theme/design_tokens.h"
#include "core/theme/focus_ring.h"
#include "core/widgets/panel_titles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr QSize kToggleRegularSize(40, 22);
constexpr QSize kToggleSmallSize(30, 17);  // three quarters, rounded to whole pixels
} // namespace

ToggleSwitch::ToggleSwitch(QWidget *parent, Size size) : QAbstractButton(parent), m_size(size)
{
    setObjectName(QStringLiteral("toggle-switch"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // With a fixed policy a layout gives the switch exactly its sizeHint, on which the proportions
    // of the painting rely.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    return m_size == Size::ThreeQuarter ? kToggleSmallSize : kToggleRegularSize;
}

// Everything follows from the height. At 40 × 22 the track is 38 × 20 and the thumb 20 - 4 = 16
// wide; its left edge is at 3 when off and at 39 - 2 - 16 = 21 when on.
void ToggleSwitch::paintEvent(QPaintEvent *)
{
    const DesignTokens &t = DesignTokens::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = isChecked() ? t.scheme().primary : t.panels().switchTrackOff;
    // Only the track fades when disabled; the thumb keeps its full colour.
    if (!isEnabled())
        fill.setAlphaF(0.4);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const qreal d = track.height() - 4;
    const qreal x = isChecked() ? track.right() - 2 - d : track.left() + 2;
    painter.setBrush(t.panels().switchThumb);
    painter.drawEllipse(QRectF(x, track.top() + 2, d, d));
    paintFocusRing(painter, *this, height() / 2.0);
}

SwitchRow::SwitchRow(const QString &title, const QString &subtitle, bool checked, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("switch-row"));
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, DesignTokens::kSpaceXs, 0, DesignTokens::kSpaceXs);
    row->setSpacing(DesignTokens::kSpaceM);
    QVBoxLayout *texts = titleWithSubtitle(title, subtitle, TextRole::BodyMedium, 400, this, QStringLiteral("switch-row-title"));
    row->addLayout(texts, 1);
    m_switch = new ToggleSwitch(this);
    m_switch->setChecked(checked);
    // The switch paints no text, so assistive technology needs the title as its name. setTitle has
    // to keep both in step.
    m_switch->setAccessibleName(title);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(m_switch, &ToggleSwitch::toggled, this, &SwitchRow::toggled);
}

bool SwitchRow::isChecked() const
{
    return m_switch->isChecked();
}

// A change made by code also emits the row's toggled signal; setting the present value emits
// nothing.
void SwitchRow::setChecked(bool checked)
{
    m_switch->setChecked(checked);
}

void SwitchRow::setSubtitle(const QString &subtitle)
{
    // Does nothing when the row has no label of that name.
    if (auto *label = findChild<QLabel *>(QStringLiteral("switch-row-title-subtitle"), Qt::FindDirectChildrenOnly))
        label->setText(subtitle);
}

void SwitchRow::setTitle(const QString &title)
{
    if (auto *label = findChild<QLabel *>(QStringLiteral("switch-row-title"), Qt::FindDirectChildrenOnly))
        label->setText(title);
    m_switch->setAccessibleName(title);
}

QString SwitchRow::title() const
{
    auto *label = findChild<QLabel *>(QStringLiteral("switch-row-title"), Qt::FindDirectChildrenOnly);
    return label ? label->text() : QString();
}

// Releasing outside the row cancels the tap. click() takes the same path as a press on the switch
// itself, so toggled is emitted once either way.
void SwitchRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_switch->isEnabled())
        m_switch->click();
    QWidget::mouseReleaseEvent(event);
}
