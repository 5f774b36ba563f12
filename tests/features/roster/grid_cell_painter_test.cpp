/*
 * Paints GridCellPainter looks and a NoteCorner into small white images and compares pixels with
 * the expected colours. Qt Test calls a slot ending in _data first, then runs the slot of the same
 * name once per row, where QFETCH picks the row's values up by column name. The table-driven slots
 * and the outline test share paintCell, so what they check is the finished picture with its
 * overlaps, not the order of the drawing calls.
 */
#include "features/roster/grid_cell_painter.h"

#include "support/test_main.h"

#include <QImage>
#include <QPainter>
#include <QSet>
#include <QTest>

namespace grid_cell_painter_test {

namespace {

// The six colours are opaque and differ from each other, so they survive the premultiplied format
// unchanged and an exact match tells which layer painted a pixel last.
const QColor kBack(Qt::white);
const QColor kFill(0xFF, 0xF2, 0xD9);
const QColor kEdge(0x10, 0x20, 0x30);
const QColor kOther(0x20, 0xA0, 0x40);
const QColor kStripe(0xC0, 0x00, 0x00);
const QColor kRing(0x1E, 0x7F, 0xE6);

// The image may be larger than the cell; whatever the look leaves alone stays white, which is how
// painting outside the cell would show.
QImage paintCell(const GridCellPainter &look, const QSize &image, const QRect &cell)
{
    QImage out(image, QImage::Format_ARGB32_Premultiplied);
    out.fill(kBack);
    QPainter painter(&out);
    look.paint(painter, QRectF(cell));
    return out;
}

struct Probe {
    int x;
    int y;
    QColor color;
};

} // namespace

class GridCellPainterTest : public QObject {
    Q_OBJECT

private slots:
    // Each layer where it belongs, on a 40 × 30 cell at the image's origin.
    void layers_data()
    {
        QTest::addColumn<GridCellPainter>("look");
        QTest::addColumn<QList<Probe>>("probes");

        // Columns run from 0 to 39, so an edge of 2 takes 38 and 39 and the fill must still own
        // 37.
        GridCellPainter right{.fill = kFill};
        right.rightEdge = kEdge;
        right.rightEdgeWidth = 2;
        QTest::newRow("fill stops 2 px before a 2 px right edge")
            << right << QList<Probe>{{37, 15, kFill}, {38, 15, kEdge}, {39, 15, kEdge}, {0, 0, kFill}};

        GridCellPainter left{.fill = kFill};
        left.leftEdge = kEdge;
        left.leftEdgeWidth = 2;
        // The probe at (1, 29) lies on both the separator and the bottom line; the bottom line has
        // to win that corner.
        left.bottomEdge = kOther;
        QTest::newRow("left separator and bottom line")
            << left << QList<Probe>{{0, 5, kEdge}, {1, 5, kEdge}, {2, 5, kFill}, {20, 29, kOther}, {20, 28, kFill},
                                    {1, 29, kOther}};

        GridCellPainter top{.fill = kFill};
        // Top line and right edge meet at (39, 0), which belongs to the top line; the right edge
        // shows from row 1 down.
        top.topEdge = kOther;
        top.rightEdge = kEdge;
        QTest::newRow("top line over the full width")
            << top << QList<Probe>{{0, 0, kOther}, {39, 0, kOther}, {38, 1, kFill}, {39, 1, kEdge}};

        GridCellPainter band{.fill = kFill};
        // The bottom line holds row 29, so the band covers rows 26 to 28 and row 25 is fill again.
        band.band = kRing;
        band.bottomEdge = kEdge;
        QTest::newRow("band of 3 above the bottom line")
            << band << QList<Probe>{{10, 29, kEdge}, {10, 28, kRing}, {10, 26, kRing}, {10, 25, kFill}};

        GridCellPainter border{.fill = kFill};
        // The right edge takes column 39, which moves the border's right side to 38. Without a
        // bottom edge its lower side stays on row 29.
        border.innerBorder = kEdge;
        border.rightEdge = kOther;
        QTest::newRow("inner border on the inner rectangle's edge")
            << border << QList<Probe>{{0, 10, kEdge}, {1, 10, kFill}, {38, 10, kEdge}, {39, 10, kOther},
                                      {10, 0, kEdge}, {10, 29, kEdge}, {10, 28, kFill}};

        GridCellPainter outline{.fill = kFill};
        // With the bottom line on row 29 the inner rectangle ends at row 28, so the outline's
        // lower side fills rows 27 and 28.
        outline.outline = kRing;
        outline.bottomEdge = kEdge;
        QTest::newRow("outline 2 px just inside")
            << outline << QList<Probe>{{0, 10, kRing}, {1, 10, kRing}, {2, 10, kFill}, {10, 28, kRing},
                                       {10, 27, kRing}, {10, 26, kFill}, {10, 29, kEdge}};

        // The ring runs to the cell's right end, over the right edge's column.
        GridCellPainter ring{.fill = kFill};
        ring.rightEdge = kEdge;
        ring.ring = kRing;
        // The inset marks the middle of a 2 px stroke: 4 from the left paints columns 3 and 4, and
        // 40 - 4 = 36 paints 35 and 36. Measured from the inner rectangle, the right side would
        // sit one column further left.
        ring.ringInset = 4;
        QTest::newRow("ring spans the full width")
            << ring << QList<Probe>{{2, 15, kFill}, {3, 15, kRing}, {4, 15, kRing}, {5, 15, kFill},
                                    {34, 15, kFill}, {35, 15, kRing}, {36, 15, kRing}, {37, 15, kFill},
                                    {39, 15, kEdge}, {15, 3, kRing}, {15, 26, kRing}, {15, 27, kFill}};

        GridCellPainter none{.fill = kFill};
        QTest::newRow("no colour, no element")
            << none << QList<Probe>{{0, 0, kFill}, {39, 29, kFill}, {20, 15, kFill}};
    }
    void layers()
    {
        QFETCH(GridCellPainter, look);
        QFETCH(QList<Probe>, probes);
        const QImage image = paintCell(look, QSize(40, 30), QRect(0, 0, 40, 30));
        for (const Probe &p : probes)
            QVERIFY2(image.pixelColor(p.x, p.y) == p.color,
                     qPrintable(QStringLiteral("(%1, %2) is %3, not %4")
                                    .arg(p.x)
                                    .arg(p.y)
                                    .arg(image.pixelColor(p.x, p.y).name(), p.color.name())));
    }

