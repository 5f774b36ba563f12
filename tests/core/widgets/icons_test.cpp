/*
 * Follows an icon from its file in the data folder to the pixels on a widget, reading alpha and
 * colour back from rendered images through a few small helpers. The theme has to be installed
 * before any test runs, because the colours come from the design tokens, and the data folder must
 * be named in the environment. The icon folder and the pixmap cache are shared by the whole
 * process, so cleanup() resets the folder after every test. Expected pictures mostly come from
 * iconPixmap() itself, whose size, colour and caching have tests of their own.
 */
#include "core/theme/app_theme.h"
#include "core/theme/design_tokens.h"
#include "core/widgets/icons.h"

#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace icons_test {


namespace {

// Empty when the variable is not set, which initTestCase() turns into a failure.
QString testDataDir()
{
    return qEnvironmentVariable("VELMORANTHIX_DATA_DIR");
}

// Pixels with any coverage.
int inkedPixels(const QImage &image)
{
    // Counts a pixel however faint it is, because the comparison adds 0 or 1. That makes it right
    // for proving a picture blank, but not for measuring area.
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 0;
    return inked;
}

// The summed coverage: the symbol's inked area in pixels.
qreal coverage(const QImage &image)
{
    // A pixel counts by its alpha, so soft edges enter in part: alphas of 255 and 51 add up to
    // 1.2, where inkedPixels() would say 2. This keeps the sum comparable between two resolutions.
    qreal sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qAlpha(image.pixel(x, y)) / 255.0;
    return sum;
}

// Unpremultiplying a translucent pixel may move a channel by one.
bool sameColour(QRgb pixel, const QColor &color)
{
    // Alpha is left out of the comparison; the caller checks it separately.
    return qAbs(qRed(pixel) - color.red()) <= 1 && qAbs(qGreen(pixel) - color.green()) <= 1
           && qAbs(qBlue(pixel) - color.blue()) <= 1;
}

// Smallest rectangle around all pixels that are not fully transparent. It grows from a null
// rectangle, which a union ignores, so the first inked pixel sets the start and a blank image
// gives a null rectangle.
QRect inkBounds(const QImage &image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

} // namespace

class IconsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void catalogueNamesAreDistinct();
    void everyIconHasAFileAndRenders_data();
    void everyIconHasAFileAndRenders();
    void tintingTakesTheColour_data();
    void tintingTakesTheColour();
    void cacheReturnsTheSamePixmapForTheSameKey();
    void paintIconDrawsOneToOne_data();
    void paintIconDrawsOneToOne();
    void qIconIsSharpAtTheAskedRatio();
    void disabledButtonsFadeTheIcon();
    void brokenFilesDrawNothingAndWarnOnce_data();
    void brokenFilesDrawNothingAndWarnOnce();
    void licenceTextIsShipped();
};

void IconsTest::initTestCase()
{
    // A failure in initTestCase() keeps Qt Test from running any of the tests, so a missing
    // variable is reported once and not by every icon.
    QVERIFY2(!testDataDir().isEmpty(), "VELMORANTHIX_DATA_DIR is not set");
    // Static, so the theme lives on after this function returns, for the tests that read the
    // tokens.
    static const AppTheme theme = buildAppTheme();
    installAppTheme(theme);
}

void IconsTest::cleanup()
{
    // Runs after each test and each data row, also after a failed one, so a folder set by one test
    // does not reach the next.
    setIconDataDir(QString());
}

void IconsTest::catalogueNamesAreDistinct()
{
    // The name is also the file name, so two icons with the same name would silently show the same
    // picture.
    QSet<QString> names;
    for (const Icon icon : catalogueIcons()) {
        const QString name = iconName(icon);
        QVERIFY2(!name.isEmpty(), qPrintable(QString::number(int(icon))));
        QVERIFY2(!names.contains(name), qPrintable(name));
        names.insert(name);
    }
}

void IconsTest::everyIconHasAFileAndRenders_data()
{
    QTest::addColumn<Icon>("icon");
    // One row per icon, named after it, so a failure says which icon is at fault and the others
    // are still checked.
    for (const Icon icon : catalogueIcons())
        QTest::newRow(qPrintable(iconName(icon))) << icon;
}

