#pragma once

// Searching a picture (photo or screenshot of a printed code) for a QR code.
// Runs without any application state so it can run on a background worker.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

// Longest side the search works on; larger pictures are scaled down first.
inline constexpr int kQrSearchMaxSide = 1600;

// The text of the first QR code found in the image file's bytes, or none when
// the bytes are no readable picture, the picture is unreasonably large, or it
// holds no code.
[[nodiscard]] std::optional<QString> decodeQrImageBytes(const QByteArray &bytes);

// The picture exactly as the search sees it: read within bounds, scaled to
// at most kQrSearchMaxSide, flattened onto white, RGBA8888. None when the
// bytes are no readable picture or an unreasonably large one.
[[nodiscard]] std::optional<QImage> prepareQrSearchImage(const QByteArray &bytes);
