#include "pictures/picture_compare.h"

#include "support/test_main.h"

#include <QImage>
#include <QTest>

namespace picture_compare_test {

// A light page with a dark caption, as the pictures of docs/images mostly are.
QImage page(QSize size = QSize(64, 48))
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(qRgb(246, 247, 250));
    for (int y = 10; y < 14; ++y)
        for (int x = 8; x < 40; ++x)
            image.setPixel(x, y, qRgb(30, 40, 50));
    return image;
}

class PictureCompareTest : public QObject {
    Q_OBJECT

private slots:
    void comparesPixels_data();
    void comparesPixels();
    void separatesPlaces();
    void comparesDifferentSizes();
    void marksTheDifference();
};

void PictureCompareTest::comparesPixels_data()
{
    QTest::addColumn<QImage>("changed");
    QTest::addColumn<QList<QRect>>("ignored");
    QTest::addColumn<qint64>("differing");
    QTest::addColumn<QRect>("box");

    QTest::newRow("identical") << page() << QList<QRect>{} << qint64(0) << QRect();

    // Antialiasing that shifts a channel by the tolerance is no difference; one more is.
    QImage shade = page();
    shade.setPixel(20, 11, qRgb(30 + 8, 40, 50));
    QTest::newRow("within tolerance") << shade << QList<QRect>{} << qint64(0) << QRect();
    shade.setPixel(20, 11, qRgb(30, 40 - 9, 50));
    QTest::newRow("past tolerance") << shade << QList<QRect>{} << qint64(1) << QRect(20, 11, 1, 1);

    QImage clear = page();
    clear.setPixel(3, 30, qRgba(246, 247, 250, 0));
    QTest::newRow("alpha counts") << clear << QList<QRect>{} << qint64(1) << QRect(3, 30, 1, 1);

    // A caption moved one pixel down: its old top row and its new bottom row.
    QImage moved = page();
    for (int x = 8; x < 40; ++x) {
        moved.setPixel(x, 10, qRgb(246, 247, 250));
        moved.setPixel(x, 14, qRgb(30, 40, 50));
    }
    QTest::newRow("moved caption") << moved << QList<QRect>{} << qint64(64) << QRect(8, 10, 32, 5);
    QTest::newRow("ignored box") << moved << QList<QRect>{QRect(0, 8, 64, 8)} << qint64(0) << QRect();
    QTest::newRow("partly ignored") << moved << QList<QRect>{QRect(0, 8, 64, 4)} << qint64(32) << QRect(8, 14, 32, 1);
}

void PictureCompareTest::comparesPixels()
{
    QFETCH(QImage, changed);
    QFETCH(QList<QRect>, ignored);
    QFETCH(qint64, differing);
    QFETCH(QRect, box);

    const PictureDifference difference = comparePictures(page(), changed, 8, ignored);
    QCOMPARE(difference.differing, differing);
    QCOMPARE(difference.same(), differing == 0);
    QCOMPARE(difference.box, box);
    QCOMPARE(difference.total, qint64(64 * 48));
    QCOMPARE(difference.places.isEmpty(), differing == 0);
}

void PictureCompareTest::separatesPlaces()
{
    // A new badge in one corner and a changed caption far from it are two
    // places; two dots next to each other are one.
    QImage changed = page(QSize(200, 100));
    for (int y = 80; y < 90; ++y)
        for (int x = 150; x < 160; ++x)
            changed.setPixel(x, y, qRgb(220, 30, 40));
    changed.setPixel(12, 11, qRgb(250, 250, 250));
    changed.setPixel(14, 12, qRgb(250, 250, 250));

    const PictureDifference difference = comparePictures(page(QSize(200, 100)), changed, 8);
    QCOMPARE(difference.differing, qint64(102));
    QCOMPARE(difference.box, QRect(QPoint(12, 11), QPoint(159, 89)));
    QCOMPARE(difference.places.size(), 2);
    QVERIFY(difference.places.at(0).contains(QRect(150, 80, 10, 10)));
    QVERIFY(difference.places.at(1).contains(QRect(12, 11, 3, 2)));
    QVERIFY(!difference.places.at(1).intersects(difference.places.at(0)));
    QVERIFY(difference.box.contains(difference.places.at(0)));
}

void PictureCompareTest::comparesDifferentSizes()
{
    // A page that grew by 10 rows differs in those rows, whatever they hold.
    QImage taller = page(QSize(64, 58));
    const PictureDifference difference = comparePictures(page(), taller, 8);
    QCOMPARE(difference.differing, qint64(64 * 10));
    QCOMPARE(difference.total, qint64(64 * 58));
    QCOMPARE(difference.box, QRect(0, 48, 64, 10));
    QCOMPARE(comparePictures(taller, page(), 8).box, QRect(0, 48, 64, 10));
}

void PictureCompareTest::marksTheDifference()
{
    QImage changed = page();
    changed.setPixel(30, 30, qRgb(0, 0, 0));
    QImage mark;
    (void)comparePictures(page(), changed, 8, {}, &mark);
    QCOMPARE(mark.size(), changed.size());
    QCOMPARE(QColor(mark.pixel(30, 30)), QColor(230, 0, 0));
    QCOMPARE(mark.pixel(20, 11), changed.pixel(20, 11));
}

VELMORANTHIX_TEST_APPLESS_MAIN(PictureCompareTest)

} // namespace picture_compare_test
#include "picture_compare_test.moc"
