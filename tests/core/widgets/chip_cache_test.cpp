/*
 * Checks the chip pixmap cache by counting how often it has to paint. The tests hand it the
 * painter from counting(), so a rise in m_paints means a picture was missing and a steady count
 * means it was reused. Which pictures were dropped is found out by asking for them again, and
 * since each request also changes the order of use, the sequence of calls in a test matters.
 */
#include "core/widgets/chip_cache.h"

#include "support/test_main.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace chip_cache_test {

using namespace Qt::StringLiterals;

class ChipCacheTest : public QObject {
    Q_OBJECT

private:
    int m_paints = 0;
    ChipPixmapCache::PaintFunction counting()
    {
        // Captures this, so the function may only run while the test object lives.
        return [this](QPainter &p, const QRectF &r) {
            ++m_paints;
            p.fillRect(r, Qt::red);
        };
    }

private slots:
    // Each test states absolute counts, so counting starts at zero again.
    void init() { m_paints = 0; }

    void rendersEachKeyOncePerRatio()
    {
        ChipPixmapCache cache;
        const ChipCacheKey key{1, u"T|blue"_s, QSizeF(20, 12)};
        (void)cache.pixmap(key, 1, counting());
        (void)cache.pixmap(key, 1, counting());
        QCOMPARE(m_paints, 1);
        const QPixmap &sharp = cache.pixmap(key, 2, counting());
        QCOMPARE(m_paints, 2);
        // Logical size times ratio: 20 × 12 at 2 gives 40 × 24 device pixels.
        QCOMPARE(sharp.size(), QSize(40, 24));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        // Another size of the same mark is another picture.
        (void)cache.pixmap(ChipCacheKey{1, u"T|blue"_s, QSizeF(22, 12)}, 1, counting());
        QCOMPARE(m_paints, 3);
        QCOMPARE(cache.renderCount(), 3);
    }

    void dropsTheLeastRecentlyUsed()
    {
        ChipPixmapCache cache(2);
        const ChipCacheKey a{1, u"a"_s, QSizeF(8, 8)};
        const ChipCacheKey b{1, u"b"_s, QSizeF(8, 8)};
        const ChipCacheKey c{1, u"c"_s, QSizeF(8, 8)};
        (void)cache.pixmap(a, 1, counting());
        (void)cache.pixmap(b, 1, counting());
        (void)cache.pixmap(a, 1, counting());  // a is now the most recent
        (void)cache.pixmap(c, 1, counting());  // b goes
        QCOMPARE(cache.size(), 2);
        QCOMPARE(m_paints, 3);
        (void)cache.pixmap(a, 1, counting());
        QCOMPARE(m_paints, 3);
        (void)cache.pixmap(b, 1, counting());
        // b has to be painted again, which proves that it was the one dropped.
        QCOMPARE(m_paints, 4);
    }

    // The byte limit drops the least recently used pictures; one picture
    // larger than the limit stays, the one just drawn.
    void dropsWhatExceedsTheByteLimit()
    {
        ChipPixmapCache cache(100, 600);  // 8 × 8 pictures of 256 bytes: two fit
        const auto key = [](const QString &name, qreal side) { return ChipCacheKey{1, name, QSizeF(side, side)}; };
        (void)cache.pixmap(key(u"a"_s, 8), 1, counting());
        (void)cache.pixmap(key(u"b"_s, 8), 1, counting());
        (void)cache.pixmap(key(u"c"_s, 8), 1, counting());
        // Three pictures would take 768 bytes, above 600, so a is dropped.
        QCOMPARE(cache.size(), 2);
        QCOMPARE(cache.bytes(), 512);
        (void)cache.pixmap(key(u"b"_s, 8), 1, counting());
        // No painting, but b is now more recent than c, so the next picture pushes out c.
        QCOMPARE(m_paints, 3);
        (void)cache.pixmap(key(u"a"_s, 8), 1, counting());
        QCOMPARE(m_paints, 4);

        const QPixmap &big = cache.pixmap(key(u"big"_s, 20), 1, counting());
        QCOMPARE(big.size(), QSize(20, 20));
        // 20 × 20 × 4 is 1600 bytes, above the limit on its own, so the others go and this one
        // stays.
        QCOMPARE(cache.size(), 1);
        QCOMPARE(cache.bytes(), 20 * 20 * 4);

        // Lower limits apply at once; clear() frees every byte.
        cache.setLimits(100, 0);
        (void)cache.pixmap(key(u"a"_s, 8), 1, counting());
        // 1600 and 256 bytes stay together: a byte limit of 0 means no limit.
        QCOMPARE(cache.size(), 2);
        cache.setLimits(1, 0);
        QCOMPARE(cache.size(), 1);
        QCOMPARE(cache.bytes(), 256);
        cache.clear();
        QCOMPARE(cache.bytes(), 0);
    }

    void drawsAtThePaintersRatio()
    {
        ChipPixmapCache cache;
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Qt::white);
        {
            // The block ends the painter before the image's pixels are read.
            QPainter painter(&image);
            cache.draw(painter, QPointF(5, 5), ChipCacheKey{2, u"x"_s, QSizeF(4, 4)}, counting());
        }
        // Logical (5, 5)–(9, 9) is device (10, 10)–(18, 18).
        QCOMPARE(image.pixelColor(10, 10), QColor(Qt::red));
        QCOMPARE(image.pixelColor(17, 17), QColor(Qt::red));
        QCOMPARE(image.pixelColor(18, 18), QColor(Qt::white));
        QCOMPARE(cache.pixmap(ChipCacheKey{2, u"x"_s, QSizeF(4, 4)}, 2, counting()).devicePixelRatio(), 2.0);
        // draw() stored its picture under ratio 2, so the request above found it without painting.
        QCOMPARE(m_paints, 1);
    }
};

VELMORANTHIX_TEST_MAIN(ChipCacheTest)

} // namespace chip_cache_test
#include "chip_cache_test.moc"