void IconsTest::everyIconHasAFileAndRenders()
{
    QFETCH(Icon, icon);
    // Found through the environment, as the program finds it beside itself.
    QVERIFY2(iconFilePath(icon).startsWith(QDir(testDataDir()).filePath(QStringLiteral("icons"))),
             qPrintable(iconFilePath(icon)));
    QVERIFY2(QFile::exists(iconFilePath(icon)), qPrintable(iconFilePath(icon)));

    const QColor ink = DesignTokens::of().textPrimary();
    const QPixmap single = iconPixmap(icon, ink, 24, 1.0);
    QCOMPARE(single.size(), QSize(24, 24));
    QCOMPARE(single.devicePixelRatio(), 1.0);
    const int singleInk = inkedPixels(single.toImage());
    // Out of 576 pixels; the low bar only rules out a blank or nearly blank picture.
    QVERIFY2(singleInk > 20, qPrintable(QString::number(singleInk)));

    // The size is asked for in logical pixels: 24 at a ratio of 2 is a pixmap of 48 × 48 that
    // still takes up 24 × 24 in a layout.
    const QPixmap doubled = iconPixmap(icon, ink, 24, 2.0);
    QCOMPARE(doubled.size(), QSize(48, 48));
    QCOMPARE(doubled.devicePixelRatio(), 2.0);
    QCOMPARE(doubled.deviceIndependentSize(), QSizeF(24, 24));
    // The same shape on a grid twice as fine: four times the inked area.
    const qreal ratio = coverage(doubled.toImage()) / coverage(single.toImage());
    // Ten percent either way, since edge smoothing does not scale exactly. A picture drawn at its
    // old size on the larger grid would give a ratio near 1.
    QVERIFY2(ratio > 3.6 && ratio < 4.4, qPrintable(QString::number(ratio)));
}

void IconsTest::tintingTakesTheColour_data()
{
    const DesignTokens &tokens = DesignTokens::of();
    QTest::addColumn<QColor>("color");
    QTest::newRow("primary") << tokens.scheme().primary;
    QTest::newRow("error") << tokens.scheme().error;
    QTest::newRow("on accent (white)") << tokens.textOnAccent();
    // A colour that is itself translucent shows whether its alpha reaches the picture.
    QColor translucent = tokens.textPrimary();
    translucent.setAlpha(128);
    QTest::newRow("half transparent") << translucent;
}

void IconsTest::tintingTakesTheColour()
{
    QFETCH(QColor, color);
    // Format_ARGB32 stores the colours unpremultiplied, so they can be compared with the tint
    // directly.
    const QImage image = iconPixmap(Icon::Warning, color, 24, 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
    int solid = 0;
    int maxAlpha = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            maxAlpha = qMax(maxAlpha, qAlpha(pixel));
            // Edge pixels carry rounding from premultiplication; solid ones are exact.
            if (qAlpha(pixel) < color.alpha())
                continue;
            ++solid;
            QVERIFY2(sameColour(pixel, color), qPrintable(QColor(pixel).name()));
        }
    }
    // Without this the loop could pass by skipping every pixel.
    QVERIFY(solid > 50);
    // The tint's own alpha is the ceiling. For the translucent row that is 128: 255 would mean the
    // alpha was lost, about 64 that it was applied twice.
    QCOMPARE(maxAlpha, color.alpha());
}

void IconsTest::cacheReturnsTheSamePixmapForTheSameKey()
{
    const DesignTokens &tokens = DesignTokens::of();
    // cacheKey() identifies a pixmap's contents. Copies share it and a new rendering gets another,
    // so equal keys prove that nothing was drawn again.
    const QPixmap first = iconPixmap(Icon::Schedule, tokens.textPrimary(), 22, 2.0);
    QCOMPARE(iconPixmap(Icon::Schedule, tokens.textPrimary(), 22, 2.0).cacheKey(), first.cacheKey());
    // The colour is rebuilt from its RGBA value, so the lookup must go by value and not by the
    // particular QColor.
    QCOMPARE(iconPixmap(Icon::Schedule, QColor(tokens.textPrimary().rgba()), 22, 2.0).cacheKey(), first.cacheKey());

    // Any part of the key differs: another picture.
    QVERIFY(iconPixmap(Icon::Notifications, tokens.textPrimary(), 22, 2.0).cacheKey() != first.cacheKey());
    QVERIFY(iconPixmap(Icon::Schedule, tokens.textSecondary(), 22, 2.0).cacheKey() != first.cacheKey());
    QVERIFY(iconPixmap(Icon::Schedule, tokens.textPrimary(), 24, 2.0).cacheKey() != first.cacheKey());
    QVERIFY(iconPixmap(Icon::Schedule, tokens.textPrimary(), 22, 1.0).cacheKey() != first.cacheKey());
    // 11 px at 4× is 44 device pixels as well, but meant for another screen.
    QVERIFY(iconPixmap(Icon::Schedule, tokens.textPrimary(), 11, 4.0).cacheKey() != first.cacheKey());

    // A new data folder may hold other files: nothing old is handed out.
    setIconDataDir(testDataDir());
    // The folder holds the same files as before, so only a dropped cache explains the new key.
    QVERIFY(iconPixmap(Icon::Schedule, tokens.textPrimary(), 22, 2.0).cacheKey() != first.cacheKey());
}

