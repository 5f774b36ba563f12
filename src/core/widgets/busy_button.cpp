#include "core/widgets/busy_button.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/busy_ring.h"
#include "core/widgets/plain_controls.h"

#include <QEvent>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>

namespace {
constexpr int kRingSize = 16;
constexpr int kIconSize = 18;
} // namespace

BusyButton::BusyButton(const QString &label, std::optional<Icon> icon, QWidget *parent)
    : QPushButton(parent), m_label(label), m_icon(icon), m_ring(new BusyRing({.size = kRingSize}, this))
{
    setThemeVariant(this, ThemeVariant::FilledButton);
    setIconSize(QSize(kIconSize, kIconSize));
    m_ring->hide();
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

void BusyButton::setLabel(const QString &label)
{
    if (m_label == label)
        return;
    m_label = label;
    refresh();
    updateGeometry();
}

void BusyButton::setOutlined(int minimumHeight)
{
    m_outlined = true;
    setThemeVariant(this, ThemeVariant::None);
    setMinimumHeight(minimumHeight);
    // The kit's outlined button: its height is the caller's, and only a sheet's
    // min-height wins over the theme's button rule.
    setStyleSheet(outlinedButtonStyle(this, minimumHeight));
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
        const DesignTokens &tokens = DesignTokens::of(this);
        setIcon(m_outlined ? tintedIcon(*m_icon, tokens.scheme().primary, tokens.textDisabled())
                           : tintedIcon(*m_icon, tokens.textOnAccent()));
    } else if (m_icon) {
        // A blank of the icon's size keeps the label where it stood.
        QPixmap blank(iconSize() * devicePixelRatioF());
        blank.setDevicePixelRatio(devicePixelRatioF());
        blank.fill(Qt::transparent);
        setIcon(QIcon(blank));
    } else {
        setIcon(QIcon());
    }
    m_ring->setColor(palette().color(QPalette::Disabled, QPalette::ButtonText));
    m_ring->setVisible(m_busy);
    placeRing();
    updateGeometry();
    update();
}

void BusyButton::placeRing()
{
    QPointF centre = QRectF(rect()).center();
    if (m_icon) {
        // Where the icon stands: icon and label are centred as a pair.
        const int labelWidth = fontMetrics().horizontalAdvance(m_label);
        const qreal left = (width() - (kIconSize + 4 + labelWidth)) / 2.0;
        centre = QPointF(left + kIconSize / 2.0 - 3, height() / 2.0);
    }
    m_ring->move((centre - QPointF(kRingSize / 2.0, kRingSize / 2.0)).toPoint());
}

void BusyButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    placeRing();
}

void BusyButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        updateGeometry();
}