    // Stripes rise at 45°, so every pixel of one stripe has the same x + y;
    // neighbouring stripes differ by the step. They stay inside the inner
    // rectangle even where the cell sits inside a larger picture.
    void stripes_data()
    {
        QTest::addColumn<bool>("dashed");
        QTest::addColumn<int>("step");
        QTest::newRow("solid") << false << 6;
        QTest::newRow("dashed") << true << 7;
    }
    void stripes()
    {
        QFETCH(bool, dashed);
        QFETCH(int, step);
        GridCellPainter look{.fill = kFill};
        look.stripes = kStripe;
        look.dashedStripes = dashed;
        look.leftEdge = kEdge;
        look.leftEdgeWidth = 2;
        look.topEdge = kEdge;
        const QRect cell(10, 10, 40, 30);
        const QImage image = paintCell(look, QSize(60, 50), cell);
        // The cell spans x 10 to 49 and y 10 to 39; the left edge of 2 and the top edge of 1 leave
        // x from 12 and y from 11.
        const QRect inner(12, 11, 38, 29);

        QSet<int> diagonals;
        int pixels = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) != kStripe)
                    continue;
                QVERIFY2(inner.contains(x, y), qPrintable(QStringLiteral("stripe at (%1, %2)").arg(x).arg(y)));
                // A set keeps one entry per diagonal. A stripe two diagonals thick would add
                // neighbouring sums and fail the step check below.
                diagonals.insert(x + y);
                ++pixels;
            }
        }
        QVERIFY(pixels > 0);
        QList<int> sorted(diagonals.cbegin(), diagonals.cend());
        std::sort(sorted.begin(), sorted.end());
        QVERIFY(sorted.size() >= 5);
        for (int i = 1; i < sorted.size(); ++i)
            QCOMPARE(sorted[i] - sorted[i - 1], step);
        if (dashed) {
            // Dashes leave gaps: along one stripe not every row is painted.
            const int diagonal = sorted[sorted.size() / 2];
            // The middle diagonal is used because those near the corners cross the rectangle in
            // only a few pixels.
            int painted = 0;
            int rows = 0;
            for (int y = inner.top(); y <= inner.bottom(); ++y) {
                const int x = diagonal - y;
                if (!inner.contains(x, y))
                    continue;
                ++rows;
                painted += image.pixelColor(x, y) == kStripe;
            }
            QVERIFY(painted > 0);
            QVERIFY(painted < rows);
        }
    }

    // Dashes of 4 every 7 along the top side of a dashed outline.
    void dashedOutline()
    {
        GridCellPainter look{.fill = kFill};
        look.outline = kRing;
        look.dashedOutline = true;
        const QImage image = paintCell(look, QSize(60, 30), QRect(0, 0, 60, 30));
        QList<int> starts;
        QList<int> lengths;
        for (int x = 0; x < 60; ++x) {
            // A dash starts where the pixel to the left has another colour; testing x == 0 first
            // keeps the lookup from reading column -1.
            if (image.pixelColor(x, 0) == kRing && (x == 0 || image.pixelColor(x - 1, 0) != kRing)) {
                starts << x;
                int end = x;
                while (end < 60 && image.pixelColor(end, 0) == kRing)
                    ++end;
                lengths << end - x;
            }
        }
        QVERIFY(starts.size() >= 6);
        // The first dash reaches over the corner by half the stroke.
        for (int i = 2; i < starts.size() - 1; ++i) {
            // The loop leaves out the distance from the first dash, and also the last dash, which
            // the right corner may cut short.
            QCOMPARE(starts[i] - starts[i - 1], 7);
            QCOMPARE(lengths[i], 4);
        }
        QCOMPARE(image.pixelColor(20, 15), kFill);
    }

    // A cell repaints only when its painter differs.
    void equality()
    {
        GridCellPainter a{.fill = kFill};
        a.ring = kRing;
        GridCellPainter b = a;
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        b.ringInset = 3;
        QVERIFY(!(a == b));
        // Copying again undoes the inset, so the next comparison rests on dashedStripes alone.
        b = a;
        b.dashedStripes = true;
        QVERIFY(!(a == b));
    }

    void noteCorner()
    {
        QImage image(12, 12, QImage::Format_ARGB32_Premultiplied);
        image.fill(kBack);
        {
            // The scope ends the painter before the image is read.
            QPainter painter(&image);
            NoteCorner::paint(painter, QRectF(0, 0, 6, 6));
        }
        QVERIFY(image.pixelColor(1, 1) != kBack);
        QVERIFY(image.pixelColor(4, 0) != kBack);
        // (4, 4) lies inside the 6 × 6 rectangle but must stay white, so a filled square would
        // fail.
        QCOMPARE(image.pixelColor(4, 4), kBack);
        QCOMPARE(image.pixelColor(7, 1), kBack);
    }
};

VELMORANTHIX_TEST_MAIN(GridCellPainterTest)

} // namespace grid_cell_painter_test
#include "grid_cell_painter_test.moc"