// pixels is the side of the icon in device pixels: the shorter side of the rect times the ratio,
// rounded down.
void IconsTest::paintIconDrawsOneToOne_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<int>("pixels");
    QTest::newRow("whole square at 1x") << 1.0 << QRectF(8, 8, 24, 24) << 24;
    QTest::newRow("whole square at 2x") << 2.0 << QRectF(8, 8, 24, 24) << 48;
    // 20.7 gives 20 and not 21, so the icon never sticks out of its rect. In the next row 20.7 is
    // the shorter side, and 20.7 × 1.5 = 31.05 gives 31.
    QTest::newRow("fractional rect at 1x") << 1.0 << QRectF(7.3, 6.6, 20.7, 20.7) << 20;
    QTest::newRow("fractional rect at 1.5x") << 1.5 << QRectF(7.3, 6.6, 20.7, 22) << 31;
    // The height of 18 decides: 18 × 2 = 36.
    QTest::newRow("wide rect keeps a square") << 2.0 << QRectF(2, 10, 36, 18) << 36;
}

void IconsTest::paintIconDrawsOneToOne()
{
    QFETCH(qreal, ratio);
    QFETCH(QRectF, rect);
    QFETCH(int, pixels);
    const QColor ink = DesignTokens::of().scheme().primary;
    // The canvas is 40 logical pixels wide, enough for each of the rects above.
    const int side = int(std::ceil(40 * ratio));
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so that the rect is taken in logical coordinates.
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the canvas is read.
        QPainter painter(&canvas);
        paintIcon(painter, rect, Icon::CalendarMonth, ink);
    }
    // The cached pixmap of that many device pixels, copied without resampling.
    const QImage expected = iconPixmap(Icon::CalendarMonth, ink, pixels, 1.0).toImage();
    const QRect drawn = inkBounds(canvas);
    const QRect reference = inkBounds(expected);
    QCOMPARE(drawn.size(), reference.size());
    // Where the picture's top left corner landed on the canvas, found by laying the two inked
    // areas over each other. It only means something if both have the same size, which is checked
    // first.
    const QPoint offset = drawn.topLeft() - reference.topLeft();
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            QCOMPARE(canvas.pixel(QPoint(x, y) + offset), expected.pixel(x, y));
    // Centred in the rect, to within a device pixel.
    const QPointF centre = QRectF(QPointF(offset) / ratio, QSizeF(pixels, pixels) / ratio).center();
    QVERIFY2(qAbs(centre.x() - rect.center().x()) <= 1.0 / ratio && qAbs(centre.y() - rect.center().y()) <= 1.0 / ratio,
             qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
}

void IconsTest::qIconIsSharpAtTheAskedRatio()
{
    const QColor ink = DesignTokens::of().textSecondary();
    const QIcon icon = tintedIcon(Icon::Refresh, ink);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.actualSize(QSize(18, 18)), QSize(18, 18));
    // The ratio of 1.5 matters most, with 27 device pixels for 18 logical ones: scaling a
    // ready-made size would blur it and fail the comparison below.
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        const QPixmap pixmap = icon.pixmap(QSize(18, 18), ratio);
        QCOMPARE(pixmap.size(), QSize(18, 18) * ratio);
        QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(18, 18));
        // The same picture as the catalogue's pixmap of that size.
        QCOMPARE(pixmap.toImage(), iconPixmap(Icon::Refresh, ink, 18, ratio).toImage());
    }
}

