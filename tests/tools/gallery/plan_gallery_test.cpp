/*
 * Renders the pages that planGalleryPages() lists and checks the size of each resulting image.
 * initTestCase() sets up formatting, fonts and theme once, before the first page is drawn. A page
 * name outside the list must give a null image.
 */
#include "gallery/plan_gallery.h"

#include "core/format/formatters.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/widgets/skeletons.h"

#include "support/test_main.h"

#include <QImage>
#include <QTest>

namespace plan_gallery_test {

// Every page of the plan's gallery draws at both window sizes, so the
// pictures of the docs can be made again.
class PlanGalleryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        initializeFormatting();
        loadApplicationFonts(qEnvironmentVariable("VELMORANTHIX_DATA_DIR"));
        static const AppTheme theme = buildAppTheme();
        installAppTheme(theme);
    }

    void rendersEveryPage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QSize>("size");
        for (const QString &page : planGalleryPages()) {
            // Two rows per page, so three pages would give six runs.
            QTest::newRow(qPrintable(page + QStringLiteral(" wide"))) << page << QSize(1280, 820);
            QTest::newRow(qPrintable(page + QStringLiteral(" narrow"))) << page << QSize(400, 700);
        }
    }

    void rendersEveryPage()
    {
        QFETCH(QString, page);
        QFETCH(QSize, size);
        const QImage picture = renderPlanGalleryPage(page, size);
        QVERIFY(!picture.isNull());
        // Back to logical pixels: 2560 at ratio 2 is 1280. The width must match exactly, while a
        // page may be taller than the size asked for.
        QCOMPARE(int(picture.width() / picture.devicePixelRatio()), size.width());
        QVERIFY(int(picture.height() / picture.devicePixelRatio()) >= size.height());
        QVERIFY(!ReducedMotion::requested());
    }

    void unknownPageDrawsNothing() { QVERIFY(renderPlanGalleryPage(QStringLiteral("nichts"), QSize(400, 700)).isNull()); }
};

VELMORANTHIX_TEST_MAIN(PlanGalleryTest)

} // namespace plan_gallery_test
#include "plan_gallery_test.moc"
