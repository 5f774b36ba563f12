/*
 * Finds the text of a QR code in the bytes of an encoded picture. The bytes pass through a
 * size-checked read, then a reduction to an opaque RGBA image of limited size, then a grey copy
 * that is searched up to four times: two binarizers on the plain levels, then the same two on the
 * inverted ones. The first hit ends the search. Unreadable pictures and pictures without a code
 * both give an empty result.
 */
#include "core/qr/qr_image_decoder.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <cstring>

namespace {

// A picture is outside input: refuse absurd headers before any pixel is
// allocated, and cap what the reader may allocate for the rest.
constexpr qint64 kQrMaxSourcePixels = 64LL * 1000 * 1000;
// Applies beside the pixel limit: 20000 x 3200 is exactly 64 million pixels and passes, while
// 30000 x 10 is refused for its width alone.
constexpr int kQrMaxSourceSide = 20000;
constexpr int kQrReaderAllocationLimitMb = 512;

std::optional<QImage> readBoundedImage(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kQrReaderAllocationLimitMb);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        return std::nullopt;
    }
    const QSize size = reader.size();
    // Some formats don't tell their size before decoding; for those the reader's allocation limit
    // is the only bound until boundedForSearch.
    if (size.isValid()) {
        if (size.width() > kQrMaxSourceSide || size.height() > kQrMaxSourceSide
            || qint64(size.width()) * size.height() > kQrMaxSourcePixels) {
            // The product is computed in 64 bits, since two large int sides could overflow.
            return std::nullopt;
        }
        // Formats that can scale while decoding (JPEG) never build the full picture.
        const int longer = std::max(size.width(), size.height());
        if (longer > kQrSearchMaxSide && reader.supportsOption(QImageIOHandler::ScaledSize)) {
            reader.setScaledSize(size.scaled(kQrSearchMaxSide, kQrSearchMaxSide, Qt::KeepAspectRatio));
        }
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    return image;
}

QImage boundedForSearch(QImage image)
{
    // Catches pictures the reader could not scale while decoding. A square one takes this branch,
    // and the other side shrinks in proportion.
    if (image.width() > kQrSearchMaxSide && image.width() >= image.height()) {
        image = image.scaledToWidth(kQrSearchMaxSide, Qt::SmoothTransformation);
    } else if (image.height() > kQrSearchMaxSide && image.height() > image.width()) {
        image = image.scaledToHeight(kQrSearchMaxSide, Qt::SmoothTransformation);
    }
    if (image.hasAlphaChannel()) {
        // A dark code on a transparent background must stay dark on light.
        QImage opaque(image.size(), QImage::Format_RGBA8888);
        // The new image's memory is uninitialised, and drawing blends transparent pixels with what
        // lies beneath, so the white must be there first.
        opaque.fill(Qt::white);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, image);
        painter.end();
        image = opaque;
    }
    // Fixes the byte order red, green, blue, alpha with four bytes per pixel, which the grey
    // conversion in decodeQrImageBytes relies on.
    return image.convertToFormat(QImage::Format_RGBA8888);
}

std::optional<QString> readQr(const ZXing::ImageView &view, ZXing::Binarizer binarizer)
{
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setBinarizer(binarizer);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        return std::nullopt;
    }
    return QString::fromStdString(result.text());
}

} // namespace

std::optional<QImage> prepareQrSearchImage(const QByteArray &bytes)
{
    if (bytes.isEmpty()) {
        return std::nullopt;
    }
    try {
        std::optional<QImage> read = readBoundedImage(bytes);
        if (!read) {
            return std::nullopt;
        }
        QImage image = boundedForSearch(std::move(*read));
        // QImage reports a failed allocation by returning a null image rather than throwing, so
        // the catch below would not see it.
        if (image.isNull()) {
            return std::nullopt;
        }
        return image;
    } catch (const std::bad_alloc &) {
        return std::nullopt;
    }
}

std::optional<QString> decodeQrImageBytes(const QByteArray &bytes)
{
    const std::optional<QImage> prepared = prepareQrSearchImage(bytes);
    if (!prepared) {
        return std::nullopt;
    }
    const QImage &image = *prepared;

    // Grey levels once; the inverted attempts read the same levels flipped.
    const int width = image.width();
    const int height = image.height();
    // One byte per pixel with no padding between rows, as the views below assume: pixel (x, y)
    // lies at y * width + x. The views only point into this buffer, so it must outlive them.
    QByteArray grey(qsizetype(width) * height, Qt::Uninitialized);
    auto *out = reinterpret_cast<uint8_t *>(grey.data());
    for (int y = 0; y < height; ++y) {
        const uchar *row = image.constScanLine(y);
        for (int x = 0; x < width; ++x) {
            const uchar *px = row + qsizetype(x) * 4;
            out[qsizetype(y) * width + x] = ZXing::RGBToLum(px[0], px[1], px[2]);
        }
    }
    const ZXing::ImageView plain(out, width, height, ZXing::ImageFormat::Lum);
    try {
        if (auto text = readQr(plain, ZXing::Binarizer::LocalAverage)) {
            return text;
        }
        if (auto text = readQr(plain, ZXing::Binarizer::GlobalHistogram)) {
            return text;
        }
        // Light codes on dark ground: this zxing has no invert option.
        for (qsizetype i = 0; i < grey.size(); ++i) {
            // Flips in place, so a level of 30 becomes 225. The plain view shares these bytes and
            // shows the inverted picture from here on; attempts on the original levels must come
            // before this loop.
            out[i] = uint8_t(255 - out[i]);
        }
        const ZXing::ImageView inverted(out, width, height, ZXing::ImageFormat::Lum);
        if (auto text = readQr(inverted, ZXing::Binarizer::LocalAverage)) {
            return text;
        }
        if (auto text = readQr(inverted, ZXing::Binarizer::GlobalHistogram)) {
            return text;
        }
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return std::nullopt;
}
