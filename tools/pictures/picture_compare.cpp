/*
 * Each pixel of the larger extent of both pictures is checked once. A differing one is counted,
 * widens the bounding box, marks its cell in a coarse grid and, if wanted, is painted into the
 * marked picture. After that walk placesOf joins neighbouring marked cells into places, and
 * comparePictures cuts these back to the exact box.
 */
#include "pictures/picture_compare.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Differing pixels less than a cell apart belong to one place: a moved badge
// and a changed caption are two places, not one box across the window.
constexpr int kCell = 8;

// The limit itself still counts as equal: with a tolerance of 8, channels 100 and 108 match, 100
// and 109 differ.
bool pixelsDiffer(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance
           || std::abs(qBlue(a) - qBlue(b)) > tolerance || std::abs(qAlpha(a) - qAlpha(b)) > tolerance;
}

// The boxes of the connected groups of marked cells, the largest first.
QList<QRect> placesOf(const std::vector<bool> &cells, int columns, int rows)
{
    QList<QRect> places;
    std::vector<bool> seen(cells.size(), false);
    std::vector<int> pending;
    for (int start = 0; start < int(cells.size()); ++start) {
        if (!cells[std::size_t(start)] || seen[std::size_t(start)])
            continue;
        QRect place;
        // A cell is marked as seen when it is queued, not when it is taken out, so neighbours
        // cannot queue it twice.
        seen[std::size_t(start)] = true;
        pending.push_back(start);
        while (!pending.empty()) {
            const int cell = pending.back();
            pending.pop_back();
            const int cx = cell % columns;
            const int cy = cell / columns;
            place |= QRect(cx * kCell, cy * kCell, kCell, kCell);
            // The eight cells around this one, clamped to the grid; diagonal contact joins cells
            // too.
            for (int ny = std::max(0, cy - 1); ny <= std::min(rows - 1, cy + 1); ++ny) {
                for (int nx = std::max(0, cx - 1); nx <= std::min(columns - 1, cx + 1); ++nx) {
                    const auto next = std::size_t(ny) * std::size_t(columns) + std::size_t(nx);
                    if (cells[next] && !seen[next]) {
                        seen[next] = true;
                        pending.push_back(int(next));
                    }
                }
            }
        }
        places << place;
    }
    // Size means the area of the box, not the number of marked cells; equal areas keep their order
    // from top to bottom. The product is taken in 64 bits so that large boxes cannot overflow.
    std::stable_sort(places.begin(), places.end(), [](const QRect &left, const QRect &right) {
        return qint64(left.width()) * left.height() > qint64(right.width()) * right.height();
    });
    return places;
}

} // namespace

PictureDifference comparePictures(const QImage &a, const QImage &b, int tolerance, const QList<QRect> &ignored,
                                  QImage *mark)
{
    const QImage left = a.convertToFormat(QImage::Format_ARGB32);
    const QImage right = b.convertToFormat(QImage::Format_ARGB32);
    const int width = std::max(left.width(), right.width());
    const int height = std::max(left.height(), right.height());
    if (mark) {
        *mark = QImage(width, height, QImage::Format_ARGB32);
        // Where the extent reaches beyond the second picture, the background stays transparent.
        // The painter ends with this block, before setPixel writes to the same image.
        mark->fill(Qt::transparent);
        QPainter painter(mark);
        painter.drawImage(0, 0, right);
    }

    PictureDifference difference;
    difference.total = qint64(width) * height;
    // Rounded up, so a width of 20 gives 3 columns, the last for pixels 16 to 19.
    const int columns = (width + kCell - 1) / kCell;
    const int rows = (height + kCell - 1) / kCell;
    std::vector<bool> cells(std::size_t(columns) * std::size_t(rows), false);
    // Inverted start values: the first differing pixel replaces all four.
    int minX = width, minY = height, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y) {
        const auto *rowA = y < left.height() ? reinterpret_cast<const QRgb *>(left.constScanLine(y)) : nullptr;
        const auto *rowB = y < right.height() ? reinterpret_cast<const QRgb *>(right.constScanLine(y)) : nullptr;
        for (int x = 0; x < width; ++x) {
            // A pixel that only one picture has differs at any tolerance.
            const bool inA = rowA && x < left.width();
            const bool inB = rowB && x < right.width();
            if (inA && inB && !pixelsDiffer(rowA[x], rowB[x], tolerance))
                continue;
            if (std::any_of(ignored.cbegin(), ignored.cend(), [x, y](const QRect &box) { return box.contains(x, y); }))
                continue;
            ++difference.differing;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            cells[std::size_t(y / kCell) * std::size_t(columns) + std::size_t(x / kCell)] = true;
            if (mark)
                mark->setPixel(x, y, qRgb(230, 0, 0));
        }
    }
    if (difference.differing == 0)
        return difference;
    // Both corners are inclusive: minX 3 and maxX 5 give a width of 3.
    difference.box = QRect(QPoint(minX, minY), QPoint(maxX, maxY));
    // Places consist of whole cells: a single pixel at 10,10 yields the cell 8,8 8x8, cut here to
    // 10,10 1x1.
    for (const QRect &place : placesOf(cells, columns, rows))
        difference.places << (place & difference.box);
    return difference;
}
