/*
 * Recognises certificate files by their leading bytes, decodes pictures at a reduced size and
 * paints them cropped to a box. The three functions share no state. readSickImage may leave one
 * side longer than the cover size, and paintCoverImage cuts that surplus off.
 */
#include "features/sick/widgets/sick_images.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>

// Short input needs no length check: mid past the end gives an empty or shorter array, which
// matches no signature. For ISO media only the major brand at bytes 8 to 11 is compared.
SickFileKind sickFileKindOf(const QByteArray &bytes)
{
    if (bytes.startsWith("%PDF-"))
        return SickFileKind::Pdf;
    if (bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.startsWith("\xff\xd8\xff")
        || (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP"))
        return SickFileKind::Picture;
    // An ISO media file ("....ftyp") of one of the HEIF brands.
    if (bytes.mid(4, 4) == "ftyp") {
        static const QByteArrayList heif{"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"};
        if (heif.contains(bytes.mid(8, 4)))
            return SickFileKind::Heic;
    }
    return SickFileKind::Unknown;
}

QImage readSickImage(const QByteArray &bytes, QSize cover)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    // Has to come before size(), which already picks the format handler.
    reader.setDecideFormatFromContent(true);
    // The header's size decides before any pixel is allocated.
    const QSize size = reader.size();
    // The factors are widened first because 50000 x 50000 would overflow an int. A picture whose
    // header yields no size is refused too.
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * qint64(size.height()) > kSickImageMaxPixels)
        return {};
    reader.setAutoTransform(true);
    if (cover.isValid() && !cover.isEmpty()) {
        QSize oriented = size;
        // size() is the stored size, before the rotation. The Rotate90 bit is also set in the 270
        // degree and mirrored quarter turns.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            oriented.transpose();
        const qreal factor = std::max(qreal(cover.width()) / oriented.width(), qreal(cover.height()) / oriented.height());
        if (factor < 1.0) {
            // The scaled size is in stored orientation, as scaling precedes the rotation. A stored
            // 4000 x 3000 picture to be turned for a 168 x 168 cover has factor max(168/3000,
            // 168/4000) = 0.056, is read at 224 x 168 and comes out as 168 x 224. The minimum of 1
            // keeps very narrow pictures from rounding to nothing.
            QSize scaled(std::max(1, qRound(size.width() * factor)), std::max(1, qRound(size.height() * factor)));
            reader.setScaledSize(scaled);
        }
    }
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

void paintCoverImage(QPainter &painter, const QRectF &box, const QImage &image, qreal radius)
{
    if (image.isNull() || box.isEmpty())
        return;
    const QSizeF source = image.size();
    const qreal factor = std::max(box.width() / source.width(), box.height() / source.height());
    const QSizeF visible(box.width() / factor, box.height() / factor);
    // For a 400 x 200 image in a 100 x 100 box the factor is 0.5, so 200 x 200 source pixels are
    // visible, starting at x = 100, y = 0.
    const QRectF from(QPointF((source.width() - visible.width()) / 2, (source.height() - visible.height()) / 2),
                      visible);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(box, radius, radius);
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.drawImage(box, image, from);
    painter.restore();
}