void IconsTest::disabledButtonsFadeTheIcon()
{
    const DesignTokens &tokens = DesignTokens::of();
    const QColor ink = tokens.textPrimary();
    // The strongest alpha in the picture stands for the icon's opacity, since a fully covered
    // pixel shows the tint's alpha unchanged.
    auto alphaOf = [](const QIcon &icon, QIcon::Mode mode) {
        const QImage image = icon.pixmap(QSize(24, 24), 1.0, mode).toImage();
        int alpha = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                alpha = qMax(alpha, qAlpha(image.pixel(x, y)));
        return alpha;
    };
    const QIcon plain = tintedIcon(Icon::ChevronLeft, ink);
    QCOMPARE(alphaOf(plain, QIcon::Normal), 255);
    // 255 × 0.38 is 96.9, so 97 is expected, give or take one for rounding.
    QVERIFY(qAbs(alphaOf(plain, QIcon::Disabled) - qRound(255 * 0.38)) <= 1);

    // With a disabled colour of its own the icon takes that colour as it is and is not faded on
    // top.
    const QIcon chosen = tintedIcon(Icon::ChevronLeft, ink, tokens.textDisabled());
    QCOMPARE(chosen.pixmap(QSize(24, 24), 1.0, QIcon::Disabled).toImage(),
             iconPixmap(Icon::ChevronLeft, tokens.textDisabled(), 24, 1.0).toImage());

    // The style asks for the disabled pixmap of a disabled button.
    QToolButton button;
    button.setIcon(chosen);
    button.setIconSize(QSize(24, 24));
    button.resize(40, 40);
    button.setEnabled(false);
    const QImage shot = button.grab().toImage();
    // Edge pixels blend with the button's background, so one exact match is enough and the search
    // stops there.
    bool sawDisabledInk = false;
    for (int y = 0; y < shot.height() && !sawDisabledInk; ++y)
        for (int x = 0; x < shot.width() && !sawDisabledInk; ++x)
            sawDisabledInk = QColor(shot.pixel(x, y)).rgb() == tokens.textDisabled().rgb();
    QVERIFY(sawDisabledInk);
}

void IconsTest::brokenFilesDrawNothingAndWarnOnce_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");
    // The missing and the empty file have the same content; only the present column tells them
    // apart.
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("cut-off file") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"><path d=") << true;
    QTest::newRow("not an SVG") << QByteArray("\x89PNG\r\n\x1a\n") << true;
    QTest::newRow("empty file") << QByteArray() << true;
}

void IconsTest::brokenFilesDrawNothingAndWarnOnce()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("icons")));
    if (present) {
        // The file closes at the end of this block, which writes it out before the icon is loaded.
        QFile file(QDir(dir.path()).filePath(QStringLiteral("icons/%1.svg").arg(iconName(Icon::Mail))));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // Every row has a fresh folder and expects its own warning, so a warning given for an earlier
    // folder must not silence this one.
    setIconDataDir(dir.path());
    QCOMPARE(iconDataDir(), dir.path());

    // Also a demand: the test fails if the announced message does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("mail\\.svg")));
    const QPixmap pixmap = iconPixmap(Icon::Mail, Qt::black, 24, 2.0);
    // The picture is blank but has its full size, so a layout does not shift when a file is
    // broken.
    QCOMPARE(pixmap.size(), QSize(48, 48));
    QCOMPARE(inkedPixels(pixmap.toImage()), 0);
    // Other sizes, colours and a button go without a second warning.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("mail\\.svg")));
    QCOMPARE(inkedPixels(iconPixmap(Icon::Mail, Qt::red, 18, 1.0).toImage()), 0);
    QToolButton button;
    button.setIcon(tintedIcon(Icon::Mail, Qt::black));
    button.setText(QStringLiteral("Senden"));
    button.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QVERIFY(!button.grab().isNull());
}

void IconsTest::licenceTextIsShipped()
{
    const QString text = iconLicenseText(testDataDir());
    QVERIFY(text.contains(QStringLiteral("Apache License")));
    QVERIFY(text.contains(QLatin1Char('\n')));
    // Has to be announced before the call that gives the warning.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Lizenztext der Symbole fehlt")));
    QVERIFY(iconLicenseText(QStringLiteral("/nonexistent-velmoranthix")).isEmpty());
}

VELMORANTHIX_TEST_MAIN(IconsTest)

} // namespace icons_test
#include "icons_test.moc"
