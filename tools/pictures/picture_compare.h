#pragma once

// Compares two pictures pixel by pixel, for the pictures of docs/images drawn
// before and after a change (tools/pictures). A pixel differs when one of its
// channels, alpha included, is more than the tolerance apart.

#include <QList>
#include <QRect>

class QImage;

struct PictureDifference {
    qint64 differing = 0;  // pixels, those outside one of the pictures included
    qint64 total = 0;      // pixels of the larger extent of both
    QRect box;             // around every differing pixel; empty when none differs
    QList<QRect> places;   // separate groups of differing pixels inside the box, the largest first

    [[nodiscard]] bool same() const { return differing == 0; }
    // Percent of the pixels that differ.
    [[nodiscard]] double share() const { return total > 0 ? 100.0 * double(differing) / double(total) : 0.0; }
};

// Pixels inside `ignored` are never compared (content that changes from run
// to run, such as the loopback server's port). When `mark` is given it gets
// `b` with every differing pixel in red.
[[nodiscard]] PictureDifference comparePictures(const QImage &a, const QImage &b, int tolerance,
                                                const QList<QRect> &ignored = {}, QImage *mark = nullptr);
