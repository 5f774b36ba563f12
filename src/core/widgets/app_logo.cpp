/*
 * Paints a picture file into a rounded square, or a calendar icon when the pixmap came out null.
 * The file is loaded once, in the constructor.
 */
#include "core/widgets/app_logo.h"

#include "core/widgets/icons.h"
#include "core/widgets/widget_palette.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

QString appLogoPicturePath()
{
    return QDir(iconDataDir()).filePath(QStringLiteral("assets/icon/app_icon.png"));
}

// Without a radius the corners scale with the side: size 100 gives 22.
AppLogo::AppLogo(qreal size, std::optional<qreal> radius, const QString &picturePath, QWidget *parent)
    : QWidget(parent), m_size(size), m_radius(radius.value_or(0.22 * size)), m_picture(picturePath)
{
    setObjectName(QStringLiteral("app-logo"));
    setAccessibleName(QStringLiteral("Velmoranthix"));
    // Rounded up so that a fractional size is not cut off: 40.5 gets a widget of 41.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
}

void AppLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box(0, 0, m_size, m_size);
    if (m_picture.isNull()) {
        paintIcon(painter, box, Icon::CalendarMonth, DesignTokens::of().scheme().primary);
        return;
    }
    QPainterPath clip;
    clip.addRoundedRect(box, m_radius, m_radius);
    painter.setClipPath(clip);
    // Cover the square: scale the shorter side to fit, cut the longer one.
    const QSizeF picture = m_picture.deviceIndependentSize();
    // The larger ratio covers the square: a 200 x 100 picture at size 50 gives max(0.25, 0.5) =
    // 0.5, is drawn 100 x 50 from x = -25 and loses 25 on each side to the clip.
    const qreal scale = qMax(m_size / picture.width(), m_size / picture.height());
    const QSizeF drawn = picture * scale;
    painter.drawPixmap(QRectF(QPointF((m_size - drawn.width()) / 2, (m_size - drawn.height()) / 2), drawn), m_picture,
                       QRectF(QPointF(0, 0), m_picture.size()));
}
