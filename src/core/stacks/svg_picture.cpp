/*
 * Draws SVG bytes into a square image, stretching a drawing that is not square; bytes the renderer
 * rejects give a null image.
 */
#include "core/widgets/svg_picture.h"

#include <QPainter>
#include <QSvgRenderer>

QImage renderSvgPicture(const QByteArray &svg, int pixels)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(0, 0, pixels, pixels));
    return image;
}
