/*
 * Draws the widget gallery with the application's fonts and theme and checks that the picture is
 * large enough and not blank. initTestCase() installs both before the test function runs.
 */
#include "gallery/widget_gallery.h"

#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/skeletons.h"

#include "support/test_main.h"

#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <memory>

namespace widget_gallery_test {

class WidgetGalleryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void rendersEveryControl();
};

void WidgetGalleryTest::initTestCase()
{
    loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
}

void WidgetGalleryTest::rendersEveryControl()
{
    std::unique_ptr<QWidget> page(buildWidgetGallery());
    QVERIFY(page->sizeHint().width() > 800);

    const QImage picture = renderWidgetGallery();
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() > 1000);
    QVERIFY(picture.height() > 800);
    // Not a blank page: count the pixels that differ from the background.
    const QRgb background = picture.pixel(0, 0);
    // Every fourth pixel in both directions is one in 16, so 5000 differing samples stand for
    // about 80000 pixels; a 1000 by 800 picture has 50000 samples.
    int inked = 0;
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4)
            inked += picture.pixel(x, y) != background;
    QVERIFY2(inked > 5000, qPrintable(QString::number(inked)));
    QVERIFY(!ReducedMotion::requested());

    // Kept for review by eye.
    const QString path = QDir::temp().filePath(QStringLiteral("velmoranthix-widget-gallery.png"));
    // The file name is fixed, so each run replaces the picture of the one before.
    QVERIFY(picture.save(path));
}

VELMORANTHIX_TEST_MAIN(WidgetGalleryTest)

} // namespace widget_gallery_test
#include "widget_gallery_test.moc"
