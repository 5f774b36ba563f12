#pragma once

#include <QByteArray>
#include <QImage>

// The SVG drawing scaled to a square of pixels × pixels device pixels,
// antialiased, on a transparent ground (ARGB32 premultiplied). A null image
// when the bytes are no SVG document.
[[nodiscard]] QImage renderSvgPicture(const QByteArray &svg, int pixels);
