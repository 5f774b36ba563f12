#pragma once

// Certificate pictures from bytes. The bytes come from the server or from a
// picked file, so they are outside input: QImageReader reads them from
// memory with a pixel limit checked on the header before anything is
// allocated, and the format is taken from the content alone (a record's
// content type only chooses which view to try). Decode once per file and
// keep the image; never decode while painting.
//
//   const QImage thumb = readSickImage(bytes, QSize(84, 84) * devicePixelRatioF());
//   paintCoverImage(painter, rect(), thumb, 10);

#include <QImage>
#include <QSize>

class QByteArray;
class QPainter;
class QRectF;

// About 128 MB of 32-bit pixels; a phone photo has a tenth of it.
inline constexpr qint64 kSickImageMaxPixels = 32'000'000;

// The picture, or a null image when the bytes are no picture, cannot be
// read, or claim more pixels than the limit. With a valid cover size the
// picture is scaled while reading so that it just covers that size (never
// enlarged).
[[nodiscard]] QImage readSickImage(const QByteArray &bytes, QSize cover = QSize());

// What a file is by its first bytes, whatever type it was uploaded as
// (uploads go as "application/octet-stream").
enum class SickFileKind { Pdf, Picture, Heic, Unknown };
[[nodiscard]] SickFileKind sickFileKindOf(const QByteArray &bytes);

// Paints image so that it covers box (centred, cut at the longer side), with rounded corners.
void paintCoverImage(QPainter &painter, const QRectF &box, const QImage &image, qreal radius);
