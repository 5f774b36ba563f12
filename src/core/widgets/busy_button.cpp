#include "core/widgets/busy_button.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/paint_helpers.h"
#include "core/widgets/skeletons.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>

namespace {
constexpr int kRingSize = 16;
constexpr int kIconSize = 18;
} // namespace

BusyButton::BusyButton(const QString &label, std::optional<Icon> icon, QWidget *parent)
    : QPushButton(parent), m_label(label), m_icon(icon), m_spin(new QTimer(this))
{
    setThemeVariant(this, ThemeVariant::FilledButton);
    setIconSize(QSize(kIconSize, kIconSize));
    m_spin->setInterval(50);
    connect(m_spin, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
    connect(this, &QPushButton::clicked, this, [this] {
        if (m_action && !m_busy)
            m_action();
    });
    refresh();
}

void BusyButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    refresh();
}

void BusyButton::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    refresh();
}

QSize BusyButton::sizeHint() const
{
    // As wide as with the label, so the button keeps its size while busy.
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = m_label;
    if (m_icon)
        option.iconSize = iconSize();
    const QFontMetrics metrics(font());
    QSize content(metrics.horizontalAdvance(m_label), qMax(metrics.height(), kIconSize));
    if (m_icon)
        content.rwidth() += kIconSize + 6;
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

void BusyButton::refresh()
{
    setEnabled(m_action && !m_busy);
    // The label stays the accessible name while the ring replaces it.
    setAccessibleName(m_label);
    setText(m_busy && !m_icon ? QString() : m_label);
    if (m_icon && !m_busy) {
        setIcon(tintedIcon(*m_icon, DesignTokens::of(this).textOnAccent()));
    } else if (m_icon) {
        // A blank of the icon's size keeps the label where it stood.
        QPixmap blank(iconSize() * devicePixelRatioF());
        blank.setDevicePixelRatio(devicePixelRatioF());
        blank.fill(Qt::transparent);
        setIcon(QIcon(blank));
    } else {
        setIcon(QIcon());
    }
    if (m_busy && !ReducedMotion::requested())
        m_spin->start();
    else
        m_spin->stop();
    updateGeometry();
    update();
}

void BusyButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}

void BusyButton::paintEvent(QPaintEvent *event)
{
    QPushButton::paintEvent(event);
    if (!m_busy)
        return;
    QPainter painter(this);
    QRectF ring(0, 0, kRingSize, kRingSize);
    if (m_icon) {
        // Where the icon stands: icon and label are centred as a pair.
        const int labelWidth = fontMetrics().horizontalAdvance(m_label);
        const qreal left = (width() - (kIconSize + 4 + labelWidth)) / 2.0;
        ring.moveCenter(QPointF(left + kIconSize / 2.0 - 3, height() / 2.0));
    } else {
        ring.moveCenter(QRectF(rect()).center());
    }
    paintBusyRing(painter, ring.adjusted(1, 1, -1, -1), palette().color(QPalette::Disabled, QPalette::ButtonText), 2,
                  90 - m_angle);
}
